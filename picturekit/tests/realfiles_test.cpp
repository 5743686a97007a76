// BMP files made elsewhere, from the Debian packages the test machine installs: every supported
// file must decode to the pixels ImageMagick reads, and every malformed one be refused.
// (ImageMagick rather than netpbm: bmptopnm ignores bit-field masks.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "picturekit/bitmap.h"
#include "pktest.h"

namespace fs = std::filesystem;

namespace {

bool IsBMP(const std::string& path) {
  std::string name = fs::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  return name.ends_with(".bmp") || name.ends_with(".bmp.gz");
}

// The BMP files of a package, gzipped ones unpacked into dir; skips when it is not installed.
std::vector<std::string> BMPsOf(const std::string& package, const pktest::TempDir& dir) {
  std::vector<std::string> out;
  auto files = pktest::PackageFiles(package);
  if (!files) return out;
  for (const std::string& f : *files) {
    if (!IsBMP(f)) continue;
    if (f.ends_with(".gz")) {
      auto bytes = pktest::Run({"gzip", "-dc", "--", f});
      if (!bytes) continue;
      out.push_back(dir.Write(fs::path(f).stem().string(), *bytes));
    } else {
      out.push_back(f);
    }
  }
  return out;
}

// The bit count as the file stores it (a 1-bit picture comes back from the reader as 8 bits).
int StoredBitCount(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  uint8_t h[30] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  return h[14] == 12 ? h[24] : h[28];
}

constexpr const char* kConvert = "/usr/bin/convert";  // ImageMagick's, as Debian installs it

std::optional<pktest::Rgb> Reference(const std::string& file) {
  auto pnm = pktest::Run({kConvert, file, "-depth", "8", "ppm:-"});
  return pnm ? pktest::ParsePNM(*pnm) : std::nullopt;
}

// Reads the file as the OpenGL driver would load it, and compares the decoded pixels with
// ImageMagick's. Run-length files are read but make no texture; 1-bit files show black and
// white whatever their colours.
void CheckSupported(const std::string& file) {
  SCOPED_TRACE(file);
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 256);
  pktest::Decoded d;
  ASSERT_EQ(loader.RBReadBMPFile(file.c_str(), &d.header, &d.palette, &d.pixels), 1);
  bool runLength = d.header->biCompression == BI_RLE8 || d.header->biCompression == BI_RLE4;
  loader.MGSetRGBConversion(1);
  loader.MGSetBGRSwapping(1);
  D3DRMIMAGE image{};
  int loaded = loader.RBLoadBMPIntoDX(&image, file.c_str());
  std::free(image.buffer1);
  if (runLength) {
    EXPECT_EQ(loaded, 0);
    return;
  }
  EXPECT_EQ(loaded, 1);
  auto ours = pktest::ReadAsRgb(file);
  ASSERT_TRUE(ours);
  if (!fs::exists(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  auto theirs = Reference(file);
  ASSERT_TRUE(theirs) << "ImageMagick cannot read it";
  EXPECT_EQ(ours->width, theirs->width);
  EXPECT_EQ(ours->height, theirs->height);
  if (StoredBitCount(file) != 1) EXPECT_TRUE(ours->pixels == theirs->pixels);
}

class RealBMPs : public ::testing::TestWithParam<const char*> {
 protected:
  pktest::TempDir dir;
};

}  // namespace

TEST_P(RealBMPs, DecodeLikeImageMagick) {
  std::vector<std::string> files = BMPsOf(GetParam(), dir);
  if (!pktest::PackageFiles(GetParam())) GTEST_SKIP() << GetParam() << " is not installed";
  ASSERT_FALSE(files.empty());
  for (const std::string& f : files) CheckSupported(f);
}

INSTANTIATE_TEST_SUITE_P(Packages, RealBMPs,
                         testing::Values("nsis-common", "libsdl2-image-tests", "libirrlicht-doc"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// gdk-pixbuf's test images: two good files, files it must refuse, and randomly damaged files
// that must do no harm (and, where both readers take them, read alike).
TEST(RealBMPs, GdkPixbufTestImages) {
  auto files = pktest::PackageFiles("gdk-pixbuf-tests");
  if (!files) GTEST_SKIP() << "gdk-pixbuf-tests is not installed";
  int good = 0, refused = 0;
  for (const std::string& f : *files) {
    if (!IsBMP(f)) continue;
    SCOPED_TRACE(f);
    CRmBitmap loader;
    loader.RBInitialise(nullptr, 32, 256);
    std::string name = fs::path(f).filename().string();
    if (name == "valid.1.bmp" || name == "mandatory-bitmasks.bmp") {
      CheckSupported(f);
      ++good;
      continue;
    }
    pktest::Decoded d;
    int read = loader.RBReadBMPFile(f.c_str(), &d.header, &d.palette, &d.pixels);
    D3DRMIMAGE image{};
    int loaded = loader.RBLoadBMPIntoDX(&image, f.c_str());
    std::free(image.buffer1);
    std::free(image.palette);
    if (f.find("/randomly-modified/") == std::string::npos) {
      EXPECT_EQ(read, 0);
      EXPECT_EQ(loaded, 0);
      ++refused;
    } else if (read && d.header->biCompression != BI_RLE8 && d.header->biCompression != BI_RLE4) {
      auto theirs = Reference(f);
      auto ours = pktest::ReadAsRgb(f);
      if (theirs && ours) EXPECT_TRUE(ours->pixels == theirs->pixels);
    }
  }
  EXPECT_EQ(good, 2);
  EXPECT_GE(refused, 4);
}

// Our own seed files cover the header forms and depths the packages lack (core and version-5
// headers, 16 bits, bit fields, top-down rows).
TEST(RealBMPs, SeedFilesDecodeLikeImageMagick) {
  for (const auto& e : fs::directory_iterator(TALVO_TEST_DATA "/bmp-seeds")) CheckSupported(e.path());
}
