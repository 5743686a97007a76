#include "journey.h"

#include <cstdio>
#include <cstring>

#include "corekit/filetypes.h"
#include "platform/sys/clock.h"
#include "worldhost/itemcalls.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/tick.h"

namespace {

constexpr int kForward = 1;
constexpr int kTurnRight = 4;
// A turn away from the rooms' edge goes briskly (about 4 degrees a step; the pilot's own turns
// drift by a tenth of that): whole turns take 90 steps.
constexpr int kBriskTurn = 1;
constexpr int kWholeTurn = 90;
// How far ahead a walk must stay clear of the rooms' outside: a step of a walk at full speed; and
// how much floor a camera turning away from the edge looks for before it walks again.
constexpr float kStepAhead = 1.5f;
constexpr float kOpenAhead = 3.0f;

bool Is(const char* field, const char* value) { return std::strcmp(field, value) == 0; }

}  // namespace

void CRJourney::SetUp(const SSSetup& settings) {
  setup = &settings;
  playback = false;
  turning = 0;
  RAPKeepUserInRooms(0);
  if (Is(settings.journeyType, "CUSTOM") && settings.journeyFile[0]) {
    if (RUFileHasEnding(settings.journeyFile, ".rvc")) RAPAddOXEL2User(settings.journeyFile);
    else if (RUFileHasEnding(settings.journeyFile, ".rkp")) playback = StartPlayback();
  } else if (Is(settings.journeyType, "PREDEFINED")) {
    // The camera passes walls, but keeps within the world's rooms (not so a journey of the user's).
    RAPKeepUserInRooms(1);
    pilot = std::make_unique<CRCameraPilot>();
    pilot->CPInitialise();
    pilot->CPSetMode(settings.journeyName, static_cast<uint32_t>(platform::sys::CurrentTime()));
  }
}

// Only a playback that started counts (the engine answers 2 when it cannot).
bool CRJourney::StartPlayback() {
  if (RAPPlayBack(setup->journeyFile, 0, 0) == 1) return true;
  std::fprintf(stderr, "Nimbrel: the journey %s cannot be played back\n", setup->journeyFile);
  return false;
}

void CRJourney::Step() {
  if (!setup) return;
  if (playback) {
    if (RAPCheckForInputPlayback()) return;
    // The recording has ended.
    playback = Is(setup->journeyRepeat, "-1") && StartPlayback();
    return;
  }
  if (Is(setup->journeyType, "PREDEFINED") && pilot) {
    int command = 0, modifiers = 0;
    pilot->CPNextCommand(&command, &modifiers);
    // Where the walk would take the camera out of the rooms, it turns instead.
    if (command == kForward && WalkWouldLeaveRooms()) {
      command = kTurnRight;
      modifiers = kBriskTurn;
    }
    RAPUserInput(command, modifiers);
  }
}

// Once it turns away from the rooms' edge, the camera turns on until open floor lies ahead; in a
// room too small for that, after a whole turn, until the floor of a step does.
bool CRJourney::WalkWouldLeaveRooms() {
  const bool lookingForOpenFloor = turning > 0 && turning < kWholeTurn;
  if (RAPIsUserClearAhead(lookingForOpenFloor ? kOpenAhead : kStepAhead)) {
    turning = 0;
    return false;
  }
  ++turning;
  return true;
}

void CRJourney::Clear() {
  setup = nullptr;
  playback = false;
  pilot.reset();
}
