// A scratch folder with private settings and an install folder of the tests' own. The install
// folder is kept for the life of a process, so every test of a process uses the same one (the
// same as the other envkit tests), made fresh and empty.
#pragma once

#include <filesystem>
#include <string>

#include "../../corekit/tests/scratch.h"
#include "envkit/installdirs.h"
#include "scratchfolder.h"

class InstallHomeTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    home = systest::MakeScratchFolder("talvo_home");
    for (const char* sub : {"bin", "media", "temp", "worlds"}) std::filesystem::create_directories(home / sub);
    homeText = home.string() + "/";
    ASSERT_EQ(RSSetTALVOHome(homeText.c_str()), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(home);
    ScratchTest::TearDown();
  }
  std::filesystem::path home;
  std::string homeText;
};
