// Dialogs built from rows: data exchange with its refusals, handlers and enable rules, timers, and
// modal runs driven by script.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/ui/dialogs.h"
#include "platform/ui/harness.h"

using namespace platform::ui;

namespace {

// Texture-options-like dialog: ranges, a check that greys an edit, a radio group.
class Sample : public Dialog {
 public:
  // NewGroup on 1030 ends the radio group that starts at 1020, and shape counts inside that group:
  // 0 for Line, 1 for Circle, -1 for neither.
  Sample()
      : Dialog(148, "Sample",
               {{Kind::Check, 1010, "Use default tiling?"},
                {Kind::Edit, 1011, "", SameLine},
                {Kind::Edit, 1114, ""},
                {Kind::Edit, 1116, ""},
                {Kind::MultiEdit, 1004, ""},
                {Kind::Edit, 1005, ""},
                {Kind::Radio, 1020, "Line"},
                {Kind::Radio, 1021, "Circle"},
                {Kind::Radio, 1030, "Other group", NewGroup},
                {Kind::Button, 1096, "Colour...", Disabled},
                {Kind::Button, IDOK, "OK", Default},
                {Kind::Button, IDCANCEL, "Cancel", SameLine}}) {
    // The members are shown when the dialog opens and written back on OK. Limits are inclusive, so
    // 512 and 360.0 pass.
    BindCheck(1010, useDefault);
    BindInt(1011, tiling, 0, 512);
    BindFloat(1114, angle, 0.0f, 360.0f);
    BindFloat(1116, distance, -1.0f, 1.0f);
    BindText(1004, note, 8);
    BindInt(1005, any);
    BindRadio(1020, shape);
    OnCommand(1010, [this] {
      ++clicks;
      Enable(1011, !IsChecked(1010));
    });
  }
  int useDefault = 1, tiling = 1, any = 0, shape = 1, clicks = 0;
  float angle = 30.0f, distance = 0.01f;
  std::string note = "ok";

 protected:
  // Handlers do not run for changes made from code, so the click handler's rule has to be applied
  // once here for the starting state: with useDefault at 1 the edit 1011 starts disabled.
  void OnInitDialog() override {
    Dialog::OnInitDialog();
    Enable(1011, !useDefault);
  }
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override { OffscreenApplication(); }
  TestSeams seams;
};

TEST_F(DialogTest, ControlsCarryTheirIdsAndShowTheBoundValues) {
  Sample dialog;
  dialog.Open();
  Driver d(dialog);
  EXPECT_EQ(dialog.findChild<QLineEdit*>("1011"), dialog.Control(1011));
  EXPECT_EQ(d.Text(1011), "1");
  // Floats are shown in short form: 30.0f reads 30, not 30.0.
  EXPECT_EQ(d.Text(1114), "30");
  EXPECT_EQ(d.Text(1116), "0.01");
  EXPECT_TRUE(d.Checked(1010));
  EXPECT_FALSE(d.Checked(1020));
  EXPECT_TRUE(d.Checked(1021));
  EXPECT_FALSE(d.Enabled(1011));
  EXPECT_FALSE(d.Click(1096)) << "a disabled button cannot be clicked";
}

struct ExchangeCase {
  int id;
  const char* typed;
  bool accepted;
  const char* refusal;  // part of the message when refused
};

TEST_F(DialogTest, OkChecksEveryBoundValueAndStaysOpenOnARefusal) {
  // Cases sit on both sides of a limit, such as 512 and 513, and the refusal is only a part of the
  // message. 1005 has no range; 99999999999 is refused because it does not fit an int, whose
  // 32-bit maximum is 2147483647.
  const ExchangeCase cases[] = {
      {1011, "512", true, ""},
      {1011, " 7 ", true, ""},
      {1011, "+3", true, ""},
      {1011, "513", false, "from 0 to 512"},
      {1011, "-1", false, "from 0 to 512"},
      {1011, "12abc", false, "from 0 to 512"},
      {1011, "", false, "whole number"},
      {1114, "360.0", true, ""},
      {1114, "360.5", false, "from 0 to 360"},
      {1116, "-1.0", true, ""},
      {1116, "1.5", false, "from -1 to 1"},
      {1116, "x", false, "number from -1 to 1"},
      {1004, "12345678", true, ""},
      {1004, "123456789", false, "no more than 8 characters"},
      {1005, "99999999999", false, "Please enter a whole number."},
  };
  for (const ExchangeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " <- '" + c.typed + "'");
    Sample dialog;
    // Opens with 1011 enabled; with the default of 1 the cases for it would meet a greyed edit.
    dialog.useDefault = 0;
    dialog.Open();
    Driver d(dialog);
    ASSERT_TRUE(d.Type(c.id, c.typed));
    // The prompter is shared by all cases while the dialog is new each time, so only the growth
    // counts.
    size_t before = seams.prompter.shown.size();
    ASSERT_TRUE(d.Click(IDOK));
    if (c.accepted) {
      EXPECT_FALSE(d.IsOpen());
      EXPECT_EQ(dialog.Result(), IDOK);
      EXPECT_EQ(seams.prompter.shown.size(), before);
    } else {
      EXPECT_TRUE(d.IsOpen());
      ASSERT_EQ(seams.prompter.shown.size(), before + 1);
      EXPECT_NE(seams.prompter.shown.back().text.find(c.refusal), std::string::npos)
          << seams.prompter.shown.back().text;
      EXPECT_EQ(seams.prompter.shown.back().title, "Sample");
      // A refusal leaves the focus on the edit that needs correcting.
      EXPECT_EQ(dialog.focusWidget(), dialog.Control(c.id));
    }
  }
}

TEST_F(DialogTest, OkStoresTheValuesAndCancelKeepsTheMembers) {
  Sample ok;
  ok.Open();
  Driver d(ok);
  // Clearing the check enables 1011, which the next line types into.
  d.Click(1010);
  d.Type(1011, "4");
  d.Type(1116, "-0.25");
  d.Click(1020);
  d.Click(IDOK);
  EXPECT_EQ(ok.Result(), IDOK);
  EXPECT_EQ(ok.useDefault, 0);
  EXPECT_EQ(ok.tiling, 4);
  EXPECT_FLOAT_EQ(ok.distance, -0.25f);
  EXPECT_EQ(ok.shape, 0);

  Sample cancel;
  cancel.Open();
  Driver c(cancel);
  c.Click(1010);
  c.Type(1011, "4");
  c.Click(IDCANCEL);
  EXPECT_EQ(cancel.Result(), IDCANCEL);
  EXPECT_EQ(cancel.tiling, 1);
  EXPECT_EQ(cancel.useDefault, 1);
}

TEST_F(DialogTest, ClosedFieldsAreKeptWhenAsked) {
  // A disabled field that holds a value out of its range: read and refused by default, left
  // alone with its member as it was once closed fields are kept.
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "kept" : "read");
    Sample dialog;
    // Above the limit of 512, so reading the edit back is refused.
    dialog.tiling = 900;
    if (keep) dialog.KeepClosedFields();
    dialog.Open();
    Driver d(dialog);
    ASSERT_FALSE(d.Enabled(1011));
    d.Type(1116, "0.5");
    d.Click(IDOK);
    EXPECT_EQ(d.IsOpen(), !keep);
    EXPECT_EQ(dialog.tiling, 900);
    // 1116 holds a valid 0.5, but the refusal of 1011 ends the exchange before it is stored, so
    // the member stays at 0.01.
    EXPECT_FLOAT_EQ(dialog.distance, keep ? 0.5f : 0.01f);
  }
}

TEST_F(DialogTest, HandlersAnswerTheUserOnly) {
  Sample dialog;
  dialog.Open();
  Driver d(dialog);
  d.Click(1010);
  EXPECT_EQ(dialog.clicks, 1);
  EXPECT_FALSE(d.Checked(1010));
  EXPECT_TRUE(d.Enabled(1011));
  dialog.SetChecked(1010, true);  // from code: no handler
  EXPECT_EQ(dialog.clicks, 1);
  EXPECT_TRUE(d.Checked(1010));
  // The check is set again, yet 1011 stays enabled, because its enable rule lives in the handler
  // that did not run.
  EXPECT_TRUE(d.Enabled(1011));
}

TEST_F(DialogTest, RadioGroupsAreSeparateAndCanBeEmpty) {
  Sample dialog;
  // -1 stands for no radio chosen, on the way in and on the way out.
  dialog.shape = -1;
  dialog.Open();
  Driver d(dialog);
  EXPECT_FALSE(d.Checked(1020));
  EXPECT_FALSE(d.Checked(1021));
  d.Click(1030);
  EXPECT_TRUE(d.Checked(1030));
  d.Click(IDOK);
  EXPECT_EQ(dialog.shape, -1) << "the other group's radio is not part of it";
  d.Click(1021);
  EXPECT_TRUE(d.Checked(1030));
}

TEST_F(DialogTest, ListsAndCombosKeepTheirRows) {
  // The text of a DropList becomes its rows, split at line breaks, with none selected: CurSel
  // starts at -1.
  Dialog dialog(170, "Lists",
                {{Kind::DropList, 1112, "Straight line\nCircle\nFigure of eight"}, {Kind::List, 1013, ""}});
  int changes = 0;
  dialog.OnChange(1112, [&] { ++changes; });
  dialog.Open();
  Driver d(dialog);
  EXPECT_EQ(d.Count(1112), 3);
  EXPECT_EQ(d.CurSel(1112), -1);
  dialog.SetCurSel(1112, 1);
  EXPECT_EQ(changes, 0);
  d.Select(1112, 2);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(d.Text(1112), "Figure of eight");
  dialog.AddString(1013, "first");
  dialog.AddString(1013, "");
  EXPECT_EQ(d.Count(1013), 2);
  EXPECT_EQ(dialog.FindExact(1112, "Circle"), 1);
}

// A dialog that closes itself after a count of ticks, as a notice does. Its timer is due at once
// and again on every pass of the event loop, were it run by the clock.
class Countdown : public Dialog {
 public:
  explicit Countdown(int ticks) : Dialog(102, "Countdown", {{Kind::Label, 1002, ""}}), left(ticks) {}
  int left;
  int ticks = 0;

 protected:
  void OnInitDialog() override { SetTimer(7, 0); }
  // With left at 4, four ticks bring it to 0 and the fifth posts the close. A negative left is not
  // counted down, so such a dialog runs until something else ends it.
  void OnTimer(int id) override {
    ++ticks;
    if (left < 0) return;
    if (left == 0) PostClose();
    else --left;
  }
};

TEST_F(DialogTest, ModalRunsAreDrivenByScriptAndTimersStepByHand) {
  ScriptedRuns runs;
  int seen = -1;
  runs.Then([&](Driver& d) {
    for (int i = 0; i < 4; ++i) d.Tick(7);
    // Gives pending events a chance to run. A timer of interval 0 run by the clock would fire
    // here; that seen is 1 and the total is 5 shows that only Tick moves it.
    d.Settle();
    seen = d.IsOpen();
    d.Tick(7);  // the fifth tick closes it
  });
  Countdown countdown(4);
  EXPECT_EQ(countdown.Run(), IDCANCEL);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(countdown.ticks, 5);
  EXPECT_TRUE(runs.LeftOpen().empty());
  EXPECT_EQ(runs.Left(), 0u);
}

TEST_F(DialogTest, AnUnscriptedRunOrAWindowLeftOpenIsCancelledAndNoted) {
  ScriptedRuns runs;
  // One script for two runs: the first run uses it up and is noted as left open, the second finds
  // none and is noted as unscripted.
  runs.Then([](Driver& d) { d.Tick(7); });
  Countdown endless(-1);
  EXPECT_EQ(endless.Run(), IDCANCEL);
  EXPECT_EQ(runs.LeftOpen(), std::vector<std::string>{"Countdown"});
  Countdown other(-1);
  EXPECT_EQ(other.Run(), IDCANCEL);
  EXPECT_EQ(runs.Unscripted(), std::vector<std::string>{"Countdown"});
  EXPECT_FALSE(Driver(other).Tick(99)) << "no such timer";
}

TEST_F(DialogTest, NestedRunsMeetTheirScriptsInOrder) {
  ScriptedRuns runs;
  Sample outer;
  int inner = 0;
  outer.OnCommand(1010, [&] {
    Sample sub;
    inner = sub.Run();
  });
  // Scripts are taken in the order the runs begin. The click on 1010 starts the inner run, which
  // takes the second script and ends before the first one goes on to click IDOK.
  runs.Then([](Driver& d) {
        d.Click(1010);
        d.Click(IDOK);
      })
      .Then([](Driver& d) { d.Click(IDOK); });
  EXPECT_EQ(outer.Run(), IDOK);
  EXPECT_EQ(inner, IDOK);
}

TEST(SeamsTest, FilterStringsSplitIntoPairs) {
  // The closing || adds no empty pair, and the second string shows that it may be left out.
  auto one = ParseFilterString("AVI files (.avi)|*.avi||");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].description, "AVI files (.avi)");
  EXPECT_EQ(one[0].patterns, "*.avi");
  auto two = ParseFilterString("Icons|*.ico;*.exe|All|*.*");
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[1].patterns, "*.*");
  EXPECT_TRUE(ParseFilterString("").empty());
}

}  // namespace
