#include "startchecks.h"

#include <string>

#include "platform/sys/settings.h"
#include "platform/ui/seams.h"

namespace {

void Say(const std::string& text, unsigned icon) {
  platform::ui::MessageBox(nullptr, text, "TALVO", platform::ui::MB_OK | icon);
}

}  // namespace

bool DKSettingsStoresUsable() {
  using platform::sys::SettingsRoot;
  for (SettingsRoot root : {SettingsRoot::LocalMachine, SettingsRoot::CurrentUser}) {
    if (platform::sys::CheckSettingsStore(root) != platform::sys::SettingsStatus::Locked) continue;
    Say("The settings store " + platform::sys::SettingsFile(root) +
            " is locked by another program.\n\nClose the program that holds it, then start TALVO again.",
        platform::ui::MB_ICONSTOP);
    return false;
  }
  return true;
}
