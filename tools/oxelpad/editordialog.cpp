/*
 * Edits one statement file in memory: a load replaces the table and its comments together, the
 * working row is read from its fields, built into a row and applied to the table, and a save
 * writes rows and comments back. The row list is a rendering of the table, so whatever changes the
 * table must call FillRowList afterwards. List positions double as row indexes. The path and row
 * texts last known to be on disk are remembered, which lets a save skip a file that already holds
 * them. A file that was read in part is remembered too, so that Save asks before replacing it.
 */
#include "editordialog.h"

#include <QIcon>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "atdialog.h"
#include "common/about.h"
#include "common/regularfile.h"
#include "corekit/pathtokens.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"
#include "platform/ui/writefailure.h"
#include "statementchecks.h"
#include "stringtable.h"
#include "tablerows.h"

namespace oxelpad {

using namespace platform::ui;

namespace {

// Save and SaveAs add this to a name without it, whatever the case of its letters: "list" becomes
// "list.rvc", while "list.RVC" stays.
constexpr char kEnding[] = ".rvc";
constexpr char kSampleName[] = "sample.rvc";

// Both the first table and every replacement come from here, so none is used before DEInitialise
// has run.
std::unique_ptr<CRDecide> NewTable() {
  auto table = std::make_unique<CRDecide>();
  table->DEInitialise();
  return table;
}

// An empty result means the folder was not found; callers test for it or pass it on as no starting
// place.
std::string FolderFor(StartFolder folder) {
  char path[RU_MAX_PATH + 1] = "";
  int found = 0;
  switch (folder) {
    case StartFolder::Media: found = RSGetMediaDir(path); break;
    case StartFolder::Worlds: found = RSGetWorldDir(path); break;
    case StartFolder::Programs: found = RSGetProgramFilesDir(path); break;
  }
  return found ? path : "";
}

std::string NameTooLong(size_t limit) {
  return "The name is longer than " + std::to_string(limit) +
         " characters, the most this field holds.\nPlease choose a shorter name or folder.";
}

// The error_code overload does not throw: a path that cannot be examined counts as not existing.
bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(platform::sys::NativePath(path), ignored);
}

// Follows links, so a link to a folder counts as a folder; an error counts as no folder.
bool IsFolder(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_directory(platform::sys::NativePath(path), ignored);
}

// A row whose header was read when reading failed never got its action: it is part of the row
// that could not be read, not one before it.
void DropUnfinishedRow(CRDecide& table, DEComments& comments) {
  const std::vector<CRActionRow*> rows = RowsOf(table);
  if (rows.empty() || RowAction(*rows.back()) != AR_ACTION_UNSET) return;
  DeleteRow(table, rows.back(), comments);
}

}  // namespace

// The event list starts empty because its entries depend on the type, and the action list is
// filled in OnInitDialog. table_ is set here and from then on only exchanged for another new
// table, so it is never null.
EditorDialog::EditorDialog(QWidget* parent)
    : Dialog(kTemplate, "OXEL Statement Editor",
             {{Kind::Label, IDC_STATIC, "OXEL file"},
              {Kind::Edit, kFileName, "", SameLine},
              {Kind::Button, kBrowseFile, "Browse...", SameLine},
              {Kind::Button, kReload, "Reload", SameLine},
              {Kind::Button, kClear, "Clear", SameLine},
              {Kind::List, kRowList, ""},
              {Kind::Button, kValidate, "Validate"},
              {Kind::Button, kSave, "&Save", SameLine},
              {Kind::Button, kSaveAs, "Save &As...", SameLine},
              {Kind::Group, IDC_STATIC, "Working Row"},
              {Kind::DropList, kType, "ON\nAT\nIN"},
              {Kind::DropList, kEvent, "", SameLine},
              {Kind::Button, kAt, "at...", SameLine},
              {Kind::DropList, kAction, "", SameLine},
              {Kind::Label, IDC_STATIC, "Magnitude"},
              {Kind::Edit, kMagnitude, "", SameLine},
              {Kind::Label, IDC_STATIC, "Repeat", SameLine},
              {Kind::Edit, kRepeat, "", SameLine},
              {Kind::Label, IDC_STATIC, "File or sub-event"},
              {Kind::Edit, kText, "", SameLine},
              {Kind::Button, kBrowseText, "Browse...", SameLine},
              {Kind::Button, kEditRow, "Edit Row"},
              {Kind::Button, kReplaceRow, "Replace Row", SameLine},
              {Kind::Button, kInsertRow, "Insert Row", SameLine},
              {Kind::Button, kAppendRow, "Append Row", SameLine},
              {Kind::Button, kDeleteRow, "Delete Row", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, kAbout, "About", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine},
              {Kind::Button, kManual, "OXEL Manual", SameLine}},
             parent),
      table_(NewTable()) {
  // Losing the selection does not reset picked_, so Edit Row can still use the last row picked.
  // The index may therefore outlive its row, which EditRow checks.
  OnChange(kRowList, [this] {
    if (CurSel(kRowList) >= 0) picked_ = CurSel(kRowList);
  });
  OnDoubleClick(kRowList, [this] {
    picked_ = CurSel(kRowList);
    EditRow();
  });
  OnCommand(kBrowseFile, [this] { BrowseFile(); });
  OnCommand(kReload, [this] { Reload(); });
  OnCommand(kClear, [this] { Clear(); });
  // RunChecks reports a failure itself, so only success is told here.
  OnCommand(kValidate, [this] {
    if (RunChecks()) Tell(kStrValidateTitle, kStrOrderOk);
  });
  OnCommand(kSave, [this] { Save(); });
  OnCommand(kSaveAs, [this] { SaveAsCommand(); });
  OnChange(kType, [this] { ChooseType(); });
  OnChange(kAction, [this] { ChooseAction(); });
  OnCommand(kAt, [this] { OpenAtDialog(); });
  OnCommand(kBrowseText, [this] { BrowseText(); });
  OnCommand(kEditRow, [this] { EditRow(); });
  OnCommand(kReplaceRow, [this] { Apply(RowCommand::Replace); });
  OnCommand(kInsertRow, [this] { Apply(RowCommand::Insert); });
  OnCommand(kAppendRow, [this] { Apply(RowCommand::Append); });
  OnCommand(kDeleteRow, [this] { Apply(RowCommand::Delete); });
  OnCommand(kAbout, [this] { common::ShowAbout("OXEL Statement Editor", this); });
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
  OnCommand(kManual, [this] { common::OpenHelp(this); });
}

EditorDialog::~EditorDialog() = default;

// Belongs before OnInitDialog, which shows fileName_ and uses starterName_ to decide whether the
// name field and Browse are enabled. A path of 256 characters is accepted; one of 257 is refused
// before either name is set.
bool EditorDialog::OpenStarterFile(const std::string& path) {
  if (path.size() > kMaxFileName) {
    MessageBox(this, path + "\n" + NameTooLong(kMaxFileName), String(kStrLoadTitle));
    return false;
  }
  fileName_ = starterName_ = path;
  LoadAndTell();
  return true;
}

void EditorDialog::OnInitDialog() {
  // The window's icon: the install's icon of text documents, which statement files are.
  if (const std::string media = FolderFor(StartFolder::Media); !media.empty())
    setWindowIcon(QIcon(QString::fromStdString((std::filesystem::path(media) / "icons" / "text.ico").string())));
  // The actions must be in the list before ShowWorkingRow below, which selects one by its text.
  for (const ActionEntry& entry : ActionEntries()) AddString(kAction, entry.text);
  SetLimit(kFileName, static_cast<int>(kMaxFileName));
  SetLimit(kText, RU_MAX_PATH);
  SetText(kFileName, fileName_);
  Enable(kAt, false);
  Enable(kFileName, starterName_.empty());
  Enable(kBrowseFile, starterName_.empty());
  FillRowList();
  ShowWorkingRow(DefaultWorkingRow());
  unapplied_ = false;
}

// Edit Row sets unapplied_ and applying the working row clears it. Any answer but Yes keeps the
// dialog open.
void EditorDialog::OnOK() {
  if (unapplied_ && MessageBox(this, String(kStrUnappliedRow), String(kStrLeaveTitle), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Failed checks, a cancelled chooser, a refused name and a failed write all make Save return
  // false, so the dialog closes only when the rows are on disk.
  if (Save()) EndDialog(IDOK);
}

void EditorDialog::Tell(int titleId, int textId) { MessageBox(this, String(textId), String(titleId)); }

// ---- Files -------------------------------------------------------------------------------------

// Reads the named file into a new table, with its comments; the file itself is never written
// here. A file that does not read whole leaves the rows before the one that failed.
EditorDialog::LoadResult EditorDialog::Load() {
  // Without a name nothing is touched: the present table, its comments and the saved state stay.
  if (fileName_.empty()) return LoadResult::NoName;
  auto table = NewTable();
  DEComments comments;
  // This stays the result for a name that does not exist. The editor then holds an empty table
  // under that name, and saving can create the file.
  LoadResult result = LoadResult::Missing;
  if (Exists(fileName_)) {
    // A pipe or a device named like a statement file is not opened: reading it could block.
    std::unique_ptr<FILE, common::FileCloser> file(
        common::OpenRegularFile(platform::sys::NativePath(fileName_).c_str()));
    // A file that exists but could not be opened gives a null pointer here and counts as
    // unreadable, just like one that fails halfway.
    result = file && table->DELoadFromFile(file.get(), &comments) ? LoadResult::Loaded : LoadResult::Unreadable;
  }
  if (result == LoadResult::Unreadable) DropUnfinishedRow(*table, comments);
  // Comments can refer to rows of their own table, so the two are always exchanged together.
  table_ = std::move(table);
  comments_ = std::move(comments);
  // Any other result clears the mark left by an earlier file.
  unreadableFile_ = result == LoadResult::Unreadable ? fileName_ : "";
  if (result == LoadResult::Loaded) KeepAsSaved(fileName_);
  else saved_ = {};
  return result;
}

// Keeps the texts of the rows rather than a changed flag, so an edit that is undone by hand counts
// as no change.
void EditorDialog::KeepAsSaved(const std::string& path) { saved_ = {path, RowTexts(*table_)}; }

// Paths are compared as plain text: another spelling of the same file counts as a different file
// and is written.
bool EditorDialog::HeldBy(const std::string& path) { return path == saved_.file && RowTexts(*table_) == saved_.rows; }

void EditorDialog::LoadAndTell() {
  // A missing file gets no message; it shows as an empty list.
  if (Load() == LoadResult::Unreadable)
    MessageBox(this, fileName_ + "\n" + String(kStrCannotRead), String(kStrLoadTitle));
  FillRowList();
}

void EditorDialog::BrowseFile() {
  FileRequest request;
  request.title = String(kStrChooseFileTitle);
  request.filters = {{String(kStrOxelFilter), "*.rvc"}};
  request.initial = Text(kFileName).empty() ? FolderFor(StartFolder::Media) : Text(kFileName);
  request.mustExist = true;
  const std::optional<std::string> chosen = ChooseFile(this, request);
  if (!chosen) return;
  // The length is tested before fileName_ changes, so a refused choice leaves the open file and
  // its rows as they were.
  if (chosen->size() > kMaxFileName) {
    MessageBox(this, *chosen + "\n" + NameTooLong(kMaxFileName), String(kStrLoadTitle));
    return;
  }
  fileName_ = *chosen;
  SetText(kFileName, fileName_);
  LoadAndTell();
  ShowWorkingRow(DefaultWorkingRow());
}

// Rereads the file and drops the table's changes, but leaves the working row's fields alone.
void EditorDialog::Reload() {
  // The typed name is read exactly as it stands; the ending is added only when saving. With a
  // starter the field is disabled, so fileName_ is kept.
  if (starterName_.empty()) fileName_ = Text(kFileName);
  LoadAndTell();
}

void EditorDialog::Clear() {
  // Comments may still point at rows of the table that goes away here, so they are detached right
  // after it.
  table_ = NewTable();
  // The comments stay, after whatever rows come.
  for (DEComment& comment : comments_) comment = {comment.text, nullptr, false};
  FillRowList();
  ShowWorkingRow(DefaultWorkingRow());
}

// Looks at the table alone: a working row that has not been applied is not checked.
bool EditorDialog::RunChecks() {
  const CheckResult result = ValidateStatements(*table_);
  if (!result.pass) MessageBox(this, CheckMessage(result), String(kStrValidateTitle));
  return result.pass;
}

// Paths other than the partly read file pass without a question. Store clears the mark after a
// successful write, so the question is not repeated once the file has been replaced.
bool EditorDialog::ConfirmReplacingUnreadable(const std::string& path) {
  if (path != unreadableFile_) return true;
  const std::string question = path +
                               "\nThis file could not be read whole: the editor holds only the rows before "
                               "the first it could not read.\nReplace the whole file with these rows?";
  return MessageBox(this, question, String(kStrSavingTitle), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool EditorDialog::Store(const std::string& path) {
  if (!table_->DEStoreToFile(path.c_str(), comments_)) {
    MessageBox(this, WriteFailure(path, errno) + "\n" + String(kStrCannotSave), String(kStrSavingTitle));
    return false;
  }
  // After a full write the file holds exactly these rows, so there is nothing left in it to lose.
  if (path == unreadableFile_) unreadableFile_.clear();
  KeepAsSaved(path);
  return true;
}

// The order matters: the ending is settled first, because the comparison with the saved state, the
// length test and the write must all see the final name.
bool EditorDialog::Save() {
  std::string name = Text(kFileName);
  // The starter reads the file it named: that name is kept as it is.
  if (!name.empty() && name != starterName_ && !common::EndsWithNoCase(name, kEnding)) name += kEnding;
  // A file that holds these rows already is left as it is: nothing to write, nothing to check.
  if (!name.empty() && HeldBy(name)) {
    fileName_ = name;
    SetText(kFileName, name);
    return true;
  }
  // The checks come before the chooser, so nobody is asked for a name for rows that cannot be
  // saved.
  if (!RunChecks()) return false;
  if (name.empty()) {
    const SaveAsResult result = SaveAs();
    // Only a cancelled chooser needs telling here, since Store has already reported a failed
    // write.
    if (result == SaveAsResult::Cancelled) Tell(kStrSavingTitle, kStrDidNotSave);
    return result == SaveAsResult::Saved;
  }
  // The added ending counts: 252 typed characters plus 4 make 256 and pass, while 253 make 257 and
  // are refused.
  if (name.size() > kMaxFileName) {
    MessageBox(this, name + "\n" + NameTooLong(kMaxFileName), String(kStrSavingTitle));
    return false;
  }
  fileName_ = name;
  SetText(kFileName, name);
  // A No stops before Store, so the file stays untouched and Save reports failure.
  return ConfirmReplacingUnreadable(name) && Store(name);
}

void EditorDialog::SaveAsCommand() {
  // The result can be ignored: a cancel was the user's own choice, and Store tells of a failure.
  if (RunChecks()) SaveAs();
}

// Asks for a name until one can be written, or the user cancels. The ending is added before an
// existing file is asked about; a refused name or a No returns to the chooser.
EditorDialog::SaveAsResult EditorDialog::SaveAs() {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.title = "Save As";
  request.filters = ParseFilterString(String(kStrSaveAsFilter));
  request.initial = Text(kFileName);
  if (request.initial.empty()) {
    // A new file is the user's: offered in their documents folder, not in the install, which users
    // cannot write.
    const std::string documents = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents);
    // Without a documents folder the bare sample name is offered.
    request.initial = documents.empty() ? kSampleName : (std::filesystem::path(documents) / kSampleName).string();
  }
  request.promptOverwrite = false;  // asked here, about the name with its ending
  for (;;) {
    const std::optional<std::string> chosen = ChooseFile(this, request);
    if (!chosen) return SaveAsResult::Cancelled;
    const std::string path = common::EndsWithNoCase(*chosen, kEnding) ? *chosen : *chosen + kEnding;
    // If this name is refused below, the chooser opens again on it instead of on the first
    // suggestion.
    request.initial = path;
    if (path.size() > kMaxFileName) {
      MessageBox(this, path + "\n" + NameTooLong(kMaxFileName), String(kStrSavingTitle));
      continue;
    }
    // Must precede the question about replacing, because Exists is true for a folder as well.
    if (IsFolder(path)) {
      MessageBox(this, path + "\nA folder has this name. Please choose another name.", String(kStrSavingTitle));
      continue;
    }
    if (Exists(path) && MessageBox(this, path + " already exists.\nDo you want to replace it?", String(kStrSavingTitle),
                                   MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      continue;
    // A failed write leaves the loop, unlike a refused name. The editor's file name is changed
    // only below, after the write has succeeded.
    if (!Store(path)) return SaveAsResult::Failed;
    fileName_ = path;
    SetText(kFileName, path);
    return SaveAsResult::Saved;
  }
}

// ---- The row list and the working row ----------------------------------------------------------

void EditorDialog::FillRowList() {
  ResetContent(kRowList);
  // Numbering is on only while the list is built and is switched off again at the end.
  table_->DEEnableRowNumbering();
  // Shown numbers start at 1 and list indexes at 0, so the row at index 2 that cannot be written
  // appears as "003: ?".
  int number = 1;
  for (CRActionRow* row : RowsOf(*table_)) {
    char text[DE_MAX_ROW_TEXT + 1];
    // A row that cannot be written as text still holds its place in the numbering.
    if (!table_->DEWriteRow(text, row, number)) std::snprintf(text, sizeof text, "%03d: ?", number);
    // Every row adds exactly one entry, even an unwritable one. EditRow and Apply rely on this
    // when they use a list index as a row index.
    AddString(kRowList, text);
    ++number;
  }
  table_->DEDisableRowNumbering();
}

// Entries depend on the table as well as on the type, so they can go stale when rows change; Apply
// refills them through ChooseType.
void EditorDialog::FillEvents(int typeIndex) {
  ResetContent(kEvent);
  for (const std::string& event : EventEntries(typeIndex, *table_)) AddString(kEvent, event);
}

// Selects the event, first putting it at the head of the list if asked to or if it is absent. With
// entries X and Y and the event Z, the list becomes Z, X, Y with index 0 selected.
void EditorDialog::SelectEvent(const std::string& event, bool insertAtTop) {
  int index = FindExact(kEvent, event);
  if (insertAtTop || index < 0) {
    std::vector<std::string> entries{event};
    // The old entries are copied out before ResetContent empties the list.
    for (int i = 0; i < Count(kEvent); ++i) entries.push_back(ItemText(kEvent, i));
    ResetContent(kEvent);
    for (const std::string& entry : entries) AddString(kEvent, entry);
    index = 0;
  }
  SetCurSel(kEvent, index);
}

void EditorDialog::ChooseType() {
  const int type = CurSel(kType);
  FillEvents(type);
  // An empty event list gets no selection, which ReadWorkingRow turns into an empty event.
  SetCurSel(kEvent, Count(kEvent) > 0 ? 0 : -1);
  Enable(kAt, type == kTypeAt);
}

// Switches the fields on and off but leaves their text, which ReadWorkingRow reads even from a
// disabled field. The filter kept here is what BrowseText uses later.
void EditorDialog::ChooseAction() {
  const int index = CurSel(kAction);
  const ActionFields fields = FieldsFor(index >= 0 ? ItemText(kAction, index) : "");
  Enable(kMagnitude, fields.magnitude);
  Enable(kRepeat, fields.repeat);
  Enable(kText, fields.textTyped);
  Enable(kBrowseText, fields.filter.Has());
  textFilter_ = fields.filter;
}

// Fills every field from the given row. The type comes first, since it decides the event entries
// in which the event is then looked up.
void EditorDialog::ShowWorkingRow(const WorkingRow& working) {
  SetCurSel(kType, working.type);
  FillEvents(working.type);
  Enable(kAt, false);
  if (working.type == kTypeOn) {
    SetCurSel(kEvent, FindExact(kEvent, working.event));
  } else if (!working.event.empty()) {
    // An AT pattern heads the (otherwise empty) list; an IN name the list lacks in its spelling too.
    SelectEvent(working.event, working.type == kTypeAt);
    Enable(kAt, working.type == kTypeAt);
  }
  // An action the list lacks gives -1 and leaves nothing selected.
  SetCurSel(kAction, FindExact(kAction, working.action));
  const ActionFields fields = FieldsFor(working.action);
  SetText(kMagnitude, working.magnitude);
  Enable(kMagnitude, fields.magnitude);
  SetText(kRepeat, working.repeat);
  Enable(kRepeat, fields.repeat);
  textFilter_ = fields.filter;
  SetText(kText, fields.text ? working.text : "");
  Enable(kText, fields.textTyped);
  Enable(kBrowseText, fields.text && fields.filter.Has());
}

// Collects the fields without judging them; BuildRow decides whether they make a valid row.
WorkingRow EditorDialog::ReadWorkingRow() const {
  WorkingRow working;
  working.type = CurSel(kType);
  const int event = CurSel(kEvent);
  working.event = event >= 0 ? ItemText(kEvent, event) : "";
  const int action = CurSel(kAction);
  working.action = action >= 0 ? ItemText(kAction, action) : "";
  working.magnitude = Text(kMagnitude);
  working.repeat = Text(kRepeat);
  working.text = Text(kText);
  return working;
}

// Copies the picked row into the fields. The table does not change until one of the row commands
// is applied.
void EditorDialog::EditRow() {
  if (picked_ < 0) {
    Tell(kStrEditRowTitle, kStrEditRowNoPick);
    return;
  }
  const std::vector<CRActionRow*> rows = RowsOf(*table_);
  // The picked index can point past the end after rows were removed or another file was loaded:
  // index 4 with 3 rows left does nothing.
  if (picked_ >= static_cast<int>(rows.size())) return;
  ShowWorkingRow(ShowRow(*rows[picked_]));
  unapplied_ = true;
}

// Carries out all four row commands: it refuses when the needed selection is missing, changes the
// table, then redraws the list and the events. Each refusal returns before the table is touched.
void EditorDialog::Apply(RowCommand command) {
  struct Messages {
    int title, noSelection;
  };
  static const std::map<RowCommand, Messages> kMessages = {
      {RowCommand::Replace, {kStrReplaceTitle, kStrReplaceNoSelection}},
      {RowCommand::Insert, {kStrInsertTitle, kStrInsertNoSelection}},
      {RowCommand::Append, {kStrAppendTitle, kStrAppendNoSelection}},
      {RowCommand::Delete, {kStrDeleteTitle, kStrDeleteNoSelection}},
  };
  const Messages& messages = kMessages.at(command);
  const int count = static_cast<int>(RowsOf(*table_).size());
  // An index beyond the last row counts as no selection.
  const int selected = CurSel(kRowList) < count ? CurSel(kRowList) : -1;
  // With no rows there is nothing to replace, append to or delete; Insert alone can start a table.
  if (count == 0 && command != RowCommand::Insert) {
    Tell(messages.title, command == RowCommand::Delete ? kStrNothingToDelete : kStrUseInsertFirst);
    return;
  }
  if (count > 0 && selected < 0) {
    Tell(messages.title, messages.noSelection);
    return;
  }

  // The list index to select afterwards. Insert and Replace leave the new row at the selected
  // index, and Append keeps the row it followed. Delete moves one up, so deleting index 2 selects
  // 1 and deleting index 0 selects nothing.
  int after = selected;
  if (command == RowCommand::Delete) {
    DeleteRow(*table_, RowsOf(*table_)[selected], comments_);
    after = selected - 1;
  } else {
    WorkingRow working = ReadWorkingRow();
    // Held here until the table accepts it, so an invalid or refused row is freed on the way out.
    auto row = std::make_unique<CRActionRow>();
    const bool valid = BuildRow(working, *row);
    SetText(kText, working.text);  // a CALL's name as the row keeps it
    if (!valid) {
      Tell(messages.title, kStrRowInvalid);
      return;
    }
    // Selecting a row is impossible in an empty table, so the first row is added directly and
    // becomes the selected one.
    if (count == 0) {
      table_->DEAddActionRow(row.release());
      after = 0;
    } else {
      // Insert and append work from the table's own selection, which is separate from the list's
      // and must be set to match it.
      SelectRowAt(*table_, selected);
      if (command == RowCommand::Append) {
        if (table_->DEAppendActionRow(row.get())) row.release();
      } else if (table_->DEInsertActionRow(row.get())) {
        const CRActionRow* added = row.release();
        // Replace is an insert before the old row followed by its removal. With rows A, B, C and B
        // selected, inserting N gives A, N, B, C; the next row is B, and deleting it leaves A, N,
        // C. If the insert is refused, the old row stays.
        if (command == RowCommand::Replace) {
          CRActionRow* old = nullptr;
          if (table_->DESelectNextActionRow(&old)) {
            // Must run before the deletion, while the old row still exists to be matched with its
            // comments.
            HandOnComments(comments_, old, added);
            table_->DEDeleteSelectedActionRow();
          }
        }
      }
    }
    // Delete does not come here, because it leaves the working row as unapplied as before.
    unapplied_ = false;
  }

  // ChooseType below refills the events and selects the first, so the chosen text is noted now and
  // selected again if the new list still has it.
  const int event = CurSel(kEvent);
  const std::string previousEvent = event >= 0 ? ItemText(kEvent, event) : "";
  FillRowList();
  SetCurSel(kRowList, after);
  ChooseType();
  if (const int again = FindExact(kEvent, previousEvent); again >= 0) SetCurSel(kEvent, again);
}

// Starts the AT dialog on the event now selected, or on an empty pattern. Anything but OK leaves
// the event list as it was.
void EditorDialog::OpenAtDialog() {
  CRAtDetail at(this);
  at.clock = atClock;
  at.help = [this] { common::OpenHelp(this); };
  const int event = CurSel(kEvent);
  at.SetPattern(event >= 0 ? ItemText(kEvent, event) : "");
  if (at.Run() != IDOK) return;
  // The composed pattern becomes the sole entry, so reading the working row returns exactly it.
  ResetContent(kEvent);
  AddString(kEvent, at.Pattern());
  SetCurSel(kEvent, 0);
}

void EditorDialog::BrowseText() {
  // The filter comes from the action last chosen or shown; an action without one has no files to
  // offer.
  if (!textFilter_.Has()) return;
  FileRequest request;
  request.title = String(kStrChooseActionFileTitle);
  request.filters = {{String(textFilter_.labelId), textFilter_.patterns}};
  request.mustExist = true;
  const std::string text = Text(kText);
  if (text.empty()) {
    request.initial = FolderFor(textFilter_.folder);
  } else {
    // A stored path token stands for its folder only while the browser starts; the row keeps it.
    char start[RU_MAX_PATH + 1] = "";
    // Works on a copy, because the call below changes its buffer in place. The buffer is one
    // longer than RU_MAX_PATH to leave room for the terminator.
    RUSafeStrncpy(start, text.c_str(), RU_MAX_PATH);
    RUDeRelativiseFileName(fileName_.c_str(), start);
    request.initial = platform::sys::NativePath(start);
  }
  const std::optional<std::string> chosen = ChooseFile(this, request);
  if (!chosen) return;
  // A path that is too long is refused before the field changes, so the earlier text survives.
  if (chosen->size() > RU_MAX_PATH) {
    MessageBox(this, *chosen + "\n" + NameTooLong(RU_MAX_PATH), String(kStrChooseActionFileTitle));
    return;
  }
  SetText(kText, *chosen);
}

}  // namespace oxelpad
