// A scratch folder with private settings and an install folder of the tests' own. The install
// folder is kept for the life of a process, so every test of a process uses the same one (the
// same as the other envkit tests), made fresh and empty.
#pragma once

#include <filesystem>
#include <string>

#include "../../corekit/tests/scratch.h"
#include "envkit/installdirs.h"
#include "scratchfolder.h"

// The process's install folder, made once and emptied by each test.
inline const std::filesystem::path& InstallFolder() {
  static const std::filesystem::path folder = systest::ProcessScratchFolder("talvo_home");
  return folder;
}

class InstallHomeTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    home = InstallFolder();
    for (const char* sub : {"bin", "media", "temp", "worlds"}) std::filesystem::create_directories(home / sub);
    homeText = home.string() + "/";
    ASSERT_EQ(RSSetTALVOHome(homeText.c_str()), 1);
  }
  void TearDown() override {
    systest::EmptyScratchFolder(home);
    ScratchTest::TearDown();
  }
  std::filesystem::path home;
  std::string homeText;
};
