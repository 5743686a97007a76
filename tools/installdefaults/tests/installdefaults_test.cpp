// installdefaults as the installs run it: root's for the machine's own install (the Debian package's
// postinst), a user's for an install of the user's own (the install rules that scripts/talvo.sh runs,
// the installer kit's settings step).
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fileowners.h"
#include "lockedstore.h"
#include "platform/sys/settings.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;
using platform::sys::SettingsRoot;
using platform::sys::SettingsStatus;

namespace {

constexpr const char* kMachineKey = "SOFTWARE\\talvo3d\\TALVO\\CurrentVersion";
constexpr int kNotStarted = 127;

// Runs the build's installdefaults on the store as the user (-1: as this process), with that user's
// own number for a group and no other; its exit status, kNotStarted where it could not be started.
int RunInstallDefaults(const fs::path& store, uid_t as = uid_t(-1)) {
  std::string program = std::string(TALVO_BINARY_DIR) + "/bin/installdefaults";
  std::string setting = "TALVO_MACHINE_SETTINGS=" + store.string();
  char* argv[] = {program.data(), nullptr};
  char* envp[] = {setting.data(), nullptr};
  const pid_t child = fork();
  if (child == 0) {
    const gid_t group = static_cast<gid_t>(as);
    if (as != uid_t(-1) && (setgroups(0, nullptr) != 0 || setresgid(group, group, group) != 0 ||
                            setresuid(as, as, as) != 0))
      _exit(kNotStarted);
    execve(program.c_str(), argv, envp);
    _exit(kNotStarted);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class InstallDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    // An install folder in a home others may enter, as a new account's home is by default.
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    setenv("TALVO_MACHINE_SETTINGS", store.c_str(), 1);
  }
  systest::ScratchFolder folder{"talvo_installdefaults"};
  const fs::path store = folder.path() / "machine-settings.db";
};

// The store an install makes: the machine's, made by root, is read by every user of the machine; a
// user's own install's is that user's alone, like the user's own settings (it was 0644, which let
// any user hold its writers up).
TEST_F(InstallDefaults, APerUserInstallsStoreIsItsOwnersAlone) {
  const mode_t mask = umask(022);
  const bool root = geteuid() == 0;
  const struct {
    const char* whose;
    uid_t as;
    mode_t mode;
  } cases[] = {{"this process's", uid_t(-1), root ? mode_t{0644} : mode_t{0600}}, {"a user's", 4245, 0600}};
  for (const auto& c : cases) {
    if (c.as != uid_t(-1) && !root) continue;  // only root can be another user
    SCOPED_TRACE(c.whose);
    fs::remove(store);
    if (c.as != uid_t(-1)) ASSERT_EQ(chown(folder.path().c_str(), c.as, c.as), 0);
    const int status = RunInstallDefaults(store, c.as);
    if (status == kNotStarted) GTEST_SKIP() << "the build's installdefaults cannot be run as another user here";
    ASSERT_EQ(status, 0);
    EXPECT_EQ(systest::ModeOf(store.string()).bits, c.mode);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"machine-settings.db"});
    ASSERT_EQ(chown(folder.path().c_str(), geteuid(), getegid()), 0);
  }
  umask(mask);
}

// Any user who may read the machine's store can hold read locks on every byte SQLite locks it by
// (a few lines of any language, no write right). root's installdefaults, beside them, once gave up
// after a few seconds ("is locked by another program"), so that postinst left the defaults out.
TEST_F(InstallDefaults, RootsRunWritesTheDefaultsBesideAReadersLocks) {
  ASSERT_EQ(platform::sys::WriteSettingText(SettingsRoot::LocalMachine, kMachineKey, "Home", "/opt/talvo3d/"),
            SettingsStatus::Ok);
  ASSERT_EQ(chmod(store.c_str(), 0644), 0);
  const uid_t reader = geteuid() == 0 ? systest::kNobody : uid_t(-1);  // else another process that only reads
  const systest::LockedStore locks(store.string(), systest::LockedStore::Hold::ReadLocks, reader);
  if (!locks.Holding()) GTEST_SKIP() << "another user cannot open " << store << " (TMPDIR is closed to others)";
  EXPECT_EQ(RunInstallDefaults(store), 0);
  std::string library;
  EXPECT_EQ(platform::sys::ReadSettingText(SettingsRoot::LocalMachine, kMachineKey, "GLibrary", library),
            SettingsStatus::Ok);
  EXPECT_EQ(library, "OpenGL");
}

}  // namespace
