// Starting the install's programs from its bin folder and opening documents, with the boxes the
// pages show when that cannot be done. Documents (README, logs, world descriptions) are opened
// with the desktop's application for them, never run, whatever their content.
#pragma once

#include <string>

class QWidget;

namespace deskprefs {

extern const char* const kMissingProgramText;

// The box text when the settings give no install folder (or none that its folders fit): names the
// settings store it was looked up in.
std::string NoSettingsText();

// Starts bin/<name> without arguments; a box under caption when there is no bin folder, or the
// program is missing or does not start (missing, whatever else is given). True when it started.
bool StartFromBin(QWidget* parent, const std::string& name, const std::string& caption,
                  const std::string& missingText = kMissingProgramText);

// The install folder ending in '/'; "" when not known.
std::string InstallFolder();
// The temp folder ending in '/'; "" when not known.
std::string TempFolder();

// A readable regular file.
bool IsReadableFile(const std::string& path);

}  // namespace deskprefs
