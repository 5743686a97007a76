#include "corekit/shell.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "corekit/errors.h"
#include "corekit/registry.h"
#include "desktopenv.h"
#include "platform/sys/process.h"
#include "scratch.h"

namespace {

constexpr const char* kUserFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

class ShellTest : public ScratchTest {
 protected:
  void SetUp() override {
    DesktopEnv::Get();
    ScratchTest::SetUp();
  }
  static int LastError() {
    int id = RU_NO_ERROR;
    RUGetError(&id);
    return id;
  }
};

TEST_F(ShellTest, StartMenuLookupOrderCacheAndProbe) {
  RUSetRegText(HKEY_CURRENT_USER, kUserFolders, "Start Menu", Path("menu").c_str());
  RUSetError(1234);
  char out[261];
  ASSERT_EQ(RUGetCommonStartMenuDir(nullptr, out), 1);  // no machine-wide value: the user's
  EXPECT_EQ(out, Path("menu"));
  EXPECT_EQ(LastError(), 1234);  // lookups leave the last error alone
  RUSetRegText(HKEY_LOCAL_MACHINE,
               "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Common Start Menu", "/x");
  ASSERT_EQ(RUGetCommonStartMenuDir(nullptr, out), 1);
  EXPECT_EQ(out, Path("menu"));  // the first answer holds

  // The probe leaves nothing behind, and never deletes a file that was there before it.
  std::filesystem::create_directories(Path("menu"));
  EXPECT_EQ(RUHasStartMenuWritePerms(nullptr), 1);
  EXPECT_TRUE(std::filesystem::is_empty(Path("menu")));
  std::ofstream(Path("menu/FENKTEST.RWQ")) << "mine";
  EXPECT_EQ(RUHasStartMenuWritePerms(nullptr), 1);
  EXPECT_TRUE(std::filesystem::exists(Path("menu/FENKTEST.RWQ")));
}

TEST_F(ShellTest, DesktopFoldersWithoutStoreValues) {
  const auto& env = DesktopEnv::Get();
  char out[261];
  ASSERT_EQ(RUGetWinUserDesktopDir(nullptr, out), 1);
  EXPECT_EQ(out, (env.root / "Desk").string());
  ASSERT_EQ(RUGetUserStartupMenuDir(nullptr, out), 1);
  EXPECT_EQ(out, (env.root / "config" / "autostart").string());
  ASSERT_EQ(RUGetWinUserRecentDir(nullptr, out), 1);
  EXPECT_TRUE(std::filesystem::is_directory(out));
  RUSetRegText(HKEY_CURRENT_USER, kUserFolders, "SendTo", "/home/u/SendTo");
  ASSERT_EQ(RUGetWinUserSendToDir(nullptr, out), 1);
  EXPECT_STREQ(out, "/home/u/SendTo");
}

TEST_F(ShellTest, RegistryProbeLeavesNoKey) {
  EXPECT_EQ(RUHasRegistryWritePerms(), 1);
  EXPECT_EQ(RUIsRegKeyReadable(HKEY_LOCAL_MACHINE, "SOFTWARE\\FennickTest"), 0);
  setenv("TALVO_MACHINE_SETTINGS", "/dev/null/machine.db", 1);
  EXPECT_EQ(RUHasRegistryWritePerms(), 0);
}

TEST_F(ShellTest, ItemListsAndVersion) {
  RUItemList* list = nullptr;
  EXPECT_EQ(RUPath2ItemList(Path("missing").c_str(), &list), 0);
  ASSERT_EQ(RUPath2ItemList(root.c_str(), &list), 1);
  EXPECT_EQ(list->path, root.string());
  EXPECT_EQ(RUFreeItemList(list), 1);
  EXPECT_EQ(RUFreeItemList(nullptr), 1);
  int family = 0, major = -1, minor = -1, build = -1;
  char text[261];
  ASSERT_EQ(RUCheckForNT(&family, &major, &minor, &build, text), 1);
  EXPECT_EQ(family, 1);
  EXPECT_GT(major, 0);
}

TEST_F(ShellTest, ScreenSaversByName) {
  // Savers go into the user's data folder.
  const std::string savers = (DesktopEnv::Get().root / "data" / "talvo3d" / "savers").string();
  char folder[261];
  ASSERT_EQ(RUGetScreenSaverDirectory(folder), 1);
  EXPECT_EQ(folder, savers);
  std::ofstream(Path("Nimbrel.scr")) << "new saver";
  std::ofstream(savers + "/Nimbrel.scr") << "old";
  ASSERT_EQ(RUSetScreenSaver(Path("Nimbrel.scr").c_str()), 1);
  std::ifstream in(savers + "/Nimbrel.scr");
  std::string content((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(content, "new saver");
  // A link to the program where it lies (a copy would lose the libraries beside it).
  ASSERT_TRUE(std::filesystem::is_symlink(savers + "/Nimbrel.scr"));
  EXPECT_EQ(std::filesystem::read_symlink(savers + "/Nimbrel.scr"), std::filesystem::absolute(Path("Nimbrel.scr")));
  EXPECT_EQ(RUIsScreenSaver("C:\\WINDOWS\\Nimbrel.scr"), 1);
  EXPECT_EQ(RUSetScreenSaver(Path("missing.scr").c_str()), 0);
  EXPECT_EQ(RUDeleteScreenSaver("Nimbrel.scr"), 1);
  EXPECT_EQ(RUIsScreenSaver("Nimbrel.scr"), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("Nimbrel.scr"))) << "only the link goes";
  EXPECT_EQ(RUDeleteScreenSaver("Nimbrel.scr"), 0);
  EXPECT_EQ(RUDeleteScreenSaver(".."), 0);
}

TEST_F(ShellTest, FailuresGiveTheirOwnIds) {
  std::ofstream(Path("data.zzqx"), std::ios::binary) << std::string("\0\1\2\3", 4);
  std::ofstream(Path("doc.talvotest")) << "x";
  struct Case {
    const char* verb;
    std::string file;
    const char* folder;
    int id;
  } cases[] = {
      {"open", Path("missing.exe"), nullptr, 106},           // no such program
      {"open", Path("nowhere/prog"), nullptr, 109},          // nor its folder
      {"open", "no-such-program-anywhere", nullptr, 106},
      {"open", Path("data.zzqx"), nullptr, 107},             // an ending no application takes
      {"open", "unknownscheme:hello", nullptr, 107},
      {"print", Path("doc.talvotest"), nullptr, 107},        // no such action
      {"open", "", nullptr, 106},
      {"open", "true", "/no/such/folder", 109},
  };
  for (const Case& c : cases) {
    RUSetError(1);
    EXPECT_EQ(RURawRunSysCmd(nullptr, c.verb, c.file.c_str(), nullptr, c.folder), 0) << c.file;
    EXPECT_EQ(LastError(), c.id) << c.file;
  }
}

TEST_F(ShellTest, ProgramStartsWithItsParametersAfterAFlush) {
  const auto& env = DesktopEnv::Get();
  // Written through a C stream and not yet flushed: the command flushes it before starting cp.
  FILE* f = std::fopen(Path("my notes.txt").c_str(), "w");
  std::fputs("unflushed text", f);
  std::string params = "\"my notes.txt\" " + env.pipe.string();
  ASSERT_EQ(RURawRunSysCmd(nullptr, "open", "cp", params.c_str(), root.c_str()), 1);
  EXPECT_EQ(LastError(), RU_NO_ERROR);
  EXPECT_EQ(env.ReadPipe(), "unflushed text");
  std::fclose(f);
}

// A world item names a program without a folder; a file of that name in the folder the desktop was
// started in must not run in its place: the name is looked up along PATH only.
TEST_F(ShellTest, ProgramWithoutAFolderComesFromPathNotTheCurrentFolder) {
  const auto& env = DesktopEnv::Get();
  const std::string name = "talvo-probe-" + std::to_string(::getpid());
  const std::string script = "#!/bin/sh\necho $0 > " + env.pipe.string() + "\n";
  Write("start/" + name, script);
  chmod(Path("start/" + name).c_str(), 0755);
  const std::string pathProgram = Write("onpath/" + name, script);
  chmod(pathProgram.c_str(), 0755);

  const std::filesystem::path before = std::filesystem::current_path();
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  std::filesystem::current_path(Path("start"));
  RUSetError(1);
  const int unlisted = RURawRunSysCmd(nullptr, "open", name.c_str(), nullptr, nullptr);
  const int unlistedId = LastError();
  setenv("PATH", (Path("onpath") + ":" + oldPath).c_str(), 1);
  const int listed = RURawRunSysCmd(nullptr, "open", name.c_str(), nullptr, nullptr);
  setenv("PATH", oldPath.c_str(), 1);
  std::filesystem::current_path(before);

  EXPECT_EQ(unlisted, 0);
  EXPECT_EQ(unlistedId, 106);
  ASSERT_EQ(listed, 1);
  EXPECT_EQ(env.ReadPipe(), pathProgram + "\n");
}

TEST_F(ShellTest, DocumentsAndAddressesOpenWithTheirApplications) {
  const auto& env = DesktopEnv::Get();
  std::ofstream(Path("note.talvotest")) << "document text";
  // Execute permission on a document (as disks from other systems have it) does not make it a program.
  chmod(Path("note.talvotest").c_str(), 0755);
  ASSERT_EQ(RURawRunSysCmd(nullptr, nullptr, Path("note.talvotest").c_str(), "ignored", nullptr), 1);
  EXPECT_EQ(env.ReadPipe(), "document text");
  ASSERT_EQ(RULaunchTALVOTargetURL(nullptr, "talvotest:hello"), 1);
  EXPECT_EQ(env.ReadPipe(), "address opened");
}

}  // namespace
