/*
 * Shows the driver's off-screen frames in a Qt widget and turns mouse input into camera moves and
 * editor requests. SetUp has to succeed first: until then Request answers 0 and Render does
 * nothing. Render passes the zoom and the camera fields to the renderer, and the finished frame
 * comes back through Present, which stores it in frame_ and schedules the repaint that draws it.
 * Drags change only the camera fields before rendering, while control clicks go through Pick to
 * the object editor. TearDown undoes SetUp, both at the end and after a failed start.
 */
#include "toolkitview.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "common/frameimage.h"
#include "corekit/footprint.h"
#include "corekit/limits.h"
#include "corekit/vectormath.h"
#include "envkit/installdirs.h"
#include "platform/gl/drawing.h"
#include "viewkit/viewkit.h"

namespace {

constexpr char kDriver[] = "gldriver.dll";
constexpr int kTextureSide = 128, kSkySide = 128;
constexpr float kZoomScale = 1.1f;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr D3DVECTOR kStart{0, 0, -10}, kAhead{0, 0, 1}, kUp{0, 1, 0};
constexpr float kGroundHeight = -2.0f, kGroundHalf = 20.0f;
constexpr int kGridTiles = 8;
// Drag speeds: window pixels per unit of movement, and per degree of turn.
constexpr float kWalkPixels = 20.0f, kTurnPixels = 5.0f, kLiftPixels = 100.0f;

D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  D3DVECTOR out{};
  RUVectorCrossProduct(&a, &b, &out);
  return out;
}

D3DVECTOR Along(const D3DVECTOR& v, float by) { return {v.x * by, v.y * by, v.z * by}; }

D3DVECTOR Plus(const D3DVECTOR& a, const D3DVECTOR& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Takes degrees and hands RUVectorRotate radians: 90 / 57.29578 is about 1.5708.
D3DVECTOR Turned(const D3DVECTOR& v, const D3DVECTOR& axis, double degrees) {
  D3DVECTOR out = v;
  RUVectorRotate(&out, &v, &axis, static_cast<float>(degrees / kDegreesPerRadian));
  return out;
}

}  // namespace

CRToolkitView::CRToolkitView(QWidget* parent) : QWidget(parent) {
  setMinimumSize(320, 240);
  // Moves must arrive with no button down as well, because those clear the drag anchors. Otherwise
  // a new drag would start from the end of the last one and the camera would jump.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
}

CRToolkitView::~CRToolkitView() { TearDown(); }

void CRToolkitView::TearDown() {
  renderer_.reset();  // lets the driver go before its view
  if (view_) platform::gl::DestroyView(view_);
  view_ = nullptr;
  camera_ = -1;
}

void CRToolkitView::MakeRecords() {
  // The records outlive a failed SetUp, so a second try must not initialise them again.
  if (recordsMade_) return;
  recordsMade_ = true;
  grid_.CTInitialise();
  char media[RU_MAX_PATH + 1] = "";
  if (RSGetMediaDir(media)) grid_.CTSetSource((std::string(media) + "/reductiongrid.bmp").c_str());
  grid_.CTSetIconIndex("");
  grid_.CTSetTiling(kGridTiles, kGridTiles);
  grid_.CTSetIsTransparency(1);
  grid_.CTSetTransparencyColor(0);
  panel_.CPInitialise();
  panel_.CPSetEnabled(0);
  light1_.LHInitialise();
  light1_.LHSetDynamicLight(1);
  light1_.LHSetGlobalLight(1);
  light1_.LHSetUpDownAngle(0.4f);
  light1_.LHSetLeftRightAngle(0.3f);
  light1_.LHSetForwardsBackwardsAngle(1.0f);
  light1_.LHSetLightColor(0xFFFFFF);
  light2_.LHInitialise();
  light2_.LHSetDynamicLight(0);
  light2_.LHSetLightColor(0xA0A0A0);
  fog_.FGInitialise();
  fog_.FGSetBackgroundColor(0xA0A0A0);
}

bool CRToolkitView::SetUp() {
  if (renderer_) return true;
  MakeRecords();
  const qreal ratio = devicePixelRatioF();
  // The driver draws in device pixels: a width of 320 points at a ratio of 1.5 gives 480. The
  // lower bound of 1 keeps an empty widget from asking for a view without area.
  const int width = std::max(1, static_cast<int>(std::lround(this->width() * ratio)));
  const int height = std::max(1, static_cast<int>(std::lround(this->height() * ratio)));
  view_ = platform::gl::CreateView(width, height);
  if (!view_) return false;
  platform::gl::SetViewPresenter(view_, &CRToolkitView::Present, this);
  renderer_ = std::make_unique<CViewkit>();
  RECT area{0, 0, width, height};
  int root = -1;
  // The chain stops at the first step that fails, so a later step can count on the earlier ones.
  // The last one fills camera_, which AddGround and Render need.
  bool ok = renderer_->VVInitialise(kDriver, nullptr, view_, platform::gl::DisplayBitsPerPixel(), kTextureSide,
                                    kSkySide, width, height) &&
            renderer_->VVInitScene() && renderer_->VVBuildScene(&area, kZoomScale, &root, 0) &&
            renderer_->VVGetCameraFrameID(&camera_);
  if (ok) {
    renderer_->VVSetFailSafeTexture(&grid_);
    ApplyAmbience();
    ok = AddGround();
  }
  // renderer_ is already set here, and IsSetUp goes by it alone. Dropping it with the view makes
  // the failure visible to callers and lets a later SetUp start afresh.
  if (!ok) {
    TearDown();
    return false;
  }
  return true;
}

// The grid the mesh stands over: a square panel under the camera's frame.
bool CRToolkitView::AddGround() {
  int frame = -1, mesh = -1;
  if (!renderer_->VVAddFrameAndMeshBuilder(camera_, &frame, &mesh, 0, kGroundHeight, 0)) return false;
  CRFootPrint square;
  square.FPInitialise();
  square.FPAddVertex(-kGroundHalf, 0, -kGroundHalf);
  square.FPAddVertex(-kGroundHalf, 0, kGroundHalf);
  square.FPAddVertex(kGroundHalf, 0, kGroundHalf);
  square.FPAddVertex(kGroundHalf, 0, -kGroundHalf);
  renderer_->VVAddBasePanel(mesh, &square, &grid_, &panel_, 0, &light1_);
  square.FPTerminate();
  renderer_->VVSetPosition(frame, 0, kGroundHeight, 0);
  return true;
}

void CRToolkitView::ApplyAmbience() {
  // Without a renderer this does nothing, but solid_ keeps its value and SetUp applies it when the
  // scene exists.
  if (renderer_) renderer_->VVSetAmbience(&light1_, &light2_, &fog_, solid_ ? 0 : 1);
}

int CRToolkitView::Request(tagRGenericRequest& request) {
  if (!renderer_) return 0;
  request.size = sizeof request;
  return renderer_->VVGenericRequest(&request);
}

void CRToolkitView::Present(void* user, HWND, const platform::gl::ViewFrame& frame) {
  auto* self = static_cast<CRToolkitView*>(user);
  QImage picture = common::FrameImage(frame);
  if (picture.isNull()) return;
  // With the ratio set, the painter draws a 480 pixel wide picture over 320 points at a ratio of
  // 1.5, so it fits the widget.
  picture.setDevicePixelRatio(self->devicePixelRatioF());
  self->frame_ = std::move(picture);
  self->update();
}

void CRToolkitView::Render() {
  if (!renderer_) return;
  renderer_->VVSetZoomFactor(ZoomFactor());
  renderer_->VVSetPosition(camera_, position_.x, position_.y, position_.z);
  renderer_->VVSetOrientation(camera_, &direction_, &up_);
  renderer_->VVRenderScene();
}

void CRToolkitView::ResetView() {
  position_ = kStart;
  direction_ = kAhead;
  up_ = kUp;
  zoom_ = 50;
}

void CRToolkitView::SetZoom(int zoom) { zoom_ = std::clamp(zoom, 1, 100); }

// The slider's middle gives the scale the scene was built with: 50 / 50 x 1.1 = 1.1, and 100 gives
// 2.2.
float CRToolkitView::ZoomFactor() const { return zoom_ / 50.0f * kZoomScale; }

void CRToolkitView::SetSolid(bool solid) {
  solid_ = solid;
  ApplyAmbience();
}

void CRToolkitView::SetLighting(bool on) {
  light1_.LHSetDynamicLight(on ? 1 : 0);
  ApplyAmbience();
}

QPoint CRToolkitView::FramePoint(QPoint widgetPoint) const {
  const qreal ratio = devicePixelRatioF();
  return {static_cast<int>(std::lround(widgetPoint.x() * ratio)), static_cast<int>(std::lround(widgetPoint.y() * ratio))};
}

void CRToolkitView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (frame_.isNull())
    painter.fillRect(rect(), QColor(0xA0, 0xA0, 0xA0));
  else
    painter.drawImage(QPoint(0, 0), frame_);
}

// The point comes in widget coordinates and is converted to frame pixels. The frame is rendered
// again whatever the editor answers, so that a changed selection shows.
void CRToolkitView::Pick(int code, QPoint at) {
  tagRGenericRequest r{};
  r.request = code;
  const QPoint pixel = FramePoint(at);
  r.x = pixel.x();
  r.y = pixel.y();
  Request(r);
  Render();
}

void CRToolkitView::mousePressEvent(QMouseEvent* event) {
  if (!renderer_ || !(event->modifiers() & Qt::ControlModifier)) return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton) Pick(4, at);
  if (event->button() == Qt::RightButton) Pick(6, at);
}

void CRToolkitView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const Qt::MouseButtons buttons = event->buttons();
  if (!renderer_ || buttons == Qt::NoButton) {
    // No drag is under way, so the next move with a button down only sets its anchor and leaves
    // the camera where it is.
    leftAnchor_ = rightAnchor_ = shiftAnchor_ = {-1, -1};
    return;
  }
  const bool shift = event->modifiers() & Qt::ShiftModifier;
  QPoint* anchor = nullptr;
  if (buttons & Qt::LeftButton)
    anchor = shift ? &shiftAnchor_ : &leftAnchor_;
  else if (buttons & Qt::RightButton)
    anchor = &rightAnchor_;
  if (!anchor) return;
  // Pressing or releasing shift in the middle of a drag changes its kind. Clearing the other
  // anchors keeps the distance covered meanwhile from being applied when the earlier kind resumes.
  for (QPoint* other : {&leftAnchor_, &rightAnchor_, &shiftAnchor_})
    if (other != anchor) *other = {-1, -1};
  if (anchor->x() >= 0) {
    // Both differences are old minus new, so dy is positive when the pointer goes up: 40 pixels up
    // walk 40 / 20 = 2 units forward.
    const float dx = static_cast<float>(anchor->x() - at.x()), dy = static_cast<float>(anchor->y() - at.y());
    if (anchor == &leftAnchor_) {
      position_ = Plus(position_, Along(direction_, dy / kWalkPixels));
      position_ = Plus(position_, Along(Cross(direction_, up_), dx / kWalkPixels));
    } else if (anchor == &rightAnchor_) {
      direction_ = Turned(direction_, up_, -dx / kTurnPixels);
      // The side axis is taken after the turn about up_, so the tilt follows the new heading.
      // Direction and up then tilt by the same angle about it, which keeps them at right angles.
      const D3DVECTOR side = Cross(direction_, up_);
      direction_ = Turned(direction_, side, dy / kTurnPixels);
      up_ = Turned(up_, side, dy / kTurnPixels);
    } else {
      position_ = Plus(position_, Along(up_, dy / kLiftPixels));
    }
    Render();
  }
  *anchor = at;
}
