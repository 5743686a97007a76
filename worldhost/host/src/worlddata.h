// The running world's own folder in the user's data folder: where the engine puts what it makes
// for a world whose files it must not or cannot write (new door shapes of a read-only world,
// shapes changed by extrusion).
#pragma once

#include <filesystem>
#include <string>

// The display record's world file with '/' separators; "" without one.
std::string WHWorldFilePath();
// "<data folder>/<world file's stem>-<16 hex digits of the SHA-256 of its path>", made when missing
// (a folder an earlier build made under its older key is kept in use); "" without a world
// file name or when the folder cannot be made.
std::string WHWorldDataFolder();

// Whether path lies in folder root (both made absolute and free of "..", links resolved as far as
// they exist).
bool WHLiesUnder(const std::filesystem::path& path, const std::filesystem::path& root);
// Whether path lies in the install: under its "Home" or under the folder the programs run from (a
// build tree run in place). What the install holds is replaced by an upgrade and removed with it.
bool WHIsInInstall(const std::filesystem::path& path);
