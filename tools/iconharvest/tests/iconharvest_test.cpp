// iconharvest against a fake engine on a real channel, with a home of the test's own: a fixture
// folder becomes one gather entry per listed entry, read back as the engine reads it; the icons
// made from the theme load as icons; the special names finish empty; closing early cancels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "fakemaster.h"
#include "gatherdialog.h"
#include "gathering.h"
#include "iconharvest.h"
#include "picturekit/icon.h"
#include "platform/ui/harness.h"
#include "recordkit/gather.h"
#include "recordkit/tagfile.h"

using namespace platform::ui;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

// One gather entry as read back from the request file. room starts at -1, which no test posts, so
// a room that was never read cannot pass for the posted one.
struct Entry {
  std::string target, iconFile, iconIndex;
  int room = -1;
};

// An image that frees the pixel and palette buffers the loader gives it. It starts zeroed, so a
// load that fails before allocating leaves null pointers, which free accepts.
struct Texture : D3DRMIMAGE {
  Texture() : D3DRMIMAGE{} {}
  ~Texture() {
    std::free(buffer1);
    std::free(palette);
  }
};

class IconharvestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    ASSERT_TRUE(master.Ready());
    // The old values are copied as strings before setenv replaces them, since a pointer from
    // getenv need not survive the change.
    for (const char* v : {"HOME", "XDG_DATA_HOME"}) saved.emplace_back(v, std::getenv(v) ? std::getenv(v) : "");
    setenv("HOME", home.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    request = home / "Rt0004.tmp";
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
  }

  // Writes a room record to the request file and announces it to the program. Run empties that
  // file and puts the gather list in its place, so each Run needs a Post of its own.
  void Post(const std::string& folderName, int room = 7) {
    CRoomProp record;
    record.RPInitialise();
    std::snprintf(record.folder, sizeof record.folder, "%s", folderName.c_str());
    record.roomIndex = room;
    ASSERT_TRUE(FFSaveRoomProp(request.c_str(), &record));
    ASSERT_TRUE(master.Post(request, "GATHERDIALOG"));
  }

  // Reads the request file as a gather file, so it makes sense only after a Run that finished. An
  // empty file gives no entries.
  std::vector<Entry> Entries() {
    std::vector<Entry> entries;
    CIconharvest list;
    list.GAInitialise();
    list.GASetDataFileName(request.c_str());
    for (int more = list.GASelectFirst(); more; more = list.GASelectNext()) {
      char target[RU_MAX_PATH + 1] = "", icon[RU_MAX_PATH + 1] = "", index[GA_INDEX_SIZE + 1] = "";
      Entry e;
      list.GAGetFileAndPath(target);
      list.GAGetIconFilePath(icon);
      list.GAGetIconIndex(index);
      list.GAGetTargetSectorID(&e.room);
      e.target = target, e.iconFile = icon, e.iconIndex = index;
      entries.push_back(e);
    }
    return entries;
  }

  TempFolder folder, home;
  FakeMaster master;
  TestSeams seams;
  ScriptedRuns runs;
  // Carries the room record in and the gather list out.
  std::string request;
  std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(IconharvestTest, AFolderBecomesOneEntryPerListedEntry) {
  WriteAll(folder / "notes.txt", "notes");
  WriteAll(folder / "Apple.txt", "apple");
  WriteAll(folder / "tools.desktop",
           "[Desktop Entry]\nType=Application\nName=Tools\nExec=/bin/true\nIcon=utilities-terminal\n");
  // EntryFor resolves a link with canonical, so the expected target is the canonical path of
  // /bin/sh, which may itself be a link.
  fs::create_symlink("/bin/sh", folder / "shell");
  fs::create_symlink(folder / "gone", folder / "dangling");
  fs::create_directory(folder / "sub");
  // ListFolder drops this name for its leading dot and the next for its newline, a control
  // character below 0x20.
  WriteAll(folder / ".hidden", "");
  WriteAll(folder / "forged\n[TAR]x", "");
  Post(folder.Path());
  // The step is queued before Run because Run does not return until the dialog has closed.
  runs.Then([](Driver& d) {
    EXPECT_FALSE(d.Window().windowIcon().isNull()) << "the dialog's icon";
    EXPECT_TRUE(d.Tick(iconharvest::GatherDialog::kTimer));
  });
  iconharvest::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");

  const std::vector<Entry> entries = Entries();
  std::vector<std::string> targets;
  for (const Entry& e : entries) {
    targets.push_back(e.target);
    EXPECT_EQ(e.room, 7);
  }
  // The order is that of the listed names, not of the targets: Apple.txt, dangling, notes.txt,
  // shell, sub, tools.desktop. EntryFor replaces paths after the sort, so /bin/sh stands fourth,
  // where shell was, and /bin/true last.
  ASSERT_EQ(targets, (std::vector<std::string>{folder / "Apple.txt", folder / "dangling", folder / "notes.txt",
                                               fs::canonical("/bin/sh").string(), folder / "sub", "/bin/true"}));
  EXPECT_EQ(entries[1].iconFile, "") << "a dangling link stays unresolved";
  CRmIcon loader;
  loader.RIInitialise(nullptr, nullptr, 32, 64);
  for (const Entry& e : entries) {
    // An entry without an icon is passed over here, not failed; only the dangling link is required
    // to have none.
    if (e.iconFile.empty()) continue;
    SCOPED_TRACE(e.target);
    // rfind from position 0 can match only at the start, so 0 means that the path begins with the
    // icon folder.
    EXPECT_EQ(e.iconFile.rfind(home / "data/talvo3d/icons/", 0), 0u);
    Texture texture;
    EXPECT_EQ(loader.RILoadICOIconIntoDX(&texture, e.iconFile.c_str()), 1);
    EXPECT_EQ(texture.width, 48);
  }
}

// A folder that another file system is mounted on is a drive; a plain folder a folder; a file whose
// type the desktop does not know has no icon.
TEST_F(IconharvestTest, MountPointsTakeTheDriveIcon) {
  fs::create_directory(folder / "sub");
  WriteAll(folder / "odd.zzqqxx", "");
  const struct {
    std::string path, icon;
  } cases[] = {{"/", "inode-mount-point.ico"}, {folder / "sub", "inode-directory.ico"}, {folder / "odd.zzqqxx", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Calls EntryFor directly, with no request or dialog, as the icon depends on the path alone.
    // The index is "0" with an icon file and empty without one.
    const iconharvest::GatherEntry e = iconharvest::EntryFor(c.path);
    EXPECT_EQ(fs::path(e.iconFile).filename().string(), c.icon);
    EXPECT_EQ(e.iconIndex, c.icon.empty() ? "" : "0");
  }
}

// Real folders with the special names stand in the working folder, each holding a file. If
// ListFolder opened the name as a relative path, keep.txt would turn up in the gather file. An
// empty list still counts as complete, so the answer is a finish, not a cancel.
TEST_F(IconharvestTest, SpecialNamesFinishEmptyAndLeaveTheDiskAlone) {
  const fs::path cwd = fs::current_path();
  for (const std::string name : {"_blank_", "_printers_"}) {
    SCOPED_TRACE(name);
    fs::create_directory(home / name);
    WriteAll(home / name + "/keep.txt", "");
    fs::current_path(home.Path());
    Post(name);
    runs.Then([](Driver& d) { d.Tick(iconharvest::GatherDialog::kTimer); });
    iconharvest::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVEFINISH");
    EXPECT_EQ(ReadAll(request), "");
    EXPECT_TRUE(Exists(home / name + "/keep.txt"));
  }
  // The working folder belongs to the whole process, so later tests would otherwise start in this
  // test's home.
  fs::current_path(cwd);
}

// Cancel leaves Ran false, and Run then cancels the request although it has already emptied the
// file. That is why the folder is posted again before the OK half.
TEST_F(IconharvestTest, CancelBeforeTheTickCancelsAndOKGathersAtOnce) {
  WriteAll(folder / "notes.txt", "notes");
  Post(folder.Path());
  runs.Then([](Driver& d) { d.Click(IDCANCEL); });
  iconharvest::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");

  Post(folder.Path());
  runs.Then([](Driver& d) { d.Click(IDOK); });
  iconharvest::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");
  ASSERT_EQ(Entries().size(), 1u);
}

// The bait holds a valid room record, so its content gives no reason to refuse it. No dialog step
// is queued: Truncate opens with O_NOFOLLOW, which fails on a link, so Run ends before a dialog is
// made.
TEST_F(IconharvestTest, ALinkInPlaceOfTheRequestFileIsNotFollowed) {
  Post(folder.Path());
  const std::string bait = home / "bait.rwq";
  fs::rename(request, bait);
  const std::string before = ReadAll(bait);
  fs::create_symlink(bait, request);
  iconharvest::Run({request});
  EXPECT_EQ(ReadAll(bait), before);
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
}

}  // namespace
