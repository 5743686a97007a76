// Where the system lies: the install folder and its subfolders, the standard files in them,
// temporary and undo files with their clean-up, the desktop's associations and icons, the
// wallpaper file, the folders behind the path tokens, and the library's last error and comment.
// Every function returns 1 for success and 0 for failure; output buffers hold RU_MAX_PATH + 1
// characters and are left as they were on failure.
#pragma once

#include <string>

// Install folder ("Home" of the machine-wide settings, ending in a separator; while a menu base is
// set, the menu base). The first value read is kept for the life of the process.
int RSGetTALVOHome(char* out);
int RSSetTALVOHome(const char* folder);
int RSGetUserDesktop(char* out);  // the user's desktop world file
// The same, whole however long its path: what the desktop starts on (a world whose path is longer
// than RU_MAX_PATH opens as it does when given as the argument).
int RSGetUserDesktop(std::string* out);
int RSGetDefaultWorld(char* out);  // the install's default world file, in its worlds folder
int RSSetUserDesktop(const char* path);
int RSGetProgramFilesDir(char* out);
int RSInit();

int RSGetBinDir(char* out);
int RSGetMediaDir(char* out);
int RSGetPluginDir(char* out);
int RSGetWorldDir(char* out);
// The install folder's "temp"; when this user can neither write it nor make it (an install for all
// users), ${XDG_CACHE_HOME:-~/.cache}/talvo3d/temp.
int RSGetTempDir(char* out);
int RSGetTALVOHelpFile(char* out);
int RSGetFileTypeFile(char* out);
int RSGetLoadStringFile(char* out);

// Temporary files. The names are created as empty files private to the user, so that two programs
// never get the same one and no one else can put a file or link in their place.
int RSGetTempName(char* out);  // temp/Rt0000.tmp ... Rt9998.tmp, the first free one
int RSGetRUDName(char* out);   // temp/Worldhhmmss.rud
// The clean-ups delete the plain files of this user's that bear the names they take; links,
// folders and other users' files stay. Each answers 1 when any name of the temp folder matched.
int RSDeleteAllTempFiles();  // temp/Rt<4 digits>.tmp, exactly so, and the recording options
int RSDeleteAllLumbrixTempFiles();  // temp/*.rsf and temp/*.rvc (without case)
int RSDeleteAllRUDFiles();  // temp/World<6 digits>.rud, exactly so

// This process's own folder in the temp folder ("p" + process id + "-" + the process's start
// time, private to the user), made on demand and marked as it is made by a file in it that names
// the process and the folder. The engine keeps its helper request files and its undo files there,
// so that the desktop and the screen saver never delete each other's. The first use in a process
// (for each temp folder) removes the folders of this user's processes that no longer run.
int RSGetProcessTempDir(char* out);
int RSGetProcessTempName(char* out);  // <process folder>/Rt0000.tmp ..., the first free one
// <process folder>/World<hhmmss>-<n>.rud: the time of day and a count of this process, so that
// two changes in one second get two names.
int RSGetProcessRUDName(char* out);
int RSDeleteProcessRUDFiles();  // the undo files of this process's folder; 1 when any matched
// Removes the process folders of the temp folder whose processes no longer run (this user's
// only, never following a link), each known by the mark its process made it with, never by its
// name: a folder of the user's named alike stays. The number removed.
int RSRemoveDeadProcessTempDirs();

// The names the programs give the files they keep in the temp folder, beside the request and undo
// files and the process folders above.
namespace envkit {
inline constexpr const char* kUpgradeLog = "TalvoUpg.txt";       // the installer's and uninstaller's log
inline constexpr const char* kNormaliserLog = "Normaliz.txt";    // the world normaliser's log
inline constexpr const char* kIntegrityLog = "DeskCheck.txt";    // the desktop's integrity check
inline constexpr const char* kRecordingOptions = "ravi.dat";     // the cached film recording options
inline constexpr const char* kTransferFile = "FTXFER.rft";       // the file types a pack brings
inline constexpr const char* kInstallList = "RINSLIST.RDR";      // the install list (a pack's, until merged)
}  // namespace envkit

// Removes from an install's temp folder what this user's programs made there: this user's plain
// files of the names above, and the process folders (by their marks) of this user's processes that
// no longer run; then the folder itself, once nothing else is in it. Anything else (a file or folder
// of the user's, a link, another user's file) stays. 1 when the folder is gone (or was never there).
int RSRemoveProgramsTempFiles(const char* folder);
// What path, in an install's temp folder temp, is where it is (or lies in) a folder named as the
// programs of versions before the marks (1.0.6 and earlier) named the folders of their processes
// ("p<id>-<start>") that holds no mark: such a program may have left it, or the user made it, and
// nothing tells which, so it stays. In words: "a folder named as ...", "in a folder named as ...";
// "" for anything else.
std::string RSUnmarkedProcessFolderWhat(const std::string& temp, const std::string& path);
// What the folder name of an install's temp folder temp is where it is a program's own folder
// (known by its mark) that RSRemoveProgramsTempFiles leaves: "a running program's folder", or "a
// program's folder whose end cannot be told here" (a program of another pid namespace, a mark of
// an earlier build); "" for anything else.
std::string RSKeptProgramFolderWhat(const std::string& temp, const std::string& name);

// The desktop's default application for an ending (".txt"), and icons by ending or content type.
int RSResolveAssociation(const char* ending, char* program, char* command);
int RSFindIconForEnding(const char* ending, char* iconFile, char* index);
int RSFindIconForFileType(const char* type, char* iconFile, char* index);

int RSGetUserWallPaperFileName(char* out);
int RSApplyUserWallPaperFile(const char* path);

// Hands this machine's folders to the core library's path tokens.
int RSSetNormalisationVariables();

// A last error and comment that callers keep here; nothing in the library sets them.
int RSSetError(int id);
int RSGetError(int* id);  // 0 while none was stored
int RSSetComment(const char* text);
int RSGetComment(char* out);  // 0 when empty
