// The go-to markers tab on a world of three markers, the second without a name; and without a world.
#include <cstring>

#include "corekit/markers.h"
#include "fixture.h"
#include "recordkit/worldprop.h"

using namespace platform::ui;

namespace controlprefs::test {
namespace {

tagMarkerItem Marker(CRMarkerList& list, int number, const char* name) {
  tagMarkerItem m;
  list.MLInitMarker(&m);
  std::snprintf(m.name, sizeof m.name, "%s", name);
  m.indexNumber = number;
  m.room = number * 10;
  m.position = {1.0f * number, 2.0f, 3.0f};
  m.direction = {0.0f, 0.0f, 1.0f};
  m.up = {0.0f, 1.0f, 0.0f};
  m.mapView = number % 2;
  m.walkingZoom = 0.5f * number;
  m.mapZoom = 2.0f * number;
  return m;
}

// Every field but the name.
bool SameButName(const tagMarkerItem& x, const tagMarkerItem& y) {
  return x.indexNumber == y.indexNumber && x.room == y.room && std::memcmp(&x.position, &y.position, sizeof x.position) == 0 &&
         std::memcmp(&x.direction, &y.direction, sizeof x.direction) == 0 &&
         std::memcmp(&x.up, &y.up, sizeof x.up) == 0 && x.mapView == y.mapView && x.walkingZoom == y.walkingZoom &&
         x.mapZoom == y.mapZoom;
}

class MarkersTab : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    world.WPInitialise();
    for (auto [number, name] : {std::pair{1, "Entrance"}, {2, ""}, {3, "Garden"}}) {
      tagMarkerItem m = Marker(*world.markers, number, name);
      world.markers->MLAddMarker(&m);
    }
  }
  tagMarkerItem* Numbered(int number) {
    tagMarkerItem* m = nullptr;
    return world.markers->MLFindMarkerByNumber(&m, number) ? m : nullptr;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int n = 0; n < driver->Count(CRGoTo::kList); ++n) rows.push_back(driver->ItemText(CRGoTo::kList, n));
    return rows;
  }
  CWorldProp world;
};

TEST_F(MarkersTab, WithoutAWorldItOnlyExplains) {
  Driver& d = Open(kMarkersTab);
  EXPECT_EQ(d.Text(CRGoTo::kNote),
            "NB: To edit GoTo Markers for a world, you need to call Setup Controls directly from a popup menu when "
            "the world is running.");
  for (int id : {CRGoTo::kList, CRGoTo::kName, CRGoTo::kUpdate, CRGoTo::kDelete}) EXPECT_FALSE(d.Enabled(id)) << id;
}

TEST_F(MarkersTab, RowsAreTheNamedMarkersAndRenameKeepsTheRest) {
  Driver& d = Open(kMarkersTab, &world);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Entrance", "Garden"}));
  EXPECT_EQ(d.CurSel(CRGoTo::kList), 0);
  EXPECT_EQ(d.Text(CRGoTo::kNote), "");
  ASSERT_TRUE(d.Select(CRGoTo::kList, 1));
  EXPECT_EQ(d.Text(CRGoTo::kName), "Garden");
  const tagMarkerItem before = *Numbered(3);
  ASSERT_TRUE(d.Type(CRGoTo::kName, "Rose garden"));
  ASSERT_TRUE(d.Click(CRGoTo::kUpdate));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Entrance", "Rose garden"}));
  EXPECT_EQ(d.CurSel(CRGoTo::kList), 1);  // the renamed marker stays chosen
  ASSERT_NE(Numbered(3), nullptr);
  EXPECT_STREQ(Numbered(3)->name, "Rose garden");
  EXPECT_TRUE(SameButName(*Numbered(3), before));
  EXPECT_STREQ(Numbered(2)->name, "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MarkersTab, NamesThatCannotBeAMarkerLineAreRefused) {
  Driver& d = Open(kMarkersTab, &world);
  for (const char* text : {"", "Two\tfields"}) {
    ASSERT_TRUE(d.Type(CRGoTo::kName, text));
    ASSERT_TRUE(d.Click(CRGoTo::kUpdate));
  }
  EXPECT_EQ(Boxes(), (std::vector<std::string>(2, "Edit marker name: Please enter text for this marker name")));
  EXPECT_STREQ(Numbered(1)->name, "Entrance");
}

TEST_F(MarkersTab, DeleteTakesTheChosenRowOnly) {
  Driver& d = Open(kMarkersTab, &world);
  PageAt<CRGoTo>(kMarkersTab).SetCurSel(CRGoTo::kList, -1);
  ASSERT_TRUE(d.Click(CRGoTo::kDelete));  // no row chosen: nothing goes
  EXPECT_EQ(Rows().size(), 2u);
  ASSERT_TRUE(d.Select(CRGoTo::kList, 1));
  ASSERT_TRUE(d.Click(CRGoTo::kDelete));
  EXPECT_EQ(Rows(), std::vector<std::string>{"Entrance"});
  EXPECT_EQ(Numbered(3), nullptr);
  ASSERT_NE(Numbered(2), nullptr);  // the unnamed marker is never touched
  EXPECT_EQ(d.CurSel(CRGoTo::kList), 0);
  EXPECT_EQ(d.Text(CRGoTo::kName), "");
  ASSERT_TRUE(d.Click(CRGoTo::kDelete));
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(d.Text(CRGoTo::kNote), "NB: There are no GoTo Markers for this world yet.");
  for (int id : {CRGoTo::kList, CRGoTo::kName, CRGoTo::kUpdate, CRGoTo::kDelete}) EXPECT_FALSE(d.Enabled(id)) << id;
}

// A name typed and not yet put into the list: Yes keeps it, No drops it, Cancel stays on the tab.
TEST_F(MarkersTab, LeavingWithAnEditAsks) {
  const struct {
    int answer;
    bool closes;
    const char* name;
  } cases[] = {{IDYES, true, "Hall"}, {IDNO, true, "Entrance"}, {IDCANCEL, false, "Entrance"}};
  for (const auto& c : cases) {
    seams.prompter.shown.clear();
    seams.prompter.Answer(c.answer);
    std::snprintf(Numbered(1)->name, RU_MAX_MARKERNAME + 1, "%s", "Entrance");
    Driver& d = Open(kMarkersTab, &world);
    ASSERT_TRUE(d.Type(CRGoTo::kName, "Hall"));
    ASSERT_TRUE(d.Click(IDOK));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Editing GoTo markers: You have not updated the list.\n"
                                                "Do you want to keep the last change?"});
    EXPECT_EQ(!d.IsOpen(), c.closes) << c.answer;
    EXPECT_STREQ(Numbered(1)->name, c.name) << c.answer;
    if (!c.closes) {
      EXPECT_EQ(sheet->ActiveIndex(), kMarkersTab);
      ASSERT_TRUE(d.Click(CRGoTo::kUpdate));
      EXPECT_STREQ(Numbered(1)->name, "Hall");
    }
  }
}

}  // namespace
}  // namespace controlprefs::test
