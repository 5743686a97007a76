// The film plug-in loaded by the stream plug-in host from the build's plugins folder, started as
// if it lay in a temporary install (its channel file there), with films made for each test.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "corekit/streamplugin.h"
#include "testfilms.h"

namespace filmtest {

namespace fs = std::filesystem;

class FilmTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "film_rsi-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "install" / "plugins");
    fs::create_directories(root_ / "temp");
    fs::create_directories(root_ / "films");
    setenv("TMPDIR", (root_ / "temp").c_str(), 1);
    own_ = (root_ / "install" / "plugins" / "film_rsi.dll").string();
    channelFile_ = (root_ / "install" / "plugins" / "film_rsi.cfg").string();
    ASSERT_TRUE(Load(plugin_)) << "film_rsi.dll is not in the build's plugins folder";
    ASSERT_EQ(plugin_.PU_RSIInitialise(own_.c_str()), 1);
  }
  void TearDown() override {
    plugin_.PUTerminate();
    unsetenv("TMPDIR");
    fs::remove_all(root_);
  }

  static bool Load(CRPlugin& plugin) {
    plugin.PUInitialise();
    plugin.PUSetDllName("film_rsi.dll");
    return plugin.PULoadDLL() == 1;
  }

  std::string Film(const std::string& name, testfilms::Kind kind, int width, int height,
                   int frames) {
    const std::string path = (root_ / "films" / name).string();
    std::string why;
    EXPECT_TRUE(testfilms::Write(path, kind, width, height, frames, &why)) << why;
    return path;
  }

  void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Channels(const std::string& text) { WriteFile(channelFile_, text); }

  fs::path root_;
  std::string own_, channelFile_;
  CRPlugin plugin_;
};

// 0x00RRGGBB of a delivered picture (bottom-up rows); row counts from the top of the picture.
inline uint32_t Probe(const D3DRMIMAGE& image, int x, int row) {
  const auto* p = static_cast<const uint8_t*>(image.buffer1) +
                  static_cast<size_t>(image.height - 1 - row) * image.bytes_per_line + x * 4;
  return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

}  // namespace filmtest
