#include "stopsignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace nimbrel {
namespace {

int g_pipe[2] = {-1, -1};
constexpr unsigned kGraceSeconds = 1;

void OnStop(int signal) {
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] ssize_t written = write(g_pipe[1], &byte, 1);
  alarm(kGraceSeconds);
}

void OnGraceOver(int) { _exit(0); }

}  // namespace

bool WatchStopSignals() {
  if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction stop = {};
  stop.sa_handler = OnStop;
  sigemptyset(&stop.sa_mask);
  stop.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  struct sigaction grace = {};
  grace.sa_handler = OnGraceOver;
  sigemptyset(&grace.sa_mask);
  sigaction(SIGALRM, &grace, nullptr);
  return true;
}

int StopSignalFd() { return g_pipe[0]; }

}  // namespace nimbrel
