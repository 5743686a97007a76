#include "recordkit/rmufile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testfiles.h"
#include "scratchfolder.h"

namespace {

namespace fs = std::filesystem;

class RmuFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = systest::MakeScratchFolder("rmufile");
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string PathOf(const std::string& name) const { return (folder / name).string(); }

  fs::path folder;
};

RMUProject Sample() {
  RMUProject p;
  p.worldPath = "D:\\discs\\" + std::string(246, 'w');  // 255 characters
  p.worldName = "garden.rwq";
  p.right = 740;
  p.bottom = 530;
  p.left = 100;
  p.top = 50;
  p.fullScreen = 0;
  p.projectFile = "D:\\discs\\garden.rmu";
  p.iconFile = "D:\\discs\\garden.ico";
  p.title = "";
  p.graphicsLibrary = "OpenGL";
  p.allowEdit = 1;
  p.allowSave = 1;
  p.allowNewWorld = 0;
  p.startupHints = 1;
  p.layout = "Generic [v2]";  // brackets are safe behind the length
  p.dragMouse = -3;
  p.simpleMouse = 1;
  return p;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

TEST_F(RmuFileTest, WritesEighteenTaggedCrLfLinesInOrder) {
  const std::string path = PathOf("garden.rmu");
  ASSERT_EQ(RMUWriteProject(path.c_str(), Sample()), 1);
  const std::string text = rktest::ReadAll(path);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(Join(lines, "\r\n"), text);  // nothing but CR LF lines
  EXPECT_EQ(lines[0], "[RMF][255]" + Sample().worldPath);
  EXPECT_EQ(lines[2], "[BMX][3]740");
  EXPECT_EQ(lines[9], "[TIT][0]");
  EXPECT_EQ(lines[15], "[LYT][12]Generic [v2]");
  EXPECT_EQ(lines[16], "[DMN][2]-3");
  EXPECT_EQ(lines[17], "[SMN][1]1");
}

TEST_F(RmuFileTest, ReadsBackWhatItWrote) {
  const std::string path = PathOf("garden.rmu");
  ASSERT_EQ(RMUWriteProject(path.c_str(), Sample()), 1);
  RMUProject read;
  read.title = "stale";
  ASSERT_EQ(RMUReadProject(path.c_str(), &read), 1);
  EXPECT_EQ(read, Sample());
}

// Files as others may have them, against what the reader makes of them.
TEST_F(RmuFileTest, ReadsLinesInTheirPlaceOnly) {
  const std::string written = PathOf("written.rmu");
  ASSERT_EQ(RMUWriteProject(written.c_str(), Sample()), 1);
  const std::vector<std::string> lines = Lines(rktest::ReadAll(written));

  struct Case {
    const char* what;
    std::string text;
    RMUProject expected;
  };
  std::vector<Case> cases;
  cases.push_back({"LF line ends", Join(lines, "\n"), Sample()});
  {
    RMUProject p = Sample();
    p.fullScreen = 0;
    p.projectFile = p.iconFile = p.title = p.graphicsLibrary = p.layout = "";
    p.allowEdit = p.allowSave = p.allowNewWorld = p.startupHints = p.dragMouse = p.simpleMouse = 0;
    cases.push_back({"only the first 7 lines", Join({lines.begin(), lines.begin() + 7}, "\r\n"), p});
  }
  {
    std::vector<std::string> swapped = lines;
    std::swap(swapped[2], swapped[3]);
    RMUProject p = Sample();
    p.right = p.bottom = 0;
    cases.push_back({"BMX and BMY swapped", Join(swapped, "\r\n"), p});
  }
  {
    // A 300-character line: its value is too long for the field, which alone reads empty; the
    // next line is still the next field.
    std::vector<std::string> longer = lines;
    longer[0] = "[RMF][290]" + std::string(290, 'x');
    RMUProject p = Sample();
    p.worldPath = "";
    cases.push_back({"a 300-character line", Join(longer, "\r\n"), p});
  }
  {
    std::vector<std::string> odd = lines;
    odd[4] = "[TPX][3]1x0";
    odd[5] = "[TPY][0]";
    odd[6] = "[FSC][1";
    RMUProject p = Sample();
    p.left = 1;  // digits up to the first other character
    p.top = 0;
    cases.push_back({"malformed numbers", Join(odd, "\r\n"), p});
  }

  for (const Case& c : cases) {
    const std::string path = PathOf("case.rmu");
    rktest::WriteAll(path, c.text);
    RMUProject read;
    ASSERT_EQ(RMUReadProject(path.c_str(), &read), 1) << c.what;
    EXPECT_EQ(read, c.expected) << c.what;
  }
}

TEST_F(RmuFileTest, RefusesWhatCannotBeReadOrWritten) {
  RMUProject read;
  EXPECT_EQ(RMUReadProject("", &read), 0);
  EXPECT_EQ(RMUReadProject(PathOf("missing.rmu").c_str(), &read), 0);
  EXPECT_EQ(RMUReadProject(folder.c_str(), &read), 0);
  EXPECT_EQ(RMUWriteProject("", Sample()), 0);
  EXPECT_EQ(RMUWriteProject(PathOf("no/such/folder.rmu").c_str(), Sample()), 0);

  // A value that would not read back leaves the old file as it was.
  const std::string path = PathOf("garden.rmu");
  ASSERT_EQ(RMUWriteProject(path.c_str(), Sample()), 1);
  const std::string before = rktest::ReadAll(path);
  for (const std::string& title : {std::string("two\nlines"), std::string("cr\r"), std::string(261, 't')}) {
    RMUProject p = Sample();
    p.title = title;
    EXPECT_EQ(RMUWriteProject(path.c_str(), p), 0) << title.size();
  }
  EXPECT_EQ(rktest::ReadAll(path), before);
  RMUProject p = Sample();
  p.title = std::string(260, 't');
  ASSERT_EQ(RMUWriteProject(path.c_str(), p), 1);
  ASSERT_EQ(RMUReadProject(path.c_str(), &read), 1);
  EXPECT_EQ(read.title, p.title);
}

}  // namespace
