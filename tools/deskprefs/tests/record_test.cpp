// The settings record, its apply, and the set-up actions on the install list.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "actions.h"
#include "envkit/installdirs.h"
#include "envkit/shortcuts.h"
#include "fixture.h"
#include "installlist/installlist.h"

namespace deskprefs::test {
namespace {

namespace fs = std::filesystem;

// Sets fields of the settings record, or calls the install-list actions directly, and then
// compares what reached the store and the disk. Entries() loads the list file afresh at each call,
// so an expectation sees what was written and not a copy in memory. TransferTest reuses the
// fixture for the file-type transfer, where the outcome is judged by which of two files exist
// afterwards. Several tests run an action twice, because applying or recording again must not add
// a second entry.
class RecordTest : public SetupTest {
 protected:
  std::string ListPath() const { return *install / "RINSLIST.RDR"; }
  // The live entries as "tag value owner".
  std::vector<std::string> Entries() const {
    CRInstallList list;
    list.ILLoad(ListPath());
    std::vector<std::string> out;
    // A list can hold entries flagged deleted; they are skipped here, so a dropped entry counts as
    // gone.
    for (const auto& e : list.Entries())
      if (!e.deleted) out.push_back(e.tag + " " + e.value + " " + e.owner);
    return out;
  }
  std::string StartupLink() const {
    // Starts empty, so that a call that fills nothing in gives "" rather than stray bytes.
    char link[RU_MAX_PATH + 1] = "";
    RSGetShortcutFile(nullptr, link);
    return link;
  }
};

TEST_F(RecordTest, ARecordWithOnlyTheTimerWritesOnlyTheTimer) {
  Record().mainTimer = 70;
  ApplyAll();
  EXPECT_EQ(Stored("MainTimer"), "70");
  // Stored() gives "missing" for a value that was never written, which tells a field left unset
  // from one stored as "0".
  for (const char* name : {"Desktop", "HintNumber", "TryHardware", "Autosave", "DisablePlugins", "Resolution",
                           "SkyResolution", "RenderWidth", "TravelDistance", "GLibrary"})
    EXPECT_EQ(Stored(name), "missing") << name;
  EXPECT_FALSE(fs::exists(ListPath()));
}

TEST_F(RecordTest, EverySettingGoesToItsValue) {
  // Several of these are false or 0 on purpose: a field that was set must be stored even when its
  // value is zero, not taken for unset. Booleans become "1" or "0", and renderSize splits into two
  // values, so (1024, 768) gives RenderWidth 1024 and RenderHeight 768.
  SettingsRecord& r = Record();
  r.hints = false;
  r.hardware = true;
  r.autosave = true;
  r.ignorePlugins = false;
  r.wallpaper = true;
  r.background = false;
  r.ignoreDisplayChange = true;
  r.resolution = 0;
  r.skyResolution = 256;
  r.renderSize = std::make_pair(1024, 768);
  r.travelDistance = 40;
  r.graphicsLibrary = "OpenGL";
  ApplyAll();
  const std::pair<const char*, const char*> expected[] = {
      {"HintNumber", "0"},   {"TryHardware", "1"},   {"Autosave", "1"},   {"DisablePlugins", "0"},
      {"AutoWallPaper", "1"}, {"Background", "0"},   {"DisableDisplayChange", "1"}, {"Resolution", "0"},
      {"SkyResolution", "256"}, {"RenderWidth", "1024"}, {"RenderHeight", "768"}, {"TravelDistance", "40"},
      {"GLibrary", "OpenGL"}};
  for (const auto& [name, value] : expected) EXPECT_EQ(Stored(name), value) << name;
}

TEST_F(RecordTest, LogicalDesktopsAreStoredByTheirOwnNames) {
  // The match is exact: "Empty Room" becomes "_blank_", but "empty room" is an ordinary name and
  // passes through unchanged, as a path does. Each pair is checked in both directions.
  const std::pair<const char*, const char*> names[] = {{"Logical Desktop", "_desktop_"},
                                                       {"Printers", "_printers_"},
                                                       {"Control Panel", "_control_panel_"},
                                                       {"Empty Room", "_blank_"},
                                                       {"empty room", "empty room"},
                                                       {"/worlds/a.rwq", "/worlds/a.rwq"}};
  for (const auto& [shown, stored] : names) {
    EXPECT_EQ(StoredWorldName(shown), stored);
    EXPECT_EQ(ShownWorldName(stored), shown);
  }
  // The record holds the name as shown; the translation to the stored name happens during the
  // apply.
  Record().desktopWorld = "Empty Room";
  ApplyAll();
  EXPECT_EQ(Stored("Desktop"), "_blank_");
}

TEST_F(RecordTest, StartAutomaticallyMakesAndTakesBackTheLinkAndItsEntry) {
  Record().startAutomatically = false;  // no link: nothing changes, the list is not even made
  ApplyAll();
  EXPECT_FALSE(fs::exists(ListPath()));

  Record().startAutomatically = true;
  ApplyAll();
  ApplyAll();  // applied again: one link, one entry
  ASSERT_TRUE(fs::exists(StartupLink()));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"[FIL] " + StartupLink() + " FREEWARE"}));

  // Unlike the false at the start of the test, this one finds a link to remove, and the entry has
  // to go with it.
  Record().startAutomatically = false;
  ApplyAll();
  EXPECT_FALSE(fs::exists(StartupLink()));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(RecordTest, TheUsersKeysAreRecordedOnce) {
  RecordUserKeys();
  RecordUserKeys();
  // The order is part of the expectation: a parent key comes after the keys beneath it. Two calls
  // still give five entries, not ten.
  EXPECT_EQ(Entries(), (std::vector<std::string>{
                           "[REG] HKEY_CURRENT_USER\\Software\\talvo3d\\Talvo\\CurrentVersion BASEWARE",
                           "[REG] HKEY_CURRENT_USER\\Software\\talvo3d\\Talvo\\Settings BASEWARE",
                           "[REG] HKEY_CURRENT_USER\\Software\\talvo3d BASEWARE",
                           "[REG] HKEY_CURRENT_USER\\Software\\Nimbrel\\Screensaver\\Settings BASEWARE",
                           "[REG] HKEY_CURRENT_USER\\Software\\Nimbrel BASEWARE"}));
}

TEST_F(RecordTest, TheUninstallCommandQuotesBothPaths) {
  // Ends in the separator, since the file names below are appended without one. With the install
  // in /opt/t the command is "/opt/t/bin/setupremove" -f"/opt/t/RINSLIST.RDR", with no space after
  // -f.
  const std::string home = *install / "";
  EXPECT_EQ(UninstallCommand(), "\"" + home + "bin/setupremove\" -f\"" + home + "RINSLIST.RDR\"");
  WriteUninstallCommand();
  char stored[RU_MAX_PATH + 1];
  // Must stop the test on failure: stored is not initialised and is read below.
  ASSERT_TRUE(RUGetRegText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TALVO",
                           "UnInstallString", stored));
  EXPECT_EQ(stored, UninstallCommand());
}

TEST_F(RecordTest, AListThatCannotBeReadWholeIsLeftAsItIs) {
  // The bracketed number is the length of the text after it. The first line is well formed (3 for
  // abc, 8 for FREEWARE), so a reader could get one entry out of it; the last claims 99 characters
  // and has 5. Saving after such a partial read would lose the remaining lines.
  const std::string corrupt = "[FIL][3]abc[UBY][8]FREEWARE\nnot a line of the list\n[FIL][99]short\n";
  testsupport::WriteAll(ListPath(), corrupt);
  EXPECT_FALSE(ChangeInstallList("/x", ListKind::File, ListOwner::Product, ListChange::Add));
  RecordUserKeys();
  EXPECT_EQ(testsupport::ReadAll(ListPath()), corrupt);

  // A list the program wrote itself is changed as usual.
  std::remove(ListPath().c_str());
  // No list exists at this point, so the first Add also has to create it.
  ASSERT_TRUE(ChangeInstallList("/x", ListKind::File, ListOwner::Product, ListChange::Add));
  EXPECT_TRUE(ChangeInstallList("/y", ListKind::Folder, ListOwner::Product, ListChange::Add));
  EXPECT_TRUE(ChangeInstallList("/x", ListKind::File, ListOwner::Product, ListChange::Drop));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"[DIR] /y FREEWARE"}));
}

// A change of the list checks it against what it writes without writing anything in the install's
// temporary folder: a program killed there would leave it (the package's removal then took it for
// a file of the user's, and said so at the purge).
TEST_F(RecordTest, ChangingTheListMakesNothingInTheTemporaryFolder) {
  RecordUserKeys();  // the list is there before: the change reads it and checks it
  const std::string temp = *install / "temp";
  fs::create_directories(temp);
  // Non-blocking, so that the read loop below ends once the queue is empty instead of waiting for
  // another event.
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Watching catches a file that is made and removed again before the call returns, which listing
  // the folder afterwards would miss. IN_MOVED_TO covers one renamed into it.
  ASSERT_GE(inotify_add_watch(watch, temp.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  ASSERT_TRUE(ChangeInstallList("/x", ListKind::File, ListOwner::Product, ListChange::Add));
  ASSERT_TRUE(ChangeInstallList("/x", ListKind::File, ListOwner::Product, ListChange::Drop));
  std::vector<std::string> made;
  // Aligned for inotify_event, because the bytes are read through a pointer of that type.
  alignas(inotify_event) char events[4096];
  for (ssize_t n; (n = read(watch, events, sizeof events)) > 0;)
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      // An event without a name is still noted, as "", so it fails the comparison too.
      made.emplace_back(event->len ? event->name : "");
      // Events vary in size: len counts the name with its padding, so a 16-byte header with len 16
      // puts the next event 32 bytes on.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  close(watch);
  EXPECT_EQ(made, std::vector<std::string>{});
  // The five user keys; adding and dropping /x leaves no trace.
  EXPECT_EQ(Entries().size(), 5u);
}

class TransferTest : public RecordTest {
 protected:
  std::string Transfer() const { return *install / "temp/FTXFER.rft"; }
  std::string TypeFile() const { return *install / "worlds/TALVO.rft"; }
  // A test may have removed either file already; std::remove then just returns an error. On a link
  // it removes the link, not its target.
  void TearDown() override {
    std::remove(Transfer().c_str());
    std::remove(TypeFile().c_str());
  }
  static constexpr const char* kTypes = "[FTLS]\n[TYP][4]Wave\n[END][4].wav\n[SLTF]\n";
};

TEST_F(TransferTest, NewTypesJoinTheUsersListAndTheFileGoes) {
  testsupport::WriteAll(Transfer(), kTypes);
  // Set explicitly, so that the umask cannot leave the file writable by others, which would get it
  // ignored.
  chmod(Transfer().c_str(), 0644);
  TransferFileTypes();
  EXPECT_NE(testsupport::ReadAll(TypeFile()).find("Wave"), std::string::npos);
  EXPECT_FALSE(fs::exists(Transfer()));
}

TEST_F(TransferTest, ALinkOrAFileOthersMayWriteIsIgnored) {
  testsupport::WriteAll(*install / "temp/elsewhere.rft", kTypes);
  // The target itself has acceptable permissions, so the link is the one reason left for ignoring
  // it.
  chmod((*install / "temp/elsewhere.rft").c_str(), 0644);
  ASSERT_EQ(symlink((*install / "temp/elsewhere.rft").c_str(), Transfer().c_str()), 0);
  TransferFileTypes();
  EXPECT_FALSE(fs::exists(TypeFile()));
  EXPECT_TRUE(fs::is_symlink(Transfer()));
  // The link must go before the next write, which would otherwise follow it and leave Transfer() a
  // link for the second case.
  std::remove(Transfer().c_str());
  std::remove((*install / "temp/elsewhere.rft").c_str());

  testsupport::WriteAll(Transfer(), kTypes);
  // chmod is not narrowed by the umask, so others really get write permission here.
  chmod(Transfer().c_str(), 0666);
  TransferFileTypes();
  EXPECT_FALSE(fs::exists(TypeFile()));
  EXPECT_TRUE(fs::exists(Transfer()));
}

}  // namespace
}  // namespace deskprefs::test
