/*
 * Keeps views, bitmaps and device contexts in plain memory and copies pictures between them.
 * Colours cross between depths as 0x00RRGGBB: DecodeRow turns a stored pixel into that form and
 * EncodeRow turns it back. CopyArea and StretchArea read through SourcePixel and write through
 * DrawArea, with row-wise shortcuts for some whole-byte colours, and a copy into a view ends by
 * calling its presenter. One process-wide DisplayState holds the mode and the stack of views that
 * a read of the display looks through. A bitmap is reached by selecting it into a memory context,
 * and must be selected out again before it can be deleted.
 */
#include "platform/gl/drawing.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "drawobjects.h"

namespace platform::gl {
namespace {

// The mode holds 1920 x 1080 at 32 bits until SetDisplayMode changes it. The views are bare
// pointers owned by whoever called CreateView; DestroyView takes them out of the list.
struct DisplayState {
  std::mutex lock;
  int width = 1920, height = 1080, bits = 32;
  std::vector<View*> views;  // in the order made; later ones lie on top
  // The one context handed out for a null view. It lives inside this object, so it must never be
  // deleted; ReleaseViewDC accepts it and leaves it alone.
  DeviceContext dc{DCKind::Display};
};

// Built on the first call, which the language makes safe to race, and then shared for the life of
// the process.
DisplayState& Display() {
  static DisplayState d;
  return d;
}

bool GoodDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Depths whose pixels are blue, green and red bytes (and one unused).
bool WholeByteColour(int bits) { return bits == 24 || bits == 32; }
// False for a null bitmap, so callers may pass a context's bitmap without testing it first.
bool WholeByteColour(const Bitmap* b) { return b && WholeByteColour(b->bits); }

uint32_t Rgb(int r, int g, int b) {
  return (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) |
         static_cast<uint32_t>(b);
}

// The colour table a bitmap of a depth up to 8 starts with: black and white for 1 bit; for 4 bits
// red, green and blue bits with an intensity bit; for 8 bits the 3-3-2 colour cube (red in the
// low bits), the layout an 8-bit OpenGL picture comes in.
std::vector<RGBQUAD> DefaultTable(int bits) {
  const int n = 1 << bits;
  std::vector<RGBQUAD> t(n);
  for (int i = 0; i < n; ++i) {
    if (bits == 1) {
      const uint8_t v = i ? 255 : 0;
      // The initialiser follows the order of RGBQUAD: blue, green, red, then the reserved byte.
      t[i] = {v, v, v, 0};
    } else if (bits == 4) {
      // Bit 3 raises the level of the colours that are on. Index 1 is red at 128 and index 9 red
      // at 255; index 8 has no colour bit set, so it comes out black like index 0.
      const int level = (i & 8) ? 255 : 128;
      t[i] = {uint8_t((i & 4) ? level : 0), uint8_t((i & 2) ? level : 0),
              uint8_t((i & 1) ? level : 0), 0};
    } else {
      // Two bits of blue scale by 85 (3 gives 255), three bits of green or red by 255/7. Index 7
      // is therefore pure red, 56 pure green and 192 pure blue.
      t[i] = {uint8_t((i >> 6) * 85), uint8_t(((i >> 3) & 7) * 255 / 7),
              uint8_t((i & 7) * 255 / 7), 0};
    }
  }
  return t;
}

// Gives null for an empty size, an unknown depth or lack of memory, so callers need one test only.
// On success the pixels are zero, depths up to 8 have their default table, and the caller owns the
// result.
Bitmap* NewBitmap(int width, int height, int bits) {
  if (width < 1 || height < 1 || !GoodDepth(bits)) return nullptr;
  // Refuse sizes whose pixel memory would not fit in a packed bitmap's 32-bit size field.
  const uint64_t stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
  // The row length is worked out in 64 bits so that a large width cannot wrap before this test.
  // Rows round up to 4 bytes: 5 pixels of 24 bits are 120 bits, and (120 + 31) / 32 * 4 gives 16
  // bytes.
  if (stride * static_cast<uint64_t>(height) > 0x7FFFFFFFu) return nullptr;
  auto* b = new (std::nothrow) Bitmap;
  if (!b) return nullptr;
  b->width = width;
  b->height = height;
  b->bits = bits;
  try {
    b->store.assign(stride * height, 0);
    if (bits <= 8) b->colours = DefaultTable(bits);
  } catch (const std::bad_alloc&) {
    // The object itself was made but its pixels or table did not fit, so it is freed here before
    // reporting the failure.
    delete b;
    return nullptr;
  }
  return b;
}

// Takes the entry with the least squared distance over red, green and blue. In a black and white
// table, grey 128 is 49152 from black and 48387 from white, so it becomes white, while 127 becomes
// black. An empty table gives 0.
int Nearest(const std::vector<RGBQUAD>& table, uint32_t rgb) {
  const int r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    const long dr = table[i].rgbRed - r, dg = table[i].rgbGreen - g, db = table[i].rgbBlue - b;
    const long d = dr * dr + dg * dg + db * db;
    // The strict comparison keeps the lowest index when entries are equally near, so a table with
    // duplicates gives a steady answer.
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = static_cast<int>(i);
      if (d == 0) break;
    }
  }
  return best;
}

uint32_t TableColour(const std::vector<RGBQUAD>& table, int index) {
  // A pixel can hold an index past the end of its table; such a pixel reads as black instead of
  // reading outside the vector.
  if (index < 0 || index >= static_cast<int>(table.size())) return 0;
  return Rgb(table[index].rgbRed, table[index].rgbGreen, table[index].rgbBlue);
}

int IndexAt(const uint8_t* row, int x, int bits) {
  switch (bits) {
    // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1, shifted right by
    // 5.
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    // The even pixel of a pair is the high half of the byte and the odd one the low half.
    case 4: return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
    default: return row[x];
  }
}

// The inverse of IndexAt. Below 8 bits it changes the pixel's own bits and keeps its neighbours in
// the same byte, so pixels can be written in any order.
void PutIndex(uint8_t* row, int x, int bits, int index) {
  switch (bits) {
    case 1: {
      const uint8_t bit = uint8_t(0x80 >> (x & 7));
      // Whatever index is not zero sets the bit, so the value need not be cut down to one bit
      // first.
      row[x >> 3] = index ? row[x >> 3] | bit : row[x >> 3] & ~bit;
      break;
    }
    case 4:
      row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | (index & 15))
                            : uint8_t((row[x >> 1] & 0x0F) | ((index & 15) << 4));
      break;
    default: row[x] = uint8_t(index);
  }
}

// The top bits are repeated in the low ones so that the full range is reached: 31 becomes 248 | 7
// = 255, where a plain shift would stop at 248.
uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// Does no range checking: x must lie inside the row. The table matters for depths up to 8 and
// rgb555 for 16 bits; the other depths ignore both.
uint32_t DecodeRow(const uint8_t* row, int x, int bits, bool rgb555,
                   const std::vector<RGBQUAD>& table) {
  switch (bits) {
    case 32:
    case 24: {
      const uint8_t* p = row + x * (bits / 8);
      return Rgb(p[2], p[1], p[0]);
    }
    case 16: {
      // The two bytes are put together low byte first, whatever the byte order of the machine,
      // matching how EncodeRow splits them.
      const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
      if (rgb555) return Rgb(Expand5((v >> 10) & 31), Expand5((v >> 5) & 31), Expand5(v & 31));
      return Rgb(Expand5(v >> 11), Expand6((v >> 5) & 63), Expand5(v & 31));
    }
    default: return TableColour(table, IndexAt(row, x, bits));
  }
}

// The counterpart of DecodeRow, with the same need for x inside the row. At 16 bits the low bits
// of each colour are dropped, and for depths up to 8 the table is searched for every pixel, which
// makes this the slow path for large areas.
void EncodeRow(uint8_t* row, int x, int bits, bool rgb555, const std::vector<RGBQUAD>& table,
               uint32_t rgb) {
  const uint8_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  switch (bits) {
    case 32:
    case 24: {
      uint8_t* p = row + x * (bits / 8);
      p[0] = b;
      p[1] = g;
      p[2] = r;
      // The fourth byte carries no colour and is cleared, so that equal colours are stored as
      // equal pixels.
      if (bits == 32) p[3] = 0;
      break;
    }
    case 16: {
      const uint32_t v = rgb555 ? ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
                                : ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      break;
    }
    default: PutIndex(row, x, bits, Nearest(table, rgb));
  }
}

// View pictures have their top row first and no padding, unlike Bitmap::Row, which flips its rows.
// The position is not checked.
const uint8_t* ViewPixel(const View& v, int x, int y) {
  return v.picture.data() + (static_cast<size_t>(y) * v.width + x) * 4;
}

// Colour of a pixel of whatever a context shows; black where it shows nothing.
uint32_t SourcePixel(const DeviceContext& dc, int x, int y) {
  switch (dc.kind) {
    case DCKind::Memory:
      return dc.bitmap ? BitmapPixel(*dc.bitmap, x, y) : 0;
    case DCKind::View: {
      const View& v = *dc.view;
      if (x < 0 || y < 0 || x >= v.width || y >= v.height) return 0;
      const uint8_t* p = ViewPixel(v, x, y);
      return Rgb(p[2], p[1], p[0]);
    }
    case DCKind::Display: {
      const auto& views = Display().views;
      // Goes from the last view made to the first, so the topmost view covering the point wins.
      // With a view whose left edge is at 100, display x = 130 reads its column 30.
      for (auto it = views.rbegin(); it != views.rend(); ++it) {
        const View& v = **it;
        const int vx = x - v.screen.left, vy = y - v.screen.top;
        if (vx >= 0 && vy >= 0 && vx < v.width && vy < v.height) {
          const uint8_t* p = ViewPixel(v, vx, vy);
          return Rgb(p[2], p[1], p[0]);
        }
      }
      return 0;
    }
  }
  return 0;
}

// For targets that Drawable has accepted; the display kind has no view to ask for a size.
int TargetWidth(const DeviceContext& dc) {
  return dc.kind == DCKind::Memory ? (dc.bitmap ? dc.bitmap->width : 0) : dc.view->width;
}
int TargetHeight(const DeviceContext& dc) {
  return dc.kind == DCKind::Memory ? (dc.bitmap ? dc.bitmap->height : 0) : dc.view->height;
}

// The position must already be clipped, since the view branch writes without a check. DrawArea
// does that clipping.
void PutTarget(DeviceContext& dc, int x, int y, uint32_t rgb) {
  if (dc.kind == DCKind::Memory) {
    SetBitmapPixel(*dc.bitmap, x, y, rgb);
    return;
  }
  uint8_t* p = const_cast<uint8_t*>(ViewPixel(*dc.view, x, y));
  p[0] = rgb & 255;
  p[1] = (rgb >> 8) & 255;
  p[2] = (rgb >> 16) & 255;
  p[3] = 0;
}

// Calls the presenter on the calling thread with a frame that points straight at the view's
// pixels, with no copy made. A view without a presenter still keeps its picture for later reads.
void Present(View& v) {
  if (v.presenter) v.presenter(v.user, &v, ViewPicture(&v));
}

// The display can be read but not drawn on, and a memory context counts only while a bitmap is
// selected. DrawArea and the shortcuts rely on this before following the pointers.
bool Drawable(HDC target) {
  if (!target || target->kind == DCKind::Display) return false;
  return target->kind == DCKind::View ? target->view != nullptr : target->bitmap != nullptr;
}

// Shared by both copies: fills the clipped target area from a picker of source colours.
template <typename Pick>
int DrawArea(HDC target, int x, int y, int w, int h, Pick pick) {
  if (!Drawable(target) || w <= 0 || h <= 0) return 0;
  // Only the loop bounds are clipped; the picker still gets offsets from the unclipped corner.
  // With x = -5 the first column drawn is 0 and the picker is asked for offset 5, so the picture
  // is cut off and not shifted.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, TargetWidth(*target)), y1 = std::min(y + h, TargetHeight(*target));
  for (int ty = y0; ty < y1; ++ty)
    for (int tx = x0; tx < x1; ++tx) PutTarget(*target, tx, ty, pick(tx - x, ty - y));
  // Presented once after the whole area is written, so a presenter is not called for half-drawn
  // copies. An area clipped away entirely still counts as success.
  if (target->kind == DCKind::View) Present(*target->view);
  return 1;
}

}  // namespace

// ---- Pixels ------------------------------------------------------------------------------------

uint32_t BitmapPixel(const Bitmap& b, int x, int y) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return 0;
  return DecodeRow(b.Row(y), x, b.bits, b.rgb555, b.colours);
}

void SetBitmapPixel(Bitmap& b, int x, int y, uint32_t rgb) {
  if (x < 0 || y < 0 || x >= b.width || y >= b.height) return;
  EncodeRow(b.Row(y), x, b.bits, b.rgb555, b.colours, rgb);
}

int ContextBits(const DeviceContext& dc) {
  // A selected bitmap decides the depth; without one, the depth noted at creation does. Views and
  // the display report the display's current depth, although view pictures are stored at 32 bits.
  if (dc.kind == DCKind::Memory && dc.bitmap) return dc.bitmap->bits;
  if (dc.kind == DCKind::Memory) return dc.deviceBits;
  return DisplayBitsPerPixel();
}

// ---- The display -------------------------------------------------------------------------------

int SetDisplayMode(int width, int height, int bits) {
  // Depths of 1 and 4 are good for bitmaps but refused for the display. A refused mode leaves the
  // old one in place.
  if (width < 1 || height < 1 || !(bits == 8 || bits == 16 || bits == 24 || bits == 32)) return 0;
  auto& d = Display();
  std::lock_guard<std::mutex> hold(d.lock);
  d.width = width;
  d.height = height;
  d.bits = bits;
  return 1;
}

int DisplayWidth() { return Display().width; }
int DisplayHeight() { return Display().height; }
int DisplayBitsPerPixel() { return Display().bits; }

// ---- Views -------------------------------------------------------------------------------------

HWND CreateView(int width, int height) {
  if (width < 1 || height < 1) return nullptr;
  auto* v = new (std::nothrow) View;
  if (!v) return nullptr;
  v->screen = {0, 0, width, height};
  v->width = width;
  v->height = height;
  try {
    v->picture.assign(static_cast<size_t>(width) * height * 4, 0);
    auto& d = Display();
    std::lock_guard<std::mutex> hold(d.lock);
    // Joining the list comes last, so a failure to allocate the picture or to grow the list leaves
    // no entry behind and the view can simply be deleted.
    d.views.push_back(v);
  } catch (const std::bad_alloc&) {
    delete v;
    return nullptr;
  }
  return v;
}

void DestroyView(HWND view) {
  if (!view) return;
  auto& d = Display();
  {
    std::lock_guard<std::mutex> hold(d.lock);
    // Taken off the list before it is freed, so that later reads of the display do not meet it.
    // Contexts from GetViewDC hold a bare pointer to the view and must not be used after this.
    d.views.erase(std::remove(d.views.begin(), d.views.end(), view), d.views.end());
  }
  delete view;
}

void SetViewPresenter(HWND view, ViewPresenter presenter, void* user) {
  if (!view) return;
  view->presenter = presenter;
  view->user = user;
}

// Moves the view and, if the size differs, gives it a new picture that keeps the shared top left
// part. Going from 100 x 100 to 150 x 80 keeps 80 rows of 100 pixels and leaves the rest black. An
// empty rectangle is refused.
int SetViewScreenRect(HWND view, const RECT& r) {
  if (!view || r.right <= r.left || r.bottom <= r.top) return 0;
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w != view->width || h != view->height) {
    try {
      std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 4, 0);
      for (int y = 0; y < std::min(h, view->height); ++y)
        std::memcpy(&picture[static_cast<size_t>(y) * w * 4], ViewPixel(*view, 0, y),
                    static_cast<size_t>(std::min(w, view->width)) * 4);
      // The new picture is complete before anything in the view changes, so running out of memory
      // leaves size, pixels and position as they were.
      view->picture.swap(picture);
    } catch (const std::bad_alloc&) {
      return 0;
    }
    view->width = w;
    view->height = h;
  }
  view->screen = r;
  return 1;
}

int GetViewClientRect(HWND view, RECT* out) {
  if (!view || !out) return 0;
  *out = {0, 0, view->width, view->height};
  return 1;
}

int GetViewScreenRect(HWND view, RECT* out) {
  if (!view || !out) return 0;
  *out = view->screen;
  return 1;
}

// The frame points into the view's own memory and owns nothing. It is good until the view is
// resized or destroyed, since a resize replaces the buffer.
ViewFrame ViewPicture(HWND view) {
  if (!view) return {};
  return {view->width, view->height, view->width * 4, view->picture.data()};
}

// ---- Device contexts ---------------------------------------------------------------------------

HDC GetViewDC(HWND view) {
  // No view means the whole display, whose shared context is returned. Otherwise each call makes a
  // new context, to be given back through ReleaseViewDC.
  if (!view) return &Display().dc;
  auto* dc = new (std::nothrow) DeviceContext;
  if (!dc) return nullptr;
  dc->kind = DCKind::View;
  dc->view = view;
  return dc;
}

int ReleaseViewDC(HWND view, HDC dc) {
  if (!dc) return 0;
  if (dc->kind == DCKind::Display) return 1;
  // Both the kind and the view must match; a mismatch frees nothing and the context stays with the
  // caller.
  if (dc->kind != DCKind::View || dc->view != view) return 0;
  delete dc;
  return 1;
}

// Starts with no bitmap, so nothing can be drawn until SelectBitmap. The depth is copied from the
// model context now and does not follow later mode changes.
HDC CreateMemoryDC(HDC like) {
  auto* dc = new (std::nothrow) DeviceContext;
  if (!dc) return nullptr;
  dc->kind = DCKind::Memory;
  dc->deviceBits = like ? ContextBits(*like) : DisplayBitsPerPixel();
  return dc;
}

int DeleteMemoryDC(HDC dc) {
  if (!dc || dc->kind != DCKind::Memory) return 0;
  // Both links must be cut before the memory goes: a rendering context would otherwise keep
  // pointing here, and the bitmap would still count as held and could not be deleted. The bitmap
  // itself survives and stays with its owner.
  DetachRender(*dc);
  if (dc->bitmap) dc->bitmap->holder = nullptr;
  delete dc;
  return 1;
}

DCKind KindOfDC(HDC dc) { return dc ? dc->kind : DCKind::Display; }

int SaveDCState(HDC dc) { return dc ? ++dc->savedStates : 0; }

int RestoreDCState(HDC dc, int saved) {
  if (!dc) return 0;
  // A positive number is what a save returned: back to the depth before that save. A negative
  // one counts saves back from the latest.
  const int depth = saved > 0 ? saved - 1 : saved < 0 ? dc->savedStates + saved : 0;
  // With three saves, passing 2 leaves a depth of 1 and passing -1 leaves 2. Zero, and numbers
  // reaching past the saves made, are either refused or bring the count to zero: saved = 0 does
  // the latter when a save is open.
  if (depth < 0 || depth >= dc->savedStates) return 0;
  dc->savedStates = depth;
  return 1;
}

int DeviceCaps(HDC dc, DeviceCap cap) {
  if (!dc) return 0;
  switch (cap) {
    case DeviceCap::BitsPerPixel: return ContextBits(*dc);
    case DeviceCap::Planes: return 1;
    case DeviceCap::Width:
      if (dc->kind == DCKind::Display) return DisplayWidth();
      // A memory context without a bitmap reports a size of 1 by 1.
      return dc->kind == DCKind::View ? dc->view->width : (dc->bitmap ? dc->bitmap->width : 1);
    case DeviceCap::Height:
      if (dc->kind == DCKind::Display) return DisplayHeight();
      return dc->kind == DCKind::View ? dc->view->height : (dc->bitmap ? dc->bitmap->height : 1);
    case DeviceCap::CanStretch:
    case DeviceCap::CanCopy: return 1;
  }
  return 0;
}

// ---- Bitmaps -----------------------------------------------------------------------------------

HBITMAP CreateDeviceBitmap(HDC like, int width, int height) {
  // The depth comes from the context's selected bitmap if it has one. A memory context holding a
  // 1-bit bitmap therefore gives another 1-bit bitmap, not one of the display's depth.
  Bitmap* b = NewBitmap(width, height, like ? ContextBits(*like) : DisplayBitsPerPixel());
  return b;
}

HBITMAP CreatePlainBitmap(int width, int height, int bits) { return NewBitmap(width, height, bits); }

// Makes a bitmap whose pixels the caller may write directly, from a packed bitmap header. The
// output pointer is cleared first, so it is null after a failure.
HBITMAP CreateDibSection(HDC dc, const BITMAPINFO* info, int usage, void** bits) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes > 1) return nullptr;
  if (h.biHeight < 0) return nullptr;  // our sections are stored bottom row first
  bool rgb555 = false;
  if (h.biCompression == BI_BITFIELDS) {
    if (h.biBitCount != 16 && h.biBitCount != 32) return nullptr;
    uint32_t m[3];
    // With bit fields the three colour masks, red, green and blue, stand where the colour table
    // would otherwise begin.
    std::memcpy(m, info->bmiColors, sizeof m);
    const bool ok = h.biBitCount == 32
                        ? (m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF)
                        : ((m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x1F) ||
                           (rgb555 = (m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x1F)));
    if (!ok) return nullptr;
  } else if (h.biCompression == BI_RGB) {
    // Without masks, 16-bit pixels are 5-5-5 by the rule of the packed format.
    rgb555 = h.biBitCount == 16;
  } else {
    return nullptr;
  }
  Bitmap* b = NewBitmap(h.biWidth, h.biHeight, h.biBitCount);
  if (!b) return nullptr;
  b->section = true;
  b->rgb555 = rgb555;
  if (h.biBitCount <= 8) {
    const size_t full = size_t(1) << h.biBitCount;
    // A count of zero, or one too large, means a full table. For 8 bits, 16 used colours copy 16
    // entries and leave the other 240 black.
    const size_t n = h.biClrUsed && h.biClrUsed < full ? h.biClrUsed : full;
    std::fill(b->colours.begin(), b->colours.end(), RGBQUAD{0, 0, 0, 0});
    std::copy(info->bmiColors, info->bmiColors + n, b->colours.begin());
  }
  // The pointer leads into the bitmap's own store, so it lasts until DeleteBitmap and must not be
  // freed by the caller.
  if (bits) *bits = b->store.data();
  return b;
}

// Swaps the bitmap and returns the one that was there, which the caller still owns. Null means
// either a refusal or that nothing was selected before.
HBITMAP SelectBitmap(HDC dc, HBITMAP bitmap) {
  if (!dc || dc->kind != DCKind::Memory) return nullptr;
  // A bitmap may be held by one context at a time, which lets its holder field name that context
  // without a list.
  if (bitmap && bitmap->holder && bitmap->holder != dc) return nullptr;
  HBITMAP previous = dc->bitmap;
  // Cleared before the new holder is set, so selecting the bitmap already in place leaves it
  // properly held.
  if (previous) previous->holder = nullptr;
  dc->bitmap = bitmap;
  if (bitmap) bitmap->holder = dc;
  return previous;
}

HBITMAP SelectedBitmap(HDC dc) { return dc ? dc->bitmap : nullptr; }

int DeleteBitmap(HBITMAP bitmap) {
  // A selected bitmap is refused, as its context would be left with a pointer to freed memory.
  if (!bitmap || bitmap->holder) return 0;
  delete bitmap;
  return 1;
}

int DescribeBitmap(HBITMAP b, BitmapDesc* out) {
  if (!b || !out) return 0;
  out->width = b->width;
  out->height = b->height;
  out->bitsPerPixel = b->bits;
  out->planes = 1;
  out->stride = b->Stride();
  // Only sections expose their pixels; for other bitmaps the caller gets null and has to use
  // ReadDibBits.
  out->pixels = b->section ? b->store.data() : nullptr;
  return 1;
}

int ReadDibBits(HDC dc, HBITMAP bitmap, int start, int lines, void* bits, BITMAPINFO* info,
                int usage, const RGBQUAD* given) {
  if (!bitmap || !info || usage != DIB_RGB_COLORS) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // A depth of zero asks for a description: the header is filled in from the bitmap and no pixels
  // are read. Passing a buffer along with it is refused.
  if (h.biBitCount == 0) {
    if (bits) return 0;
    h.biWidth = bitmap->width;
    h.biHeight = bitmap->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<uint16_t>(bitmap->bits);
    h.biCompression = (bitmap->bits == 16 || bitmap->bits == 32) ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<uint32_t>(bitmap->Stride()) * bitmap->height;
    h.biClrUsed = 0;
    return 1;
  }
  const int outBits = h.biBitCount;
  if (!GoodDepth(outBits) || h.biWidth < 1 || h.biHeight == 0) return 0;
  const bool fields = h.biCompression == BI_BITFIELDS;
  if (fields ? (outBits != 16 && outBits != 32) : h.biCompression != BI_RGB) return 0;
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const uint64_t stride = ((static_cast<uint64_t>(width) * outBits + 31) / 32) * 4;
  if (stride * height > 0x7FFFFFFFu) return 0;
  h.biSizeImage = static_cast<uint32_t>(stride * height);
  std::vector<RGBQUAD> table;
  if (outBits <= 8) {
    const size_t n = size_t(1) << outBits;
    // At equal depths the bitmap's own table goes out, so that the indexes copied below keep their
    // meaning. Otherwise the caller's table is used if given, and it must hold the full 2, 16 or
    // 256 entries, as must the space after the header.
    if (bitmap->bits == outBits) {
      table = bitmap->colours;
    } else if (given) {
      table.assign(given, given + n);
    } else {
      table = DefaultTable(outBits);
    }
    std::copy(table.begin(), table.end(), info->bmiColors);
  } else if (fields) {
    const uint32_t m[3] = {outBits == 32 ? 0xFF0000u : 0xF800u, outBits == 32 ? 0xFF00u : 0x07E0u,
                           outBits == 32 ? 0xFFu : 0x1Fu};
    std::memcpy(info->bmiColors, m, sizeof m);
  }
  // Without a buffer the call ends here, having filled in the image size and any table or masks.
  if (!bits) return 1;
  if (start < 0 || lines <= 0 || start >= height) return 0;
  const int n = std::min(lines, height - start);
  const bool rgb555 = outBits == 16 && !fields;
  auto* out = static_cast<uint8_t*>(bits);
  for (int r = 0; r < n; ++r) {
    // Row r of the output is row start + r from the bottom (or from the top when biHeight < 0).
    const int fromBottom = start + r;
    const int srcY = h.biHeight > 0 ? bitmap->height - 1 - fromBottom : fromBottom;
    uint8_t* row = out + static_cast<size_t>(r) * stride;
    // Clears the padding at the end of the row and the parts past the bitmap that the fast branch
    // does not write.
    std::memset(row, 0, stride);
    if (WholeByteColour(bitmap) && WholeByteColour(outBits) && srcY >= 0 && srcY < bitmap->height) {
      // Each pixel's colour bytes as they stand, without a call for each; black past the bitmap.
      const int fromBytes = bitmap->bits / 8, toBytes = outBits / 8;
      const uint8_t* from = bitmap->Row(srcY);
      for (int x = 0, shown = std::min(width, bitmap->width); x < shown; ++x)
        std::memcpy(row + static_cast<size_t>(x) * toBytes, from + static_cast<size_t>(x) * fromBytes, 3);
      continue;
    }
    for (int x = 0; x < width; ++x) {
      // Indexes are copied as numbers instead of going through a colour, which would merge table
      // entries that have the same colour.
      if (outBits <= 8 && bitmap->bits == outBits && x < bitmap->width && srcY >= 0 &&
          srcY < bitmap->height) {
        PutIndex(row, x, outBits, IndexAt(bitmap->Row(srcY), x, outBits));
      } else {
        EncodeRow(row, x, outBits, rgb555, table, BitmapPixel(*bitmap, x, srcY));
      }
    }
  }
  return n;
}

int SetDibColours(HDC memory, int start, int count, const RGBQUAD* colours) {
  if (!memory || memory->kind != DCKind::Memory || !memory->bitmap || !colours) return 0;
  Bitmap& b = *memory->bitmap;
  if (!b.section || b.bits > 8 || start < 0 || count <= 0) return 0;
  const int size = static_cast<int>(b.colours.size());
  if (start >= size) return 0;
  // The run is cut at the table's end: 10 colours from entry 250 of 256 store 6, and 6 is
  // returned. The stored pixels keep their indexes and so change colour.
  const int n = std::min(count, size - start);
  std::copy(colours, colours + n, b.colours.begin() + start);
  return n;
}

// Unlike SetDibColours this also serves bitmaps that are not sections, since reading their table
// changes nothing.
int GetDibColours(HDC memory, int start, int count, RGBQUAD* out) {
  if (!memory || memory->kind != DCKind::Memory || !memory->bitmap || !out) return 0;
  const Bitmap& b = *memory->bitmap;
  const int size = static_cast<int>(b.colours.size());
  if (b.bits > 8 || start < 0 || count <= 0 || start >= size) return 0;
  const int n = std::min(count, size - start);
  std::copy(b.colours.begin() + start, b.colours.begin() + start + n, out);
  return n;
}

// ---- Copying pictures --------------------------------------------------------------------------

int SetStretchMode(HDC dc, StretchMode mode) {
  if (!dc) return 0;
  const int previous = static_cast<int>(dc->stretch);
  dc->stretch = mode;
  return previous;
}

int CopyArea(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy) {
  if (!source) return 0;
  // A whole 32-bit bitmap shown in a view of its size: rows copied as they are.
  if (Drawable(target) && target->kind == DCKind::View && source->kind == DCKind::Memory &&
      source->bitmap && source->bitmap->bits == 32 && x == 0 && y == 0 && sx == 0 && sy == 0 &&
      w == target->view->width && h == target->view->height && w == source->bitmap->width &&
      h == source->bitmap->height) {
    View& v = *target->view;
    for (int row = 0; row < h; ++row)
      std::memcpy(const_cast<uint8_t*>(ViewPixel(v, 0, row)), source->bitmap->Row(row),
                  static_cast<size_t>(w) * 4);
    // The shortcut bypasses DrawArea, so it has to call the presenter itself.
    Present(v);
    return 1;
  }
  return DrawArea(target, x, y, w, h,
                  [&](int dx, int dy) { return SourcePixel(*source, sx + dx, sy + dy); });
}

namespace {

// The source columns (or rows) [first, end) a halftone stretch averages into target column d.
struct Span {
  int first, end;
};
Span HalftoneSpan(int d, int sourceSize, int targetSize) {
  const int first = static_cast<int>(static_cast<int64_t>(d) * sourceSize / targetSize);
  // When shrinking, one span ends where the next begins: 3 columns into 2 gives [0, 1) and [1, 3).
  // When enlarging, the minimum of one keeps a span from being empty, so 2 columns into 4 reads 0,
  // 0, 1, 1.
  return {first, std::max(first + 1, static_cast<int>(static_cast<int64_t>(d + 1) * sourceSize / targetSize))};
}

// The halftone stretch between two bitmaps of whole-byte colour (24 or 32 bits), the source area
// inside its bitmap: the pixels the general path makes, read and written by rows rather than
// through a call for each pixel (a saved world's picture is made this way at every save). False
// where it does not apply.
bool HalftoneBetweenBitmaps(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int sw, int sh) {
  if (!Drawable(target) || target->kind != DCKind::Memory || source->kind != DCKind::Memory) return false;
  Bitmap* to = target->bitmap;
  const Bitmap* from = source->bitmap;
  // Source areas reaching outside the bitmap are left to the general path, which counts the
  // missing pixels as black; here the rows are read without a check.
  if (!WholeByteColour(to) || !WholeByteColour(from) || to == from || sx < 0 || sy < 0 ||
      sw > from->width - sx || sh > from->height - sy)
    return false;
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, to->width), y1 = std::min(y + h, to->height);
  const int fromBytes = from->bits / 8, toBytes = to->bits / 8;
  std::vector<Span> columns;
  // The column spans are the same for every row, so they are worked out once.
  for (int tx = x0; tx < x1; ++tx) columns.push_back(HalftoneSpan(tx - x, sw, w));
  for (int ty = y0; ty < y1; ++ty) {
    const Span rows = HalftoneSpan(ty - y, sh, h);
    uint8_t* out = to->Row(ty) + static_cast<size_t>(x0) * toBytes;
    for (const Span& c : columns) {
      uint64_t r = 0, g = 0, b = 0;
      // The sums are taken over the block of source pixels, in 64 bits so that large blocks cannot
      // overflow them.
      for (int yy = rows.first; yy < rows.end; ++yy) {
        const uint8_t* p = from->Row(sy + yy) + static_cast<size_t>(sx + c.first) * fromBytes;
        for (int xx = c.first; xx < c.end; ++xx, p += fromBytes) {
          b += p[0];
          g += p[1];
          r += p[2];
        }
      }
      const uint64_t n = static_cast<uint64_t>(rows.end - rows.first) * static_cast<uint64_t>(c.end - c.first);
      // Adding half the count rounds to the nearest value: a sum of 511 over 4 pixels gives 513 /
      // 4 = 128, where plain division gives 127. The count is at least 1, since spans are never
      // empty.
      out[0] = static_cast<uint8_t>((b + n / 2) / n);
      out[1] = static_cast<uint8_t>((g + n / 2) / n);
      out[2] = static_cast<uint8_t>((r + n / 2) / n);
      if (toBytes == 4) out[3] = 0;
      out += toBytes;
    }
  }
  return true;
}

}  // namespace

int StretchArea(HDC target, int x, int y, int w, int h, HDC source, int sx, int sy, int sw,
                int sh) {
  if (!source || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return 0;
  // Equal sizes need no scaling in either mode, and this way they can reach CopyArea's row
  // shortcut.
  if (sw == w && sh == h) return CopyArea(target, x, y, w, h, source, sx, sy);
  // The mode is read from the target context, not the source.
  if (target && target->stretch == StretchMode::Halftone) {
    if (HalftoneBetweenBitmaps(target, x, y, w, h, source, sx, sy, sw, sh)) return 1;
    return DrawArea(target, x, y, w, h, [&](int dx, int dy) {
      const Span columns = HalftoneSpan(dx, sw, w), rows = HalftoneSpan(dy, sh, h);
      uint64_t r = 0, g = 0, b = 0, n = 0;
      for (int yy = rows.first; yy < rows.end; ++yy)
        for (int xx = columns.first; xx < columns.end; ++xx) {
          const uint32_t c = SourcePixel(*source, sx + xx, sy + yy);
          r += (c >> 16) & 255;
          g += (c >> 8) & 255;
          b += c & 255;
          ++n;
        }
      return Rgb(int((r + n / 2) / n), int((g + n / 2) / n), int((b + n / 2) / n));
    });
  }
  return DrawArea(target, x, y, w, h, [&](int dx, int dy) {
    // Takes one source pixel for each target pixel, rounding down: 4 columns into 2 read columns 0
    // and 2. The product is made in 64 bits because offset times size can exceed an int.
    return SourcePixel(*source, sx + static_cast<int>(static_cast<int64_t>(dx) * sw / w),
                       sy + static_cast<int>(static_cast<int64_t>(dy) * sh / h));
  });
}

// ---- Pixel formats -----------------------------------------------------------------------------

int DescribePixelFormat(HDC dc, int n, PIXELFORMATDESCRIPTOR* out) {
  if (!dc || dc->kind != DCKind::Memory || !dc->bitmap) return 0;
  const int bits = dc->bitmap->bits;
  if (bits < 8) return 0;
  if (n < 1) return 1;
  if (n > 1 || !out) return 0;
  PIXELFORMATDESCRIPTOR f{};
  f.nSize = sizeof f;
  f.nVersion = 1;
  f.dwFlags = PFD_DRAW_TO_BITMAP | PFD_SUPPORT_GDI | PFD_SUPPORT_OPENGL | PFD_GENERIC_FORMAT;
  f.iPixelType = PFD_TYPE_RGBA;
  f.cColorBits = static_cast<uint8_t>(bits);
  switch (bits) {
    case 8:
      // Red in the low bits, as in DefaultTable and in the 8-bit layout ReadPicture asks OpenGL
      // for. These three have to agree for the colours to come out right.
      f.cRedBits = 3, f.cRedShift = 0, f.cGreenBits = 3, f.cGreenShift = 3;
      f.cBlueBits = 2, f.cBlueShift = 6;
      break;
    case 16:
      if (dc->bitmap->rgb555) {
        f.cRedBits = 5, f.cRedShift = 10, f.cGreenBits = 5, f.cGreenShift = 5;
      } else {
        f.cRedBits = 5, f.cRedShift = 11, f.cGreenBits = 6, f.cGreenShift = 5;
      }
      f.cBlueBits = 5, f.cBlueShift = 0;
      break;
    default:
      f.cRedBits = 8, f.cRedShift = 16, f.cGreenBits = 8, f.cGreenShift = 8;
      f.cBlueBits = 8, f.cBlueShift = 0;
  }
  // Matches the 24-bit depth and 8-bit stencil storage that OffscreenContext::Resize allocates.
  f.cDepthBits = 24;
  f.cStencilBits = 8;
  *out = f;
  return 1;
}

int ProposePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* wanted) {
  if (!wanted) return 0;
  const int count = DescribePixelFormat(dc, 0, nullptr);
  for (int n = 1; n <= count; ++n) {
    PIXELFORMATDESCRIPTOR f;
    if (!DescribePixelFormat(dc, n, &f)) continue;
    // Only the drawing destination and the pixel type are compared; depths and other flags in the
    // request are ignored. Asking to draw to a window finds nothing, as the format draws to
    // bitmaps.
    const uint32_t where = wanted->dwFlags & (PFD_DRAW_TO_BITMAP | PFD_DRAW_TO_WINDOW);
    if ((f.dwFlags & where) == where && f.iPixelType == wanted->iPixelType) return n;
  }
  return 0;
}

int SetPixelFormat(HDC dc, int n) {
  if (!dc || n < 1 || n > DescribePixelFormat(dc, 0, nullptr)) return 0;
  // The format is fixed once chosen: setting the same number again succeeds, a different one is
  // refused. CreateRenderContext needs it to be set.
  if (dc->pixelFormat != 0 && dc->pixelFormat != n) return 0;
  dc->pixelFormat = n;
  return 1;
}

int GetPixelFormat(HDC dc) { return dc ? dc->pixelFormat : 0; }

}  // namespace platform::gl
