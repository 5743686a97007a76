// The desktop's one argument: a world file, optionally followed by a comma and an external command
// for the engine ("garden.rwq,GOTO hall"). The world's name counts whole, however long its path.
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
// made absolute against the working folder (the world's folder is where its shapes and a save go),
// else "" (the engine then loads its default world).
std::string DKUsableWorld(const std::string& world);

// Why the desktop passed over the world its argument named (DKUsableWorld gave ""): that it cannot
// be read, or that it is no world file; "" when there is nothing to say (no name, or one taken).
std::string DKPassedOverText(const std::string& world);

// The same world under two spellings: one file, or one name once written plainly.
bool DKSameWorld(const std::string& a, const std::string& b);

// The worlds the desktop may start on, in turn and each once: the one the command line named, the
// user's desktop world, the install's default ("" where there is none).
std::vector<std::string> DKStartWorlds(const std::string& named, const std::string& desktop,
                                       const std::string& installed);

// After the end's Save As put the world that ran into another file (the install's read-only default
// world, say), the next start opens that file: it becomes the user's desktop world when the world
// saved away was the one a start without an argument opens (the user's desktop world, or the
// install's default when none is set). `before` and `after` are the world's files ("" for none).
void DKFollowSavedStartWorld(const std::string& before, const std::string& after);

// A world the start could not load: its name and the engine's message (its text and comment).
struct DKStartFailure {
  std::string world;
  std::string cause;
  std::string comment;
};

// The notice's second line: the engine's comment (the file and the cause), led by the world's whole
// path where the comment does not name it (a comment kept short names only the cause); the world
// alone without one.
std::string DKNotStartedDetail(const DKStartFailure& failure);

// What the user is told of it: the cause; that the file was left as it was, when there is one, with
// the earlier version an earlier save kept beside it, when there is one; and the world that opened
// in its place, when one did ("" for none), by its path, and as the install's default world when it
// is that one: the user's own copy of it may carry the same file name.
std::string DKNotStartedText(const DKStartFailure& failure, const std::string& opened,
                             const std::string& installed);

// What the user can do when no world could start, the install's default world among them: put the
// shipped world back in its place. Where a reinstall left the shipped one beside the damaged one
// ("<world>.new") in a folder the user may change, the end offers to swap them, the damaged world
// kept beside it under a name of its own ("<world>.damaged"), when a box may ask (mayAsk); elsewhere
// the text says how.
struct DKRestoreAdvice {
  std::string world;    // the install's default world
  std::string text;     // what the end's box adds
  std::string shipped;  // the shipped world the box offers to put in place; "" when none is offered
  std::string keptAs;   // where the damaged world goes then
};
DKRestoreAdvice DKRestoreHint(const std::string& installed, bool mayAsk);

// Puts advice.shipped in place of advice.world, which is moved to advice.keptAs first (neither move
// replaces a file); "" when done, else why not, the damaged world then left where it was.
std::string DKPutShippedWorldBack(const DKRestoreAdvice& advice);
