/*
 * Edits the texts of an information sheet in one dialog: the named file is loaded into a
 * catalogue, its entries are listed, one is taken into the edit fields, its text is replaced in
 * memory, and saving writes the catalogue out. The handlers share the catalogue's current
 * position, and a replacement goes to the entry standing there. List rows, ids_ and catalogue
 * entries run in the same order, so a row number finds its entry. UpdateData(true) brings the
 * fields into the members and UpdateData(false) shows the members again.
 */
#include "tippad.h"

#include <algorithm>

#include "corekit/limits.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"

namespace tippad {

using namespace platform::ui;

namespace {

constexpr char kSheetName[] = "tipwindows.ifs";
constexpr char kNotLoaded[] = "File Not Loaded";
constexpr char kUpdate[] = "Update Info List";
constexpr char kSaveTitle[] = "Save File";

// The install's hint sheet, "" when the install cannot be found.
std::string DefaultSheet() {
  char bin[RU_MAX_PATH + 1] = "";
  if (!RSGetBinDir(bin)) return {};
  std::string folder = bin;
  // The separator is added only where the folder lacks one, so "/a/bin" and "/a/bin/" give the
  // same path.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + kSheetName;
}

}  // namespace

TipPadDialog::TipPadDialog(QWidget* parent)
    : Dialog(102, "Hints and Tips text editor for Lumbrix",
             {{Kind::Label, IDC_STATIC, "File:"},
              {Kind::Edit, kFileName, "", SameLine},
              {Kind::Button, kBrowse, "Browse...", SameLine},
              {Kind::Button, kLoad, "Load\nText File", SameLine},
              {Kind::List, kList, ""},
              {Kind::Button, kEdit, "Edit Selected Text"},
              {Kind::Label, IDC_STATIC, "Index:"},
              {Kind::Edit, kIndex, "", SameLine},
              {Kind::Label, IDC_STATIC, "TYPE<id>: Format Message Text Like This."},
              {Kind::Edit, kText, ""},
              {Kind::Button, kReplace, "Replace Edited Text"},
              {Kind::Button, kSave, "Save\nText File", SameLine},
              {Kind::Button, IDCANCEL, "Close", SameLine}},
             parent) {
  BindText(kFileName, fileName, RU_MAX_PATH);
  BindInt(kIndex, index);
  BindText(kText, text, kTextLimit);
  OnCommand(kBrowse, [this] { Browse(); });
  OnCommand(kLoad, [this] { Load(); });
  OnCommand(kEdit, [this] { EditSelected(); });
  OnDoubleClick(kList, [this] { EditSelected(); });
  OnCommand(kReplace, [this] { Replace(); });
  OnCommand(kSave, [this] { Save(); });
}

// Defined here, where CTalvoInfo is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TipPadDialog::~TipPadDialog() = default;

void TipPadDialog::OnInitDialog() {
  fileName = DefaultSheet();
  UpdateData(false);
}

void TipPadDialog::Browse() {
  // Takes in what was typed, so that the chooser starts from that name and the later
  // UpdateData(false) does not put old values over the other fields.
  UpdateData(true);
  FileRequest request;
  request.title = "Open";
  request.filters = ParseFilterString("Talvo Info Files (*.ifs)|*.ifs||");
  request.initial = fileName.empty() ? DefaultSheet() : fileName;
  request.mustExist = true;
  if (auto chosen = ChooseFile(this, request)) {
    fileName = *chosen;
    UpdateData(false);
  }
}

void TipPadDialog::Load() {
  if (!UpdateData(true)) return;
  if (fileName.empty()) {
    MessageBox(this, "Please enter a String File Name.", kNotLoaded);
    return;
  }
  // A sheet that does not load leaves the one loaded before (with its edits) in place.
  auto loaded = std::make_unique<CTalvoInfo>();
  if (!loaded->RILoadInfoSheets(fileName.c_str())) {
    MessageBox(this, "Unable to load strings from file.", kNotLoaded);
    return;
  }
  catalogue_ = std::move(loaded);
  Refill();
}

void TipPadDialog::Refill() {
  ResetContent(kList);
  // Cleared before the early return, so that with no entries StepTo refuses every position.
  ids_.clear();
  if (!catalogue_ || !catalogue_->RISetToFirst()) return;
  // The walk goes by position, so it ends after the last entry even when ids repeat.
  do {
    std::string entry;
    unsigned int id = 0;
    catalogue_->RIGetInfoText(entry);
    catalogue_->RIGetInfoMessage(&id);
    AddString(kList, entry);
    ids_.push_back(id);
  } while (catalogue_->RISetToNext());
}

// Counts from the first entry: position 2 takes RISetToFirst and two RISetToNext. A position of
// -1, no row selected, is refused. Refill leaves the catalogue on its last entry, so reading an
// entry by row has to come through here.
bool TipPadDialog::StepTo(int position) {
  if (!catalogue_ || position < 0 || position >= static_cast<int>(ids_.size())) return false;
  if (!catalogue_->RISetToFirst()) return false;
  for (int i = 0; i < position; ++i)
    if (!catalogue_->RISetToNext()) return false;
  return true;
}

void TipPadDialog::EditSelected() {
  if (!StepTo(CurSel(kList))) return;
  unsigned int id = 0;
  catalogue_->RIGetInfoMessage(&id);
  catalogue_->RIGetInfoText(text);
  // Replace compares this id with the catalogue's current entry, which StepTo has just set.
  index = static_cast<int>(id);
  UpdateData(false);
}

void TipPadDialog::Replace() {
  if (!UpdateData(true)) return;
  const int selected = CurSel(kList);
  if (selected < 0) {
    MessageBox(this, "No Current Item.\nNo change.", kUpdate);
    return;
  }
  if (!catalogue_) {
    MessageBox(this, "No Current Info List.\nNo change.", kUpdate);
    return;
  }
  unsigned int current = 0;
  catalogue_->RIGetInfoMessage(&current);
  // The index field must still name the entry the catalogue stands on. With entry 12 taken for
  // editing and the field changed to 13, nothing is replaced.
  if (static_cast<int>(current) != index) {
    MessageBox(this, "Selected item not current.\nNo change.", kUpdate);
    return;
  }
  // Two entries of one id: which of them the hints window shows is not the one edited here.
  if (std::count(ids_.begin(), ids_.end(), current) > 1) {
    MessageBox(this, "This id belongs to more than one entry of the file.\nNo change.", kUpdate);
    return;
  }
  // The sheet reader keeps the first 128 bytes of a text: a longer one would not come back whole.
  if (text.size() > static_cast<size_t>(kTextLimit)) {
    MessageBox(this, "The text is longer than the file can keep (128 bytes).\nNo change.", kUpdate);
    return;
  }
  catalogue_->RISetInfoText(text);
  Refill();
  // Refill emptied the list, and its selection with it. The row number still fits, because a
  // replacement neither adds nor moves entries.
  SetCurSel(kList, selected);
}

void TipPadDialog::Save() {
  if (!UpdateData(true)) return;
  if (!catalogue_) {
    MessageBox(this, "There is no active list.", kSaveTitle);
    return;
  }
  if (MessageBox(this, "Overwriting the source file will\nstrip out comments.  Continue?", kSaveTitle,
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Writes to the name now in the field, which need not be the file that was loaded.
  if (!catalogue_->RISaveFile(fileName.c_str()))
    MessageBox(this, "Unable to save the file:\n" + fileName, kSaveTitle, MB_OK | MB_ICONEXCLAMATION);
}

int Run() {
  TipPadDialog dialog;
  dialog.Run();
  return 0;
}

}  // namespace tippad
