// The go-to marker page: only named markers are listed, renaming and deleting change the world's
// marker list in place, and leaving with an edit not yet in the list asks first.
#include <gtest/gtest.h>

#include "pages.h"
#include "worldfixture.h"

using namespace platform::ui;
using namespace testsupport;
using namespace realmsmith;

namespace {

// Zero-based index of the marker page in the sheet, so it is also the number of Next clicks that
// lead there from the first page; the last page has index 7.
constexpr int kMarkerPage = 6;
using Names = std::vector<std::pair<std::string, int>>;

class MarkerPageTest : public RealmsmithTest {
 protected:
  // Posts a world with these markers, runs there() on the marker page, finishes, and gives the
  // markers handed back.
  Names RunOnMarkers(std::initializer_list<const char*> names, std::function<void(Driver&)> there) {
    WorldRecord world;
    AddMarkers(world.record, names);
    Post(world.record);
    // The script has to be queued before Run, because the wizard opens and closes inside that call
    // and the script is what drives it.
    runs.Then([there](Driver& d) {
      for (int i = 0; i < kMarkerPage; ++i) d.Click(ID_WIZNEXT);
      // there() may stop on the marker page or on a neighbour. The loop after it counts from the
      // page that is active then, so each test ends on page 7, where Finish is pressed.
      there(d);
      while (d.AsSheet()->ActiveIndex() < 7) d.Click(ID_WIZNEXT);
      d.Click(ID_WIZFINISH);
    });
    realmsmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVEFINISH");
    // The markers are read from the request file and not from the record posted above, so a test
    // sees what was really handed back.
    CWorldProp back;
    Load(back);
    return MarkerNames(back);
  }

  static std::vector<std::string> Listed(Driver& d) {
    std::vector<std::string> rows;
    for (int i = 0; i < d.Count(CRWMarker::kList); ++i) rows.push_back(d.ItemText(CRWMarker::kList, i));
    return rows;
  }
};

TEST_F(MarkerPageTest, NamedMarkersAreListedAndAChosenOneIsRenamedInPlace) {
  // The markers get the numbers 1, 2 and 3, while the list has just two rows: row 0 is Hall (2)
  // and row 1 is Garden (3). A row is therefore not a position in the world's marker list.
  Names back = RunOnMarkers({"", "Hall", "Garden"}, [](Driver& d) {
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"Hall", "Garden"}));
    EXPECT_EQ(d.CurSel(CRWMarker::kList), 0);
    EXPECT_EQ(d.Text(CRWMarker::kName), "") << "selecting on arrival leaves the edit alone";
    for (int id : {CRWMarker::kList, CRWMarker::kName, CRWMarker::kUpdate, CRWMarker::kDelete})
      EXPECT_TRUE(d.Enabled(id));
    d.Select(CRWMarker::kList, 1);
    EXPECT_EQ(d.Text(CRWMarker::kName), "Garden");
    d.Type(CRWMarker::kName, "Lawn");
    d.Click(CRWMarker::kUpdate);
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"Hall", "Lawn"}));
    EXPECT_EQ(d.CurSel(CRWMarker::kList), 1) << "the unnamed first marker takes no row";
    // Going on and coming back shows that the page finds its marker again after the rename; a
    // reset to row 0 would fail here.
    d.Click(ID_WIZNEXT);
    d.Click(ID_WIZBACK);
    EXPECT_EQ(d.CurSel(CRWMarker::kList), 1) << "the edited marker is selected again";
  });
  // The renamed marker keeps its place and its number 3, so the update changes the entry and does
  // not remove and add it.
  EXPECT_EQ(back, (Names{{"", 1}, {"Hall", 2}, {"Lawn", 3}}));
  // The update had already put the text in the list, so neither leaving the page nor Finish had
  // anything to ask.
  EXPECT_TRUE(seams.prompter.shown.empty());
}

TEST_F(MarkerPageTest, WithNothingChosenTheFirstNamedMarkerIsRenamedNeverTheUnnamedFirst) {
  Names back = RunOnMarkers({"", "Hall", "Garden"}, [](Driver& d) {
    // No row is picked first: the edit is still empty although row 0 is selected, and the update
    // must take that row to mean Hall, marker 2, and not the first marker in the world's list.
    d.Type(CRWMarker::kName, "Porch");
    d.Click(CRWMarker::kUpdate);
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"Porch", "Garden"}));
  });
  EXPECT_EQ(back, (Names{{"", 1}, {"Porch", 2}, {"Garden", 3}}));
}

TEST_F(MarkerPageTest, LeavingWithAChangeNotInTheListAsksYesNoOrCancel) {
  // The answers are used up in the order of the boxes: Cancel on the first Next, No after "Lost",
  // Yes after "Atrium", and Yes for the emptied edit.
  seams.prompter.Answer(IDCANCEL).Answer(IDNO).Answer(IDYES).Answer(IDYES);
  Names back = RunOnMarkers({"", "Hall", "Garden"}, [this](Driver& d) {
    // Choosing a row shows its name: a change of the edit like any other.
    d.Select(CRWMarker::kList, 1);
    d.Select(CRWMarker::kList, 0);
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.AsSheet()->ActiveIndex(), kMarkerPage) << "Cancel stays";
    // An assertion that stops the script, since the lines below index the first box.
    ASSERT_EQ(seams.prompter.shown.size(), 1u);
    EXPECT_EQ(seams.prompter.shown[0].title, "Editing GoTo markers");
    EXPECT_EQ(seams.prompter.shown[0].text, "You have not updated the list.\nDo you want to keep the last change?");
    EXPECT_EQ(seams.prompter.shown[0].style, unsigned{MB_YESNOCANCEL | MB_ICONQUESTION});
    d.Type(CRWMarker::kName, "Lost");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.AsSheet()->ActiveIndex(), kMarkerPage + 1) << "No moves and forgets the change";
    d.Click(ID_WIZBACK);
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"Hall", "Garden"}));
    d.Type(CRWMarker::kName, "Atrium");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.AsSheet()->ActiveIndex(), kMarkerPage + 1) << "Yes updates, then moves";
    d.Click(ID_WIZBACK);
    EXPECT_EQ(Listed(d), (std::vector<std::string>{"Atrium", "Garden"}));
    // Yes with an empty edit: the update refuses, and the page still moves.
    d.Type(CRWMarker::kName, "");
    d.Click(ID_WIZBACK);
    EXPECT_EQ(d.AsSheet()->ActiveIndex(), kMarkerPage - 1);
    // Four questions and one refusal: the refusal is the fifth box, index 4, and comes after the
    // Yes that started the update.
    ASSERT_EQ(seams.prompter.shown.size(), 5u);
    EXPECT_EQ(seams.prompter.shown[4].text, "Please enter text for this marker name");
    EXPECT_EQ(seams.prompter.shown[4].title, "Edit marker name");
    EXPECT_EQ(seams.prompter.shown[4].style, unsigned{MB_OKCANCEL | MB_ICONEXCLAMATION});
    d.Click(ID_WIZNEXT);
    // The script ends on the marker page, and RunOnMarkers still has to click Next from there. No
    // is queued for a question on that way out, so that the emptied edit does not touch the list.
    seams.prompter.Answer(IDNO);
  });
  EXPECT_EQ(back, (Names{{"", 1}, {"Atrium", 2}, {"Garden", 3}}));
}

TEST_F(MarkerPageTest, DeletingTheOnlyNamedMarkerEmptiesListAndEditButKeepsTheControls) {
  // OK closes the box about the entry that cannot be found; No answers the question on leaving,
  // because "New" is still in the edit and not in the list.
  seams.prompter.Answer(IDOK).Answer(IDNO);
  Names back = RunOnMarkers({"", "Hall"}, [this](Driver& d) {
    // Row 0 is selected on arrival while the edit is empty; the double click brings the name into
    // the edit without a change of row.
    d.DoubleClick(CRWMarker::kList, 0);  // the row already selected
    EXPECT_EQ(d.Text(CRWMarker::kName), "Hall");
    d.Click(CRWMarker::kDelete);
    EXPECT_EQ(d.Count(CRWMarker::kList), 0);
    EXPECT_EQ(d.Text(CRWMarker::kName), "");
    for (int id : {CRWMarker::kList, CRWMarker::kName, CRWMarker::kUpdate, CRWMarker::kDelete})
      EXPECT_TRUE(d.Enabled(id)) << "an unnamed marker remains";
    // Nothing named is left to rename.
    d.Type(CRWMarker::kName, "New");
    d.Click(CRWMarker::kUpdate);
    // One box in all up to here, so the delete itself asked nothing.
    ASSERT_EQ(seams.prompter.shown.size(), 1u);
    EXPECT_EQ(seams.prompter.shown[0].text, "Sorry, cannot find entry to replace. Please re-select entry.");
    EXPECT_EQ(d.Count(CRWMarker::kList), 0);
  });
  // The unnamed marker survives with its number, and "New" has not become a marker.
  EXPECT_EQ(back, (Names{{"", 1}}));
}

TEST_F(MarkerPageTest, AWorldWithoutMarkersHasNothingToEdit) {
  // With no marker at all the four controls are disabled, whereas the single unnamed marker left
  // in the test above is enough to keep them enabled.
  Names back = RunOnMarkers({}, [](Driver& d) {
    for (int id : {CRWMarker::kList, CRWMarker::kName, CRWMarker::kUpdate, CRWMarker::kDelete})
      EXPECT_FALSE(d.Enabled(id));
  });
  EXPECT_TRUE(back.empty());
}

}  // namespace
