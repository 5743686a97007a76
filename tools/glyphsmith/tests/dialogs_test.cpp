// The icon wizard's dialogs: the icon-type list (add, update, delete, leave, load, save), loading
// the pages from an icon type without losing what no type carries, and the statement editor.
#include <gtest/gtest.h>

#include <cstring>

#include "dialogs.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "glyphsmith.h"
#include "icontypes.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "wizard.h"

using namespace platform::ui;
using namespace testsupport;
using namespace glyphsmith;

namespace {

// A null type and a getter that returns 0 both give "", so a check on a type that isn't in the
// list fails on the text instead of crashing.
std::string Name(const CRFileType* type, int (CRFileType::*get)(char*) const) {
  char text[FT_COMMAND] = "";
  return type && (type->*get)(text) ? text : "";
}

// An empty ending is left unset instead of being stored as "", which gives a type that has no
// ending at all. The shape and the program are set in either case.
CRFileType* MakeType(const char* name, const char* ending, const char* shape) {
  auto* type = new CRFileType;
  type->FTInitialise();
  type->FTSetFileType(name);
  if (*ending) type->FTSetFileEnding(ending);
  type->FTSetUnSelectedShape(shape);
  type->FTSetExecutable("/usr/bin/less");
  return type;
}

// The list lives in the fixture and is lent to the process-wide state that the dialogs read, so a
// test can drive a dialog and then check the result directly with Count and Find.
class IconTypes : public ::testing::Test {
 protected:
  void SetUp() override {
    OffscreenApplication();
    UseSettingsIn(folder);
    types.FLInitialise();
    types.FLPrepare();
    types.FLAddFileType(MakeType("Text", ".txt", "/media/page.rsf"));
    // From here the dialogs and the fixture share one list: what a click adds or deletes is what
    // Count and Find see.
    Glyph().types = &types;
  }
  // The process state is static and outlives the fixture, so it is replaced whole; otherwise it
  // would keep a pointer to a list that is destroyed with this test.
  void TearDown() override { Glyph() = Process{}; }

  // The walk stops on a 0 return or on a null type, whichever comes first, so an empty list counts
  // as 0.
  int Count() {
    int n = 0;
    CRFileType* type = nullptr;
    for (int more = types.FLGetFirstFileType(&type); more && type; more = types.FLGetNextFileType(&type)) ++n;
    return n;
  }
  CRFileType* Find(const char* name) {
    CRFileType* type = nullptr;
    return types.FLFindFileType(name, &type) ? type : nullptr;
  }

  TempFolder folder;
  CRFileTypeList types;
  TestSeams seams;
};

// The steps run in one dialog on one list, so each count includes what earlier steps left. SetUp
// supplies "Text" with ".txt": "Notes" is refused because that ending is taken (1), "Text"
// replaces itself (1), "Pics" is added (2) and then replaced (2), and the empty name changes
// nothing (2). Reordering the rows changes the expected counts.
TEST_F(IconTypes, AddUpdateAndDeleteInTheList) {
  struct Step {
    const char* name;
    const char* ending;
    const char* program;
    const char* message;  // "" when none
    int count;
    const char* programOfName;  // of name, after the step
  } steps[] = {
      {"Notes", ".txt", "/usr/bin/vi", "Cannot Add or Update.\nAn Icon Type with this file\nname ending already exists.", 1, ""},
      {"Text", ".txt", "/usr/bin/vi", "", 1, "/usr/bin/vi"},   // the same name replaces
      {"Pics", "", "/usr/bin/eog", "", 2, "/usr/bin/eog"},     // no ending: added
      {"Pics", "", "/usr/bin/gimp", "", 2, "/usr/bin/gimp"},   // no ending: the same name replaces
      {"", ".png", "", "Please enter a name for this Icon Type.", 2, ""},
  };
  CIconFType dialog;
  dialog.ITClear();
  dialog.Open();
  Driver d(dialog);
  for (const Step& s : steps) {
    seams.prompter.shown.clear();
    d.Type(1107, s.name);
    d.Type(1093, s.ending);
    d.Type(1106, s.program);
    d.Click(1096);
    // Even a step that succeeds must prompt, because it asks for confirmation first. The prompts
    // were cleared at the top of the loop, so this one belongs to the current step.
    ASSERT_FALSE(seams.prompter.shown.empty()) << s.name;
    EXPECT_EQ(seams.prompter.shown.back().text,
              *s.message ? s.message : "Properties from the current Wizard are\nused to populate this Icon Type.\n\nDo you want to continue?")
        << s.name;
    EXPECT_EQ(Count(), s.count) << s.name;
    // Skipped for the refused steps, which leave no type of that name to look up.
    if (*s.programOfName) EXPECT_EQ(Name(Find(s.name), &CRFileType::FTGetExecutable), s.programOfName);
  }
  EXPECT_EQ(Name(Find("Text"), &CRFileType::FTGetFileEnding), ".txt");
  EXPECT_EQ(d.Count(1108), 2);
  EXPECT_EQ(d.ItemText(1108, 0), "Pics") << "the names are sorted";

  // With the names sorted, index 0 is "Pics" and index 1 is "Text", though "Text" was added first.
  // Deleting the selection must therefore leave "Pics" as the one remaining type.
  d.Select(1108, 1);
  EXPECT_EQ(d.Text(1107), "Text");
  d.Click(1097);
  EXPECT_EQ(Count(), 1);
  EXPECT_EQ(Find("Text"), nullptr);
}

// The same unsaved change is carried through three saves: into a missing folder, to a name with
// the wrong ending, and to a good name. The dialog refuses to be left until the third has cleared
// the changed flag; the first two must leave the flag set, or the user could leave and lose the
// edit.
TEST_F(IconTypes, LeavingWithUnsavedChangesStaysAndSaveKeepsTheFlagWhenItFails) {
  CIconFType dialog;
  dialog.ITClear();
  dialog.ITSetListFile(folder / "missing-folder/list.rft");
  dialog.Open();
  Driver d(dialog);
  d.Type(1109, "%1");
  d.Click(1127);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(seams.prompter.shown.back().title, "Trying to leave file type list...");

  d.Click(1124);  // the folder does not exist: the save fails and says so
  EXPECT_NE(seams.prompter.shown.back().text.find("could not be saved"), std::string::npos);
  EXPECT_TRUE(dialog.Changed());

  dialog.ITSetListFile(folder / "list.txt");  // not a list's name: refused
  d.Click(1124);
  EXPECT_FALSE(Exists(folder / "list.txt"));
  EXPECT_TRUE(dialog.Changed());

  dialog.ITSetListFile(folder / "list.rft");
  d.Click(1124);
  EXPECT_TRUE(Exists(folder / "list.rft"));
  EXPECT_FALSE(dialog.Changed());
  d.Click(1127);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(dialog.Result(), IDOK);

  // A second dialog with a fresh edit shows that Cancel skips the question that the leave button
  // asks.
  CIconFType again;
  again.ITClear();
  again.Open();
  Driver d2(again);
  d2.Type(1093, ".x");
  d2.Click(IDCANCEL);
  EXPECT_FALSE(d2.IsOpen()) << "Cancel always closes";
}

// The extra first line makes an unwanted save visible: a load followed by a rewrite would keep the
// types but lose that line, so the bytes are compared and not just the contents of the list.
TEST_F(IconTypes, BrowsingForAListOnlyReadsIt) {
  CRFileTypeList other;
  other.FLInitialise();
  other.FLPrepare();
  other.FLAddFileType(MakeType("Films", ".avi", "?MEDIADIR?film.rsf"));
  const std::string list = folder / "other.rft";
  ASSERT_TRUE(other.FLSaveFileTypeList(list.c_str()));
  WriteAll(list, "a line of the user's own, which a save would drop\n" + ReadAll(list));
  const std::string before = ReadAll(list);

  CIconFType dialog;
  dialog.ITClear();
  dialog.Open();
  Driver d(dialog);
  seams.files.Answer(list);
  d.Click(1123);
  EXPECT_EQ(ReadAll(list), before);
  // Find looks in the fixture's list, which shows that the browsed file was loaded into the shared
  // list and not into a copy private to the dialog.
  EXPECT_NE(Find("Films"), nullptr);
  EXPECT_EQ(dialog.ITGetListFile(), list);
  EXPECT_FALSE(dialog.Changed());
}

// The whole wizard: an item loaded from an icon type keeps its kind, door, lighting and lists.
class UpdateProperties : public IconTypes {
 protected:
  // The base SetUp must come first, since it fills the list that is saved here. The file holds the
  // single type "Text", and the item in the test names it as its icon type list.
  void SetUp() override {
    IconTypes::SetUp();
    ASSERT_TRUE(master.Ready());
    request = folder / "Rt0004.tmp";
    const std::string list = folder / "types.rft";
    ASSERT_TRUE(types.FLSaveFileTypeList(list.c_str()));
    listFile = list;
  }
  FakeMaster master;
  ScriptedRuns runs;
  std::string request, listFile;
};

// Runs once for an ordinary item that is a door (kind 0, function 1) and once for a wall without a
// function (kind 1, function -1). Applying a type replaces the title and target, while the kind,
// function, world lighting and both dimension lists have to come back as they were sent.
TEST_F(UpdateProperties, KeepWhatNoIconTypeCarries) {
  struct Case {
    int kind, function;
  } cases[] = {{0, 1}, {1, -1}};
  for (const Case& c : cases) {
    CItemProp item;
    item.IPInitialise();
    std::strcpy(item.title, "Door");
    std::strcpy(item.target, "/home/u/a.txt");
    std::strcpy(item.iconTypeFile, listFile.c_str());
    std::strcpy(item.worldDimensions, "4");
    std::strcpy(item.roomDimensions, "5");
    item.shapeType = c.kind;
    item.function = c.function;
    item.worldDynamicLight = 1;
    std::remove(request.c_str());
    ASSERT_TRUE(FFSaveItemProp(request.c_str(), &item));
    ASSERT_TRUE(master.Post(request, "GLYPHSMITH"));
    runs.Then([](Driver& d) {
      d.Click(ID_WIZNEXT);
      // The dialog of the Icon Type button, opened here for every kind (a wall's button is grey).
      CIconCmd cmd(&d.Window());
      cmd.ICClear();
      cmd.Open();
      Driver dc(cmd);
      // One entry is the "Text" type from the file saved in SetUp, so the click on 1095 below has
      // just that type to apply.
      ASSERT_EQ(dc.Count(1109), 1);
      dc.Click(1095);
      dc.Click(IDOK);
      EXPECT_EQ(d.Text(1036), "") << "an icon type carries no title";
      // The title has to be typed again because the target page doesn't let Next through while it
      // is empty.
      d.Type(1036, "Again");
      // The script is already on page 1, so six more clicks on Next reach page 7, where Finish is.
      for (int page = 1; page < 7; ++page) d.Click(ID_WIZNEXT);
      d.Click(ID_WIZFINISH);
    });
    glyphsmith::Run({request});
    ASSERT_EQ(master.Answer(), "SLAVEFINISH");
    CItemProp back;
    back.IPInitialise();
    ASSERT_TRUE(FFLoadItemProp(request.c_str(), &back));
    EXPECT_EQ(back.shapeType, c.kind);
    EXPECT_EQ(back.function, c.function);
    EXPECT_EQ(back.worldDynamicLight, 1);
    EXPECT_STREQ(back.worldDimensions, "4");
    EXPECT_STREQ(back.roomDimensions, "5");
    EXPECT_STREQ(back.target, "") << "an icon type carries no target";
    EXPECT_STREQ(back.title, "Again");
    if (c.kind == 0) EXPECT_STREQ(back.shapeFile, "/media/page.rsf");
  }
}

TEST(StatementEditor, StartsWithTheFileAsOneArgument) {
  OffscreenApplication();
  TempFolder folder;
  UseSettingsIn(folder);
  TestSeams seams;
  ASSERT_TRUE(RSSetTALVOHome((folder.Path() + "/").c_str()));
  ASSERT_EQ(mkdir((folder / "bin").c_str(), 0700), 0);
  char bin[RU_MAX_PATH + 1] = "";
  // Searching backwards from position 0 can match only at the start, so this asks whether the bin
  // folder lies inside the temporary folder. If it doesn't, the files written below would not be
  // the ones the dialog looks for.
  if (!RSGetBinDir(bin) || std::string(bin).rfind(folder.Path(), 0) != 0)
    GTEST_SKIP() << "the install folder was read before this test (it is kept for the process)";
  CIconBehave dialog;

  // The bin folder exists but is still empty, which leads to the re-install message; the later
  // failure to start an editor that is present has a different one.
  EXPECT_EQ(dialog.IBRunStatementEditor("x.rvc"), 0);
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown.back().text, "Unable to run the editor.\nYou may need to re-install Talvo.");

  WriteAll(folder / "bin/oxelpad", "#!/bin/sh\n");
  // A name with a space, one with quotes and an empty one must each arrive as exactly one argument
  // after "-x". Splitting a command line would break the first, strip the quotes of the second and
  // drop the third.
  for (const std::string& name : {std::string("/w/my door.rvc"), std::string("\"quoted\".rvc"), std::string()}) {
    ASSERT_EQ(dialog.IBRunStatementEditor(name), 1) << name;
    const RecordingLauncher::Started& s = seams.launcher.started.back();
    EXPECT_EQ(s.program, folder / "bin/oxelpad");
    EXPECT_EQ(s.args, (std::vector<std::string>{"-x", name}));
    EXPECT_EQ(s.folder, folder / "bin/");
  }
  // The editor's file is present now, so the failure comes from the launcher alone and must give
  // the message about memory and disk space.
  seams.launcher.succeed = false;
  EXPECT_EQ(dialog.IBRunStatementEditor("x.rvc"), 0);
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown.back().text,
            "Unable to start the editor.\nMake sure you have plenty of free memory and disk space.");
}

}  // namespace
