// The desktop's commands, map by map: for a command id in an engine state, whether its menu item
// is enabled and checked, and what running it does (the engine's state afterwards, or the program
// it starts with its arguments). Then the commands that must fail with one message, the
// accelerators, and the menus as the user sees them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "lockedstore.h"
#include "mainframe.h"
#include "platform/sys/settings.h"
#include "popupmenus.h"
#include "snapshots.h"
#include "support/desktopscratch.h"
#include "support/testdesktop.h"
#include "talvoview.h"
#include "worldhost/display.h"
#include "worldhost/editcalls.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace fs = std::filesystem;
using dktest::Desktop;

namespace {

// The engine states the tables start commands in.
enum class Given {
  Plain,         // the default world running, nothing selected, not in design mode
  Icon,          // an icon of the current room selected
  Wall,          // a wall of the current room selected
  Design,        // design mode, nothing selected
  DesignIcon,    // design mode and an icon selected
  Recording,     // input recording on
};

// Selects the first item of that kind in the current room as a click on it does: selected, and
// the engine's record of the selected item taken from it.
bool Select(int kind) {
  CRSector* room = WHState().currentRoom;
  for (CRItem* item = room ? room->items : nullptr; item; item = item->next) {
    if (item->kind != kind || item->function == IT_FUNCTION_FIXED) continue;
    WHState().world->WOSelect(room, item);
    item->ITFillRecord(&WHSnap().selected);
    return true;
  }
  return false;
}

void Establish(Desktop& desktop, Given given) {
  CRDisplay& display = *desktop.app.Display();
  CRWorld& world = *WHState().world;
  if (RAPIsRecordingInput()) RAPStopPlayback();
  world.WOClearSelection();
  display.RDSetDesignMode(0);
  RAPSetActionMode(RAP_MODE_NORMAL);
  RAPSetActionMode(RAP_MODE_TARGET_USER);
  switch (given) {
    case Given::Plain: break;
    case Given::Icon: ASSERT_TRUE(Select(IT_KIND_ICON)); break;
    case Given::Wall: ASSERT_TRUE(Select(IT_KIND_WALL)); break;
    case Given::Design: display.RDSetDesignMode(1); break;
    case Given::DesignIcon:
      display.RDSetDesignMode(1);
      ASSERT_TRUE(Select(IT_KIND_ICON));
      break;
    case Given::Recording: RAPStartRecordInput(); break;
  }
}

// One row: the command in a state; enabled; checked (nullopt: no check mark); the program it
// starts (its file name, "" for none); and what else must hold afterwards.
struct Row {
  int id;
  Given given;
  bool enabled;
  std::optional<bool> checked;
  const char* starts;
  std::function<bool()> after;
};

void RunTable(Desktop& desktop, const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    SCOPED_TRACE("command " + std::to_string(row.id));
    Establish(desktop, row.given);
    const DKCommandState state = desktop.app.MainFrame()->CommandState(row.id);
    EXPECT_EQ(state.enabled, row.enabled);
    EXPECT_EQ(state.checkable, row.checked.has_value());
    if (row.checked) EXPECT_EQ(state.checked, *row.checked);
    desktop.ForgetStarts();
    // A disabled command does nothing when it arrives anyway.
    EXPECT_EQ(desktop.app.MainFrame()->OnCommand(row.id), row.enabled);
    const std::vector<std::string> programs = desktop.Programs();
    if (*row.starts) {
      ASSERT_FALSE(programs.empty());
      EXPECT_EQ(programs.front(), row.starts) << (desktop.Notices().empty() ? "" : desktop.Notices()[0]);
    } else {
      EXPECT_TRUE(programs.empty()) << programs.front();
    }
    if (row.after) EXPECT_TRUE(row.after());
    desktop.Ticks(1);  // helpers that ended free their slots of the channel
  }
}

// Programs the commands start that this build may not have: stand-ins, so that every start can be
// seen; none of them runs.
void StandIns() {
  for (const char* program : {"deskprefs", "worldpacker", "lumbrixmaker", "spacesmith", "realmsmith", "controlprefs",
                              "slidepad", "formsmith"})
    dktest::InstallStandIn(program);
}

bool Flag(int (*question)(), int expected) { return question() == expected; }

}  // namespace

TEST(Commands, TheDocumentsMap) {
  StandIns();
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  const bool autosave = RAPIsAutosaveActive();
  char world[RU_MAX_PATH + 1] = "";
  desktop.app.Display()->RDGetRWQFile(world, sizeof world);
  RSSetUserDesktop("");

  const std::vector<Row> rows = {
      {32799, Given::Plain, true, {}, "glyphsmith", nullptr},
      {32800, Given::Plain, false, {}, "", nullptr},
      {32800, Given::Icon, true, {}, "glyphsmith", nullptr},
      {32803, Given::Icon, true, {}, "glyphsmith", nullptr},
      {32807, Given::Plain, true, {}, "deskprefs", nullptr},
      {32816, Given::Plain, true, {}, "pickpanel", nullptr},
      {32889, Given::Plain, true, {}, "pickpanel", nullptr},
      {32817, Given::Plain, true, {}, "storepanel", nullptr},
      {32822, Given::Plain, true, false, "",
       [&] {
         char desktopWorld[RU_MAX_PATH + 1] = "";
         return RSGetUserDesktop(desktopWorld) && std::string(desktopWorld) == world;
       }},
      {32822, Given::Plain, true, true, "", nullptr},
      {32823, Given::Plain, false, {}, "", nullptr},
      {32823, Given::Wall, true, {}, "spacesmith", nullptr},
      {32829, Given::Plain, true, {}, "spacesmith", nullptr},
      {32871, Given::Plain, true, {}, "spacesmith", nullptr},
      {32832, Given::Plain, true, autosave, "", [&] { return Flag(RAPIsAutosaveActive, !autosave); }},
      {32832, Given::Plain, true, !autosave, "", [&] { return Flag(RAPIsAutosaveActive, autosave); }},
      {32841, Given::Icon, false, {}, "", nullptr},
      {32841, Given::DesignIcon, true, {}, "formsmith", nullptr},
      {32847, Given::Plain, true, {}, "spacesmith", nullptr},
      {32888, Given::Plain, false, {}, "", nullptr},
      {32888, Given::Icon, true, {}, "spacesmith", nullptr},
      {32863, Given::Plain, true, {}, "worldpacker", nullptr},
      {32865, Given::Plain, true, {}, "realmsmith", nullptr},
      {32870, Given::Plain, true, {}, "oxelpad", nullptr},
      {32872, Given::Plain, true, false, "", [] { return Flag(RAPIsOXELPaused, 1); }},
      {32872, Given::Plain, true, true, "", [] { return Flag(RAPIsOXELPaused, 0); }},
      {32884, Given::Plain, true, {}, "iconharvest", nullptr},
      {32885, Given::Plain, true, {}, "iconharvest", nullptr},
      {32886, Given::Plain, true, {}, "iconharvest", nullptr},
      {32893, Given::Plain, true, {}, "lumbrixmaker", nullptr},
      {32894, Given::Plain, false, {}, "", nullptr},
      {32896, Given::Plain, true, {}, "slidepad", nullptr},
      {32897, Given::Plain, true, {}, "", nullptr},
  };
  RunTable(desktop, rows);
  // The helpers get their request file; the programs of the bin folder nothing at all.
  desktop.ForgetStarts();
  Establish(desktop, Given::Icon);
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32800));
  ASSERT_EQ(desktop.Starts().size(), 1u);
  EXPECT_TRUE(desktop.Starts()[0].helper);
  ASSERT_EQ(desktop.Starts()[0].argv.size(), 2u);
  EXPECT_TRUE(fs::exists(desktop.Starts()[0].argv[1]));
  desktop.ForgetStarts();
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32870));
  ASSERT_EQ(desktop.Starts().size(), 1u);
  EXPECT_EQ(desktop.Starts()[0].argv, std::vector<std::string>{(dktest::Home() / "bin" / "oxelpad").string()});
  RSSetUserDesktop("");
  if (RAPIsAutosaveActive() != autosave) RAPToggleAutosave();
}

TEST(Commands, TheViewsMap) {
  StandIns();
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CRDisplay& display = *desktop.app.Display();
  const bool sound = RAPIsSoundEnabled();
  const bool background = RAPIsBackgroundRunning();
  const bool shimmer = RAPIsShimmer();
  int markers = 0;
  auto countMarkers = [] {
    int n = 0;
    char name[RU_MAX_PATH + 1];
    for (int more = RAPGetFirstMarkerName(name); more == 1; more = RAPGetNextMarkerName(name)) ++n;
    return n;
  };
  markers = countMarkers();

  const std::vector<Row> rows = {
      {32789, Given::Plain, true, {}, "", [&] { return display.RDIsDesignMode() == 1; }},
      {32789, Given::Design, true, {}, "", [&] { return display.RDIsDesignMode() == 0; }},
      {32790, Given::Plain, true, !sound, "", [&] { return Flag(RAPIsSoundEnabled, !sound); }},
      {32790, Given::Plain, true, sound, "", [&] { return Flag(RAPIsSoundEnabled, sound); }},
      {57635, Given::Plain, false, {}, "", nullptr},
      {57634, Given::Plain, false, {}, "", nullptr},
      {57637, Given::Plain, false, {}, "", nullptr},  // the clipboard is empty
      {57643, Given::Plain, false, {}, "", nullptr},
      {57634, Given::Icon, true, {}, "", nullptr},
      {32795, Given::Plain, true, {}, "", nullptr},  // the engine refuses it without a selection
      {32820, Given::Plain, true, true, "",
       [] {
         unsigned int stored = 1;
         return RUGetRegTitleTips(&stored) && stored == 0;
       }},
      {32820, Given::Plain, true, false, "", [&] { return desktop.app.TitleTips().On(); }},
      {32830, Given::Plain, false, {}, "", nullptr},
      {32830, Given::Wall, true, {}, "", nullptr},
      {32831, Given::Icon, false, {}, "", nullptr},
      {32836, Given::Plain, true, background, "", [&] { return Flag(RAPIsBackgroundRunning, !background); }},
      {32836, Given::Plain, true, !background, "", [&] { return Flag(RAPIsBackgroundRunning, background); }},
      {32834, Given::Plain, true, {}, "tipwindow", nullptr},
      {32840, Given::Plain, true, false, "", [] { return Flag([] { return RAPIsActionMode(1); }, 1); }},
      {32845, Given::Plain, true, true, "", [] { return Flag([] { return RAPIsActionMode(0); }, 1); }},
      {32844, Given::Plain, false, false, "", nullptr},
      {32853, Given::Plain, false, false, "", nullptr},
      {32853, Given::Design, true, false, "", [] { return Flag([] { return RAPIsActionMode(4); }, 1); }},
      {32858, Given::Design, true, {}, "", [] { return Flag([] { return RAPIsActionMode(2); }, 1); }},
      {32854, Given::Plain, false, {}, "", nullptr},
      {32859, Given::Design, false, {}, "", nullptr},
      {32860, Given::Plain, false, {}, "", nullptr},
      {32861, Given::Plain, false, {}, "", nullptr},
      {32862, Given::Plain, true, {}, "controlprefs", nullptr},
      {32866, Given::Plain, false, {}, "", nullptr},
      {32868, Given::Plain, false, {}, "", nullptr},
      {32873, Given::Plain, true, shimmer, "", [&] { return Flag(RAPIsShimmer, !shimmer); }},
      {32873, Given::Plain, true, !shimmer, "", [&] { return Flag(RAPIsShimmer, shimmer); }},
      {32874, Given::Plain, true, false, "", [] { return Flag(RAPIsMapView, 1); }},
      {32874, Given::Plain, true, true, "", [] { return Flag(RAPIsMapView, 0); }},
      {32875, Given::Plain, true, {}, "", [&] { return countMarkers() == markers + 1; }},
      {32876, Given::Plain, true, {}, "", [] { return Flag(RAPIsRecordingInput, 1); }},
      {32876, Given::Recording, false, {}, "", nullptr},
      {32877, Given::Recording, false, {}, "", nullptr},
      {32881, Given::Recording, false, {}, "", nullptr},
      {32878, Given::Plain, false, {}, "", nullptr},
      {32878, Given::Recording, true, {}, "storepanel", [] { return Flag(RAPIsRecordingInput, 0); }},
      {32890, Given::Plain, true, {}, "filmprefs", nullptr},
      {32891, Given::Plain, false, {}, "", nullptr},
      {32895, Given::Plain, true, {}, "", [&] { return display.RDIsLumbrixMode() == 1; }},
      {32895, Given::Plain, true, {}, "", [&] { return display.RDIsLumbrixMode() == 0; }},
      {32824, Given::Plain, true, {}, "", nullptr},
      {57670, Given::Plain, true, {}, "", nullptr},
      {57667, Given::Plain, true, {}, "", nullptr},
  };
  RunTable(desktop, rows);
  // Copy with a selection fills the clipboard once the item has run its edit: paste is enabled.
  Establish(desktop, Given::Icon);
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(57634));
  desktop.Ticks(3);
  EXPECT_TRUE(desktop.app.MainFrame()->CommandState(57637).enabled);
  if (RAPIsSoundEnabled() != sound) RAPToggleSound();
  RUSetRegTitleTips(1);
}

TEST(Commands, TheApplicationsMapAndCommandsWithoutAHandler) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  for (int id : {57664, 57602, 200}) EXPECT_TRUE(desktop.app.MainFrame()->CommandState(id).enabled) << id;
  // Items shown without a handler: disabled, and nothing happens when they arrive anyway.
  for (int id : {32801, 32802, 32804, 32783, 32809, 32839, 32880, 32883, 32898, 32899, 57636, 32900}) {
    EXPECT_FALSE(desktop.app.MainFrame()->CommandState(id).enabled) << id;
    EXPECT_FALSE(desktop.app.MainFrame()->OnCommand(id)) << id;
  }
}

// A save that fails says so once: the notice names the failure and its own cause, never what an
// earlier report left, and the ticks after it show nothing more.
TEST(Commands, AFailedSaveShowsOneMessage) {
  const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("failedsave"));
  Desktop desktop(world.string());
  ASSERT_TRUE(desktop.started);
  // Something that is no file stands in the world's place.
  const fs::path moved = fs::path(world).concat(".moved");
  fs::rename(world, moved);
  ASSERT_EQ(mkfifo(world.c_str(), 0600), 0);
  desktop.app.Info()->RISetComment("totem.rsf");  // what an earlier report left behind
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32818));
  desktop.Ticks(3);
  const std::vector<std::string> notices = desktop.Notices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("The world could not be saved."), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find(world.string() + ": not a plain file"), std::string::npos) << notices[0];
  EXPECT_EQ(notices[0].find("totem.rsf"), std::string::npos) << notices[0];
  EXPECT_EQ(notices[0].find("Save as"), std::string::npos) << notices[0];  // the user's own file
  EXPECT_TRUE(desktop.seams.prompter.shown.empty());

  // Once the way is clear the same command saves, with the world's picture, and says nothing.
  fs::remove(world);
  fs::rename(moved, world);
  desktop.ForgetStarts();
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32818));
  desktop.Ticks(2);
  EXPECT_TRUE(desktop.Notices().empty());
  EXPECT_TRUE(fs::exists(fs::path(world).replace_extension(".bmp")));
}

// The install's default world is seldom the user's to write (an install of root's): a Save that
// fails there says, besides its cause, that Save As keeps the world in a file of the user's.
TEST(Commands, AFailedSaveOfTheDefaultWorldPointsToSaveAs) {
  const dktest::OwnInstallWorlds install;
  RSSetUserDesktop("");
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  char world[RU_MAX_PATH + 1] = "";
  desktop.app.Display()->RDGetRWQFile(world, sizeof world);
  ASSERT_TRUE(fs::equivalent(world, install.world));
  // Root may write anywhere: the save is stopped another way, by a pipe in the world's place.
  const fs::path moved = fs::path(install.world).concat(".moved");
  fs::rename(install.world, moved);
  ASSERT_EQ(mkfifo(install.world.c_str(), 0600), 0);
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32818));
  desktop.Ticks(3);
  fs::remove(install.world);
  fs::rename(moved, install.world);
  const std::vector<std::string> notices = desktop.Notices();
  ASSERT_EQ(notices.size(), 1u);
  // On the cause's line: the notice window shows no line of the comment's but its first.
  EXPECT_NE(notices[0].find(install.world.string() + ": not a plain file. This is TALVO's default world: Save as... keeps "
                                            "the world in a file of your own."),
            std::string::npos)
      << notices[0];
}

// A world the user marked read-only stays as it is, and a world whose folder was deleted or moved
// away since it loaded has no file to save to: Save says so, naming the file or the folder, and
// points to Save As; no picture is written beside it.
TEST(Commands, AWorldItsFileCannotTakeIsNotSavedAndTheSavePointsToSaveAs) {
  const struct {
    const char* what;
    std::function<void(const fs::path& world)> since;
    std::function<std::string(const fs::path& world)> cause;
  } cases[] = {
      {"marked read-only", [](const fs::path& world) { ASSERT_EQ(chmod(world.c_str(), 0444), 0); },
       [](const fs::path& world) { return world.string() + ": the file is read-only"; }},
      {"its folder deleted", [](const fs::path& world) { fs::remove_all(world.parent_path()); },
       [](const fs::path& world) {
         return world.parent_path().string() + ": the folder the file was loaded from or saved in was deleted";
       }},
      {"its folder moved away",
       [](const fs::path& world) { fs::rename(world.parent_path(), world.parent_path().string() + ".moved"); },
       [](const fs::path& world) {
         return world.parent_path().string() + ": the folder the file was loaded from or saved in was moved away or renamed";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("unsavedworld"));
    Desktop desktop(world.string());
    ASSERT_TRUE(desktop.started);
    c.since(world);
    std::error_code gone;
    const auto before = fs::last_write_time(world, gone);
    ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32818));
    desktop.Ticks(3);
    const std::vector<std::string> notices = desktop.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("The world could not be saved."), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(c.cause(world) + ". Save as... keeps the world in a file of your own."), std::string::npos)
        << notices[0];
    EXPECT_FALSE(fs::exists(fs::path(world).replace_extension(".bmp")));
    if (gone) continue;
    EXPECT_EQ(fs::last_write_time(world), before);
    EXPECT_EQ(fs::status(world).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
}

// The volume control and the display settings start the first installed command of their tables;
// without one, the failure shows once, naming the programs looked for: the volume control's at once
// in a box with the information icon, the display settings' as the engine's notice, or where the
// notice window cannot start, in the desktop's box with the notice's information icon.
TEST(Commands, VolumeAndDisplaySettingsFromTheirTables) {
  constexpr const char* kVolume = "Software\\talvo3d\\Talvo\\VolumeControl";
  constexpr const char* kDisplay = "Software\\talvo3d\\Talvo\\DisplaySettings";
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  for (const char* key : {kVolume, kDisplay}) RUSetRegText(HKEY_CURRENT_USER, key, "1", "no-such-settings-program");

  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32786));
  desktop.Ticks(3);
  ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
  EXPECT_EQ(desktop.seams.prompter.shown[0].title, "TALVO Message");
  EXPECT_EQ(desktop.seams.prompter.shown[0].text,
            "No volume control program was found.\nNone of these is installed: no-such-settings-program.");
  EXPECT_EQ(desktop.seams.prompter.shown[0].style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONINFORMATION);
  EXPECT_TRUE(desktop.Notices().empty());

  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32808));
  desktop.Ticks(3);
  ASSERT_EQ(desktop.Notices().size(), 1u);
  EXPECT_NE(desktop.Notices()[0].find("No display settings program was found.\r\nNone of these is installed: "
                                      "no-such-settings-program."),
            std::string::npos)
      << desktop.Notices()[0];
  EXPECT_EQ(desktop.seams.prompter.shown.size(), 1u);

  dktest::RemoveProgram("noticebox");
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32808));
  desktop.Ticks(3);
  dktest::RestoreProgram("noticebox");
  ASSERT_EQ(desktop.seams.prompter.shown.size(), 2u);
  EXPECT_EQ(desktop.seams.prompter.shown[1].text,
            "No display settings program was found.\nNone of these is installed: no-such-settings-program.");
  EXPECT_EQ(desktop.seams.prompter.shown[1].style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONINFORMATION);
  EXPECT_EQ(desktop.Notices().size(), 1u);

  desktop.ForgetStarts();
  for (const char* key : {kVolume, kDisplay}) RUSetRegText(HKEY_CURRENT_USER, key, "2", "sh -c true");
  for (int id : {32786, 32808}) {
    ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(id));
    ASSERT_FALSE(desktop.Starts().empty());
    EXPECT_EQ(fs::path(desktop.Starts().back().argv[0]).filename(), "sh");
    EXPECT_EQ(desktop.Starts().back().argv.back(), "true");
  }
  EXPECT_EQ(desktop.Programs().size(), 2u);  // and no notice
  for (const char* key : {kVolume, kDisplay}) RURegDeleteKey((std::string("HKEY_CURRENT_USER\\") + key).c_str());
}

// A program a command starts that is not installed is named in its message, in the words that name
// the display settings and volume programs looked for: TALVO setup... (a program of the bin folder)
// in a notice, Quick edit... (an item's editor, which this system does not have) at once in a box
// with the information icon, as the volume control's.
TEST(Commands, AMissingProgramIsNamedInItsMessage) {
  dktest::RemoveProgram("deskprefs");
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32807));
  desktop.Ticks(2);
  ASSERT_EQ(desktop.Notices().size(), 1u);
  EXPECT_NE(desktop.Notices()[0].find("The program or document was not found.\r\nNone of these is installed: deskprefs."),
            std::string::npos)
      << desktop.Notices()[0];

  ASSERT_TRUE(Select(IT_KIND_ICON));
  ASSERT_TRUE(desktop.app.MainFrame()->OnCommand(32894));
  desktop.Ticks(2);
  ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
  const auto& box = desktop.seams.prompter.shown[0];
  EXPECT_EQ(box.title, "TALVO Message");
  EXPECT_EQ(box.text, "The program or document was not found.\nNone of these is installed: fastpad.");
  EXPECT_EQ(box.style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONINFORMATION);
  EXPECT_EQ(desktop.Notices().size(), 1u) << "shown a second time";
}

// The accelerators are actions of the main window named by their command ids. Delete reaches its
// command and the world still sees the key held down; Ctrl+C without a selection does nothing.
TEST(Commands, AcceleratorsSendTheirCommands) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CMainFrame* frame = desktop.app.MainFrame();
  for (const char* id : {"57634", "57635", "57637", "57643", "32795", "57667", "57670", "32837"})
    EXPECT_NE(frame->findChild<QAction*>(QString::fromLatin1(id)), nullptr) << id;
  EXPECT_EQ(frame->findChild<QAction*>(QStringLiteral("32795"))->shortcuts().size(), 2);

  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  CTalvoView* view = desktop.app.View();
  view->setFocus();
  // Copy with nothing selected: disabled, so the clipboard stays empty.
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  desktop.Ticks(2);
  EXPECT_FALSE(RAPIsRunTimeEditAvailable(3));

  // Delete on a selected icon: the item cuts itself out of the room.
  int before = 0, after = 0;
  WHState().currentRoom->SECountItems(&before);
  ASSERT_TRUE(Select(IT_KIND_ICON));
  QTest::keyPress(view, Qt::Key_Delete);
  EXPECT_TRUE(desktop.app.Keyboard().IsDown(platform::ui::VK_DELETE));
  QTest::keyRelease(view, Qt::Key_Delete);
  desktop.Ticks(3);
  WHState().currentRoom->SECountItems(&after);
  EXPECT_EQ(after, before - 1);
}

// A key typed with Ctrl for a command belongs to the command: Ctrl+Z undoes and does not also zoom
// in, as Z alone does (Z is the zoom-in key of the default key table).
TEST(Commands, AKeyTypedWithCtrlForACommandDoesNotMoveTheView) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CMainFrame* frame = desktop.app.MainFrame();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
  CTalvoView* view = desktop.app.View();
  view->setFocus();
  desktop.app.SetViewFocus(true);
  ASSERT_NE(WHState().user, nullptr);
  auto zoomChangeOfZ = [&](Qt::KeyboardModifiers modifiers) {
    const float before = WHState().user->zoom;
    QTest::keyPress(view, Qt::Key_Z, modifiers);
    desktop.Ticks(10);
    QTest::keyRelease(view, Qt::Key_Z, modifiers);
    desktop.Ticks(2);
    return WHState().user->zoom - before;
  };
  EXPECT_EQ(zoomChangeOfZ(Qt::ControlModifier), 0.f);
  EXPECT_NE(zoomChangeOfZ(Qt::NoModifier), 0.f);  // the key itself still zooms
}

// The menus show what the update rules say: the main menu's Autosave carries its check mark, the
// File submenu's Reload is enabled for a world file, and every item is named by its command id.
TEST(Commands, MenusShowTheirRules) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  if (!RAPIsAutosaveActive()) RAPToggleAutosave();
  struct Seen {
    bool found = false, enabled = false, checkable = false, checked = false;
  };
  std::map<int, Seen> seen;
  auto look = [&](QMenu* menu, auto&& self) -> void {
    for (QAction* action : menu->actions()) {
      if (QMenu* sub = action->menu()) {
        Q_EMIT sub->aboutToShow();
        self(sub, self);
      } else if (action->data().isValid()) {
        seen[action->data().toInt()] = {true, action->isEnabled(), action->isCheckable(), action->isChecked()};
        EXPECT_EQ(action->objectName(), QString::number(action->data().toInt()));
      }
    }
  };
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    look(menu, look);
    menu->close();
  });
  watch.start(5);
  desktop.app.ContextMenu(DK_MK_SHIFT, 40, 40);
  watch.stop();
  ASSERT_TRUE(seen[32832].found);
  EXPECT_TRUE(seen[32832].checkable && seen[32832].checked);
  EXPECT_TRUE(seen[32864].enabled);
  EXPECT_TRUE(seen[32820].checked);
  EXPECT_FALSE(seen[32816].checked);
  EXPECT_TRUE(seen[57664].enabled);
  RAPToggleAutosave();
}

// What another program stores while the desktop runs (the set-up program's Options page) is what
// the desktop's menu shows: the Autosave and Background running check marks read the settings as
// stored, and the menu's own Autosave writes what the next look reads.
TEST(Commands, CheckMarksShowTheSettingsAsStored) {
  Desktop desktop(dktest::CopyDefaultWorld(dktest::FreshFolder("checkmarks")).string());
  ASSERT_TRUE(desktop.started);
  CMainFrame* frame = desktop.app.MainFrame();
  for (const unsigned on : {1u, 0u}) {
    SCOPED_TRACE(on ? "stored on" : "stored off");
    RUSetRegAutosave(on);
    RUSetRegBackgroundRunning(on);
    EXPECT_EQ(frame->CommandState(32832).checked, on == 1);
    EXPECT_EQ(frame->CommandState(32836).checked, on == 1);
  }
  EXPECT_TRUE(frame->OnCommand(32832));
  EXPECT_TRUE(frame->CommandState(32832).checked);
  unsigned stored = 0;
  EXPECT_TRUE(RUGetRegAutosave(&stored));
  EXPECT_EQ(stored, 1u);
  RUSetRegAutosave(0);
}

// The menu's Autosave and Background running while another program holds the user's settings
// store (a database tool's write transaction): a notice says the change was not stored, naming the
// store and why, and the desktop keeps to the click for the session, its check mark and the end's
// save with it. A value stored elsewhere afterwards (the set-up program's) is followed again.
TEST(Commands, AToggleTheStoreCannotTakeIsToldAndHoldsUntilAChangeElsewhere) {
  Desktop desktop(dktest::CopyDefaultWorld(dktest::FreshFolder("heldtoggle")).string());
  ASSERT_TRUE(desktop.started);
  CMainFrame* frame = desktop.app.MainFrame();
  const std::string store = platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser);
  const struct {
    int command;
    const char* name;
    const char* said;
    int (*set)(unsigned int);
  } toggles[] = {{32832, "Autosave", "Autosave on: ", RUSetRegAutosave},
                 {32836, "Background", "Background running on: ", RUSetRegBackgroundRunning}};
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.name);
    t.set(0);
    desktop.ForgetStarts();
    {
      const systest::LockedStore tool(store, systest::LockedStore::Hold::Writes);
      ASSERT_TRUE(tool.Holding());
      EXPECT_TRUE(frame->OnCommand(t.command));
    }
    const std::vector<std::string> notices = desktop.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("Your change could not be stored in your settings: TALVO keeps to it until it ends."),
              std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(std::string(t.said) + "the settings store " + store + " is locked by another program."),
              std::string::npos) << notices[0];
    char stored[RU_MAX_PATH + 1] = "";
    ASSERT_TRUE(RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, t.name, stored));
    EXPECT_STREQ(stored, "0");
    EXPECT_TRUE(frame->CommandState(t.command).checked) << "the click was lost";
    // The set-up program stores it on, then off: the desktop follows both.
    t.set(1);
    EXPECT_TRUE(frame->CommandState(t.command).checked);
    t.set(0);
    EXPECT_FALSE(frame->CommandState(t.command).checked);
  }
}

namespace {

constexpr int kShutdown = 57602;  // "Shutdown TALVO", which no menu gives a key

// An entry of a menu and its access key (0 for none), with the menus that lead to it from the top.
struct KeyedEntry {
  std::vector<QMenu*> path;  // the top menu first, the entry's own menu last
  QAction* action;
  int key;
};

// The entries of the menu and its submenus, menu by menu; path: the menus down to this one.
std::vector<std::vector<KeyedEntry>> EntriesByMenu(std::vector<QMenu*> path) {
  QMenu* const menu = path.back();
  std::vector<std::vector<KeyedEntry>> menus(1);
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    menus[0].push_back({path, action, QKeySequence::mnemonic(action->text())[0].toCombined()});
    if (QMenu* sub = action->menu()) {
      std::vector<QMenu*> down = path;
      down.push_back(sub);
      for (std::vector<KeyedEntry>& below : EntriesByMenu(down)) menus.push_back(std::move(below));
    }
  }
  return menus;
}

// Opens the entry's menu (and the menus above it) and presses its access key there: whether the
// key chose the entry at once (ran its command, or opened its submenu).
bool KeyChooses(const KeyedEntry& entry) {
  const std::vector<QMenu*>& path = entry.path;
  path.front()->popup(QPoint(0, 0));
  for (size_t i = 1; i < path.size(); ++i) {
    path[i - 1]->setActiveAction(path[i]->menuAction());
    path[i]->popup(QPoint(0, 0));
  }
  QMenu* const menu = path.back();
  QAction* triggered = nullptr;
  const QMetaObject::Connection seen =
      QObject::connect(menu, &QMenu::triggered, [&](QAction* action) { triggered = action; });
  QTest::keyClick(menu, static_cast<char>(QChar(entry.key).toLower().unicode()));
  QObject::disconnect(seen);
  QMenu* const sub = entry.action->menu();
  const bool chosen = sub ? sub->isVisible() : triggered == entry.action;
  if (sub) sub->hide();
  for (auto it = path.rbegin(); it != path.rend(); ++it) (*it)->hide();
  return chosen;
}

}  // namespace

// Every entry of every menu has an access key of its own, which chooses it at once when pressed in
// the open menu (Tools: "Motion controls..." and "Mute sound"; the design menu: "New icon..." and
// "Icon properties...", "Add room..." and "Room under cursor..."). A key two entries share chooses
// neither, even where one of them is disabled. The design menu alone has more entries (26) than the
// letters of their names give keys of their own (21): there five of the group's commands, which the
// group's own menu keys, have none. The design menu's C chose neither "Current room..." nor
// "Compose group", and its E neither "Room under cursor..." nor "End compose".
TEST(Commands, EachMenuEntryHasAnAccessKeyOfItsOwn) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  std::set<int> keyedInTheGroupMenu;
  for (const int id : {DK_MENU_GROUP, DK_MENU_MAIN, DK_MENU_PROPERTY, DK_MENU_SIDEKIN, DK_MENU_DESIGN,
                       DK_MENU_RECORDING, DK_MENU_LUMBRIX}) {
    std::unique_ptr<QMenu> menu(DKLoadPopupMenu(id, nullptr));
    ASSERT_TRUE(menu);
    for (const std::vector<KeyedEntry>& entries : EntriesByMenu({menu.get()})) {
      std::map<int, std::vector<const KeyedEntry*>> byKey;
      for (const KeyedEntry& entry : entries) {
        const int command = entry.action->menu() ? 0 : entry.action->data().toInt();  // 0: a title or submenu
        if (entry.key) byKey[entry.key].push_back(&entry);
        if (entry.key && id == DK_MENU_GROUP) keyedInTheGroupMenu.insert(command);
        if (!entry.key && id == DK_MENU_DESIGN && entry.path.size() == 1 && command != 0 && command != kShutdown)
          EXPECT_EQ(keyedInTheGroupMenu.count(command), 1u)
              << "\"" << entry.action->text().toStdString() << "\" has no key in the design menu";
      }
      for (const auto& [key, holders] : byKey) {
        std::string names;
        for (const KeyedEntry* holder : holders) names += " \"" + holder->action->text().toStdString() + "\"";
        const QMenu* const shown = entries.front().path.back();
        const std::string where = shown == menu.get() ? std::string(DKPopupTitle(id)) : shown->title().toStdString();
        SCOPED_TRACE(where + " / key " + QString(QChar(key)).toStdString() + ":" + names);
        EXPECT_EQ(holders.size(), 1u) << "one key serves " << holders.size() << " entries";
        if (holders.size() == 1) EXPECT_TRUE(KeyChooses(*holders[0])) << "the key did not choose the entry";
      }
    }
  }
}
