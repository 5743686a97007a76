#include "support/enginescope.h"

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "engine.h"
#include "worldhost/hostobjects.h"

namespace whtest {

void ClearUserSettings() { RURegDeleteKey("HKEY_CURRENT_USER\\" RU_REG_USER_KEY); }

EngineScope::EngineScope() {
  ClearUserSettings();
  WHState() = WHEngineState{};
  host_.Install();
  display_.RDInitialise();
  RAPAttachInfoObject(&info_);
  RAPAttachDisplayObject(&display_);
}

EngineScope::~EngineScope() {
  WHState() = WHEngineState{};
  RMUSetMenuBase("");
  ClearUserSettings();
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
