/*
 * Lets the user pick one icon out of a file and returns the file's path with the icon's index. A
 * source is first resolved by IconFileOf to a file that holds icons, then IconsIn reads them as
 * images and ISFillIconList shows them. Opening the dialog and browsing both go through that fill,
 * which also records the listed file and enables OK. The caller sets source and index before the
 * dialog runs and reads them back afterwards.
 */
#include "common/iconselect.h"

#include <QApplication>
#include <QIcon>
#include <QListWidget>
#include <QPixmap>
#include <map>

#include "common/desktopicons.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "picturekit/icon.h"
#include "platform/sys/desktopentry.h"
#include "platform/ui/ids.h"
#include "platform/ui/seams.h"

using namespace platform::ui;

namespace {

constexpr int kPickerDepth = 8;
constexpr int kPickerSide = 64;
constexpr char kIconBearing[] = ".ico,.exe,.dll,.cpl";

// Takes ownership of the icon and destroys it. The QImage constructor only wraps the icon's
// pixels, so copy() is needed to keep them after the destruction.
QImage ToImage(PKIcon* icon) {
  QImage image;
  if (icon && icon->width > 0 && icon->height > 0)
    image = QImage(icon->rgba.data(), icon->width, icon->height, icon->width * 4, QImage::Format_RGBA8888).copy();
  PKDestroyIcon(icon);
  return image;
}

// Every icon an open enumeration gives, first to last.
template <typename First, typename Next>
std::vector<QImage> Enumerate(First first, Next next) {
  std::vector<QImage> icons;
  // An icon that cannot be converted still adds a null image, so positions in the vector keep
  // matching the icon's number in the file.
  for (PKIcon* icon = first(); icon; icon = next()) icons.push_back(ToImage(icon));
  return icons;
}

QListWidget* IconList(const Dialog& dialog) { return qobject_cast<QListWidget*>(dialog.Control(CIconSelect::kIcons)); }

}  // namespace

CIconSelect::CIconSelect(QWidget* parent)
    : Dialog(kTemplate, "Select a Windows Icon",
             {{Kind::Label, IDC_STATIC, "Source of Windows Icon(s):"},
              {Kind::Edit, kSource, ""},
              {Kind::Button, kBrowse, "B&rowse...", SameLine},
              {Kind::Label, IDC_STATIC, "Icon(s) within source file:"},
              {Kind::List, kIcons, ""},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent) {
  BindText(kSource, source_, kSourceChars);
  if (QListWidget* list = IconList(*this)) {
    list->setViewMode(QListView::IconMode);
    list->setIconSize(QSize(kIconSide, kIconSide));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
  }
  OnChange(kIcons, [this] {
    // A row of -1 means no selection. Ignoring it keeps index_ when the list is emptied, and
    // ISFillIconList needs that index to select the row again.
    if (const int row = CurSel(kIcons); row >= 0) index_ = row;
  });
  OnCommand(kBrowse, [this] { Browse(); });
}

int CIconSelect::ISInitialise() {
  index_ = 0;
  instance_ = nullptr;
  return 1;
}

int CIconSelect::ISSetSourceFile(const char* path) {
  source_ = path ? path : "";
  if (source_.size() > RU_MAX_PATH) source_.resize(RU_MAX_PATH);
  return 1;
}

// Gives the file whose icons are listed, so that path and index belong together; the source itself
// is given only when nothing is listed. For a source "a.desktop" whose icon was found, the result
// is the icon file's path.
int CIconSelect::ISGetSourceFile(char* out) const {
  if (!out || source_.empty()) return 0;
  RUSafeStrncpy(out, (listed_.empty() ? source_ : listed_).c_str(), RU_MAX_PATH);
  return 1;
}

int CIconSelect::ISGetIconIndexText(char* out) const {
  if (!out) return 0;
  RUSafeStrncpy(out, std::to_string(index_).c_str(), 16);
  return 1;
}

int CIconSelect::ISTerminate() {
  ResetContent(kIcons);
  return 1;
}

// Files that can hold icons stand for themselves, a desktop entry gives the icon it names, and
// anything else gets the desktop's icon for its kind. Empty means no icon was found.
std::string CIconSelect::IconFileOf(const std::string& source) {
  if (source.empty()) return {};
  if (RUMatchAnyEnding(source.c_str(), kIconBearing)) return source;
  if (RUFileHasEnding(source.c_str(), ".desktop")) {
    std::map<std::string, std::string> keys;
    if (!platform::sys::ReadDesktopEntry(source, &keys)) return {};
    const auto icon = keys.find("Icon");
    return icon == keys.end() ? std::string() : common::IconFileFor(icon->second);
  }
  return common::KindIconFile(source);
}

std::vector<QImage> CIconSelect::ReadIcons(const std::string& source) { return IconsIn(IconFileOf(source)); }

// An .ico file gives at most one image. Other files are tried as 32-bit and then as 16-bit
// libraries, and each one opened is closed again after its icons are copied.
std::vector<QImage> CIconSelect::IconsIn(const std::string& file) {
  if (file.empty()) return {};
  CRmIcon reader;
  reader.RIInitialise(nullptr, nullptr, kPickerDepth, kPickerSide);
  if (RUFileHasEnding(file.c_str(), ".ico")) {
    QImage icon = ToImage(reader.RIGetIcoIcon(file.c_str()));
    // An unreadable icon gives an empty list and not a null entry, which keeps OK disabled.
    if (icon.isNull()) return {};
    return {icon};
  }
  if (reader.RIOpen32DLLIcon(file.c_str())) {
    auto icons = Enumerate([&] { return reader.RIGetFirst32DLLIcon(); }, [&] { return reader.RIGetNext32DLLIcon(); });
    reader.RIClose32DLLIcon();
    return icons;
  }
  if (reader.RIOpen16DLLIcon(file.c_str())) {
    auto icons = Enumerate([&] { return reader.RIGetFirst16DLLIcon(); }, [&] { return reader.RIGetNext16DLLIcon(); });
    reader.RIClose16DLLIcon();
    return icons;
  }
  return {};
}

// Reads and converts the icons on each call just to count them, and leaves the shown list alone.
int CIconSelect::ISCountIcons(const char* file) const { return static_cast<int>(ReadIcons(file ? file : "").size()); }

// Replaces the list with the icons of the given file and returns their number. index_ must be set
// beforehand, because the matching row is selected here if it exists.
int CIconSelect::ISFillIconList(const char* file) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ResetContent(kIcons);
  const std::string source = file ? file : "";
  const std::string listed = IconFileOf(source);
  const std::vector<QImage> icons = IconsIn(listed);
  // Cleared when no icons were read, which makes ISGetSourceFile fall back to the source.
  listed_ = icons.empty() ? std::string() : listed;
  // An icon made from the desktop's is the one image of its file.
  if (!listed_.empty() && listed_ != source) index_ = 0;
  QListWidget* list = IconList(*this);
  for (const QImage& icon : icons)
    if (list) list->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(icon)), QString()));
  if (list && index_ >= 0 && index_ < list->count()) list->setCurrentRow(index_);
  ScrollToChosen();
  // A file without icons is never handed back as a texture.
  Enable(IDOK, !icons.empty());
  QApplication::restoreOverrideCursor();
  return static_cast<int>(icons.size());
}

void CIconSelect::ScrollToChosen() {
  QListWidget* list = IconList(*this);
  // The first rows, up to kScrollFrom, are left without scrolling.
  if (list && index_ > kScrollFrom && index_ < list->count()) list->scrollToItem(list->item(index_));
}

void CIconSelect::OnInitDialog() {
  if (source_.empty()) {
    source_ = common::OwnIconFile(kDefaultSource);
    // The default source replaces an empty one, so an index set earlier refers to no file and
    // starts again at 0.
    index_ = 0;
  }
  ISFillIconList(source_.c_str());
  Dialog::OnInitDialog();
}

void CIconSelect::OnOK() {
  // With no icons there is nothing to hand back, so the dialog stays open.
  if (Count(kIcons) == 0) return;
  if (const int row = CurSel(kIcons); row >= 0) index_ = row;
  Dialog::OnOK();
}

void CIconSelect::Browse() {
  // Picks up a path typed in the edit, so the file chooser starts from it.
  UpdateData(true);
  if (QListWidget* list = IconList(*this)) list->scrollToTop();
  FileRequest request;
  request.title = "Select a file containing Windows icons";
  request.filters = {{"Icon Bearing Files (*.ico,*.exe,*.dll,*.cpl)", "*.ico;*.exe;*.dll;*.cpl"},
                     {"Icon Files (*.ico)", "*.ico"},
                     {"Program Files (*.exe)", "*.exe"},
                     {"Dynamic Link Libraries (*.dll)", "*.dll"},
                     {"Control Panel Applets (*.cpl)", "*.cpl"},
                     // This system's programs and documents carry no icons: theirs come from the desktop.
                     {"Desktop Entries (*.desktop)", "*.desktop"},
                     {"All Files (*.*)", "*.*"}};
  request.initial = source_.empty() ? common::OwnIconFile(kDefaultSource) : source_;
  request.mustExist = true;
  const auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  ISSetSourceFile(chosen->c_str());
  // The old index counted icons of the previous file. It is reset before the fill, which would
  // otherwise select that row in the new list.
  index_ = 0;
  UpdateData(false);
  ISFillIconList(source_.c_str());
}
