/*
 * Runs the stream plug-in loader against real shared libraries built for the tests. CRPlugin is
 * tried alone first, finding a library by file name, binding its operations and forwarding calls;
 * then come the list functions that share one loaded plug-in among surfaces. The libraries write
 * their initialise, command and terminate calls to a log file named by an environment variable,
 * and the tests compare that log to see which plug-in code ran and in what order. IsMapped asks
 * the dynamic loader whether a library is still in the process, which the log can't tell.
 */
#include "corekit/streamplugin.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/comptext.h"
#include "scratch.h"

namespace {

// The build tree is an install folder: the test plug-ins are built into its plugins folder.
const std::string kPlugins = std::filesystem::canonical(TALVO_BINARY_DIR).string() + "/plugins/";

// Each test gets its own log of what the test plug-ins were asked, and drops the process-wide list.
class StreamPluginTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    setenv("TALVO_TEST_RSI_LOG", Path("calls.log").c_str(), 1);
    // Clears a value that may come from the surrounding environment, so that plug-ins refuse only
    // where a test asks for it.
    unsetenv("TALVO_TEST_RSI_REFUSE");
  }
  void TearDown() override {
    // The list goes first, while the log variable and the scratch folder are still in place,
    // because dropping it can still run a plug-in's terminate.
    RUDropPluginList();
    unsetenv("TALVO_TEST_RSI_LOG");
    unsetenv("TALVO_TEST_RSI_REFUSE");
    ScratchTest::TearDown();
  }
  // If no plug-in has written anything the file does not exist; the stream then yields no lines
  // and the result is empty.
  std::vector<std::string> Calls() const {
    std::ifstream in(Path("calls.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The record is allocated with new and belongs to the caller until RUFindOrLoadPlugin reports
  // owns as 0, which means the list has kept it. With owns at 1 the caller must delete it.
  static CRCompText* Surface(const std::string& texture, int channel = 0) {
    auto* text = new CRCompText;
    text->CTInitialise();
    text->CTSetTexture(texture.c_str());
    text->CTSetSource(texture.c_str());
    text->CTSetIsStreamInterface(1);
    text->CTSetStreamChannelID(channel);
    return text;
  }
  static bool IsMapped(const std::string& file) {
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so asking does not load
    // it. A handle obtained this way adds a reference, which dlclose has to give back or the
    // library would stay mapped because of the check itself.
    void* handle = dlopen((kPlugins + file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
  }
};

TEST_F(StreamPluginTest, BindsAllOperationsAndForwardsThem) {
  CRPlugin plugin;
  plugin.PUInitialise();
  char text[RU_MAX_PATH + 1];
  EXPECT_EQ(plugin.PU_RSIGetRSIVersion(text), 0);  // nothing loaded yet
  EXPECT_EQ(plugin.PUGetLoadedPath(text), 0);

  // The folders of a world's path do not count, nor the case of the file name.
  plugin.PUSetDllName("C:\\Program Files\\elsewhere\\TestStream_RSI.DLL");
  ASSERT_EQ(plugin.PULoadDLL(), 1);
  char own[RU_MAX_PATH + 1];
  ASSERT_EQ(plugin.PUGetLoadedPath(own), 1);
  // Only the last part of the name is used for the search, and it matches the installed file in
  // spite of its upper-case letters. PUGetDllName still returns the name exactly as it was set.
  EXPECT_EQ(std::string(own), kPlugins + "teststream_rsi.dll");
  plugin.PUGetDllName(text);
  EXPECT_STREQ(text, "C:\\Program Files\\elsewhere\\TestStream_RSI.DLL");

  ASSERT_EQ(plugin.PU_RSIInitialise(own), 1);
  ASSERT_EQ(plugin.PU_RSIGetRSIVersion(text), 1);
  EXPECT_STREQ(text, "RSI 1.4.444");
  ASSERT_EQ(plugin.PU_RSIGetDescription(text), 1);
  EXPECT_STREQ(text, "Counting test stream");
  EXPECT_EQ(plugin.PU_RSIIsChannelSetupAvailable(), 0);

  std::vector<std::pair<int, std::string>> channels;
  int id = -1;
  // The first and next calls return 0 when there are no more entries, so id and text are read only
  // after a call that returned 1.
  for (int more = plugin.PU_RSIGetFirstChannel(&id, text); more;
       more = plugin.PU_RSIGetNextChannel(&id, text))
    channels.emplace_back(id, text);
  EXPECT_EQ(channels, (std::vector<std::pair<int, std::string>>{{0, "Channel 1"}, {1, "Channel 2"}}));

  std::vector<std::string> commands;
  for (int more = plugin.PU_RSIGetFirstCommand(0, &id, text); more;
       more = plugin.PU_RSIGetNextCommand(0, &id, text))
    commands.push_back(std::to_string(id) + " " + text);
  EXPECT_EQ(commands, (std::vector<std::string>{"0 Start", "1 Stop", "2 Rewind"}));
  EXPECT_EQ(plugin.PU_RSIDoCommand(1, 2), 1);
  // Command 9 is not among the three listed and is refused. The log expected at the end contains
  // no line for it.
  EXPECT_EQ(plugin.PU_RSIDoCommand(1, 9), 0);

  int width = 0, height = 0, bits = 0;
  EXPECT_EQ(plugin.PU_RSISetResolution(1, 64, 32), 1);
  EXPECT_EQ(plugin.PU_RSIGetResolution(1, &width, &height), 1);
  // Packs both numbers into one check: 64 * 100 + 32 = 6432.
  EXPECT_EQ(width * 100 + height, 6432);
  EXPECT_EQ(plugin.PU_RSISetColorDepth(32), 1);
  EXPECT_EQ(plugin.PU_RSIGetColorDepth(&bits), 1);
  EXPECT_EQ(bits, 32);

  D3DRMIMAGE image{};
  EXPECT_EQ(plugin.PU_RSIAdvanceByOneFrame(0), 1);
  ASSERT_EQ(plugin.PU_RSIGetFrame(0, &image), 1);
  EXPECT_EQ(image.depth, 32);
  // The test stream puts its frame count into the first pixel. One advance on channel 0 therefore
  // gives 1, and the image has the depth of 32 set above.
  EXPECT_EQ(*static_cast<uint32_t*>(image.buffer1), 1u);

  // Terminating through the forwarder leaves the plug-in loaded; unloading terminates it again.
  EXPECT_EQ(plugin.PU_RSITerminate(), 1);
  EXPECT_EQ(plugin.PU_RSIGetDescription(text), 1);
  EXPECT_EQ(plugin.PUUnLoadDLL(), 1);
  EXPECT_EQ(plugin.PU_RSIGetDescription(text), 0);
  // Unloading with nothing loaded still returns 1 but runs no plug-in code. The two terminate
  // lines below come from PU_RSITerminate and the first unload.
  EXPECT_EQ(plugin.PUUnLoadDLL(), 1);
  EXPECT_FALSE(IsMapped("teststream_rsi.dll"));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"initialise " + kPlugins + "teststream_rsi.dll",
                                               "command 1 2", "terminate", "terminate"}));
}

TEST_F(StreamPluginTest, RefusesWhatIsNoWholePlugin) {
  // The cases fail at different stages: the first three by name, the next two because no such file
  // is found, and the last only once the library is opened and an operation turns out to be
  // missing. That one must also be unmapped again, which is checked after the loop.
  struct Case {
    const char* name;
    const char* why;
  } cases[] = {
      {"", "no name"},
      {"teststream.avi", "not a stream plug-in"},
      {"teststream_rsi.dll.so", "not a stream plug-in"},
      {"absent_rsi.dll", "not installed"},
      {"..\\plugins\\..\\_rsi.dll", "not installed"},
      {"shortstream_rsi.dll", "operation 23 missing"},
  };
  for (const Case& c : cases) {
    CRPlugin plugin;
    plugin.PUInitialise();
    plugin.PUSetDllName(c.name);
    EXPECT_EQ(plugin.PULoadDLL(), 0) << c.name << ": " << c.why;
    char text[RU_MAX_PATH + 1];
    EXPECT_EQ(plugin.PU_RSIGetRSIVersion(text), 0) << c.name;
  }
  EXPECT_FALSE(IsMapped("shortstream_rsi.dll"));
  EXPECT_TRUE(Calls().empty());  // no plug-in code ran
}

TEST_F(StreamPluginTest, ListSharesOnePluginPerFileName) {
  CRPluginList* list = nullptr;
  CRPlugin* first = nullptr;
  int owns = -1;
  CRCompText* a = Surface("C:\\worlds\\teststream_rsi.dll", 0);
  ASSERT_EQ(RUFindOrLoadPlugin(&list, a, &first, &owns), 1);
  // The first surface for a plug-in becomes part of the list entry, so this test never deletes a.
  // The later surfaces find that entry, get owns as 1 and are deleted here.
  EXPECT_EQ(owns, 0);  // the list keeps a
  ASSERT_NE(list, nullptr);
  CRPluginList* processList = nullptr;
  ASSERT_EQ(RUGetPluginList(&processList), 1);
  EXPECT_EQ(list, processList);

  // Another channel, another case, another folder: the same plug-in.
  for (const char* texture : {"C:\\WORLDS\\TESTSTREAM_RSI.DLL", "/home/x/teststream_rsi.dll"}) {
    CRCompText* b = Surface(texture, 1);
    CRPlugin* again = nullptr;
    ASSERT_EQ(RUFindOrLoadPlugin(&list, b, &again, &owns), 1) << texture;
    EXPECT_EQ(again, first);
    EXPECT_EQ(owns, 1);
    delete b;
  }
  // Without a list of its own the caller gets the process-wide one.
  CRCompText* c = Surface("teststream_rsi.dll");
  CRPlugin* viaProcess = nullptr;
  // Passing no list pointer is allowed and searches the same process-wide list, so the plug-in is
  // not loaded again.
  ASSERT_EQ(RUFindOrLoadPlugin(nullptr, c, &viaProcess, &owns), 1);
  EXPECT_EQ(viaProcess, first);
  delete c;

  EXPECT_EQ(first->PU_RSIDoCommand(0, 0), 1);
  EXPECT_EQ(RUDropPluginList(), 1);
  // Dropping a list that is already gone also succeeds. The log shows a single initialise for all
  // four lookups and a single terminate for both drops.
  EXPECT_EQ(RUDropPluginList(), 1);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"initialise " + kPlugins + "teststream_rsi.dll",
                                               "command 0 0", "terminate"}));
  EXPECT_FALSE(IsMapped("teststream_rsi.dll"));
}

TEST_F(StreamPluginTest, FailedChecksUnloadAndLeaveTheDescriptionToTheCaller) {
  // The calls column shows how far each case gets. The first two are turned down before any
  // plug-in code runs; the last two are rejected after initialise was called, and then terminate
  // must follow even though the plug-in was not accepted.
  struct Case {
    const char* texture;
    bool refuse;
    std::vector<std::string> calls;
  } cases[] = {
      {"film.avi", false, {}},
      {"shortstream_rsi.dll", false, {}},
      {"oldstream_rsi.dll", false, {"initialise " + kPlugins + "oldstream_rsi.dll", "terminate"}},
      {"teststream_rsi.dll", true, {"initialise " + kPlugins + "teststream_rsi.dll", "terminate"}},
  };
  for (const Case& c : cases) {
    // Removes the previous case's lines, since the plug-ins may otherwise leave a log that mixes
    // several cases.
    std::remove(Path("calls.log").c_str());
    if (c.refuse) setenv("TALVO_TEST_RSI_REFUSE", "1", 1);
    CRPluginList* list = nullptr;
    CRPlugin* plugin = nullptr;
    int owns = -1;
    CRCompText* text = Surface(c.texture);
    EXPECT_EQ(RUFindOrLoadPlugin(&list, text, &plugin, &owns), 0) << c.texture;
    EXPECT_EQ(owns, 1) << c.texture;
    EXPECT_EQ(plugin, nullptr);
    // The list pointer is filled in even though the load failed, so it can be searched here.
    EXPECT_EQ(list->PLFindPlugin(text, &plugin), 0) << c.texture;  // never listed
    EXPECT_EQ(Calls(), c.calls) << c.texture;
    delete text;
    unsetenv("TALVO_TEST_RSI_REFUSE");
  }
  EXPECT_FALSE(IsMapped("oldstream_rsi.dll"));
}

TEST_F(StreamPluginTest, DisabledListLoadsNothing) {
  CRPluginList* list = nullptr;
  CRPlugin* plugin = nullptr;
  int owns = -1;
  // The surface is created in place without keeping a pointer, which is fine only because owns
  // comes back as 0.
  ASSERT_EQ(RUFindOrLoadPlugin(&list, Surface("teststream_rsi.dll"), &plugin, &owns), 1);
  ASSERT_EQ(owns, 0);

  list->PLSetListState(0);
  EXPECT_EQ(list->PLIsDisabled(), 1);
  // The first name is already loaded and the second is not. A disabled list refuses both, so
  // disabling blocks lookups as well as new loads, and the caller keeps its surface.
  for (const char* texture : {"teststream_rsi.dll", "oldstream_rsi.dll"}) {
    CRCompText* text = Surface(texture);
    plugin = nullptr;
    EXPECT_EQ(RUFindOrLoadPlugin(&list, text, &plugin, &owns), 0) << texture;
    EXPECT_EQ(owns, 1);
    EXPECT_EQ(plugin, nullptr);
    EXPECT_EQ(list->PLAddPlugin(text, nullptr), 0);
    delete text;
  }
  EXPECT_FALSE(IsMapped("oldstream_rsi.dll"));
  EXPECT_EQ(Calls().size(), 1u);  // the first load only

  // Emptying the list terminates what it held; it can be searched again safely afterwards.
  EXPECT_EQ(list->PLRemoveAllObjectsFromList(), 0);
  CRCompText* probe = Surface("teststream_rsi.dll");
  EXPECT_EQ(list->PLFindPlugin(probe, &plugin), 0);
  EXPECT_EQ(list->PLRemoveAllObjectsFromList(), 1);
  delete probe;
  EXPECT_EQ(Calls().back(), "terminate");
}

}  // namespace
