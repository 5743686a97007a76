// The presentation player's start data: the world to show, its own install and temp folders, the
// settings the disc's project sets, and the render size. Runs once the menu base is set, so every
// setting it reads or writes is the player's own.
#pragma once

#include <string>

#include "recordkit/rmufile.h"

// The value beside "Desktop" naming the project ([RWQ]) whose world "Desktop" is.
inline constexpr const char* kLVDesktopProjectValue = "DesktopRWQ";

// Fills *world with the world to load: the project's world by its name at the menu base, else
// beside projectFile (the project's path as the player was given it), else at the path the project
// stores. False when the player cannot start: the world cannot be read (after "Cannot read file"
// was shown), or the player's folders cannot be made. menuBase ends in a separator; the render
// size is the player window's.
bool LVStartData(const RMUProject& project, const std::string& projectFile, const std::string& menuBase,
                 int renderWidth, int renderHeight, std::string* world);

// The render library the project names when the driver list has it, else "OpenGL".
std::string LVGraphicsLibrary(const std::string& named);
