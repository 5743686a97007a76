// The Qt boxes and file choosers that programs use unless a test replaces them, on the off-screen
// platform: a box with buttons of its own is answered only by one of them, a chooser's note
// stands above its rows, in its own window, and every box shows the names it gives as written.
#include "platform/ui/seams.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <set>
#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/harness.h"

using namespace platform::ui;

namespace {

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
    OnceModalShown([&](QWidget& window) {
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
    OnceModalShown([&](QWidget& window) {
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

namespace {

// A file name that reads as markup.
const std::string kMarkupName = "/w/<h1><font color=red>Choose End without saving.rwq";

// The labels of the window that show text holding part, and how many of them draw it as rich text.
std::pair<int, int> LabelsShowing(QWidget& window, const std::string& part) {
  int showing = 0, rich = 0;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().toStdString().find(part) == std::string::npos) continue;
    ++showing;
    if (DrawnAsRichText(*label)) ++rich;
  }
  return {showing, rich};
}

void Close(QWidget& window) {
  if (auto* dialog = qobject_cast<QDialog*>(&window)) dialog->reject();
}

}  // namespace

// A name that holds markup is shown as it is written wherever a box or chooser of the layer names
// it: a box, a box with buttons of its own, the chooser's note, the chooser's own warning about the
// path chosen, and a dialog's static text.
TEST(QtBoxes, NamesAreShownAsWritten) {
  OffscreenApplication();
  const struct {
    const char* name;
    std::function<void()> open;
  } cases[] = {
      {"a box", [] { MessageBox(nullptr, kMarkupName + " already exists.", "Talvo", MB_YESNO); }},
      {"a box with buttons of its own", [] { MessageBox(nullptr, kMarkupName, "Talvo", MB_ICONEXCLAMATION, kButtons); }},
      {"the chooser's note",
       [] {
         FileRequest request;
         request.mode = FileRequest::Mode::Save;
         request.note = "The world could not be saved.\n" + kMarkupName + ": Permission denied.";
         CurrentSeams().files->Choose(nullptr, request);
       }},
      {"a dialog's static text",
       [] {
         Dialog dialog(100, "Talvo", {{Kind::Label, 1000, kMarkupName}, {Kind::Button, IDOK, "OK", Default}});
         dialog.Run();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::pair<int, int> seen{-1, -1};
    OnceModalShown([&](QWidget& window) {
      seen = LabelsShowing(window, "<h1><font color=red>");
      Close(window);
    });
    c.open();
    EXPECT_EQ(seen.first, 1) << "the name is not shown";
    EXPECT_EQ(seen.second, 0) << "drawn as rich text";
  }

  // The chooser's own warning about a folder that does not exist, naming the path chosen.
  std::pair<int, int> warned{-1, -1};
  OnceModalShown([&](QWidget& chooser) {
    auto* dialog = qobject_cast<QFileDialog*>(&chooser);
    ASSERT_NE(dialog, nullptr);
    OnceModalShown([&](QWidget& warning) {
      warned = LabelsShowing(warning, "<h1><font color=red>");
      Close(warning);
      OnceModalShown(Close);  // the chooser, shown again
    });
    dialog->selectFile(QString::fromStdString(kMarkupName));
    static_cast<QDialog*>(dialog)->accept();  // as the Save button does
  });
  FileRequest request;
  request.mode = FileRequest::Mode::Save;
  request.pathMustExist = true;
  EXPECT_EQ(CurrentSeams().files->Choose(nullptr, request), std::nullopt);
  EXPECT_EQ(warned.first, 1) << "no warning named the path";
  EXPECT_EQ(warned.second, 0) << "drawn as rich text";
}
