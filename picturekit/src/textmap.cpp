/*
 * Draws lines of text onto a canvas and hands the result on as a bitmap, a BMP file or a texture
 * image. Each output builds on the one before: the texture path has a temporary BMP written, which
 * is drawn through the bitmap path, and then loads it back. Font, colours and line buffer live in
 * the object, so RBTextInitialise must run before anything is drawn.
 */
#include "picturekit/textmap.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "corekit/guihooks.h"
#include "platform/gl/drawing.h"
#include "platform/sys/folders.h"

namespace pg = platform::gl;

namespace {

constexpr int kLastLineTop = 256;  // lines start above this many pixels below the first

// A folder only this user can reach, for the file the texture passes through.
std::string PrivateFolder() {
  std::string runtime = platform::sys::EnvOr("XDG_RUNTIME_DIR", "");
  struct stat st;
  // The runtime folder is taken only if it exists, belongs to this user and gives others no
  // rights: mode 0700 passes, while 0750 leaves 050 under the mask and falls through to the
  // temporary directory.
  if (!runtime.empty() && stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
      (st.st_mode & 077) == 0)
    return runtime;
  std::error_code ec;
  return std::filesystem::temp_directory_path(ec).string();
}

// Top-down 0xXXRRGGBB pixels as a device bitmap of the display's format.
int PixelsToBitmap(CRmBitmap& loader, const uint32_t* pixels, int width, int height, HBITMAP* out) {
  HDC memory = pg::CreateMemoryDC(nullptr);
  if (!memory) return 0;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP section = pg::CreateDibSection(memory, &info, DIB_RGB_COLORS, &bits);
  int ok = 0;
  if (section && bits) {
    const size_t stride = static_cast<size_t>(width) * 4;
    // A positive biHeight makes the section bottom-up, so rows are turned over: with height 3, row
    // 0 lands in row 2. Rows of 32-bit pixels need no padding.
    for (int y = 0; y < height; ++y)
      std::memcpy(static_cast<uint8_t*>(bits) + static_cast<size_t>(height - 1 - y) * stride,
                  pixels + static_cast<size_t>(y) * width, stride);
    HBITMAP before = pg::SelectBitmap(memory, section);
    int saved = pg::SaveDCState(memory);
    ok = loader.RBGetBitmapFromDC(memory, width, height, out, width, height);
    // The old bitmap must be back in the context before the section is deleted, as a selected
    // bitmap can't be.
    pg::RestoreDCState(memory, saved);
    pg::SelectBitmap(memory, before);
  }
  if (section) pg::DeleteBitmap(section);
  pg::DeleteMemoryDC(memory);
  return ok;
}

}  // namespace

int CRmTextmap::RBTextInitialise(void* owner) {
  parent = owner;
  line[0] = '\0';
  font = LOGFONTA{};
  font.lfHeight = 14;
  font.lfWeight = FW_NORMAL;
  fill = 0xFFFFFF;
  textColour = 0;
  return 1;
}

int CRmTextmap::RBSetBackgroundColor(COLORREF colour) {
  fill = colour;
  return 1;
}

int CRmTextmap::RBSetLogFont(const LOGFONT* description, COLORREF colour) {
  if (description) font = *description;
  textColour = colour;
  return 1;
}

int CRmTextmap::RBCreateBitmapFromText(const char* text, int height, int width, HBITMAP* out) {
  if (!text || !out || width < 1 || height < 1) return 0;
  const RUGuiHooks& gui = RUGetGuiHooks();
  RUCanvas* canvas = gui.openImageCanvas(width, height);
  if (!canvas) return 0;
  gui.fillRect(canvas, RECT{0, 0, width, height}, fill);
  // A font height of 14 gives 14 + 3 = 17 pixels a line, and -14 gives the same through abs. Tops
  // then run from 0 to 255, so at most 16 lines are drawn.
  const int lineHeight = std::abs(font.lfHeight + font.lfHeight / 4);
  for (int k = 0;; ++k) {
    if (static_cast<long long>(k) * lineHeight >= kLastLineTop) break;
    const char* end = std::strchr(text, '\n');
    const size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
    size_t n = 0;
    // One place is kept for the terminator. The tail of a longer line is dropped, because the next
    // one starts after the newline.
    for (size_t i = 0; i < length && n + 1 < sizeof line; ++i)
      if (text[i] != '\r') line[n++] = text[i];
    line[n] = '\0';
    gui.drawText(canvas, 4, 3 + k * lineHeight, line, textColour, &font);
    if (!end) break;
    text = end + 1;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::unique_ptr<uint32_t[]> pixels(new (std::nothrow) uint32_t[count]);
  const bool read = pixels && gui.readCanvas(canvas, pixels.get());
  gui.closeCanvas(canvas);
  return read ? PixelsToBitmap(*this, pixels.get(), width, height, out) : 0;
}

int CRmTextmap::RBCreateTextAsBitmap(const char* file, const char* text, int height, int width) {
  HBITMAP bitmap = nullptr;
  if (!RBCreateBitmapFromText(text, height, width, &bitmap)) return 0;
  int written = RBBitmap2BMPFile(bitmap, file);
  pg::DeleteBitmap(bitmap);
  return written;
}

int CRmTextmap::RBConvertText2DX(const char* text, int height, int width, D3DRMIMAGE* image) {
  // A fresh private file each time, so that text maps never meet, in one process or in two.
  std::string name = PrivateFolder() + "/talvo-textmap-XXXXXX.bmp";
  // The 4 is the length of ".bmp", which mkstemps keeps while it replaces the Xs. The file is then
  // used by name, and unlink removes it even when a later step fails.
  int fd = mkstemps(name.data(), 4);
  if (fd < 0) return 0;
  close(fd);
  int ok = RBCreateTextAsBitmap(name.c_str(), text, height, width) && RBLoadBMPIntoDX(image, name.c_str());
  unlink(name.c_str());
  return ok;
}
