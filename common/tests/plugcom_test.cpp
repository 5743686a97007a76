// The stream plug-in chooser on the build tree's test stream plug-ins, driven off screen by control
// id: loading, choosing a channel and a command, refusals, Browse kept to the plugins folder,
// read-only mode, unloading, and the texture options' "Setup stream..." button.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/iconextra.h"
#include "common/plugcom.h"
#include "corekit/streamplugin.h"
#include "platform/ui/harness.h"

namespace {

namespace fs = std::filesystem;
using platform::ui::Driver;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using P = CRPlugCom;

// The build tree is an install folder: the test plug-ins lie in its plugins folder.
const std::string kPlugins = fs::canonical(TALVO_BINARY_DIR).string() + "/plugins";
// Built from the canonical folder, because the tests compare this text exactly with the path the
// chooser reports. It must stay below kPlugins, since globals of one source file are initialised
// in order.
const std::string kStream = kPlugins + "/teststream_rsi.dll";
const std::string kOldStream = kPlugins + "/oldstream_rsi.dll";

// RTLD_NOLOAD makes dlopen return a handle only when the library is already in the process, so
// asking never loads it. A handle obtained this way still counts as a reference; without the
// dlclose the check itself would keep the plug-in mapped and spoil later checks.
bool IsMapped(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

struct WithApplication {
  // Being a base of the fixture, this runs before the fixture's members are built and before a
  // test creates its chooser.
  WithApplication() { platform::ui::OffscreenApplication(); }
};

// Each test gets its own log of what the test plug-ins were asked.
class PlugComTest : public ::testing::Test, private WithApplication {
 protected:
  // The variable is set before a test loads any plug-in, and the log lies in a folder new to each
  // test, so Terminations counts from zero every time.
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    log = scratch.filePath("calls.log").toStdString();
    setenv("TALVO_TEST_RSI_LOG", log.c_str(), 1);
  }
  // The environment belongs to the whole process, so the variable must not go on naming a log
  // whose folder is removed with the fixture.
  void TearDown() override { unsetenv("TALVO_TEST_RSI_LOG"); }
  // Counts the lines that are exactly "terminate". If no log was written the stream fails to open,
  // the loop does not run and the answer is 0.
  int Terminations() const {
    std::ifstream in(log);
    int count = 0;
    for (std::string line; std::getline(in, line);) count += line == "terminate";
    return count;
  }
  // A chooser in mode with path loaded.
  void Prepare(P& chooser, int mode, const std::string& path = kStream) {
    // The order matters: the load works on the file set just before it. Tests add the channel and
    // command afterwards and then open the chooser.
    chooser.PCInitialise();
    chooser.PCSetMode(mode);
    chooser.PCSetPluginFile(path.c_str());
    chooser.PCLoadPlugin();
  }
  QTemporaryDir scratch;
  std::string log;
  platform::ui::TestSeams seams;
};

TEST_F(PlugComTest, LoadsOnlyRsiPluginsOfThePluginsFolder) {
  // A copy outside the plugins folder under a name the folder does not hold.
  const std::string elsewhere = scratch.filePath("elsewhere_rsi.dll").toStdString();
  // Plug-ins are looked up by file name, so a copy still called teststream_rsi.dll would load the
  // folder's own file and prove nothing.
  fs::copy_file(kStream, elsewhere);
  const struct {
    std::string path;
    int loads;
  } cases[] = {
      {kStream, 1},
      {kPlugins + "/TestStream_RSI.DLL", 1},         // the ending in capitals
      {"C:\\worlds\\teststream_rsi.dll", 1},          // a world's path: the name counts
      {elsewhere, 0},                                 // not in the plugins folder
      {kPlugins + "/teststream_rsi.so", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    P chooser;
    Prepare(chooser, P::kChannelMode, c.path);
    EXPECT_EQ(chooser.PCIsPluginLoaded(), c.loads == 1);
    chooser.Open();
    Driver d(chooser);
    // A refused path is still shown as given; the empty version, description and channel list are
    // what tell the user that nothing was loaded.
    EXPECT_EQ(d.Text(P::kPluginFile), c.path);
    EXPECT_EQ(d.Text(P::kVersion), c.loads ? "RSI 1.4.444" : "");
    EXPECT_EQ(d.Text(P::kDescription), c.loads ? "Counting test stream" : "");
    EXPECT_EQ(d.Count(P::kChannels), c.loads ? 2 : 0);
    EXPECT_EQ(d.Enabled(P::kSelectChannel), c.loads == 1);
    // OK is off even when the plug-in loads, because channel mode also needs a chosen channel and
    // none is set here.
    EXPECT_FALSE(d.Enabled(IDOK));
    EXPECT_TRUE(d.Enabled(P::kBrowse));
    chooser.PCUnloadPlugin();
  }
}

TEST_F(PlugComTest, ChannelModeHandsBackTheChosenChannel) {
  P chooser;
  Prepare(chooser, P::kChannelMode);
  chooser.PCSetChannelID(5);  // a channel with no frames
  chooser.Open();
  Driver d(chooser);
  EXPECT_EQ(d.ItemText(P::kChannels, 0), "Channel 1");
  EXPECT_EQ(d.ItemText(P::kChannels, 1), "Channel 2");
  // The plug-in has two channels, so ID 5 names none of them and counts as no choice: OK stays off
  // until a channel is picked.
  EXPECT_FALSE(d.Enabled(IDOK));
  EXPECT_FALSE(d.Enabled(P::kCommands));
  EXPECT_FALSE(d.Enabled(P::kSelectCommand));
  EXPECT_FALSE(d.Enabled(P::kConfigureChannels));

  // Select with no row remembered: a message, nothing chosen.
  ASSERT_TRUE(d.Click(P::kSelectChannel));
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].text, "You need to select a channel from the list");
  EXPECT_EQ(seams.prompter.shown[0].title, "Select a channel");

  ASSERT_TRUE(d.Select(P::kChannels, 1));
  EXPECT_EQ(d.Text(P::kChannelName), "");  // selecting a row only remembers it
  ASSERT_TRUE(d.Click(P::kSelectChannel));
  EXPECT_EQ(d.Text(P::kChannelName), "Channel 2");
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(chooser.Result(), IDOK);
  char file[P::kPathSize + 1] = {};
  int channel = -1;
  ASSERT_EQ(chooser.PCGetPluginFile(file), 1);
  // Channel IDs count from 0 while the names count from 1, so "Channel 2" in row 1 comes back as
  // 1.
  chooser.PCGetChannelID(channel);
  EXPECT_EQ(file, kStream);
  EXPECT_EQ(channel, 1);
}

// Command IDs count within the channel's own list, below the two fixed rows: ID 2 is "Rewind",
// which stands in row 4. Code that turns rows into IDs has to allow for that offset of two.
TEST_F(PlugComTest, CommandModeListsTheChannelsCommandsUnderTheTwoPluginRows) {
  P chooser;
  Prepare(chooser, P::kCommandMode);
  chooser.PCSetChannelID(0);
  chooser.PCSetCommandID(2);
  chooser.Open();
  Driver d(chooser);
  EXPECT_EQ(d.Text(P::kChannelName), "Channel 1");
  EXPECT_EQ(d.Text(P::kCommandName), "Rewind");
  const std::vector<std::string> rows = {" disable RSI plugins", " enable RSI plugins", "Start",
                                         "Stop", "Rewind"};
  ASSERT_EQ(d.Count(P::kCommands), static_cast<int>(rows.size()));
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(d.ItemText(P::kCommands, i), rows[i]);

  // A new channel empties the command: OK refuses until one is chosen.
  ASSERT_TRUE(d.DoubleClick(P::kChannels, 1));
  EXPECT_EQ(d.Text(P::kCommandName), "");
  // Unlike channel mode, command mode keeps OK clickable while a choice is missing; the click
  // succeeds, but it brings a message and the chooser stays open.
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_TRUE(d.IsOpen());
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown.back().text,
            "You must select a channel and a command, or use Cancel to quit.");
  EXPECT_EQ(seams.prompter.shown.back().title, "Selecting a command");

  // Row 1 is one of the two fixed rows, so the result is the constant kEnablePlugins and not a
  // position in the channel's list.
  ASSERT_TRUE(d.Select(P::kCommands, 1));
  ASSERT_TRUE(d.Click(P::kSelectCommand));
  ASSERT_TRUE(d.Click(IDOK));
  int channel = -1, command = 0;
  chooser.PCGetChannelID(channel);
  chooser.PCGetCommandID(command);
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(command, P::kEnablePlugins);
}

// Prepare is not used because it sets a mode. Plug-in and channel are both valid here, so the
// missing mode is the only reason left for OK to do nothing, and it does so without a message.
TEST_F(PlugComTest, WithoutAModeOkDoesNothing) {
  P chooser;
  chooser.PCInitialise();
  chooser.PCSetPluginFile(kStream.c_str());
  chooser.PCLoadPlugin();
  chooser.PCSetChannelID(0);
  chooser.Open();
  Driver d(chooser);
  d.Click(IDOK);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_TRUE(seams.prompter.shown.empty());
}

TEST_F(PlugComTest, BrowseRefusesAFileOutsideThePluginsFolder) {
  // The copy has the same name as the loaded plug-in. PCSetPluginFile goes by the name alone, but
  // Browse must judge the folder the user picked from, so this file has to be refused.
  const std::string elsewhere = scratch.filePath("teststream_rsi.dll").toStdString();
  fs::copy_file(kStream, elsewhere);
  seams.files.Answer(elsewhere).Answer(kOldStream);
  P chooser;
  Prepare(chooser, P::kChannelMode);
  chooser.PCSetReadOnly(1);
  chooser.Open();
  Driver d(chooser);

  ASSERT_TRUE(d.Click(P::kBrowse));
  ASSERT_EQ(seams.files.asked.size(), 1u);
  // This refers to an element of the list of requests, which the second Browse adds to and may
  // move, so it is read only before that click.
  const auto& request = seams.files.asked[0];
  EXPECT_EQ(request.title, "Select a plugin");
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].patterns, "*_rsi.dll");
  EXPECT_EQ(request.initial, kStream);  // the current plug-in, in the plugins folder
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find(kPlugins), std::string::npos)
      << seams.prompter.shown[0].text;
  EXPECT_EQ(seams.prompter.shown[0].title, "Select a plugin");
  // Nothing changed: the same plug-in stays loaded and shown.
  EXPECT_EQ(d.Text(P::kPluginFile), kStream);
  EXPECT_EQ(d.Text(P::kVersion), "RSI 1.4.444");
  EXPECT_TRUE(chooser.PCIsPluginLoaded());

  // A plug-in of the folder replaces the old one; read-only mode stays.
  ASSERT_TRUE(d.Click(P::kBrowse));
  EXPECT_EQ(d.Text(P::kPluginFile), kOldStream);
  EXPECT_EQ(d.Text(P::kVersion), "RSI 1.4.445");
  EXPECT_EQ(d.Count(P::kChannels), 2);
  // The replaced plug-in must be gone from the process and terminated once. A total of 1 also
  // shows that the refused Browse before it terminated nothing.
  EXPECT_FALSE(IsMapped(kStream));
  EXPECT_EQ(Terminations(), 1);
  ASSERT_TRUE(d.Select(P::kChannels, 0));
  ASSERT_TRUE(d.Click(P::kSelectChannel));
  // Channel mode would normally enable OK once a channel is chosen; read-only mode keeps it off.
  EXPECT_FALSE(d.Enabled(IDOK));
  EXPECT_TRUE(d.Click(IDCANCEL));
  // Cancel does not bring the earlier plug-in back: the chooser goes on reporting the browsed
  // file, so a caller has to look at Result() before using it.
  char file[P::kPathSize + 1] = {};
  ASSERT_EQ(chooser.PCGetPluginFile(file), 1);
  EXPECT_EQ(file, kOldStream);
}

// Prepare is left out because it would load a plug-in. With none set, the file box starts on the
// folder itself and not on a file in it.
TEST_F(PlugComTest, BrowseWithoutAPluginStartsInThePluginsFolder) {
  seams.files.Answer(kStream);
  P chooser;
  chooser.PCInitialise();
  chooser.PCSetMode(P::kChannelMode);
  chooser.Open();
  Driver d(chooser);
  EXPECT_EQ(d.Count(P::kChannels), 0);
  ASSERT_TRUE(d.Click(P::kBrowse));
  EXPECT_EQ(seams.files.asked.at(0).initial, kPlugins);
  EXPECT_TRUE(seams.prompter.shown.empty());
  ASSERT_TRUE(d.DoubleClick(P::kChannels, 0));
  EXPECT_TRUE(d.Enabled(IDOK));
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(chooser.Result(), IDOK);
}

// Two ways out are tested, an explicit unload and a chooser simply destroyed. Both must terminate
// the plug-in and unmap it.
TEST_F(PlugComTest, UnloadAndTheDestructorLeaveNothingLoaded) {
  {
    P chooser;
    Prepare(chooser, P::kChannelMode);
    ASSERT_TRUE(IsMapped(kStream));
    chooser.PCUnloadPlugin();
    EXPECT_FALSE(IsMapped(kStream));
    EXPECT_EQ(Terminations(), 1);  // terminated once, not once per call
    char file[P::kPathSize + 1] = {};
    // Unloading also clears the file, so a caller that wants the chosen path must fetch it first.
    EXPECT_EQ(chooser.PCGetPluginFile(file), 0);
  }
  auto* forgotten = new P;
  Prepare(*forgotten, P::kCommandMode);
  ASSERT_TRUE(IsMapped(kStream));
  delete forgotten;  // its caller never unloaded it
  EXPECT_FALSE(IsMapped(kStream));
  // One termination comes from the explicit unload and one from the delete. A total of 3 would
  // mean that the first chooser's destructor terminated its plug-in a second time.
  EXPECT_EQ(Terminations(), 2);
}

TEST_F(PlugComTest, TextureOptionsSetUpTheStreamOnOKOnly) {
  CIconExtra options;
  options.IEInitialise();
  options.IESetTextureFile(kStream.c_str());
  // The set-up button follows this flag; without it the button would be disabled and the clicks
  // below would fail.
  options.IESetIsStreamInterface(1);
  options.IESetStreamChannelID(0);
  // The chooser runs inside the click on the set-up button, so its scripts are queued first: one
  // that changes the channel and cancels, one that makes the same change and accepts.
  platform::ui::ScriptedRuns runs;
  runs.Then([](Driver& c) {
    EXPECT_EQ(c.Text(P::kChannelName), "Channel 1");
    EXPECT_TRUE(c.Enabled(IDOK));
    c.DoubleClick(P::kChannels, 1);
    c.Click(IDCANCEL);
  });
  runs.Then([](Driver& c) {
    c.DoubleClick(P::kChannels, 1);
    c.Click(IDOK);
  });
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(CIconExtra::kSetupStream));
  // The test never unloads anything itself, so this shows that the options dialog releases the
  // plug-in after a cancelled chooser too.
  EXPECT_FALSE(IsMapped(kStream));
  int channel = -1;
  options.IEGetStreamChannelID(channel);
  EXPECT_EQ(channel, 0);

  ASSERT_TRUE(d.Click(CIconExtra::kSetupStream));
  EXPECT_FALSE(IsMapped(kStream));
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.LeftOpen().empty());
  d.Click(IDOK);
  char file[261] = {};
  // Only the second run was accepted, so the channel moves from 0 to 1, while the file stays the
  // plug-in that was set at the start.
  options.IEGetStreamChannelID(channel);
  ASSERT_EQ(options.IEGetTextureFile(file), 1);
  EXPECT_EQ(channel, 1);
  EXPECT_EQ(file, kStream);
}

}  // namespace
