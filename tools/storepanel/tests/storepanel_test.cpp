// storepanel against a fake engine on a real channel: the chosen path comes back with the kind's
// ending, and what cannot be the target (too long, a line break, a folder, a file the save refuses,
// an existing file not to be replaced) returns to the chooser.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <filesystem>

#include "fakemaster.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "storepanel.h"

using namespace platform::ui;
using namespace testsupport;

namespace {

// Each test saves an item record as the request file, posts it to the fake engine, queues the
// user's answers in seams and then calls Run, which returns once the request is answered. The
// outcome is read from two places: the engine's answer word and the request file itself.
class StorepanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    ASSERT_TRUE(master.Ready());
    request = folder / "Rt0003.tmp";
  }

  // failure and cause: why a Save As asks again ([INA] and [CMD]).
  void Post(const std::string& target, const std::string& word = "SAVEDIALOG", const std::string& failure = "",
            const std::string& cause = "") {
    // The record is saved before the word is posted, since Run reads the file the post names.
    // snprintf cuts a text that is longer than its field. A failed ASSERT leaves only this helper,
    // not the test that called it.
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.target, sizeof item.target, "%s", target.c_str());
    std::snprintf(item.title, sizeof item.title, "%s", failure.c_str());
    std::snprintf(item.command, sizeof item.command, "%s", cause.c_str());
    ASSERT_TRUE(FFSaveItemProp(request.c_str(), &item));
    ASSERT_TRUE(master.Post(request, word));
  }

  std::string Target() {
    CItemProp back;
    back.IPInitialise();
    // EXPECT, not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(FFLoadItemProp(request.c_str(), &back));
    return back.target;
  }

  TempFolder folder;
  FakeMaster master;
  TestSeams seams;
  std::string request;
};

TEST_F(StorepanelTest, TheChosenNameComesBackWithTheKindsEnding) {
  struct Case {
    std::string target, word, typed, expected, title, pattern;
  };
  // The kind follows the target, not the typed name. "castle.RWQ" stays as typed because endings
  // are compared without case; "walk.rwq" becomes "walk.rwq.rkp" because a foreign ending is kept
  // and the right one appended. "Group1.RIQ" still selects groups, and an empty target falls back
  // to the world kind.
  const Case cases[] = {
      {"/w/World1.rwq", "SAVEDIALOG", "castle", "castle.rwq", "Save your Talvo world to a file.", "*.rwq"},
      {"/w/World1.rwq", "SAVEDIALOG", "castle.RWQ", "castle.RWQ", "Save your Talvo world to a file.", "*.rwq"},
      {"/m/Group1.RIQ", "GROUPDIALOG", "tower", "tower.riq", "Save your Talvo Group to a file.", "*.riq"},
      {"/m/InputRecording1.rkp", "RECORDDIALOG", "walk.rwq", "walk.rwq.rkp", "Save movement commands to file.",
       "*.rkp"},
      {"", "SAVEDIALOG", "castle", "castle.rwq", "Save your Talvo world to a file.", "*.rwq"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The cases share one fixture, so the old request and the recorded choosers are removed;
    // otherwise the count of one asked chooser would fail from the second case on.
    std::filesystem::remove(request);
    seams.files.asked.clear();
    Post(c.target, c.word);
    // One answer is enough: storepanel does not create the chosen file, so "castle.rwq" is still
    // absent when a later case chooses it and no replace question comes up.
    seams.files.Answer(folder / c.typed);
    storepanel::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVEFINISH");
    EXPECT_EQ(Target(), folder / c.expected);
    ASSERT_EQ(seams.files.asked.size(), 1u);
    const FileRequest& asked = seams.files.asked[0];
    EXPECT_EQ(asked.mode, FileRequest::Mode::Save);
    EXPECT_EQ(asked.title, c.title);
    EXPECT_EQ(asked.initial, c.target);
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].patterns, c.pattern);
    EXPECT_FALSE(asked.promptOverwrite) << "asked here, after the ending is added";
    EXPECT_FALSE(asked.promptCreate) << "a save makes its file: nothing to ask";
  }
}

TEST_F(StorepanelTest, WhatCannotBeTheTargetReturnsToTheChooser) {
  std::filesystem::create_directory(folder / "hall.rwq");
  WriteAll(folder / "locked.rwq", "a world marked read-only");
  std::filesystem::permissions(folder / "locked.rwq", std::filesystem::perms::owner_read);
  // Sized so that the ending alone makes the path too long. With a folder path of 20 characters
  // the name gets 237, and 20 + 1 + 237 = 258; adding ".rwq" gives 262, above the limit of 259.
  const std::string longName(258 - folder.Path().size() - 1, 'a');
  ASSERT_EQ((folder / longName).size(), 258u);
  Post("/w/World1.rwq");
  const std::string before = ReadAll(request);
  // Five names to refuse, then a cancel to end the loop. "hall" and "locked" match the folder and
  // the read-only file only once ".rwq" is added, which shows that the check looks at the
  // completed path.
  seams.files.Answer(folder / longName)
      .Answer(folder / "bad\rname")
      .Answer(folder / "bad\nname")
      .Answer(folder / "hall")
      .Answer(folder / "locked")
      .Answer(std::nullopt);
  storepanel::Run({request});
  ASSERT_EQ(seams.files.asked.size(), 6u);
  EXPECT_EQ(seams.files.asked[1].initial, folder / longName + ".rwq") << "starts on what was refused";
  // One box for each refusal. The folder and the locked file both exist, so a replace question
  // asked before the refusal check would change this count or the texts below.
  ASSERT_EQ(seams.prompter.shown.size(), 5u) << "a file the save refuses is never offered to be replaced";
  EXPECT_NE(seams.prompter.shown[0].text.find("too long"), std::string::npos);
  EXPECT_NE(seams.prompter.shown[1].text.find("line break"), std::string::npos);
  EXPECT_NE(seams.prompter.shown[3].text.find("folder"), std::string::npos);
  EXPECT_NE(seams.prompter.shown[4].text.find(folder / "locked.rwq" + ": the file is read-only"), std::string::npos)
      << seams.prompter.shown[4].text;
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  // A cancel must leave the request file byte for byte as it was posted.
  EXPECT_EQ(ReadAll(request), before);
}

TEST_F(StorepanelTest, AnExistingFileIsReplacedOnlyOnYes) {
  WriteAll(folder / "castle.rwq", "old world");
  Post("/w/World1.rwq");
  // The same name twice: No sends the loop back to the chooser, and the second choice is answered
  // Yes.
  seams.files.Answer(folder / "castle").Answer(folder / "castle");
  seams.prompter.Answer(IDNO).Answer(IDYES);
  storepanel::Run({request});
  EXPECT_EQ(seams.files.asked.size(), 2u) << "No returns to the chooser";
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_NE(seams.prompter.shown[0].text.find(folder / "castle.rwq"), std::string::npos);
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");
  EXPECT_EQ(Target(), folder / "castle.rwq");
  EXPECT_EQ(ReadAll(folder / "castle.rwq"), "old world") << "the engine, not storepanel, replaces it";
}

// A Save As asked again after the file chosen did not take the world says why above the chooser,
// the cause on a line of its own, as a sentence; the first asking says nothing.
TEST_F(StorepanelTest, ABoxAskedAgainSaysWhyAboveTheChooser) {
  // The first cause has no closing mark, so NoteOf adds a full stop; the second already ends in
  // one and gets no other. Without failure and cause the note is empty.
  const struct {
    std::string failure, cause, note;
  } cases[] = {
      {"The world could not be saved.", "/w/Blocked.rwq.wsv: File exists",
       "The world could not be saved.\n/w/Blocked.rwq.wsv: File exists."},
      {"The world could not be saved.", "The folder /w is full (No space left on device).",
       "The world could not be saved.\nThe folder /w is full (No space left on device)."},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cause);
    std::filesystem::remove(request);
    seams.files.asked.clear();
    Post("/w/World1.rwq", "SAVEDIALOG", c.failure, c.cause);
    // No answer is queued, so the chooser counts as cancelled; the note can be checked without
    // choosing a file.
    storepanel::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    ASSERT_EQ(seams.files.asked.size(), 1u);
    EXPECT_EQ(seams.files.asked[0].note, c.note);
  }
}

// The question about a file that exists, in the box the user sees (Qt's, not a script's), shows the
// file's name as it is written, however much of it reads as markup.
TEST(StorepanelBox, AnExistingFilesNameIsShownAsWritten) {
  OffscreenApplication();
  TempFolder folder;
  FakeMaster master;
  ASSERT_TRUE(master.Ready());
  ScriptedFiles files;
  // Only the chooser is scripted. The message box has to be the real one, which is why this test
  // does not use the fixture with its scripted prompter.
  const ScopedSeams choosers(Seams{nullptr, &files, nullptr, nullptr});
  // The name already ends in ".rwq" and is kept whole. It has opening tags only, as the slash of a
  // closing tag would split it into folders.
  const std::string existing = folder / "<h1><font color=red>Choose End without saving.rwq";
  WriteAll(existing, "a world");
  const std::string request = folder / "Rt0003.tmp";
  CItemProp item;
  item.IPInitialise();
  ASSERT_TRUE(FFSaveItemProp(request.c_str(), &item));
  ASSERT_TRUE(master.Post(request, "SAVEDIALOG"));
  files.Answer(existing);  // then nothing: the user cancels
  std::string asked;
  // Starts true so that the test fails if no label with the file's name is found.
  bool rich = true;
  // Registered before Run, because the modal box blocks Run until this callback closes it.
  OnceModalShown([&](QWidget& box) {
    for (const QLabel* label : box.findChildren<QLabel*>())
      if (label->text().toStdString().find(existing) != std::string::npos) {
        asked = label->text().toStdString();
        rich = DrawnAsRichText(*label);
      }
    // Any result but Yes returns to the chooser, which has no answer left and cancels; hence two
    // choosers and SLAVECANCEL below.
    qobject_cast<QDialog*>(&box)->reject();  // No
  });
  storepanel::Run({request});
  EXPECT_EQ(asked, existing + " already exists.\nDo you want to replace it?");
  EXPECT_FALSE(rich) << "the name was drawn as rich text";
  EXPECT_EQ(files.asked.size(), 2u) << "No returns to the chooser";
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
}

TEST_F(StorepanelTest, AnUnreadableRequestIsCancelledWithoutAChooser) {
  WriteAll(request, "[ITEM]\r\n[TGT][4]clip\r\n");
  ASSERT_TRUE(master.Post(request, "SAVEDIALOG"));
  // Run returns as soon as Read fails, without calling Cancel itself, so the cancel expected here
  // has to come from HandBack.
  storepanel::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_TRUE(seams.files.asked.empty());
  EXPECT_EQ(ReadAll(request), "[ITEM]\r\n[TGT][4]clip\r\n");
}

}  // namespace
