// A host without a window system, for tests and command-line tools (worldshot): it makes the render
// window as an off-screen view, keeps the frames presented to it in memory, answers message boxes
// from a script and records what the engine asked of it (cursors, pointer, focus, timer, exit,
// helper programs, wallpaper) instead of doing it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "worldhost/hosttable.h"

class CRHeadlessHost {
 public:
  // A frame as presented: width x height pixels 0xXXRRGGBB (blue in the lowest byte, the top
  // byte unused), top row first.
  struct Frame {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
  };
  struct Message {
    std::string text, caption;  // caption "" for the host's own
    int style = 0;
    int answer = 0;
  };
  struct Started {
    std::vector<std::string> argv;
    std::string folder;
    int handle = 0;  // helpers only: the handle startHelper gave back (0: refused)
  };

  // A render window of width x height pixels; nothing is installed yet.
  CRHeadlessHost(int width, int height);
  ~CRHeadlessHost();  // uninstalls itself when it is the process's host
  CRHeadlessHost(const CRHeadlessHost&) = delete;
  CRHeadlessHost& operator=(const CRHeadlessHost&) = delete;

  void Install();    // becomes the process's host (RHSetHostTable)
  RHView View() const { return view; }  // null when the view could not be made

  // The screen that screenMode reports: the drawing layer's display, which the drivers see too.
  int SetScreenMode(int width, int height, int bitsPerPixel);

  // Frames: how many were presented, and the last one.
  int FrameCount() const { return frames; }
  const Frame& LastFrame() const { return last; }

  // Message boxes take the next scripted answer; with the script used up a box answers as if the
  // user closed it (OK for an OK box, else cancel).
  void ScriptAnswers(const std::vector<int>& answers);
  const std::vector<Message>& Messages() const { return messages; }

  // Cursors: every cursor is there unless declared missing; RH_CURSOR_ARROW is shown at start.
  void SetCursorMissing(int cursor, bool missing = true);
  int ShownCursor() const { return shownCursor; }

  // The pointer: warps succeed unless refused, and are remembered in window coordinates.
  void RefuseWarps(bool refuse) { warpsRefused = refuse; }
  bool PointerAt(int* x, int* y) const;

  // Strings of the host's table, by id.
  void SetString(int id, const std::string& text) { strings[id] = text; }

  // What the engine asked for.
  int FocusRequests() const { return focusRequests; }
  int SendToBackRequests() const { return backRequests; }
  unsigned int TimerInterval() const { return timerInterval; }
  bool ExitRequested(int* code) const;
  const std::vector<Started>& StartedPrograms() const { return started; }
  void RefuseStarts(bool refuse) { startsRefused = refuse; }
  const std::string& Wallpaper() const { return wallpaper; }

  // Helpers that answer through the channel. By default a helper is only recorded and "runs"
  // until EndHelpers. After RunHelpersWith, each is a real process: program, then options, then
  // the engine's own arguments (the request file), so that a test's stand-in answers for real.
  // Either way a helper that is not there to run (no such program of the bin) does not start, as
  // it would not for a real host.
  const std::vector<Started>& StartedHelpers() const { return helpers; }
  void RunHelpersWith(const std::string& program, const std::vector<std::string>& options = {});
  void EndHelpers();    // the recorded helpers end (as if they exited without answering)
  void WaitForHelpers();  // blocks until every real helper started so far has ended

 private:
  static CRHeadlessHost* Self(void* context) { return static_cast<CRHeadlessHost*>(context); }
  static int ClientSize(void* context, RHView view, int* width, int* height);
  static int ScreenMode(void* context, int* width, int* height, int* bitsPerPixel);
  static int PresentFrame(void* context, RHView view, const RHFrame& frame);
  static int ShowCursor(void* context, int cursor);
  static int WarpPointer(void* context, RHView view, int x, int y);
  static int PointInView(void* context, RHView view, int x, int y);
  static int FocusWindow(void* context, void* window);
  static int WindowToScreen(void* context, RHView view, int* x, int* y);
  static int MessageBox(void* context, void* owner, const char* text, const char* caption, int style);
  static int SetTimerInterval(void* context, unsigned int milliseconds);
  static void RequestExit(void* context, int code);
  static int SendToBack(void* context, void* window);
  static int StartProgram(void* context, const char* const* argv, const char* folder);
  static int LoadString(void* context, int id, char* out, int size);
  static int SetWallpaper(void* context, const char* path);
  static int StartHelper(void* context, const char* const* argv, const char* folder);
  static int HelperRunning(void* context, int handle);

  RHView view = nullptr;
  int frames = 0;
  Frame last;
  std::deque<int> answers;
  std::vector<Message> messages;
  std::set<int> missingCursors;
  int shownCursor = RH_CURSOR_ARROW;
  bool warpsRefused = false;
  bool pointerSet = false;
  int pointerX = 0, pointerY = 0;
  std::map<int, std::string> strings;
  int focusRequests = 0;
  int backRequests = 0;
  unsigned int timerInterval = 0;
  bool exitRequested = false;
  int exitCode = 0;
  std::vector<Started> started;
  bool startsRefused = false;
  std::string wallpaper;
  std::vector<Started> helpers;
  std::string helperProgram;              // empty: helpers are only recorded
  std::vector<std::string> helperOptions;
  std::set<int> recordedRunning;          // handles of recorded helpers that have not ended
  int lastRecordedHandle = 0;
};
