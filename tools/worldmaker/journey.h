// The screen saver's journey through the default world, as recorded input (".rkp"): from the
// hall into the study and back, then into the garden and back, ending where it began, so that a
// journey played again and again keeps to the rooms. Beside the world, the saver settings that
// choose it for the world (a recorded journey in the saver's standard journey file).
#pragma once

#include <string>

bool WMWriteJourney(const std::string& path);
bool WMWriteSaverSettings(const std::string& path);
