/*
 * Builds every page of the wizard except the sixth, with constructors that list the rows and tie
 * control ids to handlers. On the field pages UpdateData(true) carries the controls into the bound
 * members and UpdateData(false) carries the members back, while ShowReadOnly fills the controls
 * that are not bound. The marker page goes through Markers() to the record's own list; walking
 * that list also moves its selection, and edited_ holds a marker number so that the choice
 * survives a refill of the rows.
 */
#include "pages.h"

#include <QListWidget>

#include "common/about.h"
#include "common/browsefile.h"
#include "common/fieldtext.h"
#include "corekit/limits.h"
#include "corekit/markers.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "recordkit/worldprop.h"
#include "wizard.h"

namespace realmsmith {

using namespace platform::ui;

namespace {

// What the record's text fields hold: an edit never cuts a stored text.
constexpr int kTextLimit = RU_MAX_PATH;

// Returns nothing when no file was chosen, and callers then keep their field as it was. The list
// passed last is the one Run sets up, whose files it deletes once the wizard has closed.
std::optional<std::string> Browse(QWidget* parent, const char* title, const char* description,
                                  const char* pattern, const std::string& current, common::FolderGetter folder) {
  return common::BrowseFile(parent, title, {{description, pattern}}, current, folder, Realm().temporary);
}

// Null while no record is set, so callers test the result before walking the list; Delete can skip
// the test because NamedAt has by then found a marker.
CRMarkerList* Markers() {
  CWorldProp* record = Realm().record;
  return record ? record->markers : nullptr;
}

}  // namespace

std::string WorldPageCaption(int number) { return "World Wizard  [Page " + std::to_string(number) + " of 8]"; }

Row Heading(const char* text) { return {Kind::Label, IDC_STATIC, text}; }

// ---- first page

CRWIntro::CRWIntro()
    : PropertyPage(kTemplate, WorldPageCaption(1),
                   {Heading("WELCOME  TO  THE  WORLD  WIZARD..."),
                    {Kind::Label, IDC_STATIC,
                     "This wizard sets up what all rooms of this world share: its name, its icon types,\n"
                     "its supporting shapes, how it is rendered and lit, and the names of its go-to markers."},
                    {Kind::Button, kAbout, "&About..."}}) {
  OnCommand(kAbout, [this] { common::ShowAbout("World Wizard", this); });
}

void CRWIntro::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_NEXT); }

// ---- pages of fields

void CRWFieldPage::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  UpdateData(false);
  // UpdateData does not reach unbound controls, so they are filled separately on each visit.
  ShowReadOnly();
}

CRWName::CRWName()
    : CRWFieldPage(kTemplate, WorldPageCaption(2),
                   {Heading("A  DESKTOP  WORLD  CAN  HAVE  A  NAME"),
                    {Kind::Label, IDC_STATIC, "World name"},
                    {Kind::Edit, kName, ""},
                    {Kind::Label, IDC_STATIC, "Last saved as"},
                    {Kind::Edit, kSavedAs, "", ReadOnly}}) {
  BindText(kName, name, kTextLimit);
}

void CRWName::ShowReadOnly() { SetText(kSavedAs, savedAs); }

CRWFType::CRWFType()
    : CRWFieldPage(kTemplate, WorldPageCaption(3),
                   {Heading("WORLD  THEME:  (1)  ICON  TYPES"),
                    {Kind::Label, IDC_STATIC, "Icon type file"},
                    {Kind::Edit, kFile, ""},
                    {Kind::Button, kBrowse, "B&rowse...", SameLine}}) {
  BindText(kFile, iconTypeFile, kTextLimit);
  OnCommand(kBrowse, [this] {
    // Takes what the user has typed first: Browse starts from iconTypeFile, and the
    // UpdateData(false) below would otherwise put the old member back over the typed text.
    if (!UpdateData(true)) return;
    auto chosen = Browse(this, "Select the Icon Type File for this world", "Icon Type Files [.rft]", "*.rft",
                         iconTypeFile, RSGetWorldDir);
    if (!chosen) return;
    iconTypeFile = *chosen;
    UpdateData(false);
  });
}

CRWExport::CRWExport()
    : CRWFieldPage(kTemplate, WorldPageCaption(4),
                   {Heading("WORLD  THEME:  (2)  SUPPORTING  SHAPES"),
                    {Kind::Label, IDC_STATIC, "Texture shown when a texture cannot be loaded"},
                    {Kind::Edit, kFailSafe, "", ReadOnly},
                    {Kind::Label, IDC_STATIC, "Shape of the user in the map view"},
                    {Kind::Edit, kUserShape, ""},
                    {Kind::Button, kUserShapeBrowse, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Statement file that issues commands to the user"},
                    {Kind::Edit, kStatements, ""},
                    {Kind::Button, kStatementsBrowse, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Shape of Sidekin"},
                    {Kind::Edit, kSidekin, "", ReadOnly},
                    {Kind::Button, kSidekinBrowse, "Browse...", SameLine}}) {
  BindText(kUserShape, userShape, kTextLimit);
  BindText(kStatements, userStatements, kTextLimit);
  struct Choice {
    int button;
    const char* title;
    const char* description;
    const char* pattern;
    std::string CRWExport::*field;
  };
  // Static because the handlers below capture each entry by reference and run long after the
  // constructor has returned.
  static const Choice kChoices[] = {
      {kUserShapeBrowse, "Select a shape for the user when in Map View", "TALVO shape files [.rsf]", "*.rsf",
       &CRWExport::userShape},
      {kSidekinBrowse, "Select a shape for Sidekin", "TALVO shape files [.rsf]", "*.rsf", &CRWExport::sidekinShape},
      {kStatementsBrowse, "Select an OXEL file for the user", "TALVO OXEL files [.rvc]", "*.rvc",
       &CRWExport::userStatements},
  };
  for (const Choice& c : kChoices)
    OnCommand(c.button, [this, &c] {
      if (!UpdateData(true)) return;
      auto chosen = Browse(this, c.title, c.description, c.pattern, this->*c.field, RSGetMediaDir);
      if (!chosen) return;
      this->*c.field = *chosen;
      UpdateData(false);
      // sidekinShape is not bound, so a new choice appears only through this call.
      ShowReadOnly();
    });
}

void CRWExport::ShowReadOnly() {
  SetText(kFailSafe, failSafeTexture);
  SetText(kSidekin, sidekinShape);
}

CRWRender::CRWRender()
    : CRWFieldPage(kTemplate, WorldPageCaption(5),
                   {Heading("RENDER  OPTIONS  FOR  THIS  WORLD"),
                    {Kind::Check, kBackFaces, "Draw backfaces for walls?  "},
                    {Kind::Label, IDC_STATIC, "Frames to wait between the images of an animation"},
                    {Kind::Edit, kDelay, "", SameLine}}) {
  BindCheck(kBackFaces, backFaces);
  BindInt(kDelay, animationDelay, 0, kLongestDelay);
  OnCommand(kBackFaces, [this] { UpdateData(true); });
}

// ---- go-to markers

CRWMarker::CRWMarker()
    : PropertyPage(kTemplate, WorldPageCaption(7),
                   {Heading("GOTO   MARKERS   FOR   THIS   WORLD"),
                    {Kind::List, kList, ""},
                    {Kind::Label, IDC_STATIC, "Marker name"},
                    {Kind::Edit, kName, ""},
                    {Kind::Button, kUpdate, "Update list"},
                    {Kind::Button, kDelete, "Delete marker", SameLine}}) {
  SetLimit(kName, kLongestName);
  OnChange(kList, [this] { Choose(); });
  OnDoubleClick(kList, [this] { Choose(); });
  // A click on the row already selected chooses it too (the list reports only changes of row).
  if (auto* list = qobject_cast<QListWidget*>(Control(kList)))
    QObject::connect(list, &QListWidget::itemClicked, list, [this] { Choose(); });
  OnChange(kName, [this] { pending_ = true; });
  OnCommand(kUpdate, [this] { Update(); });
  OnCommand(kDelete, [this] { Delete(); });
}

void CRWMarker::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  // The rows are loaded once per run, since the flag lives in Realm(), which Run resets; later
  // visits find the list as Update and Delete left it, as both refill it themselves.
  if (!Realm().markersListed) {
    Fill();
    Realm().markersListed = true;
  }
  SelectEdited();
}

// The marker of a named row (selected in the marker list), or nullptr.
tagMarkerItem* CRWMarker::NamedAt(int row) const {
  CRMarkerList* list = Markers();
  if (!list || row < 0) return nullptr;
  tagMarkerItem* m = nullptr;
  int named = 0;
  // Counts named markers only. With the names "", "A", "", "B", row 1 passes A as number 0 and
  // returns B. Returning in mid-walk leaves B selected in the list, which Delete depends on.
  for (int more = list->MLSelectFirstMarker(&m); more; more = list->MLSelectNextMarker(&m))
    if (m->name[0] && named++ == row) return m;
  return nullptr;
}

void CRWMarker::Fill() {
  ResetContent(kList);
  CRMarkerList* list = Markers();
  if (!list) return;
  tagMarkerItem* m = nullptr;
  // Same order and same test for a name as in NamedAt, so a row number leads back to the marker
  // shown there. A negative result from AddString ends the filling.
  for (int more = list->MLSelectFirstMarker(&m); more; more = list->MLSelectNextMarker(&m))
    if (m->name[0] && AddString(kList, m->name) < 0) break;
}

// Finds the row of marker edited_ by counting the named markers before it. With numbers 7 "A", 9
// "" and 12 "B", an edited_ of 12 gives row 1. A number no longer on the list, as after a
// deletion, falls back to the first named marker.
void CRWMarker::SelectEdited() {
  CRMarkerList* list = Markers();
  tagMarkerItem* m = nullptr;
  int row = 0;
  bool found = false;
  const bool any = list && list->MLSelectFirstMarker(&m);
  if (any && edited_ != -1) {
    // Starts at 1 because MLSelectFirstMarker above has already put m on the first marker.
    for (int more = 1; more; more = list->MLSelectNextMarker(&m)) {
      if (m->indexNumber == edited_) {
        found = true;
        break;
      }
      if (m->name[0]) ++row;
    }
  }
  if (!found) {
    // Nothing chosen yet: the first listed marker. The first marker itself may have no name, so
    // it is not on the list and cannot be renamed here.
    row = 0;
    tagMarkerItem* first = NamedAt(0);
    edited_ = first ? first->indexNumber : -1;
  }
  SetCurSel(kList, row);
  // Enabled whenever the list holds a marker, even if none has a name; edited_ is then -1 and
  // Update refuses.
  for (int id : {kList, kName, kUpdate, kDelete}) Enable(id, any);
}

void CRWMarker::ShowName(const std::string& text) {
  // A change the page makes to the edit counts as a change, as the user's own would.
  if (Text(kName) != text) pending_ = true;
  // The comparison above has to come before this, while the edit still holds the old text.
  // Choosing a row with another name therefore sets pending_, and Leave will ask.
  SetText(kName, text);
}

void CRWMarker::Choose() {
  row_ = CurSel(kList);
  if (tagMarkerItem* m = NamedAt(row_)) {
    ShowName(m->name);
    edited_ = m->indexNumber;
  } else {
    // With -1 Update asks for a new selection; the name edit keeps its text.
    edited_ = -1;
  }
}

void CRWMarker::Update() {
  const std::string text = Text(kName);
  CRMarkerList* list = Markers();
  const unsigned style = MB_OKCANCEL | MB_ICONEXCLAMATION;
  if (text.empty() || !list) {
    MessageBox(this, "Please enter text for this marker name", "Edit marker name", style);
    return;
  }
  tagMarkerItem* m = nullptr;
  // Looked up by number at the moment of the change, as the marker may have gone since it was
  // chosen.
  if (edited_ == -1 || !list->MLFindMarkerByNumber(&m, edited_)) {
    MessageBox(this, "Sorry, cannot find entry to replace. Please re-select entry.", "Edit marker name", style);
    return;
  }
  // The copy carries over every other field of the marker, so only the name changes.
  tagMarkerItem renamed = *m;
  common::CopyField(renamed.name, text);
  list->MLUpdateSelectedMarker(&renamed, 0);
  Fill();
  SelectEdited();
  pending_ = false;
}

void CRWMarker::Delete() {
  row_ = CurSel(kList);
  if (NamedAt(row_)) {
    // Deletes what the list has selected, which is the marker NamedAt just stopped at; no other
    // walk may come between the two.
    Markers()->MLDeleteSelectedMarker();
    Fill();
    SelectEdited();
  } else {
    edited_ = -1;
  }
  ShowName("");
}

// Tells the sheet whether the page may change: 0 lets it, -1 keeps it. An answer other than Yes or
// No, such as Cancel, stays on the page with pending_ still set.
int CRWMarker::Leave() {
  if (!pending_) return 0;
  switch (MessageBox(this, "You have not updated the list.\nDo you want to keep the last change?",
                     "Editing GoTo markers", MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
      Update();
      return 0;
    case IDNO:
      pending_ = false;
      return 0;
    default:
      return -1;
  }
}

// ---- last page

CRWComplete::CRWComplete()
    : PropertyPage(kTemplate, WorldPageCaption(8),
                   {Heading("COMPLETE"),
                    {Kind::Label, IDC_STATIC, "Press Finish to hand these settings back to your world."}}) {}

void CRWComplete::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH); }

}  // namespace realmsmith
