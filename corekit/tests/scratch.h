// A scratch folder per test with the settings store inside it, so tests never touch the user's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = std::filesystem::temp_directory_path() /
           ("talvo_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    setenv("TALVO_USER_SETTINGS", (root / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (root / "machine.db").c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::string Path(const std::string& name) const { return (root / name).string(); }
  // A file of the scratch folder, written or read whole.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path root;
};
