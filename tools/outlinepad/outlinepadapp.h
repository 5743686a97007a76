// COutlinepadApp: the editor's start and end. It parses the command line, makes the main window
// and opens the shape file it names (a new stencil without one), or prints that file and ends; at
// the end it deletes the Recent-folder shortcuts the file browser made during the run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commandline.h"
#include "corekit/filelists.h"

class QPrinter;

namespace outlinepad {

class CMainFrame;

// Chooses the printer for "-p" (the default one) or "-pt" (the named one) and sets it up in
// printer; false, after telling the user, when there is none. Tests put one in place that prints
// into a PDF file.
using PrinterChoice = std::function<bool(QPrinter& printer, const CommandLine& line, CMainFrame& frame)>;
bool ChooseSystemPrinter(QPrinter& printer, const CommandLine& line, CMainFrame& frame);

// Prints the drawing without its background, scaled to the page as a square.
bool PrintStencil(CMainFrame& frame, QPrinter& printer);

class COutlinepadApp {
 public:
  explicit COutlinepadApp(PrinterChoice choosePrinter = ChooseSystemPrinter);
  ~COutlinepadApp();
  COutlinepadApp(const COutlinepadApp&) = delete;
  COutlinepadApp& operator=(const COutlinepadApp&) = delete;

  // False when the program ends at once: a command line it does not take (its usage said), the
  // file could not be opened, a print run is over, or the link list could not be made.
  bool InitInstance(const std::vector<std::string>& args);
  int ExitInstance();
  // The exit code of a run that ended in InitInstance: 0 after printing, 1 after a failure, 2 for a
  // command line the editor does not take.
  int EndCode() const { return endCode_; }

  CMainFrame* Frame() const { return frame_.get(); }
  CRFileNameList& TemporaryLinks() { return links_; }

 private:
  PrinterChoice choosePrinter_;
  std::unique_ptr<CMainFrame> frame_;
  CRFileNameList links_;
  bool linksMade_ = false;
  int endCode_ = 0;
};

// The program: runs the editor until its window closes; the exit code.
int Run(const std::vector<std::string>& args);

}  // namespace outlinepad
