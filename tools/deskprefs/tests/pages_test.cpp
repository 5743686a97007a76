// The settings sheet's Options, Speed, Graphics, Worlds, Logs, Plugins, Account and Internet pages.
#include <sys/stat.h>

#include <QCheckBox>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <map>

#include "common/browse.h"
#include "envkit/driverlist.h"
#include "envkit/shortcuts.h"
#include "fixture.h"
#include "generalpages.h"
#include "graphicpage.h"
#include "smallpages.h"
#include "worldspage.h"

namespace deskprefs::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// The pages of "SetupPropNoRun" by index.
enum { kWorlds, kOptions, kGraphics, kSpeed, kAccount, kInternet, kReadme, kLogs, kPlugins };

class PagesTest : public SetupTest {
 protected:
  void TearDown() override {
    CRSGraphic::SetDepthReaderForTests({});
    for (const char* program : {"controlprefs", "setupremove"}) std::remove(Bin(program).c_str());
  }
  Driver& Sheet(int page) { return Open("SetupPropNoRun", page); }
};

// Options

TEST_F(PagesTest, OptionsShowsTheStoredFlagsAndTakesOnlyTheClickedOne) {
  Store("Autosave", "1");
  Store("Background", "0");
  Driver& d = Sheet(kOptions);
  const std::pair<int, bool> shown[] = {{CRSGen::kHints, true},      {CRSGen::kStartAutomatically, false},
                                        {CRSGen::kAutosave, true},   {CRSGen::kWallpaper, false},
                                        {CRSGen::kBackground, false}, {CRSGen::kScreensaver, false},
                                        {CRSGen::kIgnoreDisplayChange, false}};
  for (const auto& [id, checked] : shown) EXPECT_EQ(d.Checked(id), checked) << id;
  d.Click(CRSGen::kWallpaper);
  EXPECT_EQ(Record().wallpaper, std::optional<bool>(true));
  EXPECT_FALSE(Record().hints || Record().autosave || Record().background);
  Store("Autosave", "0");  // changed meanwhile by another program
  d.Click(IDOK);
  EXPECT_EQ(Stored("AutoWallPaper"), "1");
  EXPECT_EQ(Stored("Autosave"), "0");
  EXPECT_EQ(Stored("HintNumber"), "missing");
}

// The labels of the Options page's check boxes start in one line: where each label's words begin.
TEST_F(PagesTest, TheOptionsLabelsLineUp) {
  Driver& d = Sheet(kOptions);
  std::map<int, std::vector<std::string>> byStart;
  for (const int id : {CRSGen::kHints, CRSGen::kStartAutomatically, CRSGen::kAutosave, CRSGen::kWallpaper,
                       CRSGen::kBackground, CRSGen::kScreensaver, CRSGen::kIgnoreDisplayChange}) {
    const auto* box = qobject_cast<QCheckBox*>(d.Find(id));
    ASSERT_NE(box, nullptr) << id;
    const QString label = box->text();
    const qsizetype words = label.size() - label.trimmed().size();
    const int start = box->mapTo(&d.Window(), QPoint()).x() + box->fontMetrics().horizontalAdvance(label.left(words));
    byStart[start].push_back(label.toStdString());
  }
  EXPECT_EQ(byStart.size(), 1u) << "labels start at " << byStart.size() << " places; the first alone: "
                                << byStart.begin()->second.front();
}

// Turning the wallpaper on where the desktop is one we cannot set says where the picture is kept;
// on a known desktop nothing is said.
TEST_F(PagesTest, TheWallpaperOnAnUnknownDesktopIsExplained) {
  Driver& d = Sheet(kOptions);
  for (const char* desktop : {"GNOME", "LXQt"}) {
    setenv("XDG_CURRENT_DESKTOP", desktop, 1);
    d.Click(CRSGen::kWallpaper);
    d.Click(CRSGen::kWallpaper);  // off again: nothing to say
  }
  unsetenv("XDG_CURRENT_DESKTOP");
  char file[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetUserWallPaperFileName(file), 1);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find(file), std::string::npos);
}

TEST_F(PagesTest, ShowingOptionsWritesTheStartupLinkAgainInPlace) {
  char link[RU_MAX_PATH + 1];
  ASSERT_TRUE(RSGetShortcutFile(nullptr, link));
  testsupport::WriteAll(link, "[Desktop Entry]\nType=Application\nName=old\nExec=/old/talvo\n");
  Driver& d = Sheet(kOptions);
  EXPECT_TRUE(d.Checked(CRSGen::kStartAutomatically));
  EXPECT_NE(testsupport::ReadAll(link).find(Bin("")), std::string::npos);
}

TEST_F(PagesTest, ProgramsStartFromBinOrSayTheyAreMissing) {
  Driver& d = Sheet(kOptions);
  d.Click(CRSGen::kControls);  // not there
  testsupport::WriteAll(Bin("controlprefs"), "#!/bin/sh\n");
  d.Click(CRSGen::kControls);
  seams.launcher.succeed = false;
  d.Click(CRSGen::kControls);  // there, but it did not start
  EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "Starting Keyboard Setup: The Talvo program is missing.  Please re-install.")));
  ASSERT_EQ(seams.launcher.started.size(), 2u);
  EXPECT_EQ(seams.launcher.started[0].program, Bin("controlprefs"));
  EXPECT_TRUE(seams.launcher.started[0].args.empty());
}

// An install folder that leaves no room for its bin folder (here the presentation player's, at the
// longest a path may be): the box names the settings store the folder came from.
TEST_F(PagesTest, WithoutAnInstallFolderTheBoxNamesTheSettingsStore) {
  const std::string base = "/" + std::string(RU_MAX_PATH - 2, 'd') + "/";
  RMUSetMenuBase(base.c_str());
  Driver& d = Sheet(kOptions);
  d.Click(CRSGen::kControls);
  RMUSetMenuBase("");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Starting Keyboard Setup: Cannot find Talvo's install folder in the "
                                               "settings store\n" + (home / "lumbrixview.db") +
                                               "\nPlease re-install."}));
  EXPECT_TRUE(seams.launcher.started.empty());
}

// Speed

TEST_F(PagesTest, SpeedShowsTheStoredTimer) {
  const struct {
    const char* stored;
    int position;
    const char* text;
    bool flatOut;
  } cases[] = {{"50", 90, "fast [50 ms]", false}, {"2000", 8, "fast [2000 ms]", false}, {"0", 100, "fast [0 ms]", true}};
  for (const auto& c : cases) {
    Store("MainTimer", c.stored);
    Driver& d = Sheet(kSpeed);
    EXPECT_EQ(PageAt<CRSPerform>(kSpeed).Pos(CRSPerform::kTimerSlider), c.position) << c.stored;
    EXPECT_EQ(d.Text(CRSPerform::kTimerText), c.text);
    EXPECT_EQ(d.Checked(CRSPerform::kFlatOut), c.flatOut);
    EXPECT_EQ(d.Enabled(CRSPerform::kTimerSlider), !c.flatOut);
    EXPECT_FALSE(Record().mainTimer) << "shown, not taken";
  }
  for (const auto& [position, interval] : {std::pair{1, 9000}, {9, 1000}, {10, 450}, {50, 250}, {100, 0}})
    EXPECT_EQ(IntervalOfSlider(position), interval);
}

TEST_F(PagesTest, FlatOutAndTheSlidersStoreTheirValues) {
  Store("MainTimer", "250");
  Driver& d = Sheet(kSpeed);
  EXPECT_EQ(PageAt<CRSPerform>(kSpeed).Pos(CRSPerform::kTravelSlider), 100);  // no travel distance stored
  d.Click(CRSPerform::kFlatOut);
  EXPECT_EQ(Record().mainTimer, std::optional<int>(0));
  EXPECT_FALSE(d.Enabled(CRSPerform::kTimerSlider));
  d.Click(CRSPerform::kFlatOut);
  EXPECT_EQ(Record().mainTimer, std::optional<int>(50));
  EXPECT_TRUE(d.Enabled(CRSPerform::kTimerSlider));
  d.Slide(CRSPerform::kTimerSlider, 100);
  EXPECT_EQ(Record().mainTimer, std::optional<int>(0));
  EXPECT_FALSE(d.Checked(CRSPerform::kFlatOut));
  EXPECT_FALSE(Record().travelDistance);
  d.Slide(CRSPerform::kTravelSlider, 30);
  EXPECT_EQ(Record().travelDistance, std::optional<int>(30));
}

TEST_F(PagesTest, ASpeedSetElsewhereAfterShowingSurvivesOK) {
  Store("MainTimer", "50");
  Store("TravelDistance", "25");
  Driver& d = Sheet(kSpeed);
  Store("MainTimer", "120");  // the controls program's speed page, meanwhile
  d.Click(IDOK);
  EXPECT_EQ(sheet->Result(), IDOK);
  EXPECT_EQ(Stored("MainTimer"), "120");
  EXPECT_EQ(Stored("TravelDistance"), "25");
}

TEST_F(PagesTest, NothingIsAppliedWhileAPageRefuses) {
  Store("MainTimer", "50");
  Driver& d = Sheet(kSpeed);
  ASSERT_TRUE(d.Slide(CRSPerform::kTimerSlider, 50));
  d.SelectPage(kWorlds);
  d.Type(CRSStart::kWorld, home / "no-such.rwq");
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(Stored("MainTimer"), "50");
  d.Type(CRSStart::kWorld, "Empty Room");
  d.Click(ID_APPLY_NOW);
  EXPECT_EQ(Stored("MainTimer"), "250");
  EXPECT_EQ(Stored("Desktop"), "_blank_");
}

// A sheet writes only what the user changed in it since it opened or was last applied: after
// Apply, a value another program stores meanwhile (the desktop's own menu, its Save As, the hints
// window, the controls program) stands through OK, on every page that writes a setting others
// write too. Each row: the page, the user's change there, the setting, what Apply stores, and what
// the other program stores afterwards.
TEST_F(PagesTest, AfterApplyOKLeavesWhatAnotherProgramStoredMeanwhile) {
  const struct {
    int page;
    std::function<void(Driver&)> change;
    const char* name;
    std::string applied, elsewhere;
  } cases[] = {
      {kOptions, [](Driver& d) { d.Click(CRSGen::kAutosave); }, "Autosave", "1", "0"},
      {kOptions, [](Driver& d) { d.Click(CRSGen::kBackground); }, "Background", "0", "1"},
      {kOptions, [](Driver& d) { d.Click(CRSGen::kHints); }, "HintNumber", "0", "7"},
      {kOptions, [](Driver& d) { d.Click(CRSGen::kWallpaper); }, "AutoWallPaper", "1", "0"},
      {kPlugins, [](Driver& d) { d.Click(CRSPlugin::kIgnore); }, "DisablePlugins", "1", "0"},
      {kGraphics, [](Driver& d) { d.Select(CRSGraphic::kDriver, 0); }, "GLibrary", "OpenGL", "DirectX"},
      {kSpeed, [](Driver& d) { d.Slide(CRSPerform::kTimerSlider, 50); }, "MainTimer", "250", "120"},
      {kWorlds, [](Driver& d) { d.Type(CRSStart::kWorld, "Empty Room"); }, "Desktop", "_blank_", "/w/saved as.rwq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(home / "user-settings.db");
    RSSetStockRGXEntries();
    Store("MainTimer", "50");  // the timer's slider is off while Talvo works flat out
    ResetRecord();
    Driver& d = Sheet(c.page);
    c.change(d);
    ASSERT_TRUE(d.Click(ID_APPLY_NOW));
    EXPECT_EQ(Stored(c.name), c.applied);
    EXPECT_FALSE(d.Enabled(ID_APPLY_NOW));
    Store(c.name, c.elsewhere);
    d.Click(IDOK);
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(Stored(c.name), c.elsewhere);
  }
}

// OK with settings that the store will not take (its folder is a plain file here) says so, naming
// the store, and keeps the sheet open with the user's choices; OK again, once the store takes them,
// stores them and ends the sheet. They were once lost without a word.
TEST_F(PagesTest, SettingsTheStoreRefusesAreToldAndTheSheetStays) {
  Driver& d = Sheet(kOptions);
  d.Click(CRSGen::kAutosave);
  testsupport::WriteAll(home / "plain", "not a folder");
  const std::string refused = home / "plain/user-settings.db";
  env.Set("TALVO_USER_SETTINGS", refused);
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Talvo Setup: Not all of your settings could be stored.\n\nThe "
                                              "settings store " + refused + " cannot be written."});
  env.Set("TALVO_USER_SETTINGS", home / "user-settings.db");
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(Stored("Autosave"), "1");
}

// Graphics

TEST_F(PagesTest, GraphicsShowsTheStoredValuesAsTheListsHaveThem) {
  RSSetStockRGXEntries();
  const struct {
    std::vector<std::pair<const char*, const char*>> stored;
    const char* imported;
    const char* sky;
    const char* size;
  } cases[] = {
      {{}, "auto", "512", "800x600"},
      {{{"Resolution", "0"}, {"SkyResolution", "1024"}, {"RenderWidth", "640"}, {"RenderHeight", "480"}}, "auto", "1024", "640x480"},
      {{{"Resolution", "100"}, {"SkyResolution", "100"}, {"RenderWidth", "1024"}}, "128", "128", "800x600"},
      {{{"Resolution", "64"}}, "64", "512", "800x600"},
  };
  for (const auto& c : cases) {
    for (const char* name : {"Resolution", "SkyResolution", "RenderWidth", "RenderHeight"})
      RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, "");
    for (const auto& [name, value] : c.stored) Store(name, value);
    Driver& d = Sheet(kGraphics);
    EXPECT_EQ(d.ItemText(CRSGraphic::kImported, d.CurSel(CRSGraphic::kImported)), c.imported);
    EXPECT_EQ(d.ItemText(CRSGraphic::kSky, d.CurSel(CRSGraphic::kSky)), c.sky);
    EXPECT_EQ(d.ItemText(CRSGraphic::kRenderSize, d.CurSel(CRSGraphic::kRenderSize)), c.size);
    EXPECT_EQ(d.ItemText(CRSGraphic::kDriver, d.CurSel(CRSGraphic::kDriver)), "DirectX");
    EXPECT_TRUE(d.Checked(CRSGraphic::kHardware));
  }
}

// The driver shown is the one the desktop takes: the user's choice, else the install's default for
// users who never chose, else "DirectX".
TEST_F(PagesTest, GraphicsShowsTheDriverTheDesktopTakes) {
  const struct {
    const char* user;
    const char* install;
    const char* shown;
  } cases[] = {{nullptr, "OpenGL", "OpenGL"}, {"DirectX", "OpenGL", "DirectX"}, {nullptr, nullptr, "DirectX"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user ? c.user : "-") + " " + (c.install ? c.install : "-"));
    for (const char* store : {"user-settings.db", "machine-settings.db"}) fs::remove(home / store);
    RSSetStockRGXEntries();
    if (c.user) Store("GLibrary", c.user);
    if (c.install) RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", c.install);
    Driver& d = Sheet(kGraphics);
    EXPECT_EQ(d.ItemText(CRSGraphic::kDriver, d.CurSel(CRSGraphic::kDriver)), c.shown);
  }
}

TEST_F(PagesTest, APaletteDisplayFixesTheDriverToOpenGL) {
  RSSetStockRGXEntries();
  Store("GLibrary", "DirectX");
  CRSGraphic::SetDepthReaderForTests([](QWidget*) { return 8; });
  Driver& d = Sheet(kGraphics);
  EXPECT_EQ(d.ItemText(CRSGraphic::kDriver, d.CurSel(CRSGraphic::kDriver)), "OpenGL");
  EXPECT_FALSE(d.Enabled(CRSGraphic::kDriver));
}

TEST_F(PagesTest, WithoutDirectXOrAStoredDriverNoneIsSelected) {
  RSAddRGXEntry("OpenGL", "gldriver.dll");
  Driver& d = Sheet(kGraphics);
  EXPECT_EQ(d.Count(CRSGraphic::kDriver), 1);
  EXPECT_EQ(d.CurSel(CRSGraphic::kDriver), -1);
}

TEST_F(PagesTest, GraphicsChoicesEnterTheRecord) {
  RSSetStockRGXEntries();
  Driver& d = Sheet(kGraphics);
  EXPECT_FALSE(Record().resolution || Record().graphicsLibrary || Record().renderSize);
  d.Select(CRSGraphic::kImported, 3);
  d.Select(CRSGraphic::kImported, 0);  // "auto"
  d.Select(CRSGraphic::kSky, 1);
  d.Select(CRSGraphic::kRenderSize, 6);
  d.Select(CRSGraphic::kDriver, 0);
  d.Click(CRSGraphic::kHardware);
  EXPECT_EQ(Record().resolution, std::optional<int>(0));
  EXPECT_EQ(Record().skyResolution, std::optional<int>(64));
  EXPECT_EQ(Record().renderSize, std::optional(std::make_pair(1024, 768)));
  EXPECT_EQ(Record().graphicsLibrary, std::optional<std::string>("OpenGL"));
  EXPECT_EQ(Record().hardware, std::optional<bool>(false));
  for (const auto& [text, value] : {std::pair{"auto", 0}, {"32", 32}, {"1024", 1024}})
    EXPECT_EQ(ResolutionOfText(text), std::optional<int>(value));
  EXPECT_FALSE(ResolutionOfText("100"));
}

// What the desktop reads only as it opens a world is said to take effect then, on the page that
// changes it: the Graphics page's settings, the Options page's display changes, the Plugins page's
// plugins.
TEST_F(PagesTest, PagesSayWhenTheDesktopTakesWhatItReadsAsAWorldOpens) {
  const struct {
    int page;
    const char* subject;
  } cases[] = {{kGraphics, "these settings"}, {kOptions, "display changes"}, {kPlugins, "plugins"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    Sheet(c.page);
    std::vector<std::string> notes;
    for (const QLabel* label : sheet->Page(c.page)->findChildren<QLabel*>())
      if (label->text().endsWith(" from the next time it starts or opens a world.")) notes.push_back(label->text().toStdString());
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find(c.subject), std::string::npos) << notes[0];
  }
}

// Worlds

TEST_F(PagesTest, TheWorldIsCheckedAndTakenWhenThePageIsLeft) {
  testsupport::WriteAll(home / "worlds/a.rwq", "world");
  fs::create_directories(home / "folder");
  const struct {
    std::string typed;
    bool accepted;
  } cases[] = {{home / "folder", true},         {home / "worlds/a.rwq", true}, {"Empty Room", true},
               {"Control Panel", true},          {"empty room", false},         {home / "worlds/none.rwq", false},
               {home / "worlds/a.txt", false},   {"C:", false}};
  for (const auto& c : cases) {
    ResetRecord();
    seams.prompter.shown.clear();
    Driver& d = Sheet(kWorlds);
    d.Type(CRSStart::kWorld, c.typed);
    d.SelectPage(kOptions);
    EXPECT_EQ(sheet->ActiveIndex(), c.accepted ? kOptions : kWorlds) << c.typed;
    EXPECT_EQ(Record().desktopWorld, c.accepted ? std::optional(c.typed) : std::nullopt) << c.typed;
    EXPECT_EQ(Boxes().size(), c.accepted ? 0u : 1u);
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Desktop Selection Error: The specified desktop is not valid."}));
}

TEST_F(PagesTest, TheShownWorldIsNotTaken) {
  Store("Desktop", "_blank_");
  Driver& d = Sheet(kWorlds);
  EXPECT_EQ(d.Text(CRSStart::kWorld), "Empty Room");
  d.SelectPage(kOptions);
  EXPECT_FALSE(Record().desktopWorld);
  Store("Desktop", "");
  EXPECT_EQ(ShownWorld(), *install / "worlds/TALVO480/desktop480.rwq");
}

TEST_F(PagesTest, DescriptionsOnlyOfWorldsAndOnlyAsDocuments) {
  testsupport::WriteAll(home / "w/a.rwq", "world");
  testsupport::WriteAll(home / "w/a.txt", "#!/bin/sh\ntouch ran\n");
  chmod((home / "w/a.txt").c_str(), 0755);
  testsupport::WriteAll(home / "w/notes.txt", "other");
  fs::create_directories(home / "w/notes.abc");
  Store("Desktop", home / "w/notes.abc");  // a folder whose name is as long: no description
  Driver& d = Sheet(kWorlds);
  EXPECT_FALSE(d.Enabled(CRSStart::kDescription));
  ResetRecord();
  Store("Desktop", home / "w/a.rwq");
  d.SelectPage(kOptions);
  d.SelectPage(kWorlds);
  EXPECT_TRUE(d.Enabled(CRSStart::kDescription));
  d.Click(CRSStart::kDescription);
  EXPECT_EQ(seams.launcher.opened, (std::vector<std::string>{home / "w/a.txt"}));
  EXPECT_TRUE(seams.launcher.started.empty());
  EXPECT_FALSE(fs::exists(home / "w/ran"));
  EXPECT_EQ(WorldCompanion(home / "w/a.rwq", ".bmp"), home / "w/a.bmp");
  EXPECT_EQ(WorldCompanion("Empty Room", ".txt"), "");
}

TEST_F(PagesTest, BrowseStartsAtTheFirstWorldAndTakesTheChoice) {
  testsupport::WriteAll(home / "w/b.rwq", "world");
  Store("Desktop", "_blank_");
  ScriptedRuns runs;
  std::string start;
  runs.Then([&](Driver& browse) {
    start = browse.Text(CRBrowse::kFileName);
    browse.Type(CRBrowse::kFileName, home / "w/b.rwq");
    browse.Click(IDOK);
  });
  Driver& d = Sheet(kWorlds);
  d.Click(CRSStart::kBrowse);
  EXPECT_EQ(start, "World1.rwq");
  EXPECT_EQ(d.Text(CRSStart::kWorld), home / "w/b.rwq");
  EXPECT_FALSE(Record().desktopWorld);  // taken when the page is left
  d.SelectPage(kOptions);
  EXPECT_EQ(Record().desktopWorld, std::optional<std::string>(home / "w/b.rwq"));
}

TEST_F(PagesTest, UninstallStartsTheUninstallerWithTheListAndEndsTheSheet) {
  Driver& d = Sheet(kWorlds);
  d.Click(CRSStart::kUninstall);
  ASSERT_EQ(seams.launcher.started.size(), 1u);
  EXPECT_EQ(seams.launcher.started[0].program, Bin("setupremove"));
  EXPECT_EQ(seams.launcher.started[0].args, (std::vector<std::string>{"-f", *install / "RINSLIST.RDR"}));
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(sheet->Result(), IDOK);
}

// Logs, Plugins, Account, Internet

TEST_F(PagesTest, LogsOpenAsDocumentsWhereTheyAreWritten) {
  // The programs write the error log in the user's own logs folder: a file of that name in the
  // temp folder is not it.
  testsupport::WriteAll(*install / "temp/TalvoErr.txt", "not the log\n");
  Driver& d = Sheet(kLogs);
  d.Click(CRSLog::kErrorLog);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Cannot Read Logfile: A log file has not yet been created."}));
  const fs::path errors = home / "data/talvo3d/logs/TalvoErr.txt";
  testsupport::WriteAll(errors, "XM10: Logging system loaded.\n");
  d.Click(CRSLog::kErrorLog);
  std::remove((*install / "temp/TalvoErr.txt").c_str());
  testsupport::WriteAll(*install / "temp/TalvoUpg.txt", "COMMENT: x\n");
  d.Click(CRSLog::kUpgradeLog);
  // Without a program for text files here, the box says where the log lies.
  seams.launcher.succeed = false;
  d.Click(CRSLog::kUpgradeLog);
  std::remove((*install / "temp/TalvoUpg.txt").c_str());
  EXPECT_EQ(seams.launcher.opened, (std::vector<std::string>{errors, *install / "temp/TalvoUpg.txt",
                                                             *install / "temp/TalvoUpg.txt"}));
  EXPECT_EQ(Boxes().back(), "Cannot Read Logfile: No program on this desktop opens text files. The file is:\n" +
                                (*install / "temp/TalvoUpg.txt"));
}

TEST_F(PagesTest, PluginsStoresOnlyAClick) {
  Driver& d = Sheet(kPlugins);
  EXPECT_FALSE(d.Checked(CRSPlugin::kIgnore));
  EXPECT_FALSE(Record().ignorePlugins);
  d.Click(CRSPlugin::kPlugdesk);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Starting the Talvo plugdesk: The Talvo plugdesk is not installed. "
                                               "Download it as free Freebits from the Web site."}));
  d.Click(CRSPlugin::kIgnore);
  d.Click(IDOK);
  EXPECT_EQ(Stored("DisablePlugins"), "1");
}

TEST_F(PagesTest, AccountAndInternet) {
  Driver& d = Sheet(kAccount);
  EXPECT_EQ(d.Text(CRSMyInfo::kInstalled), "Installed under: " + *install / "");
  d.SelectPage(kInternet);
  d.SelectPage(kAccount);
  d.SelectPage(kInternet);
  EXPECT_EQ(PageAt<CRSContact>(kInternet).Subclassed(), 6);
}

}  // namespace
}  // namespace deskprefs::test
