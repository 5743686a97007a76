/*
 * A host without windows of its own: its callbacks fill a host table, and those that keep
 * something find the object through the table's context. They record what the engine asked for,
 * such as cursors, messages, frames and programs, and answer from scripted or preset values. Sizes
 * and the screen mode come from platform::gl. Install puts the table in place, and the destructor
 * takes it out again. Helpers are either recorded with made-up handles or run as real processes,
 * depending on RunHelpersWith.
 */
#include "worldhost/headlesshost.h"

#include <unistd.h>

#include <cstring>

#include "platform/gl/drawing.h"
#include "platform/sys/process.h"

namespace {
// Recorded helpers get handles far from those of real processes, so the two never meet.
constexpr int kRecordedHandleBase = 1 << 24;

// argv must end with a null pointer. The strings are copied, so the entry outlives the caller's
// array; a null folder is kept as an empty one.
CRHeadlessHost::Started Recorded(const char* const* argv, const char* folder) {
  CRHeadlessHost::Started entry;
  for (const char* const* arg = argv; *arg; ++arg) entry.argv.emplace_back(*arg);
  entry.folder = folder ? folder : "";
  return entry;
}
}  // namespace

// If no view could be created, view stays null; RHPresentViewFrames then does nothing and the
// destructor skips it.
CRHeadlessHost::CRHeadlessHost(int width, int height) : view(platform::gl::CreateView(width, height)) {
  // Frames copied into the view reach the installed host, whether or not the engine asks for it.
  RHPresentViewFrames(view);
}

CRHeadlessHost::~CRHeadlessHost() {
  // Removes the table only while it is this object's, so that a host installed later stays in
  // place. Left behind, the table would hand a dead object to the callbacks.
  if (RHGetHostTable().context == this) RHSetHostTable(nullptr);
  if (view) platform::gl::DestroyView(view);
}

void CRHeadlessHost::Install() {
  const RHHostTable table = {.context = this,
                             .clientSize = ClientSize,
                             .screenMode = ScreenMode,
                             .presentFrame = PresentFrame,
                             .showCursor = ShowCursor,
                             .warpPointer = WarpPointer,
                             .pointInView = PointInView,
                             .focusWindow = FocusWindow,
                             .windowToScreen = WindowToScreen,
                             .messageBox = MessageBox,
                             .setTimerInterval = SetTimerInterval,
                             .requestExit = RequestExit,
                             .sendToBack = SendToBack,
                             .startProgram = StartProgram,
                             .loadString = LoadString,
                             .setWallpaper = SetWallpaper,
                             .startHelper = StartHelper,
                             .helperRunning = HelperRunning,
                             // the session's windows are recorded with the programs started
                             .startSessionWindow = nullptr};
  // RHSetHostTable copies the entries, so the local table may end with this method. The object
  // itself must stay at its address, because the context points to it.
  RHSetHostTable(&table);
}

// Nothing is kept here: the mode is held by platform::gl, where ScreenMode reads it back.
int CRHeadlessHost::SetScreenMode(int width, int height, int bitsPerPixel) {
  return platform::gl::SetDisplayMode(width, height, bitsPerPixel);
}

// Replaces whatever is left of an earlier script. Each message box uses up one answer from the
// front.
void CRHeadlessHost::ScriptAnswers(const std::vector<int>& script) { answers.assign(script.begin(), script.end()); }

void CRHeadlessHost::SetCursorMissing(int cursor, bool missing) {
  if (missing) missingCursors.insert(cursor);
  else missingCursors.erase(cursor);
}

bool CRHeadlessHost::PointerAt(int* x, int* y) const {
  if (!pointerSet || !x || !y) return false;
  *x = pointerX;
  *y = pointerY;
  return true;
}

// code is written only when an exit was requested, and may be null when just the fact matters.
bool CRHeadlessHost::ExitRequested(int* code) const {
  if (exitRequested && code) *code = exitCode;
  return exitRequested;
}

int CRHeadlessHost::ClientSize(void*, RHView target, int* width, int* height) {
  RECT area;
  if (!width || !height || !platform::gl::GetViewClientRect(target, &area)) return 0;
  *width = area.right - area.left;
  *height = area.bottom - area.top;
  return 1;
}

int CRHeadlessHost::ScreenMode(void*, int* width, int* height, int* bitsPerPixel) {
  if (!width || !height || !bitsPerPixel) return 0;
  *width = platform::gl::DisplayWidth();
  *height = platform::gl::DisplayHeight();
  *bitsPerPixel = platform::gl::DisplayBitsPerPixel();
  return 1;
}

int CRHeadlessHost::PresentFrame(void* context, RHView, const RHFrame& frame) {
  CRHeadlessHost* self = Self(context);
  // stride counts bytes and a pixel takes 4 of them, so a frame 100 pixels wide needs a stride of
  // at least 400. A refused frame leaves the last one and the count as they were.
  if (frame.width <= 0 || frame.height <= 0 || !frame.pixels || frame.stride < frame.width * 4) return 0;
  Frame& out = self->last;
  out.width = frame.width;
  out.height = frame.height;
  // The cast comes before the multiplication, so the product is not formed in int, where a large
  // frame could overflow.
  out.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  // Copied row by row because the source rows may be padded: with width 100 and stride 416, the 16
  // spare bytes of each row are dropped and the kept pixels lie without gaps.
  for (int row = 0; row < frame.height; ++row)
    std::memcpy(&out.pixels[static_cast<size_t>(row) * frame.width],
                frame.pixels + static_cast<size_t>(row) * frame.stride, static_cast<size_t>(frame.width) * 4);
  ++self->frames;
  return 1;
}

int CRHeadlessHost::ShowCursor(void* context, int cursor) {
  CRHeadlessHost* self = Self(context);
  // Refused before anything is recorded, so shownCursor still names the cursor that was last
  // accepted.
  if (self->missingCursors.count(cursor)) return 0;
  self->shownCursor = cursor;
  return 1;
}

int CRHeadlessHost::WarpPointer(void* context, RHView target, int x, int y) {
  CRHeadlessHost* self = Self(context);
  if (self->warpsRefused || !target) return 0;
  self->pointerSet = true;
  self->pointerX = x;
  self->pointerY = y;
  return 1;
}

int CRHeadlessHost::PointInView(void*, RHView target, int x, int y) {
  RECT area;
  if (!platform::gl::GetViewClientRect(target, &area)) return 0;
  // The right and bottom edges lie outside: in an area from 0 to 100, x = 99 is in and x = 100 is
  // not.
  return x >= area.left && x < area.right && y >= area.top && y < area.bottom ? 1 : 0;
}

int CRHeadlessHost::FocusWindow(void* context, void*) {
  ++Self(context)->focusRequests;
  return 1;
}

// x and y are read and written: the view's origin is added to them. For a view at 200, 100 the
// point 5, 7 becomes 205, 107.
int CRHeadlessHost::WindowToScreen(void*, RHView target, int* x, int* y) {
  RECT onDisplay;
  if (!x || !y || !platform::gl::GetViewScreenRect(target, &onDisplay)) return 0;
  *x += onDisplay.left;
  *y += onDisplay.top;
  return 1;
}

int CRHeadlessHost::MessageBox(void* context, void*, const char* text, const char* caption, int style) {
  CRHeadlessHost* self = Self(context);
  // With the script used up, a box with only OK is answered OK and a box with other buttons is
  // cancelled. A scripted answer is returned as it stands, without a check that the box has such a
  // button.
  int answer = (style & RH_BUTTONS_MASK) == RH_BUTTONS_OK ? RH_ANSWER_OK : RH_ANSWER_CANCEL;
  if (!self->answers.empty()) {
    answer = self->answers.front();
    self->answers.pop_front();
  }
  self->messages.push_back({text ? text : "", caption ? caption : "", style, answer});
  return answer;
}

int CRHeadlessHost::SetTimerInterval(void* context, unsigned int milliseconds) {
  Self(context)->timerInterval = milliseconds;
  return 1;
}

// Only notes the request; the caller goes on running, and a later request replaces the code.
void CRHeadlessHost::RequestExit(void* context, int code) {
  CRHeadlessHost* self = Self(context);
  self->exitRequested = true;
  self->exitCode = code;
}

int CRHeadlessHost::SendToBack(void* context, void*) {
  ++Self(context)->backRequests;
  return 1;
}

int CRHeadlessHost::StartProgram(void* context, const char* const* argv, const char* folder) {
  CRHeadlessHost* self = Self(context);
  if (!argv || !argv[0]) return 0;
  // Recorded before the refusal is looked at, so that a refused start can be seen in the list as
  // well.
  self->started.push_back(Recorded(argv, folder));
  return self->startsRefused ? 0 : 1;
}

int CRHeadlessHost::LoadString(void* context, int id, char* out, int size) {
  const CRHeadlessHost* self = Self(context);
  auto it = self->strings.find(id);
  // The string has to fit with its terminator: five characters need a size of 6. A longer one is
  // refused, not cut.
  if (it == self->strings.end() || !out || size <= 0 || it->second.size() >= static_cast<size_t>(size)) return 0;
  std::memcpy(out, it->second.c_str(), it->second.size() + 1);
  return 1;
}

int CRHeadlessHost::SetWallpaper(void* context, const char* path) {
  if (!path || !*path) return 0;
  Self(context)->wallpaper = path;
  return 1;
}

// With an empty program, helpers are only recorded. Otherwise StartHelper runs this program in the
// place of each helper, with the options before the helper's own arguments.
void CRHeadlessHost::RunHelpersWith(const std::string& program, const std::vector<std::string>& options) {
  helperProgram = program;
  helperOptions = options;
}

// Ends the recorded helpers only; real processes run on and are waited for with WaitForHelpers.
void CRHeadlessHost::EndHelpers() { recordedRunning.clear(); }

void CRHeadlessHost::WaitForHelpers() {
  // Refused starts have handle 0 and recorded ones lie above the base; neither has a process to
  // wait for.
  for (const Started& helper : helpers)
    if (helper.handle > 0 && helper.handle < kRecordedHandleBase) platform::sys::WaitForWatchedProgram(helper.handle);
}

int CRHeadlessHost::StartHelper(void* context, const char* const* argv, const char* folder) {
  CRHeadlessHost* self = Self(context);
  if (!argv || !argv[0]) return 0;
  Started entry = Recorded(argv, folder);
  // argv[0] must be a path to an executable file, since access does not search PATH. This holds
  // even when helperProgram will run instead.
  if (self->startsRefused || access(argv[0], X_OK) != 0) {
    entry.handle = 0;
  } else if (self->helperProgram.empty()) {
    // Counted up before use, so the first recorded handle is 16777217 and none is given out twice.
    entry.handle = kRecordedHandleBase + ++self->lastRecordedHandle;
    self->recordedRunning.insert(entry.handle);
  } else {
    std::vector<std::string> args = self->helperOptions;
    // argv[0] is left out, as helperProgram takes its place: options {"-q"} and argv {"box",
    // "file"} give {"-q", "file"}.
    args.insert(args.end(), entry.argv.begin() + 1, entry.argv.end());
    entry.handle = platform::sys::StartWatchedProgram(self->helperProgram, args, entry.folder);
  }
  self->helpers.push_back(entry);
  return entry.handle;
}

int CRHeadlessHost::HelperRunning(void* context, int handle) {
  CRHeadlessHost* self = Self(context);
  // The handle alone tells the kind: from the base upwards it is looked up among the recorded
  // helpers, below it the process is asked.
  if (handle >= kRecordedHandleBase) return self->recordedRunning.count(handle) ? 1 : 0;
  return platform::sys::WatchedProgramRunning(handle) ? 1 : 0;
}
