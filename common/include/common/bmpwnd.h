// CRBmpWnd: a child window that previews one file. It shows a picture or an icon, draws the 2D
// outline (stencil) of a shape file, or renders a small 3D scene through the OpenGL render driver:
// a shape under an orbiting camera, a sky box, an animated texture on a panel, or the items of a
// group file. It also tells whether the previewed file reaches its companion files through path
// tokens ("normalised").
//
//   CRBmpWnd preview(parent);
//   preview.BWInitialise(nullptr);
//   preview.BWMakeTexture();
//   if (preview.BWMakeImageTools() && preview.BWLoadBitmap(path)) preview.BWShowImage(1);
//   preview.BWPaintDIB();
//
// Pictures are kept as a square 32-bit image (the "DIB") and stretched into the window without
// smoothing. 3D previews render off screen through a view of the window's size; each finished
// frame is shown in the window. They go on rendering every 50 ms (timer 61) until BWStopRender or
// the next preview; a tick that comes while a frame is drawn is dropped, never queued.
//
// Every operation returns 1 for success and 0 for failure; a failure leaves the window showing
// what it showed before or a grey square.
#pragma once

#include <QImage>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "corekit/comptext.h"
#include "corekit/d3dtypes.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "platform/gl/drawtypes.h"
#include "picturekit/bmptypes.h"

class QTimer;
class CRmBitmap;
class CRmIcon;
class CRVGen;
class CViewkit;
class CItemProp;
namespace platform::gl {
struct ViewFrame;
}

class CRBmpWnd : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRenderTimer = 61;
  static constexpr int kRenderPeriodMs = 50;
  static constexpr int kPaletteSize = 256;
  static constexpr int kStencilSide = 64;
  static constexpr int kMaxGroupItems = 1000;  // items a group preview adds at most

  explicit CRBmpWnd(QWidget* parent = nullptr);
  ~CRBmpWnd() override;

  // Set-up.
  int BWInitialise(HINSTANCE instance);  // the defaults; 1
  int BWMakeTexture();                   // the texture description on the fallback texture
  int BWMakeImageTools();                // drops everything first; 0 when a tool cannot be made
  int BWEnable3D(int on);
  int BWIs3DEnabled() const { return allow3D_; }
  int BWSetPaintTarget(QWidget* target);  // paint into another window (null: this one)
  int BWSetBorder(int on);                // crop-enable flag; border 1 pixel when on, else 0
  int BWSetCrop(int on);                  // the per-image crop flag
  int BWIsCropped() const { return cropEnabled_ && cropImage_; }
  int BWTerminate();

  // Pictures and icons.
  int BWLoadBitmap(const char* path);
  int BWLoadIcon(const char* path);  // ".ico", or icon "0" of a program or library
  int BWShowImage(int useImage);     // the loaded image, or (0) a grey square
  // Paints the DIB into painter's rectangle, or (no painter) schedules a repaint of the window.
  int BWPaintDIB(QPainter* painter = nullptr, const QRect* area = nullptr);
  int BWDrawStencil(const char* path);

  // 3D previews.
  int BWRenderShape(const char* path);
  int BWRenderSky(const char* path);
  int BWRenderTexture(const char* path);
  int BWRenderRoomFile(const char* path);
  int BWRenderFrame();  // one frame; what each tick of timer 61 does
  int BWStopRender();
  int BWIsRendering() const { return view_ != nullptr; }
  int BWSetZoom(int zoom);  // 1 to 100, 50 = normal

  // The normalised check, shared by every preview window of the process.
  static int BWSetCheckFile(const char* path);
  static int BWGetCheckFile(char* out);  // out holds RU_MAX_PATH + 1 characters
  static int BWSetNormalised(int on);
  static int BWIsNormalised();
  static int BWCheckWorldFile();  // from the wall texture of the check file's first room

  // The logical palette (256 entries) once a picture was shown; null before.
  const PALETTEENTRY* BWGetPalette() const;

  // What the window shows: the DIB of a picture or stencil, or the last rendered 3D frame.
  const QImage& BWGetDIB() const { return dib_; }
  const QImage& BWGetFrame() const { return frame_; }
  int BWGetAnimationDelay() const { return clickDelay_; }
  int BWSetAnimationDelay(int delay);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int BWMakeLights();
  int BWMakePalette();
  int BWMakeDIB(int useImage);
  int BWStartRender(int* root);
  void BWFreeDIB();
  void FreeImage();
  void Tick();
  void Paint(QPainter& painter, QRect area);
  int StartTimer();
  int ReadGroupFile(const char* path);
  int AddGroupItem(CItemProp* item);
  static int GroupItemCallback(CItemProp* item);
  static void Present(void* user, HWND view, const platform::gl::ViewFrame& frame);
  QRect ClientRect() const;

  HINSTANCE instance_ = nullptr;
  QWidget* paintTarget_ = nullptr;

  // The 3D view.
  std::unique_ptr<CViewkit> viewkit_;
  HWND view_ = nullptr;
  int rootFrame_ = -1, itemFrame_ = -1, itemMesh_ = -1;
  QImage frame_;
  QTimer* timer_ = nullptr;
  bool inTick_ = false;
  int groupItems_ = 0;
  std::string groupFile_;  // the group file being read: its items' tokens stand for its folder

  // Image tools and the loaded image (C heap, as the loaders hand it out).
  std::unique_ptr<CRmBitmap> bitmap_;
  std::unique_ptr<CRmIcon> icon_;
  std::unique_ptr<CRVGen> shapeGen_;
  D3DRMIMAGE* image_ = nullptr;

  // Scene records.
  CRCompText texture_;
  CRCompPanel panel_;
  CRLight light1_, light2_;
  CRFog fog_;
  bool textureMade_ = false, recordsMade_ = false;

  // The DIB and the palette.
  QImage dib_;
  std::array<PALETTEENTRY, kPaletteSize> palette_{};
  std::array<PALETTEENTRY, kPaletteSize> working_{};
  bool paletteMade_ = false;

  int allow3D_ = 1;
  int orbit_ = 1;
  int zoom_ = 50;
  int border_ = 1;
  int cropEnabled_ = 1;
  int cropImage_ = 1;
  int clickCounter_ = 1;
  int clickDelay_ = 3;
  D3DVECTOR cameraPosition_{0, 0, -10};
  D3DVECTOR cameraDirection_{0, 0, 1};
  D3DVECTOR cameraUp_{0, 1, 0};
  std::string fallbackTexture_;
  std::string iconIndex_;
};
