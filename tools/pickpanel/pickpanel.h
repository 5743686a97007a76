// pickpanel: the engine's "FILEOPENRUN", "OPENDIALOG" and "PLABAKDIALOG" requests. Reads the item
// record of the request file, runs the file browser with preview starting on its target, and hands
// the chosen path back in the target (or cancels).
#pragma once

#include <string>
#include <vector>

namespace pickpanel {

// What is picked, by the ending of the target: the browser's title and its one filter.
struct PickKind {
  const char* description;
  const char* pattern;
  const char* title;
};
const PickKind& KindOf(const std::string& target);

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace pickpanel
