// CRInputRecord: records a stream of input commands into a recording file (".rkp") and plays such
// a file back command by command. Runs of equal commands are stored as one line of tagged
// segments: [CM] command, [MG] flags, [TX] text, [RP] further repeats, [MX] magnitude.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "corekit/limits.h"

// A recording's bytes, read once and played from memory: many recorders may play one file, and
// each holds no more than its place in the bytes.
using RUPlayedBytes = std::shared_ptr<const std::vector<char>>;

// How recordings are opened for playing back: the file read whole unless a program installs its
// own opener, which reads the file (nullptr when it cannot) so that it knows exactly what plays,
// and may share what it read between recorders. The opener also judges those bytes: *vouched 0
// when the program does not vouch for them; the recorder keeps that verdict with what it plays, so
// that the verdict goes with the bytes and never with a name looked up again. nullptr restores the
// default, which vouches for every file.
using RUPlaybackOpener = RUPlayedBytes (*)(const char* name, int* vouched);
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
  // Writes the pending run (when recording), closes the file or lets go of the bytes played, and
  // starts over with no name.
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
  // The texts are held as long as they are (most are empty), so that a recorder playing costs
  // little beside the bytes it plays.
  struct Command {
    int command;
    int flags;
    float magnitude;
    std::string text;  // at most RU_MAX_PATH characters
  };

  // Opens the file to store into (made new) or reads the one to play (a regular file only: a pipe
  // or a device named as a recording would hold the tick up).
  int OpenForStoring();
  int OpenForPlaying();
  int WriteRun();
  // The next line of the bytes played, without its line break; false at their end.
  bool ReadPlayedLine(char* line);
  // Reads the next line; 1 when it holds a [CM] segment, which is then stored in m_current
  // (magnitude only when [MX] is present) with its repeats in *repeats.
  int ReadCommandLine(int* repeats);
  void Deliver(int* command, int* flags, float* magnitude, char* text) const;

  FILE* m_file = nullptr;       // the file stored into
  RUPlayedBytes m_played;       // the bytes played, and the place of the next line in them
  std::size_t m_playedAt = 0;
  std::string m_name;  // at most kMaxName characters
  int m_mode = -1;
  Command m_previous{0, -1, 1.0f, ""};
  Command m_current{0, 0, 1.0f, ""};
  int m_runCount = 0;
  int m_remaining = 0;
  int m_nullMarker = 0;
  int m_nullCancelling = 0;
  int m_vouched = 1;
};
