/*
 * Runs the wizard library's calls against a scratch kit, with scripts playing the user and
 * prepared answers for the message boxes. A test writes the kit's files, queues its scripts and
 * answers, and only then makes the call, because the scripts run inside it. It then compares the
 * return value, the result code, the boxes shown and what was written to settings and folders. In
 * these tests result 1 means a check stopped the wizard, 2 that the step was completed, and 3 that
 * it was cancelled or could not be completed. The last test calls MakePath directly.
 */
#include "linkbox/linkbox.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "installerscratch.h"
#include "setupsteps/setupsteps.h"
#include "setupsteps/wizard.h"
#include "scratchfolder.h"

namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

class SetupSteps : public InstallerScratch {
 protected:
  int Install(int* result) { return ISUInstallWizard(nullptr, result, InstallName().c_str(), nullptr); }
  void Kind(const std::string& firstLine) { Write(Kit("ISUTalvo.TYP"), firstLine + "\n"); }
  // Cancels the wizard, noting the captions of its pages on the way.
  ScriptedRuns::Script NoteAndCancel(std::vector<std::string>* captions) {
    // The pointer is copied into the script, which runs after this method has returned, so the
    // caller's vector must live until the wizard call ends.
    return [captions](Driver& d) {
      PropertySheet* sheet = d.AsSheet();
      for (int i = 0; i < sheet->PageCount(); ++i) captions->push_back(sheet->Page(i)->Caption());
      d.Click(IDCANCEL);
    };
  }
  // Runs the install wizard at its destination page, types text there and presses button; the
  // page's own check then runs with the boxes answered as scripted. True when the wizard finished.
  bool OnDestination(const std::string& text, int button = ID_WIZNEXT, int* result = nullptr) {
    // With this state the wizard opens at the destination page, so the script needs no clicks to
    // get there.
    WriteState(setup::kSetTarget, DefaultFolder());
    bool finished = false;
    // Capturing by reference is sound here because Install runs the script before this method
    // returns.
    runs.Then([&](Driver& d) {
      ASSERT_EQ(d.AsSheet()->ActivePage()->Caption(), "Choose destination folder");
      d.Type(setup::IDC_TARGET_FOLDER, text);
      d.Click(button);
      // Read before the cancel below, which also closes the sheet. A page that refuses the text
      // leaves the sheet open, and the cancel is then what ends the run, with result 3.
      finished = !d.IsOpen();
      if (d.IsOpen()) d.Click(IDCANCEL);
    });
    int r = 0;
    EXPECT_EQ(Install(&r), 1);
    if (result) *result = r;
    return finished && r == 2;
  }
  // Reads the target back from the file the wizard saved. The read's outcome is not checked: after
  // a failed read the target is still empty and the caller's comparison fails.
  std::string StateTarget() const {
    setup::SheetState state;
    setup::ReadSheetState(Kit("ISUTalvo.DAT"), state);
    return state.target;
  }
};

// A desktop program that runs: the master of the channel called name, in a process of its own.
class FakeMaster {
 public:
  // Returns only after the child has reported through the pipe `up`, so a test cannot look for the
  // desktop before it is there. The pipe `down` carries no data; it only keeps the child waiting
  // until the destructor runs.
  explicit FakeMaster(const std::string& name) {
    int up[2], down[2];
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(up[0]);
      ::close(down[1]);
      // The calls stop at the first that fails, and the child then sends '0', which leaves Ready()
      // false.
      char c = SMOpen(name.c_str()) && SMReserveMaster() && SMSetRunningWindow(::getpid()) ? '1' : '0';
      (void)!::write(up[1], &c, 1);
      (void)!::read(down[0], &c, 1);
      // Reached when the read above sees end of file. That needs each write end of `down` closed,
      // which is why the child closed its own copy first. The child leaves by _exit so that it
      // does not run the test program's exit handlers.
      SMReleaseMaster();
      SMClose();
      ::_exit(0);
    }
    ::close(up[1]);
    ::close(down[0]);
    done_ = down[1];
    char c = 0;
    // A child that dies before writing gives a read of 0 bytes, which also counts as not ready.
    ready_ = ::read(up[0], &c, 1) == 1 && c == '1';
    ::close(up[0]);
  }
  // Closing comes before waiting: the child ends only once its read sees the pipe closed, so the
  // other order would wait forever. Without a child pid_ is -1 and there is nothing to wait for.
  ~FakeMaster() {
    if (pid_ <= 0) return;
    ::close(done_);
    ::waitpid(pid_, nullptr, 0);
  }
  bool Ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  int done_ = -1;
  bool ready_ = false;
};

TEST_F(SetupSteps, ChecksStopTheWizardBeforeAnyPage) {
  const std::string installed = Inst();
  // Cases with a box expect result 1 and no page. Those without one expect the wizard to open and
  // the script to cancel it, hence 3. Build 481 stops the full product and the upgrade but lets
  // the add-on pass, while the full product passes over 480.
  const struct Case {
    const char* name;
    const char* kind;
    int build;  // registered build, 0: nothing installed
    int result;
    const char* box;  // "": no box, the wizard shows
  } kCases[] = {
      {"full over 481", "TALVOWARE", 481, 1, "Talvo version mismatch."},
      {"upgrade over 481", "MOREBITS", 481, 1, "Talvo version mismatch."},
      {"add-on over 481", "FREEBITS", 481, 3, ""},
      {"full over 480", "TALVOWARE", 480, 3, ""},
      {"add-on without install", "FREEBITS", 0, 1, "Talvo is not currently installed on your PC.\n"},
      {"lower case is full", "freebits", 0, 3, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Kind(c.kind);
    // Forgets the install registered by the case before; otherwise "add-on without install" would
    // find one.
    RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, "Home", "");
    if (c.build) {
      Register(installed);
      setup::ScopedMachineStore store(installed);
      RUSetRegBuildNumber(c.build);
    }
    // The boxes pile up over the loop, and the count of exactly one below holds only for a fresh
    // list.
    seams.prompter.shown.clear();
    std::vector<std::string> captions;
    // Queued only where the wizard should open. A wizard that failed to open would leave its
    // script behind, which the check of runs.Left() after the loop would catch.
    if (!*c.box) runs.Then(NoteAndCancel(&captions));
    int result = 0;
    EXPECT_EQ(Install(&result), 1);
    EXPECT_EQ(result, c.result);
    if (*c.box) {
      ASSERT_EQ(seams.prompter.shown.size(), 1u);
      EXPECT_EQ(seams.prompter.shown[0].title, "Installing Talvo...");
      EXPECT_EQ(seams.prompter.shown[0].text.find(c.box), 0u);
      EXPECT_TRUE(captions.empty());
    } else {
      EXPECT_TRUE(seams.prompter.shown.empty());
      ASSERT_EQ(captions.size(), 3u);
      const bool addOn = std::string(c.kind) == "FREEBITS";
      // The second page tells which kind was read: "freebits" in lower case must show the full
      // installation's page.
      EXPECT_EQ(captions[1], addOn ? "Adding Freebits" : "Welcome to the full installation of Talvo");
    }
  }
  EXPECT_EQ(runs.Left(), 0u);
}

TEST_F(SetupSteps, ARunningDesktopStopsAFullInstallOnly) {
  // The process id keeps test programs running at the same time off each other's channel.
  const std::string channel = "talvo-setupsteps-" + std::to_string(::getpid());
  RUSetRegSharedMemory(channel.c_str());
  // Lives to the end of the test, so the desktop is still running when the add-on pack is tried
  // below.
  FakeMaster desktop(channel);
  ASSERT_TRUE(desktop.Ready());
  int result = 0;
  EXPECT_EQ(Install(&result), 1);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(Boxed("Talvo is running on your computer.Please shutdown Talvo and re-start install."));

  // The add-on needs a registered install, or it would stop at the "not currently installed" box
  // instead of reaching its pages.
  Register(Inst());  // an add-on pack does not look
  Kind("FREEBITS");
  std::vector<std::string> captions;
  runs.Then(NoteAndCancel(&captions));
  EXPECT_EQ(Install(&result), 1);
  EXPECT_EQ(result, 3);
}

TEST_F(SetupSteps, AFolderThatCannotBeMadeStopsWithTheRightsBox) {
  // No folder can be made below a plain file, whoever runs the test; taking away permissions would
  // not stop root.
  Write(root / "blocked", "a file where a folder would be");
  setenv("XDG_DATA_HOME", (root / "blocked").c_str(), 1);
  int result = 0;
  EXPECT_EQ(Install(&result), 1);
  EXPECT_EQ(result, 1);
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].title, "User Privileges");
}

TEST_F(SetupSteps, TheWizardStartsWhereTheStateFileSays) {
  std::vector<std::string> shown;
  WriteState(setup::kSetTarget, "");
  runs.Then([&](Driver& d) {
    shown.push_back(d.AsSheet()->ActivePage()->Caption());
    shown.push_back(d.Text(setup::IDC_TARGET_FOLDER));
    d.Click(IDCANCEL);
  });
  Write(Kit("setuplaunch.cfg"), "[SPH][5]SAVER\n");
  WriteState(setup::kFirstPage, "");
  runs.Then([&](Driver& d) {
    shown.push_back(d.AsSheet()->ActivePage()->Caption());
    d.Click(IDCANCEL);
  });
  int result = 0;
  // The scripts queued above run in order, one per Install call, so the state each expects is
  // written again just before its call.
  WriteState(setup::kSetTarget, "");
  EXPECT_EQ(Install(&result), 1);
  WriteState(setup::kFirstPage, "");
  EXPECT_EQ(Install(&result), 1);
  EXPECT_EQ(result, 3);
  // The empty target in the state file shows up on the page as the default folder.
  EXPECT_EQ(shown, (std::vector<std::string>{"Choose destination folder", DefaultFolder(),
                                             "Welcome to Nimbrel install wizard"}));
}

TEST_F(SetupSteps, AStateFileThatCannotBeReadIsALibraryFailure) {
  // The third line has 301 characters, '/' and 300 times 'x', which is over the 260 a line may
  // hold.
  Write(Kit("ISUTalvo.DAT"), "\nFIRST PAGE\n/" + std::string(300, 'x') + "\n\n\nSETUP\n");
  int result = 0;
  // A return value of 0 sets this apart from a cancel, which gives the same result 3 but returns
  // 1. The registry step below returns 1 for the same file.
  EXPECT_EQ(Install(&result), 0);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_EQ(ISURegistryWizard(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 3);
}

// The destination page's cases, with '/' for the separator.
TEST_F(SetupSteps, DestinationPageMakesAndChecksTheFolder) {
  const std::string base = Inst();
  // Both levels made, '\' read as a separator, one final '/'.
  seams.prompter.Answer(IDYES);
  EXPECT_TRUE(OnDestination(base + "Apps\\Talvo"));
  EXPECT_TRUE(fs::is_directory(base + "Apps/Talvo"));
  EXPECT_EQ(StateTarget(), base + "Apps/Talvo/");
  EXPECT_TRUE(Boxed("This folder does not exist, do you want to create it?"));

  // An existing folder ending in '/' gets no second one; a link is resolved.
  fs::create_symlink(base + "Apps", base + "link");
  // The folder exists by now, so no question is asked and no answer is queued.
  EXPECT_TRUE(OnDestination(base + "link/Talvo/"));
  EXPECT_EQ(StateTarget(), base + "Apps/Talvo/");
  EXPECT_TRUE(OnDestination("/"));
  EXPECT_EQ(StateTarget(), "/");

  constexpr const char* kCreate = "Create folder";
  // Each row is a text the page must refuse, with the start of the first box it brings up. The
  // double slash is tried below an existing folder and below a missing one, since a refused name
  // must not leave "x" behind.
  const struct {
    std::string text;
    std::string box;  // how the box's text begins
    const char* title;
  } kRefused[] = {
      {"", "Please select or enter the name of a folder.", kCreate},
      {"relative/talvo", "Please enter the full name of a folder, beginning with /.", kCreate},
      {base + "Apps//Talvo", "The folder name must not include double slashes.", kCreate},
      {base + "x//y", "The folder name must not include double slashes.", kCreate},
      {base + "temp/file", "This is a filename, please type in the name of a folder.", kCreate},
      {base + "open", "Talvo cannot be installed in " + base + "open: other users may add names", "Unsafe install folder"},
      {base + "others", "The folder " + base + "others/ holds files that are not Talvo's:", "Folder holds other files"},
  };
  Write(base + "temp/file", "x");
  fs::create_directories(base + "open");
  // Write permission for everybody is what earns this folder its refusal.
  fs::permissions(base + "open", fs::perms::all);
  Write(base + "others/notes.txt", "x");
  for (const auto& c : kRefused) {
    seams.prompter.shown.clear();
    // Assigned rather than added, so an answer that one row did not use cannot reach the next.
    seams.prompter.answers = {IDNO};  // to a question
    int result = 0;
    // The refusal keeps the page open, and OnDestination then cancels the wizard, hence result 3.
    EXPECT_FALSE(OnDestination(c.text, ID_WIZNEXT, &result)) << c.text;
    EXPECT_EQ(result, 3) << c.text;
    ASSERT_FALSE(seams.prompter.shown.empty()) << c.text;
    EXPECT_EQ(seams.prompter.shown[0].text.rfind(c.box, 0), 0u) << seams.prompter.shown[0].text;
    EXPECT_EQ(seams.prompter.shown[0].title, c.title) << c.text;
  }
  EXPECT_FALSE(fs::exists(base + "x"));
  EXPECT_FALSE(fs::exists(base + "relative"));

  // No: the page stays and nothing is made; Back checks the same way.
  seams.prompter.Answer(IDNO);
  EXPECT_FALSE(OnDestination(base + "declined/talvo"));
  EXPECT_FALSE(fs::exists(base + "declined"));
  seams.prompter.Answer(IDNO);
  EXPECT_FALSE(OnDestination(base + "declined/talvo", ID_WIZBACK));
  EXPECT_FALSE(fs::exists(base + "declined"));
}

TEST_F(SetupSteps, BrowseAndDefaultFolderOnTheDestinationPage) {
  const std::string chosen = Inst("chosen");
  fs::create_directories(chosen);
  // The answer the folder dialog will give. It has no final '/', and the page is expected to add
  // one.
  seams.files.Answer(chosen);
  WriteState(setup::kSetTarget, "");
  runs.Then([&](Driver& d) {
    d.Click(setup::IDC_TARGET_BROWSE);
    EXPECT_EQ(d.Text(setup::IDC_TARGET_FOLDER), chosen + "/");
    d.Click(setup::IDC_TARGET_DEFAULT);
    EXPECT_EQ(d.Text(setup::IDC_TARGET_FOLDER), DefaultFolder());
    d.Click(IDCANCEL);
  });
  int result = 0;
  EXPECT_EQ(Install(&result), 1);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].mode, FileRequest::Mode::Folder);
  EXPECT_EQ(seams.files.asked[0].title, "Select a Folder");

  // Installed: the registered folder, read-only; Browse refuses; the default is that folder.
  Register(Inst());
  runs.Then([&](Driver& d) {
    EXPECT_EQ(d.Text(setup::IDC_TARGET_FOLDER), Inst());
    EXPECT_FALSE(d.Type(setup::IDC_TARGET_FOLDER, "/elsewhere/"));
    d.Click(setup::IDC_TARGET_BROWSE);
    d.Click(setup::IDC_TARGET_DEFAULT);
    EXPECT_EQ(d.Text(setup::IDC_TARGET_FOLDER), Inst());
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(Install(&result), 1);
  EXPECT_TRUE(Boxed("Change not allowed"));
  // Still the one request from the first run: the refused Browse opened no dialog.
  EXPECT_EQ(seams.files.asked.size(), 1u);
}

// The folder the page validated is the one every later step uses, whatever the state file says.
TEST_F(SetupSteps, LaterStepsUseTheValidatedFolder) {
  const std::string folder = Inst("talvo/");
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(OnDestination(folder));
  // Written only after the wizard has made the folder, and made executable below because the
  // registry step has to run it.
  Write(folder + "bin/installdefaults", InstallDefaultsProgram());
  fs::permissions(folder + "bin/installdefaults", fs::perms::owner_all);
  const std::string elsewhere = Inst("elsewhere");
  // The state file now names another folder, yet the values checked below must hold the one the
  // page accepted. Without a sixth line the set-up program still gets "SetupWizard".
  Write(Kit("ISUTalvo.DAT"), "\nFIRST PAGE\n" + elsewhere + "/\n\n\n");  // line 3 changed, five lines
  int result = 0;
  EXPECT_EQ(ISURegistryWizard(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 2);
  EXPECT_EQ(UserText(RU_REG_USER_KEY, "Home"), folder);
  EXPECT_EQ(MachineText(folder, RU_REG_MACHINE_KEY, "Home"), folder);
  EXPECT_EQ(UserText(setup::kUninstallKey, "DisplayName"), "Talvo 3D Desktop");
  EXPECT_EQ(MachineText(folder, setup::kUninstallKey, "InstallLocation"), folder);
  EXPECT_EQ(MachineText(folder, setup::kUninstallKey, "UninstallPath"), "bin/setupremove");
  EXPECT_EQ(MachineText(folder, RU_REG_MACHINE_KEY, "GLibrary"), "OpenGL");

  EXPECT_EQ(ISULaunchSetup(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 2);
  // The starter used in these tests records the request, so the program need not exist in the
  // folder.
  ASSERT_EQ(Started().size(), 1u);
  EXPECT_EQ(Started()[0].program, folder + "bin/deskprefs");
  EXPECT_EQ(Started()[0].args, std::vector<std::string>{"SetupWizard"});
  EXPECT_FALSE(fs::exists(elsewhere));
}

// An install without its defaults program (or with one that fails) is not fully installed.
TEST_F(SetupSteps, DefaultsThatCannotBeWrittenAnswerQuit) {
  const std::string folder = Inst("talvo/");
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(OnDestination(folder));
  int result = 0;
  EXPECT_EQ(ISURegistryWizard(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 3);
  // Home is registered although the step answered 3, so a failing defaults program does not undo
  // what was already written.
  EXPECT_EQ(MachineText(folder, RU_REG_MACHINE_KEY, "Home"), folder);
  Write(folder + "bin/installdefaults", "#!/bin/sh\nexit 1\n");
  fs::permissions(folder + "bin/installdefaults", fs::perms::owner_all);
  EXPECT_EQ(ISURegistryWizard(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 3);
}

TEST_F(SetupSteps, HomeThatCannotBeWrittenAnswersQuit) {
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(OnDestination(Inst("talvo/")));
  Write(root / "blocked", "");
  // Set only after the wizard has finished, so that only the registry step meets a settings file
  // that cannot be made below a plain file.
  setenv("TALVO_USER_SETTINGS", (root / "blocked/user.db").c_str(), 1);
  int result = 0;
  EXPECT_EQ(ISURegistryWizard(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 3);
}

TEST_F(SetupSteps, AMissingSetupProgramShowsTheLaunchErrorText) {
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(OnDestination(Inst("talvo/")));
  platform::sys::SetStarterForTests(nullptr);  // the real one: there is no deskprefs
  // Drops the "create it?" question asked by OnDestination, so that the launch error is the only
  // box counted.
  seams.prompter.shown.clear();
  int result = 0;
  // A failed start returns 0 with result 3. The add-on pack below returns 1 with result 2 while
  // the program is still missing.
  EXPECT_EQ(ISULaunchSetup(nullptr, &result, InstallName().c_str()), 0);
  EXPECT_EQ(result, 3);
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].title, "Installing Talvo...");
  EXPECT_EQ(seams.prompter.shown[0].text, "An error occurred starting Setup.\n        File not found.");

  Kind("FREEBITS");  // an add-on pack starts nothing
  EXPECT_EQ(ISULaunchSetup(nullptr, &result, InstallName().c_str()), 1);
  EXPECT_EQ(result, 2);
}

TEST(SetupStepsPaths, MakePathCases) {
  const systest::ScratchFolder scratch("makepath");
  const fs::path& base = scratch.path();
  const std::string b = base.string();
  // The backslash becomes '/', both levels are made, and the returned path ends in one '/'.
  EXPECT_EQ(setup::MakePath(b + "/a\\b"), b + "/a/b/");
  EXPECT_TRUE(fs::is_directory(b + "/a/b"));
  EXPECT_EQ(setup::MakePath(b + "/a/b/"), b + "/a/b/");
  EXPECT_EQ(setup::MakePath("/"), "/");
  std::ofstream(b + "/file") << "x";
  // A plain file on the way cannot be passed through, so there is no path to return.
  EXPECT_EQ(setup::MakePath(b + "/file/below"), std::nullopt);
  EXPECT_EQ(setup::MakePath(b + "/a//b"), std::nullopt);
  // "c\/d" turns into "c//d" and is refused as a double slash, so the check has to see the
  // converted name, and before any folder is made.
  EXPECT_EQ(setup::MakePath(b + "/c\\/d"), std::nullopt);
  EXPECT_FALSE(fs::exists(b + "/c"));  // a refused name leaves no folder behind
}

}  // namespace
