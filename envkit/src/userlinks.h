// Where the user's own menu entries live, shared by the system's links and the saver's settings
// entry.
#pragma once

#include <string>

namespace envkit {

// The screen saver's settings program in the user's menu, written when the saver is installed.
inline constexpr const char* kSaverSetupEntry = "nimbrelprefs.desktop";

// The user's applications folder ($XDG_DATA_HOME/applications), where the menu shows entries of the
// user's own; "" without a home.
std::string UserApplications();

}  // namespace envkit
