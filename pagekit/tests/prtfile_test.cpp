/*
 * Writes presentations to files in a scratch folder, reads them back through the public functions
 * and compares slides and texts, then reads hand-written and malformed files. The fixture holds
 * the reader's targets, and its texts start as "old" so that a text the reader left alone can be
 * told from one it set to empty. Its list is not emptied between loads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <list>
#include <string>
#include <vector>

#include "pagekit/pagekit.h"
#include "scratch.h"

namespace {

// The texts are uncut strings, so a test can ask for more than a field or the reader keeps.
struct SlideData {
  int number;
  int frame;
  std::string hover, picture, bitmap, goToList;
};

CPagekit MakeSlide(const SlideData& d) {
  CPagekit s;
  s.SLInitialise();
  s.SLSetSlideNumber(d.number);
  s.SLSetFrameNumber(d.frame);
  s.SLSetHoverText(d.hover.c_str());
  s.SLSetPictureText(d.picture.c_str());
  s.SLSetBitmap(d.bitmap.c_str());
  s.SLSetGoToList(d.goToList.c_str());
  return s;
}

SlideData Data(const CPagekit& s) {
  SlideData d;
  char text[PK_PICTURE_SIZE];
  s.SLGetSlideNumber(&d.number);
  s.SLGetFrameNumber(&d.frame);
  s.SLGetHoverText(text), d.hover = text;
  s.SLGetPictureText(text), d.picture = text;
  s.SLGetBitmap(text), d.bitmap = text;
  s.SLGetgoToList(text), d.goToList = text;
  return d;
}

// EXPECT rather than ASSERT, so one run shows each field that differs; operator== would miss the
// texts.
void ExpectSlide(const CPagekit& s, const SlideData& want) {
  SlideData got = Data(s);
  EXPECT_EQ(got.number, want.number);
  EXPECT_EQ(got.frame, want.frame);
  EXPECT_EQ(got.hover, want.hover);
  EXPECT_EQ(got.picture, want.picture);
  EXPECT_EQ(got.bitmap, want.bitmap);
  EXPECT_EQ(got.goToList, want.goToList);
}

class PresentationFile : public ScratchTest {
 protected:
  bool Load(const std::string& path) {
    return LXReadPresentationFromFile(path.c_str(), &slides, version, title, text, fourth);
  }
  std::list<CPagekit> slides;
  char version[PK_VERSION_SIZE] = "old";
  char title[PK_TEXT_SIZE] = "old";
  char text[PK_TEXT_SIZE] = "old";
  char fourth[PK_TEXT_SIZE] = "old";
};

TEST_F(PresentationFile, WrittenFileReadsBackWithLongTextsCut) {
  const std::string longHover(400, 'h');
  const std::string longPicture(1024, 'p');  // its line is longer than the reader looks at
  // The third slide has a tag inside its text, which must not count because tags are looked for at
  // the start of a line. It also brings a negative number, bytes above 127 and backslashes.
  const std::vector<SlideData> in = {
      {1, 10, "first", "picture one", "one.bmp", "2,3"},
      {2, -1, longHover, longPicture, "", ""},
      {-5, 0, "[SID][1]9 looks like a tag", "x\xC3\xA9y", "C:\\slides\\3.bmp", "1"},
  };
  std::list<CPagekit> out;
  for (const SlideData& d : in) out.push_back(MakeSlide(d));
  const std::string path = Path("show.prt");
  const std::string longVersion(40, 'v');
  ASSERT_TRUE(LXWritePresentationToFile(path.c_str(), &out, longVersion.c_str(), "Title",
                                        "Presentation text", "Fourth"));

  const std::string bytes = Read("show.prt");
  // rfind from position 0 tests the prefix. The version is written whole, all 40 characters; the
  // cut to 31 comes when it is read.
  EXPECT_EQ(bytes.rfind("[PBX][40]" + longVersion + "\r\n[WLT][5]Title\r\n", 0), 0u);
  for (size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1))
    ASSERT_EQ(bytes[at - 1], '\r') << "bare line feed at " << at;

  slides.push_back(MakeSlide({99, 99, "kept", "", "", ""}));  // reading appends
  ASSERT_TRUE(Load(path));
  EXPECT_STREQ(version, longVersion.substr(0, PK_VERSION_SIZE - 1).c_str());
  EXPECT_STREQ(title, "Title");
  EXPECT_STREQ(text, "Presentation text");
  EXPECT_STREQ(fourth, "Fourth");
  ASSERT_EQ(slides.size(), 4u);
  auto it = slides.begin();
  ExpectSlide(*it++, {99, 99, "kept", "", "", ""});
  ExpectSlide(*it++, in[0]);
  ExpectSlide(*it++, {2, -1, longHover.substr(0, 259), longPicture.substr(0, 259), "", ""});
  ExpectSlide(*it++, in[2]);
}

TEST_F(PresentationFile, ReadsLineFeedFilesAndCarriesSlideNumbers) {
  // No [FRM] lines, a slide without [SID], stray lines, malformed values and a last slide
  // without its [MRF].
  const std::string path = Write("lf.prt",
                                 "[WLT][4]Show\n"
                                 "a stray line\n"
                                 "[SID][1]4\n[HID][1]2\n[HOV][5]first\n[MRF]\n"
                                 "[HID][1]3\n[HOV][99]short\n[BIT]bad\n[MRF]\n"
                                 "[SID][3]abc\n[MRF]\n"
                                 "[SID][2]-7\n[GOT][1]1\n");
  ASSERT_TRUE(Load(path));
  EXPECT_STREQ(title, "Show");
  EXPECT_STREQ(version, "old");  // texts the file lacks stay as they were
  EXPECT_STREQ(fourth, "old");
  // Four slides are begun and three are closed by [MRF]; the last, numbered -7, is dropped.
  ASSERT_EQ(slides.size(), 3u);
  auto it = slides.begin();
  ExpectSlide(*it++, {4, 2, "first", "", "", ""});
  // The slide number 4 is carried over, the stated length 99 yields the 5 characters that are
  // there, and [BIT] without a length gives an empty text.
  ExpectSlide(*it++, {4, 3, "short", "", "", ""});
  // "abc" has no digits, so the number becomes 0 and not the 4 carried over.
  ExpectSlide(*it++, {0, -1, "", "", "", ""});
}

TEST_F(PresentationFile, TailOfAnOverlongLineIsNotALine) {
  // Tag and length take 11 characters, so 1012 p's fill the 1023 the reader looks at and
  // "[SID][1]7" starts just behind them. 1012 + 9 + 979 make the stated 2000.
  std::string line = "[PTX][2000]" + std::string(1023 - 11, 'p') + "[SID][1]7" + std::string(979, 'q');
  const std::string path = Write("long.prt", "[SID][1]1\r\n" + line + "\r\n[MRF]\r\n");
  ASSERT_TRUE(Load(path));
  ASSERT_EQ(slides.size(), 1u);
  // Slide number 7 here would mean that the tail was read as a line.
  ExpectSlide(slides.front(), {1, -1, "", std::string(259, 'p'), "", ""});
}

TEST_F(PresentationFile, ReadFailuresLeaveEverythingAsItWas) {
  // No line begins with a known tag: one tag is unknown, one lacks its brackets and one follows a
  // space.
  Write("unknown.prt", "[XYZ][1]1\r\nFRM\r\n [MRF]\r\n");
  Write("empty.prt", "");
  std::filesystem::create_directories(Path("folder.prt"));
  slides.push_back(MakeSlide({1, 1, "", "", "", ""}));
  for (const std::string& path :
       {std::string(), Path("missing.prt"), Path("unknown.prt"), Path("empty.prt"), Path("folder.prt")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(Load(path));
    EXPECT_EQ(slides.size(), 1u);
    EXPECT_STREQ(version, "old");
  }
  EXPECT_FALSE(LXReadPresentationFromFile(Path("unknown.prt").c_str(), nullptr, version, title, text, fourth));
}

TEST_F(PresentationFile, StoredPathsAreReadWithEitherSeparatorAndAnyCase) {
  Write("Sub/Show.prt", "[WLT][2]ok\r\n");
  // The path goes unchanged to OpenRegularFile, which has to match it to the real Sub/Show.prt.
  EXPECT_TRUE(Load(root.string() + "\\sub\\SHOW.PRT"));
  EXPECT_STREQ(title, "ok");
}

TEST_F(PresentationFile, WriteFailuresKeepTheOldFile) {
  const std::string readOnly = Write("locked.prt", "[WLT][3]old\r\n");
  // The folder stays writable, so a plain rename could still replace the file; the refusal has to
  // come from the file's own mode.
  chmod(readOnly.c_str(), 0444);
  std::list<CPagekit> none;
  EXPECT_FALSE(LXWritePresentationToFile(readOnly.c_str(), &none, "1", "new", "", ""));
  EXPECT_EQ(Read("locked.prt"), "[WLT][3]old\r\n");
  EXPECT_FALSE(LXWritePresentationToFile(Path("no/such/folder/a.prt").c_str(), &none, "", "", "", ""));
  EXPECT_FALSE(LXWritePresentationToFile("", &none, "", "", "", ""));

  // An existing file is emptied and rewritten; null texts and a null list write empty values.
  const std::string path = Write("again.prt", "[WLT][5]older\r\n[SID][1]1\r\n[MRF]\r\n");
  ASSERT_TRUE(LXWritePresentationToFile(path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  // Null texts become values of length 0, and without a list the file ends after the four texts,
  // so the old slide is gone.
  EXPECT_EQ(Read("again.prt"), "[PBX][0]\r\n[WLT][0]\r\n[WTX][0]\r\n[MTH][0]\r\n");
}

}  // namespace
