// The copy a session keeps of each world file it saves over: the first save over an existing file
// keeps the file as it stands, which is what the session loaded unless another program wrote it
// since, beside it, under the name + "~", the Unix editors' convention. Later saves of the same session
// leave that copy alone, so that it still holds what was there before the session wrote, however
// often the world is saved. Damage that a load could not see thus survives the save that would
// make it final. A session is the process's life: the engine's own restarts (reloads, undo)
// belong to it.
#pragma once

#include <string>

// Before a save replaces target: keeps what is there as "<target>~", when no earlier save of the
// session replaced it. The copy is made new beside it and renamed into place, with the mode of the
// file it copies; a link at the name gives way to it, never written through, and anything else but
// a plain file there (a pipe, a folder) is left alone. False when nothing was kept (nothing there,
// kept already, or the copy failed); the save goes on all the same.
bool WHKeepBeforeSave(const std::string& target);
// After a save replaced target: the session's later saves leave its kept copy as it is.
void WHNoteSaveReplaced(const std::string& target);

// What a notice about the world file loaded from path says of its kept copy: that a save keeps the
// file as it was loaded, or that it was kept already.
std::string WHKeptCopyNotice(const std::string& path);
