// A converter plug-in for the icon wizard's tests: each call notes its ordinal in the file that
// $GLYPHTEST_CALLS names. FAKE_COUNT entries are offered; FAKE_GENERATE is what ordinal 11 says.
#include <cstdio>
#include <cstdlib>

#include "rpccommon/rpccontract.h"

namespace {

// Appends and closes on each call, so the notes are complete even after the plug-in has been
// freed. A run that calls ordinals 1, 3 and 4 leaves "1 3 4 ". Without the variable nothing is
// written, and the answer is the same.
int Note(int ordinal, int answer) {
  if (const char* log = std::getenv("GLYPHTEST_CALLS")) {
    if (FILE* f = std::fopen(log, "a")) {
      std::fprintf(f, "%d ", ordinal);
      std::fclose(f);
    }
  }
  return answer;
}

// The caller's buffer must hold RPC_TEXT_SIZE bytes; longer text is cut and still terminated.
int Text(char* out, const char* text, int ordinal) {
  std::snprintf(out, RPC_TEXT_SIZE, "%s", text);
  return Note(ordinal, 1);
}

int Initialise(const char*) { return Note(1, 1); }
int Terminate() { return Note(2, 1); }
int Version(char* out) { return Text(out, RPC_VERSION_TEXT, 3); }
int Description(char* out) { return Text(out, "test converter", 4); }
int SetSource(const char*) { return Note(5, 1); }
int GetSource(char* out) { return Text(out, "", 6); }
int SetDestination(const char*) { return Note(7, 1); }
int GetDestination(char* out) { return Text(out, "", 8); }
int ConfigAvailable() { return Note(9, 0); }
int LaunchConfig() { return Note(10, 0); }
int GenerateAvailable() { return Note(11, FAKE_GENERATE); }
int Generate() { return Note(12, 1); }
int FirstConfig(char* out) { return Text(out, "", 13); }

// The entries are matched by position, so their order must follow the ordinals. With a count other
// than 14 the last slot is null.
const RPCOperationTable kTable = {FAKE_COUNT, Initialise, Terminate, Version, Description, SetSource,
                                  GetSource, SetDestination, GetDestination, ConfigAvailable, LaunchConfig,
                                  GenerateAvailable, Generate, FirstConfig,
                                  FAKE_COUNT == 14 ? FirstConfig : nullptr};

}  // namespace

// The table is part of the plug-in, so the pointer is good only while it stays loaded.
extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable() { return &kTable; }
