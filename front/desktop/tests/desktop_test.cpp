// The desktop program in this process, on Qt's off-screen platform: its start on a world, the
// ticks and keys that walk the user, its context menu, files dropped on it, and its ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "corekit/guihooks.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/savedrecord.h"
#include "corekit/splash.h"
#include "corekit/splashlayer.h"
#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "exposewait.h"
#include "fileowners.h"
#include "installedbuild.h"
#include "film.h"
#include "lockedstore.h"
#include "mainframe.h"
#include "notafile.h"
#include "patience.h"
#include "peer.h"
#include "platform/sys/desktop.h"
#include "platform/sys/heldfolder.h"
#include "platform/sys/settings.h"
#include "platform/ui/harness.h"
#include "recordkit/itemprop.h"
#include "refusedstart.h"
#include "scopedenv.h"
#include "scratchfolder.h"
#include "startchecks.h"
#include "support/desktopscratch.h"
#include "support/testdesktop.h"
#include "support/userstart.h"
#include "swappedlockfolder.h"
#include "talvoapp.h"
#include "talvodoc.h"
#include "talvoview.h"
#include "throwawayuser.h"
#include "killedunpack.h"
#include "unpack/archivewriter.h"
#include "unpack/unpackjournal.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/pointer.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace {

std::string WorldName(const CRDisplay& display) {
  char name[RD_TEXT] = "";
  display.RDGetRWQFile(name, sizeof name);
  return name;
}

using dktest::Desktop;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// A world file no reader takes: a length far out of range, then bytes that are no text.
constexpr char kGarbageWorld[] = "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02";

D3DVECTOR UserPosition() { return WHState().user ? WHState().user->pose.position : D3DVECTOR{}; }

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* watched, QEvent::Type counted) : type(counted) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type) ++count;
    return false;
  }

 private:
  QEvent::Type type;
};

// Runs an event loop, as the program's own runs, until done() holds as the loop is about to wait;
// false when the patience ran out first. It arms no timer that fires meanwhile: whatever starts the
// program's idle calls again is the program's own.
bool RunEventLoopUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  bool held = false;
  QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
    if (!held && done()) {
      held = true;
      loop.quit();
    }
  });
  QTimer::singleShot(std::chrono::milliseconds(systest::kPatience), &loop, &QEventLoop::quit);
  loop.exec();
  return held;
}

}  // namespace

TEST(Desktop, StartsOnTheDefaultWorldAndPresentsFrames) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  ASSERT_NE(desktop.app.Display(), nullptr);
  EXPECT_EQ(desktop.app.Display()->RDGetLoadType(), 1);
  EXPECT_EQ(fs::canonical(WorldName(*desktop.app.Display())), fs::canonical(dktest::DefaultWorld()));
  const int shown = desktop.app.View()->FramesShown();
  EXPECT_GT(shown, 0);
  // The world, not a black picture.
  const QImage& frame = desktop.app.View()->LastFrame();
  ASSERT_FALSE(frame.isNull());
  EXPECT_NE(frame.pixel(frame.width() / 2, frame.height() / 2) & 0xFFFFFF, 0u);
  // A world at rest is not drawn again: the window keeps its picture.
  desktop.Ticks(3);
  EXPECT_EQ(desktop.app.View()->FramesShown(), shown);
}

// A load's progress shows in the window: the engine's text, bar and item count, without the
// window's own painting (which shows the program's loading text) taking their place.
TEST(Desktop, TheLoadsProgressShowsOverTheWindow) {
  Desktop desktop("", false);
  ASSERT_TRUE(desktop.started);
  CRSplash* splash = desktop.app.Splash();
  ASSERT_NE(splash, nullptr);
  splash->SPSetText("Opening world");
  splash->SPSetDisplayMode(1);
  splash->SPSetMax(4);
  splash->SPSetProgress(2);
  ASSERT_EQ(splash->SPPaint(), 1);
  const QImage shown = desktop.app.MainFrame()->grab().toImage();
  const QPalette palette = QGuiApplication::palette();
  EXPECT_EQ(QColor(shown.pixel(290, 135)), palette.color(QPalette::HighlightedText));  // half a bar
  EXPECT_EQ(QColor(shown.pixel(310, 135)), palette.color(QPalette::Highlight));
}

// A main window that is never exposed (one a window manager starting beside the desktop leaves
// unmapped) holds the world's start back a few seconds at most, however early the timer of that
// wait fires (Qt fires a coarse one up to 5 % early): the start once found the time not yet up and
// waited for good, with no world, no box and no end. The program's own idle calls now start the
// world, or, with nothing to start on, end in the box that says why.
TEST(Desktop, AWindowNeverExposedHoldsTheStartBackAFewSecondsHoweverEarlyItsTimerFires) {
  const DKExposeWait::Arm before =
      DKExposeWait::SetArmForTests([](QTimer& timer, int msLeft) { timer.start(msLeft - msLeft / 20); });
  for (const bool damaged : {false, true}) {
    SCOPED_TRACE(damaged ? "nothing to start on" : "the install's default world");
    const dktest::OwnInstallWorlds install;
    if (damaged) std::ofstream(install.world, std::ios::binary | std::ios::trunc) << kGarbageWorld;
    RSSetUserDesktop("");
    Desktop desktop("", /*startWorld=*/false);
    ASSERT_TRUE(desktop.started);
    desktop.app.MainFrame()->hide();
    desktop.app.StartIdleCalls();
    if (!damaged) {
      EXPECT_TRUE(RunEventLoopUntil([&] { return desktop.app.Display()->RDGetLoadType() == 1; }));
      EXPECT_EQ(WorldName(*desktop.app.Display()), install.world.string());
      continue;
    }
    ASSERT_TRUE(RunEventLoopUntil([&] { return !desktop.seams.prompter.shown.empty(); }));
    EXPECT_NE(desktop.seams.prompter.shown[0].text.find(install.world.string()), std::string::npos)
        << desktop.seams.prompter.shown[0].text;
    desktop.app.MainFrame()->CloseDocument();
    EXPECT_EQ(desktop.app.ExitInstance(), 20);
  }
  DKExposeWait::SetArmForTests(before);
}

// A world at rest is not drawn again, whatever the user did last: the pointer left resting over
// the view (the title under it is looked up every tick), a click, a context menu closed unchosen,
// a save. Whatever such a step changes is drawn; after that the window keeps its picture.
TEST(Desktop, AWorldAtRestIsNotDrawnAgainWhateverTheUserDidLast) {
  const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("rest"));
  Desktop desktop(world.string());
  ASSERT_TRUE(desktop.started);
  CTalvoView* view = desktop.app.View();
  desktop.app.MainFrame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(desktop.app.MainFrame()));
  desktop.app.SetViewFocus(true);
  const QPointF at(view->width() / 2.0, view->height() / 2.0);
  auto mouse = [&](QEvent::Type type, Qt::MouseButton button) {
    QMouseEvent event(type, at, view->mapToGlobal(at), button,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  auto click = [&](Qt::MouseButton button) {
    mouse(QEvent::MouseButtonPress, button);
    mouse(QEvent::MouseButtonRelease, button);
  };
  QTimer menuCloser;  // the user closes the context menu with Escape as soon as it shows
  QObject::connect(&menuCloser, &QTimer::timeout, [] {
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  menuCloser.start(5);
  const struct {
    const char* step;
    std::function<void()> make;
  } steps[] = {
      {"the pointer moved over the view", [&] { mouse(QEvent::MouseMove, Qt::NoButton); }},
      {"a click", [&] { click(Qt::LeftButton); }},
      {"a context menu closed unchosen", [&] { click(Qt::RightButton); }},
      {"a save", [&] { EXPECT_EQ(DKSaveWorld(desktop.app.Info(), desktop.app.Display()), 1); }},
  };
  constexpr int kSettleTicks = 5, kRestTicks = 30;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.make();
    desktop.Ticks(kSettleTicks);
    const int shown = view->FramesShown();
    desktop.Ticks(kRestTicks);
    EXPECT_EQ(view->FramesShown(), shown);
  }
}

// What the argument names, and what the engine loads for it.
// A settings store that another program holds locked once left the desktop without a window for
// the best part of a minute, then with a black one, and never said why. The user's own store, which
// the desktop writes and only the user's own programs can hold: the box names it and the start ends;
// once the store is free again the desktop starts as ever.
TEST(Desktop, TheUsersStoreLockedByAnotherProgramIsNamedAndEndsTheStart) {
  // The user's store is open in this process already: another can hold only its writes.
  const std::string file = platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser);
  {
    systest::LockedStore lock(file, systest::LockedStore::Hold::Writes);
    ASSERT_TRUE(lock.Holding()) << file;
    Desktop desktop("", false);
    EXPECT_FALSE(desktop.started);
    EXPECT_EQ(desktop.app.MainFrame(), nullptr);
    ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
    EXPECT_NE(desktop.seams.prompter.shown[0].text.find("The settings store " + file +
                                                         " is locked by another program.\n\nClose the program"),
              std::string::npos)
        << desktop.seams.prompter.shown[0].text;
  }
  Desktop desktop("", false);
  EXPECT_TRUE(desktop.started);
  EXPECT_TRUE(desktop.seams.prompter.shown.empty());
}

// The machine's store, which the desktop only reads and whoever may write it can hold (root among
// them, a program the user cannot close), locked against reading too: the start once ended on it.
// Its check says that the desktop starts without what the store holds, and lets the start go on.
TEST(Desktop, TheMachinesStoreLockedAgainstReadingIsSaidAndTheStartGoesOn) {
  const std::string file = platform::sys::SettingsFile(platform::sys::SettingsRoot::LocalMachine);
  systest::LockedStore lock(file, systest::LockedStore::Hold::Everything);
  ASSERT_TRUE(lock.Holding());
  platform::ui::TestSeams seams;
  EXPECT_TRUE(DKSettingsStoresUsable());
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find("The settings store " + file +
                                              " is locked by another program, so TALVO starts without"),
            std::string::npos)
      << seams.prompter.shown[0].text;
}

// The owner of a per-user install starts the desktop while another user, who may read the install's
// settings store (in a home others may enter, the store 0644), holds read locks on every byte SQLite
// locks it by: a few lines of any language, no write right needed. The start once refused, "...is
// locked by another program. Close the program that holds it...", a program the owner cannot close.
// It starts, saying nothing of the store.
TEST(Desktop, AnotherUsersReadLocksOnTheInstallsStoreStopNoStart) {
  using platform::sys::SettingsRoot;
  const systest::ScratchFolder install("talvo_peruserinstall");
  ASSERT_EQ(chmod(install.path().c_str(), 0755), 0);
  const fs::path store = install.path() / "machine-settings.db";
  fs::copy_file(platform::sys::SettingsFile(SettingsRoot::LocalMachine), store);
  ASSERT_EQ(chmod(store.c_str(), 0644), 0);
  testsupport::ScopedEnv env;
  env.Set("TALVO_MACHINE_SETTINGS", store.string());
  const uid_t reader = geteuid() == 0 ? systest::kNobody : uid_t(-1);  // else another process that only reads
  const systest::LockedStore locks(store.string(), systest::LockedStore::Hold::ReadLocks, reader);
  if (!locks.Holding()) GTEST_SKIP() << "another user cannot open " << store << " (TMPDIR is closed to others)";
  Desktop desktop("", false);
  EXPECT_TRUE(desktop.started);
  EXPECT_TRUE(desktop.seams.prompter.shown.empty()) << desktop.seams.prompter.shown[0].text;
}

// A user new to TALVO (no settings of their own yet) starts it while the install's store cannot be
// read: root holds it in a write transaction, a database tool was killed in the middle of a write to
// it, or, in an install of the user's own, another program of the user's holds it. The start once
// ended, "The graphics driver "DirectX" chosen in the settings is not installed" (exit 20), and
// stored "DirectX" as the user's choice, so that every later start ended so. It says why it goes on
// without the store, starts on the install's own OpenGL driver and stores no choice for the user.
TEST(Desktop, AStartThatCannotReadTheMachinesStoreGoesOnWithTheInstallsDefaults) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a user of the system of its own, which only root can make";
  const systest::ScratchFolder scratch("talvo_unreadstore");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path home = scratch.path() / "home", install = scratch.path() / "install";
  const systest::ThrowawayUser user(home.string());
  ASSERT_TRUE(user.Made()) << "useradd could not make the test's user";
  const fs::path store = install / "machine-settings.db";
  enum class Unread { Locked, CutOff };
  const struct {
    const char* what;
    Unread unread;
    bool usersOwn;  // an install of the user's own: its store the user's alone
    std::string said;
  } cases[] = {
      {"root's write transaction", Unread::Locked, false, " is locked by another program, so TALVO starts"},
      {"a write cut off midway", Unread::CutOff, false, " cannot be read: a write of it was cut off midway"},
      {"another program of the owner's", Unread::Locked, true, " is locked by another program, so TALVO starts"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& folder : {home, install}) {
      fs::remove_all(folder);
      ASSERT_TRUE(fs::create_directory(folder));
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
    ASSERT_EQ(chown(home.c_str(), user.Uid(), user.Gid()), 0);
    fs::copy_file(fs::path(TALVO_BINARY_DIR) / "machine-settings.db", store);
    if (c.usersOwn) {
      ASSERT_EQ(chown(install.c_str(), user.Uid(), user.Gid()), 0);
      ASSERT_EQ(chown(store.c_str(), user.Uid(), user.Gid()), 0);
      ASSERT_EQ(chmod(store.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(chmod(store.c_str(), 0644), 0);
    }
    std::optional<systest::LockedStore> locked;
    if (c.unread == Unread::CutOff) {
      ASSERT_TRUE(systest::CutOffWrite(store.string()));
    } else {
      locked.emplace(store.string(), systest::LockedStore::Hold::Everything, c.usersOwn ? user.Uid() : uid_t(-1));
      ASSERT_TRUE(locked->Holding());
    }
    const dktest::UserStart start = dktest::StartAsUser(user.Uid(), user.Gid(), home, store.string());
    EXPECT_TRUE(start.shown) << start.said;
    EXPECT_EQ(start.exit, 0) << start.said;
    EXPECT_NE(start.said.find("The settings store " + store.string() + c.said), std::string::npos) << start.said;
    locked.reset();
    // Nothing the start made of the store it could not read is kept as the user's.
    testsupport::ScopedEnv env;
    env.Set("TALVO_USER_SETTINGS", (home / ".config/talvo3d/user-settings.db").string());
    std::string library;
    EXPECT_NE(platform::sys::ReadSettingText(platform::sys::SettingsRoot::CurrentUser, RU_REG_USER_KEY, "GLibrary",
                                             library),
              platform::sys::SettingsStatus::Ok)
        << library;
  }
}

// The owner of an install of their own whose folder a team may add names to (3775, its group another
// user's) starts TALVO while a member's journal stands beside the store; or the folder is closed to
// others now and the member's journal was left from before. The start once stopped there ("The
// graphics driver "DirectX" chosen in the settings is not installed"). It leaves the store and the
// journal as they are, says why it takes nothing from the store (naming who may add names, or the
// file and whose it is), and starts on the install's own defaults.
TEST(Desktop, AStoreOthersMayPutFilesBesideIsNotUsedAndTheStartSaysWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs users of the system of their own, which only root can make";
  const systest::ScratchFolder scratch("talvo_openstore");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path home = scratch.path() / "home", install = scratch.path() / "install";
  const systest::ThrowawayUser owner(home.string()), member((scratch.path() / "member").string());
  ASSERT_TRUE(owner.Made() && member.Made()) << "useradd could not make the test's users";
  const fs::path store = install / "machine-settings.db";
  const fs::path journal = store.string() + "-journal";
  const struct {
    const char* what;
    mode_t mode;  // of the install folder, whose group is the member's
    std::string said;
  } cases[] = {
      {"a team's folder", 03775,
       " is not used: other users may add names to the folder " + install.string() + ": the members of the group " +
           member.Name() + " (by its mode), so TALVO starts without the settings it holds"},
      {"a folder closed to others since", 0755,
       " is not used: " + journal.string() + " stands beside it and belongs to another user, " + member.Name()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const fs::path& folder : {home, install}) {
      fs::remove_all(folder);
      ASSERT_TRUE(fs::create_directory(folder));
      ASSERT_EQ(chown(folder.c_str(), owner.Uid(), owner.Gid()), 0);
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
    fs::copy_file(fs::path(TALVO_BINARY_DIR) / "machine-settings.db", store);
    ASSERT_EQ(chown(store.c_str(), owner.Uid(), owner.Gid()), 0);
    ASSERT_EQ(chmod(store.c_str(), 0600), 0);
    // The member's journal: another store's pages, which a roll-back would put in place of the owner's.
    {
      testsupport::ScopedEnv env;
      env.Set("TALVO_MACHINE_SETTINGS", (scratch.path() / "membersown.db").string());
      ASSERT_EQ(RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "Home", (scratch.path() / "member/").c_str()), 1);
    }
    ASSERT_TRUE(systest::PlantJournal(store.string(), (scratch.path() / "membersown.db").string()));
    ASSERT_EQ(chown(journal.c_str(), member.Uid(), member.Gid()), 0);
    ASSERT_EQ(chown(install.c_str(), owner.Uid(), member.Gid()), 0);
    ASSERT_EQ(chmod(install.c_str(), c.mode), 0);
    const std::string before = Bytes(store);
    const dktest::UserStart start = dktest::StartAsUser(owner.Uid(), owner.Gid(), home, store.string());
    EXPECT_TRUE(start.shown) << start.said;
    EXPECT_EQ(start.exit, 0) << start.said;
    EXPECT_NE(start.said.find("The settings store " + store.string() + c.said), std::string::npos) << start.said;
    EXPECT_TRUE(Bytes(store) == before) << "the store was changed";
    EXPECT_TRUE(fs::exists(journal));
    fs::remove(scratch.path() / "membersown.db");
  }
}

// A session that sets HOME empty starts TALVO in a folder the user may write. The error log went to
// .local/share/talvo3d/logs under that folder. It goes to the user's data folder in the home the
// account names, where the settings go, and nothing is made in the folder the start was made in.
TEST(Desktop, WithHomeEmptyTheErrorLogIsKeptInTheAccountsHomeNotInTheCurrentFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a user of the system of its own, which only root can make";
  const systest::ScratchFolder scratch("talvo_emptyhome");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path home = scratch.path() / "home", here = scratch.path() / "here";
  const systest::ThrowawayUser user(home.string());
  ASSERT_TRUE(user.Made()) << "useradd could not make the test's user";
  for (const fs::path& folder : {home, here}) {
    ASSERT_TRUE(fs::create_directory(folder));
    ASSERT_EQ(chown(folder.c_str(), user.Uid(), user.Gid()), 0);
  }
  const fs::path store = scratch.path() / "machine-settings.db";
  fs::copy_file(fs::path(TALVO_BINARY_DIR) / "machine-settings.db", store);
  ASSERT_EQ(chmod(store.c_str(), 0644), 0);
  const dktest::UserStart start = dktest::StartAsUser(user.Uid(), user.Gid(), home, store.string(), {}, "", here);
  EXPECT_TRUE(start.shown) << start.said;
  EXPECT_EQ(start.exit, 0) << start.said;
  const fs::path log = home / ".local/share/talvo3d/logs" / platform::sys::kErrorLogName;
  EXPECT_NE(Bytes(log).find("Logging system loaded"), std::string::npos) << log << " holds no entry of the start";
  for (const auto& made : fs::recursive_directory_iterator(here))
    ADD_FAILURE() << "made in the start's folder: " << made.path();
}

// An install whose bin or plugins folder a team may add names to (2775, its group another user's),
// opened to the team after the install: a member could put a program of theirs in place of
// bin/storepanel, which the desktop starts as its user at File > Save as..., or a plug-in in plugins,
// which it loads. The start once went on from them. It names the folder and who may add names there,
// and does not start; from closed folders it starts.
TEST(Desktop, AStartFromABinOrPluginsFolderOthersMayWriteInIsRefusedSayingWhy) {
  if (geteuid() != 0) GTEST_SKIP() << "needs users of the system of their own, which only root can make";
  const systest::ScratchFolder scratch("talvo_openbin");
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const fs::path home = scratch.path() / "home", install = scratch.path() / "install";
  const systest::ThrowawayUser user(home.string()), member((scratch.path() / "member").string());
  ASSERT_TRUE(user.Made() && member.Made()) << "useradd could not make the test's users";
  // The build installed as its install rules install it (root's, as a package's install is).
  const std::string installFailure = systest::InstallBuildInto(install, scratch.path() / "installing");
  ASSERT_EQ(installFailure, "");
  ASSERT_TRUE(fs::create_directory(home));
  ASSERT_EQ(chown(home.c_str(), user.Uid(), user.Gid()), 0);
  const fs::path real = fs::canonical(install);
  for (const char* opened : {"", "bin", "plugins"}) {
    SCOPED_TRACE(*opened ? opened : "no folder opened");
    const fs::path folder = real / opened;
    if (*opened) {
      ASSERT_EQ(chown(folder.c_str(), 0, member.Gid()), 0);
      ASSERT_EQ(chmod(folder.c_str(), 02775), 0);
    }
    const dktest::UserStart start = dktest::StartAsUser(user.Uid(), user.Gid(), home,
                                                        (install / "machine-settings.db").string(), install / "bin/talvo");
    if (*opened) {
      EXPECT_FALSE(start.shown) << start.said;
      EXPECT_NE(start.exit, 0) << start.said;
      EXPECT_NE(start.said.find("TALVO does not start: other users may add names to the folder " + folder.string() +
                                ": the members of the group " + member.Name() + " (by its mode)."),
                std::string::npos)
          << start.said;
      ASSERT_EQ(chown(folder.c_str(), 0, 0), 0);
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    } else {
      EXPECT_TRUE(start.shown) << start.said;
    }
  }
}

// Other programs keep a read transaction open on the settings stores: any user may read the
// machine's store of a per-user install (0644, in a home others may enter), and the user's own
// database tool may read theirs. The desktop starts all the same, and settings are written beside
// the readers; the start once ended, saying that the machine's store was locked.
TEST(Desktop, StoresOtherProgramsReadStopNeitherTheStartNorItsWrites) {
  using platform::sys::SettingsRoot;
  using Hold = systest::LockedStore::Hold;
  systest::LockedStore machine(platform::sys::SettingsFile(SettingsRoot::LocalMachine), Hold::Reads);
  systest::LockedStore user(platform::sys::SettingsFile(SettingsRoot::CurrentUser), Hold::Reads);
  ASSERT_TRUE(machine.Holding());
  ASSERT_TRUE(user.Holding());
  Desktop desktop("", false);
  EXPECT_TRUE(desktop.started);
  EXPECT_TRUE(desktop.seams.prompter.shown.empty()) << desktop.seams.prompter.shown[0].text;
  EXPECT_EQ(RUSetRegBuildNumber(480), 1);  // as the install's set-up writes the machine's store
  EXPECT_EQ(RUSetRegTitleTips(1), 1);
  unsigned stored = 0;
  EXPECT_TRUE(RUGetRegBuildNumber(&stored) && stored == 480);
}

// A start that finds the master role taken says so and ends, and leaves the master's temporary and
// undo files alone, whether or not the master has named itself in the channel yet (it reserves the
// role first and names itself once its window is up). In between, a losing start once ended
// without a word and deleted the files the master was making.
TEST(Desktop, AStartThatIsNotTheMasterSaysAWorldIsRunningAndLeavesTheMastersFiles) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "the master named itself" : "the master only reserved its role");
    Peer master;
    const std::string opened = master.Call("open " + dktest::ChannelName());
    ASSERT_TRUE(opened == "1" || opened == "2");
    ASSERT_EQ(master.Call("reserve"), "1");
    if (named) ASSERT_EQ(master.Call("setwin " + std::to_string(master.Pid())), "1");
    char request[RU_MAX_PATH + 1] = "", undo[RU_MAX_PATH + 1] = "";
    ASSERT_EQ(RSGetTempName(request), 1);
    ASSERT_EQ(RSGetRUDName(undo), 1);
    {
      Desktop desktop("", false);
      EXPECT_FALSE(desktop.started);
      const auto& shown = desktop.seams.prompter.shown;
      EXPECT_EQ(shown.size(), 1u);
      EXPECT_TRUE(!shown.empty() && shown[0].title == "TALVO Message" && shown[0].text == "A world is already running.");
    }
    EXPECT_TRUE(fs::exists(request));
    EXPECT_TRUE(fs::exists(undo));
    fs::remove(request);
    fs::remove(undo);
  }
}

// A lock folder that cannot be used, or a way to it that other users may change, ends the start
// with a box that names the folder at fault and says what the user can do about it, even where
// $XDG_RUNTIME_DIR names a folder of the user's own (a start of the user without it, from su or
// ssh, would lock elsewhere). The box once told the user to remove a folder that only the
// administrator can remove.
TEST(Desktop, AnUnusableLockFolderIsNamedWithWhatTheUserCanDo) {
  const struct {
    const char* what;
    bool needsRoot;
    void (*spoil)(const fs::path& folder);
    std::string advice;   // said
    std::string notSaid;  // advice the user could not follow here
    int above = 0;        // how far above the lock folder the folder at fault lies
  } cases[] = {
      {"a folder others may enter", false,
       [](const fs::path& folder) {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all);
       },
       "Make it yours alone (chmod 700 ", "administrator"},
      {"a link to a private folder", false,
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path() / "elsewhere");
         fs::create_directory_symlink(folder.parent_path() / "elsewhere", folder);
       },
       "Remove it", "administrator"},
      {"a folder of another user's", true,
       [](const fs::path& folder) {
         fs::create_directories(folder);
         fs::permissions(folder, fs::perms::owner_all);
         ASSERT_EQ(chown(folder.c_str(), geteuid() + 1, getegid()), 0);
       },
       "Ask the administrator to remove it", "Remove it"},
      {"a file on its way", false,
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path().parent_path());
         std::ofstream(folder.parent_path()) << "not a folder";
       },
       "cannot be made or opened (Not a directory)", "Remove it"},
      {"a folder on its way that others may write in", false,
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path().parent_path());
         fs::permissions(folder.parent_path().parent_path(), fs::perms::all);
       },
       "may be changed by other users.\n\nLet only yourself write in it (chmod go-w ", "Remove it", 2},
      {"a folder on its way of another user's", true,
       [](const fs::path& folder) {
         fs::create_directories(folder.parent_path());
         ASSERT_EQ(chown(folder.parent_path().c_str(), geteuid() + 1, getegid()), 0);
       },
       "belongs to another user.\n\nAsk the administrator", "chmod", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsRoot && geteuid() != 0) continue;  // only root gives a folder away
    const fs::path home = dktest::FreshFolder("lockhome"), runtime = dktest::FreshFolder("runtime");
    fs::permissions(runtime, fs::perms::owner_all);
    const fs::path folder = systest::LockFolderIn(home);
    c.spoil(folder);
    testsupport::ScopedEnv env;
    env.Set("TALVO_LOCK_HOME", home.string());
    env.Set("XDG_RUNTIME_DIR", runtime.string());
    Desktop desktop("", false);
    EXPECT_FALSE(desktop.started);
    EXPECT_EQ(desktop.seams.prompter.shown.size(), 1u);
    if (desktop.seams.prompter.shown.empty()) continue;
    const std::string& said = desktop.seams.prompter.shown[0].text;
    fs::path atFault = folder;
    for (int up = 0; up < c.above; ++up) atFault = atFault.parent_path();
    const std::string named = c.above ? "the folder " + atFault.string() + ", on the way to the folder " +
                                            folder.string() + " where TALVO keeps its lock files,"
                                      : "the folder " + folder.string() + ", where TALVO keeps its lock files,";
    EXPECT_NE(said.find(named), std::string::npos) << said;
    EXPECT_NE(said.find(c.advice), std::string::npos) << said;
    EXPECT_EQ(said.find(c.notSaid), std::string::npos) << said;
    EXPECT_TRUE(fs::is_empty(runtime));
  }
}

// The user's cache folder is a link of the user's into another user's folder: the box names that
// link for the user to remove. It once sent the user to the administrator, who had nothing to mend.
TEST(Desktop, ALinkOfTheUsersIntoAnotherUsersFolderIsNamedForTheUserToRemove) {
  if (geteuid() != 0) GTEST_SKIP() << "needs a user of the system of its own, which only root can make";
  const fs::path home = dktest::FreshFolder("linkhome"), theirs = dktest::FreshFolder("theirs");
  const systest::ThrowawayUser other(theirs.string());
  ASSERT_TRUE(other.Made()) << "useradd could not make the test's user";
  ASSERT_EQ(chown(theirs.c_str(), other.Uid(), other.Gid()), 0);
  fs::create_directory_symlink(theirs, home / ".cache");
  testsupport::ScopedEnv env;
  env.Set("TALVO_LOCK_HOME", home.string());
  Desktop desktop("", false);
  EXPECT_FALSE(desktop.started);
  ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
  const std::string& said = desktop.seams.prompter.shown[0].text;
  EXPECT_NE(said.find("the folder " + fs::canonical(theirs).string() + ", on the way to the folder " +
                      systest::LockFolderIn(home).string() +
                      " where TALVO keeps its lock files, belongs to another user"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("The link " + (fs::canonical(home) / ".cache").string() + " leads there: remove that link"),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("administrator"), std::string::npos) << said;
  EXPECT_TRUE(fs::is_empty(theirs));
}

// Without a display (Qt's off-screen platform) no box reaches anyone: a start that cannot be the
// master, or whose lock folder cannot be used, once waited for ever on a box nobody saw and said
// nothing. It says why on stderr and ends at once.
TEST(Desktop, WithoutADisplayARefusedStartSaysWhyOnStderrAndEnds) {
  using Cause = testsupport::RefusedStart::Cause;
  const struct {
    Cause cause;
    std::string said;
  } cases[] = {{Cause::WorldRunning, "A world is already running."},
               {Cause::LockFolderALink, "TALVO cannot start: the folder "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const testsupport::RefusedStart refused(c.cause, dktest::ChannelName(), dktest::FreshFolder("refused"));
    ASSERT_TRUE(refused.Ready());
    platform::ui::TestSeams seams;
    seams.prompter.reachesUser = false;
    CTalvoApp app(DKOptions{"", 320, 240});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(app.InitInstance());
    const std::string said = testing::internal::GetCapturedStderr();
    app.ExitInstance();
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(seams.prompter.shown.size(), 0u);
  }
}

// An upgrade of the install killed midway (SIGKILL to the unpacker) left old and new files mixed,
// and the desktop ran on that mix until an installer run happened to put it back. Its start now
// puts the old files back and says so, then starts as ever.
TEST(Desktop, AnUpgradeKilledMidwayIsPutBackAndSaidAtStart) {
  const fs::path home = dktest::Home();
  const fs::path upgrade = dktest::FreshFolder("upgrade");
  fs::create_directories(upgrade / "extra");
  std::ofstream(upgrade / "extra/notes.txt") << "new notes";
  std::ofstream(upgrade / "extra/added.txt") << "added";
  const std::string archive = (dktest::Scratch() / "upgrade.eia").string();
  std::string why;
  ASSERT_TRUE(setup::WriteArchive(upgrade.string(), archive, &why)) << why;
  fs::create_directories(home / "extra");
  std::ofstream(home / "extra/notes.txt") << "old notes";

  // Killed on its end record (the fourth), with every file of the upgrade in place.
  ASSERT_TRUE(unpacktest::UnpackKilledAt(archive, home.string() + "/", home.string(), 4));
  ASSERT_TRUE(fs::exists(home / "extra/added.txt"));  // the mix the kill left

  {
    Desktop desktop("", false);
    EXPECT_TRUE(desktop.started);
    ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
    EXPECT_NE(desktop.seams.prompter.shown[0].text.find("was interrupted before it ended"), std::string::npos)
        << desktop.seams.prompter.shown[0].text;
  }
  std::ifstream notes(home / "extra/notes.txt");
  std::string text;
  std::getline(notes, text);
  EXPECT_EQ(text, "old notes");
  EXPECT_FALSE(fs::exists(home / "extra/added.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(home / "extra"), fs::directory_iterator()), 1);
  Desktop again("", false);  // nothing more to say
  EXPECT_TRUE(again.seams.prompter.shown.empty());
  fs::remove_all(home / "extra");
}

// Under the journal's name in the install, a pipe held the start for ever (deaf to SIGTERM), and
// anything else that is no journal ended it with "Run the installer again", which failed the same
// way. The start now names the thing, says what to do, and starts as ever once it is gone.
TEST(Desktop, WhatIsNoJournalInTheInstallIsNamedWithTheWayOn) {
  const std::string journal = setup::JournalPath(dktest::Home().string());
  const std::function<void()> makes[] = {
      [&] { ASSERT_EQ(mkfifo(journal.c_str(), 0600), 0); },
      [&] { std::ofstream(journal) << "not a journal\n"; },
  };
  for (const auto& make : makes) {
    make();
    systest::ExpectTurnedAwayPromptly({"no journal", journal}, [&] {
      Desktop desktop("", false);
      const auto& shown = desktop.seams.prompter.shown;
      return !desktop.started && shown.size() == 1 &&
             shown[0].text.find(journal + " is not the journal") != std::string::npos &&
             shown[0].text.find("Move it out of the folder or delete it, then start TALVO again.") != std::string::npos;
    });
    EXPECT_TRUE(fs::exists(fs::symlink_status(journal)));
    fs::remove(journal);
  }
  Desktop desktop("", false);
  EXPECT_TRUE(desktop.started);
  EXPECT_TRUE(desktop.seams.prompter.shown.empty());
}

TEST(Desktop, AnUnusableWorldArgumentFallsBackToTheDefaultWorld) {
  const fs::path folder = dktest::FreshFolder("arguments");
  const std::string text = (folder / "notes.txt").string();
  std::ofstream(text) << "not a world";
  const struct {
    std::string argument;
    std::string command;
  } cases[] = {
      {(folder / "missing.rwq").string(), ""},
      {(folder / "missing.rwq").string() + ",GOTO hall", "GOTO hall"},
      {text + ",GOTO hall,more", "GOTO hall"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    Desktop desktop(c.argument, false);
    ASSERT_TRUE(desktop.started);
    // The engine takes the command on the world's first tick.
    char command[RD_TEXT] = "";
    desktop.app.Display()->RDGetExternalCommand(command, sizeof command);
    EXPECT_EQ(command, c.command);
    desktop.StartWorld();
    EXPECT_EQ(desktop.app.Display()->RDGetLoadType(), 1);
    EXPECT_EQ(fs::canonical(WorldName(*desktop.app.Display())), fs::canonical(dktest::DefaultWorld()));
  }
}

// A world given at start that cannot be loaded (a damaged file, one cut short) is named in a
// notice with its cause, and the default world starts in its place, which the notice says, with
// that the file was left as it was; the world goes on running.
TEST(Desktop, ADamagedWorldArgumentIsNamedAndTheDefaultWorldStarts) {
  const fs::path folder = dktest::FreshFolder("damaged");
  const std::string good = Bytes(dktest::DefaultWorld());
  const fs::path garbage = folder / "garbage.rwq", cut = folder / "cut.rwq";
  std::ofstream(garbage, std::ios::binary) << kGarbageWorld;
  std::ofstream(cut, std::ios::binary) << good.substr(0, good.find("[TCES]") - 40);
  for (const fs::path& world : {garbage, cut}) {
    SCOPED_TRACE(world.string());
    Desktop desktop(world.string());
    ASSERT_TRUE(desktop.started);
    EXPECT_EQ(desktop.app.Display()->RDGetLoadType(), 1);
    EXPECT_EQ(fs::canonical(WorldName(*desktop.app.Display())), fs::canonical(dktest::DefaultWorld()));
    const std::vector<std::string> notices = desktop.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(world.string()), std::string::npos) << notices[0];
    char installed[RU_MAX_PATH + 1] = "";
    ASSERT_TRUE(RSGetDefaultWorld(installed));
    const std::string opened = std::string("It was left as it was. TALVO's default world ") + installed;
    EXPECT_NE(notices[0].find(opened + " opened in its place."), std::string::npos) << notices[0];
    int type = -1;
    desktop.app.Info()->RIGetInfoType(&type);
    EXPECT_EQ(type, 0);  // nothing fatal pending
    desktop.Ticks(2);
    EXPECT_EQ(desktop.Notices().size(), 1u);
  }
}

// A world file that lists the user a second time (an item's id damaged from 20 to 00) starts with
// the first, here the hall's floor; a notice says so at once, naming the record left out and the
// one that stands in its place, before the world runs.
TEST(Desktop, AFigureLeftOutOfTheStartWorldIsNamedInANotice) {
  const fs::path folder = dktest::FreshFolder("figuretwice");
  const fs::path mine = dktest::CopyDefaultWorld(folder);
  std::string bytes = Bytes(mine);
  const std::size_t id = bytes.rfind("[ITI][2]20", bytes.find("[Hall] Floor"));
  ASSERT_NE(id, std::string::npos);
  bytes[id + 8] = '0';
  std::ofstream(mine, std::ios::binary | std::ios::trunc) << bytes;
  Desktop desktop(mine.string());
  ASSERT_TRUE(desktop.started);
  EXPECT_EQ(fs::canonical(WorldName(*desktop.app.Display())), fs::canonical(mine));
  const std::vector<std::string> notices = desktop.Notices();
  ASSERT_EQ(notices.size(), 1u);
  // The titles take what room the world's path leaves them (a long TMPDIR cuts them shorter).
  EXPECT_NE(notices[0].find("Left out: \" You"), std::string::npos) << notices[0];
  EXPECT_NE(notices[0].find("; standing: \"[Hall]"), std::string::npos) << notices[0];
  desktop.Ticks(2);
  EXPECT_EQ(desktop.Notices().size(), 1u);
}

// A world file damaged so that whole records are gone (a stray byte before an item's opener, a cut
// between two records, the world block alone) is named in a notice with what is missing, and the
// next world starts in its place: given as the argument, the user's desktop world; as the user's
// desktop world, the install's default. No save writes over the damaged file: with autosave on,
// closing saves the world that ran, where it came from.
TEST(Desktop, AWorldWithRecordsMissingIsNamedAndNoSaveWritesOverIt) {
  const fs::path folder = dktest::FreshFolder("recordsmissing");
  const fs::path mine = dktest::CopyDefaultWorld(folder);
  const fs::path image = fs::path(mine).replace_extension(".bmp");
  const std::string good = Bytes(mine);
  const struct {
    const char* name;
    std::string bytes;
    bool argument;  // given as the argument (autosave on), else the user's desktop world
  } cases[] = {
      {"a NUL before an item, as the argument", std::string(good).insert(good.find("[ITEM]"), 1, '\0'), true},
      {"cut at a record boundary, as the argument", good.substr(0, good.rfind("\r\n[ITEM]")), true},
      {"the world block alone, as the user's desktop world", good.substr(0, good.find("[LROW]") + 8), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path damaged = folder / "damaged.rwq";
    std::ofstream(damaged, std::ios::binary) << c.bytes;
    RSSetUserDesktop(c.argument ? mine.c_str() : damaged.c_str());
    RUSetRegAutosave(c.argument ? 1 : 0);  // never over the build's own default world
    fs::remove(image);
    {
      Desktop desktop(c.argument ? damaged.string() : "");
      ASSERT_TRUE(desktop.started);
      EXPECT_EQ(desktop.app.Display()->RDGetLoadType(), 1);
      EXPECT_EQ(fs::canonical(WorldName(*desktop.app.Display())),
                fs::canonical(c.argument ? mine : dktest::DefaultWorld()));
      const std::vector<std::string> notices = desktop.Notices();
      EXPECT_EQ(notices.size(), 1u);
      const std::string said = notices.empty() ? "" : notices[0];
      EXPECT_NE(said.find(damaged.string() + ": the file is damaged: "), std::string::npos) << said;
    }
    EXPECT_TRUE(Bytes(damaged) == c.bytes) << "a save wrote over the damaged file";
    EXPECT_EQ(fs::exists(image), c.argument) << "the world that ran is saved where it came from";
  }
  RUSetRegAutosave(0);
  RSSetUserDesktop("");
}

// A world whose statement files are a device and a pipe: the desktop shows the world at once, its
// statements taken as unreadable. In a child bounded in time and memory, so that a load that blocks
// or reads for ever fails the test rather than holding it up.
TEST(Desktop, AWorldNamingADeviceOrAPipeForStatementsShowsAtOnce) {
  const fs::path folder = dktest::FreshFolder("notafile");
  const fs::path world = dktest::CopyDefaultWorld(folder);
  const fs::path pipe = folder / "user.rvc";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string text;
  {
    std::ifstream in(world, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto name = [&](const std::string& tag, const std::string& path) {
    const std::string empty = tag + "[0]";
    const size_t at = text.find(empty);
    ASSERT_NE(at, std::string::npos) << tag;
    text.replace(at, empty.size(), tag + "[" + std::to_string(path.size()) + "]" + path);
  };
  name("[UEF]", pipe.string());
  name("[RVC]", "/dev/zero");
  std::ofstream(world, std::ios::binary | std::ios::trunc) << text;

  systest::ExpectTurnedAwayPromptly({"a pipe and a device as statements", world.string()}, [&] {
    Desktop desktop(world.string());
    const QImage& frame = desktop.app.View()->LastFrame();
    return desktop.started && desktop.app.Display()->RDGetLoadType() == 1 &&
           fs::equivalent(WorldName(*desktop.app.Display()), world) && !frame.isNull() &&
           (frame.pixel(frame.width() / 2, frame.height() / 2) & 0xFFFFFF) != 0u;
  });
}

TEST(Desktop, AKeyHeldDownWalksTheUserForward) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CTalvoView* view = desktop.app.View();
  desktop.app.SetViewFocus(true);
  desktop.Ticks(2);
  const QImage before = view->LastFrame();
  const D3DVECTOR from = UserPosition();

  QTest::keyPress(view, Qt::Key_Up);
  desktop.Ticks(10);
  QTest::keyRelease(view, Qt::Key_Up);
  const D3DVECTOR to = UserPosition();
  EXPECT_GT(std::abs(to.x - from.x) + std::abs(to.z - from.z), 0.05f);
  EXPECT_NE(view->LastFrame(), before);
}

TEST(Desktop, ARightClickOpensTheMainMenuAndRestartsTheTimer) {
  RUSetRegMainTimer(40);
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CTalvoView* view = desktop.app.View();
  ASSERT_TRUE(view->TimerRunning());
  desktop.app.MainFrame()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(desktop.app.MainFrame()));

  QString title;
  bool timerDuringMenu = true;
  QTimer watch;  // looks for the menu while it is tracked, then closes it
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    if (!menu->actions().isEmpty()) title = menu->actions().first()->text();
    timerDuringMenu = view->TimerRunning();
    menu->close();
  });
  watch.start(5);
  const QPointF at(100, 80);
  QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::RightButton, Qt::RightButton,
                    Qt::ShiftModifier);
  QApplication::sendEvent(view, &press);
  EXPECT_EQ(title, QStringLiteral("   Main menu"));
  EXPECT_EQ(desktop.app.ContextMenuId(), 139);
  EXPECT_FALSE(timerDuringMenu);  // no tick while a menu is open
  EXPECT_TRUE(view->TimerRunning());
  EXPECT_EQ(view->TimerInterval(), 40u);
  RUSetRegMainTimer(0);
}

// The engine changes the tick interval while the world runs; the program follows.
TEST(Desktop, TheTimerFollowsTheEnginesInterval) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CTalvoView* view = desktop.app.View();
  EXPECT_FALSE(view->TimerRunning());  // "MainTimer" missing: idle ticks
  EXPECT_TRUE(view->IdleGateAllowsTick());
  desktop.app.Display()->RDSetOnTimerStatus(30);
  EXPECT_FALSE(view->IdleGateAllowsTick());
  EXPECT_TRUE(view->TimerRunning());
  EXPECT_EQ(view->TimerInterval(), 30u);
  EXPECT_FALSE(view->IdleGateAllowsTick());  // the timer drives now
}

// A display change reloads the world from a save of its own; when the reload cannot load that save
// (here the render library the user chose meanwhile does not start), the program ends. The world as
// it ran, with what the session changed (the user walked), is kept as a world file of the user's own,
// which the box names: "<world> as it ran.rwq" beside the world, the next number when that name is
// taken, in the documents folder for the install's world; the box says too that the world's own
// file lacks the walk, and why the reload could not finish. The next start leaves every one of
// them, and one opens as the world it holds.
TEST(Desktop, AWorldAReloadCouldNotLoadIsKeptWhereTheBoxSaysAndTheNextStartLeavesIt) {
  const dktest::OwnInstallWorlds install;
  RSSetUserDesktop("");
  const fs::path documents = dktest::FreshFolder("documents");
  const fs::path userDirs = dktest::Scratch() / "config" / "user-dirs.dirs";
  fs::create_directories(userDirs.parent_path());
  std::ofstream(userDirs) << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("keptsession"));
  const fs::path folder = world.parent_path();
  // Walks the user, changes the display under the running world with another render library
  // chosen, and lets the tick reload; the stop box that ends the program, and where the user stood.
  const auto failedReload = [](const std::string& argument, D3DVECTOR* stood) {
    Desktop desktop(argument);
    EXPECT_TRUE(desktop.started);
    CTalvoView* view = desktop.app.View();
    desktop.app.SetViewFocus(true);
    const D3DVECTOR from = UserPosition();
    QTest::keyPress(view, Qt::Key_Up);
    desktop.Ticks(10);
    QTest::keyRelease(view, Qt::Key_Up);
    *stood = UserPosition();
    EXPECT_GT(std::abs(stood->x - from.x) + std::abs(stood->z - from.z), 0.05f);
    RUSetRegGraphics("No such library");
    CRDisplay& display = *desktop.app.Display();
    int width = 0, height = 0;
    display.RDGetMostRecentScreen(&width, &height);
    display.RDSetMostRecentScreen(width + 1, height);
    desktop.Ticks(1);
    RUSetRegGraphics("OpenGL");
    std::string stop;
    for (const auto& box : desktop.seams.prompter.shown)
      if ((box.style & platform::ui::MB_ICONMASK) == platform::ui::MB_ICONSTOP) stop = box.text;
    return stop;
  };
  // The box says where, that the world's own file lacks the walk, and why the reload could not
  // finish (a long TMPDIR cuts the end).
  const auto expectKeptAs = [](const std::string& box, const fs::path& kept) {
    const std::string said = "The world as it ran is saved in " + kept.string() +
                             ". desktop480.rwq lacks what changed since it was last saved. The graphics driver "
                             "\"No such library\" chosen in the settings is not installed.";
    EXPECT_NE(box.find(said.substr(0, CTalvoInfo::kMostComment)), std::string::npos) << box;
    EXPECT_TRUE(fs::is_regular_file(kept)) << kept;
  };
  D3DVECTOR stood{}, ignored{};
  const fs::path first = folder / "desktop480 as it ran.rwq";
  expectKeptAs(failedReload(world.string(), &stood), first);
  const std::string firstBytes = Bytes(first);
  expectKeptAs(failedReload(world.string(), &ignored), folder / "desktop480 as it ran 2.rwq");
  EXPECT_EQ(Bytes(first), firstBytes) << "nothing is written over";
  expectKeptAs(failedReload("", &ignored), documents / "desktop480 as it ran.rwq");

  Desktop next(first.string());
  ASSERT_TRUE(next.started);
  EXPECT_EQ(WorldName(*next.app.Display()), first.string());
  const D3DVECTOR at = UserPosition();
  EXPECT_NEAR(at.x, stood.x, 0.01f);
  EXPECT_NEAR(at.z, stood.z, 0.01f);
  for (const fs::path& kept : {first, folder / "desktop480 as it ran 2.rwq", documents / "desktop480 as it ran.rwq"})
    EXPECT_TRUE(fs::exists(kept)) << kept;
  fs::remove(userDirs);
}

TEST(Desktop, AFatalEngineMessageEndsTheProgramWithCode20) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  desktop.app.Info()->RISetInfoType(8);
  EXPECT_EQ(desktop.app.OnIdle(2), 0);
  desktop.app.MainFrame()->CloseDocument();
  EXPECT_EQ(desktop.app.ExitInstance(), 20);
}

// The install's default world damaged, with no world of the user's to start on: nothing is left to
// open, so the program ends with 20, but only after the user was told in a box that waits for OK,
// and on stderr, what is wrong, which file, and how to get the shipped one back. Without a display
// the box is left out.
TEST(Desktop, AWorldThatCannotStartEndsAfterABoxNamingTheFileAndTheWayBack) {
  const dktest::OwnInstallWorlds install;
  std::ofstream(install.world, std::ios::binary | std::ios::trunc) << kGarbageWorld;
  RSSetUserDesktop("");
  char installed[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(RSGetDefaultWorld(installed));
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "a display" : "no display");
    Desktop desktop("", false);
    ASSERT_TRUE(desktop.started);
    desktop.seams.prompter.reachesUser = display;
    // The load's panel on the window, as the load paints it, and left there when the load fails.
    const auto splashLayers = [&] {
      const QList<QWidget*> children = desktop.app.MainFrame()->findChildren<QWidget*>();
      return std::count_if(children.begin(), children.end(),
                           [](QWidget* child) { return dynamic_cast<platform::ui::SplashLayer*>(child) != nullptr; });
    };
    ASSERT_NE(platform::ui::SplashLayer::Over(desktop.app.MainFrame()), nullptr);
    ASSERT_EQ(splashLayers(), 1);
    testing::internal::CaptureStderr();
    desktop.StartWorld();  // the start that fails is told at once
    EXPECT_EQ(desktop.app.OnIdle(2), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(installed), std::string::npos) << said;
    EXPECT_NE(said.find("install TALVO again"), std::string::npos) << said;
    EXPECT_EQ(desktop.Notices(), std::vector<std::string>{});  // no window of another program to vanish
    if (display) {
      ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
      const auto& box = desktop.seams.prompter.shown[0];
      EXPECT_NE(box.text.find(installed), std::string::npos) << box.text;
      EXPECT_NE(box.text.find("install TALVO again"), std::string::npos) << box.text;
      // The headline, the cause (the file) as a paragraph and a sentence of its own, then the end.
      EXPECT_EQ(box.text.rfind(std::string("The file holds a tag that is not known here.\n\n") + installed, 0), 0u)
          << box.text;
      EXPECT_NE(box.text.find(".\n\nTALVO cannot go on and will close."), std::string::npos) << box.text;
      // No load's panel stands behind the box as if the load went on.
      EXPECT_EQ(splashLayers(), 0);
      EXPECT_EQ(box.style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONSTOP);
      EXPECT_EQ(box.parent, desktop.app.MainFrame());
    } else {
      EXPECT_TRUE(desktop.seams.prompter.shown.empty());
    }
    desktop.app.MainFrame()->CloseDocument();
    EXPECT_EQ(desktop.app.ExitInstance(), 20);
  }
}

// The user's own world gone, or damaged, and the install's default world damaged as well: each is
// told in turn, the user's in a notice that says it was left as it was, then the end in a box.
TEST(Desktop, TheUsersWorldIsToldBeforeTheEndWhenTheDefaultWorldFailsToo) {
  const dktest::OwnInstallWorlds install;
  std::ofstream(install.world, std::ios::binary | std::ios::trunc) << kGarbageWorld;
  const fs::path folder = dktest::FreshFolder("ownworld");
  const fs::path damaged = folder / "mine.rwq", gone = folder / "gone.rwq";
  std::ofstream(damaged, std::ios::binary) << kGarbageWorld;
  const struct {
    fs::path world;
    const char* said;
    bool kept;  // a file there to be left as it was
  } cases[] = {{damaged, "The file holds a tag that is not known here.", true},
               {gone, "The world TALVO starts with was not found.", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.world.string());
    RSSetUserDesktop(c.world.c_str());
    Desktop desktop("", false);
    ASSERT_TRUE(desktop.started);
    testing::internal::CaptureStderr();
    desktop.StartWorld();
    testing::internal::GetCapturedStderr();
    const std::vector<std::string> notices = desktop.Notices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(c.world.string()), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find(c.said), std::string::npos) << notices[0];
    EXPECT_EQ(notices[0].find("It was left as it was.") != std::string::npos, c.kept) << notices[0];
    EXPECT_EQ(notices[0].find("in its place"), std::string::npos) << notices[0];  // nothing opened
    EXPECT_EQ(desktop.seams.prompter.shown.size(), 1u);
    EXPECT_EQ(desktop.app.OnIdle(2), 0);
    desktop.app.MainFrame()->CloseDocument();
    EXPECT_EQ(desktop.app.ExitInstance(), 20);
  }
  RSSetUserDesktop("");
}

// Closing the window ends the world at once; a tick or idle call already due in the same pass of
// the event loop must not find the world gone and report "There is no world to run."
TEST(Desktop, TicksDueAfterTheWindowClosedShowNoNotice) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  desktop.ForgetStarts();
  desktop.app.MainFrame()->CloseDocument();
  EXPECT_EQ(desktop.app.OnIdle(5), 0);
  EXPECT_EQ(desktop.app.RunTick(), 0);
  EXPECT_EQ(desktop.Notices(), std::vector<std::string>{});
  EXPECT_EQ(desktop.app.ExitInstance(), 0);
}

// A start that fails is told at once. A repaint before the next idle call (the window mapped late,
// on a busy machine) finds no world and clears the engine's report: the end then said only "There
// is no world to run.", not why the start failed.
TEST(Desktop, AStartThatFailsIsToldBeforeARepaintCanClearWhy) {
  RUSetRegGraphics("No such library");
  Desktop desktop("", false);
  ASSERT_TRUE(desktop.started);
  testing::internal::CaptureStderr();
  desktop.StartWorld();
  desktop.app.View()->repaint();
  desktop.app.OnIdle(2);
  testing::internal::GetCapturedStderr();
  RUSetRegGraphics("OpenGL");
  ASSERT_EQ(desktop.seams.prompter.shown.size(), 1u);
  const std::string told = desktop.seams.prompter.shown[0].text;
  EXPECT_NE(told.find("The render driver could not be loaded."), std::string::npos) << told;
  desktop.app.MainFrame()->CloseDocument();
  EXPECT_EQ(desktop.app.ExitInstance(), 20);
}

// The error log the user reads ends with the desktop's close, in words of this program.
TEST(Desktop, TheErrorLogsLastEntrySaysTheDesktopEnded) {
  const std::string log = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs) + "/TalvoErr.txt";
  std::error_code none;
  const auto logged = fs::file_size(log, none);
  {
    Desktop desktop;
    ASSERT_TRUE(desktop.started);
    desktop.app.MainFrame()->CloseDocument();
    EXPECT_EQ(desktop.app.ExitInstance(), 0);
  }
  std::ifstream in(log, std::ios::binary);
  in.seekg(static_cast<std::streamoff>(none ? 0 : logged));
  const std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t closed = added.rfind("MESSAGE: XM99: Logging system closed.");
  ASSERT_NE(closed, std::string::npos) << added;
  const std::string entry = added.substr(closed);
  EXPECT_NE(entry.find("COMMENT: "), std::string::npos) << entry;
  EXPECT_NE(entry.find("The desktop program has ended."), std::string::npos) << entry;
  EXPECT_EQ(entry.find("CWinApp"), std::string::npos) << entry;
}

// A box of the engine (a failed open says why) over the full-screen desktop: it stands over the
// desktop's window, and closing it leaves the desktop running.
TEST(Desktop, ClosingAMessageBoxLeavesTheFullScreenDesktopRunning) {
  platform::ui::Prompter* realBoxes = platform::ui::CurrentSeams().prompter;
  Desktop desktop("", false, /*fullScreen=*/true);
  ASSERT_TRUE(desktop.started);
  platform::ui::ScopedSeams boxes(platform::ui::Seams{.prompter = realBoxes});
  QWidget* owner = nullptr;
  QTimer closer;  // the user closes the box as soon as it shows
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      owner = box->parentWidget();
      box->close();
    }
  });
  closer.start(5);
  EventCounter quits(qApp, QEvent::Quit);
  QTimer::singleShot(0, [] {
    RUGetGuiHooks().showMessage("TALVO Message", "The program or document was not found.");
    QTimer::singleShot(0, [] { QCoreApplication::exit(42); });  // only now does the test end it
  });
  EXPECT_EQ(QApplication::exec(), 42);
  EXPECT_EQ(quits.count, 0);
  EXPECT_EQ(owner, desktop.app.MainFrame());
  EXPECT_TRUE(desktop.app.MainFrame()->isVisible());
}

// SIGTERM (how the set-up program stops a running desktop) closes the window: the world is saved
// when autosave is on, and the program exits 0.
TEST(Desktop, SigtermSavesTheWorldAndExitsZero) {
  const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("autosave"));
  const fs::path image = fs::path(world).replace_extension(".bmp");
  RUSetRegAutosave(1);
  platform::ui::TestSeams seams;
  CTalvoApp app(DKOptions{world.string(), 320, 240});
  QTimer watch;
  bool signalled = false;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (!signalled && app.Display() && app.Display()->RDGetLoadType() == 1) {
      // A change made in design mode that only a save keeps.
      app.Display()->RDSetDesignMode(1);
      signalled = true;
      raise(SIGTERM);
    }
  });
  watch.start(5);
  const int code = app.Run();
  RUSetRegAutosave(0);
  EXPECT_TRUE(signalled);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(fs::exists(image));  // a save writes the world's picture beside it
  for (const auto& entry : fs::directory_iterator(world.parent_path())) EXPECT_NE(entry.path().extension(), ".wsv");
}

// A world restored over the running one in place (as `cp older.rwq mine.rwq` writes it) is what the
// end's autosave keeps beside the world as "<name>~", and the user is told; it is not recorded as
// the copy the program keeps there, so no later session's save and no removal of the package takes
// it (they ask the same record), while the copy of a world unwritten since its load is.
TEST(Desktop, AWorldRestoredOverTheRunningOneIsKeptAndNeverTakenForTheProgramsCopy) {
  RUSetRegAutosave(1);
  for (const bool restore : {false, true}) {
    SCOPED_TRACE(restore ? "a world restored over it" : "the world as loaded");
    const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder(restore ? "restored" : "unwritten"));
    std::string older;
    {
      std::ifstream in(world, std::ios::binary);
      older.assign(std::istreambuf_iterator<char>(in), {});
    }
    older += "\r\n";  // an older version of the world, written into the same file
    platform::ui::TestSeams seams;
    CTalvoApp app(DKOptions{world.string(), 320, 240});
    QTimer watch;
    bool signalled = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (signalled || !app.Display() || app.Display()->RDGetLoadType() != 1) return;
      if (restore) std::ofstream(world, std::ios::binary | std::ios::trunc) << older;
      app.Display()->RDSetDesignMode(1);  // a change that only a save keeps
      signalled = true;
      raise(SIGTERM);
    });
    watch.start(5);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(signalled);
    std::ifstream in(world.string() + "~", std::ios::binary);
    const std::string copy(std::istreambuf_iterator<char>(in), {});
    const auto folder = platform::sys::HeldFolder::Open(world.parent_path().string());
    ASSERT_TRUE(folder);
    const bool programs = corekit::ProgramsCopyBeside({folder, world.filename().string()}).has_value();
    if (restore) {
      EXPECT_EQ(copy, older) << "the world restored is kept beside it";
      EXPECT_FALSE(programs) << "the world restored is taken for the copy the program keeps, which any later save replaces";
    } else {
      EXPECT_TRUE(programs) << "the copy of the world as loaded is the program's";
    }
  }
  RUSetRegAutosave(0);
}

// SIGTERM while a box is open inside a call of the world (the film's compression options, which
// the driver asks for as a film starts) ends the program the ordinary way: the box is cancelled,
// the call returns, and then the window closes and the program exits 0.
TEST(Desktop, SigtermWhileTheFilmsCompressionBoxIsOpenExitsZero) {
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "AVIOptions", "");  // no options kept: the box asks
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;
  std::string box;
  runs.Then([&box](platform::ui::Driver& open) {
    box = open.Title();
    raise(SIGTERM);
    open.Settle();  // the event loop takes the signal while the box is open
  });
  CTalvoApp app(DKOptions{"", 320, 240});
  const std::string film = (dktest::FreshFolder("film") / "take").string();
  bool filmStarted = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (filmStarted || !app.Display() || app.Display()->RDGetLoadType() != 1) return;
    filmStarted = true;
    RAPStartAVIFromSettings(film.c_str(), 10, 50, 64, 48, 320, 240, 100, 0, 0);
  });
  watch.start(5);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(filmStarted);
  EXPECT_EQ(box, "Video Compression");
  EXPECT_TRUE(runs.LeftOpen().empty());  // cancelled by the signal, not left for the harness
}

// A film whose file cannot be made (for a new user, the install's media folder; here a folder that
// is a file) ends as it starts, whatever draws the window next (a repaint before any tick): the
// world is not left in film mode, Start Recording is enabled again and Stop Recording not, the
// timer runs at the desktop's interval again, and the box says why, once. With no film options
// kept, the options box waits for the user first while the desktop ticks and repaints.
namespace {

void ExpectABlockedFilmToLeaveNoFilmMode(bool optionsAsked) {
  RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "AVIOptions", optionsAsked ? "" : "raw");
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  const unsigned interval = desktop.app.Display()->RDGetOnTimerStatus();
  const fs::path blocked = dktest::FreshFolder("film-blocked") / "plain";
  std::ofstream(blocked) << "a file, not a folder";
  platform::ui::ScriptedRuns runs;
  std::string optionsBox;
  if (optionsAsked)
    runs.Then([&](platform::ui::Driver& box) {
      optionsBox = box.Title();
      desktop.Ticks(3);
      RAPReDraw();
      box.Click(platform::ui::IDOK);
    });
  CItemProp answer;
  answer.IPInitialise();
  RUSafeStrncpy(answer.target, (blocked / "FilmFootage.avi").c_str(), RU_MAX_PATH);
  answer.shapeType = 100;      // frame limit
  answer.forceReload = 5;      // tick interval while filming
  answer.function = 0;         // one film, no splits
  answer.footprintDetail = 0;  // numbered films, from the first frame on
  answer.wtp = 64, answer.tileAcross = 48, answer.worldDynamicLight = 320, answer.nsi = 240;
  WHStartFilmFromAnswer(answer);  // the first film of the driver's life: it ends as it starts
  RAPReDraw();
  desktop.Ticks(3);
  EXPECT_EQ(optionsBox, optionsAsked ? "Video Compression" : "");
  EXPECT_EQ(RAPIsAVIRecording(), 0);
  EXPECT_EQ(RAPIsActionMode(RAP_MODE_NORMAL), 1);
  EXPECT_TRUE(desktop.app.MainFrame()->CommandState(32890).enabled);   // Start Recording
  EXPECT_FALSE(desktop.app.MainFrame()->CommandState(32891).enabled);  // Stop Recording
  EXPECT_EQ(desktop.app.Display()->RDGetOnTimerStatus(), interval);
  const auto& boxes = desktop.seams.prompter.shown;
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("AVISaveV() - AVIERR_FILEOPEN"), std::string::npos) << boxes[0].text;
  EXPECT_NE(boxes[0].text.find((blocked / "FilmFootage_0000.avi").string()), std::string::npos) << boxes[0].text;
  // One of the desktop's messages, and a failure: not the program's file name and an information icon.
  EXPECT_EQ(boxes[0].title, "TALVO Message");
  EXPECT_EQ(boxes[0].style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONEXCLAMATION);
}

}  // namespace

TEST(Desktop, AFilmThatCannotBeWrittenLeavesNoFilmMode) { ExpectABlockedFilmToLeaveNoFilmMode(false); }

TEST(Desktop, AFilmThatCannotBeWrittenLeavesNoFilmModeWhenItsOptionsAreAsked) {
  ExpectABlockedFilmToLeaveNoFilmMode(true);
}

// SIGTERM while a box of the start itself is open (here the locked settings store's, the user's own
// held by another program of the user's; a second start's "A world is already running." is another)
// was not taken while the box waited: the start waited for the user through any number of signals.
// The box is cancelled now, and the start ends there as the box's Cancel ends it.
TEST(Desktop, SigtermWhileAStartUpBoxIsOpenEndsTheStart) {
  systest::LockedStore lock(platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser),
                            systest::LockedStore::Hold::Writes);
  ASSERT_TRUE(lock.Holding());
  // The real boxes, shown as where a user sees them (on this platform a start shows none), and
  // nothing started.
  class ShownBoxes : public platform::ui::Prompter {
   public:
    int Message(QWidget* parent, const std::string& title, const std::string& text, unsigned style) override {
      return real->Message(parent, title, text, style);
    }
    platform::ui::Prompter* real = platform::ui::CurrentSeams().prompter;
  } shown;
  platform::ui::RecordingLauncher launcher;
  const platform::ui::ScopedSeams realBoxes({&shown, nullptr, nullptr, &launcher});
  CTalvoApp app(DKOptions{"", 320, 240});
  // The box is looked at every few milliseconds: signalled when it shows, and closed here (so the
  // test fails) when it is still open many looks later.
  constexpr int kLooks = 2000;
  int looks = 0;
  std::string title;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* box = QApplication::activeModalWidget();
    if (!box) return;
    if (looks++ == 0) {
      title = box->windowTitle().toStdString();
      raise(SIGTERM);
    } else if (looks > kLooks) {
      box->close();
    }
  });
  watch.start(5);
  EXPECT_EQ(app.Run(), 1);
  EXPECT_EQ(title, "TALVO");
  EXPECT_GT(looks, 0);
  EXPECT_LE(looks, kLooks);
}

namespace {

// Autosave on in the user's settings for as long as it lives: the desktop reads it when it ends.
struct AutosaveOn {
  AutosaveOn() { RUSetRegAutosave(1); }
  ~AutosaveOn() { RUSetRegAutosave(0); }
  AutosaveOn(const AutosaveOn&) = delete;
  AutosaveOn& operator=(const AutosaveOn&) = delete;
};

}  // namespace

// A world marked read-only, closed with autosave on: the end's box says why the world was not saved
// and how to keep it, and names the save under another name as the desktop's menu does, "Save
// as...", in its text and on its button alike.
TEST(Desktop, TheEndsBoxSaysSaveAsInTheMenusWords) {
  const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("endboxwords"));
  fs::permissions(world, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const AutosaveOn autosave;
  Desktop desktop(world.string());
  ASSERT_TRUE(desktop.started);
  desktop.seams.prompter.Answer(kDKEndWithoutSaving);
  desktop.app.MainFrame()->CloseDocument();
  const auto& boxes = desktop.seams.prompter.shown;
  ASSERT_EQ(boxes.size(), 1u);
  std::string said = boxes[0].text;
  for (const auto& button : boxes[0].buttons) said += "\n[" + button.text + "]";
  EXPECT_NE(said.find("Save as... keeps the world in a file of your own."), std::string::npos) << said;
  EXPECT_NE(said.find("[&Save as...]"), std::string::npos) << said;
  EXPECT_EQ(said.find("Save As"), std::string::npos) << said;
}

// Closing with autosave on saves, and removes what a killed save of an earlier version left
// ("<world>.wsv", a whole world older than the world); a save that cannot happen says so in the
// error log and in the end's box, which asks how to go on (here: End without saving) before the
// world ends.
TEST(Desktop, AutosaveSavesOverAKilledSavesLeftoverAndSaysWhenItFails) {
  const std::string log = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Logs) + "/TalvoErr.txt";
  const struct {
    bool blocked;  // a pipe in the world's place, which no save replaces
  } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    const fs::path world = dktest::CopyDefaultWorld(dktest::FreshFolder("autosaveleftover"));
    const fs::path temp = fs::path(world).concat(".wsv");
    const fs::path image = fs::path(world).replace_extension(".bmp");
    const AutosaveOn autosave;
    Desktop desktop(world.string());
    ASSERT_TRUE(desktop.started);
    if (c.blocked) {
      fs::rename(world, fs::path(world).concat(".moved"));
      ASSERT_EQ(mkfifo(world.c_str(), 0600), 0);
    } else {
      // The save that wrote it is gone, and the world was saved since.
      fs::copy_file(world, temp);
      fs::last_write_time(temp, fs::last_write_time(world) - std::chrono::hours(1));
    }
    desktop.ForgetStarts();
    desktop.seams.prompter.Answer(kDKEndWithoutSaving);
    std::error_code none;
    const auto logged = fs::file_size(log, none);
    desktop.app.MainFrame()->CloseDocument();
    EXPECT_TRUE(desktop.Notices().empty());
    const auto& boxes = desktop.seams.prompter.shown;
    if (c.blocked) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_NE(boxes[0].text.find("The world could not be saved."), std::string::npos) << boxes[0].text;
      EXPECT_NE(boxes[0].text.find(world.string() + ": not a plain file"), std::string::npos) << boxes[0].text;
      std::vector<std::string> buttons;
      for (const auto& button : boxes[0].buttons) buttons.push_back(button.text);
      EXPECT_EQ(buttons, (std::vector<std::string>{"&Save as...", "&Retry", "&End without saving"}));
      std::ifstream in(log, std::ios::binary);
      in.seekg(static_cast<std::streamoff>(none ? 0 : logged));
      const std::string added((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // The entry carries its own cause: the pipe in the way.
      const size_t entry = added.find("The world could not be saved.");
      ASSERT_NE(entry, std::string::npos) << added;
      EXPECT_NE(added.find(world.string() + ": not a plain file", entry), std::string::npos) << added;
      EXPECT_NE(added.find("The world was not saved.", entry), std::string::npos) << added;
      EXPECT_FALSE(fs::exists(image));
    } else {
      EXPECT_TRUE(boxes.empty());
      EXPECT_TRUE(fs::exists(image));
      EXPECT_FALSE(fs::exists(temp));
    }
  }
}

// In a team folder that others may write, another member swaps a file of theirs, open to all, in
// for the user's private world after it loaded: closing with autosave on saves the world, and it is
// as private as it was loaded, its picture too.
TEST(Desktop, AutosaveKeepsTheWorldAsPrivateAsItWasLoaded) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  constexpr uid_t kOtherUser = 65534;
  const fs::path team = dktest::FreshFolder("autosaveswapped");
  ASSERT_EQ(chmod(team.c_str(), 0777), 0);
  const fs::path world = dktest::CopyDefaultWorld(team);
  const fs::path image = fs::path(world).replace_extension(".bmp");
  ASSERT_EQ(chmod(world.c_str(), 0600), 0);
  const AutosaveOn autosave;
  Desktop desktop(world.string());
  ASSERT_TRUE(desktop.started);
  fs::rename(world, fs::path(world).concat(".moved"));
  std::ofstream(world) << "theirs";
  ASSERT_EQ(chown(world.c_str(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(chmod(world.c_str(), 0666), 0);
  desktop.app.MainFrame()->CloseDocument();
  std::ifstream saved(world);
  EXPECT_NE(std::string(std::istreambuf_iterator<char>(saved), {}), "theirs");
  for (const fs::path& file : {world, image}) {
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0) << file;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << file << std::oct << " " << (st.st_mode & 07777);
  }
}

// Files dropped on the window become items of the current room once the world has loaded; the
// display record sees the drop's phases and the wait cursor comes and goes.
TEST(Desktop, ADroppedFileBecomesAnItemOfTheCurrentRoom) {
  const fs::path folder = dktest::FreshFolder("drops");
  const std::string file = (folder / "Quarterly report.txt").string();
  std::ofstream(file) << "numbers";

  Desktop early("", false);
  ASSERT_TRUE(early.started);
  early.app.MainFrame()->DropFiles({QString::fromStdString(file)}, 10, 10);  // before the world: ignored
  early.StartWorld();
  ASSERT_NE(WHState().currentRoom, nullptr);
  int before = 0;
  WHState().currentRoom->SECountItems(&before);

  early.app.MainFrame()->DropFiles({QString::fromStdString(file)}, 120, 90);
  int after = 0;
  WHState().currentRoom->SECountItems(&after);
  EXPECT_EQ(after, before + 1);
  int x = 0, y = 0, phase = -1;
  early.app.Display()->RDGetDragLoc(&x, &y, &phase);
  EXPECT_EQ(phase, 2);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 90);

  // Files of a kind that has no icon on the desktop and no converter here (a made-up ending, a
  // DirectX shape) show the default document icon, never the fail-safe texture.
  const std::string unknown = (folder / "cloud.xyz").string();
  std::ofstream(unknown) << "1\nC 0 0 0\n";
  const std::string shape = (folder / "cube.x").string();
  fs::copy_file("/usr/share/assimp/models/X/test_cube_text.x", shape);
  early.app.MainFrame()->DropFiles({QString::fromStdString(unknown), QString::fromStdString(shape)}, 120, 90);
  for (const std::string& target : {unknown, shape}) {
    SCOPED_TRACE(target);
    const CRItem* dropped = nullptr;
    for (const CRItem* item = WHState().currentRoom->items; item; item = item->next)
      if (target == item->target) dropped = item;
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(fs::path(dropped->pictureFile).filename(), "document.ico");
    EXPECT_TRUE(fs::exists(dropped->pictureFile));
  }
}

// A drop is taken as a copy, else a link, never as a move: a file manager deletes the original of
// a file it moved.
TEST(Desktop, DroppedFilesAreTakenAsACopyNeverAMove) {
  const fs::path folder = dktest::FreshFolder("drop-actions");
  const std::string file = (folder / "plan.txt").string();
  std::ofstream(file) << "plan";
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CMainFrame* frame = desktop.app.MainFrame();
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  const struct {
    Qt::DropActions offered;
    Qt::DropAction taken;  // IgnoreAction: refused
  } cases[] = {
      {Qt::CopyAction | Qt::MoveAction, Qt::CopyAction},
      {Qt::MoveAction | Qt::LinkAction, Qt::LinkAction},
      {Qt::MoveAction, Qt::IgnoreAction},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.offered));
    const bool refused = c.taken == Qt::IgnoreAction;
    int before = 0, after = 0;
    WHState().currentRoom->SECountItems(&before);
    const QPoint at(60, 40);
    QDragEnterEvent enter(at, c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &enter);
    EXPECT_EQ(enter.isAccepted(), !refused);
    if (!refused) EXPECT_EQ(enter.dropAction(), c.taken);
    QDragMoveEvent move(at, c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &move);
    if (!refused) EXPECT_EQ(move.dropAction(), c.taken);
    QDropEvent drop(at, c.offered, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    EXPECT_EQ(drop.isAccepted(), !refused);
    if (!refused) EXPECT_EQ(drop.dropAction(), c.taken);
    WHState().currentRoom->SECountItems(&after);
    EXPECT_EQ(after, before + (refused ? 0 : 1));
  }
}

// The go-to markers fill the "Motion" submenu the first time it opens within one menu, are only
// enabled again the second time, and command 200 + n goes to the n-th marker.
TEST(Desktop, TheMotionSubmenuListsTheMarkersOnce) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  int markers = 0;
  char name[RU_MAX_PATH + 1];
  for (int more = RAPGetFirstMarkerName(name); more == 1; more = RAPGetNextMarkerName(name)) ++markers;
  ASSERT_EQ(RAPSetMarker(), 1);  // one more, the last: where the user stands, a little to the side
  WHState().user->pose.position.x += 1.0f;
  ASSERT_EQ(RAPSetMarker(), 1);
  const D3DVECTOR last = UserPosition();
  WHState().user->pose.position.x -= 3.0f;
  markers += 2;

  std::vector<int> firstOpen, secondOpen;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    QMenu* motion = nullptr;
    for (QAction* action : menu->actions())
      if (action->menu() && action->text() == QStringLiteral("&Motion")) motion = action->menu();
    if (motion) {
      for (std::vector<int>* seen : {&firstOpen, &secondOpen}) {
        Q_EMIT motion->aboutToShow();
        for (QAction* action : motion->actions()) seen->push_back(action->data().toInt());
      }
    }
    menu->close();
  });
  watch.start(5);
  desktop.app.ContextMenu(DK_MK_SHIFT, 50, 50);
  watch.stop();
  ASSERT_EQ(firstOpen.size(), 9u + markers);  // the submenu's nine entries, then the markers
  for (int n = 0; n < markers; ++n) EXPECT_EQ(firstOpen[9 + n], 200 + n);
  EXPECT_EQ(secondOpen, firstOpen);

  EXPECT_TRUE(desktop.app.MainFrame()->OnCommand(200 + markers - 1));
  EXPECT_NEAR(UserPosition().x, last.x, 0.01f);
  EXPECT_TRUE(desktop.app.MainFrame()->OnCommand(299));  // beyond the markers: nothing happens
}

// What the set-up program's Speed page (or the controls program) stores while the desktop runs is
// taken when the desktop gets the keyboard back: the timer runs at the new interval and the user
// travels the new distance. An interval the world set itself (a film's) stays while the setting
// stays as it was.
TEST(Desktop, ANewSpeedIsTakenWhenTheDesktopGetsTheKeyboardBack) {
  Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CTalvoView* view = desktop.app.View();
  CRDisplay* display = desktop.app.Display();
  auto keyboardBack = [view] {
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view, &out);
    QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view, &in);
  };
  const unsigned interval = display->RDGetOnTimerStatus() + 40;
  RUSetRegMainTimer(interval);
  RUSetRegTravelDistance(40);
  keyboardBack();
  EXPECT_EQ(display->RDGetOnTimerStatus(), interval);
  float distance = 0;
  ASSERT_TRUE(WHState().world->WOGetTravelDistance(&distance));
  EXPECT_FLOAT_EQ(distance, 0.4f);

  display->RDSetOnTimerStatus(150);
  keyboardBack();
  EXPECT_EQ(display->RDGetOnTimerStatus(), 150u);
  for (const char* name : {"MainTimer", "TravelDistance"}) RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, "");
}
