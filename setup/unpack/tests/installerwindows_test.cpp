/*
 * Checks what the installer's progress dialog, action log and message boxes show and return. The
 * window tests first ask for an offscreen Qt application; a Driver then clicks and reads controls
 * by id, while the box test reads prompts captured by its seams. The log tests also compare the
 * file on disk. The default path test changes the environment of the whole process, so it has to
 * restore it for the tests that run after it.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QProgressBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/harness.h"
#include "unpack/installerwindows.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using platform::ui::Driver;

namespace {

TEST(InstallerWindows, ProgressStepsAndCancelIsSeenAtTheNextRecord) {
  platform::ui::OffscreenApplication();
  setup::ProgressDialog progress;
  progress.Open();
  Driver d(progress);
  auto* bar = progress.findChild<QProgressBar*>();
  ASSERT_NE(bar, nullptr);
  // The bar moves by 4 a record, so 25 calls take it from 0 to 100 and the 26th, below, wraps it
  // to 0. That call's 300-character name must come out cut to 256.
  for (int i = 0; i < 25; ++i) ASSERT_TRUE(progress.Advance("bin\\file"));
  EXPECT_EQ(bar->value(), 100);
  EXPECT_TRUE(progress.Advance(std::string(300, 'x')));
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(d.Text(setup::IDC_PROGRESS_TEXT).size(), 256u);
  ASSERT_TRUE(d.Click(platform::ui::IDCANCEL));
  EXPECT_TRUE(d.IsOpen()) << "Cancel only sets the flag";
  EXPECT_FALSE(progress.Advance("next"));
}

TEST(InstallerWindows, ActionLogShowsCopiesAndKeepsItsLines) {
  platform::ui::OffscreenApplication();
  const systest::ScratchFolder scratch("setupunpack_log");
  const fs::path file = scratch.path() / "talvo3d/setuplaunch.log";
  {
    // The log lives only in this block, so its file is read back after the log is destroyed.
    setup::ActionLog log(file.string());
    EXPECT_FALSE(log.CopyToClipboard());
    EXPECT_EQ(log.Window(), nullptr) << "the window opens with the first line";
    log.Add("About to start copying files into:");
    log.Add("/opt/talvo/");
    ASSERT_NE(log.Window(), nullptr);
    Driver d(*log.Window());
    EXPECT_EQ(d.Count(setup::IDC_LOG_LIST), 2);
    EXPECT_EQ(d.ItemText(setup::IDC_LOG_LIST, 1), "/opt/talvo/");
    ASSERT_TRUE(d.Click(setup::IDC_LOG_COPY));
    // The clipboard gets the bare lines, each ended by CR LF, whereas the file numbers them from 1
    // and ends them with LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "About to start copying files into:\r\n/opt/talvo/\r\n");
  }
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "1: About to start copying files into:\n2: /opt/talvo/\n");
  // Both logs use this path; without the removal, the first log's lines could end up in the text
  // compared last.
  fs::remove(file);

  // A refused archive name holding line breaks and a terminal control stays on its one line.
  {
    setup::ActionLog log(file.string());
    // Written raw, the line feed would start a line that reads like the log's second entry. Each
    // control byte becomes \x and two hex digits instead, so 0x0A shows as \x0A.
    log.Add("Refused file name in archive: a\n2: Found checksum tag.\r\x1b[2Kb\x7f");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0], "Refused file name in archive: a\\x0A2: Found checksum tag.\\x0D\\x1B[2Kb\\x7F");
  }
  std::ifstream again(file);
  std::stringstream t;
  t << again.rdbuf();
  EXPECT_EQ(t.str(), "1: Refused file name in archive: a\\x0A2: Found checksum tag.\\x0D\\x1B[2Kb\\x7F\n");
}

// The installer started by a session or a service that leaves HOME empty or relative, or sets a
// relative XDG_STATE_HOME, keeps its action log in the user's home all the same: once it went to a
// folder below the one it was started in (or, with HOME empty, to no file at all).
TEST(InstallerWindows, TheActionLogLiesInTheUsersHomeWhateverHomeAndStateSay) {
  const systest::ScratchFolder scratch("setupunpack_loghome");
  // HOME and XDG_STATE_HOME as they were, put back after.
  std::vector<std::pair<const char*, std::optional<std::string>>> was;
  // The values are copied into strings because a later setenv may invalidate what getenv returned;
  // nullopt keeps an unset variable apart from an empty one.
  for (const char* name : {"HOME", "XDG_STATE_HOME"})
    was.emplace_back(name, std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);
  const passwd* account = getpwuid(geteuid());
  // Asserted before any variable is changed: a failed ASSERT returns at once and would skip the
  // restore at the end.
  ASSERT_TRUE(account && account->pw_dir && account->pw_dir[0] == '/');
  const std::string accounts = account->pw_dir, given = scratch.path().string();
  const struct {
    const char* home;
    std::optional<std::string> state;
    std::string folder;  // where the log's talvo3d folder lies
  } cases[] = {
      {"", std::nullopt, accounts + "/.local/state"},
      {"home", std::nullopt, accounts + "/.local/state"},
      {given.c_str(), "state", given + "/.local/state"},
      {given.c_str(), given + "/state", given + "/state"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("HOME=\"") + c.home + "\" XDG_STATE_HOME=" + c.state.value_or("(unset)"));
    setenv("HOME", c.home, 1);
    if (c.state) setenv("XDG_STATE_HOME", c.state->c_str(), 1);
    else unsetenv("XDG_STATE_HOME");
    // EXPECT lets the loop go on after a mismatch, so the restore below still runs.
    EXPECT_EQ(setup::ActionLog::DefaultLogFile(), c.folder + "/talvo3d/setuplaunch.log");
  }
  for (const auto& [name, value] : was) {
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
}

TEST(InstallerWindows, BoxesCarryTheirCaptionAndText) {
  platform::ui::OffscreenApplication();
  platform::ui::TestSeams seams;
  setup::ShowInstallerBox(setup::InstallerBox::CannotRead);
  setup::ShowInstallerBox(setup::InstallerBox::LibraryFailure);
  setup::ShowInstallerBox("A journal in the way: /opt/x/.talvo-unpack.journal");
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  EXPECT_EQ(seams.prompter.shown[0].title, "Software Installation");
  // rfind from position 0 can match only at the start, so this tests the beginning of the text.
  EXPECT_EQ(seams.prompter.shown[0].text.rfind("Install cannot read a file.", 0), 0u);
  EXPECT_EQ(seams.prompter.shown[1].title, "Installing...");
  EXPECT_EQ(seams.prompter.shown[2].title, "Software Installation");
  EXPECT_EQ(seams.prompter.shown[2].text, "A journal in the way: /opt/x/.talvo-unpack.journal");
}

}  // namespace
