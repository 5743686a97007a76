#include "corekit/filetypes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratchfolder.h"

namespace fs = std::filesystem;

TEST(FileTypes, CodesByEnding) {
  struct {
    const char* name;
    int code;
  } cases[] = {{"movie_rsi.dll", 27}, {"shape_RPC.DLL", 26}, {"kernel.dll", 6}, {"A.BMP", 3},
               {"readme", 1},         {"x.rsf.bak", 1},      {"w.rwq", 9},       {"m.rav", 24},
               {"s.rvc", 11},         {"t.anb", 4},          {"k.rkp", 19},      {"f.avi", 28},
               {"save.scr", 22},      {"p.exe", 7},          {"c.3ds", 25},      {"a.mp3", 31},
               {"cd.rmu", 30},        {"u.rud", 21},         {"ftypes.rft", 16}, {"x.ftt", 29}};
  for (auto& c : cases) EXPECT_EQ(RUGetFileType(c.name), c.code) << c.name;
}

TEST(FileTypes, IconThatIsReallyABitmap) {
  const systest::ScratchFolder scratch("talvo_ft");
  const fs::path& dir = scratch.path();
  std::ofstream(dir / "pic.ico", std::ios::binary) << "BM123456rest";
  std::ofstream(dir / "real.ico", std::ios::binary) << std::string("\0\0\1\0\1\0\0\0", 8);
  std::ofstream(dir / "short.ico", std::ios::binary) << "BM";
  EXPECT_EQ(RUGetFileType((dir / "pic.ico").c_str()), 3);
  EXPECT_EQ(RUGetFileType((dir / "real.ico").c_str()), 2);
  EXPECT_EQ(RUGetFileType((dir / "short.ico").c_str()), 2);  // fewer than eight bytes
  EXPECT_EQ(RUGetFileType((dir / "gone.ico").c_str()), 2);
  EXPECT_EQ(RUIsBitmap((dir / "pic.ico").c_str()), 1);

  EXPECT_EQ(RUIsFileDirectory((dir.string() + "/").c_str()), 1);
  EXPECT_EQ(RUIsFileDirectory((dir / "pic.ico").c_str()), 0);
  EXPECT_EQ(RUIsFileDirectory(""), 0);

  EXPECT_EQ(RUTouch((dir / "new.txt").c_str()), 1);
  EXPECT_TRUE(fs::exists(dir / "new.txt"));
  EXPECT_EQ(RUTouch((dir / "pic.ico").c_str()), 1);
  EXPECT_EQ(fs::file_size(dir / "pic.ico"), 12u);
  EXPECT_EQ(RUTouch(""), 0);
  EXPECT_EQ(RUTouch((dir / "no" / "such" / "x").c_str()), 0);
}

TEST(FileTypes, Endings) {
  EXPECT_EQ(RUFileHasEnding("bmp", ".bmp"), 0);
  EXPECT_EQ(RUFileHasEnding("anything", ""), 1);
  EXPECT_EQ(RUFileHasEnding("X.Bmp", ".bMP"), 1);
  EXPECT_EQ(RUMatchAnyEnding("a.wav", ".bmp,.wav"), 1);
  EXPECT_EQ(RUMatchAnyEnding("a.wav", ".bmp,.anb"), 0);
  EXPECT_EQ(RUMatchAnyEnding("a.wav", ""), 1);
}

TEST(FileTypes, SkyFaces) {
  EXPECT_EQ(RUFileHasSkyEnding("C:\\sky\\day_fw.bmp"), 1);
  EXPECT_EQ(RUFileHasSkyEnding("day_DN.ANB"), 1);
  EXPECT_EQ(RUFileHasSkyEnding("day_xx.bmp"), 0);
  char stem[261], out[261];
  ASSERT_EQ(RUGetSkyBoxStem("C:\\sky\\day_fw.bmp", stem), 1);
  EXPECT_STREQ(stem, "C:\\sky\\day");
  EXPECT_EQ(RUMkLocalSkyTextureName(stem, 3, 256, 256, out), 1);
  EXPECT_STREQ(out, "C:\\sky\\day_LF256x256");
  EXPECT_EQ(RUMkLocalSkyTextureName(stem, 3, -1, -1, out), 1);
  EXPECT_STREQ(out, "C:\\sky\\day_LF");
  EXPECT_EQ(RUMkLocalSkyTextureName(stem, 6, 8, 8, out), 0);
  EXPECT_STREQ(out, "C:\\sky\\day8x8");
  EXPECT_EQ(RUGetSkyBoxStem("a.bmp", stem), 0);
}

TEST(FileTypes, SmallProbes) {
  int pos = -1;
  EXPECT_EQ(RUGetPositionOfEnding("C:\\a.b\\file", &pos), 1);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(RUGetPositionOfEnding("noext", &pos), 0);
  EXPECT_EQ(RUGetPositionOfEnding("", &pos), 0);
  EXPECT_EQ(RUIsADriveName("C:"), 1);
  EXPECT_EQ(RUIsADriveName("C:\\"), 0);
  EXPECT_EQ(RUIsADriveName("1:"), 0);
}
