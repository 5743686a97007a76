// CRInputRecord: records a stream of input commands into a recording file (".rkp") and plays such
// a file back command by command. Runs of equal commands are stored as one line of tagged
// segments: [CM] command, [MG] flags, [TX] text, [RP] further repeats, [MX] magnitude.
#pragma once

#include <cstdio>

#include "corekit/limits.h"

// How recordings are opened for playing back: the file itself unless a program installs its own
// opener, which reads the file once and hands a stream over what it read (nullptr when it cannot),
// so that it knows exactly what plays. The opener also judges those bytes: *vouched 0 when the
// program does not vouch for them; the recorder keeps that verdict with what it plays, so that the
// verdict goes with the bytes and never with a name looked up again. nullptr restores the default,
// which vouches for every file.
using RUPlaybackOpener = FILE* (*)(const char* name, int* vouched);
void RUSetPlaybackOpener(RUPlaybackOpener opener);

enum {
  RECORD_NULL_PAIR = 0x4,  // a command of a pair that must reach the world together
  RECORD_PAIR_NEXT = 0x8   // set on a delivered command whose partner follows at once
};

class CRInputRecord {
 public:
  static constexpr int kMaxName = 263;

  CRInputRecord() {}
  ~CRInputRecord();
  CRInputRecord(const CRInputRecord&) = delete;
  CRInputRecord& operator=(const CRInputRecord&) = delete;

  int IRInitialise();
  // Writes the pending run (when recording), closes the file and starts over with no name.
  int IRTerminate();
  // mode 0 records, 1 plays back; the file opens on first use.
  int IRSetFileName(const char* name, int mode);
  int IRGetFileName(char* name) const;  // 0 when no name is set
  int IRIsStoring() const;
  int IRIsPlaying() const;
  // 1 when the command was counted or a line written; 0 when dropped or the file is unusable.
  int IRStoreCommand(int command, int flags, float magnitude, const char* text, int extra);
  int IRSetNULLCancelling(int value);
  // The next played-back command; 0 at the end of the recording or when the file is unusable.
  int IRGetCommand(int* command, int* flags, float* magnitude, char* text);
  // 1 when playing and no further command is left (the file cannot be opened, or its next line
  // holds no [CM] segment), so that a caller can stop at once; reading goes on where it was.
  int IRIsAtEnd();
  // 0 while it plays bytes its opener did not vouch for; 1 otherwise.
  int IRIsVouched() const;

 private:
  struct Command {
    int command;
    int flags;
    float magnitude;
    char text[RU_MAX_PATH + 1];
  };

  // Opens the file to store into (made new) or to play from (a regular file only: a pipe or a
  // device named as a recording would hold the tick up).
  int OpenForStoring();
  int OpenForPlaying();
  int WriteRun();
  // Reads the next line; 1 when it holds a [CM] segment, which is then stored in m_current
  // (magnitude only when [MX] is present) with its repeats in *repeats.
  int ReadCommandLine(int* repeats);
  void Deliver(int* command, int* flags, float* magnitude, char* text) const;

  FILE* m_file = nullptr;
  char m_name[kMaxName + 1] = "";
  int m_mode = -1;
  Command m_previous{0, -1, 1.0f, ""};
  Command m_current{0, 0, 1.0f, ""};
  int m_runCount = 0;
  int m_remaining = 0;
  int m_nullMarker = 0;
  int m_nullCancelling = 0;
  int m_vouched = 1;
};
