// The world engine as the screen saver runs it: the host objects made and attached, the saver's
// settings handed to the engine, the world started in screensaver mode and stepped. What it
// started it also ends, in reverse, when the start fails half-way and at the end.
#pragma once

#include <memory>

#include "envkit/saversettings.h"
#include "worldhost/hosttable.h"

class CRDisplay;
class CRSound;
class CRSplash;
class CTalvoInfo;

class CRSaverEngine {
 public:
  CRSaverEngine();
  ~CRSaverEngine();  // Stop()
  CRSaverEngine(const CRSaverEngine&) = delete;
  CRSaverEngine& operator=(const CRSaverEngine&) = delete;

  // Starts the engine on the setup's world ([WOR], else the user's desktop world) rendering into
  // view; true once the world is loaded (the journey is the caller's, set up before the first step).
  bool Start(const SSSetup& setup, RHView view);
  // RAPTerminate once RAPInit was called; then every object detached and deleted, last made first.
  void Stop();

 private:
  std::unique_ptr<CRSplash> splash;
  std::unique_ptr<CTalvoInfo> info;
  std::unique_ptr<CRDisplay> display;
  std::unique_ptr<CRSound> sound;
  bool initialised = false;  // RAPInit was called (a failed one leaves parts to end too)
};
