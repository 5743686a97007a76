// What a presentation disc holds beside its world, written into the world's normalised folder:
// the project file (written by the caller), "autorun.inf", the script that starts the player, the
// disc's icon, the template bitmap and a "bin" with the player and everything it runs with.
// Plain code on the libraries; the dialog reports what it returns.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace lumbrixmaker {

// The names copied from the install's bin into the disc's bin beside our libraries: our own
// programs, the render drivers and the three sheets. System libraries are not copied.
std::span<const char* const> RunTimeFiles();
// Our libraries: every "lib*.so" in the install's bin, by name.
std::vector<std::string> LibrariesIn(const std::string& bin);

// The script beside "autorun.inf" that starts the player on the project: it is never named like
// an autorun file, which a desktop would offer to run when the disc is inserted.
inline constexpr char kRunScript[] = "run-lumbrix.sh";
inline constexpr char kAutorun[] = "autorun.inf";
inline constexpr char kTemplateBitmap[] = "template_bitmap_file.bmp";

// Text of "autorun.inf": "[autorun]", "OPEN=bin\lumbrixview <project>", "ICON=<icon>", CR LF each.
std::string AutorunText(const std::string& projectName, const std::string& iconName);
// Text of the start script: finds its own folder and runs the player in its bin on the project
// beside it (the name single-quoted, so that nothing in it is read by the shell).
std::string RunScriptText(const std::string& projectName);

// The name the disc's icon gets: its own, with ".ico" in place of ".bmp" (the content stays).
std::string IconCopyName(const std::string& iconPath);

enum class CopyResult { Copied, Kept, Failed };
// Copies from into a new file to: written under a hidden temporary name beside it and put in
// place whole, never over anything already at to (that is kept). Keeps the source's mode.
CopyResult CopyAsNewFile(const std::string& from, const std::string& to);

struct DiscRequest {
  std::string folder;       // the world's folder, which receives the content (ends in '/')
  std::string projectFile;  // the project, already saved in folder
  std::string iconFile;     // "" for none
  std::string bin;          // the install's bin (ends in '/')
  std::string media;        // the install's media folder (ends in '/')
};

// Writes the disc's content. Files already there (the icon, the template, bin's files) are kept;
// "autorun.inf" and the start script are written anew. Returns every file that could not be
// written or copied (empty: complete).
std::vector<std::string> CreateDiscContent(const DiscRequest& request);

}  // namespace lumbrixmaker
