// Film recording through the engine: starting a film from the settings, the ways a film ends (the
// host stops it, the driver reaches the frame limit in a tick, a saved image or a repaint), the
// statements' AVISTART and AVISTOP with the folders their films may go to, and one film recorded
// by the real OpenGL driver while the default world ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands.h"
#include "engine.h"
#include "film.h"
#include "report.h"
#include "platform/sys/desktop.h"
#include "support/enginehome.h"
#include "support/enginescope.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "worldhost/display.h"
#include "worldhost/filmsettings.h"
#include "worldhost/hosttable.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/tick.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecordingOrdinal = 40;
constexpr int kRecordDataOrdinal = 41;
constexpr unsigned kHostInterval = 57, kFilmInterval = 200;

int Notices(const CRHeadlessHost& host) {
  int count = 0;
  for (const auto& started : host.StartedPrograms())
    if (!started.argv.empty() && fs::path(started.argv[0]).filename() == "noticebox") ++count;
  return count;
}

class Film : public ::testing::Test {
 protected:
  Film() {
    RAPAVISettings().AVSetDefaults(640, 480);
    display.RDSetOnTimerStatus(kHostInterval);
    world.WOSetActionMode(RAP_MODE_NORMAL);
  }

  // As the settings helper's answer starts a film: background running on while recording (off
  // before), the film's tick interval (the host's before).
  void StartAsTheSettingsAnswerDoes() {
    CRAVISettings& settings = RAPAVISettings();
    settings.savedBackground = RAPIsBackgroundRunning();
    settings.savedTickInterval = static_cast<int>(display.RDGetOnTimerStatus());
    WHSetBackgroundRunning(1);
    display.RDSetOnTimerStatus(kFilmInterval);
    world.WOSetActionMode(RAP_MODE_RECORD_FILM);
    ASSERT_EQ(RAPStartAVIFromSettings("film", 3, kFilmInterval, 100, 80, 200, 160, 10, 0, 1), 1);
  }

  whtest::WorldFixture fx;
  CRWorld& world = fx.World();
  CRDisplay& display = fx.Scope().Display();
  CRHeadlessHost& host = fx.Scope().Host();
};

TEST(FilmStart, WithoutADriverNothingStarts) {
  whtest::EngineScope scope;
  EXPECT_EQ(RAPStartAVIFromSettings("film", 3, 0, 100, 80, 200, 160, 10, 0, 1), 0);
  EXPECT_EQ(RAPIsAVIRecording(), 0);
  EXPECT_EQ(RAPStopAVIRecording(), 1);
  EXPECT_EQ(RAPStartAVIRecording(), 1);
  EXPECT_TRUE(scope.Host().StartedPrograms().empty());  // no settings helper without a driver
}

TEST_F(Film, TheSourceIsCutToTheScreenAndTheSettingsAreKept) {
  const RHHostTable& table = RHGetHostTable();
  int width = 0, height = 0, depth = 0;
  ASSERT_EQ(table.screenMode(table.context, &width, &height, &depth), 1);
  ASSERT_EQ(RAPStartAVIFromSettings("clip", 3, 40, 100, 80, width + 1, height + 500, 10, 2, 1), 1);
  const std::string expected = "clip 3 100 80 " + std::to_string(width) + " " + std::to_string(height) + " 10 2 1";
  EXPECT_EQ(fx.Driver().CallsOf(kRecordDataOrdinal).back(), expected);
  EXPECT_EQ(fx.Driver().CallsOf(kRecordingOrdinal).back(), "1");
  EXPECT_EQ(RAPIsAVIRecording(), 1);
  const CRAVISettings& kept = RAPAVISettings();
  EXPECT_STREQ(kept.fileName, "clip");
  EXPECT_EQ(kept.sourceWidth, width);
  EXPECT_EQ(kept.tickInterval, 40);
  EXPECT_EQ(kept.skipValue, 2);

  // A driver that refuses the settings starts nothing.
  fx.Driver().State().failOrdinal = kRecordDataOrdinal;
  RAPStopAVIRecording();
  EXPECT_EQ(RAPStartAVIFromSettings("clip", 3, 40, 100, 80, 10, 10, 10, 2, 1), 0);
  EXPECT_EQ(RAPIsAVIRecording(), 0);
}

TEST_F(Film, EveryEndOfAFilmPutsTheModesAndTheTimerBack) {
  struct Case {
    const char* how;
    int (*end)(CRWorld& world);
  } cases[] = {
      {"stopped by the host", [](CRWorld&) { return RAPStopAVIRecording(); }},
      {"frame limit in a tick", [](CRWorld&) { return RAPRunWorld(); }},
      {"frame limit in a saved image", [](CRWorld& w) { return w.WOSaveImage("shot.bmp", 0); }},
      {"frame limit in a repaint",
       [](CRWorld& w) {
         WHState().display->RDSetReadyForDrawing(1);
         return w.WORedraw();
       }},
  };
  for (const Case& c : cases) {
    StartAsTheSettingsAnswerDoes();
    fx.Driver().State().renderResult = WH_FILM_ENDED;
    const int notices = Notices(host);
    EXPECT_EQ(c.end(world), 1) << c.how;
    EXPECT_EQ(RAPIsAVIRecording(), 0) << c.how;
    EXPECT_EQ(world.WOIsActionMode(RAP_MODE_NORMAL), 1) << c.how;
    EXPECT_EQ(RAPIsBackgroundRunning(), 0) << c.how;
    EXPECT_EQ(display.RDGetOnTimerStatus(), kHostInterval) << c.how;
    EXPECT_EQ(Notices(host), notices + 1) << c.how;
    fx.Driver().State().renderResult = 1;
  }
  const auto calls = fx.Driver().CallsOf(kRecordingOrdinal);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "0"), 1);  // the host's stop reached the driver
}

TEST_F(Film, ASplitOrAStopWithoutAFilmChangesNothing) {
  StartAsTheSettingsAnswerDoes();
  fx.Driver().State().renderResult = WH_FILM_SPLIT;
  EXPECT_EQ(RAPRunWorld(), 1);
  EXPECT_EQ(RAPIsAVIRecording(), 1);
  EXPECT_EQ(display.RDGetOnTimerStatus(), kFilmInterval);
  fx.Driver().State().renderResult = 1;
  ASSERT_EQ(RAPStopAVIRecording(), 1);

  // A statement's AVISTOP without a film: the driver is asked, nothing else happens.
  WHSetBackgroundRunning(1);
  display.RDSetOnTimerStatus(kFilmInterval);
  const int notices = Notices(host);
  fx.Driver().Clear();
  fx.Run(fx.Room(0), fx.User(), CMD_AVISTOP, -1.0f);
  EXPECT_EQ(fx.Driver().CallsOf(kRecordingOrdinal), std::vector<std::string>{"0"});
  EXPECT_EQ(RAPIsBackgroundRunning(), 1);
  EXPECT_EQ(display.RDGetOnTimerStatus(), kFilmInterval);
  EXPECT_EQ(Notices(host), notices);
}

// Where a statement's films may go: the world's folder, or the user's film folder when the world's
// folder cannot be written; nowhere else.
TEST_F(Film, StatementFilmsStayInTheWorldsFolderOrTheFilmFolder) {
  const fs::path root = whtest::FreshFolder("film-places");
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  const fs::path world = root / "world";
  fs::create_directories(world / "sub");
  fs::create_symlink("/etc", world / "outside");
  const fs::path films = platform::sys::ShellFolderPath(platform::sys::ShellFolder::Films);
  ASSERT_FALSE(films.empty());
  const std::string filmsText = fs::weakly_canonical(films).string();
  const std::string worldText = fs::weakly_canonical(world).string();

  struct Case {
    std::string worldFile, name, path;  // path "" refused
  } cases[] = {
      {(world / "w.rwq").string(), "clip.avi", worldText + "/clip.avi"},
      {(world / "w.rwq").string(), "sub\\clip.avi", worldText + "/sub/clip.avi"},
      {(world / "w.rwq").string(), "sub/../clip.avi", worldText + "/clip.avi"},
      {(world / "w.rwq").string(), "../clip.avi", ""},
      {(world / "w.rwq").string(), "outside/clip.avi", ""},
      {(world / "w.rwq").string(), "/tmp/clip.avi", ""},
      {(world / "w.rwq").string(), filmsText + "/clip.avi", filmsText + "/clip.avi"},
      {(world / "w.rwq").string(), "sub/..", ""},
      {(world / "w.rwq").string(), "", ""},
      {"/gone/w.rwq", "clip.avi", filmsText + "/clip.avi"},  // a world folder that cannot take it
      {"/gone/w.rwq", "../clip.avi", ""},
      {"", "clip.avi", filmsText + "/clip.avi"},
  };
  for (const Case& c : cases) {
    display.RDSetRWQFile(c.worldFile.c_str());
    EXPECT_EQ(WHStatementFilmPath(c.name), c.path) << c.worldFile << " " << c.name;
  }
  unsetenv("XDG_DATA_HOME");
}

TEST_F(Film, AStatementFilmOfTheExternalCommandsRangeReplacesOnlyAnOldFilm) {
  const fs::path world = whtest::FreshFolder("film-statement");
  display.RDSetRWQFile((world / "w.rwq").c_str());
  display.RDSetOXELCommand("wave");
  display.RDSetAVIFrameStart(100);
  display.RDSetAVIFrameLength(50);
  const fs::path film = fs::weakly_canonical(world) / "take_wave_100.avi";
  whtest::WriteFile(film, std::string("RIFF\x10\0\0\0AVI LIST", 16));
  fx.Run(fx.Room(0), fx.User(), CMD_AVISTART, 25.0f, "take");
  const CRAVISettings& s = RAPAVISettings();
  const std::string expected = film.string() + " 25 " + std::to_string(s.recordWidth) + " " +
                               std::to_string(s.recordHeight) + " " + std::to_string(s.sourceWidth) + " " +
                               std::to_string(s.sourceHeight) + " 50 100 1";
  EXPECT_EQ(fx.Driver().CallsOf(kRecordDataOrdinal).back(), expected);
  EXPECT_FALSE(fs::exists(film));  // the driver makes it anew
  EXPECT_EQ(RAPIsAVIRecording(), 1);
  fx.Run(fx.Room(0), fx.User(), CMD_AVISTART, 25.0f, "again");  // one film at a time
  EXPECT_EQ(fx.Driver().CallsOf(kRecordDataOrdinal).size(), 1u);
  RAPStopAVIRecording();

  // Anything else of that name stays; a film outside the folders is refused.
  whtest::WriteFile(film, "notes");
  fx.Run(fx.Room(0), fx.User(), CMD_AVISTART, 25.0f, "take");
  EXPECT_EQ(whtest::ReadFile(film), "notes");
  RAPStopAVIRecording();
  fx.Driver().Clear();
  fx.Run(fx.Room(0), fx.User(), CMD_AVISTART, 25.0f, "../take");
  EXPECT_TRUE(fx.Driver().CallsOf(kRecordDataOrdinal).empty());
  EXPECT_EQ(fx.Scope().InfoMessage(), static_cast<unsigned>(WH_MSG_FILM_REFUSED));
  RAPStopAVIRecording();
}

// The real driver films the default world: the tick that gets 480 ends the recording, and the
// film has been written.
TEST(FilmInTheTick, TheDefaultWorldIsFilmedUntilTheFrameLimit) {
  whtest::RunningEngine engine;
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const fs::path folder = whtest::FreshFolder("film-tick");
  ASSERT_EQ(RAPStartAVIFromSettings((folder / "walk").c_str(), 3, 0, 80, 60, 160, 120, 0, 0, 1), 1);
  int ticks = 0;
  while (RAPIsAVIRecording() && ticks < 10) {
    ASSERT_EQ(RAPRunWorld(), 1);
    ++ticks;
  }
  EXPECT_EQ(RAPIsAVIRecording(), 0);
  EXPECT_EQ(RAPIsActionMode(RAP_MODE_NORMAL), 1);
  EXPECT_LE(ticks, 4);
  EXPECT_GT(fs::file_size(folder / "walk_0000.avi"), 0u);
}

}  // namespace
