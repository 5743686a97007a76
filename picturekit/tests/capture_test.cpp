/*
 * Checks pictures on their way from device contexts to bitmaps and BMP files. Painted supplies
 * source pictures whose colours follow from their coordinates, so the expected pixels and bytes
 * can be worked out by hand. The results are then read back as bitmap descriptions, as raw file
 * bytes through ReadAll and LE, or through an external converter. The display mode is state shared
 * by the whole process, so the tests that change it set 1920 x 1080 at 32 bits again at their end.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "picturekit/bitmap.h"
#include "picturekit/dib.h"
#include "pktest.h"
#include "platform/gl/drawing.h"

namespace pg = platform::gl;

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Reads four bytes, lowest first, without a bounds check: at + 3 must lie inside b. The top byte
// is cast before its shift because a promoted int would overflow from 0x80 upwards.
uint32_t LE(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// A bitmap section in a memory context; Paint fills a 32-bit one from a picker of 0x00RRGGBB.
struct Painted {
  HDC dc = pg::CreateMemoryDC(nullptr);
  HBITMAP bitmap = nullptr;
  uint8_t* bits = nullptr;
  int width, height;
  Painted(int w, int h, int depth = 32) : width(w), height(h) {
    BITMAPINFO256 info{};
    // The positive height makes the rows run bottom up, which Paint allows for. The rest of info
    // stays zero, so a picture of 8 bits or fewer starts with an all-black table.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, h, 1, uint16_t(depth), BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = pg::CreateDibSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p);
    bits = static_cast<uint8_t*>(p);
    pg::SelectBitmap(dc, bitmap);
  }
  ~Painted() {
    // The bitmap leaves the context before it is deleted, so the context never holds a deleted
    // one.
    pg::SelectBitmap(dc, nullptr);
    pg::DeleteBitmap(bitmap);
    pg::DeleteMemoryDC(dc);
  }
  template <typename F>
  void Paint(F colour) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Turns a y counted from the top into a bottom-up row. In a 4 x 2 picture (1, 0) lands at
        // byte (1 * 4 + 1) * 4 = 20. Four-byte pixels need no row padding, so this holds for 32
        // bits only.
        uint8_t* p = bits + ((height - 1 - y) * width + x) * 4;
        const uint32_t c = colour(x, y);
        p[0] = c & 255, p[1] = (c >> 8) & 255, p[2] = (c >> 16) & 255;
      }
  }
};

// Red grows by 40 a column and green by 60 a row, so each pixel tells its own place: (2, 1) gives
// 0x503CC8. Neighbouring channels stay apart only up to x = 6 and y = 4.
uint32_t Gradient(int x, int y) { return uint32_t((x * 40) << 16 | (y * 60) << 8 | 200); }

TEST(ColourCounts, FromHeadersAndDevices) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  struct Case {
    int bits;
    uint32_t used;
    // With no used count the answer is 2 to the power of the bits, or 0 at 24 bits; a used count
    // that is set wins at both depths tried.
    int count;
  } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {8, 5, 5}, {24, 3, 3}};
  for (const Case& c : cases) {
    h.biBitCount = static_cast<uint16_t>(c.bits);
    h.biClrUsed = c.used;
    EXPECT_EQ(DIBGetColourCount(&h), c.count) << c.bits << " " << c.used;
    EXPECT_EQ(DIBGetColourTableSize(&h), c.count * 4);
  }
  // The 12-byte core header has no used count and its table entries take three bytes, not four:
  // 256 * 3 = 768.
  BITMAPCOREHEADER core{12, 2, 2, 1, 8};
  EXPECT_EQ(DIBGetColourCount(&core), 256);
  EXPECT_EQ(DIBGetColourTableSize(&core), 768);
  HDC display = pg::GetViewDC(nullptr);
  EXPECT_EQ(DIBGetDeviceColourCount(display), 1);  // 32 bits: 2^(32 mod 32)
  // The context obtained before the change must report the new depth.
  pg::SetDisplayMode(1920, 1080, 8);
  EXPECT_EQ(DIBGetDeviceColourCount(display), 256);
  pg::SetDisplayMode(1920, 1080, 32);
}

TEST(BitmapFromDC, EqualSizesCopyAndSmallerSizesAverage) {
  Painted source(4, 2);
  source.Paint(Gradient);
  CRmBitmap loader;
  HBITMAP same = nullptr;
  // The first size belongs to the source area, the second to the bitmap made.
  ASSERT_EQ(loader.RBGetBitmapFromDC(source.dc, 4, 2, &same, 4, 2), 1);
  pg::BitmapDesc d;
  ASSERT_TRUE(pg::DescribeBitmap(same, &d));
  EXPECT_EQ(d.width, 4);
  EXPECT_EQ(pg::SelectedBitmap(source.dc), source.bitmap);  // the source is left as it was
  HBITMAP half = nullptr;
  ASSERT_EQ(loader.RBGetBitmapFromDC(source.dc, 4, 2, &half, 2, 1), 1);
  // Each pixel of the half is the mean of the 2 x 2 source pixels it covers.
  BITMAPINFO256 info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  // Two 24-bit pixels take 6 bytes, and the row is padded to 8.
  uint8_t px[8];
  ASSERT_EQ(pg::ReadDibBits(nullptr, half, 0, 1, px, reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS), 1);
  EXPECT_EQ(px[2], 20);  // red: (0 + 40 + 0 + 40) / 4
  EXPECT_EQ(px[1], 30);  // green: (0 + 0 + 60 + 60) / 4
  EXPECT_EQ(px[0], 200);
  EXPECT_EQ(px[5], 100);  // red of (1, 0): (80 + 120 + 80 + 120) / 4
  pg::DeleteBitmap(same);
  pg::DeleteBitmap(half);
  // Starts as a non-null value so that the last check proves the refused call clears it.
  HBITMAP none = reinterpret_cast<HBITMAP>(1);
  EXPECT_EQ(loader.RBGetBitmapFromDC(source.dc, 4, 2, &none, 0, 2), 0);
  EXPECT_EQ(none, nullptr);
}

TEST(BmpWriter, WritesTheLayoutOfEachDepth) {
  pktest::TempDir dir;
  CRmBitmap loader;
  // The offset is 14 bytes of file header, 40 of info header and 4 for each table entry: 54 + 256
  // * 4 = 1078, and 54 + 2 * 4 = 62. Rows round up to four bytes, so three 24-bit pixels take 12
  // and nine 1-bit pixels take 4.
  struct Case {
    int bits, width, height;
    uint32_t offset, fileSize;
  } cases[] = {
      {24, 3, 2, 54, 78},                      // 12-byte rows
      {32, 3, 2, 54, 78},                      // deeper pictures are written at 24 bits
      {8, 3, 2, 1078, 1078 + 8},               // a 256-entry table; 4-byte rows
      {1, 9, 1, 62, 62 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    Painted picture(c.width, c.height, c.bits);
    const std::string file = dir.Path() + "/p" + std::to_string(c.bits) + ".bmp";
    ASSERT_EQ(loader.RBBitmap2BMPFile(picture.bitmap, file.c_str()), 1);
    const std::vector<uint8_t> bmp = ReadAll(file);
    ASSERT_EQ(bmp.size(), c.fileSize);
    EXPECT_EQ(LE(bmp, 2), c.fileSize);
    EXPECT_EQ(LE(bmp, 10), c.offset);
    EXPECT_EQ(LE(bmp, 14), 40u);
    EXPECT_EQ(bmp[28], c.bits > 8 ? 24 : c.bits);
    EXPECT_EQ(LE(bmp, 34), c.fileSize - c.offset);  // biSizeImage as written
  }
  // A null bitmap must be refused before any file is created.
  const std::string nothing = dir.Path() + "/none.bmp";
  EXPECT_EQ(loader.RBBitmap2BMPFile(nullptr, nothing.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(nothing));
  EXPECT_EQ(DIBWriteFile(nullptr, nothing.c_str()), 0);
}

// A write that cannot finish (here: the file size limit) leaves an earlier file of the name whole.
TEST(BmpWriter, AFailedWriteKeepsTheEarlierFile) {
  pktest::TempDir dir;
  const std::vector<uint8_t> earlier(1000, 0x5A);
  const std::string file = dir.Write("shot.bmp", earlier);
  // Rows of 64 * 3 = 192 bytes need no padding. The picture alone is 12288 bytes, well past the
  // 4096 allowed below.
  auto* dib = static_cast<uint8_t*>(std::calloc(1, 40 + 64 * 64 * 3));
  ASSERT_NE(dib, nullptr);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = 64;
  h.biHeight = 64;
  h.biPlanes = 1;
  h.biBitCount = 24;
  std::memcpy(dib, &h, sizeof h);
  // In a child, so that the limit ends with it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // By default this signal would kill the child at the limit. Ignored, it lets the write fail
    // with an error that DIBWriteFile can report.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &limit);
    // Hands the result to the parent as the exit status, without running exit handlers or flushing
    // stdio buffers inherited from it.
    _exit(DIBWriteFile(dib, file.c_str()));
  }
  std::free(dib);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  // The child's status is DIBWriteFile's return value, so 0 means that the write reported failure.
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(file, std::ios::binary);
  const std::vector<uint8_t> now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(now, earlier);
}

// What the writer writes, another reader reads back pixel for pixel.
TEST(BmpWriter, PixelsReadBackThroughAnIndependentReader) {
  pktest::TempDir dir;
  // Five 24-bit pixels take 15 bytes, so each row in the file needs one byte of padding, which a
  // reader must skip.
  Painted picture(5, 3);
  picture.Paint(Gradient);
  CRmBitmap loader;
  const std::string file = dir.Path() + "/gradient.bmp";
  ASSERT_EQ(loader.RBBitmap2BMPFile(picture.bitmap, file.c_str()), 1);
  auto ppm = pktest::Run({"bmptopnm", file});
  ASSERT_TRUE(ppm) << "bmptopnm (netpbm) is needed";
  auto rgb = pktest::ParsePNM(*ppm);
  ASSERT_TRUE(rgb);
  ASSERT_EQ(rgb->width, 5);
  ASSERT_EQ(rgb->height, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      // The parsed pixels are packed red, green, blue with the top row first, so a flipped picture
      // or swapped channels would fail here.
      const uint8_t* p = &rgb->pixels[(y * 5 + x) * 3];
      EXPECT_EQ(uint32_t(p[0] << 16 | p[1] << 8 | p[2]), Gradient(x, y)) << x << "," << y;
    }
}

// The display holds only this process's views: a capture sees them and black around them.
TEST(ScreenCapture, AreasAreClippedToTheDisplay) {
  pg::SetDisplayMode(200, 100, 32);
  HWND view = pg::CreateView(10, 10);
  // Puts the view in the bottom right corner, 10 x 10 pixels that end exactly at the display's
  // edges.
  ASSERT_TRUE(pg::SetViewScreenRect(view, {190, 90, 200, 100}));
  Painted white(10, 10);
  white.Paint([](int, int) { return 0xFFFFFFu; });
  HDC vdc = pg::GetViewDC(view);
  pg::CopyArea(vdc, 0, 0, 10, 10, white.dc, 0, 0);
  pg::ReleaseViewDC(view, vdc);

  // The expected size is the overlap with the 200 x 100 display: 200 - 180 = 20 wide and 100 - 80
  // = 20 high in the first case. A width of 0 stands for no bitmap at all.
  struct Case {
    RECT area;
    int width, height;
  } cases[] = {{{180, 80, 260, 160}, 20, 20},  // past the right and bottom edges
               {{-5, -5, 10, 10}, 10, 10},     // starting above and left of the display
               {{5, 5, 5, 50}, 0, 0},          // empty
               {{300, 0, 400, 10}, 0, 0}};     // wholly outside
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    RECT area = c.area;
    HBITMAP grab = DIBScreenRectToBitmap(&area);
    if (c.width == 0) {
      EXPECT_EQ(grab, nullptr);
      continue;
    }
    pg::BitmapDesc d;
    ASSERT_TRUE(pg::DescribeBitmap(grab, &d));
    EXPECT_EQ(d.width, c.width);
    EXPECT_EQ(d.height, c.height);
    pg::DeleteBitmap(grab);
  }

  pktest::TempDir dir;
  CRmBitmap loader;
  const std::string file = dir.Path() + "/view.bmp";
  ASSERT_EQ(loader.RBWindow2BMPFile(view, file.c_str()), 1);
  const std::vector<uint8_t> bmp = ReadAll(file);
  // The width follows the 14-byte file header and the 4-byte size field, hence offset 18.
  EXPECT_EQ(LE(bmp, 18), 10u);
  EXPECT_EQ(bmp[54], 255);  // white
  RECT empty{0, 0, 0, 0};
  EXPECT_EQ(DIBRectToDIB(&empty), nullptr);
  EXPECT_EQ(loader.RBWindow2BMPFile(nullptr, (dir.Path() + "/none.bmp").c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/none.bmp"));
  pg::DestroyView(view);
  pg::SetDisplayMode(1920, 1080, 32);
}

}  // namespace
