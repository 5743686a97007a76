// The desktop's one argument: a world file, optionally followed by a comma and an external command
// for the engine ("garden.rwq,GOTO hall"). Only the first 260 characters count.
#pragma once

#include <string>
#include <vector>

struct DKWorldArgument {
  std::string world;    // the text before the first comma
  std::string command;  // the second comma-separated field, when there is one
  bool hasCommand = false;
};

DKWorldArgument DKSplitWorldArgument(const std::string& argument);

// The world the engine is told to load: the name when it ends in ".rwq" (any case) and can be read,
// else "" (the engine then loads its default world).
std::string DKUsableWorld(const std::string& world);

// The same world under two spellings: one file, or one name once written plainly.
bool DKSameWorld(const std::string& a, const std::string& b);

// The worlds the desktop may start on, in turn and each once: the one the command line named, the
// user's desktop world, the install's default ("" where there is none).
std::vector<std::string> DKStartWorlds(const std::string& named, const std::string& desktop,
                                       const std::string& installed);

// A world the start could not load: its name and the engine's message (its text and comment).
struct DKStartFailure {
  std::string world;
  std::string cause;
  std::string comment;
};

// What the user is told of it: the cause; that the file was left as it was, when there is one, with
// the earlier version an earlier save kept beside it, when there is one; and the world that opened
// in its place, when one did ("" for none), by its path, and as the install's default world when it
// is that one: the user's own copy of it may carry the same file name.
std::string DKNotStartedText(const DKStartFailure& failure, const std::string& opened,
                             const std::string& installed);

// What the user can do when no world could start: restore the install's default world.
std::string DKRestoreHint(const std::string& installed);
