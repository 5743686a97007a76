/*
 * Runs linkbox calls in a second process and brings their results back over two pipes, with the
 * same executable playing both sides. The constructor spawns it again with a marker in the
 * environment; in the child a static initialiser finds the marker and enters the command loop, so
 * main is not reached there. One line sent gives one answer line, so each Send needs its own
 * Receive, in the same order, or a later answer is taken for the wrong command.
 */
#include "peer.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "linkbox/linkbox.h"

extern char** environ;

namespace {

constexpr char kPeerVariable[] = "TALVO_LINKBOX_PEER";

// Splits the line at white space into at most five words; missing ones stay empty and count as 0
// where a number is wanted. A text argument can hold no space: "post a b c" passes "a" and "b".
std::string Run(const std::string& line) {
  std::istringstream in(line);
  std::string op, a, b, c, d;
  in >> op >> a >> b >> c >> d;
  auto num = [](int v) { return std::to_string(v); };
  if (op == "open") return num(SMOpen(a.c_str()));
  if (op == "close") return num(SMClose());
  if (op == "flush") return num(SMFlush());
  if (op == "reserve") return num(SMReserveMaster());
  if (op == "release") return num(SMReleaseMaster());
  if (op == "freeall") return num(SMFreeAllSlots());
  if (op == "setwin") return num(SMSetRunningWindow(std::atoi(a.c_str())));
  if (op == "post") return num(SMPostRequest(a.c_str(), b.c_str()));
  if (op == "take") return num(SMTakeRequest(a.c_str()));
  if (op == "withdraw") return num(SMWithdrawRequest(a.c_str()));
  if (op == "hold") return num(SMHoldSetting(a.c_str(), b.c_str(), std::atoi(c.c_str()), std::atoi(d.c_str())));
  if (op == "finish") return num(SMFinishRequest());
  if (op == "cancel") return num(SMCancelRequest());
  if (op == "addpending") return num(SMAddPending());
  if (op == "removepending") return num(SMRemovePending());
  if (op == "haspending") return num(SMHasPending());
  if (op == "recount") return num(SMRecountPending());
  if (op == "getwin") {
    int window = 0;
    int r = SMGetRunningWindow(&window);
    return num(r) + " " + num(window);
  }
  if (op == "read") {
    char text[SM_TEXT_SIZE], direction[SM_WORD_SIZE], command[SM_WORD_SIZE];
    if (!SMReadAnswer(text, direction, command)) return "0";
    return std::string("1 ") + text + " " + direction + " " + command;
  }
  if (op == "probe") {
    int running = -1, window = 0;
    int r = SMProbeRunning(&running, a.c_str(), &window);
    return num(r) + " " + num(running) + " " + num(window);
  }
  if (op == "claim") {
    // A start that waits for the role, then makes its files as a master does.
    while (!SMReserveMaster()) sched_yield();
    for (const std::string& path : {a, b}) {
      if (path.empty()) continue;
      const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
      if (fd < 0) return "0";
      close(fd);
    }
    return "1";
  }
  if (op == "serve") {
    int count = std::atoi(a.c_str());
    for (int i = 0; i < count; ++i) {
      // Spins until this very request can be taken, so "serve 2 r" takes r0, then r1, and answers
      // "1" once both are finished.
      std::string path = b + std::to_string(i);
      while (!SMTakeRequest(path.c_str())) sched_yield();
      if (!SMFinishRequest()) return "0";
    }
    return "1";
  }
  return "?";
}

[[noreturn]] void RunPeer() {
  char line[1024];
  while (std::fgets(line, sizeof line, stdin)) {
    line[std::strcspn(line, "\n")] = '\0';
    std::printf("%s\n", Run(line).c_str());
    // On a pipe stdout is fully buffered: unflushed, the answer would stay here while the other
    // side waits for it.
    std::fflush(stdout);
  }
  SMClose();
  // Skips static destructors and exit handlers, as the program's start-up was not completed.
  _exit(0);
}

// Started as a peer, the program runs the peer loop before the tests' main.
[[maybe_unused]] const bool kIsPeer = [] {
  if (std::getenv(kPeerVariable)) RunPeer();
  return false;
}();

}  // namespace

Peer::Peer() {
  signal(SIGPIPE, SIG_IGN);  // a peer that died shows as an empty answer, not as our end
  int in[2], out[2];
  // Close-on-exec matters: a child that inherited the write end of its own input would not see
  // that input end. dup2 clears the flag on the copies at 0 and 1.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back(std::string(kPeerVariable) + "=1");
  std::vector<char*> envp;
  // Pointers are taken once env has stopped growing, since growth can move the strings.
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char exe[] = "/proc/self/exe";
  char* argv[] = {exe, nullptr};

  if (posix_spawn(&pid_, exe, &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // With the child's ends closed here, a peer that dies gives end of file in Receive instead of an
  // endless wait.
  close(in[0]);
  close(out[1]);
  toPeer_ = in[1];
  fromPeer_ = fdopen(out[0], "r");
}

Peer::~Peer() {
  if (toPeer_ >= 0) close(toPeer_);  // end of input: the peer closes the channel and ends
  toPeer_ = -1;
  Reap();
  if (fromPeer_) std::fclose(fromPeer_);
}

bool Peer::Send(const std::string& command) {
  if (pid_ <= 0) return false;
  std::string line = command + "\n";
  return write(toPeer_, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

std::string Peer::Receive() {
  char answer[1024];
  if (pid_ <= 0 || !std::fgets(answer, sizeof answer, fromPeer_)) return "";
  answer[std::strcspn(answer, "\n")] = '\0';
  return answer;
}

void Peer::Kill() {
  // The check matters: kill with pid -1 signals every process it may reach.
  if (pid_ > 0) kill(pid_, SIGKILL);
  Reap();
}

void Peer::Reap() {
  // Lets the destructor follow Kill without waiting for the process twice.
  if (pid_ <= 0) return;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}
