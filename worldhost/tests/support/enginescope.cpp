#include "support/enginescope.h"

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "engine.h"
#include "worldhost/hostobjects.h"

namespace whtest {

namespace {
bool g_settingsKept = false;
}  // namespace

void ClearUserSettings() { RURegDeleteKey("HKEY_CURRENT_USER\\" RU_REG_USER_KEY); }

void KeepUserSettings() { g_settingsKept = true; }

void ClearUserSettingsUnlessKept() {
  if (!g_settingsKept) ClearUserSettings();
}

EngineScope::EngineScope() {
  ClearUserSettingsUnlessKept();
  WHState() = WHEngineState{};
  host_.Install();
  display_.RDInitialise();
  RAPAttachInfoObject(&info_);
  RAPAttachDisplayObject(&display_);
}

EngineScope::~EngineScope() {
  WHState() = WHEngineState{};
  RMUSetMenuBase("");
  ClearUserSettingsUnlessKept();
}

int EngineScope::InfoType() {
  int type = -1;
  info_.RIGetInfoType(&type);
  return type;
}

unsigned int EngineScope::InfoMessage() {
  unsigned int message = 0;
  info_.RIGetInfoMessage(&message);
  return message;
}

std::string EngineScope::Comment() {
  char text[RU_MAX_PATH + 1] = "";
  info_.RIGetComment(text);
  return text;
}

}  // namespace whtest
