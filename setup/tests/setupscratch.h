// A scratch install per test for the installer's tests: an install folder with its temp folder,
// and the settings store, data and config folders inside the scratch folder, never the user's own.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratchfolder.h"

class SetupScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    root = systest::MakeScratchFolder("setup_" +
                                      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(root / "inst/temp");
    setenv("TALVO_USER_SETTINGS", (root / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (root / "machine.db").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  }
  void TearDown() override { systest::RemoveScratchFolder(root); }

  std::string Inst(const std::string& name = "") const { return (root / "inst" / name).string(); }
  std::string List() const { return Inst("RINSLIST.RDR"); }
  static void Write(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What folder holds: every file and folder below it by its path relative to folder, sorted.
  static std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
      names.push_back(entry.path().lexically_relative(folder).string());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Install-list lines.
  static std::string Seg(const std::string& tag, const std::string& value) {
    return tag + "[" + std::to_string(value.size()) + "]" + value;
  }
  static std::string EntryLine(const std::string& tag, const std::string& value, const std::string& owner) {
    return Seg(tag, value) + Seg("[UBY]", owner) + "\n";
  }
  static std::string PackageLine(const std::string& key, const std::string& title) {
    return Seg("[NAM]", key) + Seg("[TYP]", title) + "\n";
  }

  std::filesystem::path root;
};
