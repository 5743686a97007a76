/*
 * Shows the named markers of a world record and lets the user rename or delete them in that
 * record. A list row is a position among the named markers, while current_ holds a marker's
 * indexNumber, which ShowCurrent turns back into a row after a refill. Typing sets edited_ and a
 * successful Update clears it, so OnKillActive knows whether a name is still waiting.
 */
#include "gotomarkers.h"

#include "common/markernames.h"
#include "corekit/markers.h"
#include "platform/ui/seams.h"
#include "recordkit/worldprop.h"

namespace controlprefs {

using namespace platform::ui;

namespace {

constexpr int kNameLimit = 128;
constexpr char kNoWorld[] =
    "NB: To edit GoTo Markers for a world, you need to call Setup Controls directly from a popup menu when the "
    "world is running.";
constexpr char kNoMarkers[] = "NB: There are no GoTo Markers for this world yet.";
constexpr char kEditTitle[] = "Edit marker name";

}  // namespace

CRGoTo::CRGoTo(CWorldProp* world)
    : PropertyPage(kTemplate, "GoTo Markers",
                   {{Kind::Label, IDC_STATIC, "You can edit GoTo Marker names to make them more meaningful."},
                    {Kind::Label, IDC_STATIC, "Click on a marker to select it and edit its name."},
                    {Kind::List, kList, ""},
                    {Kind::Edit, kName, ""},
                    {Kind::Button, kUpdate, "Update list"},
                    {Kind::Button, kDelete, "Delete marker", SameLine},
                    {Kind::Label, IDC_STATIC,
                     "Be careful not to change names which you have used in input recordings or OXEL statements"},
                    {Kind::Label, kNote, ""}}),
      world_(world) {
  SetLimit(kName, kNameLimit);
  OnChange(kList, [this] { Choose(); });
  OnDoubleClick(kList, [this] { Choose(); });
  OnChange(kName, [this] { edited_ = true; });
  OnCommand(kUpdate, [this] { Update(); });
  OnCommand(kDelete, [this] { Delete(); });
}

// Null without a world. Fill, ShowCurrent and Choose hand that null straight to the marker
// helpers, which therefore have to accept it.
CRMarkerList* CRGoTo::Markers() const { return world_ ? world_->markers : nullptr; }

void CRGoTo::OnInitPage() { Fill(); }

void CRGoTo::Fill() {
  ResetContent(kList);
  // Stops at the first row that fails: leaving one name out would shift the later rows against
  // NamedMarkerAt.
  for (const std::string& name : common::NamedMarkers(Markers()))
    if (AddString(kList, name) < 0) break;
}

void CRGoTo::ShowCurrent() {
  const bool any = !common::NamedMarkers(Markers()).empty();
  for (int id : {kList, kName, kUpdate, kDelete}) Enable(id, any);
  if (!any) {
    SetText(kNote, world_ ? kNoMarkers : kNoWorld);
    return;
  }
  SetText(kNote, "");
  int row = common::RowOfMarker(Markers(), current_);
  // current_ starts at -1 and may also name a marker that is gone; the first row then takes over.
  // That row exists, because the empty case has returned above.
  if (row < 0) {
    row = 0;
    current_ = common::NamedMarkerAt(Markers(), 0)->indexNumber;
  }
  SetCurSel(kList, row);
}

void CRGoTo::Choose() {
  if (tagMarkerItem* m = common::NamedMarkerAt(Markers(), CurSel(kList))) {
    SetText(kName, m->name);
    current_ = m->indexNumber;
  } else {
    current_ = -1;
  }
}

void CRGoTo::Update() {
  const std::string text = Text(kName);
  const unsigned style = MB_OKCANCEL | MB_ICONEXCLAMATION;
  if (!common::IsMarkerName(text) || !Markers()) {
    MessageBox(this, "Please enter text for this marker name", kEditTitle, style);
    return;
  }
  if (!common::RenameMarker(Markers(), current_, text)) {
    MessageBox(this, "Sorry, cannot find entry to replace. Please re-select entry.", kEditTitle, style);
    return;
  }
  // Fill empties the list, so ShowCurrent has to follow it to select the renamed marker again.
  Fill();
  ShowCurrent();
  // Reached only after a rename; the refusals above leave the flag set, so OnKillActive still asks
  // about the typed name.
  edited_ = false;
}

void CRGoTo::Delete() {
  if (common::NamedMarkerAt(Markers(), CurSel(kList))) {
    Markers()->MLDeleteSelectedMarker();
    Fill();
    ShowCurrent();
  } else {
    current_ = -1;
  }
  SetText(kName, "");
}

bool CRGoTo::OnKillActive() {
  if (edited_) {
    switch (MessageBox(this, "You have not updated the list.\nDo you want to keep the last change?",
                       "Editing GoTo markers", MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDYES: Update(); break;
      case IDNO: edited_ = false; break;
      // Cancel, or any answer but Yes and No, ends here with edited_ still set.
      default: return false;
    }
  }
  return PropertyPage::OnKillActive();
}

}  // namespace controlprefs

