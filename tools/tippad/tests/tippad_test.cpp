// tippad: load, edit, replace and save a hint sheet; the sheet's repeated ids, the text limit and
// every refusal.
#include <gtest/gtest.h>

#include <filesystem>

#include "corekit/talvoinfo.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "testinstall.h"
#include "platform/ui/harness.h"
#include "tippad.h"

using namespace platform::ui;
using namespace testsupport;
using tippad::TipPadDialog;

namespace {

// The sheet lives in the test install rather than in a folder of the fixture's own, so SetUp
// writes it anew before each test.
const TempFolder& Install() { return TestInstall(); }

// Builds one entry as the file holds it, each value preceded by its length in bytes. Entry(13,
// "Press M for the map.") gives "[iid][2]13[itx][20]Press M for the map." and a line end.
std::string Entry(unsigned id, const std::string& text) {
  const std::string idText = std::to_string(id);
  return "[iid][" + std::to_string(idText.size()) + "]" + idText + "[itx][" + std::to_string(text.size()) + "]" +
         text + "\r\n";
}

// Opens the dialog on a fresh sheet of three entries and works it through d as a user would.
// Opening does not load the list; tests click kLoad for that. Message boxes are answered by seams
// and recorded there.
class TippadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet = Install() / "bin/tipwindows.ifs";
    // The leading comment line is there to be lost: a save writes entries only, and a test that
    // must leave the file alone can tell by this line too.
    WriteAll(sheet, "# hints shown at start\r\n" + Entry(11, "Walk with the arrow keys.") +
                        Entry(12, "Double-click an icon to open it.") + Entry(13, "Press M for the map."));
    dialog.Open();
  }

  std::vector<std::string> Listed() const {
    std::vector<std::string> rows;
    for (int i = 0; i < d.Count(TipPadDialog::kList); ++i) rows.push_back(d.ItemText(TipPadDialog::kList, i));
    return rows;
  }
  // Joins title and text with a bar so that one comparison covers both, as well as the number and
  // order of the boxes.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : seams.prompter.shown) texts.push_back(shown.title + "|" + shown.text);
    return texts;
  }

  // A member initialiser because SetUp would be too late: dialog is itself a member and is
  // constructed before SetUp runs. The comma expression only supplies the bool. Member order
  // matters here, and d comes last because it is built on dialog.
  bool application_ = (OffscreenApplication(), true);  // before any widget
  TestSeams seams;
  std::string sheet;
  TipPadDialog dialog;
  Driver d{dialog};
};

TEST_F(TippadTest, AnEditedEntryIsSavedAndReadsBack) {
  EXPECT_EQ(d.Text(TipPadDialog::kFileName), sheet) << "starts on the install's hint sheet";
  ASSERT_TRUE(d.Click(TipPadDialog::kLoad));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"Walk with the arrow keys.", "Double-click an icon to open it.",
                                                "Press M for the map."}));
  // Rows count from 0, so row 1 is the entry with id 12.
  ASSERT_TRUE(d.DoubleClick(TipPadDialog::kList, 1));
  EXPECT_EQ(d.Text(TipPadDialog::kIndex), "12");
  EXPECT_EQ(d.Text(TipPadDialog::kText), "Double-click an icon to open it.");
  d.Type(TipPadDialog::kText, "Double-click a door to walk through it.");
  ASSERT_TRUE(d.Click(TipPadDialog::kReplace));
  EXPECT_EQ(d.ItemText(TipPadDialog::kList, 1), "Double-click a door to walk through it.");
  EXPECT_EQ(d.CurSel(TipPadDialog::kList), 1);

  // Queued before the click, since the box is asked and answered while Click runs.
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(d.Click(TipPadDialog::kSave));
  ASSERT_EQ(Messages(), (std::vector<std::string>{"Save File|Overwriting the source file will\nstrip out comments.  Continue?"}));
  // The comment line is gone, while ids, order and the two untouched entries are as before.
  EXPECT_EQ(ReadAll(sheet), Entry(11, "Walk with the arrow keys.") + Entry(12, "Double-click a door to walk through it.") +
                                Entry(13, "Press M for the map."));
}

TEST_F(TippadTest, SaveAnsweredNoWritesNothing) {
  const std::string before = ReadAll(sheet);
  d.Click(TipPadDialog::kLoad);
  d.Select(TipPadDialog::kList, 0);
  // The edit button takes the selected entry into the fields, as a double-click does in the other
  // tests.
  d.Click(TipPadDialog::kEdit);
  d.Type(TipPadDialog::kText, "changed");
  d.Click(TipPadDialog::kReplace);
  seams.prompter.Answer(IDNO);
  d.Click(TipPadDialog::kSave);
  // Replace changed only the list in the dialog; the file is written by Save alone, after Yes.
  EXPECT_EQ(ReadAll(sheet), before);
}

TEST_F(TippadTest, ASheetWithARepeatedIdListsEveryEntryAndRefusesToReplaceIt) {
  // Rewriting the sheet after the dialog was opened works because the file is read on Load. Id 5
  // occurs three times and id 6 once.
  WriteAll(sheet, Entry(5, "first five") + Entry(5, "second five") + Entry(6, "six") + Entry(5, "third five"));
  d.Click(TipPadDialog::kLoad);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"first five", "second five", "six", "third five"}));
  d.DoubleClick(TipPadDialog::kList, 1);
  EXPECT_EQ(d.Text(TipPadDialog::kText), "second five") << "the entry at that place, not the first of its id";
  d.Type(TipPadDialog::kText, "changed");
  d.Click(TipPadDialog::kReplace);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Update Info List|This id belongs to more than one entry of the "
                                                  "file.\nNo change."}));
  EXPECT_EQ(d.ItemText(TipPadDialog::kList, 1), "second five");
  // Id 6 is unique, so its entry can still be replaced although other ids in the sheet repeat.
  d.DoubleClick(TipPadDialog::kList, 2);
  d.Type(TipPadDialog::kText, "seven");
  d.Click(TipPadDialog::kReplace);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"first five", "second five", "seven", "third five"}));
}

TEST_F(TippadTest, TheTextFieldTakesWhatTheSheetKeeps) {
  d.Click(TipPadDialog::kLoad);
  d.DoubleClick(TipPadDialog::kList, 0);
  // One character over the limit: the field stops at 128 characters, so Replace receives a text
  // that just fits.
  d.Type(TipPadDialog::kText, std::string(129, 'x'));
  EXPECT_EQ(d.Text(TipPadDialog::kText), std::string(128, 'x')) << "the 129th character is not taken";
  d.Click(TipPadDialog::kReplace);
  seams.prompter.Answer(IDYES);
  d.Click(TipPadDialog::kSave);
  d.Click(TipPadDialog::kLoad);
  EXPECT_EQ(d.ItemText(TipPadDialog::kList, 0), std::string(128, 'x')) << "and all 128 come back";

  // Characters of several bytes each: more than 128 bytes would be cut by the reader.
  std::string wide;
  // Two bytes each: 100 characters pass the field's limit of 128, but their 200 bytes exceed the
  // file's, so the refusal has to come from Replace.
  for (int i = 0; i < 100; ++i) wide += "\xc3\xa9";
  d.DoubleClick(TipPadDialog::kList, 0);
  d.Type(TipPadDialog::kText, wide);
  d.Click(TipPadDialog::kReplace);
  // The save question was the first box and this refusal is the second, so replacing with exactly
  // 128 bytes raised none.
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown.back().text, "The text is longer than the file can keep (128 bytes).\nNo change.");
}

TEST_F(TippadTest, RefusalsLeaveListAndFileAlone) {
  const std::string before = ReadAll(sheet);
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* message;
  };
  // The cases run in this order on one dialog and build on each other: no list is loaded before
  // the fifth, which puts the sheet's name back after two failed loads, and the sixth uses the
  // list it loaded.
  const Case cases[] = {
      {"save without a list", [&] { d.Click(TipPadDialog::kSave); }, "Save File|There is no active list."},
      {"replace without a list", [&] { d.Click(TipPadDialog::kReplace); }, "Update Info List|No Current Item.\nNo change."},
      {"load without a name",
       [&] {
         d.Type(TipPadDialog::kFileName, "");
         d.Click(TipPadDialog::kLoad);
       },
       "File Not Loaded|Please enter a String File Name."},
      {"load of a file that is not there",
       [&] {
         d.Type(TipPadDialog::kFileName, Install() / "bin/none.ifs");
         d.Click(TipPadDialog::kLoad);
       },
       "File Not Loaded|Unable to load strings from file."},
      {"replace with nothing selected",
       [&] {
         d.Type(TipPadDialog::kFileName, sheet);
         d.Click(TipPadDialog::kLoad);
         d.Click(TipPadDialog::kReplace);
       },
       "Update Info List|No Current Item.\nNo change."},
      {"replace of an entry not taken into the fields",
       [&] {
         // Entry 11 is taken into the fields, then row 2 is selected and its id 13 typed by hand.
         // A matching id is not enough: the selected row must be the one that was taken.
         d.DoubleClick(TipPadDialog::kList, 0);
         d.Select(TipPadDialog::kList, 2);
         d.Type(TipPadDialog::kIndex, "13");
         d.Click(TipPadDialog::kReplace);
       },
       "Update Info List|Selected item not current.\nNo change."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the boxes of earlier cases, so the comparison below also proves that this case
    // showed exactly one.
    seams.prompter.shown.clear();
    c.act();
    EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(d.ItemText(TipPadDialog::kList, 2), "Press M for the map.");
  EXPECT_EQ(ReadAll(sheet), before);

  // A load that fails keeps the sheet loaded before.
  d.Type(TipPadDialog::kFileName, Install() / "bin/none.ifs");
  d.Click(TipPadDialog::kLoad);
  // Still the three entries loaded in the fifth case.
  EXPECT_EQ(d.Count(TipPadDialog::kList), 3);
}

TEST_F(TippadTest, AFailedSaveIsReported) {
  d.Click(TipPadDialog::kLoad);
  const std::string folder = Install() / "bin/missing";
  // Changed after loading: Save writes to the name now in the field, not to the file the list came
  // from.
  d.Type(TipPadDialog::kFileName, folder + "/tips.ifs");
  seams.prompter.Answer(IDYES);
  d.Click(TipPadDialog::kSave);
  // The question that was answered Yes, then the failure.
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[1].text, "Unable to save the file:\n" + folder + "/tips.ifs");
  // A failed save must not leave the missing folder behind.
  EXPECT_FALSE(Exists(folder));
}

}  // namespace
