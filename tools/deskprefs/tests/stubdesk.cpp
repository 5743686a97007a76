// A desktop for the Start/stop tests: takes the master role of the channel named by its first
// argument, stores its own process id in the header (or the one its third argument gives), says
// "ready" on its output and waits. SIGTERM ends it; SIGUSR1 (the test's) too. Before it ends it
// writes into the file of its second argument "TERM" when it was sent SIGTERM, else "USR1".
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "linkbox/linkbox.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  sigset_t wanted;
  sigemptyset(&wanted);
  sigaddset(&wanted, SIGTERM);
  sigaddset(&wanted, SIGUSR1);
  sigprocmask(SIG_BLOCK, &wanted, nullptr);
  const int opened = SMOpen(argv[1]);
  if ((opened != 1 && opened != 2) || !SMReserveMaster()) return 3;
  SMSetRunningWindow(argc > 3 ? std::atoi(argv[3]) : static_cast<int>(getpid()));
  std::printf("ready\n");
  std::fflush(stdout);
  int signal = 0;
  sigwait(&wanted, &signal);
  sigset_t pending;
  sigpending(&pending);
  const bool terminated = signal == SIGTERM || sigismember(&pending, SIGTERM);
  SMReleaseMaster();
  SMClose();
  if (FILE* record = std::fopen(argv[2], "w")) {
    std::fputs(terminated ? "TERM" : "USR1", record);
    std::fclose(record);
  }
  return 0;
}
