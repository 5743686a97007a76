// A scratch folder per test with the settings store inside it, so tests never touch the user's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "scratchfolder.h"

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("talvo_" +
                                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    setenv("TALVO_USER_SETTINGS", (root / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (root / "machine.db").c_str(), 1);
  }
  void TearDown() override { systest::RemoveScratchFolder(root); }
  std::string Path(const std::string& name) const { return (root / name).string(); }
  // A file of the scratch folder (a name relative to it, or a whole path), written or read whole;
  // writing makes its folders and gives back the file's path.
  std::string Write(const std::string& name, const std::string& bytes) const { return WriteAt(Path(name), bytes); }
  static std::string WriteAt(const std::filesystem::path& path, const std::string& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path root;
};
