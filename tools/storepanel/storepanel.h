// storepanel: the engine's "SAVEDIALOG", "GROUPDIALOG" and "RECORDDIALOG" requests. Reads the item
// record of the request file, asks for a save path starting on its target, and hands the path back
// in the target with the kind's ending (or cancels). A Save As asked again after the file chosen did
// not take the world says why above the chooser.
#pragma once

#include <string>
#include <vector>

class CItemProp;

namespace storepanel {

// Why the request asks (again), as the chooser says it: the failure's text ([INA]) and its cause
// ([CMD]) on a line of its own, ending as a sentence does; "" when the record says nothing.
std::string NoteOf(const CItemProp& record);

// What is saved, by the ending of the target: the chooser's filter and title, and the ending
// every chosen path gets.
struct SaveKind {
  const char* filter;  // "description|pattern||"
  const char* title;
  const char* ending;
};
const SaveKind& KindOf(const std::string& target);

// path with ending appended unless it already ends so (without case).
std::string WithEnding(const std::string& path, const std::string& ending);

// Why a chosen path (with its ending) cannot be the target; "" when it can.
std::string Refusal(const std::string& path);

// args: the program's arguments after its name. Returns the exit code (always 0).
int Run(const std::vector<std::string>& args);

}  // namespace storepanel
