// The keyboard tab: key names, binding the next key pressed, and the checks before the table is
// stored.
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "actions.h"
#include "fixture.h"

using namespace platform::ui;

namespace controlprefs::test {
namespace {

TEST(KeyNames, ComeFromTheTableOrTheUnshiftedCharacter) {
  const struct {
    int key;
    const char* name;
  } cases[] = {
      {13, "Return"},   {9, "Tab"},        {32, "Space"},   {38, "Up"},       {112, "F1"},
      {121, "F10"},     {122, "F11"},      {123, "F12"},
      {65, "a"},        {90, "z"},         {48, "0"},       {186, ";"},       {187, "="},
      {192, "`"},       {222, "'"},        {124, kCannotUse}, {0, kCannotUse}, {255, kCannotUse},
      // Keys show the names printed on them.
      {33, "Page Up"},  {34, "Page Down"}, {8, "Backspace"}, {20, "Caps Lock"}, {44, "Print Screen"},
      // The keypad's keys say so: its + and - move up and down by default.
      {100, "Keypad 4"}, {107, "Keypad +"}, {109, "Keypad -"}, {106, "Keypad *"}, {111, "Keypad /"},
      {110, "Keypad ."},
      {321, kCannotUse}, {444, kCannotUse}, {-1, kCannotUse},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << c.key;
  // The twelfth function key's name is its own: no other key shows it.
  for (int key = 1; key <= 254; ++key)
    if (key != 123) EXPECT_NE(KeyName(key), "F12") << key;
}

class KeyboardTab : public ControlsTest {
 protected:
  CRKeyBoard& Page() { return PageAt<CRKeyBoard>(kKeyboardTab); }

  // Chooses the action, clicks the pad and presses the key (with its shortcut override first, as
  // Qt sends it, when asked), then lets it go.
  void Bind(const char* action, int qtKey, const QString& text = {}, bool override = false) {
    Driver& d = *driver;
    ASSERT_TRUE(d.Select(CRKeyBoard::kChooser, Page().FindExact(CRKeyBoard::kChooser, action)));
    ASSERT_TRUE(d.Click(CRKeyBoard::kPad));
    QWidget* target = d.Find(CRKeyBoard::kKeyField);
    for (QEvent::Type type : {QEvent::ShortcutOverride, QEvent::KeyPress, QEvent::KeyRelease}) {
      if (type == QEvent::ShortcutOverride && !override) continue;
      QKeyEvent event(type, qtKey, Qt::NoModifier, text);
      QApplication::sendEvent(target, &event);
    }
  }
  int Key(int row) { return Page().Keys()[row][0]; }
};

TEST_F(KeyboardTab, TheDefaultsShowByName) {
  Driver& d = Open();
  EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(16)), "Return");
  EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(14)), "F10");
  EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(12)), "z");
  EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(20)), "9");
  EXPECT_EQ(d.ItemText(CRKeyBoard::kChooser, d.CurSel(CRKeyBoard::kChooser)), "Move ahead");
  EXPECT_EQ(d.Text(CRKeyBoard::kKeyField), "Up");
  EXPECT_TRUE(d.Enabled(CRKeyBoard::kPad));
}

// The key pressed is what is stored, whatever it shows as; a key without a number changes nothing.
TEST_F(KeyboardTab, TheNextKeyPressedIsBound) {
  const struct {
    const char* action;
    int row;
    int qtKey;
    const char* text;
    bool override;
    int key;
    const char* name;
  } cases[] = {
      {"Open/Run", 16, Qt::Key_Return, "\r", false, 13, "Return"},
      {"Move ahead", 0, Qt::Key_F10, "", true, 121, "F10"},
      {"Move back", 1, Qt::Key_F12, "", false, 123, "F12"},
      {"Map on", 22, Qt::Key_A, "A", false, 65, "a"},  // Caps Lock: the key, not Shift+A
      {"Map off", 23, Qt::Key_Semicolon, ";", false, 186, ";"},
      {"Turn left", 2, Qt::Key_Alt, "", true, 18, "Alt"},
      {"Turn right", 3, Qt::Key_VolumeUp, "", false, 39, "Right"},  // no number: unchanged
  };
  Driver& d = Open();
  for (const auto& c : cases) {
    Bind(c.action, c.qtKey, QString::fromUtf8(c.text), c.override);
    EXPECT_EQ(Key(c.row), c.key) << c.action;
    EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(c.row)), c.name) << c.action;
    EXPECT_EQ(d.Text(CRKeyBoard::kKeyField), c.name) << c.action;
    EXPECT_TRUE(d.IsOpen()) << "the key reached the sheet: " << c.action;
  }
  EXPECT_EQ(Key(14), 121);  // "Launch menu" keeps F10 too: the table now has a duplicate
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Apply Keyboard Changes: There are duplicate entries.\nSetup has not been saved."});
  EXPECT_EQ(Stored("KeyForward"), "missing");
}

TEST_F(KeyboardTab, WhileWaitingTheMouseReachesNothing) {
  Driver& d = Open();
  ASSERT_TRUE(d.Click(CRKeyBoard::kPad));
  QWidget* ok = d.Find(IDOK);
  const QPointF centre(ok->width() / 2.0, ok->height() / 2.0);
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, centre, ok->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ok, &click);
  }
  EXPECT_TRUE(d.IsOpen());
  Bind("Move ahead", Qt::Key_W, "w");
  EXPECT_EQ(Key(0), 87);
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(Stored("KeyForward"), "87");
  EXPECT_EQ(Stored("KeyMapOff"), "56");
}

TEST_F(KeyboardTab, AStoredKeyWithoutANameIsKept) {
  Store("KeyForward", "444");
  Driver& d = Open();
  EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(0)), kCannotUse);
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Stored("KeyForward"), "444");
}

// A refused table leaves the stored one alone, but the other tabs are applied and the sheet closes.
TEST_F(KeyboardTab, DuplicatesAndF1AreRefused) {
  const struct {
    int qtKey;
    const char* box;
  } cases[] = {
      {Qt::Key_Down, "There are duplicate entries.\nSetup has not been saved."},
      {Qt::Key_F1, "You cannot redefine system keys like F1."},
  };
  for (const auto& c : cases) {
    seams.prompter.shown.clear();
    Store("KeyForward", "87");
    Store("TravelDistance", "100");
    Driver& d = Open();
    Bind("Move ahead", c.qtKey);
    ASSERT_TRUE(d.SelectPage(kSpeedTab));
    ASSERT_TRUE(d.Slide(CRPerform::kTravelSlider, 40));
    ASSERT_TRUE(d.Click(IDOK));
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string("Apply Keyboard Changes: ") + c.box});
    EXPECT_EQ(Stored("KeyForward"), "87");
    EXPECT_EQ(Stored("KeyReverse"), "missing");
    EXPECT_EQ(Stored("TravelDistance"), "40");
    EXPECT_FALSE(d.IsOpen());
  }
}

TEST_F(KeyboardTab, ResetThenCancelChangesNothing) {
  Store("KeyForward", "87");
  Driver& d = Open();
  ASSERT_TRUE(d.Click(CRKeyBoard::kReset));
  EXPECT_EQ(d.Text(CRKeyBoard::FieldOf(0)), "Up");
  EXPECT_TRUE(d.Enabled(ID_APPLY_NOW));
  ASSERT_TRUE(d.Click(IDCANCEL));
  EXPECT_EQ(Stored("KeyForward"), "87");
  EXPECT_EQ(Stored("KeyReverse"), "missing");
}

// OK after the keyboard tab alone stores the keys and nothing of the other tabs.
TEST_F(KeyboardTab, OnlyTabsShownAreStored) {
  Driver& d = Open();
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Stored("KeyForward"), "38");
  for (const char* other : {"JoyAhead", "KeyJoyButtonOne", "JoystickActive", "KeyMseNormal", "MainTimer",
                            "TravelDistance"})
    EXPECT_EQ(Stored(other), "missing") << other;
}

TEST_F(KeyboardTab, AStoreThatRefusesShowsOneBox) {
  testsupport::WriteAll(folder / "plain", "not a folder");
  Driver& d = Open();
  setenv("TALVO_USER_SETTINGS", (folder / "plain/user.db").c_str(), 1);
  ASSERT_TRUE(d.Click(IDOK));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Apply Keyboard Changes: The keys could not be stored in your settings.\n\n"
                                              "The settings store " + folder / "plain/user.db" + " cannot be written."});
  EXPECT_FALSE(d.IsOpen());
}

}  // namespace
}  // namespace controlprefs::test
