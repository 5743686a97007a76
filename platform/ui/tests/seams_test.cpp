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
#include <algorithm>
#include <functional>
#include <utility>

#include "platform/ui/dialog.h"
#include "platform/ui/harness.h"

using namespace platform::ui;

namespace {

const std::vector<BoxButton> kButtons = {{10, "&Keep"}, {11, "&Later"}, {12, "&Drop"}};

}  // namespace

// A box with buttons of its own: the button pressed answers, and the first is the default. Where
// one of them is its Cancel (IDCANCEL), Escape and the window's close button press it, as they do
// in every box; without one they leave the box open. A box closed all the same (as a signal closes
// it) answers IDCANCEL.
TEST(QtBoxes, ABoxWithButtonsOfItsOwnIsAnsweredByOne) {
  OffscreenApplication();
  const std::vector<BoxButton> withCancel = {{10, "&Keep"}, {11, "&Later"}, {IDCANCEL, "Cancel"}};
  enum class Act { kEscape, kClose, kSignal, kLater };
  const struct {
    const char* name;
    const std::vector<BoxButton>& buttons;
    Act act;
    int answer;
    bool stays;  // Escape or the close button leave it open
  } cases[] = {
      {"Later pressed", kButtons, Act::kLater, 11, false},
      {"Escape, no Cancel", kButtons, Act::kEscape, 11, true},
      {"closed, no Cancel", kButtons, Act::kClose, 11, true},
      {"closed by a signal", kButtons, Act::kSignal, IDCANCEL, false},
      {"Escape", withCancel, Act::kEscape, IDCANCEL, false},
      {"closed", withCancel, Act::kClose, IDCANCEL, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> labels;
    std::string defaultButton;
    bool stayed = false;
    OnceModalShown([&](QWidget& window) {
      auto& box = dynamic_cast<QMessageBox&>(window);
      for (QAbstractButton* button : box.buttons()) labels.push_back(button->text().toStdString());
      if (box.defaultButton()) defaultButton = box.defaultButton()->text().toStdString();
      switch (c.act) {
        case Act::kEscape: QTest::keyClick(&box, Qt::Key_Escape); break;
        case Act::kClose: box.close(); break;
        case Act::kSignal: return box.reject();
        case Act::kLater: break;
      }
      stayed = c.act != Act::kLater && box.isVisible();
      for (QAbstractButton* button : box.buttons())
        if (box.isVisible() && button->text() == "&Later") button->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "Not kept.", "Title", MB_ICONEXCLAMATION, c.buttons), c.answer);
    std::vector<std::string> given;
    for (const BoxButton& button : c.buttons) given.push_back(button.text);
    std::sort(labels.begin(), labels.end());
    std::sort(given.begin(), given.end());
    EXPECT_EQ(labels, given);
    EXPECT_EQ(defaultButton, "&Keep");
    EXPECT_EQ(stayed, c.stays);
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
