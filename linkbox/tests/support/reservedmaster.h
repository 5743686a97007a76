// A master of the channel in a process of its own, for as long as the object lives: it has reserved
// the master role and, when asked, named itself as the running host in the header too. A desktop
// reserves the role first and names itself only once its window is up, so between the two a start
// finds the role taken by a master that no probe sees running yet.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "linkbox/linkbox.h"

namespace linkboxtest {

class ReservedMaster {
 public:
  ReservedMaster(const std::string& channel, bool namedRunning) {
    int ready[2], hold[2];
    if (pipe(ready) != 0) return;
    if (pipe(hold) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(hold[1]);
      const int opened = SMOpen(channel.c_str());
      const bool master = (opened == 1 || opened == 2) && SMReserveMaster() == 1 &&
                          (!namedRunning || SMSetRunningWindow(static_cast<int>(getpid())) == 1);
      const char answer = master ? '1' : '0';
      char ignored = 0;
      if (write(ready[1], &answer, 1) == 1) (void)read(hold[0], &ignored, 1);  // until the object goes
      SMReleaseMaster();
      SMClose();
      _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    hold_ = hold[1];
    char answer = 0;
    holding_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == '1';
    close(ready[0]);
  }
  ~ReservedMaster() {
    if (hold_ >= 0) close(hold_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  ReservedMaster(const ReservedMaster&) = delete;
  ReservedMaster& operator=(const ReservedMaster&) = delete;

  bool Holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  int hold_ = -1;
  bool holding_ = false;
};

}  // namespace linkboxtest
