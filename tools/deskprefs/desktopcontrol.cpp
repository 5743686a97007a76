#include "desktopcontrol.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

#include "linkbox/linkbox.h"
#include "platform/sys/settings.h"
#include "programs.h"
#include "safefs/safefs.h"
#include "envkit/installdirs.h"
#include "corekit/limits.h"

namespace deskprefs {

namespace {

namespace fs = std::filesystem;

constexpr const char* kDesktopPrograms[] = {"talvo", "lumbrixview"};

// The program a process runs, and whether it is one of this install's desktops.
bool RunsInstalledDesktop(int pid) {
  std::error_code ec;
  const fs::path running = fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec) return false;
  char bin[RU_MAX_PATH + 1];
  if (!RSGetBinDir(bin)) return false;
  for (const char* name : kDesktopPrograms) {
    const fs::path program = fs::canonical(fs::path(bin) / name, ec);
    if (!ec && program == running) return true;
  }
  return false;
}

bool OwnedByUs(int pid) {
  struct stat st;
  return stat(("/proc/" + std::to_string(pid)).c_str(), &st) == 0 && st.st_uid == getuid();
}

// Runs look with the channel open in this process, opened and closed around it as a probe does;
// nothing when the channel cannot be opened.
template <class Look>
void WithChannel(Look look) {
  char name[SM_TEXT_SIZE];
  const int opened = SMDefaultMappingName(name) ? SMOpen(name) : 0;
  if (opened != 1 && opened != 2) return;
  look();
  SMClose();
}

std::string UserStore() { return platform::sys::SettingsFile(platform::sys::SettingsRoot::CurrentUser); }

}  // namespace

DesktopProbe ProbeDesktop() {
  DesktopProbe probe;
  char name[SM_TEXT_SIZE];
  int running = 0, pid = 0;
  if (!SMDefaultMappingName(name) || !SMProbeRunning(&running, name, &pid)) return probe;
  probe.answered = true;
  probe.running = running != 0;
  probe.pid = pid;
  return probe;
}

bool AskDesktopToQuit(int pid) {
  if (pid <= 0 || pid == getpid()) return false;
  // The descriptor holds on to this very process: once it is open, the checks below speak of it
  // as long as it still lives, which the null signal after them confirms.
  setup::UniqueFd process(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
  if (!process.Valid()) return false;
  if (!OwnedByUs(pid) || !RunsInstalledDesktop(pid)) return false;
  if (syscall(SYS_pidfd_send_signal, process.Get(), 0, nullptr, 0) != 0) return false;
  return syscall(SYS_pidfd_send_signal, process.Get(), SIGTERM, nullptr, 0) == 0;
}

std::optional<int> HeldByDesktop(const char* name, int stored) {
  std::optional<int> held;
  WithChannel([&] {
    int value = 0;
    if (SMGetHeldSetting(UserStore().c_str(), name, stored, &value)) held = value;
  });
  return held;
}

void EndDesktopHold(const char* name) {
  WithChannel([&] { SMEndHold(UserStore().c_str(), name); });
}

}  // namespace deskprefs
