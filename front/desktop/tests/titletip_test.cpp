// Title tips: how a title is split into lines, the timing on a test clock, the layout on the
// pointer's screen, the setting, the font file, and a tip of the running desktop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "corekit/profilefile.h"
#include "corekit/registry.h"
#include "engine.h"
#include "support/desktopscratch.h"
#include "support/testdesktop.h"
#include "talvoview.h"
#include "titletip.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/pointer.h"
#include "worldhost/sector.h"

namespace fs = std::filesystem;

namespace {

TEST(TipLines, SplitWithinTheText) {
  const std::string x38(38, 'x');
  const struct {
    std::string text;
    int lines;
    std::vector<std::string> expected;
  } cases[] = {
      {"", 1, {}},
      {"Lamp", 1, {"Lamp"}},
      // Three lines of 24 characters: 12 a line less a tenth; no blank within the slack.
      {"aaaa bbbb cccc dddd eeee", 3, {"aaaa bbbb c", "ccc dddd ee", "ee"}},
      // A blank two characters on: the line takes it and ends there.
      {x38 + " y", 2, {x38 + " ", "y"}},
      // More lines than the text fills: the split stops at the text's end.
      {"abcdefghij", 4, {"abc", "def", "ghi", "j"}},
      {"ab", 6, {"a", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DKSplitTipLines(c.text, c.lines), c.expected);
  }
}

// Title tips over a window of their own, fed from the test: the pointer, the title under it, the
// world's font file, whether the user walks, and the clock.
class Tips : public ::testing::Test {
 protected:
  void SetUp() override {
    owner.resize(400, 300);
    owner.show();
    sources.cursor = [this](int* x, int* y) {
      *x = pointer.x();
      *y = pointer.y();
      return true;
    };
    sources.readyForDrawing = [] { return true; };
    sources.fontFile = [this] { return fontFile; };
    sources.textAt = [this](int, int) {
      ++asked;
      return text;
    };
    sources.userMoving = [this] { return moving; };
    sources.now = [this] { return now; };
    tips.SetSources(sources);
    tips.ReadSetting();
  }

  // One tick as the desktop runs it.
  void Tick() {
    if (tips.Gate()) tips.Update(&owner, nullptr);
  }
  bool Shown() const { return tips.Tip() && tips.Tip()->isVisible(); }
  QRect Area() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

  QWidget owner;
  DKTitleTips tips;
  DKTitleTips::Sources sources;
  QPoint pointer{100, 100};
  std::string text;
  std::string fontFile;
  bool moving = false;
  int64_t now = 1000;
  int asked = 0;
};

// The tip shows one second after the pointer came to rest and goes after five; another title
// starts the count again.
TEST_F(Tips, ShowAfterTheDelayAndGoAfterTheDuration) {
  const struct {
    int64_t at;
    const char* text;
    bool shown;
  } steps[] = {
      {1000, "Lamp", false}, {1001, "Lamp", true}, {1005, "Lamp", true}, {1006, "Lamp", false},
      {1006, "Desk", false}, {1007, "Desk", true}, {1007, "", false},    {1008, "Desk", false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.at) + " " + step.text);
    now = step.at;
    text = step.text;
    Tick();
    EXPECT_EQ(Shown(), step.shown);
    if (step.shown) EXPECT_EQ(tips.Tip()->ShownText(), step.text);
  }
}

// Asking for the title under the pointer picks in the world: a pointer resting on a still picture
// asks once, and again only when it moves or the view shows a new picture.
TEST_F(Tips, ARestingPointerOverAStillPictureAsksOnce) {
  int pictures = 7;
  sources.picturesShown = [&pictures] { return pictures; };
  tips.SetSources(sources);
  text = "Lamp";
  const struct {
    const char* step;
    std::function<void()> make;
    int asks;
  } steps[] = {
      {"the pointer comes to rest", [] {}, 1},
      {"ticks go by", [] {}, 0},
      {"the pointer moves", [this] { pointer += QPoint(3, 0); }, 1},
      {"the view shows a new picture", [&pictures] { ++pictures; }, 1},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.make();
    const int before = asked;
    for (int i = 0; i < 5; ++i) Tick();
    EXPECT_EQ(asked - before, s.asks);
  }
  now += 1;  // the timing goes on all the same
  Tick();
  EXPECT_TRUE(Shown());
}

// A font file gives the tip its font, colours and timing; delay 0 shows a title at once.
TEST_F(Tips, AFontFileSetsFontColoursAndTiming) {
  fontFile = (dktest::FreshFolder("tipfont") / "tips.rff").string();
  LOGFONTA font{};
  font.lfHeight = -18;
  font.lfWeight = FW_BOLD;
  ASSERT_EQ(RUSaveFontFile(fontFile.c_str(), &font, 0x0000FF, 0x00FF00, 0, 3), 1);
  text = "Lamp";
  Tick();
  ASSERT_TRUE(Shown());
  CRTitleTip& tip = *tips.Tip();
  EXPECT_EQ(tip.Delay(), 0);
  EXPECT_EQ(tip.Duration(), 3);
  EXPECT_EQ(tip.TextColour(), QColor(255, 0, 0));
  EXPECT_EQ(tip.Background(), QColor(0, 255, 0));
  const QImage painted = tip.grab().toImage();
  EXPECT_EQ(painted.pixelColor(painted.width() - 3, painted.height() / 2), QColor(0, 255, 0));
  EXPECT_EQ(painted.pixelColor(0, 0), QColor(255, 0, 0));  // the frame
  EXPECT_EQ(tip.TipFont().pixelSize(), 18);
  EXPECT_EQ(tip.TipFont().weight(), QFont::Bold);
  now += 4;
  Tick();
  EXPECT_FALSE(Shown());  // after three seconds
}

// A title wider than half the screen: half a screen wide, (width / half) + 2 lines high.
TEST_F(Tips, AWideTitleWrapsOntoLines) {
  fontFile = (dktest::FreshFolder("widefont") / "tips.rff").string();
  LOGFONTA font{};
  font.lfHeight = -14;
  ASSERT_EQ(RUSaveFontFile(fontFile.c_str(), &font, 0, 0xFFFFFF, 0, 5), 1);
  text.clear();
  for (int word = 0; text.size() < 200; ++word) text += "Quarterly" + std::to_string(word) + " ";
  text.resize(200);
  Tick();
  ASSERT_TRUE(Shown());
  const CRTitleTip& tip = *tips.Tip();
  const int half = Area().width() / 2;
  const int width = QFontMetrics(tip.TipFont()).horizontalAdvance(QString::fromStdString(text)) + 8;
  ASSERT_GT(width, half);
  EXPECT_EQ(tip.width(), half);
  EXPECT_EQ(tip.LineCount(), width / half + 2);
  EXPECT_EQ(tip.height(), tip.LineCount() * tip.LineHeight());
}

// Near the bottom right corner the tip ends at the screen's right edge, above the pointer.
TEST_F(Tips, NearTheCornerTheTipStaysOnTheScreen) {
  const QRect area = Area();
  pointer = QPoint(area.right() - 5, area.bottom() - 5);
  text = "Quarterly report";
  Tick();
  now += 1;
  Tick();
  ASSERT_TRUE(Shown());
  const QRect placed = tips.Tip()->geometry();
  EXPECT_EQ(placed.right(), area.right());
  EXPECT_EQ(placed.bottom() + 1, pointer.y());
  // In the open, 20 pixels below the pointer.
  pointer = QPoint(area.left() + 10, area.top() + 10);
  text = "Lamp";
  Tick();
  now += 1;
  Tick();
  EXPECT_EQ(tips.Tip()->geometry().topLeft(), pointer + QPoint(0, 20));
}

// Turned off while a tip shows: hidden at once, hidden afterwards, and the setting written. The
// user walking hides the tip without asking for the title.
TEST_F(Tips, OffAndWalkingHideTheTip) {
  text = "Lamp";
  Tick();
  now += 1;
  Tick();
  ASSERT_TRUE(Shown());
  moving = true;
  asked = 0;
  Tick();
  EXPECT_FALSE(Shown());
  EXPECT_EQ(asked, 0);
  moving = false;

  text = "Desk";
  Tick();
  now += 1;
  Tick();
  ASSERT_TRUE(Shown());
  tips.Toggle();
  EXPECT_FALSE(Shown());
  unsigned int stored = 1;
  EXPECT_TRUE(RUGetRegTitleTips(&stored) && stored == 0);
  now += 1;
  Tick();
  EXPECT_FALSE(Shown());
  tips.Toggle();
  EXPECT_TRUE(RUGetRegTitleTips(&stored) && stored == 1);
}

// The tip is a tooltip window of the main window that never takes the keyboard.
TEST_F(Tips, TheTipNeverTakesTheFocus) {
  QWidget* field = new QWidget(&owner);
  field->setFocusPolicy(Qt::StrongFocus);
  owner.activateWindow();
  field->setFocus();
  text = "Lamp";
  Tick();
  now += 1;
  Tick();
  ASSERT_TRUE(Shown());
  const CRTitleTip& tip = *tips.Tip();
  EXPECT_EQ(tip.parentWidget(), &owner);
  EXPECT_EQ(tip.windowType(), Qt::ToolTip);
  EXPECT_TRUE(tip.windowFlags() & Qt::WindowDoesNotAcceptFocus);
  EXPECT_EQ(tip.focusPolicy(), Qt::NoFocus);
  EXPECT_FALSE(tip.hasFocus());
}

// A short title shown straight after a long one looks exactly like a tip shown afresh.
TEST_F(Tips, AShortTitleAfterALongOneLooksLikeANewTip) {
  fontFile = (dktest::FreshFolder("shortfont") / "tips.rff").string();
  LOGFONTA font{};
  font.lfHeight = -14;
  ASSERT_EQ(RUSaveFontFile(fontFile.c_str(), &font, 0x000000, 0xFFFFFF, 0, 5), 1);
  text = std::string(200, 'W');
  for (size_t i = 9; i < text.size(); i += 10) text[i] = ' ';
  Tick();
  ASSERT_TRUE(Shown());
  ASSERT_GT(tips.Tip()->LineCount(), 1);
  text = "Lamp";
  Tick();
  ASSERT_TRUE(Shown());
  const QRect after = tips.Tip()->geometry();
  const QImage afterImage = tips.Tip()->grab().toImage();

  DKTitleTips fresh;
  DKTitleTips::Sources sources = DKTitleTips::EngineSources(nullptr);
  sources.cursor = [this](int* x, int* y) {
    *x = pointer.x();
    *y = pointer.y();
    return true;
  };
  sources.readyForDrawing = [] { return true; };
  sources.fontFile = [this] { return fontFile; };
  sources.textAt = [](int, int) { return std::string("Lamp"); };
  sources.userMoving = [] { return false; };
  sources.now = [this] { return now; };
  fresh.SetSources(sources);
  fresh.Update(&owner, nullptr);
  ASSERT_TRUE(fresh.Tip() && fresh.Tip()->isVisible());
  EXPECT_EQ(fresh.Tip()->geometry(), after);
  EXPECT_EQ(fresh.Tip()->LineCount(), 1);
  EXPECT_EQ(fresh.Tip()->grab().toImage(), afterImage);
}

// In the running desktop: the pointer resting on an item shows its title, from the engine.
TEST(RunningTips, ThePointerOnAnItemShowsItsTitle) {
  RUSetRegTitleTips(1);
  dktest::Desktop desktop;
  ASSERT_TRUE(desktop.started);
  CTalvoView* view = desktop.app.View();
  desktop.app.SetViewFocus(true);
  RAPOnSetFocus();  // as the view's focus gained: the display is active
  desktop.app.Display()->RDSetDesignMode(1);  // the room's walls have titles too
  desktop.Ticks(2);
  // A point of the view where the engine has a title.
  int x = -1, y = -1;
  std::string title;
  for (int py = 8; py < view->height() && title.empty(); py += 8)
    for (int px = 8; px < view->width() && title.empty(); px += 8) {
      char text[261] = "";
      RAPGetTextForScreen(px, py, text, 260);
      if (*text) {
        title = text;
        x = px;
        y = py;
      }
    }
  ASSERT_FALSE(title.empty()) << "no item with a title in the view";
  int64_t now = 50;
  DKTitleTips::Sources sources = DKTitleTips::EngineSources([&desktop] { return desktop.app.Display(); });
  sources.now = [&now] { return now; };
  desktop.app.TitleTips().SetSources(sources);
  RAPOnChangeCursorLocation(0, x, y);
  desktop.Ticks(1);
  now += 1;
  desktop.Ticks(1);
  CRTitleTip* tip = desktop.app.TitleTips().Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->isVisible());
  EXPECT_EQ(tip->ShownText(), title);
  EXPECT_EQ(tip->geometry().topLeft(), view->mapToGlobal(QPoint(x, y)) + QPoint(0, 20));
  // Losing the keyboard hides it.
  desktop.app.TitleTips().HideForFocusLoss();
  EXPECT_FALSE(tip->isVisible());
}

}  // namespace
