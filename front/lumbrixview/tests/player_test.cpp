// The presentation player in this process, on Qt's off-screen platform: its start on a project's
// world in the project's window, with its own settings only, its start-up failures, and its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "lumbrixapp.h"
#include "mainframe.h"
#include "peer.h"
#include "platform/sys/desktop.h"
#include "platform/ui/harness.h"
#include "refusedstart.h"
#include "support/playerscratch.h"
#include "support/testplayer.h"
#include "talvoview.h"
#include "worldhost/display.h"
#include "worldhost/modes.h"

namespace fs = std::filesystem;

namespace {

// A settings file as it stands, with its write-ahead log.
std::string Bytes(const fs::path& file) {
  std::string all;
  for (const fs::path& part : {file, fs::path(file.string() + "-wal")}) {
    std::ifstream in(part, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    all += s.str() + "|";
  }
  return all;
}

std::vector<std::string> Captions(const platform::ui::ScriptedPrompter& prompter) {
  std::vector<std::string> captions;
  for (const auto& shown : prompter.shown) captions.push_back(shown.title);
  return captions;
}

using lvtest::Player;

std::string PlayerSetting(const char* name) {
  char text[RU_MAX_PATH + 1] = "";
  return RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, name, text) ? text : "missing";
}

// The exit question as users meet it, a real box. With signalWhenOpen, the process is sent SIGTERM
// once the box shows, and a box still open many looks later is answered Yes here (which deletes
// the files, so a test sees it). Without, the answer is Yes at once.
class WatchedQuestion : public platform::ui::Prompter {
 public:
  explicit WatchedQuestion(bool signalWhenOpen) : signal(signalWhenOpen) {}
  int Message(QWidget* parent, const std::string& title, const std::string& text, unsigned) override {
    ++asked;
    if (!signal) return platform::ui::IDYES;
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, parent);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() != &box) return;
      if (looks++ == 0) raise(SIGTERM);
      else if (looks > kLooks) box.button(QMessageBox::Yes)->click();
    });
    watch.start(5);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes) ? platform::ui::IDYES : platform::ui::IDNO;
  }
  static constexpr int kLooks = 2000;
  const bool signal;
  int asked = 0;
  int looks = 0;
};

}  // namespace

// SIGTERM to the player once waited on its exit question (whether to delete the temporary files)
// for as long as nobody answered it. A signal ends the player as closing its window does, and the
// question is answered No without being asked; a signal that comes while the question is open
// answers it No. The undo and presentation files stay, and the player exits 0.
TEST(Player, ASignalAnswersTheExitQuestionNo) {
  for (const bool questionOpen : {false, true}) {
    SCOPED_TRACE(questionOpen ? "a signal while the question is open" : "a signal to the running player");
    const std::string path = lvtest::WriteProject(lvtest::FreshFolder("signal"), lvtest::SampleProject());
    platform::ui::TestSeams seams;
    WatchedQuestion question(questionOpen);
    const platform::ui::ScopedSeams realQuestion({&question, nullptr, nullptr, nullptr});
    CLumbrixApp app(DKOptions{path, 0, 0});
    std::string temp;
    QTimer running;
    QObject::connect(&running, &QTimer::timeout, [&] {
      if (!temp.empty() || !app.Display() || app.Display()->RDGetLoadType() != 1) return;
      char folder[RU_MAX_PATH + 1] = "";
      ASSERT_EQ(RSGetTempDir(folder), 1);
      temp = folder;
      for (const char* name : {"World120000.rud", "slide.rsf"}) std::ofstream(fs::path(temp) / name) << "x";
      // The user closes the window; or the session ends the player.
      if (questionOpen) app.MainFrame()->close();
      else raise(SIGTERM);
    });
    running.start(5);
    EXPECT_EQ(app.Run(), 0);
    RMUSetMenuBase("");
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(question.asked, questionOpen ? 1 : 0);
    if (questionOpen) EXPECT_TRUE(question.looks > 0 && question.looks <= WatchedQuestion::kLooks) << question.looks;
    EXPECT_TRUE(fs::exists(fs::path(temp) / "World120000.rud"));
    EXPECT_TRUE(fs::exists(fs::path(temp) / "slide.rsf"));
  }
}

// A project whose world cannot be loaded ends the player with 20, its fault told on stderr and in
// a box the player waits for. Without a display no box could be answered and none is shown: neither
// the end's nor the question whether to delete the temporary files, which stay (as No keeps them).
TEST(Player, AWorldThatCannotLoadEndsWith20AndWithoutADisplayAsksNothing) {
  for (const bool display : {true, false}) {
    SCOPED_TRACE(display ? "a display" : "no display");
    const fs::path folder = lvtest::FreshFolder("damagedworld");
    const fs::path world = folder / "garden.rwq";
    std::ofstream(world, std::ios::binary) << "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02";
    RMUProject project = lvtest::SampleProject();
    project.worldPath = world.string();
    project.worldName = world.filename().string();
    platform::ui::TestSeams seams;
    seams.prompter.reachesUser = display;
    CLumbrixApp app(DKOptions{lvtest::WriteProject(folder, project), 0, 0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(), 20);
    const std::string said = testing::internal::GetCapturedStderr();
    RMUSetMenuBase("");
    EXPECT_NE(said.find(world.string()), std::string::npos) << said;
    if (display) {
      ASSERT_FALSE(seams.prompter.shown.empty());
      EXPECT_EQ(seams.prompter.shown[0].style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONSTOP);
      EXPECT_NE(seams.prompter.shown[0].text.find(world.string()), std::string::npos) << seams.prompter.shown[0].text;
    } else {
      EXPECT_EQ(Captions(seams.prompter), std::vector<std::string>{});
    }
  }
}

TEST(Player, WithoutAnArgumentOnlyMessageFiveShows) {
  platform::ui::TestSeams seams;
  CLumbrixApp app(DKOptions{});
  EXPECT_EQ(app.Run(), 1);
  RMUSetMenuBase("");
  EXPECT_EQ(Captions(seams.prompter), std::vector<std::string>{"TALVO 3D Desktops - Lumbrix CD [5]"});
  EXPECT_EQ(app.MainFrame(), nullptr);
}

TEST(Player, StartFailuresShowTheirMessage) {
  const fs::path folder = lvtest::FreshFolder("failures");
  RMUProject lost = lvtest::SampleProject();
  lost.worldPath = (folder / "gone" / "lost.rwq").string();
  const std::string lostProject = lvtest::WriteProject(folder, lost);
  const struct {
    std::string argument;
    std::vector<std::string> captions;
  } cases[] = {
      {lostProject, {"Lumbrix startup error", "TALVO 3D Desktops - Lumbrix CD [0]"}},
      {(folder / "missing.rmu").string(), {"Lumbrix startup error", "TALVO 3D Desktops - Lumbrix CD [0]"}},
      {"/" + std::string(RU_MAX_PATH, 'p') + ".rmu", {"TALVO 3D Desktops - Lumbrix CD [2]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    Player player(c.argument);
    EXPECT_FALSE(player.started);
    EXPECT_EQ(Captions(player.seams.prompter), c.captions);
  }
  Player player(lostProject);
  ASSERT_FALSE(player.seams.prompter.shown.empty());
  EXPECT_EQ(player.seams.prompter.shown[0].text, "Cannot read file <" + lost.worldPath + ">");
}

// A start that finds the master role taken says so as the desktop does, under its own caption, and
// leaves the undo files of the master alone, whether or not the master has named itself in the
// channel yet (it reserves the role first and names itself once its window is up). In between, a
// losing start once deleted them.
TEST(Player, AStartThatIsNotTheMasterLeavesTheMastersUndoFiles) {
  const std::string path = lvtest::WriteProject(lvtest::FreshFolder("notmaster"), lvtest::SampleProject());
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "the master named itself" : "the master only reserved its role");
    Peer master;
    const std::string opened = master.Call("open " + lvtest::ChannelName());
    ASSERT_TRUE(opened == "1" || opened == "2");
    ASSERT_EQ(master.Call("reserve"), "1");
    if (named) ASSERT_EQ(master.Call("setwin " + std::to_string(master.Pid())), "1");
    const fs::path temp = fs::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Presentation)) / "temp";
    fs::create_directories(temp);
    const fs::path undo = temp / "World120000.rud";
    std::ofstream(undo) << "x";
    {
      Player player(path);
      EXPECT_FALSE(player.started);
      EXPECT_EQ(Captions(player.seams.prompter), std::vector<std::string>{"TALVO 3D Desktops - Lumbrix CD [4]"});
      ASSERT_EQ(player.seams.prompter.shown.size(), 1u);
      EXPECT_EQ(player.seams.prompter.shown[0].text, "A world is already running.");
      EXPECT_EQ(player.seams.prompter.shown[0].style & platform::ui::MB_ICONMASK, platform::ui::MB_ICONINFORMATION);
    }
    EXPECT_TRUE(fs::exists(undo));
    fs::remove(undo);
  }
}

// Without a display (Qt's off-screen platform) no box reaches anyone: a start that cannot be the
// master, or whose lock folder cannot be used, once waited for ever on a box nobody saw and said
// nothing. It says why on stderr and ends at once, with 1.
TEST(Player, WithoutADisplayARefusedStartSaysWhyOnStderrAndEnds) {
  const std::string path = lvtest::WriteProject(lvtest::FreshFolder("nodisplay"), lvtest::SampleProject());
  using Cause = testsupport::RefusedStart::Cause;
  const struct {
    Cause cause;
    std::string said;
  } cases[] = {{Cause::WorldRunning, ": A world is already running.\n"},
               {Cause::LockFolderALink, "TALVO cannot start: the folder "}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const testsupport::RefusedStart refused(c.cause, lvtest::ChannelName(), lvtest::FreshFolder("refused"));
    ASSERT_TRUE(refused.Ready());
    platform::ui::TestSeams seams;
    seams.prompter.reachesUser = false;
    CLumbrixApp app(DKOptions{path, 0, 0});
    testing::internal::CaptureStderr();
    EXPECT_EQ(app.Run(), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    RMUSetMenuBase("");
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(Captions(seams.prompter), std::vector<std::string>{});
  }
}

// A player or desktop started while the player ends becomes master once the role is given back,
// and makes its own request and undo files. The ending player once gave the role back before its
// wait, its clean-up and its exit question, and so deleted the new master's files.
TEST(Player, AStartThatBecomesMasterWhileThePlayerEndsKeepsItsFiles) {
  const std::string path = lvtest::WriteProject(lvtest::FreshFolder("nextmaster"), lvtest::SampleProject());
  Player player(path);
  ASSERT_TRUE(player.started);
  char temp[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetTempDir(temp), 1);
  const fs::path request = fs::path(temp) / "Rt0000.tmp";
  const fs::path undo = fs::path(temp) / "World120000.rud";
  Peer next;
  const std::string opened = next.Call("open " + lvtest::ChannelName());
  ASSERT_TRUE(opened == "1" || opened == "2");
  ASSERT_TRUE(next.Send("claim " + request.string() + " " + undo.string()));

  player.seams.prompter.Answer(platform::ui::IDYES);  // the undo and presentation files go as well
  EXPECT_EQ(player.End(), 0);
  EXPECT_EQ(player.seams.prompter.shown.size(), 1u);
  EXPECT_EQ(next.Receive(), "1");
  EXPECT_TRUE(fs::exists(request));
  EXPECT_TRUE(fs::exists(undo));
  fs::remove(request);
  fs::remove(undo);
}

TEST(Player, RunsTheProjectsWorldInItsWindowWithSettingsOfItsOwn) {
  const std::string userBefore = Bytes(lvtest::DesktopUserSettings());
  const std::string machineBefore = Bytes(lvtest::DesktopMachineSettings());
  ASSERT_GT(userBefore.size(), 2u);
  RMUProject project = lvtest::SampleProject();
  project.graphicsLibrary = "Glide";  // unknown: OpenGL
  const std::string path = lvtest::WriteProject(lvtest::FreshFolder("run"), project);

  Player player(path);
  ASSERT_TRUE(player.started);
  const QWidget* frame = player.app.MainFrame();
  EXPECT_EQ(frame->geometry(), QRect(100, 50, 640, 480));
  EXPECT_EQ(frame->windowTitle(), "Garden tour");
  EXPECT_EQ(player.app.View()->objectName(), "LUMBRIXVIEW_EXE");
  int resolution = 0, sky = 0, width = 0, height = 0;
  RAPGetModeratedResolution(&resolution, &sky, &width, &height);
  EXPECT_EQ((std::vector<int>{resolution, sky, width, height}), (std::vector<int>{256, 512, 640, 480}));

  player.StartWorld();
  ASSERT_EQ(player.app.Display()->RDGetLoadType(), 1);
  EXPECT_GT(player.app.View()->FramesShown(), 0);
  EXPECT_TRUE(player.app.View()->TimerRunning());  // "MainTimer" was missing: 50
  EXPECT_EQ(player.app.View()->TimerInterval(), 50u);

  // The player's settings, in its own file.
  EXPECT_EQ(PlayerSetting("GLibrary"), "OpenGL");
  EXPECT_EQ(PlayerSetting("MainTimer"), "50");
  EXPECT_EQ(PlayerSetting("TravelDistance"), "25");
  EXPECT_EQ(PlayerSetting("DisableDisplayChange"), "1");
  EXPECT_EQ(PlayerSetting("KeyMseDrag"), "1");
  EXPECT_EQ(PlayerSetting("Desktop"), lvtest::DefaultWorld().string());

  // Its temp folder is the user's own, and the exit question names it.
  char temp[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetTempDir(temp), 1);
  EXPECT_EQ(fs::path(temp), lvtest::Scratch() / "data" / "talvo3d" / "lumbrixview" / "temp");
  struct stat st {};
  ASSERT_EQ(stat(temp, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const char* name : {"Rt0001.tmp", "World120000.rud", "slide.rsf"}) std::ofstream(fs::path(temp) / name) << "x";

  player.seams.prompter.Answer(platform::ui::IDNO);
  EXPECT_EQ(player.End(), 0);
  ASSERT_EQ(player.seams.prompter.shown.size(), 1u);
  EXPECT_EQ(player.seams.prompter.shown[0].title, "Lumbrix");
  EXPECT_EQ(player.seams.prompter.shown[0].text, LVExitQuestion(temp));
  // Answered No: undo and presentation files stay; request files go in any case.
  EXPECT_FALSE(fs::exists(fs::path(temp) / "Rt0001.tmp"));
  EXPECT_TRUE(fs::exists(fs::path(temp) / "World120000.rud"));
  EXPECT_TRUE(fs::exists(fs::path(temp) / "slide.rsf"));

  EXPECT_EQ(Bytes(lvtest::DesktopUserSettings()), userBefore);
  EXPECT_EQ(Bytes(lvtest::DesktopMachineSettings()), machineBefore);
  unsigned int timer = 0;
  ASSERT_EQ(RUGetRegMainTimer(&timer), 1);  // the desktop's, seen again without the menu base
  EXPECT_EQ(timer, 77u);
}

// Closing with autosave on saves the world only where the project allows saving.
TEST(Player, AutosaveOnCloseOnlyWhereTheProjectAllowsSaving) {
  RMUSetMenuBase("/disc/");
  RUSetRegAutosave(1);
  RMUSetMenuBase("");
  for (const int allowSave : {0, 1}) {
    SCOPED_TRACE(allowSave);
    const fs::path folder = lvtest::FreshFolder("autosave");
    fs::copy(lvtest::DefaultWorld().parent_path(), folder, fs::copy_options::recursive);
    RMUProject project = lvtest::SampleProject();
    project.worldPath = (folder / lvtest::DefaultWorld().filename()).string();
    project.allowSave = allowSave;
    const std::string path = lvtest::WriteProject(folder, project);
    struct stat before {}, after {};
    ASSERT_EQ(stat(project.worldPath.c_str(), &before), 0);
    {
      Player player(path);
      ASSERT_TRUE(player.started);
      player.StartWorld();
      ASSERT_EQ(player.app.Display()->RDGetLoadType(), 1);
      player.seams.prompter.Answer(platform::ui::IDNO);
      EXPECT_EQ(player.End(), 0);
    }
    ASSERT_EQ(stat(project.worldPath.c_str(), &after), 0);
    // A save puts a new file in place of the old one.
    EXPECT_EQ(after.st_ino != before.st_ino, allowSave == 1);
  }
  RMUSetMenuBase("/disc/");
  RUSetRegAutosave(0);
  RMUSetMenuBase("");
}
