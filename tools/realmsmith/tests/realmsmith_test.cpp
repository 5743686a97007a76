// realmsmith against a fake engine on a real channel: the world record goes out and comes back
// through the eight pages, Cancel on any page and unusable requests leave the request file alone,
// and the pages' own rules (read-only texts, limits, browsing).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "corekit/texthelp.h"
#include "common/menubase.h"
#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "pages.h"
#include "platform/ui/harness.h"
#include "realmsmith.h"
#include "recordkit/tagfile.h"
#include "sizelimit.h"
#include "worldfixture.h"

using namespace platform::ui;
using namespace testsupport;
using namespace realmsmith;

namespace {

// The sheet is walked without an edit, so a difference at the end comes from loading, from the
// exchange with the pages or from saving. The page checks on the way show that the values did
// reach the controls.
TEST_F(RealmsmithTest, FinishWithoutChangesHandsEveryFieldBackAsItCame) {
  WorldRecord world;
  FillDistinct(world.record);
  Post(world.record);
  runs.Then(WalkAndFinish([&](Driver& d, int page) {
    if (page == 1) {
      EXPECT_EQ(d.Text(CRWName::kName), world.record.name);
      EXPECT_EQ(d.Text(CRWName::kSavedAs), world.record.savedAs) << "shown whole";
      EXPECT_FALSE(d.Type(CRWName::kSavedAs, "x")) << "read-only";
    }
    if (page == 2) EXPECT_EQ(d.Text(CRWFType::kFile), world.record.iconTypeFile);
    if (page == 3) {
      EXPECT_EQ(d.Text(CRWExport::kFailSafe), world.record.failSafeTexture);
      EXPECT_EQ(d.Text(CRWExport::kSidekin), world.record.sidekinShape);
      EXPECT_EQ(d.Text(CRWExport::kStatements), world.record.userStatements);
    }
    if (page == 4) EXPECT_EQ(d.Text(CRWRender::kDelay), "1234");
  }));
  realmsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  const std::string answer = ReadAll(request);
  // The first and the last place of the tag are the same, which rules out a second block appended
  // behind the one that was posted.
  EXPECT_EQ(answer.find("[WORL]"), answer.rfind("[WORL]")) << "one block";
  CWorldProp back;
  Load(back);
  // Both records are written as world blocks and compared as text, which also covers the fields
  // that no page shows, such as the font and the map view.
  EXPECT_EQ(Serialised(back), Serialised(world.record));
}

// A world handed back past the file size limit: the box names the request file and why, the
// wizard stays on its last page, the request keeps its bytes and no temporary stays beside it;
// Cancel then answers cancelled, never finished.
TEST_F(RealmsmithTest, AHandBackPastTheFileSizeLimitIsToldAndStaysOnTheLastPage) {
  WorldRecord world;
  FillDistinct(world.record);
  Post(world.record);
  const std::string bytes = ReadAll(request);
  const std::vector<std::string> before = Names(folder.Path());
  // The size limit holds for a whole process, so the wizard runs in a child and the limit cannot
  // spoil the later tests. The child reports its findings as one string, and the parent checks
  // that string and the files.
  const ChildEnd end = InChildProgram([&] {
    std::string said;
    runs.Then([&](Driver& d) {
      for (int page = 0; page < 7; ++page) d.Click(ID_WIZNEXT);
      // Set just before Finish, when the wizard is already open and has read the request. The
      // saved-as text alone is 258 characters, so 64 bytes cannot hold the answer.
      LimitFileSize(64);
      d.Click(ID_WIZFINISH);
      // ActiveIndex counts from 0, so the last page, index 7, is reported as page 8.
      said = "page " + std::to_string(d.AsSheet()->ActiveIndex() + 1);
      // Cancel is pressed only if the wizard is still there; had it closed, the missing click
      // would leave the page text and the answer to show it.
      if (d.IsOpen()) d.Click(IDCANCEL);
    });
    realmsmith::Run({request});
    for (const auto& box : seams.prompter.shown) said += "|" + box.text;
    return said;
  });
  // Writing past a file size limit raises a signal that by default ends the process, so the test
  // first makes sure that the child lived to get the error EFBIG instead.
  ASSERT_FALSE(end.killed) << "signal " << end.signal;
  EXPECT_EQ(end.said, "page 8|The answer cannot be written to the request file, so nothing is handed back:\n" +
                          request + ": " + std::strerror(EFBIG));
  // The answer, the request's bytes and the folder's names are checked from the parent, after the
  // child has ended.
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), bytes);
  EXPECT_EQ(Names(folder.Path()), before);
}

TEST_F(RealmsmithTest, EditedFieldsGoBackAndTextsAreCutOnACharacterBoundary) {
  WorldRecord world;
  FillDistinct(world.record);
  Post(world.record);
  // An ASCII letter and 131 two-byte characters: the edit takes them all, the record's 260 bytes
  // would end in half a character.
  std::string wide = "a";
  for (int i = 0; i < 131; ++i) wide += "\xC3\xA9";
  runs.Then(WalkAndFinish([&](Driver& d, int page) {
    if (page == 1) EXPECT_TRUE(d.Type(CRWName::kName, wide));
    if (page == 2) EXPECT_TRUE(d.Type(CRWFType::kFile, "/w/themes/new.rft"));
    if (page == 3) {
      EXPECT_TRUE(d.Type(CRWExport::kUserShape, "/m/me.rsf"));
      EXPECT_TRUE(d.Type(CRWExport::kStatements, ""));
    }
    if (page == 4) {
      // FillDistinct sets backFaces to 0, so one click turns it to 1, the value expected below.
      EXPECT_TRUE(d.Click(CRWRender::kBackFaces));
      // The highest delay the page accepts; the next test shows that 6001 is refused.
      EXPECT_TRUE(d.Type(CRWRender::kDelay, "6000"));
    }
  }));
  realmsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CWorldProp back;
  Load(back);
  // The text has 1 + 131 * 2 = 263 bytes. A cut at 260 would split the 130th two-byte character,
  // so 259 bytes stay: the letter and 129 whole characters.
  EXPECT_EQ(std::string(back.name), wide.substr(0, 259));
  EXPECT_STREQ(back.iconTypeFile, "/w/themes/new.rft");
  EXPECT_STREQ(back.userShape, "/m/me.rsf");
  // An emptied edit must clear the text in the record, not leave the earlier file name in place.
  EXPECT_STREQ(back.userStatements, "");
  EXPECT_EQ(back.backFaces, 1);
  EXPECT_EQ(back.animationDelay, 6000);
  // A text nobody edited on the same page comes back unchanged, so the edits around it did not
  // disturb it.
  EXPECT_STREQ(back.sidekinShape, world.record.sidekinShape);
}

TEST_F(RealmsmithTest, AnimationDelayOutsideItsRangeKeepsTheUserOnThePage) {
  WorldRecord world;
  Post(world.record);
  runs.Then([](Driver& d) {
    for (int i = 0; i < 4; ++i) d.Click(ID_WIZNEXT);
    // One value above the range, one below it and one that is no number. The edit takes each of
    // them, as the assertion on Type shows; the refusal comes when Next tries to leave the page.
    for (const char* refused : {"6001", "-1", "many"}) {
      ASSERT_TRUE(d.Type(CRWRender::kDelay, refused));
      d.Click(ID_WIZNEXT);
      EXPECT_EQ(d.AsSheet()->ActiveIndex(), 4) << refused;
    }
    d.Click(IDCANCEL);
  });
  realmsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  // One box for each refused value, and none for Cancel, although the last bad value is still in
  // the edit.
  EXPECT_EQ(seams.prompter.shown.size(), 3u);
}

TEST_F(RealmsmithTest, CancelOnAnyPageLeavesTheRequestByteForByte) {
  // One run for each page that Cancel can be pressed on. With last = 0 nothing is changed; with
  // last = 7 the script has edited pages 1 to 6 before it cancels.
  for (int last = 0; last < 8; ++last) {
    SCOPED_TRACE(last);
    WorldRecord world;
    FillDistinct(world.record);
    AddMarkers(world.record, {"", "Hall", "Garden"});
    // Each round posts the request anew, so a round does not start from what an earlier one may
    // have left.
    Post(world.record);
    const std::string before = ReadAll(request);
    runs.Then([last](Driver& d) {
      for (int page = 0; page < last; ++page) {
        // Change what each page shows on the way: a name, a theme, a shape, the delay, fog, a marker.
        if (page == 1) d.Type(CRWName::kName, "Changed");
        if (page == 2) d.Type(CRWFType::kFile, "/elsewhere.rft");
        if (page == 3) d.Type(CRWExport::kUserShape, "/elsewhere.rsf");
        if (page == 4) d.Type(CRWRender::kDelay, "9");
        if (page == 5) d.Click(1022);
        if (page == 6) {
          // This rename changes the record's marker list at once, before any Finish. The file must
          // stay the same all the same, because the record is written to it only when it is handed
          // back.
          d.Type(CRWMarker::kName, "Renamed");
          d.Click(CRWMarker::kUpdate);
        }
        d.Click(ID_WIZNEXT);
      }
      // Makes sure that every page let the script go on; otherwise Cancel would be tested on a
      // different page than the trace says.
      EXPECT_EQ(d.AsSheet()->ActiveIndex(), last);
      d.Click(IDCANCEL);
    });
    realmsmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    EXPECT_EQ(ReadAll(request), before);
  }
}

TEST_F(RealmsmithTest, AMissingOrEmptyRequestIsANewWorldAndAnythingElseMustBeAWorld) {
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "empty" : "missing");
    std::remove(request.c_str());
    if (empty) WriteAll(request, "");
    // The request is posted directly, since the fixture's Post would first write a world into the
    // file.
    ASSERT_TRUE(master.Post(request, "REALMSMITH"));
    runs.Then(WalkAndFinish([](Driver& d, int page) {
      if (page == 1) {
        EXPECT_EQ(d.Text(CRWName::kName), "");
        // One value is typed so that the answer can be told from a plain set of defaults.
        d.Type(CRWName::kName, "Fresh");
      }
      if (page == 4) EXPECT_EQ(d.Text(CRWRender::kDelay), "3") << "the record's default";
    }));
    realmsmith::Run({request});
    ASSERT_EQ(master.Answer(), "SLAVEFINISH");
    CWorldProp back;
    Load(back);
    // The expected world is built the same way: a newly initialised record with the typed name in
    // it.
    WorldRecord defaults;
    std::strcpy(defaults.record.name, "Fresh");
    EXPECT_EQ(Serialised(back), Serialised(defaults.record)) << "a whole block of defaults and the page values";
  }

  // Not a world: a message, cancelled, never rewritten, no wizard.
  for (const char* content : {"[ROOM]\r\nnot a world\r\n", "[WORL]\r\n[NAM][4]half\r\n"}) {
    // The first text has another block's tag; the second has the world tag but stops after one
    // field. No script is queued, so a wizard that opened would be noticed in TearDown.
    WriteAll(request, content);
    ASSERT_TRUE(master.Post(request, "REALMSMITH"));
    // The boxes add up over the two rounds, so each round compares with its own starting count.
    const size_t shown = seams.prompter.shown.size();
    realmsmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    EXPECT_EQ(ReadAll(request), content);
    EXPECT_EQ(seams.prompter.shown.size(), shown + 1);
  }
}

TEST_F(RealmsmithTest, AnAnswerThatCannotBeWrittenCancels) {
  // Held by pointer so that the script can destroy the folder while the wizard is open. The
  // request lies in this folder and not in the fixture's, which must last until the test ends.
  auto gone = std::make_unique<TempFolder>();
  const std::string path = *gone / "Rt0009.tmp";
  WorldRecord world;
  ASSERT_TRUE(FFSaveWorldProp(path.c_str(), &world.record));
  ASSERT_TRUE(master.Post(path, "REALMSMITH"));
  runs.Then([&gone](Driver& d) {
    for (int page = 0; page < 7; ++page) d.Click(ID_WIZNEXT);
    // The folder goes after the request has been read and before Finish writes it, so it is the
    // write that fails and not the load.
    gone.reset();
    d.Click(ID_WIZFINISH);
    EXPECT_TRUE(d.IsOpen()) << "the wizard stays on its last page";
    d.Click(IDCANCEL);
  });
  realmsmith::Run({path});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  // Stops here if no box was shown, because back() on an empty list is undefined.
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_NE(seams.prompter.shown.back().text.find("cannot be written"), std::string::npos);
}

TEST_F(RealmsmithTest, BrowseButtonsStartOnTheFileOrInTheirFolderAndFillTheField) {
  // Asks one of the install folder functions for its folder and gives an empty string when it
  // reports none, so the expected start follows the machine the test runs on.
  auto folder = [](int (*get)(char*)) {
    char dir[RU_MAX_PATH + 1] = "";
    return get(dir) ? std::string(dir) : std::string();
  };
  struct Case {
    // page is the number of Next clicks that lead to the page; button opens the browser and field
    // receives the chosen path.
    int page, button, field;
    const char* title;
    const char* pattern;
    const char* current;  // what the field holds before
    std::string start;    // where the browser starts
  } cases[] = {
      {2, CRWFType::kBrowse, CRWFType::kFile, "Select the Icon Type File for this world", "*.rft", "",
       folder(RSGetWorldDir)},
      {3, CRWExport::kUserShapeBrowse, CRWExport::kUserShape, "Select a shape for the user when in Map View",
       "*.rsf", "/m/user.rsf", "/m/user.rsf"},
      {3, CRWExport::kSidekinBrowse, CRWExport::kSidekin, "Select a shape for Sidekin", "*.rsf", "",
       folder(RSGetMediaDir)},
      {3, CRWExport::kStatementsBrowse, CRWExport::kStatements, "Select an OXEL file for the user", "*.rvc", "",
       folder(RSGetMediaDir)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    WorldRecord world;
    // Just the case with a current file puts a text into the user shape; the others leave it
    // empty, and their own fields are empty by default, so their browser starts in a folder.
    std::strcpy(world.record.userShape, c.current);
    Post(world.record);
    // The requests of the case before are dropped, so that front() below is this case's first
    // browse.
    seams.files.asked.clear();
    // Each button is clicked twice: the first browse is cancelled and must not touch the field,
    // the second one returns a path that fills it.
    seams.files.Answer(std::nullopt).Answer("/chosen/file");
    runs.Then([&c](Driver& d) {
      for (int page = 0; page < c.page; ++page) d.Click(ID_WIZNEXT);
      ASSERT_TRUE(d.Click(c.button));
      EXPECT_EQ(d.Text(c.field), c.current) << "cancelled: nothing changes";
      ASSERT_TRUE(d.Click(c.button));
      EXPECT_EQ(d.Text(c.field), "/chosen/file");
      d.Click(IDCANCEL);
    });
    realmsmith::Run({request});
    ASSERT_EQ(seams.files.asked.size(), 2u);
    const FileRequest& asked = seams.files.asked.front();
    EXPECT_EQ(asked.title, c.title);
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].patterns, c.pattern);
    EXPECT_EQ(asked.initial, c.start);
    EXPECT_EQ(seams.files.asked.back().initial, c.button == CRWExport::kUserShapeBrowse ? c.current : c.start)
        << "the field is taken before the browse";
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  }
}

TEST_F(RealmsmithTest, AWorldOfThePresentationPlayerSetsTheMenuBaseAboveTheProgramsBin) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    // The menu base is state of the whole process and Run works inside the test's own process, so
    // it is cleared before each round.
    RMUSetMenuBase("");
    WorldRecord world;
    world.record.menuBase = flag;
    Post(world.record);
    // The wizard is cancelled at once, and the base is still expected to be set: it depends on the
    // posted world and not on Finish.
    runs.Then([](Driver& d) { d.Click(IDCANCEL); });
    realmsmith::Run({request});
    char base[RU_MAX_PATH + 1] = "";
    // The call returns 1 when a base is set and 0 when there is none, which here is the same as
    // the record's flag.
    EXPECT_EQ(RMUGetMenuBase(base), flag);
    if (flag) EXPECT_EQ(std::string(base), common::MenuBaseAbove(std::filesystem::read_symlink("/proc/self/exe").string()));
  }
  // Leaves no menu base behind for the tests that follow in this process.
  RMUSetMenuBase("");
}

TEST_F(RealmsmithTest, ButtonsOfTheFirstAndLastPages) {
  WorldRecord world;
  Post(world.record);
  char help[RU_MAX_PATH + 1] = "";
  // Whether the help file is installed differs between machines, so the test finds out first and
  // then expects one launch or none.
  const bool helpFound = RSGetTALVOHelpFile(help) == 1 && RUIsFileReadable(help);
  runs.Then([this, helpFound](Driver& d) {
    EXPECT_EQ(d.Title(), "World Wizard  [Page 1 of 8]") << "a wizard shows the page's caption";
    EXPECT_TRUE(d.Click(ID_HELP));
    EXPECT_EQ(seams.launcher.opened.size(), helpFound ? 1u : 0u);
    EXPECT_TRUE(d.Shown(ID_WIZNEXT));
    EXPECT_FALSE(d.Enabled(ID_WIZBACK));
    // This click opens a second dialog on top of the wizard; the script queued second answers it
    // before the click returns.
    EXPECT_TRUE(d.Click(CRWIntro::kAbout));
    for (int i = 0; i < 7; ++i) d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Enabled(ID_WIZBACK));
    EXPECT_TRUE(d.Enabled(ID_WIZFINISH));
    d.Click(IDCANCEL);
  });
  // Scripts are taken in the order in which dialogs open: the wizard gets the first one, the about
  // box this one.
  runs.Then([](Driver& about) {
    EXPECT_EQ(about.AsDialog()->TemplateId(), 100);
    about.Click(IDOK);
  });
  realmsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
}

}  // namespace
