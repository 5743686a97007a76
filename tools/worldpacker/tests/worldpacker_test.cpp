// worldpacker: a fixture world chosen in the file browser and normalised; the outside texture
// asked for by name; target folder numbers; failed runs remove only their own folder; a world
// normalised already is refused; the command line's preselection; starting the disc builder.
#include <gtest/gtest.h>

#include <QProgressBar>
#include <filesystem>

#include "common/browse.h"
#include "envkit/installdirs.h"
#include "fakemaster.h"
#include "packerdialog.h"
#include "packerstrings.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "targetfolder.h"
#include "testinstall.h"
#include "worldfixture.h"
#include "worldpacker.h"

using namespace platform::ui;
using namespace testsupport;
using namespace worldpacker;
using worldpacker_test::FixtureWorld;
using worldpacker_test::MakeWorld;
namespace fs = std::filesystem;

namespace {

std::string Install(const std::string& name) { return TestInstall() / name; }

// The members depend on their order: the driver holds on to the dialog, so the dialog is declared
// before it and destroyed after it. Tests run in an install they share, while the seams, scripts
// and outside folder are new for each test.
class WorldpackerTest : public ::testing::Test {
 protected:
  void SetUp() override { dialog.Open(); }

  // The browser, when it opens, is given path and OK.
  void Choose(int button, const std::string& path) {
    // The script is queued before the click because the browser opens and closes within it; the
    // tests read the dialog's fields as soon as Choose returns. The path is captured by value, so
    // the script does not depend on the caller's string.
    runs.Then([path](Driver& browser) {
      browser.Type(CRBrowse::kFileName, path);
      browser.Click(IDOK);
    });
    d.Click(button);
  }
  // Title and text are joined with a bar, so that one comparison checks both, along with the
  // number and order of the messages.
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : seams.prompter.shown) texts.push_back(shown.title + "|" + shown.text);
    return texts;
  }
  // Finds text anywhere in a message shown since the list was last cleared. It suits checks where
  // neither the message's position nor its whole wording matters.
  bool Shown(const std::string& text) const {
    for (const auto& shown : seams.prompter.shown)
      if (shown.text.find(text) != std::string::npos) return true;
    return false;
  }
  QProgressBar& Progress() { return *qobject_cast<QProgressBar*>(dialog.Control(PackerDialog::kProgress)); }

  // Members are initialised in declaration order, so this one has to stay first. The comma
  // expression makes both calls for their effect and leaves true as the value.
  bool application_ = (OffscreenApplication(), TestInstall(), true);  // before any widget or folder is read
  TestSeams seams;
  ScriptedRuns runs;
  TempFolder outside;
  PackerDialog dialog{""};
  Driver d{dialog};
};

// One world goes through three stages: a run refused the outside texture, a complete run, and a
// new choice after it. Each stage relies on what the one before left on disk, so their order
// matters.
TEST_F(WorldpackerTest, TheOutsideTextureIsCopiedOnlyOnYes) {
  const FixtureWorld w = MakeWorld("castle", outside);
  EXPECT_FALSE(d.Enabled(PackerDialog::kNormalize));

  // No: the copy cannot be complete, and the folder the run made goes again.
  Choose(PackerDialog::kSelectWorld, w.file);
  EXPECT_EQ(d.Text(PackerDialog::kFile), w.file);
  EXPECT_EQ(d.Text(PackerDialog::kTarget), w.folder + "/castle_1/");
  ASSERT_TRUE(d.Enabled(PackerDialog::kNormalize));
  // The answers are used in the order of the messages: OK for the first, No for the question about
  // the outside texture. That question is therefore shown[1], and the outcome shown[2].
  seams.prompter.Answer(IDOK).Answer(IDNO);
  d.Click(PackerDialog::kNormalize);
  // This has to stop the test when it fails, because the checks below index up to shown[2].
  ASSERT_GE(seams.prompter.shown.size(), 3u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(seams.prompter.shown[1].text,
            "This file lies outside the world's folder and the Talvo folder:\n" + w.outside +
                "\n\nCopy it into the normalized folder?");
  EXPECT_EQ(seams.prompter.shown[2].title, "Copy ERROR");
  // rfind from position 0 finds the text only at the very start, so this is a prefix check; what
  // follows the catalogue's text is left open.
  EXPECT_EQ(seams.prompter.shown[2].text.rfind(PackerText(kStrCannotCopy), 0), 0u);
  EXPECT_FALSE(fs::exists(w.folder + "/castle_1"));
  EXPECT_FALSE(d.Enabled(PackerDialog::kNormalize)) << "a file must be chosen again";

  // Yes: the whole world, the outside texture with it, in castle_1.
  seams.prompter.shown.clear();
  Choose(PackerDialog::kSelectWorld, w.file);
  EXPECT_EQ(d.Text(PackerDialog::kTarget), w.folder + "/castle_1/") << "the failed run left nothing";
  seams.prompter.Answer(IDOK).Answer(IDYES);
  d.Click(PackerDialog::kNormalize);
  ASSERT_EQ(seams.prompter.shown.size(), 3u) << ::testing::PrintToString(Messages());
  EXPECT_EQ(seams.prompter.shown[2].title + "|" + seams.prompter.shown[2].text,
            std::string("Normalize|") + PackerText(kStrComplete));
  // t.bmp is named only inside the shape and ding.wav only inside the sound list. Finding both in
  // the copy shows that the run follows references through those files, not just the ones in the
  // world's own records.
  for (const char* copied : {"castle.rwq", "wall.bmp", "t.bmp", "s.rsf", "music.rsl", "ding.wav", "castle-outside.bmp"})
    EXPECT_TRUE(fs::is_regular_file(w.folder + "/castle_1/" + copied)) << copied;
  // Without this check an idle bar, with value and maximum both 0, would pass the comparison
  // below.
  EXPECT_GT(Progress().maximum(), 0);
  EXPECT_EQ(Progress().value(), Progress().maximum()) << "one step per element copied and rewritten";
  EXPECT_FALSE(d.Enabled(PackerDialog::kNormalize));
  const std::string log = ReadAll(Install("temp/Normaliz.txt"));
  EXPECT_NE(log.find("Target Directory set: \"" + w.folder + "/castle_1/\"\r\n"), std::string::npos);
  EXPECT_NE(log.find("Loading file:         \"" + w.file + "\"\r\n"), std::string::npos);

  // Normalised once, the copy is refused; castle_1 taken, the next run goes to castle_2.
  seams.prompter.shown.clear();
  // The refused choice leaves the file field on the earlier world, and Normalize stays disabled
  // after the finished run. Choosing the original again then has to skip castle_1, which now
  // exists, and offer castle_2.
  Choose(PackerDialog::kSelectWorld, w.folder + "/castle_1/castle.rwq");
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string("Select RWQ File|") + PackerText(kStrAlreadyNormalised)});
  EXPECT_EQ(d.Text(PackerDialog::kFile), w.file);
  EXPECT_FALSE(d.Enabled(PackerDialog::kNormalize));
  Choose(PackerDialog::kSelectWorld, w.file);
  EXPECT_EQ(d.Text(PackerDialog::kTarget), w.folder + "/castle_2/");
  // Every queued browser script has been used, so each choice did open a browser.
  EXPECT_EQ(runs.Left(), 0u);
}

// Runs a group from the media folder through the same dialog.
TEST_F(WorldpackerTest, AGroupIsNormalisedLikeAWorld) {
  const std::string group = Install("media/shelf/shelf.riq");
  WriteAll(Install("media/shelf/book.bmp"), "BM-book");
  // Both items name the same picture, so the run meets one file twice and still has to finish with
  // a complete copy.
  for (const char* title : {"Book", "Another book"}) {
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.title, sizeof item.title, "%s", title);
    std::snprintf(item.textureFile, sizeof item.textureFile, "%s", Install("media/shelf/book.bmp").c_str());
    ASSERT_EQ(FFSaveItemProp(group.c_str(), &item), 1);
  }
  std::string shown;
  // This script is written out instead of calling Choose because it must read the browser's
  // starting folder before a path is typed. Capturing by reference works since the click below
  // uses the script while both strings are alive.
  runs.Then([&](Driver& browser) {
    shown = browser.Text(CRBrowse::kFolder);
    browser.Type(CRBrowse::kFileName, group);
    browser.Click(IDOK);
  });
  d.Click(PackerDialog::kSelectGroup);
  EXPECT_EQ(shown, Install("media")) << "a group is looked for in the media folder";
  EXPECT_EQ(d.Text(PackerDialog::kTarget), Install("media/shelf/shelf_1/"));
  d.Click(PackerDialog::kNormalize);
  EXPECT_EQ(seams.prompter.shown.back().text, PackerText(kStrComplete)) << ::testing::PrintToString(Messages());
  EXPECT_TRUE(fs::is_regular_file(Install("media/shelf/shelf_1/shelf.riq")));
  EXPECT_TRUE(fs::is_regular_file(Install("media/shelf/shelf_1/book.bmp")));
  seams.prompter.shown.clear();
  Choose(PackerDialog::kSelectGroup, Install("media/shelf/shelf_1/shelf.riq"));
  // A group is refused under the same title as a world.
  EXPECT_EQ(Messages(), std::vector<std::string>{std::string("Select RWQ File|") + PackerText(kStrAlreadyNormalised)});
}

// Calls TargetFolderFor directly against names taken by a file, a folder and a link whose target
// does not exist.
TEST_F(WorldpackerTest, TargetFolders) {
  const TempFolder scratch;
  WriteAll(scratch / "castle_1", "a file");
  fs::create_directory(scratch / "keep_1");
  fs::create_symlink(scratch / "gone", scratch / "link_1");
  // The stem is exactly 258 characters: the scratch path, a slash and x's for the rest. With "_1"
  // and the closing slash it makes 261, one too many, while the stem cut by one makes 260 and
  // still fits. The scratch path itself may have at most 257 characters, or the subtraction wraps
  // around.
  const std::string longStem = scratch.Path() + "/" + std::string(258 - scratch.Path().size() - 1, 'x');
  struct Case {
    std::string chosen;
    std::optional<std::string> target;
  };
  // In dotted.d/noending the last dot comes before the last separator, so it belongs to the folder
  // and the file counts as having no ending.
  const Case cases[] = {
      {scratch / "castle.rwq", scratch / "castle_2/"},
      {scratch / "keep.rwq", scratch / "keep_2/"},
      {scratch / "link.rwq", scratch / "link_2/"},  // a dangling link is taken too
      {scratch / "fresh.riq", scratch / "fresh_1/"},
      {scratch / "noending", std::nullopt},
      {scratch / "dotted.d/noending", std::nullopt},
      {longStem.substr(0, longStem.size() - 1) + ".rwq", longStem.substr(0, longStem.size() - 1) + "_1/"},
      {longStem + ".rwq", std::nullopt},  // 261 characters: never cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(TargetFolderFor(c.chosen), c.target);
  }
}

// Covers two failures: one before a target folder is made, and one because the folder's name has
// been taken in the meantime.
TEST_F(WorldpackerTest, AFailedRunRemovesOnlyTheFolderItMade) {
  // A world that does not read: no folder at all.
  WriteAll(Install("worlds/broken/broken.rwq"), "this is no world\r\n");
  Choose(PackerDialog::kSelectWorld, Install("worlds/broken/broken.rwq"));
  d.Click(PackerDialog::kNormalize);
  EXPECT_TRUE(Shown(std::string(PackerText(kStrCannotLoad)) + Install("worlds/broken/broken.rwq") + "\n"))
      << ::testing::PrintToString(Messages());
  EXPECT_FALSE(fs::exists(Install("worlds/broken/broken_1")));

  // A folder that someone made between choosing and Normalize is theirs: it stays as it was.
  const FixtureWorld w = MakeWorld("keep", outside);
  seams.prompter.shown.clear();
  Choose(PackerDialog::kSelectWorld, w.file);
  // The target was settled as keep_1/ when the file was chosen, and this takes the name
  // afterwards. The run must then fail to create its folder; reusing or clearing the existing one
  // would lose mine.txt.
  WriteAll(w.folder + "/keep_1/mine.txt", "mine");
  d.Click(PackerDialog::kNormalize);
  EXPECT_EQ(Messages().back(), std::string("Copy ERROR|") + PackerText(kStrCannotCreateFolder));
  EXPECT_EQ(ReadAll(w.folder + "/keep_1/mine.txt"), "mine");
}

TEST_F(WorldpackerTest, TheCommandLinePreselectsOnlyTheInstallsWorldsAndGroups) {
  const std::string worlds = Install("worlds"), media = Install("media");
  struct Case {
    std::vector<std::string> args;
    std::string preselected;
  };
  // None of these files is created here, as the answer depends on the ending and the folder. The
  // path with "/../" reduces to castle.rwq beside the worlds folder and so falls outside it; a
  // group in worlds or a world in media has the wrong folder for its ending.
  const Case cases[] = {
      {{worlds + "/castle/castle.rwq"}, worlds + "/castle/castle.rwq"},
      {{worlds + "/castle/castle.RWQ"}, worlds + "/castle/castle.RWQ"},
      {{"lumbrixview"}, ""},  // as the engine starts it for the presentation player
      {{media + "/group.riq"}, media + "/group.riq"},
      {{worlds + "X/castle.rwq"}, ""},  // a folder whose name only begins like it
      {{worlds + "/../castle.rwq"}, ""},
      {{worlds + "/group.riq"}, ""},
      {{media + "/castle.rwq"}, ""},
      {{"castle.rwq", worlds + "/castle.rwq"}, ""},  // only the first argument counts
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(PreselectedFile(c.args), c.preselected);
  }
}

TEST_F(WorldpackerTest, TheWorldBrowserStartsOnTheFileOrInTheWorldsFolder) {
  std::string shown;
  // Cancelling ends the browser without a choice, so the folder it started in is read first.
  runs.Then([&](Driver& browser) {
    EXPECT_EQ(browser.Title(), PackerText(kStrChooseTitle));
    // A failed ASSERT here leaves only the script, and the browser is then not cancelled.
    ASSERT_EQ(browser.Count(CRBrowse::kFilter), 3);
    EXPECT_EQ(browser.ItemText(CRBrowse::kFilter, 0), PackerText(kStrBothFilter));
    shown = browser.Text(CRBrowse::kFolder);
    browser.Click(IDCANCEL);
  });
  d.Click(PackerDialog::kSelectWorld);
  EXPECT_EQ(shown, Install("worlds"));
}

// The first click finds no program in bin and must only report it; the second finds the stub and
// must start it once, without arguments and with bin as its folder.
TEST_F(WorldpackerTest, LumbrixStartsTheDiscBuilderFromBin) {
  d.Click(PackerDialog::kLumbrix);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Talvo 3D - error|Cannot read Lumbrix SDK program file"});
  WriteAll(Install("bin/lumbrixmaker"), "#!/bin/sh\n");
  d.Click(PackerDialog::kLumbrix);
  ASSERT_EQ(seams.launcher.started.size(), 1u);
  EXPECT_EQ(seams.launcher.started[0].program, Install("bin/lumbrixmaker"));
  EXPECT_TRUE(seams.launcher.started[0].args.empty());
  EXPECT_EQ(seams.launcher.started[0].folder, Install("bin/"));
  // The install outlives this test, and a stub left behind would make the first click above start
  // it instead of reporting an error.
  fs::remove(Install("bin/lumbrixmaker"));
}

}  // namespace
