// The CD plug-in's commands on drives of the test's own, and its operations as the host sees them.
#include "discplugin.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "corekit/streamplugin.h"

namespace disc {
namespace {

using platform::media::CdDrive;

// What a FakeDrive in each state manages: Absent does not open; NoDisc opens and works its door
// but plays nothing; Track1 and LastTrack hold a disc and begin on track 1 or 3; Failing opens and
// refuses every action after that except closing.
enum class Disc { Absent, NoDisc, Track1, LastTrack, Failing };
constexpr int kTracks = 3;

// A drive in a given state that notes every action asked of it.
class FakeDrive final : public CdDrive {
 public:
  // The log belongs to the caller and must outlive the drive, which still writes to it when it is
  // closed.
  FakeDrive(Disc state, std::vector<std::string>* log) : state(state), log(log) {}
  bool Open() override { return Note("open", state != Disc::Absent); }
  void Close() override { Note("close", true); }
  bool Play() override { return Note("play", HasDisc()); }
  bool Stop() override { return Note("stop", HasDisc()); }
  bool Pause() override { return Note("pause", HasDisc()); }
  bool PlayTrack(int t) override {
    // A refused track leaves the current one unchanged: after a failed request for track 4 the
    // drive is still on 3, so the previous track is 2.
    const bool ok = HasDisc() && t >= 1 && t <= kTracks;
    if (ok) track = t;
    return Note("track " + std::to_string(t), ok);
  }
  // Not logged, so the expected actions of a track command show only the track it asked for.
  bool CurrentTrack(int* t) override {
    *t = track;
    return HasDisc();
  }
  bool Eject() override { return Note("eject", state != Disc::Failing); }
  bool CloseDoor() override { return Note("close door", state != Disc::Failing); }

 private:
  bool HasDisc() const { return state == Disc::Track1 || state == Disc::LastTrack; }
  bool Note(const std::string& what, bool ok) {
    log->push_back(what + (ok ? "" : " failed"));
    return ok;
  }
  Disc state;
  std::vector<std::string>* log;
  // Declared after state because its initial value reads it, and members are initialised in the
  // order of declaration.
  int track = state == Disc::LastTrack ? kTracks : 1;
};

// Puts fake drives behind the operation table and holds one RSIInitialise open for the length of
// each test. The plug-in's state outlives a test, so TearDown has to give back both the drives and
// the maker.
class DiscPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    ops_ = OperationTable();
    // Runs when a command first needs a drive, not here, so a test may still change state_ before
    // that. made_ records the index asked for.
    SetDriveMaker([this](int index) {
      made_.push_back(index);
      return std::make_unique<FakeDrive>(state_, &log_);
    });
    ASSERT_EQ(ops_->RSIInitialise("/install/plugins/disc_rsi.dll"), 1);
  }
  void TearDown() override {
    // Terminating comes first: it closes the drives still taken, which write to log_, while the
    // fixture exists. Then the maker, which holds a pointer to the fixture, is dropped.
    ops_->RSITerminate();
    SetDriveMaker(nullptr);
  }

  const RSIOperationTable* ops_ = nullptr;
  Disc state_ = Disc::Track1;
  std::vector<std::string> log_;
  std::vector<int> made_;
};

// One command with the answer it must give and the exact drive calls it must cause; an empty list
// means that the drive is not touched.
struct Step {
  int command;
  int result;
  std::vector<std::string> actions;
};

struct Case {
  const char* what;
  Disc state;
  std::vector<Step> steps;
};

// Runs each case's steps in order on one channel, so a step depends on whether the steps before it
// left the drive taken. "open" in a list marks a step that took the drive afresh.
TEST_F(DiscPlugin, CommandsOnEveryKindOfDrive) {
  const Case cases[] = {
      {"no drive", Disc::Absent,
       {{kStart, 0, {"open failed"}}, {kNextTrack, 0, {}}, {kEject, 0, {"open failed"}}}},
      {"no disc", Disc::NoDisc,
       {{kNextTrack, 0, {}},
        {kStart, 0, {"open", "play failed", "close"}},
        {kPreviousTrack, 0, {}},  // the failed start closed the drive
        {kEject, 1, {"open", "eject"}},
        {kUnEject, 1, {"close door"}}}},
      {"first track", Disc::Track1,
       {{kNextTrack, 0, {}},  // not taken yet
        {kStart, 1, {"open", "play"}},
        {kPreviousTrack, 1, {"track 1"}},  // the first track plays from its start again
        {kNextTrack, 1, {"track 2"}},
        {kPause, 1, {"pause"}},
        {kReleasePause, 1, {"play"}},
        {kStop, 1, {"stop"}}}},
      {"last track", Disc::LastTrack,
       {{kStop, 1, {"open", "stop"}},
        {kNextTrack, 0, {"track 4 failed"}},  // no track after the last; the drive stays taken
        {kPreviousTrack, 1, {"track 2"}}}},
      {"failing drive", Disc::Failing,
       {{kStart, 0, {"open", "play failed", "close"}},
        {kEject, 0, {"open", "eject failed", "close"}},
        {kNextTrack, 0, {}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    state_ = c.state;
    // Brings the host count from 1 to 0, which closes the channel. Without it the "no disc" case,
    // which ends with its drive taken, would hand that drive to the "first track" case, whose
    // opening step expects none.
    ops_->RSITerminate();  // every channel closed again
    ASSERT_EQ(ops_->RSIInitialise("/install/plugins/disc_rsi.dll"), 1);
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.command);
      // Drops the entries of the step before, and the "close" that the terminate above may have
      // logged.
      log_.clear();
      EXPECT_EQ(ops_->RSIDoCommand(2, step.command), step.result);
      EXPECT_EQ(log_, step.actions);
    }
  }
  for (int index : made_) EXPECT_EQ(index, 2);  // channel k is drive k
}

// Channels run from 0 to 3 and commands from 0 to 7, so 4 and 8 are the first values past the end.
// Empty logs show that the range check comes before a drive is made.
TEST_F(DiscPlugin, UnknownCommandsAndChannelsTouchNoDrive) {
  for (auto [channel, command] : {std::pair{0, 8}, {0, -1}, {0, INT_MAX}, {-1, 0}, {4, 0},
                                  {INT_MIN, 6}})
    EXPECT_EQ(ops_->RSIDoCommand(channel, command), 0) << channel << " " << command;
  EXPECT_TRUE(made_.empty());
  EXPECT_TRUE(log_.empty());
}

// Follows the host count: 1 from SetUp, 2 with the second host, 1 when it leaves, and 0 at the
// last terminate, which closes the drives of channels 0 and 3.
TEST_F(DiscPlugin, LastTerminateReleasesTheDrives) {
  ASSERT_EQ(ops_->RSIDoCommand(0, kStart), 1);
  ASSERT_EQ(ops_->RSIDoCommand(3, kStart), 1);
  // A second host comes and goes: the drives stay taken.
  ASSERT_EQ(ops_->RSIInitialise("/install/plugins/disc_rsi.dll"), 1);
  ops_->RSITerminate();
  log_.clear();
  EXPECT_EQ(ops_->RSIDoCommand(0, kNextTrack), 1);
  // No "open" before the track: channel 0 still has the drive it took at the start.
  EXPECT_EQ(log_, (std::vector<std::string>{"track 2"}));
  log_.clear();
  ops_->RSITerminate();
  EXPECT_EQ(log_, (std::vector<std::string>{"close", "close"}));
  // Takes the count back to 1 for the RSITerminate in TearDown.
  ASSERT_EQ(ops_->RSIInitialise("/install/plugins/disc_rsi.dll"), 1);
}

// The plug-in itself, loaded by the host from the build's plugins folder, on this machine's
// drives (usually none).
TEST(DiscPluginFile, AnswersTheContractAsACdPlayer) {
  // The name has to be set before loading, and the path of the loaded file is then passed to the
  // plug-in as its own.
  CRPlugin plugin;
  plugin.PUInitialise();
  plugin.PUSetDllName("disc_rsi.dll");
  ASSERT_EQ(plugin.PULoadDLL(), 1);
  char own[RSI_TEXT_SIZE];
  ASSERT_EQ(plugin.PUGetLoadedPath(own), 1);
  ASSERT_EQ(plugin.PU_RSIInitialise(own), 1);
  char text[RSI_TEXT_SIZE], other[RSI_TEXT_SIZE];
  ASSERT_EQ(plugin.PU_RSIGetRSIVersion(text), 1);
  EXPECT_STREQ(text, "RSI 1.4.444");
  ASSERT_EQ(plugin.PU_RSIGetDescription(text), 1);
  EXPECT_STREQ(text, "CD Player plugin for TALVO");

  int id = -1;
  std::vector<std::pair<int, std::string>> seen;
  // Ids count from 0 while the names count from 1.
  for (int more = plugin.PU_RSIGetFirstChannel(&id, text); more;
       more = plugin.PU_RSIGetNextChannel(&id, text))
    seen.emplace_back(id, text);
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{{0, "CD player 1"},
                                                             {1, "CD player 2"},
                                                             {2, "CD player 3"},
                                                             {3, "CD player 4"}}));
  EXPECT_EQ(plugin.PU_RSIGetNextChannel(&id, text), 0);  // stays ended

  seen.clear();
  for (int more = plugin.PU_RSIGetFirstCommand(1, &id, text); more;
       more = plugin.PU_RSIGetNextCommand(1, &id, text))
    seen.emplace_back(id, text);
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(seen[0], (std::pair<int, std::string>{0, "start"}));
  EXPECT_EQ(seen[7], (std::pair<int, std::string>{7, "un-eject CD"}));
  EXPECT_EQ(plugin.PU_RSIGetNextCommand(1, &id, text), 0);

  // No dialogs, frames or files; the depth is taken and nothing written back.
  EXPECT_EQ(plugin.PU_RSIIsChannelSetupAvailable() + plugin.PU_RSIDisplayChannelSetup() +
                plugin.PU_RSIIsCommandSetupAvailable() + plugin.PU_RSIDisplayCommandSetup() +
                plugin.PU_RSIRefreshConfig(),
            0);
  // A marker unlike the 16 set next, so that a depth written back would show.
  int bits = 17;
  EXPECT_EQ(plugin.PU_RSISetColorDepth(16), 1);
  EXPECT_EQ(plugin.PU_RSIGetColorDepth(&bits), 1);
  EXPECT_EQ(bits, 17);
  int w = 0, h = 0;
  D3DRMIMAGE image{};
  // Adding the answers lets one check cover operations that must all give 0.
  EXPECT_EQ(plugin.PU_RSISetResolution(0, 64, 64) + plugin.PU_RSIGetResolution(0, &w, &h) +
                plugin.PU_RSIIsFrameAvailable(0) + plugin.PU_RSIAdvanceByOneFrame(0) +
                plugin.PU_RSIGetFrame(0, &image) +
                plugin.PU_RSIGetFirstConfigFileName(text, other) +
                plugin.PU_RSIGetNextConfigFileName(text, other),
            0);
  // Both are refused by the range check before a drive is taken, so the test never moves a real
  // disc.
  EXPECT_EQ(plugin.PU_RSIDoCommand(0, 8), 0);
  EXPECT_EQ(plugin.PU_RSIDoCommand(-1, 0), 0);
  EXPECT_EQ(plugin.PU_RSITerminate(), 1);
}

}  // namespace
}  // namespace disc
