// Title tips: while the pointer rests on an item, its title shows in a small window beside the
// pointer. The tip appears after a delay and goes after a while, wraps long titles onto several
// lines, stays on the pointer's screen, and takes its font, colours and timing from the font file
// the world names (else the system's tooltip look). The tick updates it; the setting "TitleTips"
// turns it on and off.
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/fontrecord.h"

class CRDisplay;

// A title split into at most lineCount lines, as the tip paints it: each line holds its share of
// the text, taking up to a tenth more to end at a blank. Never reads past the text's end.
std::vector<std::string> DKSplitTipLines(std::string_view text, int lineCount);

// The tip's window: a tooltip window owned by the main window, that never takes the keyboard.
class CRTitleTip : public QWidget {
  Q_OBJECT

 public:
  enum State { kNew = 0, kHidden = 1, kShown = 2 };

  explicit CRTitleTip(QWidget* owner);

  // Everything back to the start: no text, default timing and colours, the system's look.
  void Initialise();
  // The font, colours and timing of the font file (its name set before); the system's tooltip
  // look, delay 1 and duration 5, when it cannot be read.
  bool LoadFont();
  const std::string& FontFile() const { return fontFile; }
  void SetFontFile(const std::string& name) { fontFile = name; }

  // The timing of an offered text at now (whole seconds): true when the tip is held back.
  bool HeldBack(const std::string& text, int64_t now);
  // Forgets the shown and the last text; the count starts again at now.
  void ResetTiming(int64_t now);

  // Lays the tip out for text with the pointer at a point of the screen: the window's rectangle,
  // kept on the pointer's screen. False for an empty text.
  bool LayOut(const std::string& text, QPoint pointer, QRect* rectangle);
  // Shows the tip in the rectangle (already shown: moved and painted again for the new text).
  void ShowIn(const QRect& rectangle);
  void HideTip();

  State TipState() const { return state; }
  const std::string& ShownText() const { return shownText; }
  int LineCount() const { return lineCount; }
  int LineHeight() const { return lineHeight; }
  int Delay() const { return delay; }
  int Duration() const { return duration; }
  const QFont& TipFont() const { return tipFont; }
  QColor Background() const;
  QColor TextColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void UseSystemLook();

  bool hasFont = false;
  QFont tipFont;
  std::string shownText;
  int lineCount = 1;
  int lineHeight = 10;
  LOGFONTA logicalFont{};
  uint32_t background = 0;
  uint32_t textColour = 0xFFFFFF;
  std::string lastText;
  int64_t firstSeen = 0;
  State state = kNew;
  std::string fontFile;
  int delay = 1;
  int duration = 5;
};

// The program's title tips: the on/off setting, the one tip, and the world's font file. What it
// asks of the engine and the clock goes through Sources, which tests replace.
class DKTitleTips {
 public:
  struct Sources {
    std::function<bool(int* x, int* y)> cursor;           // the stored pointer position in the view
    std::function<bool()> readyForDrawing;                // a frame has been drawn
    std::function<std::string()> fontFile;                // the world's title-tip font file
    std::function<std::string(int x, int y)> textAt;      // the title under the point
    std::function<bool()> userMoving;
    std::function<int64_t()> now;                         // whole seconds, monotonic
    // How many pictures the view has shown: what lies under a resting pointer changes only with
    // a new picture. Without it every update asks for the title.
    std::function<int()> picturesShown;
  };
  // What the engine's display state says (display: the program's, null while there is none), the
  // monotonic clock, and the view's count of pictures when given.
  using DisplaySource = std::function<const CRDisplay*()>;
  static Sources EngineSources(DisplaySource display, std::function<int()> picturesShown = {});

  explicit DKTitleTips(DisplaySource display = {}, std::function<int()> picturesShown = {});
  ~DKTitleTips();
  void SetSources(Sources replacement) { sources = std::move(replacement); }

  // At start: on unless "TitleTips" says otherwise.
  void ReadSetting();
  bool On() const { return flag == 1; }
  // The menu command: off hides the tip; on reloads the tip's font; the setting is written.
  void Toggle();
  // Whether the tick may update the tip: not while off, nor while the user walks (the tip is
  // hidden then).
  bool Gate();
  // Once per plain tick: the title under the resting pointer, shown or held back by the timing.
  // owner: the main window; view: the window the pointer position belongs to.
  void Update(QWidget* owner, QWidget* view);
  // The view lost the keyboard.
  void HideForFocusLoss();
  // At exit: hidden, deleted, forgotten.
  void Destroy();
  CRTitleTip* Tip() const { return tip.data(); }

 private:
  // The title under the pointer: asking for it picks in the world, so a pointer resting on a still
  // picture asks once, not every tick.
  std::string TitleAt(int x, int y);

  Sources sources;
  struct LookedUp {
    bool valid = false;
    int x = 0, y = 0, pictures = 0;
    std::string text;
  } lookedUp;
  unsigned int flag = 1;
  QPointer<CRTitleTip> tip;  // a child of the main window, which deletes it when it goes first
};
