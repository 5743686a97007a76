// The helpers that the recording calls start, over a real channel: the film settings helper is
// handed the current film settings, the end of an input recording asks where to keep it, and a
// playback asks which recording to play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine.h"
#include "helperstate.h"
#include "linkbox/linkbox.h"
#include "platform/sys/desktop.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "worldhost/display.h"
#include "worldhost/filmsettings.h"
#include "worldhost/recording.h"
#include "worldhost/tick.h"
#include "worldhost/wizards.h"
#include "worlddata.h"

namespace fs = std::filesystem;

namespace {

class RecordingRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    name = "worldhost-recording-" + std::to_string(getpid());
    ASSERT_EQ(SMOpen(name.c_str()), 1);
    ASSERT_EQ(SMReserveMaster(), 1);
    SMFreeAllSlots();
    WHHelpers().requests.clear();
    for (const char* program : {"pickpanel", "storepanel", "filmprefs"}) {
      const fs::path path = whtest::Home() / "bin" / program;
      whtest::WriteFile(path, "#!/bin/sh\nexit 0\n");
      chmod(path.c_str(), 0755);
    }
    engine = std::make_unique<whtest::RunningEngine>(64, 48, "Mock");
    ASSERT_EQ(engine->Start(), 1);
    ASSERT_EQ(engine->Load(whtest::DefaultWorld()), 1);
  }
  void TearDown() override {
    engine.reset();
    WHHelpers().requests.clear();
    SMReleaseMaster();
    SMClose();
  }
  // The task word and record of the request posted last.
  std::string LastTask() const { return WHHelpers().requests.empty() ? "" : WHHelpers().requests.back().task; }
  CItemProp LastRecord() const {
    CItemProp record;
    record.IPInitialise();
    if (!WHHelpers().requests.empty()) FFLoadItemProp(WHHelpers().requests.back().file.c_str(), &record);
    return record;
  }

  std::string name;
  std::unique_ptr<whtest::RunningEngine> engine;
};

TEST_F(RecordingRequests, TheFilmSettingsHelperIsHandedTheCurrentSettings) {
  CRAVISettings& s = RAPAVISettings();
  s.AVSetDefaults(640, 480);
  std::snprintf(s.fileName, sizeof s.fileName, "/films/walk.avi");
  s.frameLimit = 11, s.recordWidth = 12, s.recordHeight = 13, s.tickInterval = 14, s.sourceWidth = 15;
  s.sourceHeight = 16, s.framesPerFile = 17, s.skipValue = 18, s.lastValue = 19, s.dropCachedOptions = 1;
  s.recordingBackground = 1;
  ASSERT_EQ(RAPStartAVIRecording(), 1);
  ASSERT_EQ(LastTask(), "AVIFILMDIALOG");
  const CItemProp r = LastRecord();
  EXPECT_STREQ(r.target, "/films/walk.avi");
  const int fields[] = {r.shapeType, r.wtp, r.tileAcross, r.forceReload, r.worldDynamicLight, r.nsi,
                        r.function, r.footprintDetail, r.runWhileAway, r.decalOrLight, r.streamInterface};
  const int expected[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 1};
  for (size_t i = 0; i < std::size(fields); ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;
}

TEST_F(RecordingRequests, EndingARecordingAsksWhereToKeepItAndPlaybackWhatToPlay) {
  ASSERT_EQ(RAPStartRecordInput(), 1);
  RAPUserInput(1, 0);
  ASSERT_EQ(RAPEndRecordInput(), 1);
  EXPECT_EQ(LastTask(), "RECORDDIALOG");
  EXPECT_EQ(fs::path(LastRecord().target).filename(), "InputRecording1.rkp");

  ASSERT_EQ(RAPPlayBack(), 1);
  EXPECT_EQ(LastTask(), "PLABAKDIALOG");
  EXPECT_EQ(WHState().inputItem, WHState().user);
  WHState().inputItem = nullptr;
}

// The names offered for files the user makes lie in the user's own folders, which the user can
// write, and never in the install, which users cannot write and where root's files would stop the
// package's removal.
TEST_F(RecordingRequests, OfferedNamesLieInTheUsersFoldersNotTheInstall) {
  using platform::sys::ShellFolder;
  RAPAVISettings().fileName[0] = '\0';  // no film named yet
  const struct {
    const char* task;
    int (*request)();
    ShellFolder folder;
    const char* name;
  } cases[] = {
      {"AVIFILMDIALOG", RAPStartAVIRecording, ShellFolder::Films, "FilmFootage.avi"},
      {"GROUPDIALOG", WIZExportGroup, ShellFolder::Documents, "Group1.riq"},
      {"RECORDDIALOG",
       [] {
         RAPStartRecordInput();
         RAPUserInput(1, 0);
         return RAPEndRecordInput();
       },
       ShellFolder::Documents, "InputRecording1.rkp"},
      {"PLABAKDIALOG", [] { return RAPPlayBack(); }, ShellFolder::Documents, "InputRecording1.rkp"},
      // The default world lies in the install: saved as a world of the user's, under its name.
      {"SAVEDIALOG", WIZFileSaveAs, ShellFolder::Documents, "desktop480.rwq"},
      {"SAVEDIALOG",
       [] {
         WHState().display->RDSetRWQFile("");  // no name yet
         return WIZFileSaveAs();
       },
       ShellFolder::Documents, "World1.rwq"},
      {"SAVEDIALOG",
       [] {
         WHState().display->RDSetRWQFile((whtest::Home() / "worlds" / "notes.txt").c_str());
         return WIZFileSaveAs();
       },
       ShellFolder::Documents, "World1.rwq"},
      // A world marked read-only is saved as a world of the user's, under its name.
      {"SAVEDIALOG",
       [] {
         const fs::path locked = whtest::FreshFolder("offerlocked") / "locked.rwq";
         std::ofstream(locked) << "a world";
         fs::permissions(locked, fs::perms::owner_read);
         WHState().display->RDSetRWQFile(locked.c_str());
         return WIZFileSaveAs();
       },
       ShellFolder::Documents, "locked.rwq"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.task);
    ASSERT_EQ(c.request(), 1);
    ASSERT_EQ(LastTask(), c.task);
    const fs::path offered = LastRecord().target;
    EXPECT_EQ(offered, fs::path(platform::sys::ShellFolderPath(c.folder)) / c.name);
    EXPECT_FALSE(WHIsInInstall(offered)) << offered;
  }
  WHState().inputItem = nullptr;

  // A world of the user's own is offered where it is.
  const fs::path own = whtest::FreshFolder("own-world") / "castle.rwq";
  WHState().display->RDSetRWQFile(own.c_str());
  ASSERT_EQ(WIZFileSaveAs(), 1);
  EXPECT_EQ(fs::path(LastRecord().target), own);
}

}  // namespace
