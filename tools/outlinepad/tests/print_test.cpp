// Printing from the command line: the drawing without its background, into a PDF file read back
// with pdftoppm.
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <algorithm>

#include "corekit/registry.h"
#include "editorfixture.h"

namespace outlinepad::testing {
namespace {

class PrintTest : public EditorTest {
 protected:
  // Prints into out.pdf, then renders its page into a picture.
  QImage PrintedPage() {
    const std::string pdf = dir / "out.pdf";
    if (!testsupport::Exists(pdf)) return {};
    QProcess render;
    render.start("pdftoppm", {"-r", "100", "-aaVector", "no", "-png", "-singlefile", QString::fromStdString(pdf),
                              QString::fromStdString(dir / "page")});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return {};
    return QImage(QString::fromStdString(dir / "page.png"));
  }
  static int Count(const QImage& page, bool (*match)(QColor)) {
    int n = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) n += match(page.pixelColor(x, y)) ? 1 : 0;
    return n;
  }
  std::string printedTo;
};

bool IsGreen(QColor c) { return c.green() > 150 && c.red() < 80 && c.blue() < 80; }
bool IsInk(QColor c) { return std::max({c.red(), c.green(), c.blue()}) < 200; }

TEST_F(PrintTest, DashPPrintsTheOutlineWithoutTheBackground) {
  const std::string picture = dir / "green.bmp";
  WriteBmp(picture, 8, 0, 200, 0);
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, "Texture", picture.c_str());
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, "Grid", "0");
  printers = [this](QPrinter& printer, const CommandLine& line, CMainFrame&) {
    printedTo = line.print == CommandLine::Print::Named ? line.printer : "default";
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(dir / "out.pdf"));
    return true;
  };
  const std::string shape = WriteShape("big.rsf", {{3, -3}, {3, 3}, {-3, 3}, {-3, -3}});
  EXPECT_EQ(Start({"-p", shape}), nullptr);  // prints and ends
  EXPECT_EQ(app->EndCode(), 0);
  EXPECT_EQ(printedTo, "default");
  const QImage page = PrintedPage();
  ASSERT_FALSE(page.isNull()) << "pdftoppm could not render the printed file";
  EXPECT_EQ(Count(page, IsGreen), 0);
  // The square's sides span most of the page's width: far more ink than a 0.67 inch drawing
  // would give at 100 dpi.
  EXPECT_GT(Count(page, IsInk), 2 * page.width());
  // On screen the same settings show the background.
  ASSERT_NE(Start({shape}), nullptr);
  EXPECT_GT(Count(View().grab().toImage(), IsGreen), 1000);
}

TEST_F(PrintTest, DashPtNamesThePrinterAndAMissingOneEndsWithAMessage) {
  const std::string shape = WriteShape("t.rsf", {{1, 0}, {-1, -1}, {-1, 1}});
  std::string asked;
  printers = [&asked](QPrinter& printer, const CommandLine& line, CMainFrame& frame) {
    asked = line.printer;
    return ChooseSystemPrinter(printer, line, frame);
  };
  EXPECT_EQ(Start({"-pt", "No Such Printer 42", shape}), nullptr);
  EXPECT_EQ(asked, "No Such Printer 42");
  EXPECT_EQ(app->EndCode(), 1);
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_EQ(seams.prompter.shown.back().text, "There is no printer named No Such Printer 42.");
}

}  // namespace
}  // namespace outlinepad::testing
