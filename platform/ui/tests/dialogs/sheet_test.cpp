// Property sheets and wizards: page activation, pages that refuse to be left, jumps by template
// id, Finish, and Apply/OK that reach only the pages that were shown.
#include <gtest/gtest.h>

#include "platform/ui/dialogs.h"
#include "platform/ui/harness.h"

using namespace platform::ui;

namespace {

// A page that notes what the sheet asked of it.
class Page : public PropertyPage {
 public:
  // All pages use the ids 1000 and 1001, so the tests rely on the driver to reach the controls of
  // the page in front. Checking 1001 makes a page refuse to be left.
  Page(int templateId, const std::string& caption, unsigned buttons)
      : PropertyPage(templateId, caption,
                     {{Kind::Edit, 1000, ""}, {Kind::Check, 1001, "Refuse to be left"}}),
        buttons(buttons) {
    BindText(1000, name);
    BindCheck(1001, refuse);
  }
  std::string name;
  int refuse = 0;
  unsigned buttons;
  int nextTo = 0;  // what OnWizardNext answers
  bool refuseApply = false;
  int inits = 0, activations = 0, applies = 0, cancels = 0;

 protected:
  void OnInitPage() override {
    ++inits;
    PropertyPage::OnInitPage();
  }
  void OnSetActive() override {
    ++activations;
    // A tabbed sheet ignores this call, so the pages of such sheets can pass 0 as their buttons.
    if (Sheet()) Sheet()->SetWizardButtons(buttons);
  }
  bool OnKillActive() override {
    // The base class goes first, because it moves the controls into the members; only then does
    // refuse hold what the check shows now.
    if (!PropertyPage::OnKillActive()) return false;
    if (refuse) MessageBox(this, "Please fill in the page.", MessageTitle());
    return !refuse;
  }
  int OnWizardNext() override { return nextTo; }
  bool OnApply() override {
    ++applies;
    if (refuseApply) MessageBox(this, "Cannot apply.", MessageTitle());
    return !refuseApply;
  }
  void OnCancel() override { ++cancels; }
};

class SheetTest : public ::testing::Test {
 protected:
  void SetUp() override { OffscreenApplication(); }
  TestSeams seams;
};

TEST_F(SheetTest, WizardWalksItsPagesAndSetsTheirButtons) {
  // Walking follows the order of AddPage, not the template ids, which run 160, 162, 161.
  Page intro(160, "Wizard [Page 1 of 3]", PSWIZB_NEXT);
  Page middle(162, "Wizard [Page 2 of 3]", PSWIZB_BACK | PSWIZB_NEXT);
  Page last(161, "Wizard [Page 3 of 3]", PSWIZB_BACK | PSWIZB_FINISH);
  middle.name = "start";
  PropertySheet sheet("Wizard");
  for (Page* p : {&intro, &middle, &last}) sheet.AddPage(p);
  sheet.SetWizardMode();
  sheet.Open();
  Driver d(sheet);

  EXPECT_EQ(d.Title(), "Wizard [Page 1 of 3]");
  EXPECT_FALSE(d.Enabled(ID_WIZBACK));
  EXPECT_TRUE(d.Enabled(ID_WIZNEXT));
  EXPECT_FALSE(d.Shown(ID_WIZFINISH));
  EXPECT_FALSE(d.Shown(IDOK));

  ASSERT_TRUE(d.Click(ID_WIZNEXT));
  EXPECT_EQ(sheet.ActivePage(), &middle);
  EXPECT_EQ(d.Text(1000), "start") << "a page shows its members the first time";
  EXPECT_TRUE(d.Enabled(ID_WIZBACK));

  d.Type(1000, "castle");
  d.Click(1001);
  d.Click(ID_WIZNEXT);
  EXPECT_EQ(sheet.ActivePage(), &middle) << "the page refused to be left";
  // One refusal, one message. A wizard takes its title from the page, so the message is headed by
  // the page's caption.
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].title, "Wizard [Page 2 of 3]");
  d.Click(ID_WIZBACK);
  EXPECT_EQ(sheet.ActivePage(), &middle) << "Back is refused as well";
  d.Click(1001);
  d.Click(ID_WIZNEXT);
  EXPECT_EQ(sheet.ActivePage(), &last);
  EXPECT_EQ(middle.name, "castle");
  EXPECT_FALSE(d.Shown(ID_WIZNEXT));
  EXPECT_TRUE(d.Enabled(ID_WIZFINISH));

  d.Click(ID_WIZBACK);
  d.Click(ID_WIZNEXT);
  // The walk was intro, middle, last, middle, last: two activations for each of the later pages,
  // but OnInitPage ran on the first visit only.
  EXPECT_EQ(middle.inits, 1);
  EXPECT_EQ(middle.activations, 2);
  EXPECT_EQ(last.activations, 2);

  d.Click(ID_WIZFINISH);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(sheet.Result(), ID_WIZFINISH);
}

// Walking to the last page and back keeps the wizard's width, so its buttons stay under the pointer.
TEST_F(SheetTest, WizardKeepsItsWidthWhenWalkingBack) {
  Page a(160, "A", PSWIZB_NEXT), b(162, "B", PSWIZB_BACK | PSWIZB_FINISH);
  PropertySheet sheet("Wizard");
  for (Page* p : {&a, &b}) sheet.AddPage(p);
  sheet.SetWizardMode();
  sheet.Open();
  Driver d(sheet);
  d.Settle();
  const int width = sheet.width();
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(d.Click(ID_WIZNEXT));
    d.Settle();
    EXPECT_EQ(sheet.width(), width);
    ASSERT_TRUE(d.Click(ID_WIZBACK));
    d.Settle();
    EXPECT_EQ(sheet.width(), width);
  }
}

TEST_F(SheetTest, WizardJumpsByTemplateIdOrStays) {
  Page a(160, "A", PSWIZB_NEXT), b(162, "B", PSWIZB_BACK | PSWIZB_NEXT), c(161, "C", PSWIZB_BACK | PSWIZB_FINISH);
  PropertySheet sheet("Wizard");
  for (Page* p : {&a, &b, &c}) sheet.AddPage(p);
  sheet.SetWizardMode();
  sheet.Open();
  Driver d(sheet);
  // 161 is the third page, so b is skipped. Back then goes by position, from index 2 to 1, and
  // shows b for the first time rather than returning to a.
  a.nextTo = 161;
  d.Click(ID_WIZNEXT);
  EXPECT_EQ(sheet.ActivePage(), &c);
  EXPECT_FALSE(b.WasShown());
  d.Click(ID_WIZBACK);
  EXPECT_EQ(sheet.ActivePage(), &b);
  b.nextTo = -1;
  d.Click(ID_WIZNEXT);
  EXPECT_EQ(sheet.ActivePage(), &b);
  // IndexOfTemplate answers -1 for an unknown id, and Page(-1) is null, so the wizard stays.
  b.nextTo = 999;  // no such page
  d.Click(ID_WIZNEXT);
  EXPECT_EQ(sheet.ActivePage(), &b);
}

TEST_F(SheetTest, WizardRunEndsWithFinishOrCancel) {
  ScriptedRuns runs;
  runs.Then([](Driver& d) {
        d.Click(ID_WIZNEXT);
        d.Click(ID_WIZFINISH);
      })
      .Then([](Driver& d) { d.Click(IDCANCEL); });
  // The first round clicks through both pages to Finish, so each is applied once and the sum is 2.
  // The second cancels on the first page, and nothing is applied.
  for (int expected : {ID_WIZFINISH, static_cast<int>(IDCANCEL)}) {
    // The sheet is declared last and so destroyed first. It has to let go of the pages then, or Qt
    // would delete objects that live on the stack.
    Page a(160, "A", PSWIZB_NEXT), b(161, "B", PSWIZB_BACK | PSWIZB_FINISH);
    PropertySheet sheet("Wizard");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.SetWizardMode();
    EXPECT_EQ(sheet.Run(), expected);
    EXPECT_EQ(a.applies + b.applies, expected == ID_WIZFINISH ? 2 : 0);
  }
}

TEST_F(SheetTest, OkAndApplyReachOnlyThePagesThatWereShown) {
  Page keys(103, "Keyboard", 0), stick(104, "Joystick", 0), mouse(105, "Mouse", 0);
  PropertySheet sheet("Controls");
  for (Page* p : {&keys, &stick, &mouse}) sheet.AddPage(p);
  sheet.Open();
  Driver d(sheet);
  EXPECT_FALSE(d.Shown(ID_WIZNEXT));
  EXPECT_FALSE(d.Enabled(ID_APPLY_NOW));
  keys.SetModified();
  EXPECT_TRUE(d.Enabled(ID_APPLY_NOW));
  // Goes straight from the first tab to the third, so the middle page is never shown and must stay
  // at 0 applies throughout.
  ASSERT_TRUE(d.SelectPage(2));
  d.Click(ID_APPLY_NOW);
  EXPECT_EQ(keys.applies, 1);
  EXPECT_EQ(stick.applies, 0);
  EXPECT_EQ(mouse.applies, 1);
  EXPECT_FALSE(d.Enabled(ID_APPLY_NOW));
  EXPECT_TRUE(d.IsOpen());
  d.Click(IDOK);
  EXPECT_EQ(keys.applies, 2);
  EXPECT_EQ(stick.applies, 0);
  EXPECT_FALSE(stick.WasShown());
  EXPECT_EQ(sheet.Result(), IDOK);
}

// The sheet's own step runs once per Apply or OK, after every shown page; false keeps it open.
TEST_F(SheetTest, TheSheetsOwnStepFollowsThePagesOnce) {
  // Inside a sheet the name Page means PropertySheet's member function, so the page class has to
  // be written ::Page.
  class Sheet : public PropertySheet {
   public:
    using PropertySheet::PropertySheet;
    std::vector<int> appliesSeen;  // the pages' applies when the step ran
    bool agree = false;
    ::Page* watched = nullptr;

   protected:
    bool OnApplied() override {
      appliesSeen.push_back(watched->applies);
      return agree;
    }
  };
  Page keys(103, "Keyboard", 0), stick(104, "Joystick", 0);
  Sheet sheet("Controls");
  sheet.watched = &stick;
  sheet.AddPage(&keys);
  sheet.AddPage(&stick);
  sheet.Open();
  Driver d(sheet);
  ASSERT_TRUE(d.SelectPage(1));
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen()) << "the step refused";
  sheet.agree = true;
  d.Click(IDOK);
  EXPECT_EQ(sheet.Result(), IDOK);
  // The second page had already been applied when the step ran, so it saw 1 and then 2. The
  // refused OK had applied the pages too; the next OK applies them again.
  EXPECT_EQ(sheet.appliesSeen, (std::vector<int>{1, 2}));
}

TEST_F(SheetTest, APageThatRefusesKeepsTheSheetOnIt) {
  Page keys(103, "Keyboard", 0), stick(104, "Joystick", 0);
  PropertySheet sheet("Controls");
  sheet.AddPage(&keys);
  sheet.AddPage(&stick);
  sheet.Open();
  Driver d(sheet);
  d.Click(1001);  // the keyboard page will refuse to be left
  EXPECT_FALSE(d.SelectPage(1));
  EXPECT_EQ(sheet.ActivePage(), &keys);
  d.Click(1001);
  ASSERT_TRUE(d.SelectPage(1));
  // The second page is active here. Applying starts at index 0, so the first page refuses, is
  // brought back to the front, and the second is not reached.
  keys.refuseApply = true;
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(sheet.ActivePage(), &keys) << "the page that refused its values is shown";
  EXPECT_EQ(stick.applies, 0);
  d.Click(IDCANCEL);
  EXPECT_EQ(sheet.Result(), IDCANCEL);
  // Cancel asks no page for leave and reaches both, since both were shown.
  EXPECT_EQ(keys.cancels, 1);
  EXPECT_EQ(stick.cancels, 1);
}

TEST_F(SheetTest, PagesOutliveTheirSheetAndTheOtherWayRound) {
  auto page = std::make_unique<Page>(103, "Keyboard", 0);
  {
    PropertySheet sheet("Controls");
    sheet.AddPage(page.get());
    sheet.Open();
  }
  // The sheet's destructor detached the page, so it can go into another sheet.
  EXPECT_EQ(page->Sheet(), nullptr);
  PropertySheet sheet("Controls");
  sheet.AddPage(page.get());
  sheet.Open();
  page.reset();
  // The sheet's entry turns null when its page is deleted, so asking for the active page is still
  // allowed.
  EXPECT_EQ(sheet.ActivePage(), nullptr);
}

TEST_F(SheetTest, HelpShowsWhenTheSheetHandlesIt) {
  int helps = 0;
  Page a(160, "A", PSWIZB_NEXT);
  PropertySheet sheet("Wizard");
  sheet.AddPage(&a);
  sheet.SetWizardMode();
  // Registered before Open, because the sheet decides while building its buttons whether Help is
  // visible.
  sheet.OnCommand(ID_HELP, [&] { ++helps; });
  sheet.Open();
  Driver d(sheet);
  EXPECT_TRUE(d.Click(ID_HELP));
  EXPECT_EQ(helps, 1);
  PropertySheet plain("Plain");
  plain.Open();
  EXPECT_FALSE(Driver(plain).Shown(ID_HELP));
}

}  // namespace
