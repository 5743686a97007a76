// CRBmpWnd's 3D previews: a view of the window's size for the OpenGL driver, whose frames the
// window shows; shapes under an orbiting camera, sky boxes, textures on a panel and group files.
#include <QTimer>
#include <algorithm>
#include <string>

#include "common/bmpwnd.h"
#include "common/frameimage.h"
#include "corekit/footprint.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"
#include "corekit/texturelists.h"
#include "corekit/vectormath.h"
#include "corekit/vgen.h"
#include "platform/gl/drawing.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "common/regularfile.h"
#include "viewkit/viewkit.h"

namespace {

constexpr char kDriver[] = "gldriver.dll";
constexpr int kTextureSide = 128, kSkySide = 128, kViewBits = 32;
constexpr float kZoomScale = 1.1f;
constexpr float kShapeScale = 3.75f;
constexpr float kOrbitStep = 0.02f;  // radians per frame
constexpr float kTiny = 0.001f;
constexpr D3DVECTOR kForward{0, 0, 1}, kUp{0, 1, 0};

// The preview window reading a group file, for the item callback (one at a time per process).
CRBmpWnd* g_reading = nullptr;

// Marks the window being read for as long as it lives, whatever path the read takes.
class ReadingMark {
 public:
  explicit ReadingMark(CRBmpWnd* window) { g_reading = window; }
  ~ReadingMark() { g_reading = nullptr; }
  ReadingMark(const ReadingMark&) = delete;
  ReadingMark& operator=(const ReadingMark&) = delete;
};

float ZoomFactor(int zoom) { return zoom / 50.0f * kZoomScale; }

// A path in a buffer that the driver calls take, with its world-folder token expanded against the
// file it was read from.
struct PathBuffer {
  char text[RU_MAX_PATH + 1] = "";
  PathBuffer(const char* path, const char* referenceFile = nullptr) {
    RUSafeStrncpy(text, path ? path : "", RU_MAX_PATH);
    if (referenceFile) RUDeRelativiseFileName(referenceFile, text);
  }
};

}  // namespace

void CRBmpWnd::Present(void* user, HWND, const platform::gl::ViewFrame& frame) {
  auto* self = static_cast<CRBmpWnd*>(user);
  QImage picture = common::FrameImage(frame);
  if (picture.isNull()) return;
  self->frame_ = std::move(picture);
  self->update();
  if (self->paintTarget_) self->paintTarget_->update();
}

int CRBmpWnd::BWStartRender(int* root) {
  if (!allow3D_) return 0;
  cropImage_ = 1;
  if (!recordsMade_) {
    panel_.CPInitialise();
    BWMakeLights();
    recordsMade_ = true;
  }
  if (!textureMade_) BWMakeTexture();
  const QRect client = ClientRect();
  const int width = std::max(1, client.width()), height = std::max(1, client.height());
  view_ = platform::gl::CreateView(width, height);
  if (!view_) return 0;
  platform::gl::SetViewPresenter(view_, &CRBmpWnd::Present, this);
  viewkit_ = std::make_unique<CViewkit>();
  RECT area{0, 0, width, height};
  bool ok = viewkit_->VVInitialise(kDriver, instance_, view_, kViewBits, kTextureSide, kSkySide, width,
                                   height) &&
            viewkit_->VVInitScene() && viewkit_->VVBuildScene(&area, ZoomFactor(zoom_), root, 0);
  if (ok) {
    texture_.CTSetSource(fallbackTexture_.c_str());
    texture_.CTSetIconIndex("");
    // An install without the media folder's fallback picture still previews: only textures that
    // fail to load then go without a stand-in.
    viewkit_->VVSetFailSafeTexture(&texture_);
    light1_.LHSetDynamicLight(1);
    ok = viewkit_->VVSetAmbience(&light1_, &light2_, &fog_, 0);
  }
  if (!ok) {
    BWStopRender();
    return 0;
  }
  rootFrame_ = *root;
  clickCounter_ = 1;
  return 1;
}

int CRBmpWnd::BWStopRender() {
  if (timer_) timer_->stop();
  viewkit_.reset();  // lets the driver go before its view
  if (view_) platform::gl::DestroyView(view_);
  view_ = nullptr;
  frame_ = QImage();
  rootFrame_ = itemFrame_ = itemMesh_ = -1;
  return 1;
}

int CRBmpWnd::StartTimer() {
  if (!timer_) {
    timer_ = new QTimer(this);
    timer_->setInterval(kRenderPeriodMs);
    connect(timer_, &QTimer::timeout, this, &CRBmpWnd::Tick);
  }
  timer_->start();
  return 1;
}

// Qt folds ticks that come while one is handled into one; the flag drops a tick that a frame's own
// event handling would let in.
void CRBmpWnd::Tick() {
  if (inTick_) return;
  inTick_ = true;
  BWRenderFrame();
  inTick_ = false;
}

int CRBmpWnd::BWSetZoom(int zoom) {
  zoom_ = std::clamp(zoom, 1, 100);
  if (viewkit_) viewkit_->VVSetZoomFactor(ZoomFactor(zoom_));
  return 1;
}

int CRBmpWnd::BWRenderFrame() {
  if (!viewkit_) return 0;
  if (!orbit_) {
    light1_.LHSetDynamicLight(0);
    viewkit_->VVSetAmbience(&light1_, &light2_, &fog_, 0);
  } else {
    int camera = 0;
    if (viewkit_->VVGetCameraFrameID(&camera)) {
      viewkit_->VVSetPosition(camera, cameraPosition_.x, cameraPosition_.y, cameraPosition_.z);
      viewkit_->VVSetOrientation(camera, &cameraDirection_, &cameraUp_);
    }
    D3DVECTOR turned{};
    RUVectorRotate(&turned, &cameraPosition_, &cameraUp_, kOrbitStep);
    cameraPosition_ = turned;
    RUVectorRotate(&turned, &cameraDirection_, &cameraUp_, kOrbitStep);
    cameraDirection_ = turned;
    light1_.LHSetLeftRightAngle(cameraDirection_.z);
    light1_.LHSetUpDownAngle(-cameraDirection_.x);
    light1_.LHSetDynamicLight(1);
    viewkit_->VVSetAmbience(&light1_, &light2_, &fog_, 0);
  }
  if (clickCounter_ > clickDelay_) {
    clickCounter_ = 1;
    viewkit_->VVAnimationClick();
  } else {
    ++clickCounter_;
  }
  return viewkit_->VVRenderScene();
}

int CRBmpWnd::BWRenderShape(const char* path) {
  BWStopRender();
  BWFreeDIB();
  int root = -1;
  if (!common::IsRegularFile(path) || !BWStartRender(&root)) return 0;

  // Measure the shape, so that it sits in the middle of the view at a size that fits.
  CRVGen shape;
  shape.RVInitialise();
  shape.RVSetEdgeDetectType(0);
  D3DVECTOR gravity{};
  float depth = 0, m = 0;
  if (shape.RVRestore(path) && shape.RVTesselateSeedPlane() && shape.RVGenerate() &&
      shape.RVUpdateVertexDependencies()) {
    CRFootPrint box;
    box.FPInitialise();
    D3DRMBOX* extent = nullptr;
    if (shape.RVFootPrintFromEnclosingBox(&box)) {
      box.FPGetCentreOfGravity(&gravity);
      if (box.FPGetBox(&extent) && extent) depth = extent->max.z - extent->min.z;
    }
    float w = 0, h = 0;
    shape.RVGetSeedPlaneScale(&w, &h);
    m = std::max(w, h);
  }
  float divisor = m, k = 1;
  if (depth > m) {
    divisor = depth;
    k = m / depth;
  }
  if (divisor < kTiny) divisor = 1;
  const D3DVECTOR at{kShapeScale * gravity.x / divisor, -kShapeScale * gravity.y / divisor,
                     -kShapeScale * gravity.z / divisor};

  PathBuffer file(path);
  int loaded = viewkit_->VVAddFrameAndMeshBuilder(root, &itemFrame_, &itemMesh_, at.x, at.y, at.z);
  loaded = loaded && viewkit_->VVAddFileToMesh(itemMesh_, file.text, kShapeScale * k, &light1_, &texture_);
  BWSetZoom(zoom_);
  if (itemFrame_ >= 0) {
    viewkit_->VVSetPosition(itemFrame_, at.x, at.y, at.z);
    D3DVECTOR forward = kForward, up = kUp;
    viewkit_->VVSetOrientation(itemFrame_, &forward, &up);
  }
  orbit_ = 1;
  if (common::EndsWithNoCase(path, ".rsf") && RUIsRSFFileNormalised(path)) BWSetNormalised(1);
  BWRenderFrame();
  StartTimer();
  // A file the driver cannot read leaves the view empty, still running.
  return loaded ? 1 : 0;
}

namespace {
// The driver reads all six faces of a sky box by name: none of them may be a pipe or a device.
bool SkyFacesReadable(const char* path) {
  if (!common::IsRegularFile(path)) return false;
  const std::string face = path;
  const size_t dot = face.find_last_of('.');
  if (dot == std::string::npos || dot < 3) return true;
  for (const char* side : {"_fw", "_rh", "_bk", "_lf", "_up", "_dn"}) {
    const std::string other = face.substr(0, dot - 3) + side + face.substr(dot);
    if (!common::IsMissingOrRegular(other.c_str())) return false;
  }
  return true;
}
}  // namespace

int CRBmpWnd::BWRenderSky(const char* path) {
  BWStopRender();
  BWFreeDIB();
  int root = -1;
  if (!SkyFacesReadable(path) || !BWStartRender(&root)) return 0;
  texture_.CTSetSource(path);
  texture_.CTSetIconIndex("");
  texture_.CTSetTiling(-1, -1);
  const int set = viewkit_->VVSetSkyTexture(&texture_);
  BWSetZoom(zoom_);
  orbit_ = 1;
  BWRenderFrame();
  StartTimer();
  return set;
}

int CRBmpWnd::BWRenderTexture(const char* path) {
  BWStopRender();
  BWFreeDIB();
  int root = -1;
  if (!common::IsRegularFile(path) || !BWStartRender(&root)) return 0;
  texture_.CTSetSource(path);
  texture_.CTSetIconIndex("");
  texture_.CTSetTiling(1, 1);
  int ok = viewkit_->VVAddFrameAndMeshBuilder(root, &itemFrame_, &itemMesh_, -2.0f, -2.0f, 0.0f);
  ok = ok && viewkit_->VVLoadTexture(&texture_);
  D3DVECTOR outline{0.0f, 4.4f, 4.1f};
  ok = ok && viewkit_->VVAddBasePanel(itemMesh_, &outline, &texture_, &panel_, 0, &light1_);
  D3DVECTOR forward = kForward, up = kUp;
  if (itemFrame_ >= 0) viewkit_->VVSetOrientation(itemFrame_, &forward, &up);
  int camera = 0;
  if (viewkit_->VVGetCameraFrameID(&camera)) {
    D3DVECTOR look{-1, 0, 0};
    viewkit_->VVSetPosition(camera, 2.8f, 0.2f, 2.05f);
    viewkit_->VVSetOrientation(camera, &look, &up);
  }
  viewkit_->VVSetZoomFactor(kZoomScale);
  unsigned int delay = 0;
  if (RUGetRegAnimationClickDelay(&delay)) clickDelay_ = static_cast<int>(std::min(delay, 1000u));
  orbit_ = 0;
  if (common::EndsWithNoCase(path, ".anb") && RUIsANBFileNormalised(path)) BWSetNormalised(1);
  StartTimer();  // the first frame comes with the first tick
  return ok ? 1 : 0;
}

// ---- Group and room files ----------------------------------------------------------------------

namespace {
int AcceptRoom(CRoomProp*) { return 1; }
}  // namespace

int CRBmpWnd::GroupItemCallback(CItemProp* item) { return g_reading ? g_reading->AddGroupItem(item) : 0; }

int CRBmpWnd::AddGroupItem(CItemProp* item) {
  if (!viewkit_) return 0;
  if (groupItems_ >= kMaxGroupItems) return 0;  // enough: stops the read
  const char* reference = groupFile_.c_str();
  PathBuffer source(item->textureFile[0] ? item->textureFile : item->target, reference);
  PathBuffer shapeFile(item->shapeFile, reference);
  if (RUIsVariablised(item->textureFile[0] ? item->textureFile : item->target) ||
      RUIsVariablised(item->shapeFile))
    BWSetNormalised(1);
  if (item->shapeType != 9 && item->shapeType != 0) return 1;  // other kinds are skipped
  ++groupItems_;
  // What the driver is given to read is a regular file or missing, never a pipe or a device.
  const bool sourceUsable = common::IsMissingOrRegular(source.text);
  const bool shapeUsable = common::IsMissingOrRegular(shapeFile.text);

  int frame = -1, mesh = -1;
  const D3DVECTOR at = item->position;
  if (!viewkit_->VVAddFrameAndMeshBuilder(rootFrame_, &frame, &mesh, at.x, at.y, at.z)) return 1;
  bool shown = false;
  if (item->shapeType == 9 && shapeUsable)
    shown = viewkit_->VVAddFileToMesh(mesh, shapeFile.text, item->scale, &light1_, &texture_);
  if (!shown) {
    CRCompText cube;
    cube.CTInitialise();
    cube.CTSetSource(sourceUsable ? source.text : fallbackTexture_.c_str());
    cube.CTSetIconIndex(item->iconIndex);
    cube.CTSetTiling(item->tileAcross, item->tileDown);
    if (!viewkit_->VVLoadTexture(&cube)) {
      cube.CTSetSource(fallbackTexture_.c_str());
      cube.CTSetIconIndex("");
      viewkit_->VVLoadTexture(&cube);
    }
    viewkit_->VVAddUnitCube(mesh, &cube, item->scale, &light1_);
    cube.CTTerminate();
  }
  D3DVECTOR forward = item->forward, up = item->up;
  viewkit_->VVSetOrientation(frame, &forward, &up);
  return 1;
}

int CRBmpWnd::ReadGroupFile(const char* path) {
  std::unique_ptr<FILE, common::FileCloser> file(common::OpenRegularFile(path));
  if (!file) return 0;
  CRoomProp room;
  CItemProp item;
  room.RPInitialise();
  item.IPInitialise();
  groupItems_ = 0;
  groupFile_ = path;
  FFReadTagFile(file.get(), &room, &AcceptRoom, &item, &CRBmpWnd::GroupItemCallback, FF_MODE_ALL);
  return 1;
}

int CRBmpWnd::BWRenderRoomFile(const char* path) {
  ReadingMark mark(this);  // cleared on every way out
  BWStopRender();
  BWFreeDIB();
  int root = -1;
  if (!common::IsRegularFile(path) || !BWStartRender(&root)) return 0;
  const int read = ReadGroupFile(path);
  BWSetZoom(zoom_);
  orbit_ = 1;
  BWRenderFrame();
  StartTimer();
  return read;
}
