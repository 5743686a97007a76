// The engine's host table in the saver: the window's size and the screen's mode, frames painted
// into the window, and nothing that needs a user. The user is away: message boxes are answered
// unseen (the text goes to standard error, the answer is the one that changes nothing: OK, Cancel
// or No), and no program or helper is started.
#pragma once

#include "worldhost/hosttable.h"

class CRSaverWindow;

class CRSaverHost {
 public:
  explicit CRSaverHost(CRSaverWindow& window);
  const RHHostTable* Table() const { return &table; }
  // Called after each frame shown (test scripts may wait for it); null for none.
  void OnFrame(void (*callback)(void* user), void* user);
  bool ExitRequested(int* code) const;

  // The answer a box gets when nobody is there to press a button.
  static int UnseenAnswer(int style);

 private:
  friend struct CRSaverHostOps;
  CRSaverWindow& window;
  RHHostTable table{};
  void (*frameCallback)(void*) = nullptr;
  void* frameUser = nullptr;
  bool exitRequested = false;
  int exitCode = 0;
};
