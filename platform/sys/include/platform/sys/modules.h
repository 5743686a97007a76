// Loading our own shared objects by name. Drivers and plug-ins keep the file names they have always
// had ("gldriver.dll") and are loaded only from the folders we install them in, never from a path
// that a world or a setting names: of a given name only the last path element counts.
#pragma once

#include <string>
#include <string_view>

namespace platform::sys {

// The folder that holds our own libraries: the install folder's bin, or a build tree's bin.
std::string BinFolder();

// Loads the module of the last path element of name (either separator) from folder, that name
// looked up without case when it does not exist as written. Null, with *why set when given, for an
// empty name, "." or "..", a folder others may add names to (programfolders.h), or when it cannot
// be loaded.
void* LoadModuleFrom(const std::string& folder, std::string_view name, std::string* why);
void* ModuleSymbol(void* module, const char* symbol);
// The file a loaded module was opened from; empty for none.
std::string ModulePath(void* module);
// 1 when the module was released.
int FreeModule(void* module);

}  // namespace platform::sys
