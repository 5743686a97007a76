// Stored paths on Linux: files written on Windows name their paths with backslashes and in any
// case. Every read of a stored path goes through NativePath, which accepts both separators and,
// when a name does not exist with its exact case, looks it up without case.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace platform::sys {

// True for '/' and '\\': both separate folders in a stored path.
inline bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The native form of a stored path: the path itself when it exists; else with '\\' read as '/';
// else each component looked up without case, as far as the folders exist (the rest as written,
// so that a new file can be created under a folder that differs only in case).
std::string NativePath(std::string_view stored);

// A name given relative to the working folder (on a command line, say) made absolute against it, as
// it is now: later it may name another file, or, made relative to another folder, none. An absolute
// or empty name stays as it is, and so does a relative one when the working folder is unknown.
std::string AbsolutePath(std::string_view given);

// fopen of NativePath(stored); nullptr for an empty name.
FILE* OpenFile(std::string_view stored, const char* mode);

// Kind of what a stored path names, without following a final symbolic link.
enum class PathKind { Missing, File, Folder, Link, Other };
PathKind KindOf(std::string_view stored);

// Whether a stored path names a folder that another file system is mounted on (the desktop shows
// it as a drive): its device differs from its parent's, or it is the root. Bind mounts of a file
// system onto itself share the device and do not count.
bool IsMountPoint(std::string_view stored);

}  // namespace platform::sys
