// Path tokens: stored paths begin with a token for the world's folder, the install folder or one of
// the Windows folders, so that a world keeps working when it is moved.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#define RU_TOKEN_WORLDDIR "?TALVORWQDIR?"
#define RU_TOKEN_HOMEDIR "?TALVOHOMEDIR?"
#define RU_TOKEN_WINDOWSDIR "?WINDOWSDIR?"
#define RU_TOKEN_SYSDIR "?WINDOWSSYSDIR?"
#define RU_TOKEN_PROGDIR "?WINDOWSPROGDIR?"

int RUIsVariablised(const char* path);
int RUSetNormalisationVariables(const char* windowsDir, const char* systemDir,
                                const char* programsDir, const char* homeDir);
int RUSubstitute4Variable(char* path, const char* token, const char* folder);
// The path with its first tokenLength characters (a token) standing for folder, as
// RUSubstitute4Variable writes it, however long: a path buffer keeps RU_MAX_PATH characters of it.
std::string RUTokenExpanded(std::string_view path, size_t tokenLength, const std::string& folder);
// RUSubstitute4Variable for a command line (an item's [CMD]: a program and its arguments): only
// the program's path, up to the first blank, is expanded and made a clean path of this system;
// the arguments stay as stored, so that "a\.b" in a pattern keeps its backslash.
int RUSubstitute4VariableInCommand(char* line, const char* token, const char* folder);
int RUSubstitute4Directory(char* path);
int RUConvertToRelative(char* path);
// Expands "?TALVORWQDIR?" in path with the token folder of referenceFile (below); 0 when path
// carries no token. A texture list, sound list, shape, mesh or statement file that the expanded
// path names inherits the same token folder.
int RUDeRelativiseFileName(const char* referenceFile, char* path);
// For gathering what a file names: the same expansion, made only when the file it then names
// exists (a path that stays a token names nothing to gather). 1 when path was expanded.
int RUDeRelativiseExistingFileName(const char* referenceFile, char* path);

// The folder that "?TALVORWQDIR?" stands for inside a file. Files in a world are never rewritten
// to expand their tokens: whoever knows the world (or group) file a file belongs to names its
// folder here, and every reader of tokens inside the file asks for it. A file that nobody named
// stands for its own folder. The folder is kept for the life of the process.
int RUSetTokenFolder(const char* file, const char* folder);
int RUGetTokenFolder(char* out, const char* file);  // out holds RU_MAX_PATH + 1 characters
// The folder the token inside a file stands for when a world (or group) in folder names it: that
// folder for a file in it or below it (a world's files are gathered there, written with the
// token), else the file's own folder. A file named by its full path from elsewhere (a world saved
// into another folder names its files so) keeps the meaning its token had beside the world that
// named it with the token. out holds RU_MAX_PATH + 1 characters.
int RUGetNamedTokenFolder(char* out, const char* file, const char* folder);
// The file stands for its own folder again. A copy made for a normalised world stands for its
// source's folder only until the files it names are gathered: then its tokens are its own.
void RUForgetTokenFolder(const char* file);
