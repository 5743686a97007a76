/*
 * Runs one session of the editor, from command line to exit code. InitInstance parses the
 * arguments, prepares the link list, makes the main window and loads or creates a stencil; it then
 * either shows the window or prints without showing it. Its false result means that no event loop
 * should run, which covers a finished print as well as a failure, and endCode_ tells them apart.
 * Run calls ExitInstance on both paths.
 */
#include "outlinepadapp.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>

#include "mainframe.h"
#include "outlinepaddoc.h"
#include "outlinepadview.h"
#include "platform/sys/commandline.h"
#include "platform/ui/seams.h"
#include "stringtable.h"

namespace outlinepad {

using platform::ui::MB_ICONEXCLAMATION;
using platform::ui::MB_OK;

bool ChooseSystemPrinter(QPrinter& printer, const CommandLine& line, CMainFrame& frame) {
  const QPrinterInfo info = line.print == CommandLine::Print::Named
                                ? QPrinterInfo::printerInfo(QString::fromStdString(line.printer))
                                : QPrinterInfo::defaultPrinter();
  // An unknown printer name and a missing default printer both end here, each with its own
  // message.
  if (info.isNull()) {
    const std::string why = line.print == CommandLine::Print::Named ? Format(kStrNoSuchPrinter, line.printer)
                                                                     : String(kStrNoPrinter);
    platform::ui::MessageBox(&frame, why, String(kStrPrintTitle), MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  printer.setPrinterName(info.printerName());
  return true;
}

bool PrintStencil(CMainFrame& frame, QPrinter& printer) {
  printer.setDocName(QString::fromStdString(frame.Doc().Title()));
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // The drawing fills the page's printable area as a square.
  const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
  // The shorter side sets one scale for both directions, so a printable area of 4800 by 6800
  // pixels gives a drawing of 4800 by 4800.
  const double side = std::min(page.width(), page.height());
  painter.scale(side / kDrawingSide, side / kDrawingSide);
  frame.View().Draw(painter, true);
  return painter.end();
}

COutlinepadApp::COutlinepadApp(PrinterChoice choosePrinter) : choosePrinter_(std::move(choosePrinter)) {}

COutlinepadApp::~COutlinepadApp() { ExitInstance(); }

bool COutlinepadApp::InitInstance(const std::vector<std::string>& args) {
  const std::optional<CommandLine> taken = ParseCommandLine(args);
  if (!taken) {
    endCode_ = platform::sys::SayUsage(kUsage);
    return false;
  }
  const CommandLine& line = *taken;
  if (!links_.FNInitialise() || !links_.FNPrepare()) {
    endCode_ = 1;
    return false;
  }
  // Set only after both steps worked, so that ExitInstance doesn't delete files from a list that
  // was never prepared.
  linksMade_ = true;
  frame_ = std::make_unique<CMainFrame>();
  COutlinepadDoc& doc = frame_->Doc();
  if (line.file.empty()) {
    doc.OnNewDocument();
  } else if (!doc.OnOpenDocument(line.file)) {
    endCode_ = 1;
    return false;
  } else {
    // Set after the file has opened, when the document has already sent its change notice; the
    // UpdateStates call below is what turns off New, Open and Save As.
    doc.state.fileFromCommandLine = true;
  }
  frame_->UpdateStates();
  if (line.print != CommandLine::Print::None) {
    QPrinter printer(QPrinter::HighResolution);
    // A false result has already been explained to the user, so only a failure in PrintStencil
    // brings up the message below.
    bool printed = choosePrinter_(printer, line, *frame_);
    if (printed && !PrintStencil(*frame_, printer)) {
      platform::ui::MessageBox(frame_.get(), String(kStrPrintFailed), String(kStrPrintTitle), MB_OK | MB_ICONEXCLAMATION);
      printed = false;
    }
    endCode_ = printed ? 0 : 1;
    return false;
  }
  frame_->show();
  return true;
}

// Can be called twice, as Run and the destructor do: the window is already gone the second time
// and linksMade_ is false, so just the exit code is returned.
int COutlinepadApp::ExitInstance() {
  frame_.reset();
  if (linksMade_) {
    links_.FNDeleteAllListedFiles();
    linksMade_ = false;
  }
  return endCode_;
}

int Run(const std::vector<std::string>& args) {
  COutlinepadApp app;
  if (!app.InitInstance(args)) return app.ExitInstance();
  QApplication::exec();
  return app.ExitInstance();
}

}  // namespace outlinepad
