// The polygon toolkit's live view: the OpenGL driver renders the edited mesh off screen and the
// widget shows its frames. The mesh itself lives in the driver's object editor; the view sends it
// the editor's requests and moves the camera with the mouse (left drag: forward and sideways;
// right drag: turn; shift + left drag: up and down). Control + left click adds the triangle under
// the pointer to the selection, control + right click takes it out. Points handed to the driver
// are frame pixels (the widget's points times its device pixel ratio).
#pragma once

#include <QImage>
#include <QWidget>
#include <memory>

#include "corekit/comptext.h"
#include "corekit/d3dtypes.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "platform/gl/drawtypes.h"
#include "viewkit/drivercontract.h"

class CViewkit;

namespace platform::gl {
struct ViewFrame;
}

class CRToolkitView : public QWidget {
 public:
  explicit CRToolkitView(QWidget* parent = nullptr);
  ~CRToolkitView() override;

  // Makes the renderer, the lit scene and the ground grid; false (and nothing set up) when the
  // driver cannot be started.
  bool SetUp();
  bool IsSetUp() const { return renderer_ != nullptr; }

  // One request of the object editor; 0 while the view is not set up.
  int Request(tagRGenericRequest& request);
  // Puts the camera where the view says and renders a frame, which the widget then shows.
  void Render();

  // The view defaults: camera at (0, 0, -10) looking along +z with y up, zoom 50.
  void ResetView();
  void SetZoom(int zoom);  // 1 to 100; the renderer's zoom factor is zoom / 50 x 1.1
  float ZoomFactor() const;
  void SetSolid(bool solid);
  void SetLighting(bool on);

  CViewkit* Renderer() const { return renderer_.get(); }
  const QImage& Frame() const { return frame_; }
  // The frame pixel under a widget point.
  QPoint FramePoint(QPoint widgetPoint) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  static void Present(void* user, HWND view, const platform::gl::ViewFrame& frame);
  void MakeRecords();
  bool AddGround();
  void ApplyAmbience();
  void Pick(int code, QPoint at);
  void TearDown();

  std::unique_ptr<CViewkit> renderer_;
  HWND view_ = nullptr;
  int camera_ = -1;
  QImage frame_;
  int zoom_ = 50;
  D3DVECTOR position_{0, 0, -10}, direction_{0, 0, 1}, up_{0, 1, 0};
  CRCompText grid_{};
  CRCompPanel panel_{};
  CRLight light1_{}, light2_{};
  CRFog fog_{};
  bool recordsMade_ = false;
  bool solid_ = true;
  // Where the last move of each kind of drag was (x = -1: none).
  QPoint leftAnchor_{-1, -1}, rightAnchor_{-1, -1}, shiftAnchor_{-1, -1};
};
