#include "recordkit/gather.h"

#include <gtest/gtest.h>

#include "testfiles.h"

namespace {

class GatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file = (scratch / "gather.txt").string();
    writer.GAInitialise();
    writer.GASetDataFileName(file.c_str());
    reader.GAInitialise();
    reader.GASetDataFileName(file.c_str());
  }
  void Append(const char* target, int room, const char* iconFile, const char* index, int result = 1) {
    writer.GAInitNewEntry();
    writer.GASetTargetFilePath(target);
    writer.GASetTargetSectorID(room);
    writer.GASetIconFilePath(iconFile);
    writer.GASetIconIndex(index);
    EXPECT_EQ(writer.GAAppendNewEntry(), result) << target;
  }
  // The current entry as "target|room|icon file|index|title|folder".
  std::string Entry() {
    char target[RU_MAX_PATH + 1], icon[RU_MAX_PATH + 1], index[GA_INDEX_SIZE + 1], title[RU_MAX_PATH + 1],
        folder[RU_MAX_PATH + 1];
    int room = 99;
    reader.GAGetFileAndPath(target);
    reader.GAGetTargetSectorID(&room);
    reader.GAGetIconFilePath(icon);
    reader.GAGetIconIndex(index);
    reader.GAGetTitle(title);
    reader.GAGetDirectory(folder);
    return std::string(target) + "|" + std::to_string(room) + "|" + icon + "|" + index + "|" + title + "|" + folder;
  }

  rktest::ScratchFolder scratch;
  std::string file;
  CIconharvest writer, reader;
};

TEST_F(GatherTest, EntriesReadBackInOrderWithTitleAndFolder) {
  Append("C:\\Docs\\Plan.txt", 3, "C:\\Windows\\notepad.exe", "0");
  Append("/home/ann/notes.v2.md", -1, "/usr/share/icons/x.png", "12");
  Append("README", 0, "", "");
  EXPECT_EQ(rktest::ReadAll(file).substr(0, 49), "[TAR][16]C:\\Docs\\Plan.txt\r\n[IDX][1]3\r\n[IFI][22]C:");

  ASSERT_EQ(reader.GASelectFirst(), 1);
  EXPECT_EQ(Entry(), "C:\\Docs\\Plan.txt|3|C:\\Windows\\notepad.exe|0|Plan|C:\\Docs\\");
  ASSERT_EQ(reader.GASelectNext(), 1);
  EXPECT_EQ(Entry(), "/home/ann/notes.v2.md|-1|/usr/share/icons/x.png|12|notes.v2|/home/ann/");
  ASSERT_EQ(reader.GASelectNext(), 1);
  EXPECT_EQ(Entry(), "README|0|||README|");
  EXPECT_EQ(reader.GASelectNext(), 0);
  EXPECT_EQ(reader.GASelectNext(), 0);

  ASSERT_EQ(reader.GASelectFirst(), 1);  // starts again from the top
  EXPECT_EQ(Entry().substr(0, 16), "C:\\Docs\\Plan.txt");
}

TEST_F(GatherTest, DamagedEntries) {
  rktest::WriteAll(file,
                   "[TAR][5]a.txt\n[IDX][3]abc\n[XXX][1]z\n[IFX][1]7\n"  // bad id, missing tag
                   "[TAR][5]b.txt\n[IDX][1]2\n[IFI][1]i\n");             // cut after its third line
  ASSERT_EQ(reader.GASelectFirst(), 1);
  EXPECT_EQ(Entry(), "a.txt|0||7|a|");
  EXPECT_EQ(reader.GASelectNext(), 0);
}

TEST_F(GatherTest, Failures) {
  CIconharvest none;
  none.GAInitialise();
  EXPECT_EQ(none.GAAppendNewEntry(), 0);
  EXPECT_EQ(none.GASelectFirst(), 0);
  EXPECT_EQ(none.GASelectNext(), 0);
  EXPECT_EQ(reader.GASelectFirst(), 0);  // no file yet

  // A line break in a field would shift every later entry: such an entry is refused whole.
  Append("odd\nname.txt", 1, "", "", 0);
  Append("good.txt", 1, "", "");
  ASSERT_EQ(reader.GASelectFirst(), 1);
  EXPECT_EQ(Entry(), "good.txt|1|||good|");

  writer.GASetDataFileName((scratch / "no/such/file").c_str());
  EXPECT_EQ(writer.GAAppendNewEntry(), 0);
}

}  // namespace
