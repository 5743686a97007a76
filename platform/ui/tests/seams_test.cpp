// The Qt boxes and file choosers that programs use unless a test replaces them, on the off-screen
// platform: a box with buttons of its own is answered only by one of them, and a chooser's note
// stands above its rows, in its own window.
#include "platform/ui/seams.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>

#include "platform/ui/harness.h"

using namespace platform::ui;

namespace {

// Runs look on the box or chooser once it shows, inside the call that opened it.
void OnceShown(std::function<void(QWidget&)> look) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, look] {
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    look(*window);
  });
  timer->start(0);
}

const std::vector<BoxButton> kButtons = {{10, "&Keep"}, {11, "&Later"}, {12, "&Drop"}};

}  // namespace

// Escape and the window's close button leave the box open; the button pressed answers, the first
// is the default, and a box closed all the same (as a signal closes it) answers IDCANCEL.
TEST(QtBoxes, ABoxWithButtonsOfItsOwnIsAnsweredOnlyByOne) {
  OffscreenApplication();
  const struct {
    const char* name;
    const char* pressed;  // nullptr: the box closed as a signal closes it
    int answer;
  } cases[] = {{"Later pressed", "&Later", 11}, {"closed unanswered", nullptr, IDCANCEL}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> labels;
    std::string defaultButton;
    bool stayed = false;
    OnceShown([&](QWidget& window) {
      auto& box = dynamic_cast<QMessageBox&>(window);
      for (QAbstractButton* button : box.buttons()) labels.insert(button->text().toStdString());
      if (box.defaultButton()) defaultButton = box.defaultButton()->text().toStdString();
      QTest::keyClick(&box, Qt::Key_Escape);
      box.close();
      stayed = box.isVisible();
      if (!c.pressed) return box.reject();
      for (QAbstractButton* button : box.buttons())
        if (button->text() == c.pressed) button->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "Not kept.", "Title", MB_ICONEXCLAMATION, kButtons), c.answer);
    EXPECT_EQ(labels, (std::set<std::string>{"&Keep", "&Later", "&Drop"}));
    EXPECT_EQ(defaultButton, "&Keep");
    EXPECT_TRUE(stayed) << "Escape or the close button answered";
  }
}

// A Save chooser with a note shows it in a row of its own above its rows (the folder it looks in,
// the file's name); without one, no such row.
TEST(QtChoosers, ANoteStandsAboveTheChoosersRows) {
  OffscreenApplication();
  const std::string note = "The world could not be saved.\n/w/Blocked.rwq.wsv: File exists.";
  for (const std::string& given : {note, std::string()}) {
    SCOPED_TRACE(given.empty() ? "no note" : "a note");
    FileRequest request;
    request.mode = FileRequest::Mode::Save;
    request.title = "Save your Talvo world to a file.";
    request.note = given;
    std::string said;
    bool above = false;
    OnceShown([&](QWidget& window) {
      const auto* label = window.findChild<QLabel*>("note");
      const auto* lookIn = window.findChild<QComboBox*>("lookInCombo");
      const auto* name = window.findChild<QLineEdit*>("fileNameEdit");
      if (label && label->isVisible()) said = label->text().toStdString();
      if (label && lookIn && name) {
        const int bottom = label->mapTo(&window, QPoint(0, label->height())).y();
        above = bottom <= lookIn->mapTo(&window, QPoint()).y() && bottom <= name->mapTo(&window, QPoint()).y();
      }
      dynamic_cast<QDialog&>(window).reject();
    });
    EXPECT_EQ(CurrentSeams().files->Choose(nullptr, request), std::nullopt);
    EXPECT_EQ(said, given);
    EXPECT_EQ(above, !given.empty());
  }
}
