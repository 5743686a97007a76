/*
 * Runs the file browser's dialog: it lists a folder, previews the selected file and hands back an
 * accepted path. Moving to a folder goes through GoTo and Refill, which keep rows_ in step with
 * the list on screen. A selection goes through OnFileNameChange, where Preview picks a viewer by
 * the name's ending and returns a kind that decides the buttons and the note. Sound lists play
 * from a queue that a timer drains. OnOK either moves on to a folder or pattern, or checks the
 * name and ends the dialog.
 */
#include "browsedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QListWidget>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSlider>
#include <QStandardPaths>
#include <algorithm>
#include <array>

#include "common/bmpwnd.h"
#include "common/browsechooser.h"
#include "common/previewsound.h"
#include "corekit/limits.h"
#include "corekit/texturelists.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "common/regularfile.h"

namespace common {

namespace {

using platform::ui::Kind;
using platform::ui::Row;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

constexpr int kPreviewSide = 160;
constexpr int kMessageLimit = 256;

// The texts the panel shows.
constexpr char kSkyMessage[] = "The sky is formed from a box of six specially named images.";
constexpr char kShapeMessage[] = "Use Design/Shape Wizard to create and modify shapes.";
constexpr char kGroupMessage[] = "Use Design/Group Compose in Talvo to create and modify group icons.";
constexpr char kIconMessage[] =
    "Use the Advanced option in the Wizard's Textures page to check for other icons in this file";
constexpr char kNotAble[] = "Talvo is not able to use the current selection.";
constexpr char kNoMemory[] = "Can't get enough memory to process this bitmap.";
constexpr char kNormalised[] = "This file is normalized.";
constexpr char kLocal[] = "This file is local.";

// Kinds of selection, by the buttons they offer.
enum Kinds : int {
  // The kind describes the selection, not whether its preview worked: a picture that fails to load
  // is still kPicture. Only kUnknown leaves the note empty for a file that is not normalized.
  kUnknown = -1, kSound = 0, kPicture = 1, kIcon = 2, kStencil = 3, kShape = 4, kGroup = 5,
  kSky = 6, kTexture = 7, kSoundList = 8,
};

// A face is told by the tag right before its ending, so hill_fw.bmp is one and hill_fw2.bmp is
// not.
bool IsSkyFace(const std::string& name) {
  for (const char* face : {"_fw", "_rh", "_bk", "_lf", "_up", "_dn"})
    for (const char* ending : {".bmp", ".anb"})
      if (EndsWithNoCase(name, std::string(face) + ending)) return true;
  return false;
}

bool EndsWithAny(const std::string& name, std::initializer_list<const char*> endings) {
  return std::any_of(endings.begin(), endings.end(), [&](const char* e) { return EndsWithNoCase(name, e); });
}

// Swaps the last cut characters for ending: /a/wall.rss with 4 and .bmp gives /a/wall.bmp. The
// path must have at least cut characters, which callers ensure by testing its ending first.
std::string WithEnding(const std::string& path, size_t cut, const char* ending) {
  return path.substr(0, path.size() - cut) + ending;
}

// Splits at either kind of slash. A path that ends in a slash gives an empty name, and one without
// a slash comes back whole.
std::string LastElement(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

std::vector<Row> Rows() {
  return {
      {Kind::Label, CRBrowse::kFolder, ""},
      {Kind::List, CRBrowse::kPlaces, ""},
      {Kind::List, CRBrowse::kFileList, "", platform::ui::SameLine},
      {Kind::Label, platform::ui::IDC_STATIC, "File name:"},
      {Kind::Edit, CRBrowse::kFileName, "", platform::ui::SameLine},
      {Kind::Label, platform::ui::IDC_STATIC, "Files of type:"},
      {Kind::DropList, CRBrowse::kFilter, "", platform::ui::SameLine},
      {Kind::Custom, CRBrowse::kPreview, "", 0,
       [](QWidget* parent) {
         auto* preview = new CRBmpWnd(parent);
         preview->setFixedSize(kPreviewSide, kPreviewSide);
         return static_cast<QWidget*>(preview);
       }},
      {Kind::Button, CRBrowse::kPlaySound, "Play Sound", platform::ui::SameLine},
      {Kind::Button, CRBrowse::kShowStencil, "Show Stencil", platform::ui::SameLine},
      {Kind::Button, CRBrowse::kRender, "Render", platform::ui::SameLine},
      {Kind::Edit, CRBrowse::kMessage, "", platform::ui::ReadOnly},
      {Kind::Edit, CRBrowse::kNote, "", platform::ui::ReadOnly},
      {Kind::Label, CRBrowse::kZoomLabel, "Zoom"},
      {Kind::Slider, CRBrowse::kZoom, "", platform::ui::SameLine},
      {Kind::Button, IDOK, "&Open", platform::ui::Default},
      {Kind::Button, IDCANCEL, "Cancel", platform::ui::SameLine},
  };
}

}  // namespace

// The base class is built before the members, so the control for preview_ can be looked up here.
// The settings are also written to while the dialog runs: the zoom and the render mode chosen for
// one file apply to the next.
BrowseDialog::BrowseDialog(CRBrowse::Settings& settings, QWidget* parent)
    : Dialog(CRBrowse::kTemplate, settings.title.empty() ? (settings.allowNew ? "Save As" : "Open") : settings.title,
             Rows(), parent),
      settings_(settings),
      preview_(qobject_cast<CRBmpWnd*>(Control(CRBrowse::kPreview))) {
  SetLimit(CRBrowse::kMessage, kMessageLimit);
  OnChange(CRBrowse::kFileList, [this] { OnListChange(); });
  OnDoubleClick(CRBrowse::kFileList, [this] { OnListOpen(); });
  // Rows of this list and entries of places_ share their index, which addPlace keeps true by
  // adding to both or to neither.
  OnChange(CRBrowse::kPlaces, [this] {
    const int row = CurSel(CRBrowse::kPlaces);
    if (row >= 0 && row < static_cast<int>(places_.size())) GoTo(places_[row]);
  });
  // An explicit choice of type ends a typed pattern, which Patterns would otherwise go on
  // preferring to the filter.
  OnChange(CRBrowse::kFilter, [this] {
    patternOverride_.clear();
    Refill();
  });
  OnCommand(CRBrowse::kPlaySound, [this] { PlaySound(); });
  // This button and the Render button differ only in the mode they set, 0 for an outline and 1 for
  // the 3D view. Both then preview the current selection again, as Preview reads the mode.
  OnCommand(CRBrowse::kShowStencil, [this] {
    settings_.renderMode = 0;
    OnFileNameChange(current_);
  });
  OnCommand(CRBrowse::kRender, [this] {
    settings_.renderMode = 1;
    OnFileNameChange(current_);
  });
  OnChange(CRBrowse::kZoom, [this] {
    settings_.zoom = Pos(CRBrowse::kZoom);
    preview_->BWSetZoom(settings_.zoom);
  });
}

BrowseDialog::~BrowseDialog() { StopSoundList(); }

// Order matters here: the preview window is initialised before a starting file can be shown in it,
// and the filter is chosen before GoTo, because filling the list reads the current filter.
void BrowseDialog::OnInitDialog() {
  Dialog::OnInitDialog();
  preview_->BWInitialise(nullptr);
  preview_->BWMakeTexture();
  preview_->BWEnable3D(settings_.allow3D);
  SetButtons(kUnknown);
  if (!settings_.okText.empty()) SetText(IDOK, settings_.okText);
  else if (settings_.allowNew) SetText(IDOK, "&Save");

  for (const auto& [description, pattern] : settings_.filters) AddString(CRBrowse::kFilter, description);
  if (!settings_.filters.empty()) SetCurSel(CRBrowse::kFilter, 0);

  // Places: home, the user's folders, the system's worlds and media.
  const auto addPlace = [this](const std::string& name, const std::string& path) {
    // Folders that do not exist are left out of both the list and places_, so that a row still
    // indexes its path.
    if (path.empty() || !QFileInfo(Q(path)).isDir()) return;
    AddString(CRBrowse::kPlaces, name);
    places_.push_back(path);
  };
  addPlace("Home", QDir::homePath().toStdString());
  const std::array<std::pair<const char*, QStandardPaths::StandardLocation>, 6> user{{
      {"Desktop", QStandardPaths::DesktopLocation},
      {"Documents", QStandardPaths::DocumentsLocation},
      {"Pictures", QStandardPaths::PicturesLocation},
      {"Music", QStandardPaths::MusicLocation},
      {"Videos", QStandardPaths::MoviesLocation},
      {"Downloads", QStandardPaths::DownloadLocation},
  }};
  for (const auto& [name, location] : user) {
    const QString path = QStandardPaths::writableLocation(location);
    // Qt can answer with the home folder for a location that is not set up; skipping it keeps Home
    // from appearing twice under another name.
    if (!path.isEmpty() && path != QDir::homePath()) addPlace(name, path.toStdString());
  }
  char folder[RU_MAX_PATH + 1] = "";
  if (RSGetWorldDir(folder)) addPlace("Worlds", folder);
  if (RSGetMediaDir(folder)) addPlace("Media", folder);
  // A list that takes the keyboard makes its first row current, and a current place is gone to:
  // the places take it only from a click, and the keyboard starts on the file's name, so that the
  // browser stays where it starts until the user picks a place.
  Control(CRBrowse::kPlaces)->setFocusPolicy(Qt::ClickFocus);
  SetFocus(CRBrowse::kFileName);

  // The start: the file name (perhaps a folder, perhaps ending in a pattern), else the folder.
  std::string start = settings_.fileName;
  // With forward slashes only, Qt can resolve a path that was stored with backslashes.
  std::replace(start.begin(), start.end(), '\\', '/');
  std::string selectName;
  if (!start.empty()) {
    const QFileInfo info(Q(start));
    if (info.isDir()) {
      GoTo(info.absoluteFilePath().toStdString());
    } else {
      const std::string name = LastElement(start);
      if (name.find_first_of("*?") != std::string::npos) patternOverride_ = name;
      else selectName = name;
      const std::string dir = start.size() > name.size() ? start.substr(0, start.size() - name.size()) : "";
      GoTo(dir.empty() ? QDir::currentPath().toStdString() : QFileInfo(Q(dir)).absoluteFilePath().toStdString());
      // The name is shown even if no such file exists, so a proposed name for a new file survives.
      if (!selectName.empty()) SetText(CRBrowse::kFileName, selectName);
    }
  } else {
    GoTo(!settings_.folder.empty() && QFileInfo(Q(settings_.folder)).isDir() ? settings_.folder
                                                                            : QDir::homePath().toStdString());
  }
  // Only a listed file is selected and previewed. If it is missing or the filter hides it, its
  // name just stays in the edit field.
  if (!selectName.empty()) {
    for (size_t i = 0; i < rows_.size(); ++i)
      if (LastElement(rows_[i]) == selectName) {
        SetCurSel(CRBrowse::kFileList, static_cast<int>(i));
        OnFileNameChange(rows_[i]);
      }
  }
}

// ---- The folder and its files ------------------------------------------------------------------

std::string BrowseDialog::Patterns() const {
  // A typed pattern wins over the chosen filter, and without either of them all files are listed.
  if (!patternOverride_.empty()) return patternOverride_;
  const int row = CurSel(CRBrowse::kFilter);
  if (row >= 0 && row < static_cast<int>(settings_.filters.size())) return settings_.filters[row].second;
  return "*.*";
}

void BrowseDialog::GoTo(const std::string& folder) {
  // The argument may be an element of rows_, which Refill clears, so the folder is copied into
  // folder_ first and the argument is not used after that.
  folder_ = QDir::cleanPath(Q(folder)).toStdString();
  SetText(CRBrowse::kFolder, folder_);
  Refill();
}

void BrowseDialog::Refill() {
  auto* list = qobject_cast<QListWidget*>(Control(CRBrowse::kFileList));
  // Clearing and filling the list can change its current row. With signals on, OnListChange could
  // run while rows_ and the list disagree, and preview the wrong file.
  list->blockSignals(true);
  list->clear();
  rows_.clear();
  static const QMimeDatabase mimes;
  const QDir dir(Q(folder_));
  if (!dir.isRoot()) {
    list->addItem(new QListWidgetItem(QIcon::fromTheme("go-up"), ".."));
    // Outside the root the parent takes row 0, in rows_ as well as in the list, so the first real
    // entry is row 1.
    rows_.push_back(QFileInfo(Q(folder_ + "/..")).absoluteFilePath().toStdString());
  }
  // Dot-files stay hidden: the listing leaves out hidden entries. Pipes and devices are listed (the
  // previews never open them).
  const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
  const std::string patterns = Patterns();
  const bool runnable = HasExecutablePattern(patterns);
  for (const QFileInfo& entry : entries) {
    const std::string name = entry.fileName().toStdString();
    QIcon icon;
    if (entry.isDir()) {
      icon = QIcon::fromTheme("folder");
    } else {
      // Folders skip this test and are listed whatever the filter. A file needs a matching name
      // or, if the filter holds the executable pattern, permission to run; that lets in programs
      // whose names have no ending.
      if (!MatchesPatterns(name, patterns) && !(runnable && entry.isFile() && entry.isExecutable())) continue;
      // By the name alone: reading a file's first bytes could block on a pipe.
      const QMimeType type = mimes.mimeTypeForFile(entry, QMimeDatabase::MatchExtension);
      icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    list->addItem(new QListWidgetItem(icon, entry.fileName()));
    rows_.push_back(entry.absoluteFilePath().toStdString());
  }
  list->blockSignals(false);
}

void BrowseDialog::OnListChange() {
  const int row = CurSel(CRBrowse::kFileList);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  const std::string& path = rows_[row];
  // A folder leaves the file name alone, so a name typed for saving is not lost while the user
  // looks around. The folder still goes to the preview, which turns grey.
  if (!QFileInfo(Q(path)).isDir()) SetText(CRBrowse::kFileName, LastElement(path));
  OnFileNameChange(path);
}

void BrowseDialog::OnListOpen() {
  const int row = CurSel(CRBrowse::kFileList);
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (QFileInfo(Q(rows_[row])).isDir()) GoTo(rows_[row]);
  else OnOK();
}

// ---- The preview -------------------------------------------------------------------------------

void BrowseDialog::ResetSlider() {
  // The range matches the limits that BWSetZoom clamps to. The position comes from the settings,
  // so a zoom set for one file carries over to the next.
  SetRange(CRBrowse::kZoom, 1, 100);
  if (auto* slider = qobject_cast<QSlider*>(Control(CRBrowse::kZoom))) slider->setTickInterval(10);
  SetPos(CRBrowse::kZoom, settings_.zoom);
}

// On failure the message is filled in here and the caller skips its drawing, but still returns the
// file's kind, so the buttons and the note stay right.
bool BrowseDialog::MakeTools(std::string& message) {
  if (preview_->BWMakeImageTools()) return true;
  message = kNoMemory;
  return false;
}

// A 3D preview that did not start leaves a grey square rather than an old picture.
void BrowseDialog::ShowGreyIfIdle() {
  if (!preview_->BWIsRendering()) preview_->BWShowImage(0);
}

int BrowseDialog::ShowPicture(const std::string& path, std::string& message) {
  if (!MakeTools(message)) return kPicture;
  if (preview_->BWLoadBitmap(path.c_str())) {
    preview_->BWShowImage(1);
    message.clear();
  } else {
    preview_->BWShowImage(0);
    message = kNotAble;
  }
  return kPicture;
}

int BrowseDialog::ShowIcon(const std::string& path, std::string& message) {
  if (!MakeTools(message)) return kIcon;
  if (preview_->BWLoadIcon(path.c_str())) {
    preview_->BWShowImage(1);
    message = kIconMessage;
  } else {
    preview_->BWShowImage(0);
    message = kNotAble;
  }
  return kIcon;
}

// Chooses the viewer by name alone, shows the file and returns its kind. The message arrives empty
// and is filled in where there is something to say. Where endings overlap, the order of the tests
// decides.
int BrowseDialog::Preview(const std::string& path, std::string& message) {
  std::string name = LastElement(path);
  if (name.size() > static_cast<size_t>(RU_MAX_PATH)) name.resize(RU_MAX_PATH);
  const char* file = path.c_str();
  if (path.empty() || QFileInfo(Q(path)).isDir()) {
    preview_->BWShowImage(0);
    return kUnknown;
  }
  // Must come before the .bmp and .anb tests: hill_up.bmp would otherwise show as a flat picture
  // instead of a sky.
  if (IsSkyFace(name)) {
    ResetSlider();
    if (MakeTools(message)) {
      preview_->BWRenderSky(file);
      ShowGreyIfIdle();
      message = kSkyMessage;
    }
    return kSky;
  }
  if (EndsWithNoCase(name, ".bmp")) return ShowPicture(path, message);
  // These files are shown by the bitmap beside them, wall.rss by wall.bmp; without one the square
  // is grey and the message says the selection can't be used.
  if (EndsWithAny(name, {".rss", ".rmu"})) return ShowPicture(WithEnding(path, 4, ".bmp"), message);
  if (EndsWithNoCase(name, ".anb")) {
    ResetSlider();
    if (MakeTools(message)) {
      preview_->BWRenderTexture(file);
      ShowGreyIfIdle();
      message.clear();
    }
    return kTexture;
  }
  if (EndsWithNoCase(name, ".wav")) {
    preview_->BWShowImage(0);
    // Selecting a sound only remembers it; PlaySound plays it when its button is pressed.
    soundFile_ = path;
    return kSound;
  }
  if (EndsWithNoCase(name, ".rsl")) {
    preview_->BWShowImage(0);
    // The regular-file test comes first, because looking into a pipe could block the dialog.
    if (IsRegularFile(file) && RUIsRSLFileNormalised(file)) CRBmpWnd::BWSetNormalised(1);
    soundFile_ = path;
    return kSoundList;
  }
  if (EndsWithAny(name, {".dll", ".exe", ".cpl", ".ico"})) return ShowIcon(path, message);
  if (EndsWithAny(name, {".rsf", ".3ds", ".rav"})) {
    ResetSlider();
    // Even without image tools the kind follows the render mode, so the button for the other view
    // is the one enabled.
    if (!MakeTools(message)) return settings_.renderMode == 0 ? kStencil : kShape;
    message = kShapeMessage;
    if (settings_.renderMode == 1) {
      preview_->BWRenderShape(file);
      ShowGreyIfIdle();
      return kShape;
    }
    if (settings_.renderMode == 0) {
      // Only shape files have an outline to draw.
      if (EndsWithNoCase(name, ".rsf") && preview_->BWDrawStencil(file)) {
        preview_->BWPaintDIB();
      } else {
        preview_->BWShowImage(0);
        message = kNotAble;
      }
      return kStencil;
    }
    preview_->BWShowImage(0);
    message = kNotAble;
    return kUnknown;
  }
  if (EndsWithNoCase(name, ".riq")) {
    ResetSlider();
    if (MakeTools(message)) {
      preview_->BWRenderRoomFile(file);
      ShowGreyIfIdle();
      message = kGroupMessage;
    }
    return kGroup;
  }
  // The length test asks for a stem before the ending, so a file named just .rwq is not taken for
  // a world.
  if (EndsWithNoCase(name, ".rwq") && name.size() > 4) {
    CRBmpWnd::BWCheckWorldFile();
    return ShowPicture(WithEnding(path, 4, ".bmp"), message);
  }
  preview_->BWShowImage(0);
  message.clear();
  return kUnknown;
}

void BrowseDialog::OnFileNameChange(const std::string& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  StopSoundList();  // a list still playing belongs to the previous selection
  current_ = path;
  // Previews raise this shared flag but do not lower it. Without the reset, one normalized file
  // would mark the files selected after it as normalized too.
  CRBmpWnd::BWSetNormalised(0);
  SetText(CRBrowse::kNote, "");
  CRBmpWnd::BWSetCheckFile(path.c_str());

  std::string message;
  const int kind = Preview(path, message);
  // Cuts the text to the same limit the message field was given in the constructor.
  if (message.size() > static_cast<size_t>(kMessageLimit)) message.resize(kMessageLimit);

  // Read after Preview, which may have raised the flag. Normalized wins over local, and an unknown
  // kind that is not normalized gets no note.
  const char* note = CRBmpWnd::BWIsNormalised() ? kNormalised : kind != kUnknown ? kLocal : "";
  CRBmpWnd::BWSetCheckFile("");
  SetText(CRBrowse::kMessage, message);
  SetText(CRBrowse::kNote, note);
  SetButtons(kind);
  preview_->BWPaintDIB();
  QApplication::restoreOverrideCursor();
}

// Shape and stencil are two views of the same file, so each enables the button that leads to the
// other. A texture gets no zoom, as its preview sets a fixed one. An unknown kind turns everything
// here off.
void BrowseDialog::SetButtons(int kind) {
  const bool sound = kind == kSound || kind == kSoundList;
  Enable(CRBrowse::kPlaySound, sound);
  Enable(CRBrowse::kShowStencil, kind == kShape);
  Enable(CRBrowse::kRender, kind == kStencil);
  const bool zoom = kind == kShape || kind == kGroup || kind == kSky;
  Enable(CRBrowse::kZoom, zoom);
  Enable(CRBrowse::kZoomLabel, zoom);
}

// ---- Sounds ------------------------------------------------------------------------------------

void BrowseDialog::PlaySound() {
  if (soundFile_.empty()) return;
  if (!EndsWithNoCase(soundFile_, ".rsl")) {
    CurrentSoundPlayer().Play(soundFile_);
    return;
  }
  // The list plays entry after entry on a timer, so the dialog stays live meanwhile.
  StopSoundList();
  const std::vector<std::string> entries = ReadSoundList(soundFile_, CRBrowse::kMaxSoundEntries);
  if (entries.empty()) return;
  // The first entry starts at once and the rest wait in the queue. With three entries, two are
  // left for OnTimer, and the button stays off until a tick finds the third finished.
  soundQueue_.assign(entries.begin(), entries.end());
  Enable(CRBrowse::kPlaySound, false);
  CurrentSoundPlayer().Play(soundQueue_.front());
  soundQueue_.pop_front();
  SetTimer(CRBrowse::kSoundTimer, CRBrowse::kSoundPollMs);
}

void BrowseDialog::OnTimer(int id) {
  if (id != CRBrowse::kSoundTimer) return;
  SoundPlayer& player = CurrentSoundPlayer();
  // The timer only polls: a tick during a sound does nothing, so entries never overlap and the gap
  // between them is at most about one poll period.
  if (player.IsPlaying()) return;
  if (!soundQueue_.empty()) {
    player.Play(soundQueue_.front());
    soundQueue_.pop_front();
    return;
  }
  KillTimer(CRBrowse::kSoundTimer);
  Enable(CRBrowse::kPlaySound, true);
}

void BrowseDialog::StopSoundList() {
  // The timer runs exactly while a list is playing, its last entry included. A single sound starts
  // without it and is therefore not stopped here.
  if (!HasTimer(CRBrowse::kSoundTimer)) return;
  KillTimer(CRBrowse::kSoundTimer);
  soundQueue_.clear();
  CurrentSoundPlayer().Stop();
}

// ---- Ending ------------------------------------------------------------------------------------

void BrowseDialog::OnOK() {
  std::string name = Text(CRBrowse::kFileName);
  // Trims blanks at both ends. For a name of blanks only, the first erase removes everything and
  // the second gets position 0, so the empty test below catches it.
  name.erase(0, name.find_first_not_of(" \t"));
  name.erase(name.find_last_not_of(" \t") + 1);
  if (name.empty()) return;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name[0] == '~') name = QDir::homePath().toStdString() + name.substr(1);
  // A relative name counts from the folder on show, not from the process's current directory: in
  // /home/a, ../b.bmp becomes /home/b.bmp.
  std::string full = name[0] == '/' ? name : folder_ + "/" + name;
  full = QDir::cleanPath(Q(full)).toStdString();
  const QFileInfo info(Q(full));
  const std::string shown = windowTitle().toStdString();
  if (name.find_first_of("*?") != std::string::npos) {  // a pattern: list what it matches
    const std::string pattern = LastElement(full);
    patternOverride_ = pattern;
    GoTo(full.substr(0, full.size() - pattern.size()));
    SetText(CRBrowse::kFileName, "");
    return;
  }
  if (info.isDir()) {
    GoTo(full);
    SetText(CRBrowse::kFileName, "");
    return;
  }
  if (full.size() > static_cast<size_t>(CRBrowse::kMaxPath)) {
    platform::ui::MessageBox(this, full + "\nThe path is too long. Choose a shorter name or folder.", shown,
                             platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
    return;
  }
  // Opening needs an existing file. Saving takes a new name as it is and asks before an existing
  // one is replaced. Each refusal returns with the dialog still open, so the name can be
  // corrected.
  if (!settings_.allowNew) {
    if (!info.exists()) {
      platform::ui::MessageBox(this, full + "\nFile not found.\nCheck the file name and try again.", shown,
                               platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
      return;
    }
  } else if (info.exists() &&
             platform::ui::MessageBox(this, full + " already exists.\nDo you want to replace it?", shown,
                                      platform::ui::MB_YESNO | platform::ui::MB_ICONEXCLAMATION) !=
                 platform::ui::IDYES) {
    return;
  }
  // A typed name was never previewed: whether it is normalized is said of the file chosen.
  if (full != current_) OnFileNameChange(full);
  StopSoundList();
  // The preview, perhaps started just above, may be rendering on its own timer; this ends it
  // before the dialog closes.
  preview_->BWStopRender();
  chosen_ = full;
  EndDialog(IDOK);
}

// Leaves chosen_ unset; DoModal asks for it only after IDOK.
void BrowseDialog::OnCancel() {
  StopSoundList();
  preview_->BWStopRender();
  Dialog::OnCancel();
}

}  // namespace common
