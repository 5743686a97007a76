// lumbrixmaker: the project saved and opened again, the disc's content created into a normalised
// world's folder (autorun.inf, the icon, bin, the start script that runs the player), a second
// run, and every file that could not be written or copied named.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <tuple>

#include "common/browse.h"
#include "demopresentation.h"
#include "disccontent.h"
#include "fakemaster.h"
#include "makerdialog.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "testinstall.h"

extern char** environ;

using namespace platform::ui;
using namespace testsupport;
using lumbrixmaker::MakerDialog;
namespace fs = std::filesystem;

namespace {

constexpr char kComplete[] =
    "CD content creation complete. Now you should copy\nthe contents (all files and folders) of the normalized "
    "folder to CD/DVD.";
constexpr char kNotComplete[] = "The CD content is not complete. These files could not be written or copied:";

std::string Install(const std::string& name) { return TestInstall() / name; }

// The install's bin holds every run-time file; the player is a script that writes its arguments,
// one a line, into the file $PLAYER_ARGS.
void FillInstall() {
  for (const char* name : lumbrixmaker::RunTimeFiles()) WriteAll(Install("bin/") + name, std::string("stub ") + name);
  for (const char* library : {"libcorekit.so", "libextra.so"}) WriteAll(Install("bin/") + library, library);
  WriteAll(Install("bin/lumbrixview"), "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$PLAYER_ARGS\"\n");
  chmod(Install("bin/lumbrixview").c_str(), 0755);
  WriteAll(Install("media/template_bitmap_file.bmp"), "BM-template");
  WriteAll(Install("media/disc.bmp"), "BM-disc");
}

// A world as the normaliser leaves it: its first room's wall texture reached through the token.
std::string NormalisedWorld(const std::string& folder, const std::string& name) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string file = folder + "/" + name + ".rwq";
  CWorldProp world;
  world.WPInitialise();
  EXPECT_EQ(FFSaveWorldProp(file.c_str(), &world), 1);
  CRoomProp room;
  room.RPInitialise();
  std::strcpy(room.wallTexture, "?TALVORWQDIR?wall.bmp");
  EXPECT_EQ(FFSaveRoomProp(file.c_str(), &room), 1);
  WriteAll(folder + "/wall.bmp", "BM-wall");
  return file;
}

// Every file below folder with its content and inode.
std::map<std::string, std::pair<std::string, ino_t>> Files(const std::string& folder) {
  std::map<std::string, std::pair<std::string, ino_t>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    struct stat st {};
    stat(entry.path().c_str(), &st);
    files[entry.path().string()] = {ReadAll(entry.path().string()), st.st_ino};
  }
  return files;
}

class LumbrixmakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillInstall();
    folder = Install("worlds/tour 'one'_1");
    world = NormalisedWorld(folder, "tour 'one'");
    project = folder + "/tour 'one'.rmu";
    dialog.Open();
  }

  void Browse(int button, const std::string& path) {
    runs.Then([path](Driver& browser) {
      browser.Type(CRBrowse::kFileName, path);
      browser.Click(IDOK);
    });
    d.Click(button);
  }
  std::string LastMessage() const {
    return seams.prompter.shown.empty() ? "" : seams.prompter.shown.back().title + "|" + seams.prompter.shown.back().text;
  }

  bool application_ = (OffscreenApplication(), TestInstall(), true);  // before any widget or folder is read
  TestSeams seams;
  ScriptedRuns runs;
  std::string folder, world, project;
  MakerDialog dialog;
  Driver d{dialog};
};

TEST_F(LumbrixmakerTest, ASavedProjectReadsBackAsShownAndOpensAgain) {
  Browse(MakerDialog::kChooseWorld, world);
  EXPECT_EQ(d.Text(MakerDialog::kWorld), world);
  EXPECT_EQ(d.Text(MakerDialog::kProject), project);
  EXPECT_FALSE(d.Enabled(MakerDialog::kLeft)) << "full screen by default";
  d.Type(MakerDialog::kTitle, "Garden tour");
  d.Type(MakerDialog::kIcon, Install("media/disc.bmp"));
  d.Click(MakerDialog::kSpecify);
  ASSERT_TRUE(d.Enabled(MakerDialog::kLeft));
  d.Type(MakerDialog::kLeft, "100");
  d.Type(MakerDialog::kTop, "50");
  d.Type(MakerDialog::kRight, "740");
  d.Type(MakerDialog::kBottom, "530");
  d.Select(MakerDialog::kGraphics, 1);
  d.Click(MakerDialog::kAllowSave);
  d.Click(MakerDialog::kDragMouse);
  d.Click(MakerDialog::kSaveProject);
  EXPECT_EQ(LastMessage(), "Lumbrix|Lumbrix project saved OK");

  RMUProject read;
  ASSERT_EQ(RMUReadProject(project.c_str(), &read), 1);
  EXPECT_EQ(read, dialog.Project());
  EXPECT_EQ(read.worldPath, world);
  EXPECT_EQ(read.worldName, "tour 'one'.rwq");
  EXPECT_EQ(read.projectFile, project);
  EXPECT_EQ(read.iconFile, Install("media/disc.bmp"));
  EXPECT_EQ(read.title, "Garden tour");
  EXPECT_EQ(std::make_tuple(read.left, read.top, read.right, read.bottom, read.fullScreen), std::make_tuple(100, 50, 740, 530, 0));
  EXPECT_EQ(read.graphicsLibrary, "OpenGL");
  EXPECT_EQ(read.layout, "Generic");
  EXPECT_EQ(std::make_tuple(read.allowEdit, read.allowSave, read.allowNewWorld, read.startupHints, read.simpleMouse,
                            read.dragMouse),
            std::make_tuple(1, 1, 0, 0, 1, 1));

  MakerDialog again;
  again.Open();
  Driver a(again);
  runs.Then([&](Driver& browser) {
    browser.Type(CRBrowse::kFileName, project);
    browser.Click(IDOK);
  });
  a.Click(MakerDialog::kOpenProject);
  EXPECT_EQ(a.Text(MakerDialog::kWorld), world);
  EXPECT_EQ(a.Text(MakerDialog::kTitle), "Garden tour");
  EXPECT_EQ(a.Text(MakerDialog::kRight), "740");
  EXPECT_TRUE(a.Checked(MakerDialog::kSpecify));
  EXPECT_TRUE(a.Enabled(MakerDialog::kBottom));
  EXPECT_TRUE(a.Checked(MakerDialog::kDragMouse));
  EXPECT_EQ(a.ItemText(MakerDialog::kGraphics, a.CurSel(MakerDialog::kGraphics)), "OpenGL");
  EXPECT_EQ(again.Project(), read);
}

// The demo an install ships names its world without a folder: opened here, the world is the one
// beside the project, and the demo becomes a disc like any project.
TEST_F(LumbrixmakerTest, TheDemoProjectOpensWithTheWorldBesideIt) {
  const std::string demo = Install("worlds/demo");
  fs::remove_all(demo);
  ASSERT_EQ(lumbrixmaker::MakeDemoPresentation(world, demo), std::vector<std::string>{});
  Browse(MakerDialog::kOpenProject, demo + "/the_star_gallery_480.rmu");
  EXPECT_EQ(d.Text(MakerDialog::kWorld), demo + "/the_star_gallery_480.rwq");
  EXPECT_EQ(d.Text(MakerDialog::kTitle), "Lumbrix demo presentation");
  d.Click(MakerDialog::kCreate);
  EXPECT_EQ(LastMessage(), std::string("Lumbrix|") + kComplete);
  EXPECT_TRUE(fs::exists(demo + "/bin/lumbrixview"));
}

TEST_F(LumbrixmakerTest, CreateWritesTheDiscAndItsScriptStartsThePlayer) {
  Browse(MakerDialog::kChooseWorld, world);
  d.Type(MakerDialog::kIcon, Install("media/disc.bmp"));
  d.Click(MakerDialog::kCreate);
  ASSERT_EQ(LastMessage(), std::string("Lumbrix|") + kComplete);
  EXPECT_TRUE(fs::exists(project)) << "saved first, beside the world";
  EXPECT_EQ(ReadAll(folder + "/autorun.inf"),
            "[autorun]\r\nOPEN=bin\\lumbrixview tour 'one'.rmu\r\nICON=disc.ico\r\n");
  EXPECT_EQ(ReadAll(folder + "/disc.ico"), "BM-disc") << "a copy of the bitmap under the icon's name";
  EXPECT_EQ(ReadAll(folder + "/template_bitmap_file.bmp"), "BM-template");
  for (const char* name : lumbrixmaker::RunTimeFiles())
    EXPECT_EQ(ReadAll(folder + "/bin/" + name), ReadAll(Install("bin/") + name)) << name;
  for (const char* library : {"libcorekit.so", "libextra.so"}) EXPECT_EQ(ReadAll(folder + "/bin/" + library), library);
  EXPECT_FALSE(fs::exists(folder + "/bin/6"));

  // The script, started from elsewhere, runs the disc's player on the project, the name whole.
  const std::string args = folder + "/player-args";
  setenv("PLAYER_ARGS", args.c_str(), 1);
  const std::string script = folder + "/run-lumbrix.sh";
  char* argv[] = {const_cast<char*>(script.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, script.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(args), project + "\n");

  // A second run keeps every file it made before (the install's player has changed since).
  fs::remove(args);
  WriteAll(Install("bin/lumbrixview"), "a newer player");
  auto before = Files(folder);
  d.Click(MakerDialog::kCreate);
  EXPECT_EQ(LastMessage(), std::string("Lumbrix|") + kComplete);
  auto after = Files(folder);
  // The project, autorun.inf and the script are written anew, as they were.
  for (const std::string& written : {project, folder + "/autorun.inf", folder + "/run-lumbrix.sh"}) {
    EXPECT_EQ(after[written].first, before[written].first) << written;
    before.erase(written);
    after.erase(written);
  }
  EXPECT_EQ(after, before);
}

TEST_F(LumbrixmakerTest, WhatCouldNotBeWrittenOrCopiedIsNamed) {
  Browse(MakerDialog::kChooseWorld, world);
  fs::remove(Install("bin/noticebox"));
  WriteAll(folder + "/autorun.inf", "old");
  chmod((folder + "/autorun.inf").c_str(), 0444);
  // What a copy that was killed left behind is not kept.
  WriteAll(folder + "/bin/.lumbrixview.lumbrix-Ab12Cd", "half a pla");
  d.Click(MakerDialog::kCreate);
  EXPECT_EQ(LastMessage(), std::string("Lumbrix - error|") + kNotComplete + "\n" + folder + "/autorun.inf\n" +
                               folder + "/bin/noticebox");
  EXPECT_EQ(ReadAll(folder + "/autorun.inf"), "old");
  EXPECT_TRUE(fs::exists(folder + "/bin/lumbrixview")) << "the rest is copied";
  EXPECT_FALSE(fs::exists(folder + "/bin/.lumbrixview.lumbrix-Ab12Cd"));
  chmod((folder + "/autorun.inf").c_str(), 0644);
}

TEST_F(LumbrixmakerTest, RefusedChoicesAndSaves) {
  // A world that is not normalised is not taken.
  const std::string plain = Install("worlds/plain/plain.rwq");
  WriteAll(plain, "");
  Browse(MakerDialog::kChooseWorld, plain);
  EXPECT_EQ(LastMessage(), "Lumbrix - world selection|This world is not normalized.\nPlease normalize this world\nor select another.");
  EXPECT_EQ(d.Text(MakerDialog::kWorld), "");

  // Nothing to save without a world; Create without one says so.
  d.Click(MakerDialog::kSaveProject);
  EXPECT_EQ(seams.prompter.shown.at(1).text, "Please select a normalized World\nto seed your project.");
  d.Click(MakerDialog::kCreate);
  EXPECT_EQ(LastMessage(), "Lumbrix - error|Please select a normalized world file");

  // An inverted rectangle is refused while it is used, and ignored while the window is full screen.
  Browse(MakerDialog::kChooseWorld, world);
  d.Type(MakerDialog::kRight, "10");
  d.Click(MakerDialog::kSpecify);
  d.Type(MakerDialog::kRight, "10");
  seams.prompter.shown.clear();
  d.Click(MakerDialog::kSaveProject);
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[0].text,
            "The window's right edge must lie right of its left edge,\nand its bottom edge below its top.");
  EXPECT_FALSE(fs::exists(project));
  d.Click(MakerDialog::kFullScreen);
  d.Click(MakerDialog::kSaveProject);
  EXPECT_EQ(LastMessage(), "Lumbrix|Lumbrix project saved OK");

  // The project elsewhere than the world: no content anywhere.
  const TempFolder elsewhere;
  d.Type(MakerDialog::kProject, elsewhere / "tour.rmu");
  d.Click(MakerDialog::kCreate);
  EXPECT_EQ(LastMessage(), "Lumbrix - error|The project must be saved in the world's folder:\n" + folder +
                               "/\nNo CD content was created.");
  EXPECT_FALSE(fs::exists(elsewhere / "tour.rmu"));
  EXPECT_FALSE(fs::exists(elsewhere / "autorun.inf"));
  EXPECT_FALSE(fs::exists(folder + "/autorun.inf"));
}

TEST_F(LumbrixmakerTest, TheNormaliserAndTheHintEditorStartFromBin) {
  d.Click(MakerDialog::kNormalizer);
  d.Click(MakerDialog::kEditHints);
  EXPECT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[0].text, "Cannot read Normalizer program file");
  EXPECT_EQ(seams.prompter.shown[1].text, "Cannot read Hints and Tips Editor program file");
  WriteAll(Install("bin/worldpacker"), "");
  WriteAll(Install("bin/tippad"), "");
  d.Click(MakerDialog::kNormalizer);
  d.Click(MakerDialog::kEditHints);
  ASSERT_EQ(seams.launcher.started.size(), 2u);
  EXPECT_EQ(seams.launcher.started[0].program, Install("bin/worldpacker"));
  EXPECT_EQ(seams.launcher.started[1].program, Install("bin/tippad"));
  for (const auto& started : seams.launcher.started) {
    EXPECT_TRUE(started.args.empty());
    EXPECT_EQ(started.folder, Install("bin/"));
  }
  fs::remove(Install("bin/worldpacker"));
  fs::remove(Install("bin/tippad"));
}

}  // namespace
