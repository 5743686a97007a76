// The file browser, driven off screen by control id: what each selection previews and says, the
// buttons it offers, sound lists, filters, save use and the file-chooser seam.
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "common/bmpwnd.h"
#include "common/browse.h"
#include "common/browsechooser.h"
#include "common/previewsound.h"
#include "platform/ui/harness.h"
#include "previewfiles.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Driver;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using previewtest::WriteBmp;
using previewtest::WriteText;

// Runs the file browser off screen and checks what it shows, says and returns. A test first queues
// a script with runs.Then and then calls DoModal, which hands the open dialog to the script as a
// Driver and returns once the script has closed it. Run wraps these steps for tests that begin by
// selecting a file. The files live in a folder of the test's own, sounds go to a recording player
// and messages to the prompter in seams, so the checks can read back what was played or asked.
constexpr char kNotAble[] = "Talvo is not able to use the current selection.";
constexpr char kShapeMessage[] = "Use Design/Shape Wizard to create and modify shapes.";
constexpr char kNormalised[] = "This file is normalized.";
constexpr char kLocal[] = "This file is local.";

// Takes the place of real sound output. Play only notes the path and reports success, so a test
// can check which files were asked for and in what order, even files that do not exist.
class RecordingPlayer : public common::SoundPlayer {
 public:
  bool Play(const std::string& path) override {
    played.push_back(path);
    return true;
  }
  // Because no sound is ever reported as running, the list can move on at the next timer tick and
  // the test needs no real waiting time.
  bool IsPlaying() override { return false; }  // each entry ends at once
  void Stop() override { ++stops; }
  std::vector<std::string> played;
  int stops = 0;
};

// Compares names exactly, case included, and gives -1 for a name that is not listed.
int RowOf(Driver& d, const std::string& name) {
  for (int i = 0; i < d.Count(CRBrowse::kFileList); ++i)
    if (d.ItemText(CRBrowse::kFileList, i) == name) return i;
  return -1;
}

// The tests use the result directly, so the preview control has to stay a CRBmpWnd: qobject_cast
// gives null for any other class.
CRBmpWnd* PreviewOf(Driver& d) { return qobject_cast<CRBmpWnd*>(d.Find(CRBrowse::kPreview)); }

// A file of a Debian package copied into the folder under a name of ours; "" when not installed.
std::string Copied(const pktest::TempDir& dir, const std::string& source, const std::string& name) {
  // With an error code, copy_file returns false instead of throwing, so a package that is not
  // installed ends as "" and not as a failed test. A target that already exists also gives "",
  // since no overwrite option is passed.
  std::error_code error;
  const std::string target = dir.Path() + "/" + name;
  return fs::copy_file(source, target, error) ? target : "";
}

class BrowseTest : public ::testing::Test {
 protected:
  // Runs the browser on the folder, selects name in the file list and hands the dialog to check.
  int Run(const std::string& name, const std::function<void(Driver&)>& check, bool allow3D = true) {
    // The script has to be queued before DoModal, which does not return while the dialog is open.
    // Capturing name and check by reference is enough because the script runs before Run returns.
    runs.Then([&](Driver& d) {
      const int row = RowOf(d, name);
      ASSERT_GE(row, 0) << name;
      ASSERT_TRUE(d.Select(CRBrowse::kFileList, row));
      check(d);
      // A check may have closed the dialog itself; in the other cases Cancel ends it here, so that
      // DoModal can return.
      if (d.IsOpen()) d.Click(IDCANCEL);
    });
    CRBrowse browse;
    browse.BRSetInitialDir(dir.Path().c_str());
    browse.BREnable3D(allow3D);
    return browse.DoModal();
  }

  // Declared first, so the application exists before the other members and is destroyed after
  // them.
  previewtest::App app;
  pktest::TempDir dir;
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;
  RecordingPlayer player;
  // Declared after player, so it is destroyed first and the recorder outlives the scope that
  // refers to it.
  common::ScopedSoundPlayer playerScope{player};
};

TEST_F(BrowseTest, EachSelectionPreviewsByItsEnding) {
  struct Case {
    std::string name;     // the file selected ("" : its source is not installed; skipped)
    std::string message, note;
    bool play, stencil, render, zoom;
  };
  const std::string alsa = "/usr/share/sounds/alsa/Front_Center.wav";
  const std::string icons = "/usr/share/nsis/Contrib/Graphics/Icons/";
  WriteBmp(dir, "tree_up.bmp", 16, 0x00FF00);
  WriteText(dir, "a.rss", "[Saver]\r\n");
  WriteBmp(dir, "a.bmp", 32, 0xFF0000);
  // The ?TALVORWQDIR? prefix is what earns the "normalized" note; v.rwq below names its picture by
  // a full path and is "local". The snapshot shown for w.rwq is w.bmp, found by the world's own
  // name, not the stone.bmp written inside it.
  previewtest::WriteWorld(dir, "w.rwq", "?TALVORWQDIR?stone.bmp");
  WriteBmp(dir, "w.bmp", 32, 0x0000FF);
  previewtest::WriteWorld(dir, "v.rwq", "/usr/share/stone.bmp");
  WriteText(dir, "s.rsl", alsa + "\r\n");
  // No x.wav is ever written, yet the case expects Play to be offered: the button depends on the
  // list having an entry, not on the sound being there.
  WriteText(dir, "t.rsl", "?TALVORWQDIR?x.wav\r\n");
  // The shape named here does not exist, and the case still expects the group's own message and
  // the zoom button.
  previewtest::WriteGroup(dir, "g.riq", dir.Path() + "/missing.rsf");
  previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  WriteText(dir, "x.txt", "text");
  // Opening a pipe for reading blocks until somebody writes to it, and nobody does here. A preview
  // that trusted the .bmp ending and simply opened it would never return.
  ASSERT_EQ(mkfifo((dir.Path() + "/f.bmp").c_str(), 0600), 0);  // must not hang the dialog
  const std::string icon = Copied(dir, icons + "box-install.ico", "box.ico");
  // The source has no ending, so the copy is given .exe to be handled as a program.
  const std::string stub = Copied(dir, "/usr/share/nsis/Stubs/zlib-x86-unicode", "stub.exe");
  const std::string wave = Copied(dir, alsa, "c.wav");
  const std::string model = Copied(dir, "/usr/share/assimp/models/3DS/RotatingCube.3DS", "cube.3ds");
  // The copy gets a name used nowhere else, so the ModuleLoaded check at the end speaks of this
  // file and not of the real driver, which the shape previews may load.
  const std::string elf = Copied(dir, std::string(TALVO_BINARY_DIR) + "/bin/gldriver.dll", "elf.dll");
  const std::string iconText = "Use the Advanced option in the Wizard's Textures page to check for other icons in this file";
  const std::string sky = "The sky is formed from a box of six specially named images.";
  const std::string group = "Use Design/Group Compose in Talvo to create and modify group icons.";

  // The flags stand in the order play, stencil, render, zoom. For sq.rsf they read false, true,
  // false, true: the shape is already rendered, so only the switch to the stencil is on offer,
  // together with zoom.
  const Case cases[] = {
      {"tree_up.bmp", sky, kLocal, false, false, false, true},  // a sky face before a picture
      {"a.rss", "", kLocal, false, false, false, false},        // shows a.bmp
      {"w.rwq", "", kNormalised, false, false, false, false},
      {"v.rwq", kNotAble, kLocal, false, false, false, false},  // no snapshot v.bmp
      {"s.rsl", "", kLocal, true, false, false, false},
      {"t.rsl", "", kNormalised, true, false, false, false},
      {"g.riq", group, kLocal, false, false, false, true},
      {"sq.rsf", kShapeMessage, kLocal, false, true, false, true},
      {"x.txt", "", "", false, false, false, false},
      {"f.bmp", kNotAble, kLocal, false, false, false, false},
      {icon.empty() ? "" : "box.ico", iconText, kLocal, false, false, false, false},
      {stub.empty() ? "" : "stub.exe", iconText, kLocal, false, false, false, false},
      {wave.empty() ? "" : "c.wav", "", kLocal, true, false, false, false},
      {model.empty() ? "" : "cube.3ds", kShapeMessage, kLocal, false, true, false, true},
      {elf.empty() ? "" : "elf.dll", kNotAble, kLocal, false, false, false, false},  // no icons, not loaded
  };
  for (const Case& c : cases) {
    if (c.name.empty()) continue;
    SCOPED_TRACE(c.name);
    Run(c.name, [&](Driver& d) {
      EXPECT_EQ(d.Text(CRBrowse::kMessage), c.message);
      EXPECT_EQ(d.Text(CRBrowse::kNote), c.note);
      EXPECT_EQ(d.Enabled(CRBrowse::kPlaySound), c.play);
      EXPECT_EQ(d.Enabled(CRBrowse::kShowStencil), c.stencil);
      EXPECT_EQ(d.Enabled(CRBrowse::kRender), c.render);
      EXPECT_EQ(d.Enabled(CRBrowse::kZoom), c.zoom);
      // The name box holds the bare file name, without the folder.
      EXPECT_EQ(d.Text(CRBrowse::kFileName), c.name);
    });
  }
  EXPECT_FALSE(previewtest::ModuleLoaded("elf.dll"));
}

TEST_F(BrowseTest, CompanionPicturesAreShown) {
  WriteText(dir, "a.rss", "");
  WriteBmp(dir, "a.bmp", 32, 0xFF0000);
  previewtest::WriteWorld(dir, "w.rwq", "");
  WriteBmp(dir, "w.bmp", 32, 0x0000FF);
  // The two companions have different colours, so showing the wrong neighbour fails as surely as
  // showing none.
  for (const auto& shown : {std::pair{"a.rss", qRgb(255, 0, 0)}, std::pair{"w.rwq", qRgb(0, 0, 255)}}) {
    const std::string name = shown.first;
    const QRgb colour = shown.second;
    Run(name, [&](Driver& d) {
      // The image is held by reference and belongs to the preview, so it is read only while the
      // dialog is open. The null check comes first because a null image has no pixel to ask for.
      const QImage& dib = PreviewOf(d)->BWGetDIB();
      ASSERT_FALSE(dib.isNull()) << name;
      EXPECT_EQ(dib.pixel(3, 3), colour) << name;
    });
  }
}

// The two buttons mirror each other: the one for the view on screen is disabled and the other is
// enabled. The test goes from rendering to stencil and back, checking the buttons and the preview
// at each turn.
TEST_F(BrowseTest, StencilAndRenderSwitchTheShapePreview) {
  previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  const std::string model = Copied(dir, "/usr/share/assimp/models/3DS/RotatingCube.3DS", "cube.3ds");
  Run("sq.rsf", [&](Driver& d) {
    CRBmpWnd* preview = PreviewOf(d);
    EXPECT_TRUE(preview->BWIsRendering());
    ASSERT_TRUE(d.Click(CRBrowse::kShowStencil));
    EXPECT_FALSE(preview->BWIsRendering());
    EXPECT_EQ(preview->BWGetDIB().size(), QSize(64, 64));
    EXPECT_TRUE(d.Enabled(CRBrowse::kRender));
    EXPECT_FALSE(d.Enabled(CRBrowse::kShowStencil));
    EXPECT_EQ(d.Text(CRBrowse::kMessage), kShapeMessage);
    if (!model.empty()) {  // no outline in a model: said so, not drawn
      // The choice of the stencil view outlives the selection, so the model is now asked for an
      // outline. Render stays enabled as the way back to a picture.
      ASSERT_TRUE(d.Select(CRBrowse::kFileList, RowOf(d, "cube.3ds")));
      EXPECT_EQ(d.Text(CRBrowse::kMessage), kNotAble);
      EXPECT_TRUE(d.Enabled(CRBrowse::kRender));
    }
    // This works on whichever file is selected, the model if it was copied and otherwise the
    // square; both give the shape message once rendered.
    ASSERT_TRUE(d.Click(CRBrowse::kRender));
    EXPECT_TRUE(d.Enabled(CRBrowse::kShowStencil));
    EXPECT_EQ(d.Text(CRBrowse::kMessage), kShapeMessage);
    EXPECT_TRUE(preview->BWIsRendering());
    // With the variable set, the dialog is also saved as a picture for a person to look at; the
    // result of the test does not depend on it.
    if (const char* png = getenv("TALVO_BROWSER_PNG")) d.Window().grab().save(png);
  });
}

// The false handed to Run reaches BREnable3D. A shape and a group must then both show a plain
// image, grey 204 in its corner, instead of starting a rendering view.
TEST_F(BrowseTest, Forbidden3DShowsNoViewAndLoadsNoDriver) {
  previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  previewtest::WriteGroup(dir, "g.riq", "");
  for (const char* name : {"sq.rsf", "g.riq"})
    Run(
        name,
        [&](Driver& d) {
          EXPECT_FALSE(PreviewOf(d)->BWIsRendering()) << name;
          EXPECT_EQ(PreviewOf(d)->BWGetDIB().pixel(0, 0), qRgb(204, 204, 204)) << name;
        },
        false);
  EXPECT_FALSE(previewtest::ModuleLoaded("gldriver.dll"));
}

TEST_F(BrowseTest, SoundListPlaysFifteenEntriesWithoutBlocking) {
  // Four lines that must not count as entries: a comment, an empty line, one of blanks only and a
  // name of 304 characters. The first sound played is therefore s1.wav.
  std::string list = "# twenty sounds\r\n\r\n \t \r\n" + std::string(300, 'x') + ".wav\r\n";
  // The prefix stands for the folder of the list, so the first line becomes s1.wav in the test
  // folder, without its line ending. Twenty entries are offered and fifteen are played, so s16 to
  // s20 are left out.
  for (int i = 1; i <= 20; ++i) list += "?TALVORWQDIR?s" + std::to_string(i) + ".wav\r\n";
  WriteText(dir, "l.rsl", list);
  WriteBmp(dir, "p.bmp", 16, 0xFF);
  Run("l.rsl", [&](Driver& d) {
    ASSERT_TRUE(d.Click(CRBrowse::kPlaySound));
    EXPECT_FALSE(d.Enabled(CRBrowse::kPlaySound));  // while the list plays
    // Tick returns false once the timer no longer runs, which ends the loop. The limit of 40 is
    // well above the fifteen entries and keeps a timer that never stops from hanging the test.
    for (int i = 0; i < 40 && d.Tick(CRBrowse::kSoundTimer); ++i) {
    }
    EXPECT_TRUE(d.Enabled(CRBrowse::kPlaySound));
    ASSERT_EQ(player.played.size(), 15u);
    EXPECT_EQ(player.played.front(), dir.Path() + "/s1.wav");
    EXPECT_EQ(player.played.back(), dir.Path() + "/s15.wav");

    // A new selection stops a list still playing.
    player.played.clear();
    // The click and the single tick after it account for the two paths expected below; the
    // selection then ends the timer, so the second tick adds nothing.
    ASSERT_TRUE(d.Click(CRBrowse::kPlaySound));
    ASSERT_TRUE(d.Tick(CRBrowse::kSoundTimer));
    ASSERT_TRUE(d.Select(CRBrowse::kFileList, RowOf(d, "p.bmp")));
    EXPECT_FALSE(d.Tick(CRBrowse::kSoundTimer));
    EXPECT_EQ(player.played.size(), 2u);
    // The count was not reset between the two runs, so 1 also shows that the first list, which ran
    // to its end, made no call to Stop.
    EXPECT_EQ(player.stops, 1);
    EXPECT_FALSE(d.Enabled(CRBrowse::kPlaySound));
  });
}

TEST_F(BrowseTest, ListShowsMatchingFilesWithoutCaseOrDotFiles) {
  for (const char* name : {"A.BMP", "b.bmp", "README", ".hidden.bmp", "c.txt"}) WriteText(dir, name, "");
  fs::create_directory(dir.Path() + "/sub");
  runs.Then([&](Driver& d) {
    const auto listed = [&d] {
      std::vector<std::string> names;
      for (int i = 0; i < d.Count(CRBrowse::kFileList); ++i) names.push_back(d.ItemText(CRBrowse::kFileList, i));
      return names;
    };
    // Folders come before files, with the parent first.
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "sub", "A.BMP", "b.bmp"}));
    ASSERT_TRUE(d.Select(CRBrowse::kFilter, 1));
    // The files are sorted without regard to case: by plain byte order README would stand before
    // b.bmp. It also shows that *.* takes a name without a dot, while .hidden.bmp stays out under
    // both filters.
    EXPECT_EQ(listed(), (std::vector<std::string>{"..", "sub", "A.BMP", "b.bmp", "c.txt", "README"}));
    d.Click(IDCANCEL);
  });
  CRBrowse browse;
  browse.BRAddFilter("Bitmaps (*.bmp)", "*.bmp");
  browse.BRAddFilter("All Files (*.*)", "*.*");
  // A path ending in a pattern opens the browser in that folder and does not name a file to
  // choose.
  browse.BRSetFileName((dir.Path() + "/*.bmp").c_str());
  EXPECT_EQ(browse.DoModal(), IDCANCEL);
}

TEST_F(BrowseTest, TheExecutablePatternListsRunnableFiles) {
  // The mode bits alone bring this file into the list; notes has neither them nor a matching
  // ending. Start.DESKTOP is not executable and gets in through the second pattern, matched
  // without case.
  chmod(WriteText(dir, "tool", "#!/bin/sh\n").c_str(), 0755);
  WriteText(dir, "notes", "");
  WriteText(dir, "Start.DESKTOP", "");
  fs::create_directory(dir.Path() + "/bin");
  runs.Then([&](Driver& d) {
    std::vector<std::string> names;
    for (int i = 0; i < d.Count(CRBrowse::kFileList); ++i) names.push_back(d.ItemText(CRBrowse::kFileList, i));
    EXPECT_EQ(names, (std::vector<std::string>{"..", "bin", "Start.DESKTOP", "tool"}));
    d.Click(IDCANCEL);
  });
  CRBrowse browse;
  browse.BRAddFilter("Programs", (std::string(common::kExecutablePattern) + ";*.desktop").c_str());
  browse.BRSetInitialDir(dir.Path().c_str());
  EXPECT_EQ(browse.DoModal(), IDCANCEL);
  // The executable pattern is a marker and not a wildcard for names, so even a file called exactly
  // like it does not match by name.
  EXPECT_FALSE(common::MatchesPatterns(common::kExecutablePattern, common::kExecutablePattern));
}

TEST(BrowsePatterns, MatchWithoutCase) {
  struct Case {
    const char* name;
    const char* patterns;
    bool match;
  };
  // A pattern has to cover the whole name, so a.bmpx fails *.bmp, and one match among several
  // patterns parted by semicolons is enough. The first entry spells out Case so that the type of
  // the list can be deduced.
  for (const Case& c : {Case{"a.BMP", "*.bmp", true}, {"README", "*.*", true}, {"a.rsf", "*.bmp;*.rsf", true},
                        {"a.rsf", "*.bmp", false}, {".hidden", "*.*", false}, {"tree_up.bmp", "*_up.*", true},
                        {"a.bmpx", "*.bmp", false}})
    EXPECT_EQ(common::MatchesPatterns(c.name, c.patterns), c.match) << c.name << " " << c.patterns;
}

TEST(BrowseFilters, ListRefusesAFilterThatWouldFillIt) {
  CRBrowse browse;
  const std::string long120(120, 'd');
  struct Case {
    std::string description, pattern;
    int added;
  };
  // Used bytes: 127, 254, 257; then even an empty pair (257 + 3) would reach 260.
  for (const Case& c : {Case{long120, "*.bmp", 1}, Case{long120, "*.bmp", 1}, Case{"a", "b", 1}, Case{"a", "", 0},
                        Case{"", "", 0}})
    EXPECT_EQ(browse.BRAddFilter(c.description.c_str(), c.pattern.c_str()), c.added) << c.description.size();
  EXPECT_EQ(browse.Current().filters.size(), 3u);  // the earlier ones stay
  // Clearing must also give back the room that was counted as used, or the long filter after it
  // would be refused like the last two.
  browse.BRClearFilters();
  EXPECT_EQ(browse.BRAddFilter(long120.c_str(), "*.bmp"), 1);
}

TEST_F(BrowseTest, SaveAsksBeforeTakingAnExistingFileAndRefusesLongPaths) {
  const std::string existing = WriteText(dir, "old.rwq", "");
  runs.Then([&](Driver& d) {
    EXPECT_EQ(d.Title(), "Save World");
    // The name alone has 274 characters, so it is too long whatever the folder adds. The refusal
    // must leave the dialog open for another try.
    d.Type(CRBrowse::kFileName, std::string(270, 'n') + ".rwq");
    d.Click(IDOK);
    ASSERT_TRUE(d.IsOpen());
    d.Type(CRBrowse::kFileName, "old.rwq");
    // The answer is set before the click because the question is asked, and answered, while OK is
    // being handled. No keeps the dialog open and Yes lets it close.
    seams.prompter.Answer(platform::ui::IDNO);
    d.Click(IDOK);
    ASSERT_TRUE(d.IsOpen());
    seams.prompter.Answer(platform::ui::IDYES);
    d.Click(IDOK);
  });
  CRBrowse browse;
  browse.BRSetTitle("Save World");
  browse.BRSetInitialDir(dir.Path().c_str());
  browse.BRAllowNewFile();
  ASSERT_EQ(browse.DoModal(), IDOK);
  // BRGetPathName is given no size, so the buffer must have room for the longest path the browser
  // accepts.
  char path[262] = "";
  ASSERT_EQ(browse.BRGetPathName(path), 1);
  EXPECT_EQ(std::string(path), existing);
  // One message for the long name, then the same question twice, once for No and once for Yes.
  ASSERT_EQ(seams.prompter.shown.size(), 3u);
  EXPECT_NE(seams.prompter.shown[0].text.find("too long"), std::string::npos);
  EXPECT_NE(seams.prompter.shown[1].text.find("already exists"), std::string::npos);
  EXPECT_EQ(browse.BRGetNewRecentLink(path), 0);
}

// Without BRAllowNewFile a typed name must exist. The refusal shows one message, keeps the dialog
// open and, after Cancel, leaves no path to fetch.
TEST_F(BrowseTest, OpenRefusesAMissingFile) {
  runs.Then([&](Driver& d) {
    d.Type(CRBrowse::kFileName, "missing.bmp");
    d.Click(IDOK);
    EXPECT_TRUE(d.IsOpen());
    ASSERT_EQ(seams.prompter.shown.size(), 1u);
    d.Click(IDCANCEL);
  });
  CRBrowse browse;
  browse.BRSetInitialDir(dir.Path().c_str());
  EXPECT_EQ(browse.DoModal(), IDCANCEL);
  char path[262] = "";
  EXPECT_EQ(browse.BRGetPathName(path), 0);
}

TEST_F(BrowseTest, IsTheDialogLayersFileChooser) {
  const std::string picture = WriteBmp(dir, "a.bmp", 16, 0xFF);
  // While this object lives, ChooseFile opens the browser. The empty seams.files.asked at the end
  // shows that the test's own file chooser was not used instead.
  common::ScopedBrowseChooser browser;
  runs.Then([&](Driver& d) {
    EXPECT_EQ(d.Title(), "Pick a Picture");
    EXPECT_EQ(d.Text(CRBrowse::kFileName), "a.bmp");  // the start is selected
    EXPECT_EQ(d.Count(CRBrowse::kFilter), 1);
    // OK is pressed without touching anything, so the path returned is the initial one.
    d.Click(IDOK);
  });
  platform::ui::FileRequest request;
  request.title = "Pick a Picture";
  request.filters = {{"Bitmaps", "*.bmp"}};
  request.initial = picture;
  request.mustExist = true;
  EXPECT_EQ(platform::ui::ChooseFile(nullptr, request), picture);
  EXPECT_TRUE(seams.files.asked.empty());
}

// The browser starts where it is asked to, also once its window is active and has given the
// keyboard to its first control (the list of places, whose first row is home).
TEST_F(BrowseTest, StartsInTheFolderOfTheFileItIsGivenOnceItsWindowIsActive) {
  const std::string picture = WriteBmp(dir, "a.bmp", 16, 0xFF);
  // A file and its folder are both valid starts and must lead to the same place.
  for (const std::string& start : {picture, dir.Path()}) {
    runs.Then([&](Driver& d) {
      QWidget* window = d.Find(CRBrowse::kPlaces)->window();
      window->activateWindow();
      // Activation arrives through the event loop and may take several passes. The count is
      // bounded in case the platform never activates the window; the extra pass below lets the
      // change of focus take effect.
      for (int i = 0; i < 5 && !window->isActiveWindow(); ++i) QApplication::processEvents();
      QApplication::processEvents();
      EXPECT_EQ(d.Text(CRBrowse::kFolder), dir.Path()) << start;
      // A place the user picks is still gone to.
      ASSERT_TRUE(d.Select(CRBrowse::kPlaces, 0));
      EXPECT_EQ(d.Text(CRBrowse::kFolder), QDir::homePath().toStdString());
      d.Click(IDCANCEL);
    });
    CRBrowse browse;
    browse.BRSetFileName(start.c_str());
    browse.DoModal();
  }
}

// The browser writes nothing into the user's home: no recently-used list, no settings.
TEST_F(BrowseTest, LeavesNoNewFileInHome) {
  pktest::TempDir home;
  // Copied into a string at once, because the pointer from getenv may no longer be valid after
  // setenv changes the variable.
  const std::string savedHome = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", home.Path().c_str(), 1);
  // These variables take precedence over HOME. Unset, their defaults fall under the temporary
  // home, where a stray file would be found.
  for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) unsetenv(v);
  previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  WriteText(dir, "l.rsl", "/usr/share/sounds/alsa/Front_Center.wav\r\n");
  runs.Then([&](Driver& d) {
    // sq.rsf.bmp is not written here by name; it comes with the square shape. Picture, shape and
    // sound list are each previewed in turn, so each has its chance to leave something behind.
    for (const char* name : {"sq.rsf.bmp", "sq.rsf", "l.rsl"}) ASSERT_TRUE(d.Select(CRBrowse::kFileList, RowOf(d, name)));
    d.Click(CRBrowse::kPlaySound);
    d.Click(IDOK);
  });
  CRBrowse browse;
  browse.BRSetInitialDir(dir.Path().c_str());
  EXPECT_EQ(browse.DoModal(), IDOK);
  setenv("HOME", savedHome.c_str(), 1);
  std::vector<std::string> made;
  for (const auto& entry : fs::recursive_directory_iterator(home.Path())) made.push_back(entry.path());
  // The message is built only when the check fails, and then made has a first element.
  EXPECT_TRUE(made.empty()) << made.front();
}

}  // namespace
