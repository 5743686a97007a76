// CRBmpWnd: set-up, pictures, icons, the palette, the stencil, painting and the normalised check.
// The 3D previews are in bmpwnd_render.cpp.
#include "common/bmpwnd.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "envkit/installdirs.h"
#include "picturekit/bitmap.h"
#include "picturekit/icon.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "common/installfolder.h"
#include "common/regularfile.h"
#include "viewkit/viewkit.h"

namespace {

constexpr int kDefaultSide = 128;   // the DIB of the grey square
constexpr int kNoImageSource = 64;  // the painted source square when no image is loaded
constexpr int kCropColumns = 8;     // columns a cropped picture leaves out at its right
constexpr uint8_t kGrey = 204;
constexpr int kToolBits = 32, kToolResolution = 256;
constexpr COLORREF kStencilColour = 0xFF8800;  // 0x00BBGGRR
// Divides the outline's scale: a length equal to the larger plane scale covers 1 / 2.2, about 45
// percent, of the square's side, which leaves a margin around the shape.
constexpr float kStencilFactor = 2.2f;
constexpr float kTinyMeasure = 0.001f;

// Shared by every preview window of the process.
char g_checkFile[RU_MAX_PATH + 1] = "";
// 1 when the last check found a variablised wall texture, or as BWSetNormalised left it.
int g_normalised = 0;

// The fixed entries of the preview palette (red, green, blue): 0 to 15 and 240 to 255.
constexpr uint8_t kLowColours[16][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},     {128, 0, 128},
    {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240}, {238, 238, 238}, {221, 221, 221},
    {204, 204, 204}, {187, 187, 187}, {170, 170, 170}, {153, 153, 153}};
// Row i lands in palette entry 240 + i.
constexpr uint8_t kHighColours[16][3] = {
    {0, 0, 119},     {0, 0, 102},   {0, 0, 85},    {0, 0, 68},    {0, 0, 51},      {0, 0, 34},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Red sits in the low byte, so 0xFF8800 becomes red 0, green 0x88, blue 0xFF.
QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// One channel of a direct-colour pixel, scaled to 8 bits.
uint8_t Channel(uint32_t pixel, uint32_t mask) {
  // Without this, the search for the lowest set bit would never find one.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const uint32_t top = mask >> shift;
  // Dividing by the channel's largest value stretches any width to 0 to 255: with mask 0x7C00 the
  // shift is 10 and top is 31, so a value of 16 gives 131. The product fits 32 bits for channels
  // up to 24 bits wide.
  return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / top);
}

// The loaded image's colour of pixel x in a row, as 0xFFRRGGBB.
QRgb ImagePixel(const D3DRMIMAGE& image, const uint8_t* row, int x) {
  // Only 32-bit direct colour and 8-bit palette images are understood; other depths, and indexes
  // past the palette's end, come out black.
  if (image.depth == 32 && image.rgb) {
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return qRgb(Channel(p, image.red_mask), Channel(p, image.green_mask), Channel(p, image.blue_mask));
  }
  if (image.depth == 8 && image.palette && row[x] < image.palette_size) {
    const D3DRMPALETTEENTRY& e = image.palette[row[x]];
    return qRgb(e.red, e.green, e.blue);
  }
  return qRgb(0, 0, 0);
}

}  // namespace

CRBmpWnd::CRBmpWnd(QWidget* parent) : QWidget(parent) { BWInitialise(nullptr); }

// BWTerminate leaves the texture alone, because BWMakeImageTools calls it and then reuses the
// texture; so the texture is ended here.
CRBmpWnd::~CRBmpWnd() {
  BWTerminate();
  if (textureMade_) texture_.CTTerminate();
}

int CRBmpWnd::BWInitialise(HINSTANCE instance) {
  instance_ = instance;
  paintTarget_ = nullptr;
  allow3D_ = 1;
  orbit_ = 1;
  zoom_ = 50;
  border_ = 1;
  cropEnabled_ = 1;
  cropImage_ = 1;
  clickCounter_ = 1;
  clickDelay_ = 3;
  cameraPosition_ = {0, 0, -10};
  cameraDirection_ = {0, 0, 1};
  cameraUp_ = {0, 1, 0};
  // When the media folder cannot be found the prefix is empty, and the name is just "default.bmp".
  fallbackTexture_ = common::InstallFolderPrefix(RSGetMediaDir) + "default.bmp";
  iconIndex_.clear();
  return 1;
}

// Can be called again: textureMade_ tells whether an earlier texture must be ended first.
int CRBmpWnd::BWMakeTexture() {
  if (textureMade_) texture_.CTTerminate();
  texture_.CTInitialise();
  texture_.CTSetSource(fallbackTexture_.c_str());
  texture_.CTSetIconIndex(iconIndex_.c_str());
  textureMade_ = true;
  return 1;
}

int CRBmpWnd::BWMakeLights() {
  light1_.LHInitialise();
  light1_.LHSetDynamicLight(1);
  light1_.LHSetGlobalLight(1);
  light1_.LHSetUpDownAngle(0.4f);
  light1_.LHSetLeftRightAngle(0.4f);
  light1_.LHSetForwardsBackwardsAngle(1.0f);
  light1_.LHSetLightColor(0xFFFFFF);
  light2_.LHInitialise();
  light2_.LHSetDynamicLight(1);
  light2_.LHSetLightColor(0x403030);
  fog_.FGInitialise();
  fog_.FGSetBackgroundColor(0xC0C0C0);
  return 1;
}

// Starts from nothing each time, so a loaded image and the DIB are lost. The tools are built in
// locals and moved into the members only when all three are ready; after a failure the members
// stay null and the loaders return 0.
int CRBmpWnd::BWMakeImageTools() {
  BWTerminate();
  if (!textureMade_) BWMakeTexture();
  panel_.CPInitialise();
  BWMakeLights();
  // Set before the tools are tried, so that BWTerminate ends the lights and fog even when a tool
  // fails.
  recordsMade_ = true;
  cropImage_ = 1;
  auto bitmap = std::make_unique<CRmBitmap>();
  auto icon = std::make_unique<CRmIcon>();
  auto shape = std::make_unique<CRVGen>();
  if (!bitmap->RBInitialise(nullptr, kToolBits, kToolResolution) ||
      !icon->RIInitialise(instance_, this, kToolBits, kToolResolution) || !shape->RVInitialise())
    return 0;
  for (CPicturekit* tool : {static_cast<CPicturekit*>(bitmap.get()), static_cast<CPicturekit*>(icon.get())}) {
    tool->MGSetRGBConversion(1);
    tool->MGSetBGRSwapping(1);
    tool->MGSetForceResolution(1);
  }
  bitmap_ = std::move(bitmap);
  icon_ = std::move(icon);
  shapeGen_ = std::move(shape);
  return 1;
}

int CRBmpWnd::BWEnable3D(int on) {
  allow3D_ = on ? 1 : 0;
  return 1;
}

// Moves painting to another widget by filtering its events. The window itself as target is stored
// as null, which means that paintEvent does the work.
int CRBmpWnd::BWSetPaintTarget(QWidget* target) {
  if (paintTarget_) paintTarget_->removeEventFilter(this);
  paintTarget_ = target == this ? nullptr : target;
  if (paintTarget_) paintTarget_->installEventFilter(this);
  return 1;
}

// border_ is also the border's width in pixels, which Paint adds to the left and top.
int CRBmpWnd::BWSetBorder(int on) {
  cropEnabled_ = on ? 1 : 0;
  border_ = on ? 1 : 0;
  return 1;
}

int CRBmpWnd::BWSetCrop(int on) {
  cropImage_ = on ? 1 : 0;
  return 1;
}

int CRBmpWnd::BWSetAnimationDelay(int delay) {
  clickDelay_ = std::max(0, delay);
  return 1;
}

// Can be called repeatedly: recordsMade_ keeps lights and fog that were never initialised, or are
// already ended, from being ended.
int CRBmpWnd::BWTerminate() {
  BWStopRender();
  bitmap_.reset();
  icon_.reset();
  shapeGen_.reset();
  FreeImage();
  BWFreeDIB();
  if (recordsMade_) {
    light1_.LHTerminate();
    light2_.LHTerminate();
    fog_.FGTerminate();
    recordsMade_ = false;
  }
  return 1;
}

// The pixels and the palette are separate C allocations owned by the image, so they go before the
// structure that points to them.
void CRBmpWnd::FreeImage() {
  if (!image_) return;
  std::free(image_->buffer1);
  std::free(image_->palette);
  std::free(image_);
  image_ = nullptr;
}

void CRBmpWnd::BWFreeDIB() { dib_ = QImage(); }

// ---- Pictures and icons ------------------------------------------------------------------------

int CRBmpWnd::BWLoadBitmap(const char* path) {
  // The old image goes before any check, so a failed load leaves no image rather than the previous
  // one.
  FreeImage();
  if (!bitmap_ || !common::IsRegularFile(path)) return 0;
  if (!bitmap_->MGMallocNewDXImage(&image_)) return 0;
  if (!bitmap_->RBLoadBMPIntoDX(image_, path)) {
    FreeImage();
    return 0;
  }
  return 1;
}

int CRBmpWnd::BWLoadIcon(const char* path) {
  FreeImage();
  if (!icon_ || !common::IsRegularFile(path)) return 0;
  const std::string name = path;
  // The name's ending alone decides which loader is used; any other ending is refused before an
  // image is allocated.
  const bool iconFile = common::EndsWithNoCase(name, ".ico");
  const bool program = common::EndsWithNoCase(name, ".exe") || common::EndsWithNoCase(name, ".dll") ||
                       common::EndsWithNoCase(name, ".cpl");
  if (!iconFile && !program) return 0;
  if (!icon_->MGMallocNewDXImage(&image_)) return 0;
  const int loaded = iconFile ? icon_->RILoadICOIconIntoDX(image_, path)
                              : icon_->RILoadEXEIconIntoDX(image_, path, "0");
  if (!loaded) {
    FreeImage();
    return 0;
  }
  // BWLoadBitmap does not turn cropping back on; BWSetCrop(1) does.
  cropImage_ = 0;  // icons are never cropped
  return 1;
}

int CRBmpWnd::BWMakePalette() {
  for (int i = 0; i < 16; ++i) {
    palette_[i] = {kLowColours[i][0], kLowColours[i][1], kLowColours[i][2], 0};
    palette_[240 + i] = {kHighColours[i][0], kHighColours[i][1], kHighColours[i][2], 0};
  }
  // A ramp from white through yellow and red to black.
  int red = 767, green = 511, blue = 255;
  // Stops at 0, since a negative value would wrap round to a bright one in the 8-bit entry.
  const auto fall = [](int& v) { v = v <= 3 ? 0 : v - 4; };
  for (int i = 239; i >= 16; --i) {
    palette_[i] = {static_cast<uint8_t>(std::min(red, 255)), static_cast<uint8_t>(std::min(green, 255)),
                   static_cast<uint8_t>(std::min(blue, 255)), 0};
    fall(red);
    fall(green);
    fall(blue);
  }
  working_ = palette_;
  paletteMade_ = true;
  return 1;
}

// Null until BWMakePalette has run.
const PALETTEENTRY* CRBmpWnd::BWGetPalette() const { return paletteMade_ ? palette_.data() : nullptr; }

int CRBmpWnd::BWMakeDIB(int useImage) {
  const bool hasPixels = image_ && image_->buffer1 && image_->width > 0 && image_->height > 0;
  // The DIB is a square as wide as the image, even when it is only filled with grey, so the source
  // square that Paint derives from the image's width still fits.
  const int side = hasPixels ? image_->width : kDefaultSide;
  QImage dib(side, side, QImage::Format_RGB32);
  if (dib.isNull()) return 0;
  if (useImage && hasPixels) {
    dib.fill(Qt::black);
    // The image's rows come bottom row first.
    const int rows = std::min(side, static_cast<int>(image_->height));
    const int bytesPerLine = image_->bytes_per_line > 0 ? image_->bytes_per_line : image_->width * 4;
    const auto* pixels = static_cast<const uint8_t*>(image_->buffer1);
    for (int r = 0; r < rows; ++r) {
      const uint8_t* row = pixels + static_cast<size_t>(r) * bytesPerLine;
      auto* out = reinterpret_cast<QRgb*>(dib.scanLine(side - 1 - r));
      for (int x = 0; x < side; ++x) out[x] = ImagePixel(*image_, row, x);
    }
  } else {
    dib.fill(qRgb(kGrey, kGrey, kGrey));  // the whole DIB, whatever its side
  }
  dib_ = std::move(dib);
  return 1;
}

int CRBmpWnd::BWShowImage(int useImage) {
  // Paint prefers a rendered frame to the DIB, so rendering ends before a picture is shown.
  BWStopRender();
  BWMakePalette();
  if (!BWMakeDIB(useImage)) {
    // Drops the earlier DIB, so that a failure does not leave an old picture showing.
    BWFreeDIB();
    return 0;
  }
  // The palette is kept for callers that ask for it; nothing realises it on this platform.
  return 1;
}

// ---- Stencil -----------------------------------------------------------------------------------

int CRBmpWnd::BWDrawStencil(const char* path) {
  BWStopRender();
  // On failure the previous DIB and the crop setting stay untouched.
  if (!shapeGen_ || !common::IsRegularFile(path) || !shapeGen_->RVRestore(path)) return 0;
  shapeGen_->RVUpdateSeedList2DBox();
  std::vector<D3DVECTOR> seed;
  D3DVECTOR v{};
  for (int more = shapeGen_->RVGetFirstSeedVertex(&v); more; more = shapeGen_->RVGetNextSeedVertex(&v))
    seed.push_back(v);
  // Starting beyond the opposite ends lets the first vertex set all four. With no vertices the
  // centre works out as 0 and the square stays white.
  float minX = 999.9f, maxX = -999.9f, minY = 999.9f, maxY = -999.9f;
  for (const D3DVECTOR& p : seed) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  const float cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
  float width = 0, height = 0;
  shapeGen_->RVGetSeedPlaneScale(&width, &height);
  float measure = std::max(width, height) * kStencilFactor;
  // A shape with almost no extent would otherwise be divided by nearly zero.
  if (measure < kTinyMeasure) measure = 1;

  // The scale is the DIB's side, so that the outline fits the square whatever the window's size.
  constexpr float s = kStencilSide;
  constexpr int half = kStencilSide / 2;
  QImage dib(kStencilSide, kStencilSide, QImage::Format_RGB32);
  dib.fill(Qt::white);
  cropImage_ = 0;
  if (!seed.empty()) {
    QPolygon outline;
    // The box's centre lands in the middle of the square. Y is subtracted because shape
    // coordinates grow upwards and image lines downwards.
    for (const D3DVECTOR& p : seed)
      outline << QPoint(static_cast<int>((p.x - cx) / measure * s) + half,
                        half - static_cast<int>(s * (p.y - cy) / measure));
    QPainter painter(&dib);
    painter.setPen(QPen(FromColorRef(kStencilColour), 1));
    painter.setClipRect(dib.rect());
    painter.drawPolygon(outline);
  }
  dib_ = std::move(dib);
  return 1;
}

// ---- Painting ----------------------------------------------------------------------------------

QRect CRBmpWnd::ClientRect() const { return paintTarget_ ? paintTarget_->rect() : rect(); }

// Draws the rendered frame unscaled when there is one, else stretches the DIB over the area; with
// neither it draws nothing.
void CRBmpWnd::Paint(QPainter& painter, QRect area) {
  if (view_ && !frame_.isNull()) {
    painter.drawImage(area.topLeft(), frame_);
    return;
  }
  if (dib_.isNull()) return;
  // The source square never reaches past the DIB.
  const int side = std::min(image_ ? static_cast<int>(image_->width) : kNoImageSource, dib_.width());
  // Leaving out columns narrows only the source: a 64-wide picture shows its first 56 columns,
  // stretched over the full target. At least one column is kept, so a picture of 8 columns or
  // fewer still has a source.
  const int across = BWIsCropped() ? std::max(1, side - kCropColumns) : side;
  // The border is left at the left and top only: an area of 100 by 100 with border 1 gives a
  // target at 1, 1 of 99 by 99.
  const QRect target(area.left() + border_, area.top() + border_, area.width() - border_,
                     area.height() - border_);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(target, dib_, QRect(0, 0, across, side));
}

// With a painter it draws at once; without one it only asks for a repaint of the window and its
// target. The result is 0 when there is neither a DIB nor a view to show.
int CRBmpWnd::BWPaintDIB(QPainter* painter, const QRect* area) {
  if (painter) {
    Paint(*painter, area ? *area : ClientRect());
  } else {
    update();
    if (paintTarget_) paintTarget_->update();
  }
  return dib_.isNull() && !view_ ? 0 : 1;
}

void CRBmpWnd::paintEvent(QPaintEvent*) {
  if (paintTarget_) return;
  QPainter painter(this);
  Paint(painter, rect());
}

bool CRBmpWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched == paintTarget_ && event->type() == QEvent::Paint) {
    QPainter painter(paintTarget_);
    Paint(painter, paintTarget_->rect());
    // Ends the event here, so the target's own painting does not cover the picture.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- The normalised check ----------------------------------------------------------------------

int CRBmpWnd::BWSetCheckFile(const char* path) {
  // A null path is stored as an empty one, for which BWCheckWorldFile finds no file.
  RUSafeStrncpy(g_checkFile, path ? path : "", RU_MAX_PATH);
  return 1;
}

int CRBmpWnd::BWGetCheckFile(char* out) {
  if (!out) return 0;
  RUSafeStrncpy(out, g_checkFile, RU_MAX_PATH);
  return 1;
}

int CRBmpWnd::BWSetNormalised(int on) {
  g_normalised = on ? 1 : 0;
  return 1;
}

int CRBmpWnd::BWIsNormalised() { return g_normalised; }

// Returns whether the file could be read, not what was found; BWIsNormalised gives that.
int CRBmpWnd::BWCheckWorldFile() {
  // Cleared first, so a missing or unreadable file leaves no result from an earlier check.
  g_normalised = 0;
  std::unique_ptr<FILE, common::FileCloser> file(common::OpenRegularFile(g_checkFile));
  if (!file) return 0;
  CRoomProp room;
  room.RPInitialise();
  const int read = FFReadTagFile(file.get(), &room, nullptr, nullptr, nullptr, FF_MODE_ROOM);
  // The wall texture alone decides: the flag is set when its path is in variablised form.
  if (read && RUIsVariablised(room.wallTexture)) g_normalised = 1;
  return read;
}
