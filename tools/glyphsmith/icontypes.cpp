/*
 * Lets the user tie an item to a named icon type, edit the list of types and compare a type with
 * the wizard's current entries. The target page opens the association dialog, that one opens the
 * list dialog, and that one the quick view; names and the list file's path are copied in before
 * each run. The list itself is not copied: the dialogs work on the process's single
 * CRFileTypeList, which is why it is reloaded from its file once the list dialog closes.
 * Properties travel between pages and types through a temporary CItemProp.
 */
#include "icontypes.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "browsing.h"
#include "common/about.h"
#include "common/browsechooser.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "dialogs.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "pages.h"
#include "platform/ui/seams.h"
#include "recordkit/itemprop.h"
#include "wizard.h"

namespace glyphsmith {

using namespace platform::ui;

namespace {

constexpr char kListFilter[] = "List of Icon Types (.rft)";
constexpr char kListEnding[] = ".rft";

// Reads one text of a type through a pointer to its getter. The buffer takes the larger of the two
// lengths, so the same helper serves names and command lines. A getter that returns 0 gives "".
std::string Field(const CRFileType& type, int (CRFileType::*get)(char*) const) {
  char text[FT_COMMAND > FT_TEXT ? FT_COMMAND : FT_TEXT] = "";
  return (type.*get)(text) ? text : "";
}

// Null without a list, without a name or without a match. The type stays the list's own, so the
// pointer must not be used after that type is deleted or the list is reloaded.
CRFileType* FindType(const std::string& name) {
  CRFileType* type = nullptr;
  CRFileTypeList* types = Glyph().types;
  if (!types || name.empty() || !types->FLFindFileType(name.c_str(), &type)) return nullptr;
  return type;
}

std::string DefaultListFile() {
  char path[RU_MAX_PATH + 1] = "";
  return RSGetFileTypeFile(path) ? path : "";
}

// Reloads the process's list from path, as it was when the program started.
void ReloadTypes(const std::string& path) {
  CRFileTypeList* types = Glyph().types;
  if (!types) return;
  // Emptying the list first drops additions and deletions that were never saved to the file.
  types->FLDeleteAllFileTypes();
  types->FLInitialise();
  types->FLLoadFileTypeList(path.c_str());
}

}  // namespace

// Refills the combo and selects name. When name is not listed the first entry is selected instead,
// so callers that need the real selection must read it back from the combo.
void FillTypeNames(ControlSet& set, int combo, const std::string& name) {
  set.ResetContent(combo);
  std::vector<std::string> names;
  if (CRFileTypeList* types = Glyph().types) {
    CRFileType* type = nullptr;
    // The walk ends on a 0 return or on a null type, whichever comes first.
    for (int more = types->FLGetFirstFileType(&type); more && type; more = types->FLGetNextFileType(&type))
      names.push_back(Field(*type, &CRFileType::FTGetFileType));
  }
  // Plain byte order, so capitals come before small letters: "Zip" stands ahead of "app".
  std::sort(names.begin(), names.end());
  // A negative index means that the entry was not added; filling stops there and the entries
  // already added stay.
  for (const std::string& n : names)
    if (set.AddString(combo, n) < 0) break;
  const int found = set.FindExact(combo, name);
  // An unknown name gives index 0 when the combo has entries, and -1, no selection, when it is
  // empty.
  set.SetCurSel(combo, found >= 0 ? found : (set.Count(combo) > 0 ? 0 : -1));
}

// ---- associated icon type

CIconCmd::CIconCmd(QWidget* parent)
    : Dialog(167, "Associated Icon Type [Page 2A]",
             {{Kind::Label, IDC_STATIC, "Target"},
              {Kind::Edit, 1101, "", ReadOnly},
              {Kind::Label, IDC_STATIC, "Associated Icon Type"},
              {Kind::Edit, 1117, "", ReadOnly},
              {Kind::Button, 1131, "Clear", SameLine},
              {Kind::DropList, 1109, ""},
              {Kind::Button, 1095, "Update Properties", SameLine},
              {Kind::Button, 1096, "Associate Target", SameLine},
              {Kind::Label, IDC_STATIC, "List of Icon Types"},
              {Kind::Edit, 1130, "", ReadOnly},
              {Kind::Button, 1103, "Icon Types...", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  BindText(1101, target);
  BindText(1117, association_);
  BindText(1130, listFile_);
  HelpButton(*this, this);
  // selected_ follows the drop list, while association_ stays as it is: picking a type is not yet
  // an association, which takes the Associate Target button.
  OnChange(1109, [this] { selected_ = Text(1109); });
  OnCommand(1095, [this] { UpdateProperties(); });
  OnCommand(1096, [this] { Associate(); });
  OnCommand(1131, [this] {
    selected_.clear();
    association_.clear();
    UpdateData(false);
  });
  OnCommand(1103, [this] { IconTypes(); });
}

void CIconCmd::ICClear() {
  association_.clear();
  selected_.clear();
  listFile_.clear();
}

// Both start equal, so that the drop list opens on the associated type when the list contains it.
void CIconCmd::ICSetAssociation(const std::string& name) { association_ = selected_ = name; }

void CIconCmd::ICSetListFile(const std::string& path) { listFile_ = path; }

void CIconCmd::OnInitDialog() {
  UpdateData(false);
  Fill();
}

void CIconCmd::Fill() { FillTypeNames(*this, 1109, selected_); }

void CIconCmd::UpdateProperties() {
  const char* caption = "Update wizard properties from Icon Type";
  if (CurSel(1109) < 0) {
    MessageBox(this, "Please select an Icon Type.", caption, MB_OK);
    return;
  }
  if (MessageBox(this,
                 "Entries from the selected Icon Type will\nreplace your current Wizard Properties.\n\n"
                 "  Are you sure you want to continue?",
                 caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  const CRFileType* type = FindType(Text(1109));
  if (!type) return;
  // The record starts from defaults and not from the pages, so a property that neither the lines
  // below nor the type sets goes to the pages as its default.
  CItemProp record;
  record.IPInitialise();
  // What no icon type carries stays the edited item's: its kind, door or sky, the world's lighting
  // and the world's and room's dimension lists.
  const Process& p = Glyph();
  if (p.text) {
    record.shapeType = p.text->itemKind;
    record.worldDynamicLight = p.text->worldLighting;
    // The sky mark counts only for a ceiling; for another kind of item it is passed over.
    if (p.text->itemKind == kCeiling && p.text->sky == 1) record.function = kFunctionSky;
  }
  // function holds a single value, so when both marks are set, the door, tested last, replaces the
  // sky.
  if (p.sound && p.sound->door == 1) record.function = kFunctionDoor;
  if (p.shape) {
    std::snprintf(record.worldDimensions, sizeof record.worldDimensions, "%s", p.shape->worldDimensions.c_str());
    std::snprintf(record.roomDimensions, sizeof record.roomDimensions, "%s", p.shape->roomDimensions.c_str());
  }
  // The type is applied to the temporary record before any page is touched, so a failure here
  // leaves the wizard's properties as they were.
  if (!type->FTType2Prop(&record)) return;
  IWRecordToPages(&record, kExistingItem);
  UpdateData(false);
}

void CIconCmd::Associate() {
  if (MessageBox(this,
                 "When this icon is opened (or run) it will\nuse the program option from the selected\n"
                 "Icon Type.\n\nDo you want to continue?",
                 "Associate current icon with this Icon Type", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // Only the name is taken over. Unlike UpdateProperties, this leaves the properties on the pages
  // alone.
  selected_ = Text(1109);
  association_ = selected_;
  UpdateData(false);
}

void CIconCmd::IconTypes() {
  CIconFType list(this);
  // Must come before the setters, because it empties the name and the list file.
  list.ITClear();
  list.ITSetTypeName(selected_);
  // Settled before the run, so that the reload below has a path even when the user cancels.
  if (listFile_.empty()) listFile_ = DefaultListFile();
  list.ITSetListFile(listFile_);
  list.target = target;
  // After Cancel the former path stays, so a list that was only browsed to is given up and the
  // reload goes back to the former file.
  if (list.Run() == IDOK) listFile_ = list.ITGetListFile();
  // Whatever happened there, the list is what its file holds.
  ReloadTypes(listFile_);
  // The name last shown is taken even after Cancel. If the reload has removed that type, Fill
  // selects the first entry instead.
  if (!list.ITGetTypeName().empty()) selected_ = list.ITGetTypeName();
  Fill();
  UpdateData(false);
}

// ---- the list of icon types

CIconFType::CIconFType(QWidget* parent)
    : Dialog(166, "Icon Type List [Page 2B]",
             {{Kind::Label, IDC_STATIC, "Target"},
              {Kind::Edit, 1101, "", ReadOnly},
              {Kind::DropList, 1108, ""},
              {Kind::Button, 1104, "Quick View...", SameLine},
              {Kind::Label, IDC_STATIC, "Name of Icon Type"},
              {Kind::Edit, 1107, ""},
              {Kind::Label, IDC_STATIC, "Match file name ending"},
              {Kind::Edit, 1093, ""},
              {Kind::Label, IDC_STATIC, "Program"},
              {Kind::Edit, 1106, ""},
              {Kind::Button, 1111, "Browse...", SameLine},
              {Kind::Label, IDC_STATIC, "Arguments"},
              {Kind::Edit, 1109, ""},
              {Kind::Button, 1096, "Add/Update Icon Type"},
              {Kind::Button, 1097, "Delete Icon Type", SameLine},
              {Kind::Label, IDC_STATIC, "List file"},
              {Kind::Edit, 1126, "", ReadOnly},
              {Kind::Button, 1123, "Browse...", SameLine},
              {Kind::Button, 1124, "Save", SameLine},
              {Kind::Button, 1125, "Save As...", SameLine},
              {Kind::Button, 1127, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help", SameLine}},
             parent) {
  BindText(1101, target);
  BindText(1107, name_, 255);
  BindText(1093, ending_, 16);
  BindText(1106, program_, 255);
  BindText(1109, arguments_, 255);
  BindText(1126, listFile_);
  HelpButton(*this, this);
  // An edit in any of these fields counts as pending, and Leave refuses to close while changed_ is
  // set. A successful save or the loading of another list clears it.
  for (int id : {1109, 1093, 1107, 1106}) OnChange(id, [this] { changed_ = true; });
  OnChange(1108, [this] { ShowEntry(); });
  OnDoubleClick(1108, [this] { ShowEntry(); });
  OnCommand(1096, [this] { AddOrUpdate(); });
  OnCommand(1097, [this] { Delete(); });
  OnCommand(1104, [this] { QuickView(); });
  OnCommand(1123, [this] { BrowseList(); });
  OnCommand(1124, [this] { Save(); });
  OnCommand(1125, [this] { SaveAs(); });
  OnCommand(1111, [this] { BrowseProgram(); });
  // The OK button has an id of its own instead of IDOK, so that Leave can decide whether the
  // dialog closes.
  OnCommand(1127, [this] { Leave(); });
}

void CIconFType::ITClear() {
  current_.clear();
  listFile_.clear();
  changed_ = false;
}

void CIconFType::ITSetListFile(const std::string& path) { listFile_ = path; }

void CIconFType::OnInitDialog() {
  UpdateData(false);
  Fill();
  // Follows Fill because it takes the name from the combo's selection.
  ShowEntry();
}

void CIconFType::Fill() { FillTypeNames(*this, 1108, current_); }

void CIconFType::ShowEntry() {
  // Read back from the combo, since Fill may have selected an entry other than the one asked for.
  current_ = Text(1108);
  if (const CRFileType* type = FindType(current_)) {
    name_ = Field(*type, &CRFileType::FTGetFileType);
    ending_ = Field(*type, &CRFileType::FTGetFileEnding);
    program_ = Field(*type, &CRFileType::FTGetExecutable);
    arguments_ = Field(*type, &CRFileType::FTGetCommandLine);
  }
  UpdateData(false);
}

void CIconFType::AddOrUpdate() {
  // Brings the typed name, ending, program and arguments into the members that are used below.
  if (!UpdateData(true)) return;
  const char* caption = "Add or update Icon Type";
  CRFileTypeList* types = Glyph().types;
  if (!types) return;
  if (MessageBox(this, "Properties from the current Wizard are\nused to populate this Icon Type.\n\nDo you want to continue?",
                 caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  changed_ = true;
  if (name_.empty()) {
    MessageBox(this, "Please enter a name for this Icon Type.", "Add or Update Icon Type", MB_OK);
    return;
  }
  // Held here until the list accepts it, so that an early return frees it.
  auto type = std::make_unique<CRFileType>();
  type->FTInitialise();
  CItemProp record;
  record.IPInitialise();
  // The pages supply the properties first, and the four typed texts are set over them afterwards.
  // In the other order FTProp2Type could replace what the user typed.
  if (!IWPagesToRecord(&record) || !type->FTProp2Type(&record)) return;
  type->FTSetFileType(name_.substr(0, RU_MAX_PATH).c_str());
  type->FTSetFileEnding(ending_.c_str());
  type->FTSetExecutable(program_.c_str());
  type->FTSetCommandLine(arguments_.c_str());

  CRFileType* listed = nullptr;
  // An ending may belong to one name only. With "txt" listed under "Notes", entering "Notes" and
  // "txt" replaces that entry, while "Memo" and "txt" is refused. An empty ending skips this test
  // and is matched by name alone.
  if (!ending_.empty() && types->FLFindFileEnding(ending_.c_str(), &listed) && listed) {
    char listedName[FT_TEXT] = "";
    if (!listed->FTGetFileType(listedName) || name_ != listedName) {
      MessageBox(this, "Cannot Add or Update.\nAn Icon Type with this file\nname ending already exists.", caption,
                 MB_OK);
      return;
    }
    // listedName is a copy made before the deletion; listed itself must not be used after this
    // call.
    types->FLDeleteFileType(listedName);
  } else if (FindType(name_)) {
    // The name is known but its ending is new or empty, so the old entry makes way and the name is
    // not listed twice.
    types->FLDeleteFileType(name_.c_str());
  }
  if (!types->FLAddFileType(type.get())) return;
  type.release();  // the list owns it
  // Set before Fill, so that the refilled combo selects the entry just added.
  current_ = name_;
  Fill();
}

void CIconFType::Delete() {
  if (CurSel(1108) < 0 || !Glyph().types) return;
  Glyph().types->FLDeleteFileType(Text(1108).c_str());
  // With no name to look for, Fill selects the first remaining type and ShowEntry then shows it.
  current_.clear();
  Fill();
  ShowEntry();
  // The type is gone from memory only; the file keeps it until the list is saved.
  changed_ = true;
}

void CIconFType::QuickView() {
  const CRFileType* type = FindType(current_);
  if (!type) return;
  CIconQuick quick(this);
  quick.IQClear();
  quick.target = target;
  quick.typeName = current_;
  // type points into the shared list, so the list must stay unchanged until Run returns.
  quick.IQSetFileType(type);
  quick.Run();
}

void CIconFType::BrowseList() {
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(this, "Choose a file containing a list of Icon Types", {{kListFilter, "*.rft"}}, listFile_,
                           RSGetWorldDir);
  if (!chosen) return;
  listFile_ = *chosen;
  // Only read: a list chosen here is never written unless the user saves it.
  CRFileTypeList* types = Glyph().types;
  if (types) {
    // Has to be set before the load that it governs.
    types->FLSetDeRelativiseOnLoad(1);
    if (types->FLLoadFileTypeList(listFile_.c_str())) {
      Fill();
      ShowEntry();
      // The list in memory now matches its file, so nothing is waiting to be saved.
      changed_ = false;
    }
  }
  UpdateData(false);
}

bool CIconFType::Save() {
  const char* caption = "Icon Type List";
  // Keeps the save from writing over a file of another kind, whatever path listFile_ was given.
  if (!RUFileHasEnding(listFile_.c_str(), kListEnding)) {
    MessageBox(this, "A list of Icon Types is saved only to a file ending \".rft\":\n" + listFile_, caption,
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (!Glyph().types || !Glyph().types->FLSaveFileTypeList(listFile_.c_str())) {
    MessageBox(this, "The list of Icon Types could not be saved to\n" + listFile_, caption,
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  // Only a completed write clears the mark; after a failed one, pending changes still hold back
  // OK.
  changed_ = false;
  return true;
}

void CIconFType::SaveAs() {
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.title = "Save As";
  request.filters = {{kListFilter, "*.rft"}};
  request.initial = listFile_;
  request.promptOverwrite = true;
  auto chosen = ChooseFile(this, request);
  if (!chosen) return;
  std::string path = *chosen;
  // The ending is added, not exchanged: "kinds" becomes "kinds.rft" and "kinds.txt" becomes
  // "kinds.txt.rft".
  if (!RUFileHasEnding(path.c_str(), kListEnding)) path += kListEnding;
  // Measured after the ending is added, since its four characters can carry a name past the limit.
  if (path.size() > RU_MAX_PATH) {
    MessageBox(this, "The name is too long for a list of Icon Types:\n" + path, "Icon Type List",
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  listFile_ = path;
  UpdateData(false);
  // The result can be ignored: Save has told the user about a failure and left changed_ as it was.
  Save();
}

void CIconFType::BrowseProgram() {
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(this, "Select a program to run",
                           {{"Programs", std::string(common::kExecutablePattern) + ";*.desktop"}}, program_,
                           RSGetProgramFilesDir);
  if (!chosen) return;
  program_ = *chosen;
  // Marked here because the new program came from the browser and not from typing in the field.
  changed_ = true;
  UpdateData(false);
}

void CIconFType::Leave() {
  // Cancel remains the way out with changes pending; CIconCmd::IconTypes then reloads the list
  // from its file and so drops them.
  if (changed_) {
    MessageBox(this,
               "You have not updated the list since your last change\nor you have not saved your list since the "
               "last update.\nUse Cancel if you want to quit without saving.",
               "Trying to leave file type list...", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}

// ---- quick view

CIconQuick::CIconQuick(QWidget* parent)
    : Dialog(168, "Icon Type Quick View [Page 2C]",
             {{Kind::Label, IDC_STATIC, "Target"},
              {Kind::Edit, 1101, "", ReadOnly},
              {Kind::Label, IDC_STATIC, "Icon Type"},
              {Kind::Edit, 1103, "", ReadOnly},
              {Kind::Custom, 1114, "", 0,
               [](QWidget* host) {
                 // The host becomes the tree's Qt parent and deletes it along with itself.
                 auto* view = new QTreeWidget(host);
                 view->setRootIsDecorated(false);
                 return static_cast<QWidget*>(view);
               }},
              {Kind::Button, 2, "Back", Default}},
             parent) {
  BindText(1101, target);
  BindText(1103, typeName);
}

void CIconQuick::OnInitDialog() {
  UpdateData(false);
  auto* view = qobject_cast<QTreeWidget*>(Control(1114));
  // The cast gives null when the control is not a tree; without a type or a tree the view stays
  // empty.
  if (!type_ || !view) return;
  CItemProp record;
  // Gives the fields their defaults, which are shown wherever the pages fill nothing in.
  record.IPInitialise();
  IWPagesToRecord(&record);
  view->clear();
  view->setColumnCount(3);
  view->setHeaderLabels({"Property", "Entry for this Icon Type", "Current Property Wizard Entry"});
  view->setColumnWidth(0, 100);
  view->setColumnWidth(1, 250);
  view->setColumnWidth(2, 250);
  // Stands in the wizard's column for rows whose text is taken from the type alone.
  const std::string notUsed = "-not used-";
  // Shown as 1 unless the getter writes another value.
  int tiling = 1;
  type_->FTGetTiling(&tiling);
  const struct {
    const char* label;
    std::string type, wizard;
  } rows[] = {
      {"Icon Type:", Field(*type_, &CRFileType::FTGetFileType), record.iconType},
      {"Filename/Ending:", Field(*type_, &CRFileType::FTGetFileEnding), notUsed},
      {"Program [Associated]:", Field(*type_, &CRFileType::FTGetExecutable), notUsed},
      {"Command Line [Associated]:", Field(*type_, &CRFileType::FTGetCommandLine), notUsed},
      {"Working Folder [Associated]:", Field(*type_, &CRFileType::FTGetWorkingDir), record.workingFolder},
      {"Event-Action [OXEL] file:", Field(*type_, &CRFileType::FTGetOXELFile), record.statementFile},
      {"Shape file [normal]:", Field(*type_, &CRFileType::FTGetUnSelectedShape), record.shapeFile},
      {"Shape file [selected]:", Field(*type_, &CRFileType::FTGetSelectedShape), record.selectedShapeFile},
      {"Texture:", Field(*type_, &CRFileType::FTGetTexture), record.textureFile},
      {"Texture Tiling:", std::to_string(tiling), std::to_string(record.tileAcross)},
      {"Selection Sound:", Field(*type_, &CRFileType::FTGetSelectedSound), record.selectionSound},
      {"Collision Sound:", Field(*type_, &CRFileType::FTGetCollideSound), record.collisionSound},
      {"Open Sound:", Field(*type_, &CRFileType::FTGetOpenSound), record.openingSound},
      {"Deletion Sound:", Field(*type_, &CRFileType::FTGetDeleteSound), record.deletionSound},
  };
  // Passing the view as parent both adds the row and gives the view ownership of the item.
  for (const auto& row : rows)
    new QTreeWidgetItem(view, {QString::fromUtf8(row.label), QString::fromStdString(row.type),
                               QString::fromStdString(row.wizard)});
}

// ---- the target page's Icon Type button

void CIconFile::IconType() {
  // The page's own fields are read first, so that the dialog starts from the target and type now
  // shown.
  if (!UpdateData(true)) return;
  CIconCmd dialog(this);
  dialog.ICClear();
  dialog.ICSetAssociation(iconType);
  dialog.ICSetListFile(listFile);
  dialog.target = target;
  // Cancel discards the association and the list path, but properties that Update Properties has
  // already written to the pages stay there.
  if (dialog.Run() != IDOK) return;
  // An empty association is a real answer, given by the Clear button, and is taken over. An empty
  // list path only means that none was set, so the page keeps its own.
  iconType = dialog.ICGetAssociation();
  if (!dialog.ICGetListFile().empty()) listFile = dialog.ICGetListFile();
}

}  // namespace glyphsmith
