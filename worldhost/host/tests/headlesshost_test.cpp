/*
 * Checks that a headless host does the work of a real one without a screen. Once installed, it is
 * reached through the host table the engine calls, and the tests call that table directly, then
 * ask the host object what it recorded: frames, message boxes, started programs, the timer and the
 * exit code. Scripted answers and refusals set on the host steer what the table returns. When the
 * host is destroyed, the table stays callable but answers with failures.
 */
#include "worldhost/headlesshost.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/gl/drawing.h"

namespace {

namespace gl = platform::gl;

// A picture copied into the host's render window, as a driver hands over a finished frame, ends up
// in the host's memory.
TEST(HeadlessHost, KeepsTheFramesCopiedIntoItsView) {
  CRHeadlessHost host(8, 4);
  host.Install();
  ASSERT_NE(host.View(), nullptr);

  HDC memory = gl::CreateMemoryDC(nullptr);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 8;
  info.bmiHeader.biHeight = 4;  // bottom row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP picture = gl::CreateDibSection(memory, &info, DIB_RGB_COLORS, &bits);
  ASSERT_NE(picture, nullptr);
  auto* pixels = static_cast<uint32_t*>(bits);
  for (int i = 0; i < 32; ++i) pixels[i] = 0x00336699;
  // Row 3 of a picture stored bottom row first is its top row, so index 3 * 8 = 24 is the top-left
  // pixel. It is expected at index 0 of the frame, which shows that frames are kept top row first.
  pixels[3 * 8] = 0x00FF0000;  // top-left red
  gl::SelectBitmap(memory, picture);

  HDC view = gl::GetViewDC(host.View());
  ASSERT_EQ(gl::CopyArea(view, 0, 0, 8, 4, memory, 0, 0), 1);
  gl::ReleaseViewDC(host.View(), view);

  EXPECT_EQ(host.FrameCount(), 1);
  const CRHeadlessHost::Frame& frame = host.LastFrame();
  ASSERT_EQ(frame.width, 8);
  ASSERT_EQ(frame.height, 4);
  // The mask leaves the top byte out, as only the colour is compared.
  EXPECT_EQ(frame.pixels[0] & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(frame.pixels[31] & 0xFFFFFF, 0x336699u);

  // The picture is taken out of the memory DC first, so that it is not deleted while still
  // selected there.
  gl::SelectBitmap(memory, nullptr);
  gl::DeleteBitmap(picture);
  gl::DeleteMemoryDC(memory);
}

TEST(HeadlessHost, AnswersMessageBoxesFromItsScript) {
  CRHeadlessHost host(8, 8);
  host.Install();
  // The table holds function pointers, so its context has to be handed back as the first argument
  // of each call.
  const RHHostTable& table = RHGetHostTable();
  host.ScriptAnswers({RH_ANSWER_YES});
  EXPECT_EQ(table.messageBox(table.context, nullptr, "Save?", "Talvo", RH_BUTTONS_YESNO), RH_ANSWER_YES);
  // Script used up: closed without a button.
  EXPECT_EQ(table.messageBox(table.context, nullptr, "Sure?", nullptr, RH_BUTTONS_OKCANCEL | RH_ICON_WARNING),
            RH_ANSWER_CANCEL);
  // The script is still empty here, but a box with only an OK button closes with OK, not with
  // cancel.
  EXPECT_EQ(table.messageBox(table.context, nullptr, "Done", "Talvo", RH_BUTTONS_OK), RH_ANSWER_OK);
  // Boxes answered without a script are recorded too, and a null caption is kept as "".
  ASSERT_EQ(host.Messages().size(), 3u);
  EXPECT_EQ(host.Messages()[1].text, "Sure?");
  EXPECT_EQ(host.Messages()[1].caption, "");
  EXPECT_EQ(host.Messages()[1].style, RH_BUTTONS_OKCANCEL | RH_ICON_WARNING);
}

TEST(HeadlessHost, RecordsWhatTheEngineAskedFor) {
  // Width and height differ, so that a swap of the two would show.
  CRHeadlessHost host(100, 50);
  host.Install();
  const RHHostTable& t = RHGetHostTable();
  void* c = t.context;

  int w = 0, h = 0;
  ASSERT_EQ(t.clientSize(c, host.View(), &w, &h), 1);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  ASSERT_EQ(host.SetScreenMode(800, 600, 16), 1);
  int bpp = 0;
  ASSERT_EQ(t.screenMode(c, &w, &h, &bpp), 1);
  // Packs both sizes into one comparison: 800 and 600 give 8000600.
  EXPECT_EQ(w * 10000 + h, 800 * 10000 + 600);
  EXPECT_EQ(bpp, 16);
  host.SetScreenMode(1920, 1080, 32);

  int x = 0, y = 0;
  EXPECT_EQ(t.warpPointer(c, host.View(), 10, 20), 1);
  ASSERT_TRUE(host.PointerAt(&x, &y));
  // 10 * 100 + 20 = 1020, while swapped coordinates would give 2010.
  EXPECT_EQ(x * 100 + y, 1020);
  host.RefuseWarps(true);
  EXPECT_EQ(t.warpPointer(c, host.View(), 1, 1), 0);

  const char* argv[] = {"/opt/talvo/bin/glyphsmith", "/tmp/Rt0001.tmp", nullptr};
  EXPECT_EQ(t.startProgram(c, argv, "/opt/talvo/bin"), 1);
  ASSERT_EQ(host.StartedPrograms().size(), 1u);
  EXPECT_EQ(host.StartedPrograms()[0].argv[1], "/tmp/Rt0001.tmp");
  EXPECT_EQ(host.StartedPrograms()[0].folder, "/opt/talvo/bin");

  host.SetString(5, "TALVO");
  char text[6] = "";
  EXPECT_EQ(t.loadString(c, 5, text, 5), 0);  // no room for the terminator
  EXPECT_EQ(t.loadString(c, 5, text, 6), 1);
  EXPECT_STREQ(text, "TALVO");
  // No string was set under 6, so the buffer's size is not what fails here.
  EXPECT_EQ(t.loadString(c, 6, text, 6), 0);

  EXPECT_EQ(t.setTimerInterval(c, 55), 1);
  EXPECT_EQ(host.TimerInterval(), 55u);
  int code = 0;
  EXPECT_FALSE(host.ExitRequested(&code));
  // The request only leaves its code with the host; the process goes on and the test can read it.
  t.requestExit(c, 20);
  ASSERT_TRUE(host.ExitRequested(&code));
  EXPECT_EQ(code, 20);
}

// Helpers are recorded with a handle that runs until the test ends them; a refused start gives 0.
TEST(HeadlessHost, RecordedHelpersRunUntilEnded) {
  CRHeadlessHost host(8, 8);
  host.Install();
  const RHHostTable& t = RHGetHostTable();
  // A helper's program must exist to be started, so this path points into the build tree.
  const char* argv[] = {TALVO_BINARY_DIR "/bin/glyphsmith", "/tmp/p1/Rt0000.tmp", nullptr};
  const int handle = t.startHelper(t.context, argv, TALVO_BINARY_DIR "/bin");
  ASSERT_GT(handle, 0);
  ASSERT_EQ(host.StartedHelpers().size(), 1u);
  // The closing nullptr ends the list and is not recorded as an argument.
  EXPECT_EQ(host.StartedHelpers()[0].argv, (std::vector<std::string>{argv[0], argv[1]}));
  EXPECT_EQ(host.StartedHelpers()[0].handle, handle);
  // Helpers and programs are kept in separate lists.
  EXPECT_TRUE(host.StartedPrograms().empty());
  EXPECT_EQ(t.helperRunning(t.context, handle), 1);
  host.EndHelpers();
  EXPECT_EQ(t.helperRunning(t.context, handle), 0);
  host.RefuseStarts(true);
  EXPECT_EQ(t.startHelper(t.context, argv, nullptr), 0);
  // Starts are allowed again, so that the next 0 comes from the missing program alone.
  host.RefuseStarts(false);
  // A helper that is not there does not start, as with a real host.
  const char* missing[] = {"/opt/talvo/bin/fastpad", "/tmp/p1/Rt0001.tmp", nullptr};
  EXPECT_EQ(t.startHelper(t.context, missing, "/opt/talvo/bin"), 0);
}

TEST(HeadlessHost, WithoutAHostEverythingFails) {
  {
    CRHeadlessHost host(8, 8);
    host.Install();
  }  // uninstalls itself
  // Fetched after the host is gone, so these are the answers given with no host installed.
  const RHHostTable& t = RHGetHostTable();
  int w = 0, h = 0, bpp = 0;
  EXPECT_EQ(t.screenMode(t.context, &w, &h, &bpp), 0);
  EXPECT_EQ(t.showCursor(t.context, RH_CURSOR_ARROW), 0);
  EXPECT_EQ(t.messageBox(t.context, nullptr, "x", nullptr, RH_BUTTONS_OK), RH_ANSWER_CANCEL);
  t.requestExit(t.context, 3);  // dropped
  const char* argv[] = {"/bin/true", nullptr};
  EXPECT_EQ(t.startHelper(t.context, argv, nullptr), 0);
  EXPECT_EQ(t.helperRunning(t.context, 1), 0);
}

}  // namespace
