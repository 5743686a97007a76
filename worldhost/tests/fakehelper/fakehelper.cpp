// A stand-in for a wizard in the engine's tests: it answers a request over the real channel the
// way the helper programs do, or fails in the ways they can.
//
//   whfakehelper --channel NAME MODE [--answer FILE] REQUEST
//   MODE: --finish (with --answer FILE the request file is replaced by FILE's bytes first),
//         --join (a room request answered to join the first wall of its wall list), --cancel,
//         --crash (ends by SIGKILL after claiming the slot), --leave (claims nothing)
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "linkbox/linkbox.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"

int main(int argc, char** argv) {
  std::string channel, mode, answer, request;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--channel" && i + 1 < argc)
      channel = argv[++i];
    else if (arg == "--answer" && i + 1 < argc)
      answer = argv[++i];
    else if (arg.rfind("--", 0) == 0)
      mode = arg;
    else
      request = arg;
  }
  if (channel.empty() || request.empty()) return 2;
  if (mode == "--leave") return 0;
  const int opened = SMOpen(channel.c_str());
  if ((opened != 1 && opened != 2) || !SMTakeRequest(request.c_str())) return 3;
  if (mode == "--crash") kill(getpid(), SIGKILL);
  if (mode == "--cancel") {
    SMCancelRequest();
  } else if (mode == "--join") {
    CRoomProp room;
    room.RPInitialise();
    bool answered = FFLoadRoomProp(request.c_str(), &room) == 1;
    room.joinMode = 2;
    room.joinIndex = 0;
    std::remove(request.c_str());  // a save appends to a file that is there
    answered = answered && FFSaveRoomProp(request.c_str(), &room) == 1;
    room.RPTerminate();
    answered ? SMFinishRequest() : SMCancelRequest();
  } else {
    if (!answer.empty()) {
      std::ifstream in(answer, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::ofstream(request, std::ios::binary | std::ios::trunc) << bytes.str();
    }
    SMFinishRequest();
  }
  SMFlush();
  SMClose();
  return 0;
}
