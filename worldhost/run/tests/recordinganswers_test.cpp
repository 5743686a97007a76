// The answers of the helpers that the recording calls start: the film settings start a film in
// film mode and its end puts everything back; the recording save answer keeps the last input
// recording once; the playback answer plays the chosen recording.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "answers.h"
#include "avirec/filmoptions.h"
#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/recordedinput.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "film.h"
#include "helperstate.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "report.h"
#include "support/enginehome.h"
#include "support/worldfixture.h"
#include "worldhost/display.h"
#include "worldhost/filmsettings.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/tick.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRecordDataOrdinal = 41;
constexpr unsigned kHostInterval = 57;

class RecordingAnswers : public ::testing::Test {
 protected:
  RecordingAnswers() {
    RAPAVISettings().AVSetDefaults(640, 480);
    display.RDSetOnTimerStatus(kHostInterval);
    fx.User()->shown = 0;  // keeps its input for reading
  }
  ~RecordingAnswers() override { WHState().inputItem = nullptr; }

  // The helper's answer: the request file rewritten with record, applied under task.
  int Apply(const char* task, CItemProp& record) {
    const std::string file = (folder / "answer.tmp").string();
    fs::remove(file);  // the record library appends to a file that is there
    FFSaveItemProp(file.c_str(), &record);
    WHHelperRequest request;
    request.file = file;
    request.task = task;
    return WHApplyAnswer(request);
  }
  static CItemProp Record(const std::string& target) {
    CItemProp record;
    record.IPInitialise();
    RUSafeStrncpy(record.target, target.c_str(), RU_MAX_PATH);
    return record;
  }

  whtest::WorldFixture fx;
  CRDisplay& display = fx.Scope().Display();
  fs::path folder = whtest::FreshFolder("recording-answers");
};

TEST_F(RecordingAnswers, TheFilmSettingsStartAFilmInFilmModeAndItsEndPutsAllBack) {
  const fs::path film = folder / "take.avi";
  whtest::WriteFile(film, std::string("RIFF\x10\0\0\0AVI LIST", 16));  // an old film of that name
  ASSERT_EQ(AVIStoreOptions(AVI_CODEC_MJPEG), 1);
  CItemProp answer = Record(film.string());
  answer.shapeType = 3;      // frame limit
  answer.forceReload = 150;  // tick interval while filming
  answer.wtp = 80;
  answer.tileAcross = 60;
  answer.worldDynamicLight = 64;
  answer.nsi = 48;
  answer.function = 10;  // frames per file
  answer.footprintDetail = 0;
  answer.runWhileAway = 1;
  answer.decalOrLight = 1;     // forget the stored film options
  answer.streamInterface = 1;  // background running while filming
  const std::string journey = whtest::WriteFile(folder / "journey.rvc", "ON select MOVE AUTOLEVEL\r\n");
  RUSafeStrncpy(answer.statementFile, journey.c_str(), RU_MAX_PATH);

  ASSERT_EQ(Apply("AVIFILMDIALOG", answer), 1);
  EXPECT_NE(fx.User()->statements, nullptr);  // the film's journey drives the user
  EXPECT_FALSE(fs::exists(film));
  EXPECT_EQ(fx.Driver().CallsOf(kRecordDataOrdinal).back(), film.string() + " 3 80 60 64 48 10 0 1");
  EXPECT_EQ(RAPIsAVIRecording(), 1);
  EXPECT_EQ(RAPIsActionMode(RAP_MODE_RECORD_FILM), 1);
  EXPECT_EQ(RAPIsBackgroundRunning(), 1);
  EXPECT_EQ(display.RDGetOnTimerStatus(), 150u);
  int codec = -1;
  EXPECT_EQ(AVIReadStoredOptions(&codec), 0);

  fx.Driver().State().renderResult = WH_FILM_ENDED;
  ASSERT_EQ(RAPRunWorld(), 1);
  EXPECT_EQ(fx.User()->statements, nullptr);
  EXPECT_EQ(RAPIsActionMode(RAP_MODE_NORMAL), 1);
  EXPECT_EQ(RAPIsBackgroundRunning(), 0);
  EXPECT_EQ(display.RDGetOnTimerStatus(), kHostInterval);
}

// A film the driver refuses, or one that ends as it starts (the first film of a driver's life,
// whose first frame is written at its start, in a folder the user cannot write): no film mode is
// left behind, and the timer runs at the host's interval again.
TEST_F(RecordingAnswers, AFilmThatCannotStartLeavesNoFilmModeAndNoOtherFileIsDeleted) {
  const struct {
    const char* what;
    int failOrdinal, recordingResult;
  } cases[] = {{"settings refused", kRecordDataOrdinal, 1}, {"ended as it started", 0, WH_FILM_ENDED}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path notes = folder / "notes.avi";
    whtest::WriteFile(notes, "my notes");
    fx.Driver().State().failOrdinal = c.failOrdinal;
    fx.Driver().State().recordingResult = c.recordingResult;
    CItemProp answer = Record(notes.string());
    answer.forceReload = 150;
    answer.streamInterface = 1;
    EXPECT_EQ(Apply("AVIFILMDIALOG", answer), 2);
    EXPECT_EQ(whtest::ReadFile(notes), "my notes");
    EXPECT_EQ(RAPIsAVIRecording(), 0);
    EXPECT_EQ(RAPIsActionMode(RAP_MODE_NORMAL), 1);
    EXPECT_EQ(RAPIsBackgroundRunning(), 0);
    EXPECT_EQ(display.RDGetOnTimerStatus(), kHostInterval);
  }
}

TEST_F(RecordingAnswers, TheLastRecordingIsKeptOnceAndPlaysBackFromTheChosenFile) {
  ASSERT_EQ(RAPStartRecordInput(), 1);
  RAPUserInput(CMD_FORWARD, 0);
  char temp[RU_MAX_PATH + 1] = "";
  fx.User()->inputRecorder->IRGetFileName(temp);
  ASSERT_EQ(RAPEndRecordInput(), 1);

  const fs::path kept = folder / "walk.rkp";
  whtest::WriteFile(kept, "an older recording");
  CItemProp answer = Record(kept.string());
  ASSERT_EQ(Apply("RECORDDIALOG", answer), 1);
  EXPECT_NE(whtest::ReadFile(kept).find("[CM]"), std::string::npos);
  EXPECT_FALSE(fs::exists(temp));
  // The recording was handed out: a second answer keeps the file as it is.
  whtest::WriteFile(kept.string() + ".copy", whtest::ReadFile(kept));
  EXPECT_EQ(Apply("RECORDDIALOG", answer), 2);
  EXPECT_EQ(whtest::ReadFile(kept), whtest::ReadFile(kept.string() + ".copy"));

  ASSERT_EQ(RAPPlayBack(), 1);
  EXPECT_EQ(WHState().inputItem, fx.User());
  // A chosen recording that cannot be read plays nothing, not even for a tick.
  CItemProp missing = Record((folder / "gone.rkp").string());
  EXPECT_EQ(Apply("PLABAKDIALOG", missing), 2);
  EXPECT_EQ(RAPIsPlaybackInput(), 0);

  ASSERT_EQ(Apply("PLABAKDIALOG", answer), 1);
  EXPECT_EQ(RAPIsPlaybackInput(), 1);
  // The starting entry, then the walk: the tick that feeds the last entry ends the playback.
  EXPECT_EQ(RAPCheckForInputPlayback(), 1);
  EXPECT_EQ(RAPIsPlaybackInput(), 1);
  EXPECT_EQ(RAPCheckForInputPlayback(), 0);
  EXPECT_EQ(RAPIsPlaybackInput(), 0);
  int code = 0;
  float magnitude = 0;
  ASSERT_EQ(fx.User()->inputQueue->FIPopFIFOCommand(&code, &magnitude), 1);
  EXPECT_EQ(code, CMD_FORWARD);
}

}  // namespace
