// Icons made elsewhere, from the Debian packages the test machine installs: every image of every
// icon file, and every image of the icon groups of NSIS's program stubs, must decode to the
// pictures icoutils extracts (icotool, wrestool; PNG read back by ImageMagick); damaged icon
// files are refused with an error id.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "bmpsource.h"
#include "iconfiles.h"
#include "iconread.h"
#include "picturekit/icon.h"
#include "pktest.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIcotool = "/usr/bin/icotool";
constexpr const char* kWrestool = "/usr/bin/wrestool";
constexpr const char* kConvert = "/usr/bin/convert";

std::vector<std::string> Matching(const std::string& package, const std::string& ending,
                                  const std::string& within = "") {
  std::vector<std::string> out;
  auto files = pktest::PackageFiles(package);
  if (!files) return out;
  for (const std::string& f : *files)
    if (f.ends_with(ending) && f.find(within) != std::string::npos) out.push_back(f);
  return out;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// A PAM file of red, green, blue, alpha as ImageMagick writes it.
std::optional<Picture> ParsePAM(const std::vector<uint8_t>& data) {
  std::string text(data.begin(), data.end());
  size_t end = text.find("ENDHDR\n");
  if (end == std::string::npos) return std::nullopt;
  std::istringstream header(text.substr(0, end));
  Picture p;
  int depth = 0, maxval = 0;
  for (std::string key; header >> key;) {
    if (key == "WIDTH") header >> p.width;
    if (key == "HEIGHT") header >> p.height;
    if (key == "DEPTH") header >> depth;
    if (key == "MAXVAL") header >> maxval;
  }
  size_t at = end + 7, n = size_t(p.width) * p.height * 4;
  if (depth != 4 || maxval != 255 || data.size() < at + n) return std::nullopt;
  p.rgba.assign(data.begin() + at, data.begin() + at + n);
  return p;
}

// Image `index` (from 1) of an icon file, as icotool extracts it. icotool loses its way after a
// PNG image (it takes the PNG's size for the next bitmap's and gives up), and reports that as a
// failure even for the images it extracts; the images it cannot give, ImageMagick reads.
std::optional<Picture> Icotool(const std::string& file, int index, const pktest::TempDir& dir) {
  std::string path = dir.Path() + "/extracted.png";
  fs::remove(path);
  pktest::Run({kIcotool, "-x", "-i", std::to_string(index), "-o", path, file});
  if (!fs::exists(path)) path = file + "[" + std::to_string(index - 1) + "]";
  auto pam = pktest::Run({kConvert, path, "-alpha", "on", "-depth", "8", "pam:-"});
  return pam ? ParsePAM(*pam) : std::nullopt;
}

// Ours and icotool's pictures of each image alike: the same size, the same alpha everywhere and
// the same colour wherever anything shows.
void CheckImages(const std::string& file, std::vector<picturekit::IconEntry>& entries,
                 const pktest::TempDir& dir) {
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE("image " + std::to_string(i + 1));
    Picture ours;
    ASSERT_TRUE(picturekit::DecodeIconRgba(entries[i], &ours.width, &ours.height, &ours.rgba));
    auto theirs = Icotool(file, static_cast<int>(i + 1), dir);
    ASSERT_TRUE(theirs) << "icotool or ImageMagick cannot read it";
    ASSERT_EQ(ours.width, theirs->width);
    ASSERT_EQ(ours.height, theirs->height);
    size_t differing = 0;
    for (size_t p = 0; p < ours.rgba.size(); p += 4) {
      const uint8_t* a = &ours.rgba[p];
      const uint8_t* b = &theirs->rgba[p];
      if (a[3] != b[3] || (a[3] != 0 && !std::equal(a, a + 3, b))) ++differing;
    }
    EXPECT_EQ(differing, 0u);
  }
}

std::vector<picturekit::IconEntry> IcoImages(const std::string& file, int* error) {
  std::vector<picturekit::IconEntry> entries;
  picturekit::FileSource source(file);
  *error = picturekit::ReadIcoImages(
      source, [&](int, picturekit::IconEntry& e) { entries.push_back(std::move(e)); });
  return entries;
}

int LoadAsTexture(const std::string& file, bool program) {
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 256);
  loader.MGSetRGBConversion(1);
  loader.MGSetBGRSwapping(1);
  loader.MGSetForceResolution(1);
  icontest::Texture t;
  int ok = program ? loader.RILoadEXEIconIntoDX(&t, file.c_str(), "0")
                   : loader.RILoadICOIconIntoDX(&t, file.c_str());
  int error = 5;
  loader.RIGetError(&error);
  return ok ? 5 : error;
}

bool ToolsPresent() { return fs::exists(kIcotool) && fs::exists(kWrestool) && fs::exists(kConvert); }

}  // namespace

TEST(RealIcons, IconFilesDecodeLikeIcotool) {
  if (!ToolsPresent()) GTEST_SKIP() << "icoutils or ImageMagick is not installed";
  std::vector<std::string> files = Matching("nsis-common", ".ico");
  for (const char* package : {"gdk-pixbuf-tests", "libsdl2-image-tests"})
    for (const std::string& f : Matching(package, ".ico"))
      if (f.find("/fail/") == std::string::npos && f.find("/randomly-modified/") == std::string::npos)
        files.push_back(f);
  if (files.empty()) GTEST_SKIP() << "no package with icon files is installed";
  pktest::TempDir dir;
  int png = 0;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    int error = 0;
    std::vector<picturekit::IconEntry> entries = IcoImages(f, &error);
    ASSERT_EQ(error, 5);
    for (const auto& e : entries) png += e.png;
    CheckImages(f, entries, dir);
    EXPECT_EQ(LoadAsTexture(f, false), 5);
  }
  if (!Matching("nsis-common", "nsis3-install.ico").empty()) EXPECT_GT(png, 0);
}

// gdk-pixbuf's damaged icons: those it must refuse give an error id; randomly damaged ones may
// load or not, but do no harm.
TEST(RealIcons, DamagedIconFiles) {
  std::vector<std::string> files = Matching("gdk-pixbuf-tests", ".ico");
  if (files.empty()) GTEST_SKIP() << "gdk-pixbuf-tests is not installed";
  int refused = 0;
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    int result = LoadAsTexture(f, false);
    CRmIcon pickers;
    pickers.RIInitialise(nullptr, nullptr, 8, 64);
    PKDestroyIcon(pickers.RIGetIcoIcon(f.c_str()));
    if (f.find("/fail/") != std::string::npos) {
      EXPECT_NE(result, 5);
      ++refused;
    }
  }
  EXPECT_GE(refused, 4);
}

// The icon groups of NSIS's installer stubs (32- and 64-bit) hold the images wrestool extracts.
TEST(RealIcons, ProgramGroupsDecodeLikeWrestool) {
  if (!ToolsPresent()) GTEST_SKIP() << "icoutils or ImageMagick is not installed";
  std::vector<std::string> stubs = Matching("nsis-common", "", "/Stubs/");
  stubs.erase(std::remove_if(stubs.begin(), stubs.end(),
                             [](const std::string& f) { return fs::path(f).filename() == "uninst"; }),
              stubs.end());
  if (stubs.empty()) GTEST_SKIP() << "nsis-common is not installed";
  pktest::TempDir dir;
  for (const std::string& f : stubs) {
    SCOPED_TRACE(f);
    picturekit::FileSource source(f);
    auto module = picturekit::PeResources::Open(source);
    ASSERT_NE(module, nullptr);
    ASSERT_FALSE(module->Groups().empty());
    fs::path out = fs::path(dir.Path()) / fs::path(f).filename();
    fs::create_directories(out);
    ASSERT_TRUE(pktest::Run({kWrestool, "-x", "-t", "14", "-o", out.string() + "/", f}));
    std::vector<std::string> extracted;
    for (const auto& e : fs::directory_iterator(out)) extracted.push_back(e.path());
    std::sort(extracted.begin(), extracted.end());
    ASSERT_EQ(extracted.size(), module->Groups().size());
    for (size_t g = 0; g < extracted.size(); ++g) {
      std::vector<picturekit::IconEntry> entries;
      ASSERT_EQ(module->ReadGroup(g, [&](int, picturekit::IconEntry& e) { entries.push_back(std::move(e)); }), 5);
      CheckImages(extracted[g], entries, dir);
    }
    EXPECT_EQ(LoadAsTexture(f, true), 5);
    CRmIcon pickers;
    pickers.RIInitialise(nullptr, nullptr, 8, 64);
    ASSERT_EQ(pickers.RIOpen32DLLIcon(f.c_str()), 1);
    PKIcon* icon = pickers.RIGetFirst32DLLIcon();
    EXPECT_NE(icon, nullptr);
    PKDestroyIcon(icon);
  }
}
