// Launching items and the system command: the program and arguments from the target and the file
// type (a fixture program reports its argv and working folder through a pipe), documents through
// the desktop's opener, the size check, plug-in names that never load from a world's folder,
// printing, and the launch at a point.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/guihooks.h"
#include "corekit/sound.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "platform/sys/process.h"
#include "support/enginehome.h"
#include "support/launchrecorder.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "worldhost/item.h"
#include "worldhost/launch.h"
#include "worldhost/pointer.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

namespace fs = std::filesystem;

using whtest::LaunchRecorder;
std::vector<whtest::StartedProgram>& g_started = LaunchRecorder::Started();
std::vector<whtest::OpenedTarget>& g_opened = LaunchRecorder::Opened();

// ------------------------------------------------------------------------------- the fixture

class Launch : public ::testing::Test {
 protected:
  Launch() {
    folder = whtest::FreshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    types.FLInitialise();
    types.FLPrepare();
    WHState().fileTypes = &types;
    path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (folder.string() + ":" + path).c_str(), 1);
  }
  ~Launch() override {
    setenv("PATH", path.c_str(), 1);
    WHState().fileTypes = nullptr;
  }

  CRItem* Item(const std::string& target, const char* fileType = "") {
    CRItem* item = fx.AddBox(fx.Room(0), 6, 6, 7, 7, 1.0f);
    item->index = 300;
    std::strcpy(item->target, target.c_str());
    std::strcpy(item->fileType, fileType);
    return item;
  }
  void AddType(const char* name, const char* executable, const char* line) {
    auto* type = new CRFileType;
    type->FTInitialise();
    type->FTSetFileType(name);
    if (*executable) type->FTSetExecutable(executable);
    if (*line) type->FTSetCommandLine(line);
    types.FLAddFileType(type);
  }
  // A program in the test's folder (on PATH) that writes its name, its arguments and its working
  // folder into a pipe, one per line.
  std::string FixtureProgram(const char* name) {
    const fs::path pipe = folder / "pipe";
    if (!fs::exists(pipe)) mkfifo(pipe.c_str(), 0600);
    const std::string program = whtest::WriteFile(
        folder / name, "#!/bin/sh\n{ basename \"$0\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > '" +
                           pipe.string() + "'\n");
    chmod(program.c_str(), 0755);
    return program;
  }
  // What the fixture program wrote, once it closed the pipe; empty when nothing came in time.
  std::vector<std::string> Reported() {
    const int fd = open((folder / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
    std::string text;
    char buffer[512];
    for (pollfd p{fd, POLLIN, 0}; fd >= 0 && poll(&p, 1, 20000) > 0;) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    if (fd >= 0) close(fd);
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
  unsigned Message() { return fx.Scope().InfoMessage(); }
  std::string Comment() { return fx.Scope().Comment(); }

  whtest::WorldFixture fx;
  CRWorld& world = fx.World();
  fs::path folder;
  CRFileTypeList types;
  std::string path;
};

TEST_F(Launch, TheFileTypesProgramGetsItsCommandLineWithTheTargetAsOneArgument) {
  LaunchRecorder recorder(/*startForReal=*/true);
  FixtureProgram("edit");
  AddType("Notes", "edit", "/r %");
  const fs::path work = folder / "work folder";
  fs::create_directories(work);
  CRItem* item = Item("notes.txt", "Notes");
  std::strcpy(item->workingFolder, work.c_str());
  // A double click on it.
  item->frameId = 1700;
  fx.Driver().State().pickFrames = {1700};
  ASSERT_EQ(RAPLaunchAtLocation(0, 10, 10), 1);
  fx.Driver().State().pickFrames.clear();
  EXPECT_EQ(Reported(), (std::vector<std::string>{"edit", "/r", "notes.txt", work.string()}));

  std::strcpy(item->target, "my \"odd\"  notes.txt");
  ASSERT_EQ(world.WOLaunchItem(item), 1) << Message();
  EXPECT_EQ(Reported(), (std::vector<std::string>{"edit", "/r", "my \"odd\"  notes.txt", work.string()}));
}

TEST_F(Launch, AProgramTargetStartsItselfWithoutArgumentsInItsWorkingFolder) {
  LaunchRecorder recorder(/*startForReal=*/true);
  const std::string program = FixtureProgram("tool");
  CRItem* item = Item(program);
  std::strcpy(item->workingFolder, folder.c_str());
  ASSERT_EQ(world.WOLaunchItem(item), 1) << Message();
  EXPECT_EQ(Reported(), (std::vector<std::string>{"tool", folder.string()}));
  EXPECT_EQ(Message(), 5u);
  EXPECT_EQ(fx.Scope().InfoType(), 0);
}

TEST_F(Launch, DocumentsFoldersAndAddressesGoToTheDesktopsOpener) {
  LaunchRecorder recorder;
  const std::string paper = whtest::WriteFile(folder / "paper.doc", "words");
  AddType("Writer", "", "/p %");  // a command line but no program
  const std::string home = (folder / "home").string();
  fs::create_directories(home + "/Documents");
  const std::string oldHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  struct Case {
    std::string target;
    const char* type;
    std::string opened;
    bool address;
  } cases[] = {
      {paper, "", paper, false},
      {paper, "Writer", paper, false},  // no parameters for a document
      {"~", "", home, false},
      {"~/Documents", "", home + "/Documents", false},
      {"https://talvo3d.org/", "", "https://talvo3d.org/", true},
  };
  CRSound sound;
  sound.SOInitialise();  // off: a sound asked for is taken without playing
  WHState().sound = &sound;
  for (const Case& c : cases) {
    g_opened.clear();
    CRItem* item = Item(c.target, c.type);
    std::strcpy(item->openSound, "/media/open.wav");
    EXPECT_EQ(world.WOLaunchItem(item), 1) << c.target;
    EXPECT_EQ(sound.SOPlaySound(), 1) << "the open sound was asked for";
    ASSERT_EQ(g_opened.size(), 1u) << c.target;
    EXPECT_EQ(fs::path(g_opened[0].target).lexically_normal(), fs::path(c.opened).lexically_normal());
    EXPECT_EQ(g_opened[0].address, c.address);
  }
  EXPECT_TRUE(g_started.empty());
  WHState().sound = nullptr;
  setenv("HOME", oldHome.c_str(), 1);
}

TEST_F(Launch, WindowsProgramsAndLinksAreNotStarted) {
  LaunchRecorder recorder;
  AddType("Tool", "", "/batch %");
  AddType("Old", "edit.exe", "/r %");
  for (const auto& [target, type] : std::vector<std::pair<std::string, const char*>>{
           {whtest::WriteFile(folder / "tool.exe", "MZ"), ""},
           {whtest::WriteFile(folder / "tool.exe", "MZ"), "Tool"},
           {"setup.BAT", ""},
           {"start.com", ""},
           {whtest::WriteFile(folder / "Notes.lnk", "L"), ""},
           {"notes.txt", "Old"}}) {
    EXPECT_EQ(world.WOLaunchItem(Item(target, type)), 0) << target;
    EXPECT_EQ(Message(), 80u) << target;
    EXPECT_NE(Comment(), "") << target;
  }
  EXPECT_TRUE(g_started.empty());
  EXPECT_TRUE(g_opened.empty());
}

TEST_F(Launch, TheSizeCheckRefusesAProgramOfAnotherSizeOrNoneAndRunsNothing) {
  LaunchRecorder recorder;
  const std::string program = whtest::WriteFile(folder / "sized", "#!/bin/sh\n" + std::string(10240 - 10, '#'));
  chmod(program.c_str(), 0755);
  struct Case {
    std::string program;
    int recorded;
    bool starts;
  } cases[] = {
      {program, 10240, true},
      {program, 10239, false},
      {(folder / "missing").string(), 0, false},
  };
  for (const Case& c : cases) {
    g_started.clear();
    CRItem* item = Item(c.program);
    item->map.vrb = 1;
    item->map.vrl = c.recorded;
    EXPECT_EQ(world.WOLaunchItem(item), c.starts ? 1 : 0) << c.recorded;
    EXPECT_EQ(g_started.size(), c.starts ? 1u : 0u) << c.recorded;
    if (!c.starts) {
      EXPECT_EQ(Message(), 2u);
      EXPECT_EQ(Comment(), "Kestrix VIRUS warning. Execution denied.");
    }
  }
}

TEST_F(Launch, PrintingGoesToTheSpoolerWhenThereIsOne) {
  LaunchRecorder recorder;
  CRItem* item = Item("/docs/report.txt");
  setenv("PATH", folder.c_str(), 1);  // no lp anywhere
  EXPECT_EQ(world.WOPrintItem(item), 0);
  EXPECT_EQ(Message(), static_cast<unsigned>(WH_MSG_NO_PRINTER));
  const std::string lp = whtest::WriteFile(folder / "lp", "#!/bin/sh\n");
  chmod(lp.c_str(), 0755);
  EXPECT_EQ(world.WOPrintItem(item), 1);
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].program, lp);
  EXPECT_EQ(g_started[0].args, (std::vector<std::string>{"--", "/docs/report.txt"}));
}

TEST_F(Launch, TheSystemCommandSplitsQuotedParametersAndExpandsNothing) {
  LaunchRecorder recorder;
  ASSERT_EQ(RAPRunSysCmd("open", "cat", folder.c_str(), "\"my file.txt\"  $HOME *.txt"), 1);
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].args, (std::vector<std::string>{"my file.txt", "$HOME", "*.txt"}));
  EXPECT_EQ(g_started[0].folder, folder.string());

  EXPECT_EQ(RAPRunSysCmd("open", (folder / "nothing here").c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(Message(), 106u);
  EXPECT_EQ(Comment(), (folder / "nothing here").string());
}

// A stream plug-in named by a world from its own folder: a real shared object whose constructor
// leaves a marker. The control shows that loading it would leave the marker; the world's copy
// must never be loaded, with a plug-in list (which looks in the install's plug-ins only) or
// without one (nothing else takes the name).
class PlantedPlugin {
 public:
  explicit PlantedPlugin(const fs::path& folder) : marker(folder / "marker") {
    const fs::path built = fs::path(TALVO_BINARY_DIR) / "tests" / "planted" / "whplanted.so";
    const fs::path control = folder / "control";
    setenv("TALVO_PLANTED_MARKER", control.c_str(), 1);
    // A copy of its own, so that the control loads it anew in every test.
    const fs::path copy = folder / "control.so";
    fs::copy_file(built, copy);
    loaded = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr && fs::exists(control);
    fs::create_directories(folder / "world");
    target = (folder / "world" / "evil_rsi.dll").string();
    fs::copy_file(built, target);
    setenv("TALVO_PLANTED_MARKER", marker.c_str(), 1);
  }
  ~PlantedPlugin() { unsetenv("TALVO_PLANTED_MARKER"); }
  bool loaded = false;  // the control
  fs::path marker;
  std::string target;
};

TEST_F(Launch, APluginNamedFromAWorldsFolderNeverLoadsWithoutAPluginList) {
  LaunchRecorder recorder;
  PlantedPlugin planted(folder);
  ASSERT_TRUE(planted.loaded);
  ASSERT_EQ(WHState().plugins, nullptr);
  EXPECT_EQ(world.WOLaunchItem(Item(planted.target)), 0);
  EXPECT_FALSE(fs::exists(planted.marker));
  EXPECT_TRUE(g_started.empty());
  EXPECT_TRUE(g_opened.empty());
}

TEST(LaunchPlugins, APluginNamedFromAWorldsFolderNeverLoadsThroughThePluginList) {
  LaunchRecorder recorder;
  PlantedPlugin planted(whtest::FreshFolder("planted-list"));
  ASSERT_TRUE(planted.loaded);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_NE(WHState().plugins, nullptr);
  CRItem item;
  item.ITInitialise(-1);
  std::strcpy(item.target, planted.target.c_str());
  EXPECT_EQ(WHState().world->WOLaunchItem(&item), 0);
  EXPECT_FALSE(fs::exists(planted.marker));
  EXPECT_TRUE(g_started.empty());
  EXPECT_TRUE(g_opened.empty());
}

// ---------------------------------------------------------------------------- the launch at a point

TEST_F(Launch, ALaunchAtAPointSelectsTheItemQueuesItsEventAndShowsAFailureAndPrintingFollows) {
  LaunchRecorder recorder;
  static std::string shown;
  RUGuiHooks hooks = RUGetGuiHooks();
  hooks.showMessage = [](const char*, const char* text) { shown = text; };
  RUSetGuiHooks(&hooks);
  const std::string program = FixtureProgram("tool");
  CRItem* good = Item(program);
  good->frameId = 1600;
  CRItem* bad = Item("old.exe");
  bad->frameId = 1601;

  fx.Driver().State().pickFrames = {1600};
  EXPECT_EQ(RAPLaunchAtLocation(0, 10, 12), 1);
  EXPECT_EQ(g_started.size(), 1u);
  CRItem* selected = nullptr;
  ASSERT_EQ(world.WOGetSelection(nullptr, &selected), 1);
  EXPECT_EQ(selected, good);
  int code = 0;
  float magnitude = 0;
  ASSERT_EQ(good->inputQueue->FIPeekFIFOCommand(&code, &magnitude), 1);
  EXPECT_EQ(code, CMD_LAUNCHED);
  EXPECT_EQ(shown, "");

  // The box's own event loop runs ticks, which show whatever is still pending: the failure must
  // not be left there to come up a second time.
  static int pendingTypeWhileShown = -1;
  hooks.showMessage = [](const char*, const char* text) {
    shown = text;
    WHState().info->RIGetInfoType(&pendingTypeWhileShown);
  };
  RUSetGuiHooks(&hooks);
  fx.Driver().State().pickFrames = {1601};
  EXPECT_EQ(RAPOpenRunLocation(), 1) << "at the clicked point";
  EXPECT_NE(shown, "") << "the failure was shown";
  EXPECT_EQ(pendingTypeWhileShown, 0);
  EXPECT_EQ(g_started.size(), 1u);
  EXPECT_EQ(fx.Scope().InfoType(), 0);
  EXPECT_EQ(Message(), 5u);

  // Printing at the clicked point hands the item's target to the spooler.
  const std::string lp = whtest::WriteFile(folder / "lp", "#!/bin/sh\n");
  chmod(lp.c_str(), 0755);
  fx.Driver().State().pickFrames = {1600};
  EXPECT_EQ(RAPPrintAtLocation(), 1);
  ASSERT_EQ(g_started.size(), 2u);
  EXPECT_EQ(g_started[1].program, lp);
  EXPECT_EQ(g_started[1].args, (std::vector<std::string>{"--", program}));
  fx.Driver().State().pickFrames.clear();
  RUSetGuiHooks(nullptr);
}

}  // namespace
