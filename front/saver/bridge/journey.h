// The saver's camera journey: a statement file given to the user (".rvc"), a recorded input
// played back (".rkp", again and again when [JRP] is "-1"), or the camera pilot's predefined
// journey fed one command a step, which keeps the camera within the world's rooms: a walk that
// would take it out of them turns instead.
#pragma once

#include <memory>

#include "camerapilot.h"
#include "envkit/saversettings.h"

class CRJourney {
 public:
  // Sets the journey up for the world that runs now (at the start and after a control task
  // loaded another world). The setup must outlive the journey.
  void SetUp(const SSSetup& setup);
  // The input of one step after a good world step.
  void Step();
  void Clear();

 private:
  bool StartPlayback();
  bool WalkWouldLeaveRooms();

  const SSSetup* setup = nullptr;
  bool playback = false;
  std::unique_ptr<CRCameraPilot> pilot;
  int turning = 0;  // steps the camera has turned away from the rooms' edge instead of walking
};
