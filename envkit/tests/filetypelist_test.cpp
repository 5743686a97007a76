/*
 * Checks the list of file types: finding a type by path, ending or name, saving and loading the
 * list as tagged text, merging in another file, and making a copy that carries its files along.
 * The fixture supplies a prepared list and a temporary home folder, and most tests add types, run
 * one list operation, then compare names, fields or the exact bytes on disk. A list must be
 * prepared or loaded before types can be added to it.
 */
#include "envkit/filetypelist.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "envkit/filetype.h"
#include "installhome.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"

namespace fs = std::filesystem;

namespace {

class FileTypeList : public InstallHomeTest {
 protected:
  // Initialising alone gives no list to add to; FLPrepare creates it, and the base fixture must
  // have set up the folders first.
  void SetUp() override {
    InstallHomeTest::SetUp();
    list.FLInitialise();
    ASSERT_EQ(list.FLPrepare(), 1);
  }
  // Returns the same object the list now holds, so a test can go on changing it in place. The
  // pointer is good only while the type stays in the list. The add is checked with EXPECT because
  // a fatal assertion cannot be used in a function that returns a value.
  CRFileType* Add(const char* name, const char* ending) {
    auto* type = new CRFileType;
    type->FTInitialise();
    type->FTSetFileType(name);
    if (ending) type->FTSetFileEnding(ending);
    EXPECT_EQ(list.FLAddFileType(type), 1);
    return type;
  }
  static std::string Get(const CRFileType* type, int (CRFileType::*get)(char*) const) {
    char text[FT_COMMAND] = "";
    return (type->*get)(text) ? text : "(unset)";
  }
  // Names come in list order, which is the order of adding, so comparisons also check that order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    CRFileType* t = nullptr;
    for (int more = list.FLGetFirstFileType(&t); more; more = list.FLGetNextFileType(&t))
      names.push_back(Get(t, &CRFileType::FTGetFileType));
    return names;
  }

  CRFileTypeList list;
};

// "Notes.TXT" ends in both ".txt" and "notes.txt" when case is ignored, and the longer ending
// wins. For "a.txt" two types tie and the first added is taken, whereas the search by ending
// further down gives the last. Slashes and backslashes count as equal, so "C:\old\.zip" fits
// "/old/.zip". A type without an ending matches no path here.
TEST_F(FileTypeList, LongestEndingMatchesAndFindersAreExact) {
  CRFileType* text = Add("Text", ".txt");
  CRFileType* notes = Add("Notes", "notes.txt");
  CRFileType* second = Add("Other text", ".txt");
  CRFileType* slashed = Add("Archive", "/old/.zip");
  Add("No ending", nullptr);
  struct Case {
    const char* path;
    CRFileType* want;
  } cases[] = {{"C:\\docs\\Notes.TXT", notes}, {"/home/u/a.txt", text}, {"C:\\old\\.zip", slashed},
               {"txt", nullptr},               {"readme", nullptr}};
  for (const Case& c : cases) {
    CRFileType* found = nullptr;
    EXPECT_EQ(list.FLFindFileMatch(c.path, &found), c.want ? 1 : 0) << c.path;
    EXPECT_EQ(found, c.want) << c.path;
  }
  CRFileType* found = nullptr;
  EXPECT_EQ(list.FLFindFileEnding(".txt", &found), 1);
  EXPECT_EQ(found, second);  // the last of several
  EXPECT_EQ(list.FLFindFileEnding(".TXT", &found), 0);
  EXPECT_EQ(list.FLFindFileType("Notes", &found), 1);
  EXPECT_EQ(found, notes);
  EXPECT_EQ(list.FLFindFileType("notes", &found), 0);

  CItemProp item;
  item.IPInitialise();
  // Set after the type was added; the match still sees it because the list holds this very object.
  notes->FTSetCommandLine("edit %1");
  std::snprintf(item.target, sizeof item.target, "/home/u/my notes.txt");
  EXPECT_EQ(list.FLMatchFillItemProp(&item), 1);
  EXPECT_STREQ(item.command, "edit %1");
  item.target[0] = '\0';
  EXPECT_EQ(list.FLMatchFillItemProp(&item), 0);

  EXPECT_EQ(list.FLDeleteFileType("Notes"), 1);
  EXPECT_EQ(list.FLDeleteFileType("Notes"), 0);
  // Removing by name leaves the two types that share ".txt", and the rest keep their order.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Text", "Other text", "Archive", "No ending"}));
  EXPECT_EQ(list.FLDeleteAllFileTypes(), 1);
  EXPECT_EQ(list.FLFindFileMatch("a.txt", &found), 0);
  EXPECT_EQ(list.FLGetFirstFileType(&found), 0);
  EXPECT_EQ(list.FLAddFileType(new CRFileType), 0);  // no list
}

TEST_F(FileTypeList, SavedAndLoadedBack) {
  CRFileType* t = Add("Text", ".txt");
  t->FTSetExecutable("/usr/bin/editor");
  t->FTSetTexture("/pics/page.bmp");
  t->FTSetIconIndex("2");
  t->FTSetTiling(3);
  t->FTSetFootPrintDisabled(0);
  t->FTSetDeleteSound("/snd/gone.wav");
  Add("Bare", nullptr);
  const std::string file = Path("types.rft");
  ASSERT_EQ(list.FLSaveFileTypeList(file.c_str()), 1);
  // The second bracket holds the value's length, as in 15 for "/usr/bin/editor". Unset fields get
  // no line, but a footprint of 0 does, because zero counts as set. Each type has its own [FTLS]
  // to [SLTF] block, and lines end in CR LF.
  EXPECT_EQ(Read(file),
            "[FTLS]\r\n[TYP][4]Text\r\n[END][4].txt\r\n[EXC][15]/usr/bin/editor\r\n"
            "[TXT][14]/pics/page.bmp\r\n[ICO][1]2\r\n[TIL][1]3\r\n[FOO][1]0\r\n[DEL][13]/snd/gone.wav\r\n"
            "[SLTF]\r\n[FTLS]\r\n[TYP][4]Bare\r\n[SLTF]\r\n");

  CRFileTypeList back;
  back.FLInitialise();
  // No FLPrepare here: loading makes the list itself.
  ASSERT_EQ(back.FLLoadFileTypeList(file.c_str()), 1);
  CRFileType* read = nullptr;
  ASSERT_EQ(back.FLFindFileType("Text", &read), 1);
  // Starting values that differ from the stored 3 and 0, so a getter that wrote nothing would be
  // noticed.
  int tiling = 0, footprint = -5;
  EXPECT_EQ(read->FTGetTiling(&tiling), 1);
  EXPECT_EQ(read->FTGetFootPrintDisabled(&footprint), 1);
  EXPECT_EQ(tiling, 3);
  EXPECT_EQ(footprint, 0);
  EXPECT_EQ(Get(read, &CRFileType::FTGetDeleteSound), "/snd/gone.wav");
  EXPECT_EQ(Get(read, &CRFileType::FTGetCommandLine), "(unset)");

  // Saving an empty list writes an empty file and fails; without a list nothing is written.
  CRFileTypeList empty;
  empty.FLInitialise();
  EXPECT_EQ(empty.FLSaveFileTypeList(Path("none.rft").c_str()), 0);
  EXPECT_FALSE(fs::exists(Path("none.rft")));
  ASSERT_EQ(empty.FLPrepare(), 1);
  EXPECT_EQ(empty.FLSaveFileTypeList(Path("empty.rft").c_str()), 0);
  EXPECT_EQ(Read(Path("empty.rft")), "");
  EXPECT_EQ(empty.FLSaveFileTypeList(""), 0);
}

TEST_F(FileTypeList, OddFilesLoad) {
  const std::string longValue(280, 'v');
  // The closing [DEL] part sits behind 310 characters on the same line, so it must not be taken
  // for a tag of its own.
  const std::string longLine = "[CMD][300]" + std::string(300, 'c') + "[DEL][5]x.wav";
  const std::string file = Write("odd.rft",
                                 "junk before\n[FTLS]\n[TYP][1]A\n[TIL][3]abc\nnot a tag\n[EXC][280]" + longValue +
                                     "\n" + longLine + "\n[SLTF]\n[FTLS]\n[TYP][1]B\n[END][4].bbb\n");
  ASSERT_EQ(list.FLLoadFileTypeList(file.c_str()), 1);
  EXPECT_EQ(Names(), std::vector<std::string>{"A"});  // B's block never closed
  CRFileType* a = nullptr;
  ASSERT_EQ(list.FLFindFileType("A", &a), 1);
  int tiling = 0;
  EXPECT_EQ(a->FTGetTiling(&tiling), 0);  // not a number: unset
  // The stated length of 280 does not widen the field: the value is cut to 260 characters.
  EXPECT_EQ(Get(a, &CRFileType::FTGetExecutable), longValue.substr(0, 260));
  // The long line comes in two pieces; the second begins with no tag and is skipped.
  EXPECT_EQ(Get(a, &CRFileType::FTGetCommandLine).size(), 260u);
  EXPECT_EQ(Get(a, &CRFileType::FTGetDeleteSound), "(unset)");

  EXPECT_EQ(list.FLLoadFileTypeList(Path("missing.rft").c_str()), 0);
  EXPECT_EQ(list.FLLoadFileTypeList(""), 0);
}

TEST_F(FileTypeList, SelfContainedCopyAndExpandingItAgain) {
  Write("pics/page.bmp", "BM");
  Write("shapes/m.rav", "[TG]\r\n[GT]\r\n");
  CRFileType* t = Add("Text", ".txt");
  t->FTSetTexture(Path("pics/page.bmp").c_str());
  t->FTSetUnSelectedShape(Path("shapes/m.rav").c_str());
  t->FTSetWorkingDir((homeText + "docs").c_str());
  t->FTSetCommandLine((homeText + "bin/viewer %1").c_str());
  // From here saving gathers files beside the list and replaces folders with markers, in the
  // written copy only.
  list.FLSetNormaliseOnSave(1);
  const std::string file = Path("out/types.rft");
  fs::create_directories(root / "out");
  ASSERT_EQ(list.FLSaveFileTypeList(file.c_str()), 1);
  const std::string saved = Read(file);
  // The marker's 13 characters and the 8 of "page.bmp" make 21: lengths count the text as written,
  // not the original path. The home marker has 14, hence 18 with "docs".
  EXPECT_NE(saved.find("[TXT][21]?TALVORWQDIR?page.bmp\r\n"), std::string::npos) << saved;
  // This shape keeps its full path and is not copied, as the check for out/m.rav confirms. Its
  // length depends on the temporary folder, so it is computed.
  EXPECT_NE(saved.find("[USH][" + std::to_string(Path("shapes/m.rav").size()) + "]" + Path("shapes/m.rav")),
            std::string::npos);
  EXPECT_NE(saved.find("[DIR][18]?TALVOHOMEDIR?docs\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("[CMD][27]?TALVOHOMEDIR?bin/viewer %1\r\n"), std::string::npos) << saved;
  EXPECT_EQ(Read(Path("out/page.bmp")), "BM");
  EXPECT_FALSE(fs::exists(Path("out/m.rav")));
  // The types in memory keep their paths.
  EXPECT_EQ(Get(t, &CRFileType::FTGetTexture), Path("pics/page.bmp"));

  // Loaded with expanding: files against the list's folder, the command line as stored.
  Write("out/more.rft", "[FTLS]\r\n[TYP][1]W\r\n[DIR][17]?TALVORWQDIR?work\r\n[CMD][19]?TALVOHOMEDIR?x %1\r\n[SLTF]\r\n");
  CRFileTypeList back;
  back.FLInitialise();
  back.FLSetDeRelativiseOnLoad(1);
  ASSERT_EQ(back.FLLoadFileTypeList(Path("out/more.rft").c_str()), 1);
  CRFileType* w = nullptr;
  ASSERT_EQ(back.FLFindFileType("W", &w), 1);
  EXPECT_EQ(Get(w, &CRFileType::FTGetWorkingDir), Path("out") + "/work");
  EXPECT_EQ(Get(w, &CRFileType::FTGetCommandLine), "?TALVOHOMEDIR?x %1");
  ASSERT_EQ(back.FLLoadFileTypeList(file.c_str()), 1);
  ASSERT_EQ(back.FLFindFileType("Text", &w), 1);
  // The marker now stands for the folder the list was read from, so the texture resolves to the
  // gathered copy rather than to the original in pics.
  EXPECT_EQ(Get(w, &CRFileType::FTGetTexture), Path("out") + "/page.bmp");
  EXPECT_EQ(Read(file), saved);  // reading never rewrites the list

  // A file that cannot be gathered fails the save, though the list is written whole.
  t->FTSetOpenSound(Path("snd/missing.wav").c_str());
  EXPECT_EQ(list.FLSaveFileTypeList(file.c_str()), 0);
  EXPECT_NE(Read(file).find("[SLTF]\r\n"), std::string::npos);
}

// A group file a type names is gathered by the normaliser, which the list reaches without
// depending on it.
TEST_F(FileTypeList, AGroupFileATypeNamesIsNormalisedBesideTheList) {
  Write("parts/ding.wav", "RIFF");
  CItemProp item;
  item.IPInitialise();
  const std::string sound = Path("parts/ding.wav");
  // The extra byte copies the terminator.
  std::memcpy(item.openingSound, sound.c_str(), sound.size() + 1);
  ASSERT_EQ(FFSaveItemProp(Path("parts/group.riq").c_str(), &item), 1);
  Add("Group", ".grp")->FTSetUnSelectedShape(Path("parts/group.riq").c_str());
  list.FLSetNormaliseOnSave(1);
  fs::create_directories(root / "out");
  ASSERT_EQ(list.FLSaveFileTypeList(Path("out/types.rft").c_str()), 1);
  EXPECT_NE(Read(Path("out/types.rft")).find("[USH][22]?TALVORWQDIR?group.riq\r\n"), std::string::npos);
  CItemProp back;
  back.IPInitialise();
  ASSERT_EQ(FFLoadItemProp(Path("out/group.riq").c_str(), &back), 1);
  // Loading a single item does not expand markers, so this shows the text exactly as the copied
  // group stores it.
  EXPECT_STREQ(back.openingSound, "?TALVORWQDIR?ding.wav");
  EXPECT_EQ(Read(Path("out/ding.wav")), "RIFF");
}

TEST_F(FileTypeList, MergingAddsOnlyNewEndings) {
  Add("Text", ".txt");
  // Three cases in one file: "Text2" shares an ending already in the list, "Wave" brings a new
  // one, and "None" has no ending and is left out although its name is new.
  const std::string other = Write("other.rft",
                                  "[FTLS]\n[TYP][5]Text2\n[END][4].txt\n[SLTF]\n[FTLS]\n[TYP][4]Wave\n[END][4].wav\n"
                                  "[SLTF]\n[FTLS]\n[TYP][4]None\n[SLTF]\n");
  ASSERT_EQ(list.FLLoadNewTypesFrom(other.c_str()), 1);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Text", "Wave"}));
  ASSERT_EQ(list.FLLoadNewTypesFrom(other.c_str()), 1);  // every ending present: nothing added
  EXPECT_EQ(Names(), (std::vector<std::string>{"Text", "Wave"}));
  EXPECT_EQ(list.FLLoadNewTypesFrom(Path("missing.rft").c_str()), 0);
  // A readable file without any type block fails just as a missing one does, unlike a file whose
  // types are all known already.
  EXPECT_EQ(list.FLLoadNewTypesFrom(Write("none.rft", "nothing\n").c_str()), 0);
}

}  // namespace
