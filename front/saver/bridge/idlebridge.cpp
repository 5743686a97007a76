// idlebridge.dll: the screen saver's way to the world engine. In run mode it starts the world of
// the saver's settings in the saver's window and steps it once a call along the camera journey;
// in picture mode it shows the world's picture. The saver's window reaches the engine as the
// saver's host table, which the bridge installs for as long as it runs.
#include <cstring>
#include <memory>

#include "journey.h"
#include "picturepreview.h"
#include "platform/gl/drawing.h"
#include "saver/bridgecontract.h"
#include "saverengine.h"
#include "worldhost/tick.h"

namespace {

constexpr int kNoPreview = -1, kPictureShown = 0, kPictureMissing = 1;

struct Bridge {
  RHHostTable host{};
  bool hostInstalled = false;
  RHView view = nullptr;
  int mode = RSS_MODE_RUN;
  SSSetup setup{};
  bool engineRunning = false;
  std::unique_ptr<CRSaverEngine> engine;
  CRJourney journey;
  CRPicturePreview picture;
  int pictureState = kNoPreview;
};

Bridge& State() {
  static Bridge bridge;
  return bridge;
}

void LetGoOfWindow(Bridge& b) {
  if (b.hostInstalled && RHGetHostTable().context == b.host.context) RHSetHostTable(nullptr);
  b.hostInstalled = false;
  if (b.view) platform::gl::DestroyView(b.view);
  b.view = nullptr;
}

// The render window: an off-screen view of the saver window's size whose frames go to the host.
bool MakeView(Bridge& b) {
  int width = 0, height = 0;
  if (!b.host.clientSize || !b.host.clientSize(b.host.context, nullptr, &width, &height) || width < 1 ||
      height < 1)
    return false;
  b.view = platform::gl::CreateView(width, height);
  if (!b.view) return false;
  RHPresentViewFrames(b.view);
  return true;
}

int StartRun(Bridge& b) {
  if (!MakeView(b)) return 0;
  b.engine = std::make_unique<CRSaverEngine>();
  if (!b.engine->Start(b.setup, b.view)) {
    b.engine.reset();
    return 0;
  }
  b.journey.SetUp(b.setup);
  if (RAPRunWorld() == 0) {
    b.journey.Clear();
    b.engine.reset();
    return 0;
  }
  b.engineRunning = true;
  return 1;
}

int Initialise(const RHHostTable* window, int mode, char* saverName) {
  Bridge& b = State();
  if (b.hostInstalled || b.engine) return 0;  // once per window, until RSSTerminate
  if (!window) return 0;
  b.host = *window;
  b.mode = mode;
  SSLoadCurrentSetup(saverName, &b.setup);
  RHSetHostTable(&b.host);
  b.hostInstalled = true;
  if (mode == RSS_MODE_RUN) return StartRun(b);
  b.pictureState = b.picture.Load(b.setup) ? kPictureShown : kPictureMissing;
  if (b.pictureState == kPictureShown) b.picture.Paint(b.host);
  return b.pictureState == kPictureShown ? 1 : 0;
}

int Terminate() {
  Bridge& b = State();
  b.journey.Clear();
  b.engine.reset();  // RAPTerminate, then every host object detached and deleted
  b.engineRunning = false;
  b.picture.Clear();
  b.pictureState = kNoPreview;
  LetGoOfWindow(b);
  return 1;
}

int RunWorld() {
  Bridge& b = State();
  if (b.mode != RSS_MODE_RUN) return b.pictureState == kPictureShown && b.picture.Paint(b.host) ? 1 : 0;
  if (!b.engineRunning) return 0;
  if (RAPRunWorld() == 0) return 0;
  if (RAPRunControlTasks()) {
    b.journey.SetUp(b.setup);
    return 0;
  }
  b.journey.Step();
  return 1;
}

}  // namespace

extern "C" RSS_EXPORT const RSSOperationTable* RSSGetOperationTable(void) {
  static const RSSOperationTable table = {RSS_OPERATION_COUNT, Initialise, Terminate, RunWorld};
  return &table;
}
