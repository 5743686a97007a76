// The AT dialog off screen: its start from the clock or a stored pattern, the lists, radios,
// spins and presets composing the pattern, and OK refusing a pattern that breaks a rule.
#include "atdialog.h"

#include <gtest/gtest.h>

#include <QToolButton>

#include "platform/ui/harness.h"
#include "spinbuttons.h"
#include "stringtable.h"

namespace oxelpad {
namespace {

using namespace platform::ui;
using A = CRAtDetail;

// Holds one dialog with its harness. The driver is declared after the dialog it is built on, so it
// is destroyed first.
class AtDialogTest : public ::testing::Test {
 protected:
  // The pattern and the clock are set before the dialog opens, because the opening state is made
  // from them. The month in tagRDATETIME counts from 0, so 2 is March.
  Driver& Open(const std::string& pattern, bool clockWorks = true) {
    at.SetPattern(pattern);
    at.clock = [clockWorks](tagRDATETIME* now) {
      *now = tagRDATETIME{2026, 2, 0, 15, 0, 10, 20, 30, -1};  // Sunday 15 March 2026, 10:20:30
      // The time is filled in even when the clock reports failure, so a dialog that ignored the
      // return value would show 2026 and fail the test.
      return clockWorks ? 1 : 0;
    };
    at.Open();
    driver = std::make_unique<Driver>(at);
    return *driver;
  }

  void Spin(int id, bool up) {
    // Looked up by control id; the cast fails if the id belongs to another kind of control, and
    // the assertion then leaves only this helper.
    auto* spin = dynamic_cast<SpinButtons*>(driver->Find(id));
    ASSERT_NE(spin, nullptr);
    (up ? spin->Up() : spin->Down())->click();
  }

  QApplication& app = OffscreenApplication();  // before any window
  TestSeams seams;
  CRAtDetail at;
  std::unique_ptr<Driver> driver;
};

TEST_F(AtDialogTest, AnEmptyPatternStartsFromTheClock) {
  Driver& d = Open("");
  // Read as kind M, year 2026, month 02 counted from 0, date 15, 10:20:30, and DD for clicks
  // "Once".
  EXPECT_EQ(d.Text(A::kPattern), "M20260215102030DD");
  EXPECT_TRUE(d.Checked(A::kMonthly));
  EXPECT_FALSE(d.Enabled(A::kDay));
  // The list of years reaches twenty years past the clock's 2026.
  EXPECT_EQ(d.ItemText(A::kYear, d.Count(A::kYear) - 1), "2046");
  EXPECT_EQ(d.ItemText(A::kClicks, d.CurSel(A::kClicks)), "Once");
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(at.Pattern(), "M20260215102030DD");
}

TEST_F(AtDialogTest, WithoutAClockEveryListSaysAll) {
  Driver& d = Open("", false);
  for (int id : {A::kYear, A::kMonth, A::kDate, A::kDay, A::kHour, A::kClicks}) EXPECT_EQ(d.CurSel(id), 0) << id;
  EXPECT_EQ(d.Text(A::kMinute), "All");
  EXPECT_EQ(d.Text(A::kPattern), "MAAAAAAAAAAAAAAAA");
}

TEST_F(AtDialogTest, AStoredPatternIsShownAsItIsUntilSomethingChanges) {
  // A weekly pattern keeps AA in the month's place and the weekday in the date's: 06 is Saturday,
  // 12 the hour, DD a minute of "Once", 07 the second.
  Driver& d = Open("W2031AA0612DD07DD");
  EXPECT_EQ(d.Text(A::kPattern), "W2031AA0612DD07DD");
  EXPECT_TRUE(d.Checked(A::kWeekly));
  EXPECT_TRUE(d.Enabled(A::kDay));
  EXPECT_FALSE(d.Enabled(A::kMonth));
  EXPECT_EQ(d.ItemText(A::kDay, d.CurSel(A::kDay)), "Saturday");
  EXPECT_EQ(d.Text(A::kSecond), "07");
  Spin(A::kSecondSpin, true);
  // A step drops the leading zero in the field, while the composed pattern pads it again to 08.
  EXPECT_EQ(d.Text(A::kSecond), "8");
  EXPECT_EQ(d.Text(A::kPattern), "W2031AA0612DD08DD");
  d.Click(A::kMonthly);
  EXPECT_EQ(d.Text(A::kPattern), "M2031AAAA12DD08DD");
  // Index 2 is the first of the month, as the list has two entries before the numbers; the pattern
  // then holds 01.
  d.Select(A::kDate, 2);
  EXPECT_EQ(d.Text(A::kPattern), "M2031AA0112DD08DD");
}

TEST_F(AtDialogTest, PresetsAndSpinsCompose) {
  Driver& d = Open("MAAAAAAAAAAAAAAAA");
  const struct {
    int button;
    const char* pattern;
  } presets[] = {{A::kPresetApril, "M20000301DDDDDDDD"},
                 {A::kPresetMonday, "WAAAAAA0109DDDDDD"},
                 {A::kPresetMinute, "WAAAAAAAAAAAADDDD"}};
  for (const auto& p : presets) {
    d.Click(p.button);
    EXPECT_EQ(d.Text(A::kPattern), p.pattern);
  }
  // Down from "All" stays there. Two steps up then pass "Once" and arrive at 0, which is written
  // 00.
  Spin(A::kMinuteSpin, false);
  EXPECT_EQ(d.Text(A::kMinute), "All");
  Spin(A::kMinuteSpin, true);
  Spin(A::kMinuteSpin, true);
  EXPECT_EQ(d.Text(A::kMinute), "0");
  EXPECT_EQ(d.Text(A::kPattern), "WAAAAAAAAAA00DDDD");
}

TEST_F(AtDialogTest, OkRefusesAPatternThatBreaksARule) {
  // The month is given as 03 while the date under it is "All", which the second rule forbids.
  Driver& d = Open("MAAAA03AAAAAAAAAA");
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  d.Click(A::kPresetApril);
  d.Click(A::kValidate);
  // One message comes from the refused OK and one from Validate, which also reports success.
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[0].text, String(kStrAtAllAbove));
  EXPECT_EQ(seams.prompter.shown[0].title, String(kStrAtValidateTitle));
  EXPECT_EQ(seams.prompter.shown[1].text, String(kStrAtOk));
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(at.Pattern(), "M20000301DDDDDDDD");
  EXPECT_EQ(seams.prompter.shown.size(), 2u) << "OK passes without a message";
}

TEST_F(AtDialogTest, HelpGoesToTheOwner) {
  int asked = 0;
  // Set before the dialog opens; the click must reach this callback once and leave the dialog
  // open.
  at.help = [&asked] { ++asked; };
  Driver& d = Open("");
  d.Click(ID_HELP);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(d.IsOpen());
}

}  // namespace
}  // namespace oxelpad
