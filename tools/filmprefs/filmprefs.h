// filmprefs: the engine's "AVIFILMDIALOG" request. Reads the item record of the request file,
// runs the film-recording settings dialog and hands the settings back (or cancels).
#pragma once

#include <string>
#include <vector>

namespace filmprefs {

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace filmprefs
