// The saver program as xscreensaver starts it, on an X server of the test's own (Xvfb): it
// draws into the window it is given and follows its size, shows the world's picture or the live
// world as [PRE] says, ends at once and with 0 on SIGTERM or when its window goes, answers the
// switch it does not run here and a window that is not there with 255, and waits for its settings
// program.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <set>

#include "envkit/installdirs.h"
#include "saverhost.h"
#include "saverrun.h"

namespace {

using namespace savertest;
namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The daemon kills a hack that does not end at once; a second is what the saver promises, and
// a loaded machine gets a second more.
constexpr milliseconds kEndBound{2000};

// A few points across a window, for telling pictures apart.
std::vector<uint32_t> Probe(TestDisplay& display, uint32_t window, int width, int height) {
  std::vector<uint32_t> out;
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 4; ++x) out.push_back(display.Pixel(window, x * width / 4, y * height / 4));
  return out;
}

bool AnyDrawn(const std::vector<uint32_t>& pixels) {
  for (uint32_t p : pixels)
    if (p != 0 && p != 0xFFFFFFFF) return true;
  return false;
}

class Saver : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(display.Open()) << "no X display: run on an X server (cmake/ownxvfb.sh)"; }
  TestDisplay display;
};

TEST_F(Saver, ALivePreviewDrawsIntoTheGivenWindowChangesAndFollowsItsSize) {
  SaverWorld("LiveSaver", "DYNAMIC");
  const uint32_t window = display.MakeWindow(160, 120);
  SaverProcess saver({"--window-id", std::to_string(window), "--saver", "LiveSaver"});
  ASSERT_TRUE(saver.WaitFrames(3));
  const auto first = Probe(display, window, 160, 120);
  EXPECT_TRUE(AnyDrawn(first));
  ASSERT_TRUE(saver.WaitFrames(40));
  EXPECT_NE(Probe(display, window, 160, 120), first) << "the journey changes the picture";

  display.Resize(window, 320, 240);
  ASSERT_TRUE(saver.WaitFrames(3));
  EXPECT_TRUE(AnyDrawn({display.Pixel(window, 300, 230), display.Pixel(window, 250, 200),
                        display.Pixel(window, 310, 120)}))
      << "the grown part of the window is drawn too";
  saver.Signal(SIGTERM);
  EXPECT_EQ(saver.WaitExit(kEndBound), 0);
}

TEST_F(Saver, TheOldPreviewSwitchTakesAHexIdAndTheRootSwitchTheDaemonsWindow) {
  SaverWorld("RootSaver", "DYNAMIC");
  const uint32_t window = display.MakeWindow(120, 90);
  {
    SaverProcess saver({"-p", Hex(window), "--saver", "RootSaver"});
    ASSERT_TRUE(saver.WaitFrames(2));
    EXPECT_TRUE(AnyDrawn(Probe(display, window, 120, 90)));
  }
  const uint32_t daemon = display.MakeWindow(120, 90);
  SaverProcess saver({"--root", "--saver", "RootSaver"}, {{"XSCREENSAVER_WINDOW", Hex(daemon)}});
  ASSERT_TRUE(saver.WaitFrames(2));
  EXPECT_TRUE(AnyDrawn(Probe(display, daemon, 120, 90)));
  display.Destroy(daemon);
  EXPECT_EQ(saver.WaitExit(kEndBound), 0) << "the daemon's window went: the saver ends";
}

TEST_F(Saver, AStillPreviewShowsTheWorldsPicture) {
  const fs::path folder = Scratch() / "still";
  fs::create_directories(folder);
  // A 4 x 4 picture of one colour (24-bit BMP) beside a world that need not exist.
  std::string bmp(54 + 48, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
  };
  bmp[0] = 'B', bmp[1] = 'M';
  put32(2, static_cast<uint32_t>(bmp.size())), put32(10, 54), put32(14, 40), put32(18, 4), put32(22, 4);
  bmp[26] = 1, bmp[28] = 24;
  for (size_t i = 54; i < bmp.size(); i += 3) bmp[i] = 0x40, bmp[i + 1] = 0x80, bmp[i + 2] = static_cast<char>(0xC0);
  std::ofstream(folder / "w.bmp", std::ios::binary) << bmp;
  SaverWorld("StillSaver", "STATIC", {{"[WOR]", (folder / "w.rwq").string()}});
  const uint32_t window = display.MakeWindow(100, 80);
  SaverProcess saver({"--window-id", std::to_string(window), "--saver", "StillSaver"});
  ASSERT_TRUE(saver.WaitFrames(1));
  display.Sync();
  EXPECT_EQ(display.Pixel(window, 50, 40), 0xC08040u);
  saver.Signal(SIGINT);
  EXPECT_EQ(saver.WaitExit(kEndBound), 0);
}

TEST_F(Saver, SwitchesItDoesNotRunAndWindowsThatAreNotThereEndWith255) {
  const std::vector<std::vector<std::string>> cases = {{"-a"}, {"--window-id", "0x3fffff0"}};
  for (const auto& args : cases) {
    SaverProcess saver(args);
    EXPECT_EQ(saver.WaitExit(), 255) << args[0];
  }
  SaverProcess saver({"--root"}, {{"XSCREENSAVER_WINDOW", "0x3fffff0"}});
  EXPECT_EQ(saver.WaitExit(), 255);
}

TEST_F(Saver, FullScreenKeepsTheScreenModeIgnoresJitterAndEndsOnAMove) {
  SaverWorld("FullSaver", "DYNAMIC", {{"[DMO]", "800x600 16 bit"}});
  int width = 0, height = 0;
  display.ScreenSize(&width, &height);
  display.WarpPointer(100, 100);
  SaverProcess saver({"-s", "--saver", "FullSaver"});
  ASSERT_TRUE(saver.WaitFrames(2));
  int nowWidth = 0, nowHeight = 0;
  display.ScreenSize(&nowWidth, &nowHeight);
  EXPECT_EQ(nowWidth, width);
  EXPECT_EQ(nowHeight, height);
  EXPECT_EQ(width, 1024) << "the test's screen";
  {
    SaverProcess second({"-s", "--saver", "FullSaver"});
    EXPECT_EQ(second.WaitExit(), 0) << "a saver is already showing";
  }
  display.WarpPointer(102, 101);  // 3 pixels
  ASSERT_TRUE(saver.WaitFrames(3)) << "a jitter does not end it";
  display.WarpPointer(103, 103);  // 6 pixels from where it started
  EXPECT_EQ(saver.WaitExit(), 0);
}

TEST_F(Saver, AWindowOfItsOwnIsHalfTheScreenAndEndsOnEscape) {
  SaverWorld("WindowSaver", "DYNAMIC");
  SaverProcess saver({"-w", "--saver", "WindowSaver"});
  ASSERT_TRUE(saver.WaitFrames(2));
  const uint32_t window = display.FindWindow("Nimbrel screen saver preview");
  ASSERT_NE(window, 0u);
  int width = 0, height = 0;
  display.Geometry(window, &width, &height);
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 384);
  EXPECT_TRUE(AnyDrawn(Probe(display, window, width, height)));
  display.SendEscape(window);
  EXPECT_EQ(saver.WaitExit(kEndBound), 0);
}

// The settings program's stand-in logs its arguments and ends with 7.
class Configure : public Saver {
 protected:
  void SetUp() override {
    Saver::SetUp();
    install = Scratch() / "install";
    fs::create_directories(install / "bin");
    log = Scratch() / "prefs.log";
    const fs::path prefs = install / "bin" / "nimbrelprefs";
    std::ofstream(prefs) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '" << log.string() << "'\nexit 7\n";
    fs::permissions(prefs, fs::perms::owner_all);
  }
  void TearDown() override { RSSetTALVOHome((std::string(TALVO_BINARY_DIR) + "/").c_str()); }
  std::vector<std::string> Logged() {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  fs::path install, log;
};

TEST_F(Configure, TheSettingsProgramIsWaitedForWithTheWindowAndTheSaversName) {
  ASSERT_EQ(RSSetTALVOHome((install.string() + "/").c_str()), 1);
  SaverProcess saver({"-c", "0x200"});
  EXPECT_EQ(saver.WaitExit(), 7);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"512", "Nimbrel"}));

  SaverProcess bare({}, {}, "");
  EXPECT_EQ(bare.WaitExit(), 7);
  EXPECT_EQ(Logged(), (std::vector<std::string>{"0", "Nimbrel"}));

  ASSERT_EQ(RSSetTALVOHome((Scratch() / "nowhere").string().append("/").c_str()), 1);
  SaverProcess lost({"--configure"});
  EXPECT_EQ(lost.WaitExit(), 6) << "no install folder";
}

TEST(SaverHost, BoxesAreAnsweredWithWhatChangesNothing) {
  EXPECT_EQ(CRSaverHost::UnseenAnswer(RH_BUTTONS_OK | RH_ICON_ERROR), RH_ANSWER_OK);
  EXPECT_EQ(CRSaverHost::UnseenAnswer(RH_BUTTONS_OKCANCEL), RH_ANSWER_CANCEL);
  EXPECT_EQ(CRSaverHost::UnseenAnswer(RH_BUTTONS_YESNO | RH_ICON_QUESTION), RH_ANSWER_NO);
  EXPECT_EQ(CRSaverHost::UnseenAnswer(RH_BUTTONS_YESNOCANCEL), RH_ANSWER_CANCEL);
}

}  // namespace
