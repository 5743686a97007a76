/*
 * Covers CRMarkerList from adding, finding, updating and copying markers to the exact text it
 * saves. Marker builds an item from the list's own defaults, Names walks a list into plain
 * strings, and Saved captures what MLSaveToFile writes. Many checks depend on the selected marker,
 * which adding, searching and walking can change, so the order of calls within a test matters. A
 * list that was never filled and one that has been emptied are told apart by MLGetNextIndexNumber.
 */
#include <climits>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/markers.h"

namespace {

// Sets the defaults first and the name and number after them, so a test need only change the
// fields it is about. snprintf cuts a name that does not fit m.name.
tagMarkerItem Marker(const char* name, int index) {
  CRMarkerList helper;
  tagMarkerItem m;
  helper.MLInitMarker(&m);
  std::snprintf(m.name, sizeof m.name, "%s", name);
  m.indexNumber = index;
  return m;
}

// Walks with the list's own select calls, so it may leave another marker selected than before.
std::vector<std::string> Names(CRMarkerList& list) {
  std::vector<std::string> names;
  tagMarkerItem* m = nullptr;
  for (int more = list.MLSelectFirstMarker(&m); more; more = list.MLSelectNextMarker(&m))
    names.push_back(m->name);
  return names;
}

std::string Saved(CRMarkerList& list, int* result) {
  FILE* f = std::tmpfile();
  *result = list.MLSaveToFile(f);
  // The file started empty, so the position after saving is the length of the text. It has to be
  // taken before rewind.
  std::string text(static_cast<size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  size_t got = std::fread(text.data(), 1, text.size(), f);
  text.resize(got);
  std::fclose(f);
  return text;
}

}  // namespace

TEST(Markers, FreshMarkerDefaults) {
  tagMarkerItem m = Marker("", -1);
  EXPECT_EQ(m.room, -1);
  EXPECT_EQ(m.position.x, 1.5f);
  EXPECT_EQ(m.direction.z, 1.0f);
  EXPECT_EQ(m.up.y, 1.0f);
  EXPECT_EQ(m.mapView, 0);
  EXPECT_FLOAT_EQ(m.walkingZoom, 1.1f);
  EXPECT_FLOAT_EQ(m.mapZoom, 1.1f);
}

TEST(Markers, AddingCreatesTheListAndSelectsTheFirst) {
  CRMarkerList list;
  list.MLInitialise();
  tagMarkerItem* m = nullptr;
  EXPECT_EQ(list.MLSelectFirstMarker(&m), 0);
  int next = 0;
  EXPECT_EQ(list.MLGetNextIndexNumber(&next), 0);  // no list yet
  tagMarkerItem a = Marker("a", 3), b = Marker("b", -1), c = Marker("c", 7);
  ASSERT_EQ(list.MLAddMarker(&a), 1);
  ASSERT_EQ(list.MLAddMarker(&b), 1);
  ASSERT_EQ(list.MLAddMarker(&c), 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list.MLGetNextIndexNumber(&next), 1);
  // The next number is one more than the highest, not the count: 3, -1 and 7 give 8.
  EXPECT_EQ(next, 8);

  // The list holds copies.
  std::strcpy(a.name, "changed");
  EXPECT_EQ(list.MLFindMarkerByNumber(&m, 3), 1);
  EXPECT_STREQ(m->name, "a");

  CRMarkerList unnumbered;
  unnumbered.MLInitialise();
  tagMarkerItem u = Marker("u", -1);
  unnumbered.MLAddMarker(&u);
  unnumbered.MLAddMarker(&u);
  EXPECT_EQ(unnumbered.MLGetNextIndexNumber(&next), 1);
  // With nothing but -1 in the list the next number is 1, not the 0 that highest plus one would
  // give.
  EXPECT_EQ(next, 1);

  // A marker file may carry the largest number there is: no next one, rather than an overflow.
  tagMarkerItem last = Marker("last", INT_MAX);
  unnumbered.MLAddMarker(&last);
  next = 5;
  EXPECT_EQ(unnumbered.MLGetNextIndexNumber(&next), 0);
  // On failure next keeps the value it had.
  EXPECT_EQ(next, 5);
}

TEST(Markers, FailedSearchLeavesTheLastSelected) {
  CRMarkerList list;
  list.MLInitialise();
  for (const char* name : {"Hall", "hall", "Attic"}) {
    tagMarkerItem m = Marker(name, 1);
    list.MLAddMarker(&m);
  }
  tagMarkerItem* found = nullptr;
  EXPECT_EQ(list.MLFindMarkerByName(&found, "hall"), 1);
  EXPECT_STREQ(found->name, "hall");  // case counts
  EXPECT_EQ(list.MLFindMarkerByName(&found, "Cellar"), 0);
  // The failed search for "Cellar" ran to the end of the list and left Attic selected, so Attic is
  // what gets deleted.
  EXPECT_EQ(list.MLDeleteSelectedMarker(), 1);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"Hall", "hall"}));
}

TEST(Markers, UpdateKeepsTheIndexWhenAsked) {
  CRMarkerList list;
  list.MLInitialise();
  tagMarkerItem a = Marker("a", 4);
  EXPECT_EQ(list.MLUpdateSelectedMarker(&a, 1), 0);  // no list
  list.MLAddMarker(&a);
  tagMarkerItem n = Marker("new", 9);
  n.room = 6;
  n.mapView = 1;
  n.mapZoom = 2.5f;
  // With 1 the marker keeps its number 4 and takes everything else from n.
  EXPECT_EQ(list.MLUpdateSelectedMarker(&n, 1), 1);
  tagMarkerItem* m = nullptr;
  list.MLSelectFirstMarker(&m);
  EXPECT_STREQ(m->name, "new");
  EXPECT_EQ(m->indexNumber, 4);
  EXPECT_EQ(m->room, 6);
  EXPECT_EQ(m->mapView, 1);
  EXPECT_EQ(m->mapZoom, 2.5f);
  list.MLUpdateSelectedMarker(&n, 0);
  // m still points at the list's own item, which is updated in place, so the 9 shows without
  // selecting again.
  EXPECT_EQ(m->indexNumber, 9);
}

TEST(Markers, CreateListFromList) {
  CRMarkerList from, to;
  from.MLInitialise();
  to.MLInitialise();
  for (const char* name : {"x", "y", "z"}) {
    tagMarkerItem m = Marker(name, 1);
    from.MLAddMarker(&m);
  }
  tagMarkerItem old = Marker("old", 1);
  to.MLAddMarker(&old);
  EXPECT_EQ(to.MLCreateListFromList(&from), 1);
  EXPECT_EQ(Names(to), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(to.MLCreateListFromList(&to), 1);  // onto itself: nothing lost
  EXPECT_EQ(Names(to).size(), 3u);

  CRMarkerList empty;
  empty.MLInitialise();
  EXPECT_EQ(to.MLCreateListFromList(&empty), 1);
  EXPECT_TRUE(Names(to).empty());
  int next = 0;
  // A list that never had a marker gives 0 here; one emptied by copying still counts as a list.
  EXPECT_EQ(to.MLGetNextIndexNumber(&next), 1);  // emptied, yet still a list
}

TEST(Markers, MarkerLines) {
  CRMarkerList list;
  list.MLInitialise();
  int result = 0;
  EXPECT_EQ(Saved(list, &result), "");
  EXPECT_EQ(result, 1);

  tagMarkerItem m = Marker("goto: Hall [1]", 1);
  list.MLAddMarker(&m);
  EXPECT_EQ(list.MLDeleteSelectedMarker(), 1);
  EXPECT_EQ(Saved(list, &result), "");  // an existing but empty list writes nothing
  EXPECT_EQ(result, 1);

  list.MLAddMarker(&m);
  list.MLAddMarker(&m);
  // Each line holds a tag, the length of the value in brackets and the value. The name "goto: Hall
  // [1]" has 14 characters, so its own brackets and colon need no escaping.
  const std::string one =
      "\r\n[MKJ][5]dummy\r\n[MKN][14]goto: Hall [1]\r\n[MKI][1]1\r\n[MKS][2]-1\r\n"
      "[MKX][8]1.500000\r\n[MKY][8]1.500000\r\n[MKZ][8]1.500000\r\n"
      "[MKP][8]0.000000\r\n[MKQ][8]0.000000\r\n[MKR][8]1.000000\r\n"
      "[MKA][8]0.000000\r\n[MKB][8]1.000000\r\n[MKC][8]0.000000\r\n"
      "[MKV][1]0\r\n[MKO][8]1.100000\r\n[MKF][8]1.100000\r\n[MKE][5]dummy\r\n";
  // Every marker opens with its own line break, so two in a row are the same text twice with
  // nothing between.
  EXPECT_EQ(Saved(list, &result), one + one);
  EXPECT_EQ(result, 1);
}

TEST(Markers, SaveReportsAFailedWrite) {
  FILE* f = std::fopen("/dev/full", "w");
  if (!f) GTEST_SKIP() << "no /dev/full";
  // Without a buffer each write reaches the full device at once and fails inside MLSaveToFile.
  // With one, the error might not show until fclose, after the result was returned.
  std::setvbuf(f, nullptr, _IONBF, 0);
  CRMarkerList list;
  list.MLInitialise();
  tagMarkerItem m = Marker("m", 1);
  list.MLAddMarker(&m);
  EXPECT_EQ(list.MLSaveToFile(f), 0);
  std::fclose(f);
}
