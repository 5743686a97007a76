#include "common/settingsnotstored.h"

#include <cctype>

#include "platform/sys/settings.h"
#include "platform/ui/seams.h"

namespace common {

std::string SettingsNotStoredText(const std::string& sentence) {
  const platform::sys::SettingsFailure failure = platform::sys::LastSettingsFailure();
  if (failure.file.empty()) return sentence;
  std::string why = platform::sys::SettingsFailureText(failure);
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  why += '.';
  if (failure.status == platform::sys::SettingsStatus::Locked) why += " Close the program that holds it, then try again.";
  return sentence + "\n\n" + why;
}

void TellSettingsNotStored(QWidget* parent, const std::string& sentence, const std::string& caption) {
  platform::ui::MessageBox(parent, SettingsNotStoredText(sentence), caption,
                           platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
}

}  // namespace common
