#include "platform/media/avireader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "testfilms.h"

namespace {

namespace fs = std::filesystem;
using platform::media::AviReader;
using testfilms::Kind;

class AviReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "avireader-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Film(Kind kind, int width, int height, int frames, const char* name = "film.avi") {
    const std::string path = (dir_ / name).string();
    std::string why;
    EXPECT_TRUE(testfilms::Write(path, kind, width, height, frames, &why)) << why;
    return path;
  }

  fs::path dir_;
};

// 0x00RRGGBB of a pixel of a bottom-up BGRA picture; row counts from the top of the picture.
uint32_t At(const std::vector<uint8_t>& pixels, int width, int height, int x, int row) {
  const uint8_t* p = pixels.data() + (static_cast<size_t>(height - 1 - row) * width + x) * 4;
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(int((a >> shift) & 255) - int((b >> shift) & 255)) > tolerance) return false;
  return true;
}

struct Case {
  Kind kind;
  const char* name;
  int tolerance;
};

TEST_F(AviReaderTest, EveryKindDecodesUprightOpaqueFramesInOrder) {
  constexpr int kW = 32, kH = 24, kFrames = 4;
  for (const Case& c : {Case{Kind::Bgr24BottomUp, "bgr24 bottom-up", 0},
                        Case{Kind::Bgr24TopDown, "bgr24 top-down", 0}, Case{Kind::Pal8, "pal8", 0},
                        Case{Kind::Msrle, "msrle", 0}, Case{Kind::Mjpeg, "mjpeg", 40}}) {
    SCOPED_TRACE(c.name);
    AviReader reader;
    ASSERT_TRUE(reader.Open(Film(c.kind, kW, kH, kFrames)));
    EXPECT_EQ(reader.Width(), kW);
    EXPECT_EQ(reader.Height(), kH);
    EXPECT_EQ(reader.Start(), 0);
    EXPECT_EQ(reader.Length(), kFrames);
    std::vector<uint8_t> pixels(kW * kH * 4);
    // In order, the same one again, back to an earlier one, then past the end.
    for (int k : {0, 1, 1, 3, 2, 0}) {
      SCOPED_TRACE(k);
      ASSERT_TRUE(reader.DrawFrame(k, pixels.data(), kW, kH));
      EXPECT_TRUE(Near(At(pixels, kW, kH, kW / 2, 1), testfilms::kBand, c.tolerance));
      EXPECT_TRUE(Near(At(pixels, kW, kH, kW / 2, kH - 2), testfilms::Colour(k), c.tolerance));
      for (size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 0xFF);
    }
    EXPECT_FALSE(reader.DrawFrame(kFrames, pixels.data(), kW, kH));
    // After the end, the start is still there.
    ASSERT_TRUE(reader.DrawFrame(0, pixels.data(), kW, kH));
    EXPECT_TRUE(Near(At(pixels, kW, kH, 1, kH - 1), testfilms::Colour(0), c.tolerance));
  }
}

TEST_F(AviReaderTest, ScalesByDroppingAndRepeatingPixels) {
  AviReader reader;
  ASSERT_TRUE(reader.Open(Film(Kind::Pal8, 16, 8, 1)));
  std::vector<uint8_t> pixels(64 * 64 * 4);
  ASSERT_TRUE(reader.DrawFrame(0, pixels.data(), 64, 64));
  // Two band rows of eight become a quarter of the picture, to the row (colours through the
  // scaler's own rounding).
  for (int row : {0, 15})
    EXPECT_TRUE(Near(At(pixels, 64, 64, 40, row), testfilms::kBand, 2)) << row;
  for (int row : {16, 63})
    EXPECT_TRUE(Near(At(pixels, 64, 64, 3, row), testfilms::Colour(0), 2)) << row;
}

TEST_F(AviReaderTest, RefusesWhatIsNoReadableFilm) {
  const std::string good = Film(Kind::Bgr24BottomUp, 8, 8, 2);
  const auto size = fs::file_size(good);
  fs::copy_file(good, dir_ / "cut.avi");
  fs::resize_file(dir_ / "cut.avi", size / 10);
  std::ofstream(dir_ / "text.avi") << "not a film at all\n";
  const std::string wav = "/usr/share/sounds/alsa/Front_Center.wav";
  AviReader reader;
  for (const fs::path& bad : {dir_ / "missing.avi", dir_ / "cut.avi", dir_ / "text.avi", dir_})
    EXPECT_FALSE(reader.Open(bad.string())) << bad;
  if (fs::exists(wav)) EXPECT_FALSE(reader.Open(wav));  // a RIFF file, but no AVI
  std::vector<uint8_t> pixels(8 * 8 * 4);
  EXPECT_FALSE(reader.DrawFrame(0, pixels.data(), 8, 8));
  // The same reader opens a good film afterwards; a stored path with backslashes is read too.
  std::string stored = good;
  stored[stored.rfind('/')] = '\\';
  ASSERT_TRUE(reader.Open(stored));
  EXPECT_TRUE(reader.DrawFrame(1, pixels.data(), 8, 8));
}

}  // namespace
