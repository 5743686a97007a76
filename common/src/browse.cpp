/*
 * Collects the settings of a file browser through small setters, runs it as a modal dialog and
 * keeps the path the user picked. The setters store their values in settings_, which DoModal hands
 * to the dialog; the result stays in chosen_ until the next DoModal or BRInitialise. BRInitialise
 * puts both back to their defaults, so the setters come after it.
 */
#include "common/browse.h"

#include <cstring>

#include "browsedialog.h"
#include "common/bmpwnd.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/ui/ids.h"

namespace {
std::string Capped(const char* text) {
  std::string s = text ? text : "";
  if (s.size() > static_cast<size_t>(CRBrowse::kTextSize)) s.resize(CRBrowse::kTextSize);
  return s;
}
}  // namespace

CRBrowse::CRBrowse(QWidget* parent) : parent_(parent) { BRInitialise(); }
CRBrowse::~CRBrowse() = default;

int CRBrowse::BRInitialise() {
  settings_ = Settings{};
  chosen_.clear();
  return 1;
}

int CRBrowse::BRSetTitle(const char* title) {
  settings_.title = Capped(title);
  return 1;
}

int CRBrowse::BRClearFilters() {
  settings_.filters.clear();
  settings_.filterBytes = 0;
  return 1;
}

int CRBrowse::BRAddFilter(const char* description, const char* pattern) {
  if (!description || !pattern) return 0;
  // Kept as "description" NUL "pattern" NUL pairs and a closing NUL in 260 bytes.
  const int need = static_cast<int>(std::strlen(description) + std::strlen(pattern)) + 3;
  // The 3 in need covers the pair's two NULs and the closing one, which the list has only once, so
  // filterBytes grows by need - 1: "All" with "*.*" needs 9 and adds 8.
  if (settings_.filterBytes + need >= kFilterBytes) return 0;
  settings_.filters.emplace_back(description, pattern);
  settings_.filterBytes += need - 1;
  return 1;
}

int CRBrowse::BRSetFileName(const char* path) {
  settings_.fileName = Capped(path);
  return 1;
}

int CRBrowse::BRSetInitialDir(const char* folder) {
  settings_.folder = Capped(folder);
  return 1;
}

int CRBrowse::BRAllowNewFile() {
  settings_.allowNew = 1;
  return 1;
}

int CRBrowse::BREnable3D(int on) {
  settings_.allow3D = on ? 1 : 0;
  return 1;
}

int CRBrowse::BRSetOKText(const char* text) {
  settings_.okText = Capped(text);
  return 1;
}

int CRBrowse::DoModal() {
  chosen_.clear();
  common::BrowseDialog dialog(settings_, parent_);
  const int result = dialog.Run();
  if (result == platform::ui::IDOK) chosen_ = dialog.Chosen();
  return chosen_.empty() ? platform::ui::IDCANCEL : platform::ui::IDOK;
}

// Returns 0 and leaves out alone when nothing was chosen; otherwise out needs room for RU_MAX_PATH
// characters and a NUL.
int CRBrowse::BRGetPathName(char* out) const {
  if (!out || chosen_.empty()) return 0;
  RUSafeStrncpy(out, chosen_.c_str(), RU_MAX_PATH);
  return 1;
}

int CRBrowse::BRGetNewRecentLink(char*) const { return 0; }

int CRBrowse::BRIsNormalised() const { return CRBmpWnd::BWIsNormalised(); }
