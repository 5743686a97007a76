// The editor dialog off screen, driven by control id: the command line, the working row's
// controls, the row commands and their messages, loading without writing, saving and Save As.
#include "corekit/texthelp.h"
#include "editordialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include <QApplication>
#include <QKeyEvent>

#include "atdialog.h"
#include "common/browsechooser.h"
#include "corekit/statementtable.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "oxelpad.h"
#include "platform/sys/desktop.h"
#include "platform/ui/harness.h"
#include "sizelimit.h"
#include "stringtable.h"

namespace oxelpad {
namespace {

using namespace platform::ui;
using testsupport::Exists;
using testsupport::ReadAll;
using testsupport::WriteAll;
using E = EditorDialog;

// Written with CR LF, the line ends the editor itself writes, so a saved copy can be compared byte
// for byte.
constexpr char kTwoRows[] = "ON select STOP\r\nON open STOP\r\n";

// Drives one editor over a temporary folder, with message boxes, file choosers and launched
// targets recorded by the seams instead of shown. Tests that need a fresh dialog make their own
// and point the driver at it, since Listed and the short forms of Index and SelectText work on the
// current driver.
class EditorTest : public ::testing::Test {
 protected:
  // Settings are kept in the test's own folder, so that a run neither reads nor changes those of
  // the user.
  void SetUp() override { testsupport::UseSettingsIn(folder); }

  // Opens the editor on a file holding content (none: no file given).
  Driver& Open(const std::string& content, const std::string& name = "t.rvc") {
    path = folder / name;
    if (!content.empty()) WriteAll(path, content);
    // Three starts are possible: content gives an existing file, empty content with a name of its
    // own gives a file that does not exist yet, and empty content with the default name gives no
    // file at all.
    if (!content.empty() || name != "t.rvc") editor.OpenStarterFile(path);
    editor.Open();
    driver = std::make_unique<Driver>(editor);
    return *driver;
  }

  // Joins the list's lines with a bar after each one, so a whole table can be compared as one
  // string; an empty list gives "".
  std::string Listed() const {
    std::string lines;
    for (int i = 0; i < driver->Count(E::kRowList); ++i) lines += driver->ItemText(E::kRowList, i) + "|";
    return lines;
  }

  // Static, with the driver passed in, because scripts run inside Run get a driver other than the
  // fixture's. Gives -1 when the text is not in the list.
  static int Index(Driver& d, int id, const std::string& text) {
    for (int i = 0; i < d.Count(id); ++i)
      if (d.ItemText(id, i) == text) return i;
    return -1;
  }
  int Index(int id, const std::string& text) const { return Index(*driver, id, text); }

  static bool SelectText(Driver& d, int id, const std::string& text) { return d.Select(id, Index(d, id, text)); }
  bool SelectText(int id, const std::string& text) { return SelectText(*driver, id, text); }

  std::vector<std::string> Shown() const {
    std::vector<std::string> texts;
    for (const auto& box : seams.prompter.shown) texts.push_back(box.text);
    return texts;
  }

  QApplication& app = OffscreenApplication();  // before any window
  testsupport::TempFolder folder;
  TestSeams seams;
  ScriptedRuns runs;
  EditorDialog editor;
  std::unique_ptr<Driver> driver;
  std::string path;
};

// The switch is accepted in either case. An argument after it that starts with "-" is not taken as
// a file, nor is a name without the switch; both start an empty editor with the file field open
// for input.
TEST_F(EditorTest, TheCommandLineNamesTheFileAsGiven) {
  const std::string blank = folder / "a b.rvc";
  WriteAll(blank, kTwoRows);
  const struct {
    std::vector<std::string> args;
    std::string shown;
    bool fieldEnabled;
  } cases[] = {
      {{"-x", blank}, blank, false},
      {{"-X", blank}, blank, false},
      {{"-x", "-name"}, "", true},
      {{blank}, "", true},
      {{}, "", true},
  };
  for (const auto& c : cases) {
    // Run makes its own dialog and waits for it to end, so the user's part is queued beforehand.
    // Left() at 0 afterwards proves that the script was really used.
    ScriptedRuns run;
    run.Then([&](Driver& d) {
      EXPECT_EQ(d.Text(E::kFileName), c.shown);
      EXPECT_EQ(d.Enabled(E::kFileName), c.fieldEnabled);
      EXPECT_EQ(d.Enabled(E::kBrowseFile), c.fieldEnabled);
      EXPECT_EQ(d.Count(E::kRowList), c.shown.empty() ? 0 : 2);
      d.Click(IDCANCEL);
    });
    EXPECT_EQ(oxelpad::Run(c.args), 0);
    EXPECT_EQ(run.Left(), 0u);
  }
  EXPECT_TRUE(Shown().empty());
  // A name longer than the field is refused, not cut.
  EXPECT_FALSE(editor.OpenStarterFile("/" + std::string(300, 'n')));
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
}

TEST_F(EditorTest, TheStarterFileIsSavedUnderItsExactName) {
  // The name has no ending on purpose: whoever passed "-x" reads the file back under that very
  // name, so no ".rvc" may be added to it.
  Driver& d = Open(kTwoRows, "journey");
  d.Select(E::kRowList, 1);
  d.Click(E::kDeleteRow);
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_FALSE(Exists(path + ".rvc"));
  EXPECT_EQ(ReadAll(path), "ON select STOP\r\n");
}

// A statement file as people write them: comment lines (one indented), a comment that ends a
// row's line, LF line ends.
constexpr char kCommented[] =
    "# The door of the hall\n"
    "# opens when picked\n"
    "ON select CALL \"open\"\n"
    "IN open MOVE TURNLEFT BY 0.5 FOR 4 # a quarter\n"
    "  # and then looks up\n"
    "IN open MOVE LOOKUP BY 0.25\n"
    "IN open RETURN\n";

// Identifies a file beyond its bytes: the inode changes when a new file is moved into its place
// and the time changes when it is rewritten where it is, so both ways of saving the same text are
// noticed.
struct FileState {
  std::string bytes;
  ino_t inode = 0;
  timespec modified{};
};

FileState StateOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return {ReadAll(path), st.st_ino, st.st_mtim};
}

// Presses Return where the keyboard is in the dialog, as the user does; OK is the default button.
void PressReturn(Driver& d) {
  // Falls back to the window when no control has the focus, so that the key still arrives
  // somewhere in the dialog.
  QWidget* target = d.Window().focusWidget() ? d.Window().focusWidget() : &d.Window();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

// "oxelpad -x FILE": what the user does, then Return. Whether the dialog closed.
bool EditThenReturn(const std::string& file, const std::function<void(Driver&)>& edit) {
  ScriptedRuns run;
  run.Then([&](Driver& d) {
    edit(d);
    PressReturn(d);
  });
  // True only if the program returned 0, the script was used up and no dialog was left open, so a
  // Return that was refused counts as a failure.
  return oxelpad::Run({"-x", file}) == 0 && run.Left() == 0 && run.LeftOpen().empty();
}

// With the rows as the file holds them (also after a row was replaced by itself, or saved), Return
// closes the editor and the file is not written at all.
TEST_F(EditorTest, AnUnchangedFileIsNotWritten) {
  const struct {
    const char* how;
    std::function<void(Driver&)> edit;
  } cases[] = {
      {"nothing", [](Driver&) {}},
      {"a row replaced by itself", [](Driver& d) {
         ASSERT_TRUE(d.DoubleClick(E::kRowList, 1));
         d.Select(E::kRowList, 1);
         d.Click(E::kReplaceRow);
       }},
      {"Save", [](Driver& d) { d.Click(E::kSave); }},
  };
  path = folder / "door.rvc";
  WriteAll(path, kCommented);
  // Taken once, before the loop: the cases run one after another on the same untouched file, so a
  // write in one of them shows in that case's comparison.
  const FileState before = StateOf(path);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_TRUE(EditThenReturn(path, c.edit));
    const FileState after = StateOf(path);
    EXPECT_EQ(after.bytes, kCommented);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.modified.tv_sec, before.modified.tv_sec);
    EXPECT_EQ(after.modified.tv_nsec, before.modified.tv_nsec);
  }
  EXPECT_TRUE(Shown().empty());
}

// A changed file is written with its comments where they stood: a comment line stays above its
// row, one that ended a row's line stays at its end, also when the row is changed; those of a
// deleted row go above the row after it.
TEST_F(EditorTest, AChangedFileKeepsItsComments) {
  // The source has LF line ends, but a written file gets CR LF on every line, comments included,
  // so the expected pieces are spelled that way.
  const std::string head = "# The door of the hall\r\n# opens when picked\r\nON select CALL \"open\"\r\n";
  const std::string turn = "IN open MOVE TURNLEFT BY 0.5 FOR 4 # a quarter\r\n";
  const std::string lookUp = "  # and then looks up\r\nIN open MOVE LOOKUP BY 0.25\r\n";
  const std::string end = "IN open RETURN\r\n";
  const struct {
    const char* how;
    std::function<void(Driver&)> edit;
    std::string written;
  } cases[] = {
      {"a row inserted at the top", [](Driver& d) {
         // The inserted row is the default working row, "ON collide NULL". It lands above the two
         // head comments, because those belong to the row that was first.
         d.Select(E::kRowList, 0);
         d.Click(E::kInsertRow);
       }, "ON collide NULL\r\n" + head + turn + lookUp + end},
      {"a row changed", [](Driver& d) {
         ASSERT_TRUE(d.DoubleClick(E::kRowList, 1));
         // The field counts repeats after the first run, one less than the file's FOR: typing 5
         // writes "FOR 6".
         d.Type(E::kRepeat, "5");
         d.Select(E::kRowList, 1);
         d.Click(E::kReplaceRow);
       }, head + "IN open MOVE TURNLEFT BY 0.5 FOR 6 # a quarter\r\n" + lookUp + end},
      {"the row under a comment deleted", [](Driver& d) {
         // Index 2 is the LOOKUP row. Its comment line must survive the deletion and stand above
         // RETURN, still indented.
         d.Select(E::kRowList, 2);
         d.Click(E::kDeleteRow);
       }, head + turn + "  # and then looks up\r\n" + end},
  };
  path = folder / "door.rvc";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Put back for each case, since the case before has changed the file.
    WriteAll(path, kCommented);
    EXPECT_TRUE(EditThenReturn(path, c.edit));
    EXPECT_EQ(ReadAll(path), c.written);
  }
  EXPECT_TRUE(Shown().empty());
}

// A changed file is written as its rows were: every line ended by CR LF (the last one too, as it
// ended in the file), numbers as the user wrote them (in their shortest form, which reads back the
// same), and no blank after a row's last word.
TEST_F(EditorTest, AChangedFileIsWrittenLineByLineWithItsNumbersAsWritten) {
  // Inserting at the top leaves the other rows untouched, so any change in their numbers would
  // come from reading and writing them.
  const auto insertAtTop = [](Driver& d) {
    d.Select(E::kRowList, 0);
    d.Click(E::kInsertRow);
  };
  // A value such as 0.05 has no exact binary form, so printing it with too many digits would show
  // at once. In the second case the file comes in with LF and the remaining row must go out with
  // CR LF.
  const struct {
    const char* how;
    std::string file;
    std::function<void(Driver&)> edit;
    std::string written;
  } cases[] = {
      {"a row inserted above a zoom and a step",
       "ON open ZOOMIN BY 1\r\nON select CALL \"spin\"\r\nIN spin MOVE TURNLEFT BY 0.05 FOR 10\r\nIN spin RETURN\r\n",
       insertAtTop,
       "ON collide NULL\r\nON open ZOOMIN BY 1\r\nON select CALL \"spin\"\r\nIN spin MOVE TURNLEFT BY 0.05 FOR 10\r\n"
       "IN spin RETURN\r\n"},
      {"a row deleted from a file of LF lines", "ON select STOP\nON open STOP\n",
       [](Driver& d) {
         d.Select(E::kRowList, 1);
         d.Click(E::kDeleteRow);
       },
       "ON select STOP\r\n"},
      {"a magnitude typed", "ON select STOP\r\n",
       [](Driver& d) {
         ASSERT_TRUE(SelectText(d, E::kAction, "ZOOMOUT"));
         d.Type(E::kMagnitude, "0.05");
         d.Select(E::kRowList, 0);
         d.Click(E::kAppendRow);
       },
       "ON select STOP\r\nON collide ZOOMOUT BY 0.05\r\n"},
  };
  path = folder / "rows.rvc";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    WriteAll(path, c.file);
    EXPECT_TRUE(EditThenReturn(path, c.edit));
    EXPECT_EQ(ReadAll(path), c.written);
  }
  EXPECT_TRUE(Shown().empty());
}

TEST_F(EditorTest, AFileThatDoesNotExistStartsEmptyAndSaveCreatesIt) {
  // A missing file is no error: the editor takes the name, shows an empty table and creates
  // nothing until a save.
  Driver& d = Open("", "new.rvc");
  EXPECT_EQ(d.Count(E::kRowList), 0);
  EXPECT_FALSE(Exists(path));
  // Insert needs no selected row while the table is empty; it is the one command that can add the
  // first row.
  d.Click(E::kInsertRow);
  d.Click(E::kSave);
  EXPECT_TRUE(Shown().empty());
  EXPECT_EQ(ReadAll(path), "ON collide NULL\r\n");
}

TEST_F(EditorTest, ATypedNameGetsItsEnding) {
  // No file was given at the start, so the name field is open. A name typed there gets ".rvc" on
  // saving, unlike one from the command line, and the field shows the completed name.
  Driver& d = Open("");
  EXPECT_TRUE(d.Enabled(E::kFileName));
  d.Click(E::kInsertRow);
  d.Type(E::kFileName, folder / "typed");
  d.Click(E::kSave);
  EXPECT_EQ(d.Text(E::kFileName), folder / "typed.rvc");
  EXPECT_TRUE(Exists(folder / "typed.rvc"));
  EXPECT_FALSE(Exists(folder / "typed"));
}

TEST_F(EditorTest, TheActionDecidesWhichFieldsTakeInput) {
  Driver& d = Open("");
  // One action for each pattern of fields. PLAY and RUN leave the text closed but offer Browse, so
  // their file can only be chosen; LOAD and AVISTART allow both.
  const struct {
    const char* action;
    bool magnitude, repeat, text, browse;
  } cases[] = {
      {"MOVE UP", true, true, false, false}, {"CALL", false, true, true, false},  {"RETURN", false, false, false, false},
      {"PLAY", false, true, false, true},    {"LOAD", false, false, true, true},  {"RUN", false, true, false, true},
      {"AVISTART", true, false, true, true}, {"ZOOMOUT", true, true, false, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SelectText(E::kAction, c.action)) << c.action;
    EXPECT_EQ(d.Enabled(E::kMagnitude), c.magnitude) << c.action;
    EXPECT_EQ(d.Enabled(E::kRepeat), c.repeat) << c.action;
    EXPECT_EQ(d.Enabled(E::kText), c.text) << c.action;
    EXPECT_EQ(d.Enabled(E::kBrowseText), c.browse) << c.action;
  }
  EXPECT_EQ(d.Count(E::kAction), 35);
  // The type refills the events; only AT offers "at...".
  d.Select(E::kType, kTypeAt);
  EXPECT_EQ(d.Count(E::kEvent), 0);
  EXPECT_TRUE(d.Enabled(E::kAt));
  d.Select(E::kType, kTypeOn);
  EXPECT_EQ(d.Count(E::kEvent), 10);
  EXPECT_EQ(d.CurSel(E::kEvent), 0);
  EXPECT_FALSE(d.Enabled(E::kAt));
}

// The cases cross each command with an empty table, a missing selection, an invalid working row
// and a good one. The column listed is compared only when the command is applied; a refused
// command is held against the list as it was before. After Insert the new row is selected, after
// Append the old selection stays, and after a deletion the row above is selected, or none if the
// first row went.
TEST_F(EditorTest, RowCommandsGiveTheirMessagesOrChangeTheTable) {
  const std::string on = "ON collide NULL";
  const struct {
    const char* what;
    bool filled;
    int selection;
    int command;
    bool validRow;
    int message;  // 0: applied
    std::string listed;
    int selected;
  } cases[] = {
      {"replace, empty", false, -1, E::kReplaceRow, true, kStrUseInsertFirst, "", -1},
      {"append, empty", false, -1, E::kAppendRow, true, kStrUseInsertFirst, "", -1},
      {"delete, empty", false, -1, E::kDeleteRow, true, kStrNothingToDelete, "", -1},
      {"insert, empty", false, -1, E::kInsertRow, true, 0, "001: " + on + "|", 0},
      {"insert, empty, invalid row", false, -1, E::kInsertRow, false, kStrRowInvalid, "", -1},
      {"replace, no selection", true, -1, E::kReplaceRow, true, kStrReplaceNoSelection, "", -1},
      {"insert, no selection", true, -1, E::kInsertRow, true, kStrInsertNoSelection, "", -1},
      {"append, no selection", true, -1, E::kAppendRow, true, kStrAppendNoSelection, "", -1},
      {"delete, no selection", true, -1, E::kDeleteRow, true, kStrDeleteNoSelection, "", -1},
      {"replace, invalid row", true, 1, E::kReplaceRow, false, kStrRowInvalid, "", 1},
      {"replace", true, 1, E::kReplaceRow, true, 0, "001: ON select STOP|002: " + on + "|", 1},
      {"insert", true, 1, E::kInsertRow, true, 0, "001: ON select STOP|002: " + on + "|003: ON open STOP|", 1},
      {"append", true, 0, E::kAppendRow, true, 0, "001: ON select STOP|002: " + on + "|003: ON open STOP|", 0},
      {"delete the first", true, 0, E::kDeleteRow, true, 0, "001: ON open STOP|", -1},
      {"delete the second", true, 1, E::kDeleteRow, true, 0, "001: ON select STOP|", 0},
  };
  for (const auto& c : cases) {
    seams.prompter.shown.clear();
    // A new dialog for each case, so that neither the table nor the working row carries over.
    EditorDialog dialog;
    const std::string file = folder / "rows.rvc";
    WriteAll(file, kTwoRows);
    if (c.filled) dialog.OpenStarterFile(file);
    dialog.Open();
    driver = std::make_unique<Driver>(dialog);
    Driver& d = *driver;
    const std::string before = Listed();
    if (c.selection >= 0) d.Select(E::kRowList, c.selection);
    // PLAY needs a file, and none is chosen here, which makes the working row invalid.
    if (!c.validRow) SelectText(E::kAction, "PLAY");  // a sound without its file
    d.Click(c.command);
    if (c.message) {
      ASSERT_EQ(Shown(), std::vector<std::string>{String(c.message)}) << c.what;
      EXPECT_EQ(Listed(), before) << c.what;
    } else {
      EXPECT_TRUE(Shown().empty()) << c.what;
      EXPECT_EQ(Listed(), c.listed) << c.what;
    }
    EXPECT_EQ(d.CurSel(E::kRowList), c.selected) << c.what;
    dialog.EndDialog(IDCANCEL);
  }
}

TEST_F(EditorTest, EditRowShowsThePickedRowAndOkAsksAboutIt) {
  // The second row's "FOR 1" means a single run: it shows as 0 repeats, and the row is written
  // without FOR once it is applied.
  Driver& d = Open("ON select CALL \"spin\" FOR 6\nIN spin MOVE TURNLEFT BY 0.5 FOR 1\nIN spin RETURN\n");
  d.Click(E::kEditRow);
  EXPECT_EQ(Shown(), std::vector<std::string>{String(kStrEditRowNoPick)});
  ASSERT_TRUE(d.DoubleClick(E::kRowList, 1));
  EXPECT_EQ(d.CurSel(E::kType), kTypeIn);
  EXPECT_EQ(d.ItemText(E::kEvent, d.CurSel(E::kEvent)), "spin");
  EXPECT_EQ(d.ItemText(E::kAction, d.CurSel(E::kAction)), "MOVE TURNLEFT");
  EXPECT_EQ(d.Text(E::kMagnitude), "0.5");
  EXPECT_EQ(d.Text(E::kRepeat), "0");
  EXPECT_FALSE(d.Enabled(E::kText));
  // With No the user stays in the editor, so the working row that was picked but not applied is
  // not lost.
  seams.prompter.Answer(IDNO);
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(seams.prompter.shown.back().text, String(kStrUnappliedRow));
  // Applied again, the row keeps no repeat count; then OK leaves without asking.
  d.Click(E::kReplaceRow);
  EXPECT_EQ(d.ItemText(E::kRowList, 1), "002: IN spin MOVE TURNLEFT BY 0.5");
  // The number of messages is noted before OK, to show that an applied row raises no further
  // question.
  const size_t asked = seams.prompter.shown.size();
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(seams.prompter.shown.size(), asked);
}

TEST_F(EditorTest, ACallNameIsStoredInLowerCaseAndOffersItsEvent) {
  Driver& d = Open("");
  SelectText(E::kAction, "CALL");
  // Capitals and the blank are changed as the row is taken, both in the field and in the table,
  // and the IN type then offers the stored name as an event. Without the same spelling the CALL
  // and its event would not match.
  d.Type(E::kText, "Spin Around");
  d.Click(E::kInsertRow);
  EXPECT_EQ(d.Text(E::kText), "spin_around");
  EXPECT_EQ(Listed(), "001: ON collide CALL \"spin_around\"|");
  d.Select(E::kType, kTypeIn);
  EXPECT_EQ(d.ItemText(E::kEvent, 0), "spin_around");
}

TEST_F(EditorTest, AFileThatDoesNotReadWholeIsNeverWrittenWithoutAsking) {
  // JUMP is no known action, so reading stops at the third row and two rows are listed. The RETURN
  // after it is valid but is not read either.
  const std::string bad = "ON select CALL \"a\"\r\nIN a NULL\r\nIN a JUMP\r\nIN a RETURN\r\n";
  Open(bad);
  EXPECT_EQ(Shown(), std::vector<std::string>{path + "\n" + String(kStrCannotRead)});
  EXPECT_EQ(seams.prompter.shown[0].title, String(kStrLoadTitle));
  EXPECT_EQ(driver->Count(E::kRowList), 2);
  driver->Click(IDCANCEL);
  EXPECT_EQ(ReadAll(path), bad);

  EditorDialog again;
  again.OpenStarterFile(path);
  again.Open();
  driver = std::make_unique<Driver>(again);
  Driver& d = *driver;
  d.Select(E::kType, kTypeIn);
  // A RETURN is added after "IN a NULL" so that the table passes its checks; otherwise OK would
  // stop at those and not come to the question about overwriting.
  SelectText(E::kAction, "RETURN");
  d.Select(E::kRowList, 1);
  d.Click(E::kAppendRow);
  seams.prompter.Answer(IDNO);
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(ReadAll(path), bad);
  // Only Yes lets the file be replaced, and the rows that could not be read are then gone from it.
  seams.prompter.Answer(IDYES);
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(ReadAll(path), "ON select CALL \"a\"\r\nIN a NULL\r\nIN a RETURN\r\n");
}

TEST_F(EditorTest, BrowseAndReloadLoadTheNamedFileAndTellWhenItDoesNotReadWhole) {
  Driver& d = Open("");
  const std::string good = folder / "good.rvc", bad = folder / "bad.rvc", pipe = folder / "pipe.rvc";
  WriteAll(good, kTwoRows);
  WriteAll(bad, "ON select NULL\r\nON open JUMP\r\n");
  // With nobody writing to it, a pipe that was opened for reading would hang the test instead of
  // failing it.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  seams.files.Answer(good);
  d.Click(E::kBrowseFile);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].title, String(kStrChooseFileTitle));
  EXPECT_EQ(seams.files.asked[0].filters[0].patterns, "*.rvc");
  EXPECT_EQ(d.Text(E::kFileName), good);
  EXPECT_EQ(d.Count(E::kRowList), 2);
  EXPECT_TRUE(Shown().empty());
  // Only the rows before the one that failed; the half-read row is not among them.
  d.Type(E::kFileName, bad);
  d.Click(E::kReload);
  EXPECT_EQ(Shown(), std::vector<std::string>{bad + "\n" + String(kStrCannotRead)});
  EXPECT_EQ(Listed(), "001: ON select NULL|");
  // The one row from the bad file is still listed, so an empty name neither loads nor clears, and
  // it gives no message.
  d.Type(E::kFileName, "");
  d.Click(E::kReload);
  EXPECT_EQ(d.Count(E::kRowList), 1) << "an empty name leaves the table as it is";
  // A pipe is never opened (reading it would block).
  d.Type(E::kFileName, pipe);
  d.Click(E::kReload);
  // Unlike the empty name, the refused pipe gives a message of its own, the second, and leaves the
  // table empty.
  EXPECT_EQ(Shown().size(), 2u);
  EXPECT_EQ(d.Count(E::kRowList), 0);
}

TEST_F(EditorTest, APathTokenStaysInTheRowThroughOpenCancelAndOk) {
  // The blank line before, the blank after each row and the missing last line end are there to
  // show on Cancel that not one byte is touched. After OK they are gone, as the file is written
  // anew.
  const std::string stored = "ON select PLAY \"?TALVORWQDIR?\\snd\\a.wav\" \r\nON open STOP ";
  Open("\r\n" + stored);
  EXPECT_EQ(driver->ItemText(E::kRowList, 0), "001: ON select PLAY \"?TALVORWQDIR?\\snd\\a.wav\"");
  driver->Click(IDCANCEL);
  EXPECT_EQ(ReadAll(path), "\r\n" + stored);

  EditorDialog again;
  again.OpenStarterFile(path);
  again.Open();
  Driver d(again);
  // Browse starts in the folder the token stands for; cancelling it keeps the text.
  ASSERT_TRUE(d.DoubleClick(E::kRowList, 0));
  seams.files.Answer(std::nullopt);
  d.Click(E::kBrowseText);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  // For browsing, the token is replaced by a real folder and the backslashes become slashes. The
  // text field and the row keep the stored form, so that the file stays usable where the folder is
  // another one.
  EXPECT_EQ(seams.files.asked[0].initial.find('?'), std::string::npos);
  EXPECT_TRUE(seams.files.asked[0].initial.starts_with(folder.Path() + "/"));
  EXPECT_TRUE(seams.files.asked[0].initial.ends_with("/snd/a.wav"));
  EXPECT_EQ(d.Text(E::kText), "?TALVORWQDIR?\\snd\\a.wav");
  d.Click(E::kReplaceRow);
  // Another row deleted, so that OK writes the file.
  d.Select(E::kRowList, 1);
  d.Click(E::kDeleteRow);
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(ReadAll(path), "ON select PLAY \"?TALVORWQDIR?\\snd\\a.wav\"\r\n");
}

TEST_F(EditorTest, RunBrowsesProgramsAndAChosenPathMustFitTheField) {
  Driver& d = Open("");
  SelectText(E::kAction, "RUN");
  // The first answer is 301 characters long: it must leave the field empty and give a message, not
  // a shortened path. The second shows that browsing still works afterwards.
  seams.files.Answer("/" + std::string(300, 'p')).Answer(std::string("/usr/bin/true"));
  d.Click(E::kBrowseText);
  EXPECT_EQ(d.Text(E::kText), "");
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
  d.Click(E::kBrowseText);
  EXPECT_EQ(d.Text(E::kText), "/usr/bin/true");
  const FileRequest& asked = seams.files.asked[0];
  EXPECT_EQ(asked.title, String(kStrChooseActionFileTitle));
  ASSERT_EQ(asked.filters.size(), 1u);
  // Programs are recognised by being executable, not by an ending, so the filter carries a special
  // pattern for them. Desktop entries match by ending in any mix of capitals.
  EXPECT_TRUE(common::HasExecutablePattern(asked.filters[0].patterns));
  EXPECT_TRUE(common::MatchesPatterns("Start.Desktop", asked.filters[0].patterns));
}

TEST_F(EditorTest, SaveAsTakesNewNamesAndAsksAboutExistingOnes) {
  Driver& d = Open(kTwoRows);
  const std::string taken = folder / "taken.rvc";
  WriteAll(taken, "old");
  // Neither answer has an ending. ".rvc" is added before the test for an existing file, or "taken"
  // would pass as a new name and overwrite taken.rvc without a question.
  seams.files.Answer(folder / "taken").Answer(folder / "fresh");
  seams.prompter.Answer(IDNO);
  d.Click(E::kSaveAs);
  EXPECT_EQ(ReadAll(taken), "old");
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find(taken + " already exists"), std::string::npos);
  EXPECT_EQ(d.Text(E::kFileName), folder / "fresh.rvc");
  EXPECT_EQ(ReadAll(folder / "fresh.rvc"), kTwoRows);
  EXPECT_EQ(seams.files.asked[1].initial, taken) << "No returns to the chooser";

  seams.files.Answer(taken);
  seams.prompter.Answer(IDYES);
  d.Click(E::kSaveAs);
  EXPECT_EQ(ReadAll(taken), kTwoRows);
  // Saving under another name leaves the file that was opened at first as it was.
  EXPECT_EQ(ReadAll(path), kTwoRows);
}

TEST_F(EditorTest, SavingWithoutANameGoesThroughSaveAs) {
  Driver& d = Open("");
  // The checks come before the name: an empty table is refused with the message about rows, and no
  // chooser is opened.
  d.Click(E::kSave);
  EXPECT_EQ(Shown(), std::vector<std::string>{String(kStrNoRows)});
  d.Click(E::kInsertRow);
  // A cancelled chooser counts as not saved, and the user is told so; the dialog stays open with
  // its row.
  seams.files.Answer(std::nullopt);
  d.Click(E::kSave);
  EXPECT_EQ(Shown().back(), String(kStrDidNotSave));
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].mode, FileRequest::Mode::Save);
  EXPECT_EQ(std::filesystem::path(seams.files.asked[0].initial),  // the user's, not the install's
            std::filesystem::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents)) / "sample.rvc");
  // An ending in capitals is accepted as it is, so the file does not become "mine.RVC.rvc".
  seams.files.Answer(folder / "mine.RVC");
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(ReadAll(folder / "mine.RVC"), "ON collide NULL\r\n");
}

// A save past the file size limit is told, naming the file and why; the editor stays open on its
// rows, the file keeps its bytes and no temporary stays beside it.
TEST_F(EditorTest, ASavePastTheFileSizeLimitIsToldAndLosesNothing) {
  Driver& d = Open(kTwoRows);
  const std::vector<std::string> before = testsupport::Names(folder.Path());
  const std::string other = folder / "other.rvc";
  const struct {
    const char* how;
    int button;
    std::string written;
  } cases[] = {{"Save", E::kSave, path}, {"OK", IDOK, path}, {"Save As", E::kSaveAs, other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // The limit of 16 bytes is below the 30 of the two rows, so the write has to fail. The steps
    // run in a child, so the appended row and the messages of one case do not reach the next.
    const testsupport::ChildEnd end = testsupport::UnderFileSizeLimit(16, [&] {
      seams.files.Answer(other);
      d.Select(E::kRowList, 0);
      // The added row makes the table differ from the file; without a change Save and OK would
      // write nothing and could not fail.
      d.Click(E::kAppendRow);
      d.Click(c.button);
      std::string said = d.IsOpen() ? "open" : "closed";
      for (const std::string& text : Shown()) said += "|" + text;
      return said;
    });
    ASSERT_FALSE(end.killed) << "signal " << end.signal;
    // A single message holds the path, the system's reason and the editor's warning. The dialog
    // must still be open.
    EXPECT_EQ(end.said, "open|" + c.written + ": " + std::strerror(EFBIG) + "\n" + String(kStrCannotSave));
    EXPECT_EQ(ReadAll(path), kTwoRows);
    // The same names as before the loop: no temporary file is left, and Save As has not created
    // other.rvc.
    EXPECT_EQ(testsupport::Names(folder.Path()), before);
  }
}

TEST_F(EditorTest, ValidateTellsTheFirstFailureOrThatAllIsWell) {
  // The only IN row is a lone RETURN, which fails as row 002. Deleting it leaves a CALL without an
  // event list, and that passes, as the checks look only for repeated calls.
  Driver& d = Open("ON select CALL \"a\"\r\nIN a RETURN\r\n");
  d.Click(E::kValidate);
  d.Select(E::kRowList, 1);
  d.Click(E::kDeleteRow);
  d.Click(E::kValidate);
  ASSERT_EQ(Shown().size(), 2u);
  EXPECT_EQ(Shown()[0], std::string(String(kStrFirstInOnlyReturns)) + "002");
  EXPECT_EQ(Shown()[1], String(kStrOrderOk));
  EXPECT_EQ(seams.prompter.shown[1].title, String(kStrValidateTitle));
}

TEST_F(EditorTest, AtOpensOnTheSelectedPatternAndTakesTheNewOne) {
  Driver& d = Open("AT WAAAAAA0109DDDDDD STOP\r\n");
  ASSERT_TRUE(d.DoubleClick(E::kRowList, 0));
  EXPECT_TRUE(d.Enabled(E::kAt));
  // Queued before the click, because the click opens the AT dialog and does not return until that
  // has ended.
  runs.Then([](Driver& at) {
    EXPECT_EQ(at.Text(CRAtDetail::kPattern), "WAAAAAA0109DDDDDD");
    at.Click(CRAtDetail::kPresetMinute);
    at.Click(IDOK);
  });
  d.Click(E::kAt);
  // The new pattern takes the place of the old one in the event list instead of joining it. The
  // table itself changes only with Replace.
  EXPECT_EQ(d.Count(E::kEvent), 1);
  EXPECT_EQ(d.ItemText(E::kEvent, d.CurSel(E::kEvent)), "WAAAAAAAAAAAADDDD");
  d.Click(E::kReplaceRow);
  EXPECT_EQ(d.ItemText(E::kRowList, 0), "001: AT WAAAAAAAAAAAADDDD STOP");
}

TEST_F(EditorTest, HelpOpensTheOnlineHelpWhenTheHelpFileIsKnown) {
  Driver& d = Open("");
  d.Click(ID_HELP);
  d.Click(E::kManual);
  char helpFile[RU_MAX_PATH + 1] = "";
  // Whether a help file is found depends on the machine, so the test asks the same question
  // itself: two clicks give two launches with a readable file and none without.
  EXPECT_EQ(seams.launcher.opened.size(), RSGetTALVOHelpFile(helpFile) && RUIsFileReadable(helpFile) ? 2u : 0u);
  for (const std::string& target : seams.launcher.opened) EXPECT_EQ(target, helpFile);
}

}  // namespace
}  // namespace oxelpad
