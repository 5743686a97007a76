// A program a benchmark starts and reads from: one of the program's descriptors is the write end of
// a pipe whose read end the benchmark keeps. What the benchmarks that time a program of ours in a
// process of its own share.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

class PipedChild {
 public:
  // Starts args[0] with args, with this process's environment and `extraEnv` ("NAME=value", in
  // place of a variable of that name); the program writes to its descriptor `childFd` (standard output, or one it is told of), which Fd()
  // reads. With `input`, its standard input is a pipe that InFd() writes. At its end a program
  // still running is sent `endSignal`.
  PipedChild(std::vector<std::string> args, int childFd, const std::vector<std::string>& extraEnv = {},
             int endSignal = SIGTERM, bool input = false)
      : endSignal_(endSignal) {
    int fds[2], in[2] = {-1, -1};
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    if (input && pipe2(in, O_CLOEXEC) != 0) {
      close(fds[0]);
      close(fds[1]);
      return;
    }
    fd_ = fds[0];
    inFd_ = in[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);  // the copy is not closed on exec
    if (input) posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    std::vector<std::string> env;
    const auto named = [](const std::string& var) { return var.substr(0, var.find('=') + 1); };
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(),
                                        [&](const std::string& extra) { return named(extra) == named(var); });
      if (!replaced) env.push_back(var);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> argv, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (in[0] >= 0) close(in[0]);
  }
  ~PipedChild() {
    if (inFd_ >= 0) close(inFd_);  // a program that reads its input to the end ends
    if (pid_ > 0) {
      kill(pid_, endSignal_);
      Wait();
    }
    if (fd_ >= 0) close(fd_);
  }
  PipedChild(const PipedChild&) = delete;
  PipedChild& operator=(const PipedChild&) = delete;

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  int Fd() const { return fd_; }
  int InFd() const { return inFd_; }  // -1 without input

  // Everything the program writes until it closes its end (ends, mostly).
  std::string ReadAll() {
    std::string text;
    char buffer[256];
    for (ssize_t got; fd_ >= 0 && (got = read(fd_, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      text.append(buffer, static_cast<size_t>(got));
    }
    return text;
  }

  // Collects the program's end if it has come, with what it used: true then.
  bool Ended(rusage* usage) {
    int status = 0;
    if (pid_ <= 0 || wait4(pid_, &status, WNOHANG, usage) != pid_) return false;
    pid_ = -1;
    return true;
  }

  // Waits for the program to end: its wait status, or -1 when it was not started or is gone.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) {
        status = -1;
        break;
      }
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  int inFd_ = -1;
  int endSignal_;
};
