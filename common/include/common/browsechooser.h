// The file browser as the dialog layer's file chooser: every ChooseFile of a program that puts it
// in place opens CRBrowse with the request's title, filters and start, in save use for saves.
// Folder requests go to the chooser that was in place before.
#pragma once

#include "platform/ui/seams.h"

namespace common {

class BrowseChooser : public platform::ui::FileChooser {
 public:
  explicit BrowseChooser(platform::ui::FileChooser* folders) : folders_(folders) {}
  std::optional<std::string> Choose(QWidget* parent, const platform::ui::FileRequest& request) override;

 private:
  platform::ui::FileChooser* folders_;
};

// Puts the browser in place for its lifetime.
class ScopedBrowseChooser {
 public:
  ScopedBrowseChooser() = default;

 private:
  BrowseChooser chooser_{platform::ui::CurrentSeams().files};
  platform::ui::ScopedSeams scope_{platform::ui::Seams{nullptr, &chooser_, nullptr, nullptr}};
};

// The browser for files to open only: saves keep the desktop's own save dialog and folders the
// chooser that was in place before. In place for its lifetime.
class OpenBrowseChooser : public platform::ui::FileChooser {
 public:
  explicit OpenBrowseChooser(platform::ui::FileChooser* others) : others_(others), browser_(others) {}
  std::optional<std::string> Choose(QWidget* parent, const platform::ui::FileRequest& request) override;

 private:
  platform::ui::FileChooser* others_;
  BrowseChooser browser_;
};

class ScopedOpenBrowseChooser {
 public:
  ScopedOpenBrowseChooser() = default;

 private:
  OpenBrowseChooser chooser_{platform::ui::CurrentSeams().files};
  platform::ui::ScopedSeams scope_{platform::ui::Seams{nullptr, &chooser_, nullptr, nullptr}};
};

// Whether a file name matches one of the patterns (joined by ';'): without case, "*.*" taking
// every name; names beginning with a dot never match.
bool MatchesPatterns(const std::string& name, const std::string& patterns);

// A pattern that takes every file the user may run, whatever its name: programs carry no ending
// here. The browser lists such files beside those the other patterns match.
inline constexpr char kExecutablePattern[] = "(executable)";
bool HasExecutablePattern(const std::string& patterns);

}  // namespace common
