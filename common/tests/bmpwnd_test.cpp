// The preview window: palette, pictures, cropping, stencils and the 3D previews (EGL, llvmpipe).
#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>
#include <unistd.h>

#include "common/bmpwnd.h"
#include "common/previewsound.h"
#include "platform/ui/harness.h"
#include "previewfiles.h"

namespace {

using previewtest::WriteBmp;

constexpr QRgb kBackground = qRgb(0xC0, 0xC0, 0xC0);  // the fog record's background

QRgb Centre(const QImage& frame) { return frame.pixel(frame.width() / 2, frame.height() / 2) & 0xFFFFFF; }

class BmpWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wnd.resize(200, 200);
    wnd.BWInitialise(nullptr);
    wnd.BWMakeTexture();
    ASSERT_EQ(wnd.BWMakeImageTools(), 1);
  }
  QImage Shot() { return wnd.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  bool Shows(const QImage& shot, QRgb colour) {
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x)
        if ((shot.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
    return false;
  }

  previewtest::App app;  // before any widget
  pktest::TempDir dir;
  CRBmpWnd wnd;
};

TEST_F(BmpWndTest, PaletteHoldsTheFixedColoursAndTheRamp) {
  EXPECT_EQ(wnd.BWGetPalette(), nullptr);
  ASSERT_EQ(wnd.BWShowImage(0), 1);
  const PALETTEENTRY* p = wnd.BWGetPalette();
  ASSERT_NE(p, nullptr);
  struct Case {
    int entry;
    uint8_t r, g, b;
  };
  for (const Case& c : {Case{0, 0, 0, 0}, {7, 192, 192, 192}, {15, 153, 153, 153}, {239, 255, 255, 255},
                        {176, 255, 255, 3}, {175, 255, 255, 0}, {112, 255, 3, 0}, {111, 255, 0, 0},
                        {48, 3, 0, 0}, {47, 0, 0, 0}, {16, 0, 0, 0}, {240, 0, 0, 119},
                        {246, 255, 251, 240}, {255, 255, 255, 255}}) {
    EXPECT_EQ(p[c.entry].red, c.r) << c.entry;
    EXPECT_EQ(p[c.entry].green, c.g) << c.entry;
    EXPECT_EQ(p[c.entry].blue, c.b) << c.entry;
  }
}

TEST_F(BmpWndTest, PictureIsCroppedOnlyWhenBothFlagsAreSet) {
  // 256 x 256 red with its rightmost 8 columns blue.
  const std::string bmp = WriteBmp(dir, "p.bmp", 256, 0xFF0000, 8, 0x0000FF);
  struct Case {
    int border, crop;
    bool blueShown;
  };
  for (const Case& c : {Case{1, 1, false}, Case{1, 0, true}, Case{0, 1, true}}) {
    ASSERT_EQ(wnd.BWMakeImageTools(), 1);
    ASSERT_EQ(wnd.BWLoadBitmap(bmp.c_str()), 1);
    wnd.BWSetBorder(c.border);
    wnd.BWSetCrop(c.crop);
    ASSERT_EQ(wnd.BWShowImage(1), 1);
    EXPECT_EQ(wnd.BWGetDIB().width(), 256);
    const QImage shot = Shot();
    EXPECT_TRUE(Shows(shot, qRgb(255, 0, 0))) << c.border << c.crop;
    EXPECT_EQ(Shows(shot, qRgb(0, 0, 255)), c.blueShown) << c.border << c.crop;
  }
}

TEST_F(BmpWndTest, GreySquareCoversTheWholeDibAfterALargePicture) {
  ASSERT_EQ(wnd.BWLoadBitmap(WriteBmp(dir, "p.bmp", 256, 0x00FF00).c_str()), 1);
  ASSERT_EQ(wnd.BWShowImage(0), 1);
  const QImage& dib = wnd.BWGetDIB();
  ASSERT_EQ(dib.width(), 256);
  for (QPoint p : {QPoint(0, 0), QPoint(200, 200), QPoint(255, 255)})
    EXPECT_EQ(dib.pixel(p) & 0xFFFFFF, 0xCCCCCCu);
  EXPECT_FALSE(Shows(Shot(), qRgb(0, 255, 0)));
}

TEST_F(BmpWndTest, IconIsNeverCroppedAndUnreadableFilesFail) {
  const std::string icon = "/usr/share/nsis/Contrib/Graphics/Icons/box-install.ico";
  if (access(icon.c_str(), R_OK) != 0) GTEST_SKIP() << "nsis-common is not installed";
  ASSERT_EQ(wnd.BWLoadIcon(icon.c_str()), 1);
  EXPECT_EQ(wnd.BWIsCropped(), 0);
  EXPECT_EQ(wnd.BWLoadBitmap(icon.c_str()), 0);
  EXPECT_EQ(wnd.BWLoadIcon((dir.Path() + "/missing.ico").c_str()), 0);
}

TEST_F(BmpWndTest, StencilLiesInsideTheSquareWhateverTheWindowSize) {
  const std::string shape = previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  ASSERT_EQ(wnd.BWDrawStencil(shape.c_str()), 1);
  const QImage& dib = wnd.BWGetDIB();
  ASSERT_EQ(dib.size(), QSize(64, 64));
  EXPECT_EQ(wnd.BWIsCropped(), 0);
  const QRgb outline = qRgb(0x00, 0x88, 0xFF);  // 0xFF8800 as blue, green, red
  int minX = 64, maxX = -1, minY = 64, maxY = -1;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const QRgb c = dib.pixel(x, y) & 0xFFFFFF;
      if (c == (outline & 0xFFFFFF)) {
        minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
      } else {
        EXPECT_EQ(c, 0xFFFFFFu) << x << "," << y;
      }
    }
  // The whole outline, away from the edges, centred and square.
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, 63);
  EXPECT_GT(minY, 0);
  EXPECT_LT(maxY, 63);
  EXPECT_GT(maxX - minX, 20);
  EXPECT_NEAR(maxX - minX, maxY - minY, 1);
  EXPECT_NEAR((minX + maxX) / 2.0, 32, 1.5);
}

TEST_F(BmpWndTest, Forbidden3DLoadsNoDriver) {
  const std::string shape = previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  wnd.BWEnable3D(0);
  EXPECT_EQ(wnd.BWRenderShape(shape.c_str()), 0);
  EXPECT_EQ(wnd.BWRenderSky(WriteBmp(dir, "s_up.bmp", 16, 0xFF).c_str()), 0);
  EXPECT_EQ(wnd.BWRenderTexture(WriteBmp(dir, "t.bmp", 16, 0xFF).c_str()), 0);
  EXPECT_EQ(wnd.BWRenderRoomFile(previewtest::WriteGroup(dir, "g.riq", "").c_str()), 0);
  EXPECT_FALSE(wnd.BWIsRendering());
  EXPECT_FALSE(previewtest::ModuleLoaded("gldriver.dll"));
}

// Nothing a preview reads may be a pipe: opening one would block the dialog for good.
TEST_F(BmpWndTest, PipesNamedLikePreviewableFilesAreRefused) {
  const auto pipe = [this](const std::string& name) {
    const std::string path = dir.Path() + "/" + name;
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
  };
  EXPECT_EQ(wnd.BWLoadBitmap(pipe("p.bmp").c_str()), 0);
  EXPECT_EQ(wnd.BWLoadIcon(pipe("i.ico").c_str()), 0);
  EXPECT_EQ(wnd.BWDrawStencil(pipe("s.rsf").c_str()), 0);
  EXPECT_EQ(wnd.BWRenderShape((dir.Path() + "/s.rsf").c_str()), 0);
  EXPECT_EQ(wnd.BWRenderTexture(pipe("t.anb").c_str()), 0);
  EXPECT_EQ(wnd.BWRenderRoomFile(pipe("g.riq").c_str()), 0);
  EXPECT_EQ(wnd.BWRenderSky(pipe("a_up.bmp").c_str()), 0);
  // A sky face is fine, but another face of its box is a pipe.
  WriteBmp(dir, "b_up.bmp", 16, 0xFF);
  pipe("b_dn.bmp");
  EXPECT_EQ(wnd.BWRenderSky((dir.Path() + "/b_up.bmp").c_str()), 0);
  CRBmpWnd::BWSetCheckFile(pipe("w.rwq").c_str());
  EXPECT_EQ(CRBmpWnd::BWCheckWorldFile(), 0);
  CRBmpWnd::BWSetCheckFile("");
  EXPECT_TRUE(common::ReadSoundList(pipe("l.rsl"), 15).empty());
}

// ---- 3D on EGL ---------------------------------------------------------------------------------

TEST_F(BmpWndTest, ShapeRendersAndTurnsBetweenTicks) {
  const std::string shape = previewtest::WriteSquareShape(dir, "sq.rsf", 2, 1);
  ASSERT_EQ(wnd.BWRenderShape(shape.c_str()), 1);
  ASSERT_TRUE(wnd.BWIsRendering());
  const QImage first = wnd.BWGetFrame();
  ASSERT_EQ(first.size(), QSize(200, 200));
  EXPECT_NE(Centre(first), kBackground & 0xFFFFFF);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(wnd.BWRenderFrame(), 1);
  EXPECT_NE(wnd.BWGetFrame(), first);
  // The window shows the frame.
  EXPECT_EQ(Shot().pixel(100, 100) & 0xFFFFFF, Centre(wnd.BWGetFrame()));
  if (getenv("TALVO_PREVIEW_PNG")) wnd.BWGetFrame().save(getenv("TALVO_PREVIEW_PNG"));
  wnd.BWStopRender();
  EXPECT_FALSE(wnd.BWIsRendering());
}

TEST_F(BmpWndTest, ModelTheDriverCannotReadLeavesTheViewEmpty) {
  const std::string model = "/usr/share/assimp/models/3DS/RotatingCube.3DS";
  if (access(model.c_str(), R_OK) != 0) GTEST_SKIP() << "assimp-testmodels is not installed";
  EXPECT_EQ(wnd.BWRenderShape(model.c_str()), 0);
  ASSERT_TRUE(wnd.BWIsRendering());
  const QImage frame = wnd.BWGetFrame();
  ASSERT_FALSE(frame.isNull());
  for (QPoint p : {QPoint(0, 0), QPoint(100, 100), QPoint(150, 60)})
    EXPECT_EQ(frame.pixel(p) & 0xFFFFFF, kBackground & 0xFFFFFF);
}

TEST_F(BmpWndTest, GroupItemWithAMissingShapeIsACube) {
  const std::string group = previewtest::WriteGroup(dir, "g.riq", dir.Path() + "/missing.rsf");
  ASSERT_EQ(wnd.BWRenderRoomFile(group.c_str()), 1);
  ASSERT_TRUE(wnd.BWIsRendering());
  EXPECT_NE(Centre(wnd.BWGetFrame()), kBackground & 0xFFFFFF);
}

TEST_F(BmpWndTest, TexturePanelRendersFromTheFirstTick) {
  ASSERT_EQ(wnd.BWRenderTexture(WriteBmp(dir, "t.bmp", 16, 0x00FF00).c_str()), 1);
  EXPECT_TRUE(wnd.BWGetFrame().isNull());  // nothing before the first tick
  ASSERT_EQ(wnd.BWRenderFrame(), 1);
  EXPECT_FALSE(wnd.BWGetFrame().isNull());
}

TEST_F(BmpWndTest, AnimationStepsOnEveryFourthFrame) {
  setenv("TALVO_USER_SETTINGS", (dir.Path() + "/none.db").c_str(), 1);  // the default delay, 3
  const std::string red = WriteBmp(dir, "red.bmp", 16, 0xFF0000), green = WriteBmp(dir, "green.bmp", 16, 0x00FF00);
  const std::string list = previewtest::WriteText(dir, "cycle.anb", red + "|1\r\n" + green + "|1\r\n");
  ASSERT_EQ(wnd.BWRenderTexture(list.c_str()), 1);
  EXPECT_EQ(wnd.BWGetAnimationDelay(), 3);
  std::vector<QRgb> centres;
  for (int i = 0; i < 16; ++i) {
    ASSERT_EQ(wnd.BWRenderFrame(), 1);
    centres.push_back(Centre(wnd.BWGetFrame()));
  }
  EXPECT_NE(centres[0], kBackground & 0xFFFFFF);
  // The picture may change only on frames 4, 8, 12 and 16, and it does change.
  int changes = 0;
  for (int i = 1; i < 16; ++i)
    if (centres[i] != centres[i - 1]) {
      ++changes;
      EXPECT_EQ((i + 1) % 4, 0) << "changed on frame " << i + 1;
    }
  EXPECT_GE(changes, 2);
  unsetenv("TALVO_USER_SETTINGS");
}

TEST_F(BmpWndTest, PaintsIntoItsPaintTarget) {
  QWidget target;
  target.resize(100, 100);
  ASSERT_EQ(wnd.BWLoadBitmap(WriteBmp(dir, "p.bmp", 32, 0x0000FF).c_str()), 1);
  wnd.BWSetPaintTarget(&target);
  ASSERT_EQ(wnd.BWShowImage(1), 1);
  const QImage shot = target.grab().toImage();
  EXPECT_EQ(shot.pixel(50, 50) & 0xFFFFFF, 0x0000FFu);
}

TEST_F(BmpWndTest, WorldCheckFollowsTheFirstRoomsWallTexture) {
  struct Case {
    std::string wall;
    int normalised;
  };
  for (const Case& c : {Case{"?TALVORWQDIR?wall.bmp", 1}, Case{"/tmp/wall.bmp", 0}}) {
    const std::string world = previewtest::WriteWorld(dir, "w" + std::to_string(c.normalised) + ".rwq", c.wall);
    CRBmpWnd::BWSetCheckFile(world.c_str());
    CRBmpWnd::BWCheckWorldFile();
    EXPECT_EQ(CRBmpWnd::BWIsNormalised(), c.normalised) << c.wall;
  }
  CRBmpWnd::BWSetCheckFile("");
}

}  // namespace
