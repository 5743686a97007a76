/*
 * Checks what a splash screen paints by replacing the GUI hooks with functions that append one
 * text line per drawing call to a shared log, so no display is needed. A test changes the
 * fixture's splash through its setters and usually calls Paint, which empties the log, runs
 * SPPaint and hands back the lines in drawing order for comparison. Globals play the surroundings:
 * whether a canvas opens, whether a painting is due and which colours the system reports. SetUp
 * restores them before each test, so a test may change them freely.
 */
#include "corekit/splash.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A headless painter that writes down what was painted.
struct RUCanvasLog {
  std::vector<std::string> ops;
};
RUCanvasLog g_log;
// The log prints colours in decimal, so these defaults show up in the expected lines as 16777215
// for the text and bar and 8421376 for the background.
uint32_t g_highlightText = 0xFFFFFF, g_background = 0x808000;
bool g_windowOpens = true;
bool g_paintDue = true;

std::string Rect(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The handle is only the log's address under another type. None of the hooks here looks through
// it, so it merely has to be non-null; null plays a window that gives no canvas.
RUCanvas* OpenWindow(void* window) { return g_windowOpens ? reinterpret_cast<RUCanvas*>(&g_log) : nullptr; }
void Close(RUCanvas*) { g_log.ops.push_back("close"); }
int WindowRect(void*, RECT* out) {
  *out = RECT{0, 0, 640, 480};
  return 1;
}
uint32_t Colour(int element) { return element == RU_COLOR_HIGHLIGHTTEXT ? g_highlightText : g_background; }
void Fill(RUCanvas*, const RECT& r, uint32_t c) { g_log.ops.push_back("fill " + Rect(r) + " " + std::to_string(c)); }
void Edge(RUCanvas*, const RECT& r) { g_log.ops.push_back("edge " + Rect(r)); }
int PaintDue(void*) { return g_paintDue ? 1 : 0; }
// A font adds a suffix to the line, so the exact comparisons below also establish that those texts
// are drawn without one.
void Text(RUCanvas*, int x, int y, const char* t, uint32_t c, const LOGFONTA* font) {
  g_log.ops.push_back("text " + std::to_string(x) + "," + std::to_string(y) + " " + t + " " + std::to_string(c) +
                      (font ? " font" : ""));
}

class SplashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static storage keeps the table valid after SetUp returns, while the tests are still painting
    // through it.
    static const RUGuiHooks hooks = {.openWindowCanvas = OpenWindow,
                                     .closeCanvas = Close,
                                     .windowRect = WindowRect,
                                     .systemColour = Colour,
                                     .fillRect = Fill,
                                     .drawSunkenEdge = Edge,
                                     .drawText = Text,
                                     .windowPaintDue = PaintDue};
    RUSetGuiHooks(&hooks);
    g_log.ops.clear();
    g_highlightText = 0xFFFFFF;
    g_background = 0x808000;
    g_windowOpens = true;
    g_paintDue = true;
    splash.SPInitialise();
    // Any non-null address serves as the window, because the hooks ignore the value.
    splash.SPSetHwnd(&splash);
    splash.SPEnable(1);
  }
  void TearDown() override { RUSetGuiHooks(nullptr); }
  // Clearing first means the result holds this painting alone. An empty result therefore means
  // that SPPaint succeeded but drew nothing, not even a close.
  std::vector<std::string> Paint() {
    g_log.ops.clear();
    EXPECT_EQ(splash.SPPaint(), 1);
    return g_log.ops;
  }
  CRSplash splash;
};

using Ops = std::vector<std::string>;

TEST_F(SplashTest, DisabledPaintsNothing) {
  splash.SPEnable(0);
  // Being disabled counts as success, with or without a canvas from the caller, unlike the missing
  // canvas in NoWindowNoCanvas, which gives 0.
  EXPECT_EQ(splash.SPPaint(), 1);
  EXPECT_EQ(splash.SPPaint(reinterpret_cast<RUCanvas*>(&g_log)), 1);
  EXPECT_TRUE(g_log.ops.empty());
}

TEST_F(SplashTest, WholeWindowWithTextsAndBar) {
  splash.SPSetText("Loading");
  splash.SPSetComment("world.rwq");
  splash.SPSetProgress(50);
  // The bar is 200 pixels wide when full, so 50 of 100 ends at 200 + 100 = 300. Its sunken edge
  // lies 4 pixels outside the full area of 200,125 to 400,145.
  EXPECT_EQ(Paint(), (Ops{"fill 0,0,640,480 8421376", "text 200,100 Loading 16777215",
                          "edge 196,121,404,149", "fill 200,125,300,145 16777215",
                          "text 200,150 world.rwq 16777215", "close"}));
}

TEST_F(SplashTest, BarWidth) {
  splash.SPSetDisplayMode(1);
  // The right end is 200 plus two pixels per whole percent: 1 of 3 is cut to 33 percent and ends
  // at 266, the same as 33 of 100. Nothing is clamped, so 150 runs on to 500 and -5 ends left of
  // the start at 190. A maximum of 0 must not divide by zero; the expected 1000000 pixels equal 5
  // / 0.001 * 100 * 2.
  struct Case {
    int progress, maximum;
    const char* bar;
  } cases[] = {{33, 100, "fill 200,125,266,145"}, {1, 3, "fill 200,125,266,145"},
               {150, 100, "fill 200,125,500,145"}, {-5, 100, "fill 200,125,190,145"},
               {5, 0, "fill 200,125,1000200,145"}};
  for (const Case& c : cases) {
    splash.SPSetProgress(c.progress);
    splash.SPSetMax(c.maximum);
    Ops ops = Paint();
    ASSERT_EQ(ops.size(), 5u);
    EXPECT_EQ(ops[0], "edge 188,96,416,174");
    // Cuts off the last word, the colour, so that only the rectangle is compared.
    EXPECT_EQ(ops[3].substr(0, ops[3].rfind(' ')), c.bar) << c.progress << "/" << c.maximum;
  }
}

TEST_F(SplashTest, IncrementWrapsAndShowsTheBar) {
  splash.SPSetProgress(100);
  // A step from the full 100 goes back to 0, which still draws a bar, only with no width.
  splash.SPIncrementProgress();
  splash.SPSetDisplayMode(1);
  Ops ops = Paint();
  EXPECT_EQ(ops[3], "fill 200,125,200,145 16777215");
  // Exactly -1 hides the bar, together with its edge; -5 in BarWidth still draws one. A step from
  // -1 leads to 0 and brings the bar back.
  splash.SPSetProgress(-1);
  EXPECT_EQ(Paint().size(), 3u);  // edge, box, close: no bar
  splash.SPIncrementProgress();
  EXPECT_EQ(Paint().size(), 5u);
}

// While the window has just shown a painting, a step of the bar and its comment wait for a later
// call; anything else paints at once, and the painting that follows shows every step taken.
TEST_F(SplashTest, ProgressStepsWaitForTheScreensNextRefresh) {
  splash.SPSetDisplayMode(1);
  splash.SPSetProgress(0);
  EXPECT_EQ(Paint().size(), 5u);
  g_paintDue = false;
  splash.SPIncrementProgress();
  splash.SPSetComment("[1 items]");
  EXPECT_TRUE(Paint().empty());
  splash.SPIncrementProgress();
  splash.SPSetComment("[2 items]");
  EXPECT_TRUE(Paint().empty());
  g_paintDue = true;
  Ops ops = Paint();
  ASSERT_EQ(ops.size(), 6u);
  // Two steps from 0 make 2 percent, hence 4 pixels: neither step was lost while painting was held
  // back.
  EXPECT_EQ(ops[3], "fill 200,125,204,145 16777215");
  EXPECT_EQ(ops[4], "text 200,150 [2 items] 16777215");
  g_paintDue = false;
  // Several of these set the value that is already there, such as mode 1 or the same window, and
  // must still force a painting. The second Paint shows that one painting uses up the request.
  struct Change {
    const char* what;
    std::function<void()> make;
  } changes[] = {{"text", [&] { splash.SPSetText("Sky"); }},
                 {"extra", [&] { splash.SPSetExtra("Sky"); }},
                 {"progress set", [&] { splash.SPSetProgress(7); }},
                 {"maximum", [&] { splash.SPSetMax(50); }},
                 {"mode", [&] { splash.SPSetDisplayMode(1); }},
                 {"window", [&] { splash.SPSetHwnd(&splash); }},
                 {"enabled", [&] { splash.SPEnable(1); }}};
  for (const Change& change : changes) {
    change.make();
    EXPECT_FALSE(Paint().empty()) << change.what;
    EXPECT_TRUE(Paint().empty()) << change.what;  // nothing new since
  }
}

TEST_F(SplashTest, SmallBoxModes) {
  splash.SPSetText("Main");
  splash.SPSetExtra("Extra");
  splash.SPSetDisplayMode(2);
  EXPECT_EQ(Paint(), (Ops{"edge 188,196,416,224", "fill 192,200,412,220 8421376",
                          "text 200,200 Extra 16777215", "close"}));
  // An empty text leaves out its drawing call altogether instead of drawing an empty string.
  splash.SPSetExtra("");
  EXPECT_EQ(Paint(), (Ops{"edge 188,196,416,224", "fill 192,200,412,220 8421376", "close"}));
  splash.SPSetDisplayMode(3);  // the small box, with the lines of mode 1
  splash.SPSetExtra("Extra");
  EXPECT_EQ(Paint(), (Ops{"edge 188,196,416,224", "fill 192,200,412,220 8421376",
                          "text 200,100 Main 16777215", "close"}));
}

TEST_F(SplashTest, EqualColoursInvertTheText) {
  // With both colours 0 the text would be invisible, so its bits are flipped: ~0 is 4294967295.
  g_highlightText = g_background = 0;
  splash.SPSetText("x");
  Ops ops = Paint();
  EXPECT_EQ(ops[1], "text 200,100 x 4294967295");
}

TEST_F(SplashTest, NoWindowNoCanvas) {
  g_windowOpens = false;
  EXPECT_EQ(splash.SPPaint(), 0);
  EXPECT_EQ(splash.SPPaint(nullptr), 0);
  RUSetGuiHooks(nullptr);  // a program without a GUI module paints nothing
  EXPECT_EQ(splash.SPPaint(), 0);
}

}  // namespace
