// The world's place: the folder a session found a world file in, held open by its descriptor for
// the session's life, the file's name there, and what the session knows of the file that stands at
// it: the file a load read, then the file each save wrote, known by what they are (device and
// inode, held open too) and by who they let at them, as their own descriptors showed. A session
// is the process's life: the engine's own restarts (reloads, undo) belong to it.
//
// A world is the same world under any spelling of its path ("DIR/./mine.rwq", "DIR//mine.rwq", a
// relative one, a link to its folder): the session knows a place by its folder's identity and the
// name in it. A save resolves its name once, and every later step goes through the folder held:
// nothing of its grant, folder or target is read from a name again. The name a world was loaded or
// saved under must still lead to that folder: a folder deleted, moved away or re-pointed since
// refuses the save with that cause.
//
// What a save writes over is the world's own alone. At the world's name: the file the session
// loaded there (its first save keeps it beside it as "<name>~", the Unix editors' convention; later
// saves leave that copy alone) or the file its last save wrote, as that save left it; at a name
// the session never knew, the one that stood there when the save began (which the Save As box
// asked about). Any
// other file found there (a backup moved in, a sync tool's copy, another user's file or link,
// bytes written into the saved file since) is kept beside it as itself, under "<name>.~N~", and
// the user is told where; where it cannot be kept there (every such name taken, the folder full,
// or a sticky folder that lets only its owner move it), it stays where it is and the save fails,
// saying so. What a save keeps aside never stands where a later save removes anything.
//
// At the copy's name "<name>~" a file gives way to the copy only where it is the copy this program
// kept there, as its record knows it (corekit/savedrecord.h), unchanged since: an earlier session's copy. A
// file of the user's there instead (a file put there by hand, a save of the world's among them;
// bytes written into a copy since; any copy whose record is lost) is kept first under the first
// free "<name>.~N~", never over anything, and the user is told where; where no such name is free
// it stays, and the copy is not made, which is said. The user's own link there gives way; another
// user's file or link, a pipe or a folder stays, and no copy is made. The copy is recorded as the
// program's only where it is the file as the session loaded it, holding the bytes the load read: a
// world written into its file since the load is kept as "<name>~" unrecorded, and the save says so
// at once, so that a later session keeps it under "<name>.~N~".
//
// At the picture's name a save writes over nothing but the picture this program last wrote there,
// known by the record the save makes (corekit/savedrecord.h), in this session or an earlier one: as the
// save left it, or holding the bytes it wrote; never by its name or its inode alone, as a picture
// copied over it in place keeps both. Where the name is the world's picture's (the world's place, or that of a world file the
// save replaced), a file of the user's own that stands there instead (a photo found beside the
// world at its load, a picture written over the world's since) is kept beside it first, as
// "<picture>~" where that is free, else as the first free "<picture>.~N~", never over anything, and
// the user is told where. Anything else stays as it is and the picture is not written, which is
// said: a file of the user's at a name new to the world, one marked read-only, another user's file,
// a link, a folder.
//
// Who may read a save is decided by a world file of the user's own: a loaded file of another
// user's (a team member's copy put in the world's place before the session began) gives a save no
// more than a file found there after the load does, what the folder gives a new file (its default
// ACL, else the user's umask), and the load says whose the file is.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sys/heldfolder.h"
#include "platform/sys/knownversion.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"
#include "corekit/savedrecord.h"

// A world file opened for a load through its place: the folder held, the name, and the file's
// descriptor, which the load reads. No folder for a file whose place is not looked up (one of the
// engine's own files, or one reached through another user's link); fd -1 then, or with errno when
// the file at the place could not be opened.
struct WHWorldFileOpened {
  platform::sys::FilePlace place;
  int fd = -1;
  int error = 0;
  WHWorldFileOpened() = default;
  WHWorldFileOpened(const WHWorldFileOpened&) = delete;
  WHWorldFileOpened& operator=(const WHWorldFileOpened&) = delete;
  ~WHWorldFileOpened();
};
// Opens the world file at path for a load: its folder found once and held, the file opened there.
void WHOpenWorldFile(const std::string& path, WHWorldFileOpened* opened);
// What a load tells the user of the world file it read, where it is another user's that the user
// may write and the session did not know it: whose it is, and what a save of it does there.
struct WHWhoseFile {
  std::string said;           // "" where nothing is to be told
  bool savesRefused = false;  // the folder refuses the user's saves of it
};
// A load read the world file opened so, as path: the session now knows its place, the file, and
// the picture beside it; bytes: the record of what it read. What the user is to be told of the
// file.
WHWhoseFile WHNoteWorldFileRead(const std::string& path, const WHWorldFileOpened& opened, const corekit::SavedRecord& bytes);
// The folder the session holds for the world file named path (as a load or a save was given the
// name), or none.
std::shared_ptr<const platform::sys::HeldFolder> WHWorldFolderHeld(const std::string& path);

// A save of a world under a name, planned: where it writes and with whose grant, and what it may
// write over there.
struct WHWorldSave {
  platform::sys::SaveTarget plan;
  bool session = false;  // a save of the user's world: the session learns from it, and keeps
  std::function<bool(const struct stat&)> replaces;  // what may go from the world's name
  std::function<bool(const struct stat&)> keptBeside;  // what goes from it kept under another name
                                                       // that holds whatever is written into it
  bool pictureIsTheWorlds = false;  // the picture's name beside it is the world's picture's
};
// Plans the save of a world under name (native). session: a save of the user's world, which the
// session's knowledge of the place decides; otherwise (the engine's own temporary files) a plain
// plan of a file that replaces whatever stands at its name.
WHWorldSave WHPlanWorldSave(const std::string& name, bool session);

// Before the save's file replaces the world's: keeps what stands at the name as "<name>~", when it
// is the file the session loaded and no earlier save of the session replaced it, a file of the
// user's at that name kept beside it first. False when nothing was kept; the save goes on all the
// same.
bool WHKeepBeforeSave(const WHWorldSave& save);
// After the save put its file (open as fd; bytes: the record of what it wrote, where it knows;
// held: those bytes, where the save still holds them, compared with the file rather than hashed again)
// in place: the file is now the session's, known by its descriptor and by the version it has while
// it holds those bytes, and name leads to it; the copy its keep made is recorded for the sessions
// to come where it holds what the load read. The user is told, once, where a file that stood at the
// copy's name was kept, that the file loaded was changed since by another program (what it held is
// kept as the copy), when a copy due could not be kept, and of a file found in the world's place,
// kept where put says.
void WHNoteSaveReplaced(const std::string& name, const WHWorldSave& save, int fd, std::span<const char> held,
                        const std::optional<corekit::SavedRecord>& bytes,
                        const platform::sys::PutResult& put);
// Why a save's file was not put in place, where put says what a file found at the world's name
// came to: it stays at the name, as no name beside it could take it or the folder does not let the
// user move it, or it is kept where put says (the names changed under the save); and what a file
// that replaced the save as it was put came to; what each is, whose, and why. "" for any other
// failure.
std::string WHFoundFileCause(const WHWorldSave& save, const platform::sys::PutResult& put);
// The picture's name beside a world file's name (a leaf or a path): its ending ".rwq" replaced by
// ".bmp", else ".bmp" added.
std::string WHPictureName(const std::string& world);
// What stands at the picture's name beside the world as a save is about to write the picture,
// judged before it does: nothing, the picture this program last wrote there (it goes as it was
// judged), a file of the user's that is kept first (keep), or anything else, which stays.
struct WHPictureThere {
  std::string stays;  // why the picture is not written, for the user; "" when it may be
  std::function<bool(const struct stat&)> goes;  // what may go from the name as the picture is put there
  std::function<bool(const struct stat&)> keptBeside;  // what goes from it kept under another name
  std::optional<platform::sys::FileIdentity> keep;  // the user's file to keep beside it first
  std::string keptAs;  // the name it was kept under beside it, once kept
};
WHPictureThere WHJudgePicture(const WHWorldSave& save);
// Keeps the user's file that stands at the picture's name (there.keep), as "<picture>~" where that
// is free, else as the first free "<picture>.~N~", and tells the user where; from then on it goes
// from the picture's name only while the name it is kept under holds it still. False, with why,
// when it could not be kept: it stays, and the picture is not written.
bool WHKeepPicture(const WHWorldSave& save, WHPictureThere& there, std::string* why);
// After a save wrote the world's picture at its name beside the world (the file open as fd, of the
// bytes given): what it wrote is recorded as the program's picture there, as it left it (its bytes
// read back and its version taken now that the rename is behind), for the session and for the
// sessions to come. A picture written into since it had its name is the user's, and nothing is
// recorded.
void WHNotePictureWritten(const WHWorldSave& save, int fd, const std::vector<char>& bytes);
// Why the world's picture (image: its path) was not put in place, where put says what a file found
// at its name came to: it stays, not the world's picture, written into as the save was to replace it, or
// no longer held by the name it was kept under (there), or it is kept where put says (the names
// changed under the save); and what a file that replaced the picture as it was put came to, said
// first. "" for any other failure.
std::string WHPictureFoundFileCause(const std::string& image, const WHPictureThere& there,
                                    const platform::sys::PutResult& put);

// What a notice about the world file loaded from path says of its kept copy: that a save keeps the
// file as it was loaded, or that it was kept already.
std::string WHKeptCopyNotice(const std::string& path);
