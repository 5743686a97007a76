// The files a world names, as a whole: copying one into a target folder (with the other faces of a
// sky box and the files a stream plug-in needs), and giving the paths inside texture lists (".anb")
// and sound lists (".rsl") their tokens, expanding them again and copying the files they name.
//
// Paths are caller buffers of RU_MAX_PATH + 1 characters; a target folder ends in a separator,
// since file names are appended to it as they stand. Results: 1 for success, 0 for failure.
// Operations that work on one file set the core library's comment to it first, so that a failure
// can be reported with the file's name.
//
// A list is rewritten whole through a temporary copy that then replaces it, so that a crash never
// leaves half a list; it keeps its permissions, and a list without write permission is never replaced.
#pragma once

// Copies path into target under its own name, never over an existing file; a sky face brings the
// other five faces of its box. *newPath (when given) is target + the file name, written whether or
// not the copy worked. 1 when the copy worked or the target already has a file of that name.
// Programs, libraries, control-panel items, paths with a token and empty names are left alone: 1,
// and *newPath is not written.
int RUCopyToTarget(const char* path, const char* target, char* newPath);
// The same, with the copy taking the file name of destination.
int RUCopyToTargetAs(const char* path, const char* target, const char* destination);
// Copies the six faces of source's sky box to destination's, skipping faces that exist; 1.
int RUCopySkyBoxFaces(const char* sourceFace, const char* destinationFace);
// For a stream plug-in path without a token: asks the installed plug-in of that file name for the
// files that go with it and copies them into target; with copyFlag 1 also the plug-in itself, and
// path then names the copy. 1 for any other path.
int RUCopyRSIDependents(char* path, const char* target, int copyFlag);

// Texture lists.
int RUIsANBFileNormalised(const char* path);
int RUConvertANBToRelative(const char* path);
// Checks the list's tokens against token and folder. A world's list is never rewritten when it is
// read: readers expand the tokens as they read each frame (RUDeRelativiseFileName). Only a copy that
// RUReMapDeRelativiseANB made in the menu temporary folder is rewritten with the expanded names,
// because the copy's own folder is no longer the one its tokens stand for.
int RUDeRelativiseANB(const char* path, const char* token, const char* folder);
int RUCopyANBFileParts(const char* path, const char* target);

// Sound lists (any file; not tested for its kind).
int RUIsRSLFileNormalised(const char* path);
int RUConvertRSLToRelative(const char* path);
int RUDeRelativiseRSL(const char* path, const char* token, const char* folder);  // as for lists
int RUCopyRSLFileParts(const char* path, const char* target);

// While a menu base and its temporary folder are set: copies the texture list into that folder
// (not over an older copy, which is then used), makes the copy writable and points path at it; 1.
// 0, path unchanged, for an empty path, a file that is not a texture list or no menu base.
int RUReMapDeRelativiseANB(char* path);
