// Users of the system made for a test and removed with it: what a program does for one user must
// be tried against another user's folders, links and ACLs as the system sees them, with accounts
// the password database knows (their homes and their own groups). Only root makes users; a test
// that needs them skips elsewhere. Each user is made with useradd under a name of its own, its home
// the folder the test gives (not made for it), and removed with its group by userdel.
#pragma once

#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

extern char** environ;

namespace systest {

class ThrowawayUser {
 public:
  explicit ThrowawayUser(const std::string& home) : ThrowawayUser(home, {"--user-group"}) {}
  // A user whose primary group is group, another user's own (that user outlives this one, since a
  // group that is a user's primary group is not removed).
  ThrowawayUser(const std::string& home, gid_t group) : ThrowawayUser(home, {"--gid", std::to_string(group)}) {}
  ~ThrowawayUser() {
    // userdel waits its turn for the password files as useradd does.
    for (int attempt = 0; attempt < kTries && made_; ++attempt) made_ = !Run({"userdel", "--force", name_});
  }
  ThrowawayUser(const ThrowawayUser&) = delete;
  ThrowawayUser& operator=(const ThrowawayUser&) = delete;

  // False when the user could not be made (not root, or no useradd): the test skips.
  bool Made() const { return made_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }
  const std::string& Name() const { return name_; }

 private:
  static constexpr int kTries = 5;

  ThrowawayUser(const std::string& home, const std::vector<std::string>& group) {
    static std::atomic<int> made{0};
    name_ = "tvt" + std::to_string(getpid()) + "x" + std::to_string(made++);
    if (geteuid() != 0) return;
    std::vector<std::string> args = {"useradd", "--no-create-home", "--home-dir", home};
    args.insert(args.end(), group.begin(), group.end());
    args.insert(args.end(), {"--shell", "/usr/sbin/nologin", name_});
    // useradd waits its turn for the password files; another test's may hold them a moment.
    for (int attempt = 0; attempt < kTries && !made_; ++attempt) made_ = Run(args) && Found();
  }

  // Runs a tool of the administrator's (in sbin, which a user's PATH may leave out) and waits for it.
  static bool Run(std::vector<std::string> args) {
    std::string program;
    for (const char* folder : {"/usr/sbin/", "/sbin/"})
      if (program.empty() && access((folder + args[0]).c_str(), X_OK) == 0) program = folder + args[0];
    if (program.empty()) return false;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    return posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  bool Found() {
    const passwd* entry = getpwnam(name_.c_str());
    if (!entry) return false;
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
    return true;
  }

  std::string name_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace systest
