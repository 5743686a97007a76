/*
 * Runs the texture-list, sound-list and file-copy functions on real files in a scratch folder and
 * compares the resulting bytes, return codes and last comment. A typical test writes a list, calls
 * one function and reads the file back, so separators, line endings and dropped text all count.
 * The menu base, menu temp folder and one environment variable outlive a single call, so the
 * fixture resets them after each test. Later steps in a test often build on files left by earlier
 * ones, so their order matters.
 */
#include "corekit/texturelists.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "corekit/errors.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

class ListsTest : public ScratchTest {
 protected:
  // The menu settings belong to the process, not the fixture: a base left set could change tests
  // that expect none, such as the first re-map call below, which must answer 0.
  void TearDown() override {
    RMUSetMenuBase("");
    RUSetMenuTempDir("");
    unsetenv("TALVO_TEST_RSI_FILES");
    ScratchTest::TearDown();
  }
  // Parent folders are made first because a stream cannot create them. Binary mode keeps CR LF as
  // written, and the unnamed stream closes at the end of its statement, so the file is complete
  // before its path is returned. An existing file is overwritten.
  std::string Write(const std::string& name, const std::string& text) const {
    fs::create_directories((root / name).parent_path());
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  // A file that cannot be opened reads as an empty string, so a match with non-empty text also
  // proves that the file exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Comment() {
    char text[RU_MAX_PATH + 1] = "";
    RUGetComment(text);
    return text;
  }
  // The trailing slash lets callers append a file name directly, as in target + "a.bmp".
  std::string Folder(const std::string& name) const {
    fs::create_directories(root / name);
    return Path(name) + "/";
  }
};

// Mixes frames with empty, blank and malformed lines. The last frame has a zero-padded number, an
// overlong text and a bare LF, so one conversion exercises each of those rules.
const char kWindowsList[] =
    "#frames\r\n"
    "\r\n"
    "C:\\pics\\a.bmp|0\r\n"
    "C:\\pics\\b.bmp|1|2\r\n"
    " \t\r\n"
    "not a frame\r\n"
    "C:\\pics\\c.bmp|007|a text longer than sixteen\n";
// What conversion makes of the list above: each frame's folder becomes the token, 007 becomes 7,
// the text is cut to its first sixteen characters ("a text longer th") and the last line gains its
// CR. Lines that are not frames stay byte for byte.
const char kTokenList[] =
    "#frames\r\n"
    "\r\n"
    "?TALVORWQDIR?a.bmp|0\r\n"
    "?TALVORWQDIR?b.bmp|1|2\r\n"
    " \t\r\n"
    "not a frame\r\n"
    "?TALVORWQDIR?c.bmp|7|a text longer th\r\n";

TEST_F(ListsTest, TextureListTokensRoundTrip) {
  const std::string list = Write("world/anim.anb", kWindowsList);
  EXPECT_EQ(RUIsANBFileNormalised(list.c_str()), 0);
  ASSERT_EQ(RUConvertANBToRelative(list.c_str()), 1);
  EXPECT_EQ(Read(list), kTokenList);
  // One entry means the conversion left no temporary file beside the list.
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "world"), fs::directory_iterator()), 1);
  EXPECT_EQ(RUIsANBFileNormalised(list.c_str()), 1);
  EXPECT_EQ(Comment(), list);

  // Reading a world's list never rewrites it: its readers expand the tokens in memory.
  const auto stamp = fs::last_write_time(list);
  EXPECT_EQ(RUDeRelativiseANB(list.c_str(), "?TALVORWQDIR?", "D:\\w\\"), 1);
  EXPECT_EQ(Read(list), kTokenList);
  EXPECT_EQ(fs::last_write_time(list), stamp);

  // Other files are not texture lists.
  const std::string other = Write("world/anim.txt", kWindowsList);
  EXPECT_EQ(RUConvertANBToRelative(other.c_str()), 1);
  EXPECT_EQ(RUDeRelativiseANB(other.c_str(), "?TALVORWQDIR?", "D:\\w\\"), 1);
  EXPECT_EQ(RUCopyANBFileParts(other.c_str(), Folder("t").c_str()), 1);
  // Tokens alone are not enough: with another ending the answer is 0.
  EXPECT_EQ(RUIsANBFileNormalised(Write("world/tokens.txt", kTokenList).c_str()), 0);
  EXPECT_EQ(Read(other), kWindowsList);
  EXPECT_EQ(RUConvertANBToRelative(Path("world/absent.anb").c_str()), 0);
}

TEST_F(ListsTest, ReMappedCopyOnADiscIsExpanded) {
  const std::string list = Write("cd/anim.anb", kTokenList);
  chmod(list.c_str(), 0444);  // a disc
  char path[RU_MAX_PATH + 1];
  std::snprintf(path, sizeof path, "%s", list.c_str());
  EXPECT_EQ(RUReMapDeRelativiseANB(path), 0);  // no menu base
  EXPECT_EQ(std::string(path), list);

  RMUSetMenuBase(Path("cd").c_str());
  RUSetMenuTempDir(Folder("menutemp").c_str());
  // The path buffer is both input and output; on success it holds the copy's path in the menu temp
  // folder.
  ASSERT_EQ(RUReMapDeRelativiseANB(path), 1);
  EXPECT_EQ(std::string(path), Path("menutemp/anim.anb"));
  // Unlike the call on a world's list, this one does rewrite the file, because path now names the
  // copy. The list on the disc keeps its tokens.
  ASSERT_EQ(RUDeRelativiseANB(path, "?TALVORWQDIR?", "D:\\w\\"), 1);
  EXPECT_EQ(Read(path),
            "#frames\r\n\r\nD:\\w\\a.bmp|0\r\nD:\\w\\b.bmp|1|2\r\n \t\r\nnot a frame\r\n"
            "D:\\w\\c.bmp|7|a text longer th\r\n");
  EXPECT_EQ(Read(list), kTokenList);

  // An older copy of the same name is used as it is; other files are not re-mapped.
  std::snprintf(path, sizeof path, "%s", list.c_str());
  EXPECT_EQ(RUReMapDeRelativiseANB(path), 1);
  // These twenty characters reach into the first expanded frame. A fresh copy would show the token
  // there instead.
  EXPECT_EQ(Read(path).substr(0, 20), "#frames\r\n\r\nD:\\w\\a.bm");
  std::snprintf(path, sizeof path, "%s", Write("cd/sounds.rsl", "a.wav\r\n").c_str());
  EXPECT_EQ(RUReMapDeRelativiseANB(path), 0);
  EXPECT_EQ(std::string(path), Path("cd/sounds.rsl"));
}

TEST_F(ListsTest, SoundListTokens) {
  const std::string list = Write("world/noise.rsl", "# sounds\r\nC:\\snd\\a.wav\r\n\r\nC:\\snd\\b.wav");
  EXPECT_EQ(RUIsRSLFileNormalised(list.c_str()), 0);
  ASSERT_EQ(RUConvertRSLToRelative(list.c_str()), 1);
  // The remark and empty line pass unchanged, and the last line, written without a line ending,
  // gains CR LF.
  const std::string tokens = "# sounds\r\n?TALVORWQDIR?a.wav\r\n\r\n?TALVORWQDIR?b.wav\r\n";
  EXPECT_EQ(Read(list), tokens);
  EXPECT_EQ(RUIsRSLFileNormalised(list.c_str()), 1);
  EXPECT_EQ(RUDeRelativiseRSL(list.c_str(), "?TALVORWQDIR?", "D:\\w\\"), 1);
  EXPECT_EQ(Read(list), tokens);
  EXPECT_EQ(RUIsRSLFileNormalised(Path("world/absent.rsl").c_str()), 0);
}

TEST_F(ListsTest, ReadOnlyListIsNotReplaced) {
  const std::string anb = Write("world/anim.anb", kWindowsList);
  const std::string rsl = Write("world/noise.rsl", "C:\\snd\\a.wav\r\n");
  chmod(anb.c_str(), 0444);
  chmod(rsl.c_str(), 0444);
  // On POSIX a rename needs write permission on the folder only, which is still there, so the 0
  // shows that the list's own mode is respected.
  EXPECT_EQ(RUConvertANBToRelative(anb.c_str()), 0);
  EXPECT_EQ(Read(anb), kWindowsList);
  EXPECT_EQ(Comment(), anb);
  EXPECT_EQ(RUConvertRSLToRelative(rsl.c_str()), 0);
  EXPECT_EQ(Read(rsl), "C:\\snd\\a.wav\r\n");
  EXPECT_EQ(RUCopyANBFileParts(anb.c_str(), Folder("t").c_str()), 0);
  EXPECT_EQ(Read(anb), kWindowsList);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "world"), fs::directory_iterator()), 2);  // no copies left

  // A list that can be written keeps its permissions when it is replaced.
  chmod(anb.c_str(), 0640);
  ASSERT_EQ(RUConvertANBToRelative(anb.c_str()), 1);
  // A newly made file would take its mode from its creation call and the umask, so the replacement
  // has to be given 0640 explicitly: owner read and write, group read.
  EXPECT_EQ(fs::status(anb).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ListsTest, CopyToTargetBringsTheSkyBox) {
  const char* faces[] = {"fw", "rh", "bk", "lf", "up", "dn"};
  // Each face holds its own suffix as content, so a mix-up between faces would show when the
  // copies are read.
  for (const char* f : faces) Write(std::string("sky/day_") + f + ".bmp", f);
  const std::string face = Path("sky/day_fw.bmp");
  const std::string target = Folder("w");
  Write("w/day_bk.bmp", "old");
  char copy[RU_MAX_PATH + 1] = "";
  // Only the fw face is passed; the other five are found from its name. The bk file already in the
  // target must survive.
  ASSERT_EQ(RUCopyToTarget(face.c_str(), target.c_str(), copy), 1);
  EXPECT_EQ(std::string(copy), target + "day_fw.bmp");
  for (const char* f : faces)
    EXPECT_EQ(Read(target + "day_" + f + ".bmp"), std::string(f) == "bk" ? "old" : f) << f;
  EXPECT_EQ(Comment(), face);

  // The face itself already there: nothing is copied, not even the other faces.
  const std::string second = Folder("w2");
  // Differs from the source's name only in case, yet counts as already there. The reported path
  // still uses the source's spelling.
  Write("w2/day_FW.bmp", "mine");
  ASSERT_EQ(RUCopyToTarget(face.c_str(), second.c_str(), copy), 1);
  EXPECT_EQ(std::string(copy), second + "day_fw.bmp");
  EXPECT_EQ(Read(second + "day_FW.bmp"), "mine");
  EXPECT_FALSE(fs::exists(second + "day_rh.bmp"));

  // Under another name the faces follow the new name.
  const std::string third = Folder("w3");
  // Only the file name of the last argument counts for the copy; its folder is ignored, though the
  // comment keeps the whole text.
  ASSERT_EQ(RUCopyToTargetAs(face.c_str(), third.c_str(), "C:\\x\\night_fw.bmp"), 1);
  for (const char* f : faces) EXPECT_EQ(Read(third + "night_" + f + ".bmp"), f) << f;
  EXPECT_EQ(Comment(), "C:\\x\\night_fw.bmp");
}

TEST_F(ListsTest, CopyToTargetNeverWritesOverOrThroughAnything) {
  const std::string target = Folder("w");
  // Left alone, and no new path written.
  for (const char* path : {"C:\\tools\\view.exe", "?TALVORWQDIR?a.bmp", "", "C:\\x\\lib.dll",
                           "C:\\x\\desk.cpl"}) {
    // Filled beforehand so that any write to the buffer shows, even of an empty string.
    char copy[RU_MAX_PATH + 1] = "unchanged";
    EXPECT_EQ(RUCopyToTarget(path, target.c_str(), copy), 1) << path;
    EXPECT_STREQ(copy, "unchanged") << path;
  }
  char copy[RU_MAX_PATH + 1] = "unchanged";
  EXPECT_EQ(RUCopyToTarget(Write("a.bmp", "new").c_str(), "", copy), 1);
  EXPECT_STREQ(copy, "unchanged");

  // A missing file fails, though the new path is written.
  const std::string missing = Path("none.bmp");
  // A filled buffer is therefore no sign of success; callers have to check the return value.
  EXPECT_EQ(RUCopyToTarget(missing.c_str(), target.c_str(), copy), 0);
  EXPECT_EQ(std::string(copy), target + "none.bmp");
  EXPECT_FALSE(fs::exists(target + "none.bmp"));
  EXPECT_EQ(Comment(), missing);

  // An existing file keeps its content; a link in the target is not written through.
  Write("w/a.bmp", "old");
  EXPECT_EQ(RUCopyToTarget(Path("a.bmp").c_str(), target.c_str(), copy), 1);
  EXPECT_EQ(Read(target + "a.bmp"), "old");
  // The link dangles: opening it for writing would create victim.bmp, so that file's absence
  // proves the link was not followed.
  fs::create_symlink(Path("victim.bmp"), target + "b.bmp");
  EXPECT_EQ(RUCopyToTarget(Write("b.bmp", "new").c_str(), target.c_str(), copy), 1);
  EXPECT_FALSE(fs::exists(Path("victim.bmp")));
}

TEST_F(ListsTest, CopyListPartsPointsTheListIntoTheTarget) {
  Write("src/a.bmp", "A");
  const std::string list = Write("src/anim.anb", "# remark\r\n" + Path("src/a.bmp") + "|3|x\r\n" +
                                                     Path("src/missing.bmp") + "|1\r\n" +
                                                     "?TALVORWQDIR?tok.bmp|2\r\n");
  const std::string target = Folder("w");
  // The failure does not stop the rewrite: even the missing frame's line points into the target
  // afterwards, and only the token line is left as it was.
  EXPECT_EQ(RUCopyANBFileParts(list.c_str(), target.c_str()), 0);  // one frame is missing
  EXPECT_EQ(Comment(), Path("src/missing.bmp"));
  EXPECT_EQ(Read(list), "# remark\r\n" + target + "a.bmp|3|x\r\n" + target +
                            "missing.bmp|1\r\n?TALVORWQDIR?tok.bmp|2\r\n");
  EXPECT_EQ(Read(target + "a.bmp"), "A");

  Write("src/s.wav", "S");
  const std::string sounds = Write("src/noise.rsl", "#\r\n" + Path("src/s.wav") + "\r\n");
  EXPECT_EQ(RUCopyRSLFileParts(sounds.c_str(), target.c_str()), 1);
  EXPECT_EQ(Read(sounds), "#\r\n" + target + "s.wav\r\n");
  EXPECT_EQ(Read(target + "s.wav"), "S");
  // A list named by a token is skipped and counts as success.
  EXPECT_EQ(RUCopyRSLFileParts("?TALVORWQDIR?noise.rsl", target.c_str()), 1);
  EXPECT_EQ(RUCopyANBFileParts("?TALVORWQDIR?anim.anb", target.c_str()), 1);
}

TEST_F(ListsTest, PluginFilesAreGatheredFromTheInstalledPlugin) {
  Write("files/clip.cfg", "settings");
  Write("files/clip.avi", "film");
  setenv("TALVO_TEST_RSI_FILES", Path("files").c_str(), 1);
  const std::string target = Folder("w");
  const fs::path installed = fs::canonical(TALVO_BINARY_DIR) / "plugins" / "teststream_rsi.dll";

  char path[RU_MAX_PATH + 1] = "C:\\elsewhere\\teststream_rsi.dll";
  // The folder in path plays no part: the copy has the size of the installed plug-in. With a last
  // argument of 0, path stays as given; with 1 it receives the copy's path.
  ASSERT_EQ(RUCopyRSIDependents(path, target.c_str(), 0), 1);
  EXPECT_STREQ(path, "C:\\elsewhere\\teststream_rsi.dll");
  EXPECT_EQ(fs::file_size(target + "teststream_rsi.dll"), fs::file_size(installed));
  // The cfg file arrives under the ending nfg, while the avi file keeps its name.
  EXPECT_EQ(Read(target + "clip.nfg"), "settings");
  EXPECT_EQ(Read(target + "clip.avi"), "film");
  EXPECT_FALSE(fs::exists(target + "clip.cfg"));
  ASSERT_EQ(RUCopyRSIDependents(path, target.c_str(), 1), 1);
  EXPECT_EQ(std::string(path), target + "teststream_rsi.dll");

  // Any file that cannot be copied fails the whole, and the comment names it.
  fs::remove(Path("files/clip.cfg"));
  const std::string other = Folder("w2");
  std::snprintf(path, sizeof path, "teststream_rsi.dll");
  EXPECT_EQ(RUCopyRSIDependents(path, other.c_str(), 1), 0);
  EXPECT_EQ(Comment(), Path("files/clip.cfg"));
  // Even with the last argument 1, path is rewritten only on success.
  EXPECT_STREQ(path, "teststream_rsi.dll");

  // A token path and a file that is no plug-in need no gathering, so both succeed.
  for (const char* name : {"?TALVORWQDIR?teststream_rsi.dll", "C:\\x\\a.bmp"}) {
    std::snprintf(path, sizeof path, "%s", name);
    EXPECT_EQ(RUCopyRSIDependents(path, other.c_str(), 1), 1) << name;
  }
  std::snprintf(path, sizeof path, "absent_rsi.dll");
  EXPECT_EQ(RUCopyRSIDependents(path, other.c_str(), 1), 0);
}

}  // namespace
