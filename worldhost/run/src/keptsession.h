// The world as it ran, kept for the user when a reload of it failed after the world was closed:
// the save the reload made is the only copy of what the session changed, so it becomes a world
// file of the user's own, "<world> as it ran.rwq" (" 2", " 3", ... before the ending where that
// name is taken), in the world's own folder where the user may write there, else in the documents
// folder. The world's folder is the one the session holds since it loaded or saved the world there,
// never the one the world's name leads to now (a folder link may have been re-pointed since). It is
// never put over a file, nor in the engine's temp folder or the install (the next start clears the
// one, an upgrade replaces the other).
#pragma once

#include <string>

// What keeping the save came to: the kept file's full path, or why no folder took it.
struct WHKeptSession {
  std::string path;
  std::string cause;
};

// Keeps the file save (a plain file of this user's, which stays where it is) for the world named
// world ("" for a world without a file of its own).
WHKeptSession WHKeepSession(const std::string& save, const std::string& world);

// The sentences that tell the user where the world as it ran is (first, so that no cut of a long
// message takes the path), for a save that stays at its temporary name when nothing else took it,
// and that the world's own file, when it has one, lacks what changed since its last save.
std::string WHKeptSessionText(const WHKeptSession& kept, const std::string& save, const std::string& world);
