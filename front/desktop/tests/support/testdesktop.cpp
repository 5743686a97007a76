#include "support/testdesktop.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QTest>

#include "mainframe.h"

namespace dktest {
namespace {

std::vector<Start> g_starts;
int g_lastHandle = 0;

// Records a start of a program that could start; false for one that is not there.
bool Record(const char* const* argv, bool helper) {
  // argv[0] is checked as a path, without a PATH search; a missing or non-executable file makes
  // the start fail.
  if (!argv || !argv[0] || access(argv[0], X_OK) != 0) return false;
  Start start;
  for (const char* const* arg = argv; arg && *arg; ++arg) start.argv.emplace_back(*arg);
  start.helper = helper;
  // The text is read during the call, so Notices() still has it if the file is deleted later.
  if (!start.argv.empty() && std::filesystem::path(start.argv[0]).filename() == "noticebox" && start.argv.size() > 1) {
    std::ifstream file(start.argv[1], std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    start.notice = text.str();
  }
  g_starts.push_back(std::move(start));
  return true;
}

int RecordProgram(void*, const char* const* argv, const char*) { return Record(argv, false) ? 1 : 0; }

// Handles count up from 1 across desktops, as 0 reports a failed start.
int RecordHelper(void*, const char* const* argv, const char*) { return Record(argv, true) ? ++g_lastHandle : 0; }

int NeverRunning(void*, int) { return 0; }

}  // namespace

Desktop::Desktop(const std::string& argument, bool startWorld, bool fullScreen)
    : app(fullScreen ? DKOptions{argument} : DKOptions{argument, 320, 240}) {
  g_starts.clear();
  started = app.InitInstance();
  if (started) {
    hostTable = RHGetHostTable();
    // Working on a copy keeps the host's own functions in the entries not replaced.
    RHHostTable recordingTable = hostTable;
    recordingTable.startProgram = RecordProgram;
    recordingTable.startHelper = RecordHelper;
    recordingTable.startSessionWindow = RecordProgram;
    recordingTable.helperRunning = NeverRunning;
    RHSetHostTable(&recordingTable);
    recording = true;
  }
  if (started && startWorld) StartWorld();
}

Desktop::~Desktop() {
  // Closing comes before the table is restored, so programs started by it are still only recorded.
  if (app.MainFrame()) app.MainFrame()->CloseDocument();
  if (recording) RHSetHostTable(&hostTable);
  app.ExitInstance();
}

void Desktop::StartWorld() {
  // The world's start waits for the window to be on the screen.
  if (app.MainFrame()) (void)QTest::qWaitForWindowExposed(app.MainFrame());
  app.OnIdle(0);
  app.OnIdle(1);  // the world's start
}

void Desktop::Ticks(int n) {
  for (int i = 0; i < n; ++i) app.RunTick();
}

// The reference is to the live list, which later starts and ForgetStarts() change.
const std::vector<Start>& Desktop::Starts() const { return g_starts; }

std::vector<std::string> Desktop::Programs() const {
  std::vector<std::string> names;
  for (const Start& start : g_starts)
    if (!start.argv.empty()) names.push_back(std::filesystem::path(start.argv[0]).filename().string());
  return names;
}

std::vector<std::string> Desktop::Notices() const {
  std::vector<std::string> notices;
  for (const Start& start : g_starts)
    if (!start.notice.empty()) notices.push_back(start.notice);
  return notices;
}

void Desktop::ForgetStarts() { g_starts.clear(); }

}  // namespace dktest
