// An engine as the procedural API's tests need it: the headless host installed, a catalogue and
// a display record attached, the engine's modes and presets at their start values and the user's
// settings empty. Everything is put back when the scope ends.
#pragma once

#include <memory>
#include <string>

#include "corekit/talvoinfo.h"
#include "worldhost/display.h"
#include "worldhost/headlesshost.h"

namespace whtest {

class EngineScope {
 public:
  EngineScope();
  ~EngineScope();
  EngineScope(const EngineScope&) = delete;
  EngineScope& operator=(const EngineScope&) = delete;

  CRHeadlessHost& Host() { return host_; }
  CTalvoInfo& Info() { return info_; }
  CRDisplay& Display() { return display_; }

  // The catalogue's info type and message now.
  int InfoType();
  unsigned int InfoMessage();
  std::string Comment();

 private:
  CRHeadlessHost host_{64, 48};
  CTalvoInfo info_;
  CRDisplay display_;
};

// Empties the user's settings.
void ClearUserSettings();
// From now on in this process the engines the tests start (EngineScope, RunningEngine) leave the
// user's settings as they find them, at their start and at their end, as a user's sessions do.
void KeepUserSettings();
// Empties the user's settings unless KeepUserSettings() was called: what the engines' scopes do.
void ClearUserSettingsUnlessKept();

}  // namespace whtest
