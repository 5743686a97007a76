// The copy a session keeps of each world file it saves over: the first save over a file the
// session loaded keeps that file beside it, under the name + "~", the Unix editors' convention.
// Later saves of the same session leave that copy alone, so that it still holds what was there
// before the session wrote, however often the world is saved. Damage that a load could not see thus
// survives the save that would make it final. A session is the process's life: the engine's own
// restarts (reloads, undo) belong to it.
//
// The session knows its files by what they are (device and inode), not by how a path spells them:
// the file a load read, and the file each save put at its name. Only such a file is kept, and only
// when it still stands at the name as a plain file; anything else there (a file swapped in, another
// user's file or link, a pipe, a folder) is never kept, nor opened.
//
// What the session knows of a world's name also decides its saves: the file found there gives the
// new file its mode, group and ACL, whatever file another user has put at the name since, and a
// name that now leads into another folder is not saved.
#pragma once

#include <optional>
#include <string>

#include "platform/sys/readfile.h"
#include "platform/sys/savetarget.h"

// A load read the world file at path: file is the one its descriptor read.
void WHNoteWorldFileRead(const std::string& path, const platform::sys::FileIdentity& file);

// Before a save replaces target (a name that no link of another user's led to): keeps what stands
// there as "<target>~" (platform/sys/keptcopy.h), when it is the file the session loaded and no
// earlier save of the session replaced it. False when nothing was kept; the save goes on all the
// same.
bool WHKeepBeforeSave(const std::string& target);
// After a save of name replaced target (the file name led to): the file now there is the session's,
// its later saves keep nothing, and when the first save over a loaded file could keep no copy the
// user is told once, with the file and why.
void WHNoteSaveReplaced(const std::string& name, const std::string& target);

// What the session knows of the world file a save of name replaces: the folder a load or save of
// that name found it in and the file found there. None for a name it never loaded nor saved.
std::optional<platform::sys::KnownFile> WHKnownFile(const std::string& name);

// What a notice about the world file loaded from path says of its kept copy: that a save keeps the
// file as it was loaded, or that it was kept already.
std::string WHKeptCopyNotice(const std::string& path);
