// Another process on the channel for the tests: the test program started again. It runs the
// channel operations that the test sends, one line at a time, and answers each with one line of
// numbers and texts, so that the test steps every process in a known order.
#pragma once

#include <sys/types.h>

#include <string>

class Peer {
 public:
  Peer();   // starts the process
  ~Peer();  // lets it close the channel and end, then reaps it

  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool Running() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }

  // Sends one command and returns the answer line without its newline; "" once the process is gone.
  //   open NAME | close | flush | reserve | release | freeall | setwin N | getwin | post TEXT WORD
  //   | read | take TEXT | finish | cancel | addpending | removepending | haspending | recount
  //   | withdraw TEXT | hold STORE NAME VALUE OVER | probe NAME | serve COUNT PREFIX (takes and finishes PREFIX0, PREFIX1, ... in turn)
  //   | claim PATH [PATH] (waits until it holds the master role, then makes the files)
  std::string Call(const std::string& command) { return Send(command) ? Receive() : ""; }
  // The two halves of Call, for a command that runs while this process works on.
  bool Send(const std::string& command);
  std::string Receive();

  // Ends the process with SIGKILL, as a crash would, and reaps it.
  void Kill();

 private:
  void Reap();

  pid_t pid_ = -1;
  int toPeer_ = -1;
  FILE* fromPeer_ = nullptr;
};
