// The disc's content as plain code: the run-time list against the install's bin, the texts of
// autorun.inf and the start script, and copies that never replace and never leave half a file.
#include "disccontent.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "fakemaster.h"

using namespace lumbrixmaker;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// The list names our programs, drivers and sheets as the install's bin has them (the programs that
// are not built yet show as missing), and nothing of Windows.
TEST(DiscContent, TheRunTimeListIsTheInstallsBin) {
  const fs::path bin = fs::path(TALVO_BINARY_DIR) / "bin";
  const auto list = RunTimeFiles();
  std::set<std::string> listed(list.begin(), list.end());
  EXPECT_EQ(listed.size(), list.size()) << "no name twice";
  for (const char* driver : {"gldriver.dll", "d3ddriver.dll"}) EXPECT_TRUE(listed.contains(driver)) << driver;
  std::set<std::string> missing;
  for (const char* name : list)
    if (!fs::exists(bin / name)) missing.insert(name);
  const std::set<std::string> later = {"deskprefs", "controlprefs"};
  EXPECT_TRUE(std::includes(later.begin(), later.end(), missing.begin(), missing.end()))
      << ::testing::PrintToString(missing);
  for (const char* name : list) {
    const std::string text = name;
    EXPECT_FALSE(text.ends_with(".exe") || text == "fastpad" || text.starts_with("msvc") || text.starts_with("mfc") ||
                 text.starts_with("RHelp") || text == "opengl32.dll" || text == "glu32.dll")
        << name;
  }
  // Every library of ours goes along, and nothing else by that rule.
  const std::vector<std::string> libraries = LibrariesIn(bin.string());
  EXPECT_NE(std::find(libraries.begin(), libraries.end(), "libworldhost.so"), libraries.end());
  for (const std::string& name : libraries) EXPECT_TRUE(name.starts_with("lib") && name.ends_with(".so")) << name;
}

TEST(DiscContent, AutorunAndStartScriptTexts) {
  EXPECT_EQ(AutorunText("castle.rmu", "disc.ico"), "[autorun]\r\nOPEN=bin\\lumbrixview castle.rmu\r\nICON=disc.ico\r\n");
  EXPECT_EQ(AutorunText("castle.rmu", ""), "[autorun]\r\nOPEN=bin\\lumbrixview castle.rmu\r\nICON=\r\n");
  const std::string script = RunScriptText("it's $HOME `x`.rmu");
  EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
  EXPECT_NE(script.find("exec \"$here/bin/lumbrixview\" \"$here/\"'it'\\''s $HOME `x`.rmu'\n"), std::string::npos)
      << script;
  EXPECT_EQ(IconCopyName("/media/disc.bmp"), "disc.ico");
  EXPECT_EQ(IconCopyName("/media/Disc.BMP"), "Disc.ico");
  EXPECT_EQ(IconCopyName("/media/disc.ico"), "disc.ico");
  EXPECT_EQ(std::string(kRunScript).find("autorun"), std::string::npos);
}

TEST(DiscContent, ACopyNeverReplacesAndLeavesNoHalfFile) {
  const TempFolder folder;
  WriteAll(folder / "from", "new");
  chmod((folder / "from").c_str(), 0755);
  EXPECT_EQ(CopyAsNewFile(folder / "from", folder / "to"), CopyResult::Copied);
  EXPECT_EQ(ReadAll(folder / "to"), "new");
  struct stat st {};
  stat((folder / "to").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u) << "the program stays a program";

  WriteAll(folder / "kept", "old");
  EXPECT_EQ(CopyAsNewFile(folder / "from", folder / "kept"), CopyResult::Kept);
  EXPECT_EQ(ReadAll(folder / "kept"), "old");
  fs::create_symlink(folder / "elsewhere", folder / "link");
  EXPECT_EQ(CopyAsNewFile(folder / "from", folder / "link"), CopyResult::Kept);
  EXPECT_FALSE(fs::exists(folder / "elsewhere")) << "nothing is written through a link";

  fs::create_directory(folder / "a folder");
  EXPECT_EQ(CopyAsNewFile(folder / "a folder", folder / "copy"), CopyResult::Failed);
  EXPECT_EQ(CopyAsNewFile(folder / "none", folder / "copy"), CopyResult::Failed);
  EXPECT_EQ(CopyAsNewFile(folder / "from", folder / "no folder/copy"), CopyResult::Failed);
  for (const auto& entry : fs::directory_iterator(folder.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".lumbrix-"), std::string::npos) << entry.path();
}

}  // namespace
