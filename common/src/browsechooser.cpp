/*
 * Answers file requests with CRBrowse, and tests file names against a filter's semicolon-separated
 * patterns. BrowseChooser sets up a fresh browser for each file request and passes folder requests
 * to folders_; OpenBrowseChooser uses it for opening alone and passes the rest to others_. An
 * empty optional means that the user cancelled or that there was no chooser to pass the request
 * to.
 */
#include "common/browsechooser.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include "common/browse.h"
#include "corekit/limits.h"
#include "platform/ui/ids.h"

namespace common {

bool MatchesPatterns(const std::string& name, const std::string& patterns) {
  if (name.empty() || name[0] == '.') return false;
  const QString file = QString::fromStdString(name);
  for (QString pattern : QString::fromStdString(patterns).split(';', Qt::SkipEmptyParts)) {
    pattern = pattern.trimmed();
    // This entry is about a file's permission, not its name: HasExecutablePattern reports it and
    // the caller checks the file.
    if (pattern == kExecutablePattern) continue;
    if (pattern == "*.*" || pattern == "*") return true;
    // The converted wildcard must fit the whole name, ignoring case: *.bmp takes HILL.BMP but not
    // hill.bmp.txt.
    const QRegularExpression match(
        QRegularExpression::wildcardToRegularExpression(pattern),
        QRegularExpression::CaseInsensitiveOption);
    if (match.match(file).hasMatch()) return true;
  }
  return false;
}

bool HasExecutablePattern(const std::string& patterns) {
  for (const QString& pattern : QString::fromStdString(patterns).split(';', Qt::SkipEmptyParts))
    if (pattern.trimmed() == kExecutablePattern) return true;
  return false;
}

std::optional<std::string> BrowseChooser::Choose(QWidget* parent, const platform::ui::FileRequest& request) {
  using Mode = platform::ui::FileRequest::Mode;
  if (request.mode == Mode::Folder) return folders_ ? folders_->Choose(parent, request) : std::nullopt;
  CRBrowse browse(parent);
  browse.BRInitialise();
  browse.BRSetTitle(request.title.c_str());
  for (const platform::ui::FileFilter& f : request.filters)
    browse.BRAddFilter(f.description.c_str(), f.patterns.c_str());
  if (!request.initial.empty()) browse.BRSetFileName(request.initial.c_str());
  // Without this the dialog refuses a name that does not exist, so an open request that tolerates
  // missing files needs it too.
  if (request.mode == Mode::Save || !request.mustExist) browse.BRAllowNewFile();
  if (browse.DoModal() != platform::ui::IDOK) return std::nullopt;
  char path[RU_MAX_PATH + 1] = "";
  if (!browse.BRGetPathName(path)) return std::nullopt;
  return std::string(path);
}

std::optional<std::string> OpenBrowseChooser::Choose(QWidget* parent, const platform::ui::FileRequest& request) {
  if (request.mode == platform::ui::FileRequest::Mode::Open) return browser_.Choose(parent, request);
  return others_ ? others_->Choose(parent, request) : std::nullopt;
}

}  // namespace common
