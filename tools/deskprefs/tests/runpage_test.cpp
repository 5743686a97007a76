// The Start/stop page against a stand-in desktop: a process that holds the channel's master role
// and notes whether it was sent SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QImage>
#include <filesystem>

#include "installlist/installlist.h"
#include "fixture.h"
#include "generalpages.h"
#include "runpage.h"

namespace deskprefs::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

// The stand-in desktop, started from program; it stores storedPid in the header (0: its own).
class StubDesktop {
 public:
  StubDesktop(const std::string& program, const std::string& channel, const std::string& record, int storedPid = 0)
      : record_(record) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      // A copy of the program in the install's bin finds the build's libraries here.
      setenv("LD_LIBRARY_PATH", TALVO_BINARY_DIR "/bin", 1);
      close(out[0]);
      const std::string stored = std::to_string(storedPid);
      if (storedPid)
        execl(program.c_str(), program.c_str(), channel.c_str(), record.c_str(), stored.c_str(), nullptr);
      else
        execl(program.c_str(), program.c_str(), channel.c_str(), record.c_str(), nullptr);
      _exit(127);
    }
    close(out[1]);
    char line[16] = {};
    ready_ = read(out[0], line, sizeof line - 1) > 0 && std::string(line) == "ready\n";
    close(out[0]);
  }
  ~StubDesktop() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Reap();
    }
  }
  bool Ready() const { return ready_; }
  pid_t Pid() const { return pid_; }
  // Blocks until it has ended; what it noted.
  std::string Ended() {
    Reap();
    return testsupport::ReadAll(record_);
  }
  // Ends it as the test's own signal would; what it noted (a SIGTERM sent earlier shows).
  std::string End() {
    if (pid_ > 0) kill(pid_, SIGUSR1);
    return Ended();
  }

 private:
  void Reap() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  std::string record_;
  pid_t pid_ = -1;
  bool ready_ = false;
};

class RunPageTest : public SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    channel = "deskprefs-test-" + std::to_string(getpid());
    Store("SharedMemory", channel);
    fs::copy_file(STUB_DESKTOP, Bin("talvo"), fs::copy_options::overwrite_existing);
    chmod(Bin("talvo").c_str(), 0755);
  }
  void TearDown() override { std::remove(Bin("talvo").c_str()); }
  CRSRun& Page() { return PageAt<CRSRun>(0); }
  std::string channel;
};

TEST_F(RunPageTest, StopReachesTheDesktopAndThePageWaitsWithoutBlocking) {
  StubDesktop desktop(Bin("talvo"), channel, home / "record");
  ASSERT_TRUE(desktop.Ready());
  Driver& d = Open("SetupProperty");
  EXPECT_FALSE(d.Enabled(CRSRun::kStop));  // until the first tick
  ASSERT_TRUE(Page().StepStatus());
  EXPECT_TRUE(d.Enabled(CRSRun::kStop));
  EXPECT_FALSE(d.Enabled(CRSRun::kStart));

  ASSERT_TRUE(d.Click(CRSRun::kStop));
  EXPECT_TRUE(Page().Waiting());
  EXPECT_FALSE(d.Enabled(CRSRun::kStop));
  EXPECT_FALSE(Page().StatusTimerActive());
  ASSERT_TRUE(QApplication::overrideCursor());
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(desktop.Ended(), "TERM");

  ASSERT_TRUE(Page().StepWait());
  EXPECT_FALSE(Page().Waiting());
  EXPECT_FALSE(QApplication::overrideCursor());
  EXPECT_TRUE(d.Enabled(CRSRun::kStart));
  EXPECT_TRUE(Page().StatusTimerActive());
}

// Stop while a change the desktop reads as it stops (Autosave) is not applied yet asks whether to
// apply it first: Apply and stop stores it and then stops the desktop, Stop without them stops it on
// the values stored, Cancel leaves both. A change the desktop reads elsewhere (hints) asks nothing.
TEST_F(RunPageTest, StopAsksToApplyAChangeTheDesktopReadsAsItStops) {
  constexpr int kOptions = 2;
  constexpr int kNotAsked = 0;
  const struct {
    int changed;
    int answer;
    const char* stored;
    const char* desktop;
    bool applyLeft;
  } cases[] = {{CRSGen::kAutosave, IDYES, "1", "TERM", false},
               {CRSGen::kAutosave, IDNO, "0", "TERM", true},
               {CRSGen::kAutosave, IDCANCEL, "0", "USR1", true},
               {CRSGen::kHints, kNotAsked, "0", "TERM", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.changed) + " " + std::to_string(c.answer));
    Store("Autosave", "0");
    ResetRecord();
    seams.prompter.shown.clear();
    StubDesktop desktop(Bin("talvo"), channel, home / "record");
    ASSERT_TRUE(desktop.Ready());
    Driver& d = Open("SetupProperty", kOptions);
    d.Click(c.changed);
    d.SelectPage(0);
    ASSERT_TRUE(Page().StepStatus());
    if (c.answer != kNotAsked) seams.prompter.Answer(c.answer);
    d.Click(CRSRun::kStop);
    ASSERT_EQ(seams.prompter.shown.size(), c.answer == kNotAsked ? 0u : 1u);
    if (c.answer != kNotAsked) {
      const auto& asked = seams.prompter.shown[0];
      EXPECT_EQ(asked.title, "Stopping Talvo");
      // One change is one throughout: the question, its answer and the button.
      EXPECT_NE(asked.text.find("Talvo reads Autosave as it stops, and your change to it is not applied yet"),
                std::string::npos)
          << asked.text;
      EXPECT_NE(asked.text.find("Apply your change before Talvo stops?"), std::string::npos) << asked.text;
      EXPECT_EQ(asked.text.find("changes"), std::string::npos) << asked.text;
      ASSERT_EQ(asked.buttons.size(), 3u);
      EXPECT_EQ(asked.buttons[1].text, "&Stop without it");
    }
    EXPECT_EQ(Stored("Autosave"), c.stored);
    EXPECT_EQ(d.Enabled(ID_APPLY_NOW), c.applyLeft);
    EXPECT_EQ(c.answer == IDCANCEL ? desktop.End() : desktop.Ended(), c.desktop);
  }
}

// The dialog layer's own boxes (Qt's), for what the user does to the box itself.
class QtQuestions final : public Prompter {
 public:
  int Message(QWidget*, const std::string& title, const std::string&, unsigned) override {
    ADD_FAILURE() << "a box of its own: " << title;
    return IDCANCEL;
  }
};

// The Stop question dismissed with Escape or by closing its window is its Cancel: the desktop goes
// on, nothing is stored and the change still waits for Apply.
TEST_F(RunPageTest, EscapeOrClosingTheStopQuestionIsItsCancel) {
  constexpr int kOptions = 2;
  const struct {
    const char* name;
    bool escape;  // else the window's close button
  } cases[] = {{"Escape", true}, {"the close button", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store("Autosave", "0");
    ResetRecord();
    StubDesktop desktop(Bin("talvo"), channel, home / "record");
    ASSERT_TRUE(desktop.Ready());
    Driver& d = Open("SetupProperty", kOptions);
    d.Click(CRSGen::kAutosave);
    d.SelectPage(0);
    ASSERT_TRUE(Page().StepStatus());
    QtQuestions questions;
    const ScopedSeams real(Seams{&questions});
    std::string asked;
    bool stayed = false;
    OnceModalShown([&](QWidget& box) {
      asked = box.windowTitle().toStdString();
      if (c.escape) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &escape);
      } else {
        box.close();
      }
      stayed = box.isVisible();
      if (stayed) dynamic_cast<QDialog&>(box).reject();  // as a signal closes it, so that the test goes on
    });
    d.Click(CRSRun::kStop);
    EXPECT_EQ(asked, "Stopping Talvo");
    EXPECT_FALSE(stayed) << c.name << " left the question open";
    EXPECT_EQ(Stored("Autosave"), "0");
    EXPECT_TRUE(d.Enabled(ID_APPLY_NOW));
    EXPECT_FALSE(Page().Waiting());
    EXPECT_EQ(desktop.End(), "USR1");
  }
}

TEST_F(RunPageTest, NoOtherProcessIsEverSignalled) {
  {
    // A master that is no program of this install.
    StubDesktop stranger(STUB_DESKTOP, channel, home / "stranger");
    ASSERT_TRUE(stranger.Ready());
    Driver& d = Open("SetupProperty");
    Page().StepStatus();
    d.Click(CRSRun::kStop);
    EXPECT_FALSE(Page().Waiting());
    EXPECT_EQ(stranger.End(), "USR1");
  }
  {
    // The install's desktop that names another process in the header.
    StubDesktop other(STUB_DESKTOP, channel + "-other", home / "other");
    ASSERT_TRUE(other.Ready());
    StubDesktop desktop(Bin("talvo"), channel, home / "desktop", other.Pid());
    ASSERT_TRUE(desktop.Ready());
    Driver& d = Open("SetupProperty");
    Page().StepStatus();
    d.Click(CRSRun::kStop);
    EXPECT_FALSE(Page().Waiting());
    EXPECT_EQ(other.End(), "USR1");
    EXPECT_EQ(desktop.End(), "USR1");
  }
}

TEST_F(RunPageTest, StartAppliesThenStartsTalvoAndEndsTheSheet) {
  Record().mainTimer = 80;
  Driver& d = Open("SetupProperty");
  Page().StepStatus();
  ASSERT_TRUE(d.Enabled(CRSRun::kStart));
  d.Click(CRSRun::kStart);
  ASSERT_EQ(seams.launcher.started.size(), 1u);
  EXPECT_EQ(seams.launcher.started[0].program, Bin("talvo"));
  EXPECT_EQ(Stored("MainTimer"), "80");
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(sheet->Result(), IDOK);
}

TEST_F(RunPageTest, AStartThatNeverArrivesEndsTheWaitAfterFiveProbes) {
  Driver& d = Open("SetupProperty");
  Page().StepStatus();
  d.Click(CRSRun::kCloseOnStart);
  d.Click(CRSRun::kStart);
  ASSERT_TRUE(d.IsOpen());
  int steps = 0;
  while (Page().StepWait()) ++steps;
  EXPECT_EQ(steps, 5);
  EXPECT_TRUE(d.Enabled(CRSRun::kStart));
}

TEST_F(RunPageTest, StartFailuresSayWhy) {
  Driver& d = Open("SetupProperty");
  Page().StepStatus();
  seams.launcher.succeed = false;
  d.Click(CRSRun::kStart);
  std::remove(Bin("talvo").c_str());
  d.Click(CRSRun::kStart);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Starting Talvo: Could not start Talvo. Please check disk space and memory.",
                                               "Starting Talvo: The Talvo program is missing.  Please re-install."}));
  EXPECT_TRUE(d.IsOpen());
}

TEST_F(RunPageTest, TheWorldShowsWithItsSnapshotAndTheKeysAreRecorded) {
  Store("Desktop", "_blank_");
  Driver& d = Open("SetupProperty");
  EXPECT_EQ(d.Text(CRSRun::kWorld), "Empty Room");
  EXPECT_FALSE(Page().HasPreview());
  EXPECT_FALSE(Record().desktopWorld);
  CRInstallList list;
  ASSERT_TRUE(list.ILLoad(*install / "RINSLIST.RDR"));
  EXPECT_EQ(list.Entries().size(), 5u);

  testsupport::WriteAll(home / "w/a.rwq", "world");
  QImage snapshot(8, 8, QImage::Format_RGB888);
  snapshot.fill(Qt::red);
  ASSERT_TRUE(snapshot.save(QString::fromStdString(home / "w/a.bmp"), "BMP"));
  Store("Desktop", home / "w/a.rwq");
  Open("SetupProperty");
  EXPECT_TRUE(Page().HasPreview());
}

}  // namespace
}  // namespace deskprefs::test
