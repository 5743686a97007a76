// Telling the user that a change they asked for did not reach their settings, with the store that
// let it down and why, so that they can put it right and try again.
#pragma once

#include <string>

class QWidget;

namespace common {

// The program's own sentence ("The keys could not be stored in your settings.") followed by the
// store and why, as the settings store's last failure gives them.
std::string SettingsNotStoredText(const std::string& sentence);
// Shows that text in a box with an exclamation mark.
void TellSettingsNotStored(QWidget* parent, const std::string& sentence, const std::string& caption);

}  // namespace common
