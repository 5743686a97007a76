/*
 * Drives a display record against a headless host and checks both what the record answers and what
 * the host then shows. The host is installed before the record is used, because cursor and focus
 * calls end up there. Small rules run as rows of one table, each on a record and host of its own,
 * while the reset and the text limits have tests that use the fixture's pair. Buffers are filled
 * with marker text first, so that a refused getter that wrote into them would show.
 */
#include "worldhost/display.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "worldhost/headlesshost.h"

namespace {

// GoogleTest builds a new fixture for each test, so nothing set on host or display carries over to
// the next one.
class DisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Install();
    display.RDInitialise();
  }
  CRHeadlessHost host{64, 48};
  CRDisplay display;
};

// The record's own rules, one row each: a call sequence on a fresh record and host, and whether
// it answered as it must.
TEST_F(DisplayTest, EdgeCases) {
  // what is the text printed when holds answers false, so it states the rule and not the failure.
  struct Case {
    const char* what;
    std::function<bool(CRDisplay&, CRHeadlessHost&)> holds;
  };
  // The rows capture these by reference and nothing resets them in between, so a row looks at a
  // value only after the call that fills it has answered 1.
  int a = 0, b = 0, c = 0, d = 0;
  const Case cases[] = {
      {"no world file after initialising; the buffer is untouched",
       [](CRDisplay& r, CRHeadlessHost&) {
         // The marker text tells a getter that left the buffer alone from one that wrote an empty
         // string.
         char out[RD_TEXT] = "untouched";
         return r.RDGetRWQFile(out, sizeof out) == 0 && std::string(out) == "untouched";
       }},
      {"cursor 12 hides, then 0 shows the cursor before the hide and answers 0",
       [](CRDisplay& r, CRHeadlessHost& h) {
         r.RDSetCursor(RH_CURSOR_DESIGN);
         // Hiding is a success of its own and answers 1, while bringing the pointer back with 0
         // answers 0 although the cursor does change.
         if (r.RDSetCursor(12) != 1 || h.ShownCursor() != RH_CURSOR_NONE) return false;
         return r.RDSetCursor(0) == 0 && h.ShownCursor() == RH_CURSOR_DESIGN;
       }},
      {"a cursor shown over a hidden pointer saves nothing: 0 then shows the arrow",
       [](CRDisplay& r, CRHeadlessHost& h) {
         r.RDSetCursor(12);
         r.RDSetCursor(RH_CURSOR_TRACKING);
         return r.RDSetCursor(0) == 1 && h.ShownCursor() == RH_CURSOR_ARROW;
       }},
      {"cursor 0 twice swaps back to the cursor shown first",
       [](CRDisplay& r, CRHeadlessHost& h) {
         r.RDSetCursor(RH_CURSOR_LAUNCH);
         // The first 0 goes back to the saved cursor and saves the launch cursor in its place,
         // which is why the second 0 finds it again.
         r.RDSetCursor(0);
         r.RDSetCursor(0);
         return h.ShownCursor() == RH_CURSOR_LAUNCH;
       }},
      {"cursor 0 with nothing saved shows the arrow",
       [](CRDisplay& r, CRHeadlessHost& h) {
         h.SetCursorMissing(RH_CURSOR_WAIT);
         r.RDSetCursor(RH_CURSOR_WAIT);  // missing: nothing saved
         return r.RDSetCursor(0) == 1 && h.ShownCursor() == RH_CURSOR_ARROW;
       }},
      {"13 and numbers without a cursor of their own show ERROR_2_CURSOR",
       [](CRDisplay& r, CRHeadlessHost& h) {
         r.RDSetCursor(13);
         const bool first = h.ShownCursor() == RH_CURSOR_ERROR2;
         // Back to the arrow in between, so that the error cursor seen at the end can only come
         // from -4.
         r.RDSetCursor(RH_CURSOR_ARROW);
         r.RDSetCursor(-4);
         return first && h.ShownCursor() == RH_CURSOR_ERROR2;
       }},
      {"a cursor the host lacks answers 0, changes nothing and forgets the saved cursor",
       [](CRDisplay& r, CRHeadlessHost& h) {
         r.RDSetCursor(RH_CURSOR_DESIGN);  // the arrow is saved now
         h.SetCursorMissing(RH_CURSOR_ERROR2);
         // The refused cursor leaves the design cursor on screen, yet the arrow saved before it is
         // gone; only the answer of the next call tells the two states apart, 1 for a plain change
         // against 0 for a restore.
         if (r.RDSetCursor(13) != 0 || h.ShownCursor() != RH_CURSOR_DESIGN) return false;
         return r.RDSetCursor(0) == 1;  // nothing saved any more: the arrow, as a plain change
       }},
      {"a cleared new-room link answers 0 though its ids stay",
       [&](CRDisplay& r, CRHeadlessHost&) {
         r.RDStoreNewSectorIDs(1, 2, 3, 4);
         r.RDClearNewSectorIDs();
         return r.RDRetrieveNewSectorIDs(&a, &b, &c, &d) == 0;
       }},
      {"room links come back in the order stored",
       [&](CRDisplay& r, CRHeadlessHost&) {
         r.RDStoreOldSectorIDs(1, 1001, 2, 1002);
         // The join link is stored after the old link with other numbers, so a record that kept
         // both in one place would fail the first comparison.
         r.RDStoreJoinSectorIDs(7, 1003);
         return r.RDRetrieveOldSectorIDs(&a, &b, &c, &d) == 1 && a == 1 && b == 1001 && c == 2 && d == 1002 &&
                r.RDRetrieveJoinSectorIDs(&a, &b) == 1 && a == 7 && b == 1003;
       }},
      {"links are not set after initialising",
       [&](CRDisplay& r, CRHeadlessHost&) {
         return r.RDRetrieveOldSectorIDs(&a, &b, &c, &d) == 0 && r.RDRetrieveJoinSectorIDs(&a, &b) == 0;
       }},
      {"an AVI frame start of 0 answers 0",
       [&](CRDisplay& r, CRHeadlessHost&) {
         r.RDSetAVIFrameStart(0);
         // The length is set as well, to show that the answer 0 belongs to a start of 0 and not to
         // the whole AVI state.
         r.RDSetAVIFrameLength(25);
         return r.RDGetAVIFrameStart(&a) == 0 && r.RDGetAVIFrameLength(&b) == 1 && b == 25;
       }},
      {"the drag and load type setters return the previous type",
       [](CRDisplay& r, CRHeadlessHost&) {
         r.RDSetDragType(2);
         r.RDSetLoadType(1);
         // The drag type goes from 2 to 1: the setter hands back 2 and the getter already sees 1.
         return r.RDSetDragType(1) == 2 && r.RDGetDragType() == 1 && r.RDSetLoadType(0) == 1;
       }},
      {"positions answer 0 until stored",
       [&](CRDisplay& r, CRHeadlessHost&) {
         if (r.RDRetrieveCurrentCursorLoc(&a, &b) != 0) return false;
         r.RDStoreCurrentCursorLoc(5, 6);
         return r.RDRetrieveCurrentCursorLoc(&a, &b) == 1 && a == 5 && b == 6;
       }},
      {"a point is visible only inside the render window, and never without one",
       [](CRDisplay& r, CRHeadlessHost& h) {
         if (r.RDIsPointVisible(3, 3) != 0) return false;
         r.RDSetActiveWin(h.View());
         // The host is 64 wide, so its columns run from 0 to 63 and x = 64 is the first one
         // outside.
         return r.RDIsPointVisible(3, 3) == 1 && r.RDIsPointVisible(64, 3) == 0;
       }},
      {"focus needs a main window",
       [](CRDisplay& r, CRHeadlessHost& h) {
         if (r.RDSetFocusToCWin() != 0) return false;
         r.RDSetMainCWin(&h);
         // Two focus calls were made but one request is counted: the call without a main window
         // never reached the host.
         return r.RDSetFocusToCWin() == 1 && h.FocusRequests() == 1;
       }},
  };
  for (const Case& row : cases) {
    // Rows mark cursors as missing and leave links and positions behind, so each gets a new host
    // and record; installing this host puts it in the place of the fixture's.
    CRHeadlessHost fresh(64, 48);
    fresh.Install();
    CRDisplay record;
    record.RDInitialise();
    EXPECT_TRUE(row.holds(record, fresh)) << row.what;
  }
}

// Every value is first moved away from its initial state, as a reset that skipped a field would
// otherwise pass unnoticed.
TEST_F(DisplayTest, InitialisingResetsEverythingButTheTickInterval) {
  display.RDSetOnTimerStatus(40);
  display.RDSetRWQFile("/w/a.rwq");
  display.RDSetDesignMode(1);
  display.RDSetRenderStatus(0);
  display.RDStoreOldSectorIDs(1, 2, 3, 4);
  display.RDInitialise();
  // The 9s are no initial values of the record, so a -1 read later must have been written by the
  // getter.
  int w = 0, h = 0, x = 9, y = 9, phase = 9, status = 9;
  EXPECT_EQ(display.RDGetOnTimerStatus(), 40u);
  char out[RD_TEXT];
  EXPECT_EQ(display.RDGetRWQFile(out, sizeof out), 0);
  EXPECT_EQ(display.RDIsDesignMode(), 0);
  display.RDGetMostRecentScreen(&w, &h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
  display.RDGetDragLoc(&x, &y, &phase);
  EXPECT_EQ(phase, -1);
  display.RDGetRenderStatus(&status);
  EXPECT_EQ(status, -1);
  int ids[4];
  EXPECT_EQ(display.RDRetrieveOldSectorIDs(&ids[0], &ids[1], &ids[2], &ids[3]), 0);
}

// Texts hold 260 characters: longer ones are refused whole, and a getter never writes past the
// buffer it is given.
TEST_F(DisplayTest, TextsAreKeptAndHandedOutOnlyWhole) {
  using Setter = int (CRDisplay::*)(const char*);
  using Getter = int (CRDisplay::*)(char*, int) const;
  // RDGetRWQFile also has a form without arguments that returns a std::string; the cast picks the
  // one that fills a buffer.
  const std::pair<Setter, Getter> fields[] = {
      {&CRDisplay::RDSetRWQFile, static_cast<Getter>(&CRDisplay::RDGetRWQFile)},
      {&CRDisplay::RDSetRiQFile, &CRDisplay::RDGetRiQFile},
      {&CRDisplay::RDSetExternalCommand, &CRDisplay::RDGetExternalCommand},
      {&CRDisplay::RDSetOXELCommand, &CRDisplay::RDGetOXELCommand},
  };
  for (auto [set, get] : fields) {
    const std::string t259(259, 'a'), t260(260, 'b'), t1000(1000, 'c');
    // The eight extra bytes lie past the size given to the getters, so a write beyond that size
    // lands on a '#' that can be checked.
    char out[RD_TEXT + 8];
    ASSERT_EQ((display.*set)(t259.c_str()), 1);
    std::memset(out, '#', sizeof out);
    // 259 characters and the terminator fill the 260 bytes exactly, the longest text such a buffer
    // can take.
    ASSERT_EQ((display.*get)(out, 260), 1);
    EXPECT_EQ(std::string(out), t259);

    ASSERT_EQ((display.*set)(t260.c_str()), 1);
    std::memset(out, '#', sizeof out);
    EXPECT_EQ((display.*get)(out, 260), 0) << "a 260-byte buffer cannot take 260 characters";
    EXPECT_EQ(out[0], '#');
    ASSERT_EQ((display.*get)(out, RD_TEXT), 1);
    EXPECT_EQ(std::string(out), t260);
    EXPECT_EQ(out[RD_TEXT], '#');

    EXPECT_EQ((display.*set)(nullptr), 0);
    ASSERT_EQ((display.*get)(out, RD_TEXT), 1);
    EXPECT_EQ(std::string(out), t260) << "a refused text leaves the field as it was";
    if (set == &CRDisplay::RDSetRWQFile) {
      // A world's path may be longer: it is kept whole, and handed out whole or not at all.
      ASSERT_EQ((display.*set)(t1000.c_str()), 1);
      EXPECT_EQ(display.RDGetRWQFile(), t1000);
      std::memset(out, '#', sizeof out);
      EXPECT_EQ((display.*get)(out, RD_TEXT), 0);
      EXPECT_EQ(out[0], '#');
      // The world file takes the 1000 characters, so the refusal checked below holds for the other
      // three fields only.
      continue;
    }
    EXPECT_EQ((display.*set)(t1000.c_str()), 0);
    ASSERT_EQ((display.*get)(out, RD_TEXT), 1);
    EXPECT_EQ(std::string(out), t260) << "a refused text leaves the field as it was";
  }
}

}  // namespace
