#include "sheet.h"

#include "common/about.h"
#include "platform/ui/ids.h"

namespace controlprefs {

using namespace platform::ui;

const char* const kCaption = "Setup TALVO Controls";

CRWizConfig::CRWizConfig(CWorldProp* world) : PropertySheet(kCaption), markers_(world) {
  for (PropertyPage* page : std::initializer_list<PropertyPage*>{&keyboard_, &joystick_, &mouse_, &speed_, &markers_})
    AddPage(page);
  OnCommand(ID_HELP, [] { common::OpenHelp(nullptr); });
}

// The pages are members: the sheet lets go of them before they go.
CRWizConfig::~CRWizConfig() = default;

bool RunSheet(CWorldProp* world) {
  CRWizConfig sheet(world);
  const int result = sheet.Run();
  return result == IDOK || result == ID_WIZFINISH;
}

}  // namespace controlprefs
