// tipwindow: which sheet shows, Next and Previous round the ends, and the hint number stored for
// the next start.
#include <gtest/gtest.h>

#include <filesystem>

#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "testinstall.h"
#include "platform/ui/harness.h"
#include "tipwindow.h"

using namespace platform::ui;
using namespace testsupport;

namespace {

// The install's bin holds the hint sheets 11, 12 and 13.
const TempFolder& Install() { return TestInstall(); }

std::string SheetsFile() { return Install() / "bin/tipwindows.ifs"; }

// Saved in this order, 11 is the first sheet and 13 the last, which the tests of going round the
// ends count on.
void WriteSheets() {
  CTalvoInfo sheets;
  sheets.RINewInfoSheet("Walk with the arrow keys.", 11);
  sheets.RINewInfoSheet("Double-click an icon to open it.", 12);
  sheets.RINewInfoSheet("Press M for the map.", 13);
  ASSERT_TRUE(sheets.RISaveFile(SheetsFile().c_str()));
}

// Removes the whole user key, so that no hint number is stored at all, which is a different state
// from a stored 0.
void ClearHint() { RURegDeleteKey("HKEY_CURRENT_USER\\" RU_REG_USER_KEY); }

// Gives 777 when no number can be read, a value that no test here stores or expects.
unsigned int StoredHint() {
  unsigned int hint = 777;
  return RUGetRegHintNumber(&hint) ? hint : 777;
}

class TipwindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    Install();
    // Written anew for each test, since one of them removes the file.
    WriteSheets();
    ClearHint();
  }
  TestSeams seams;
  ScriptedRuns runs;
};

TEST_F(TipwindowTest, WhichSheetShowsAndWhichIsStoredNext) {
  struct Case {
    const char* name;
    int stored;  // -1: none
    const char* shown;
    unsigned int next;
  };
  // The number stored afterwards belongs to the sheet following the one shown: 12 leads to 13, and
  // 13 goes round to 11. The unknown 99 falls back to the first sheet, 11, and so leaves 12.
  const Case cases[] = {
      {"none stored", -1, "Walk with the arrow keys.", 12},
      {"a sheet", 12, "Double-click an icon to open it.", 13},
      {"the last", 13, "Press M for the map.", 11},
      {"no such sheet", 99, "Walk with the arrow keys.", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearHint();
    if (c.stored >= 0) RUSetRegHintNumber(static_cast<unsigned>(c.stored));
    std::string shown;
    bool box = false;
    // Queued before Run, which returns only once the dialog has closed. The script therefore has
    // to click Close itself.
    runs.Then([&](Driver& d) {
      shown = d.Text(1003);
      box = d.Checked(1004);
      d.Click(IDCANCEL);
    });
    tipwindow::Run({});
    EXPECT_EQ(shown, c.shown);
    EXPECT_TRUE(box);
    EXPECT_EQ(StoredHint(), c.next);
  }
}

// With nothing stored the window opens on 11. Previous goes to 13, Next returns to 11 and Next
// again reaches 12, so closing stores 13.
TEST_F(TipwindowTest, NextAndPreviousGoRoundTheEnds) {
  std::vector<std::string> seen;
  runs.Then([&](Driver& d) {
    d.Click(1000);  // before the first: the last
    seen.push_back(d.Text(1003));
    d.Click(1001);  // after the last: the first
    seen.push_back(d.Text(1003));
    d.Click(1001);
    seen.push_back(d.Text(1003));
    d.Click(IDCANCEL);
  });
  tipwindow::Run({});
  EXPECT_EQ(seen, (std::vector<std::string>{"Press M for the map.", "Walk with the arrow keys.",
                                            "Double-click an icon to open it."}));
  EXPECT_EQ(StoredHint(), 13u) << "the sheet after the one on show";
}

TEST_F(TipwindowTest, UncheckingTheBoxSwitchesHintsOff) {
  runs.Then([](Driver& d) {
    d.Click(1004);
    d.Click(IDCANCEL);
  });
  tipwindow::Run({});
  EXPECT_EQ(StoredHint(), 0u);
  // No script is queued for this second run: the stored 0 must end it before a window opens.
  tipwindow::Run({});
  EXPECT_TRUE(runs.Unscripted().empty()) << "no window while hints are off";
}

// Hints switched off (or set again) elsewhere while the window stands, in the set-up program or
// the desktop's menu, stay as set there when the window closes.
TEST_F(TipwindowTest, AHintNumberStoredElsewhereMeanwhileStands) {
  // Both values differ from the 12 found at the start. Had the window ignored the change, it would
  // have stored 13.
  for (unsigned int elsewhere : {0u, 1u}) {
    SCOPED_TRACE(elsewhere);
    RUSetRegHintNumber(12);
    runs.Then([&](Driver& d) {
      RUSetRegHintNumber(elsewhere);
      d.Click(IDCANCEL);
    });
    tipwindow::Run({});
    EXPECT_EQ(StoredHint(), elsewhere);
  }
}

// Without the file there is no entry to step to, so Next repeats the message, and closing finds no
// following sheet to store in place of 12.
TEST_F(TipwindowTest, AMissingSheetFileShowsMessage3AndKeepsTheNumber) {
  std::filesystem::remove(SheetsFile());
  RUSetRegHintNumber(12);
  std::string shown, afterNext;
  runs.Then([&](Driver& d) {
    shown = d.Text(1003);
    d.Click(1001);
    afterNext = d.Text(1003);
    d.Click(IDCANCEL);
  });
  tipwindow::Run({});
  EXPECT_EQ(shown.substr(0, 8), "ER 8003:");
  EXPECT_EQ(afterNext.substr(0, 8), "ER 8003:");
  EXPECT_EQ(StoredHint(), 12u);
}

}  // namespace
