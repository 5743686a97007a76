/*
 * Shows the title of what lies under the pointer in a small tip window, after a delay and for a
 * limited time. DKTitleTips::Update is one step of this and has to be called repeatedly: it takes
 * the pointer's place and the title from a table of callable sources, asks CRTitleTip whether the
 * title is due, and then has it laid out and shown. The text last laid out stays in the tip, which
 * is how a later step knows that nothing changed. The window is made at the first step that has an
 * owner and a display ready for drawing, and Destroy deletes it.
 */
#include "titletip.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScreen>
#include <QToolTip>
#include <algorithm>
#include <chrono>

#include "corekit/limits.h"
#include "corekit/profilefile.h"
#include "corekit/qtfont.h"
#include "corekit/registry.h"
#include "platform/ui/qtcolour.h"
#include "worldhost/display.h"
#include "worldhost/itemcalls.h"
#include "worldhost/pointer.h"
#include "worldhost/tick.h"

namespace {

constexpr int kDefaultDelay = 1;     // seconds before a title shows
constexpr int kDefaultDuration = 5;  // seconds after which it goes
constexpr int kPadWidth = 8;         // the text's margins, left and right together
constexpr int kPadHeight = 6;
constexpr int kTextLeft = 4;
constexpr int kTextTop = 3;
constexpr int kBelowPointer = 20;    // the tip's distance below the pointer
constexpr int kOneLineSlack = 3;

}  // namespace

std::vector<std::string> DKSplitTipLines(std::string_view text, int lineCount) {
  std::vector<std::string> lines;
  const size_t length = text.size();
  if (lineCount < 1 || length == 0) return lines;
  size_t chars = length;
  size_t slack = kOneLineSlack;
  if (lineCount > 1) {
    chars = length / static_cast<size_t>(lineCount - 1);
    slack = chars / 10;
    chars -= slack;
  }
  chars = std::max<size_t>(chars, 1);  // every line takes something
  size_t start = 0;
  for (int line = 0; line < lineCount && start < length; ++line) {
    size_t take = chars;
    const size_t from = start + chars;
    if (from < length) {
      const size_t blank = text.find(' ', from);
      const size_t off = blank == std::string_view::npos ? 0 : blank - from;
      // A blank exactly at the cut (off 0) is left to start the next line, and one beyond the
      // slack is ignored, so the word is cut.
      if (off >= 1 && off <= slack) take = chars + off + 1;
    }
    take = std::min(take, length - start);
    lines.emplace_back(text.substr(start, take));
    start += take;
  }
  return lines;
}

// ---------------------------------------------------------------------------- the tip's window

CRTitleTip::CRTitleTip(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  setObjectName(QStringLiteral("TitleTip"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(0, 0, 0, 0);
}

void CRTitleTip::Initialise() {
  hasFont = false;
  shownText.clear();
  lineCount = 1;
  lineHeight = 10;
  lastText.clear();
  firstSeen = 0;
  background = 0;
  textColour = 0xFFFFFF;
  fontFile.clear();
  LoadFont();
  ResetTiming(0);
  // Neither shown nor hidden yet, so the first HideTip and the first ShowIn both act.
  state = kNew;
  delay = kDefaultDelay;
  duration = kDefaultDuration;
}

void CRTitleTip::UseSystemLook() {
  delay = kDefaultDelay;
  duration = kDefaultDuration;
  tipFont = QToolTip::font();
  const QPalette palette = QToolTip::palette();
  background = platform::ui::ToColorRef(palette.color(QPalette::ToolTipBase));
  textColour = platform::ui::ToColorRef(palette.color(QPalette::ToolTipText));
  hasFont = true;
}

bool CRTitleTip::LoadFont() {
  int32_t first = 0, second = 0;
  if (!fontFile.empty() &&
      RULoadFontFile(fontFile.c_str(), &logicalFont, &textColour, &background, &first, &second)) {
    delay = first;
    duration = second;
    tipFont = platform::ui::ToQFont(&logicalFont);
    hasFont = true;
  } else {
    // Both colours and both times are set again here, whatever a failed load left in them, so
    // hasFont is true on either path.
    UseSystemLook();
  }
  update();
  return hasFont;
}

QColor CRTitleTip::Background() const { return platform::ui::ToQColor(background); }
QColor CRTitleTip::TextColour() const { return platform::ui::ToQColor(textColour); }

// True while the title must stay hidden. A new title starts the clock and is held back unless the
// delay is 0 or less. With a delay of 1 and a duration of 5, the same title may show while 1 to 5
// seconds are counted and is held back from 6 on, until another title restarts the clock.
bool CRTitleTip::HeldBack(const std::string& text, int64_t now) {
  if (text != lastText) {
    // Has to come before lastText is set, because it clears it; clearing shownText makes Update
    // lay the new title out.
    ResetTiming(now);
    lastText = text;
    return delay > 0;
  }
  const int64_t rested = now - firstSeen;
  return rested < delay || rested > duration;
}

void CRTitleTip::ResetTiming(int64_t now) {
  shownText.clear();
  lastText.clear();
  firstSeen = now;
}

bool CRTitleTip::LayOut(const std::string& text, QPoint pointer, QRect* rectangle) {
  if (text.empty()) return false;
  shownText = text;
  const QFontMetrics metrics(tipFont);
  const int cx = metrics.horizontalAdvance(QString::fromStdString(text));
  const int cy = metrics.height();
  QRect rect(0, 0, cx + kPadWidth, cy + kPadHeight);

  const QScreen* screen = QGuiApplication::screenAt(pointer);
  if (!screen) screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
  const int half = std::max(1, area.width() / 2);
  lineHeight = cy + kPadHeight;
  if (cx + kPadWidth > half) {
    // For an area 1920 wide, half is 960; a text needing 1008 gets 1008 / 960 + 2 = 3 lines.
    // DKSplitTipLines divides by one line less, so the last one takes up what the early cuts leave
    // over.
    lineCount = (cx + kPadWidth) / half + 2;
    rect.setSize(QSize(half, lineHeight * lineCount));
  } else {
    lineCount = 1;
  }

  rect.moveTo(pointer.x(), pointer.y() + kBelowPointer);
  // On the pointer's screen: pushed left and right into it, and above the pointer at the bottom.
  const int areaRight = area.x() + area.width();
  const int areaBottom = area.y() + area.height();
  // The left edge is corrected after the right one, so it wins if both cannot be kept; the top
  // likewise wins over the bottom.
  if (rect.x() + rect.width() > areaRight) rect.translate(areaRight - (rect.x() + rect.width()), 0);
  if (rect.x() < area.x()) rect.moveLeft(area.x());
  // Undoes the drop below the pointer as well, so the tip's lower edge meets the pointer: with the
  // pointer at 1070 and a height of 22 in an area ending at 1080, the top goes from 1090 to 1048.
  if (rect.y() + rect.height() > areaBottom) rect.translate(0, -(rect.height() + kBelowPointer));
  if (rect.y() < area.y()) rect.moveTop(area.y());
  *rectangle = rect;
  return true;
}

void CRTitleTip::ShowIn(const QRect& rectangle) {
  update();
  // Shown already with another title: the window takes the new title's place and size, so that
  // it looks exactly like a tip shown afresh.
  if (geometry() != rectangle) setGeometry(rectangle);
  if (state == kShown) return;
  show();
  raise();
  state = kShown;
}

void CRTitleTip::HideTip() {
  if (state == kHidden) return;
  hide();
  update();
  state = kHidden;
}

void CRTitleTip::paintEvent(QPaintEvent*) {
  if (!parentWidget() || shownText.empty() || !hasFont) return;
  QPainter painter(this);
  painter.setFont(tipFont);
  painter.fillRect(rect(), Background());
  painter.setBackgroundMode(Qt::TransparentMode);
  painter.setPen(TextColour());
  // drawText takes the baseline, so the ascent is added to each line's top.
  const int ascent = QFontMetrics(tipFont).ascent();
  const std::vector<std::string> lines = DKSplitTipLines(shownText, lineCount);
  for (size_t i = 0; i < lines.size(); ++i)
    painter.drawText(QPoint(kTextLeft, static_cast<int>(i) * lineHeight + kTextTop + ascent),
                     QString::fromStdString(lines[i]));
  // The frame in the text's colour.
  painter.setBrush(Qt::NoBrush);
  // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so without the
  // adjustment its right and bottom sides would fall outside the window.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---------------------------------------------------------------------------- the program's tips

DKTitleTips::Sources DKTitleTips::EngineSources(DisplaySource source, std::function<int()> picturesShown) {
  // The source is asked anew at each call, so no display pointer is kept between calls; a null
  // display makes the cursor and drawing checks fail, and Update then returns early.
  auto display = [source = std::move(source)]() -> const CRDisplay* { return source ? source() : nullptr; };
  Sources engine;
  engine.cursor = [display](int* x, int* y) {
    const CRDisplay* d = display();
    return d && d->RDRetrieveCurrentCursorLoc(x, y) != 0;
  };
  engine.readyForDrawing = [display] {
    const CRDisplay* d = display();
    return d && d->RDIsReadyForDrawing() != 0;
  };
  engine.fontFile = [] {
    char name[RU_MAX_PATH + 1] = "";
    if (!RAPGetTitleTipFontFile(name, sizeof name)) return std::string();
    return std::string(name);
  };
  engine.textAt = [](int x, int y) {
    char text[RU_MAX_PATH + 1] = "";
    RAPGetTextForScreen(x, y, text, RU_MAX_PATH);
    return std::string(text);
  };
  engine.userMoving = [] { return RAPIsUserMoving() != 0; };
  engine.now = [] {
    using namespace std::chrono;
    // A steady clock, so setting the system's time neither shows nor hides a title early.
    return static_cast<int64_t>(duration_cast<seconds>(steady_clock::now().time_since_epoch()).count());
  };
  engine.picturesShown = std::move(picturesShown);
  return engine;
}

DKTitleTips::DKTitleTips(DisplaySource display, std::function<int()> picturesShown)
    : sources(EngineSources(std::move(display), std::move(picturesShown))) {}

DKTitleTips::~DKTitleTips() { Destroy(); }

void DKTitleTips::ReadSetting() {
  flag = 1;
  unsigned int stored = 0;
  if (RUGetRegTitleTips(&stored)) flag = stored;
}

void DKTitleTips::Toggle() {
  // Any stored value other than 1 counts as off, here as in Gate and Update, so toggling it turns
  // the tips on.
  if (flag == 1) {
    if (tip) tip->HideTip();
    flag = 0;
  } else {
    flag = 1;
    // Update reloads only when the file's name changes; this also picks up a file changed under
    // the same name.
    if (tip) tip->LoadFont();
  }
  RUSetRegTitleTips(flag);
}

bool DKTitleTips::Gate() {
  if (flag != 1) return false;
  if (!sources.userMoving()) return true;
  if (tip) tip->HideTip();
  return false;
}

void DKTitleTips::Update(QWidget* owner, QWidget* view) {
  if (flag != 1 || !owner) return;
  int x = 0, y = 0;
  if (!sources.cursor(&x, &y) || !sources.readyForDrawing()) return;
  const std::string fontFile = sources.fontFile();
  if (!tip) {
    // Qt deletes a child widget with its parent, so the tip cannot outlive this owner.
    tip = new CRTitleTip(owner);
    tip->Initialise();  // no font file yet: the system's look
  }
  if (fontFile != tip->FontFile()) {
    tip->SetFontFile(fontFile);
    tip->LoadFont();
  }

  const std::string text = TitleAt(x, y);
  const int64_t now = sources.now();
  if (text.empty()) {
    tip->HideTip();
    // Forgets the last title, so that coming back to the same item waits the full delay again.
    tip->ResetTiming(now);
    return;
  }
  if (tip->HeldBack(text, now)) {
    tip->HideTip();
    return;
  }
  // Already laid out: the tip stays where it first appeared while the pointer moves within the
  // same item.
  if (tip->ShownText() == text) return;
  const QPoint pointer = view ? view->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  QRect rectangle;
  if (!tip->LayOut(text, pointer, &rectangle)) return;
  tip->ShowIn(rectangle);
}

// Asks the engine again only when the pointer moved or another picture was shown since the last
// lookup; a title that changes without either is seen later. Without a picture counter, it asks at
// each call.
std::string DKTitleTips::TitleAt(int x, int y) {
  if (!sources.picturesShown) return sources.textAt(x, y);
  const int pictures = sources.picturesShown();
  if (!lookedUp.valid || lookedUp.x != x || lookedUp.y != y || lookedUp.pictures != pictures)
    lookedUp = {true, x, y, pictures, sources.textAt(x, y)};
  return lookedUp.text;
}

void DKTitleTips::HideForFocusLoss() {
  if (flag == 1 && tip) tip->HideTip();
}

void DKTitleTips::Destroy() {
  if (!tip) return;
  tip->HideTip();
  delete tip.data();
  tip = nullptr;
}
