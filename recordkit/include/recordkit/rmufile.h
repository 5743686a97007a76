// A presentation disc's project file (".rmu"): which world the disc shows, how the player's window
// looks, the disc's icon and title, and what the disc's user may do. The disc builder writes and
// reads it; the presentation player reads it at start as its settings.
//
// The file is 18 lines, one tagged segment each ([TAG][length]value), in the order of the fields
// below; the order is part of the format. Lines end in CR LF when written; CR LF and LF are read.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Text fields hold at most this many characters.
inline constexpr size_t kRMUMaxText = 260;

struct RMUProject {
  std::string worldPath;        // [RMF] full path of the normalised world (".rwq") as chosen
  std::string worldName;        // [RWQ] the last path element of the world path
  int right = 0;                // [BMX] the player window's right edge, in screen pixels
  int bottom = 0;               // [BMY] its bottom edge
  int left = 0;                 // [TPX] its left edge
  int top = 0;                  // [TPY] its top edge
  int fullScreen = 0;           // [FSC] 1: full screen; 0: the rectangle
  std::string projectFile;      // [CPF] this project file's path
  std::string iconFile;         // [ICF] the disc's icon (".ico" or ".bmp")
  std::string title;            // [TIT] the player window's title
  std::string graphicsLibrary;  // [GLX] the render library for the player's "GLibrary"
  int allowEdit = 0;            // [AEW] 1: the world may be edited
  int allowSave = 0;            // [ASW] 1: the world may be saved
  int allowNewWorld = 0;        // [ANW] 1: a new world may be made
  int startupHints = 0;         // [SSH] 1: the hints window shows at start
  std::string layout;           // [LYT] the layout's name; the builder writes "Generic"
  int dragMouse = 0;            // [DMN] 1: dragging the mouse turns the view
  int simpleMouse = 0;          // [SMN] 1: plain mouse movement navigates

  bool operator==(const RMUProject&) const = default;
};

// Writes the project: a new file renamed over the old one, so that a failed save leaves the old
// file whole. 1 on success; 0 for an empty path, a text over kRMUMaxText characters or holding a
// CR or LF (it would not read back), or a file that cannot be written.
int RMUWriteProject(const char* path, const RMUProject& project);

// Reads a project; fields the file does not hold, in their place, read as empty or 0. Each line is
// read whole: a text over kRMUMaxText characters leaves only its own field empty, and a number
// that is missing or malformed reads as 0. 1 when the file was opened and read; 0 for an empty
// path or a file that cannot be opened (or is not a plain file).
int RMUReadProject(const char* path, RMUProject* project);
// The same from an open stream, read from where it stands; always 1.
int RMUReadProjectFrom(FILE* file, RMUProject* project);
