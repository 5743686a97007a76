/*
 * Builds a settings page whose buttons start separate installed programs. The kPrograms table ties
 * each button to its program, its message caption and the text shown when that program is missing.
 * The constructor registers one handler per row, and a click runs Start, which turns the launch
 * result into a message box or silence.
 */
#include "exportpage.h"

#include "common/installedprogram.h"
#include "platform/ui/seams.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {

struct ExportProgram {
  int button;
  const char* caption;
  const char* program;
  const char* missing;
};

constexpr ExportProgram kPrograms[] = {
    {CANXExport::kNormalizer, "Starting the TALVO Normalizer", "worldpacker",
     "There is a file missing. You may need to re-install this software."},
    {CANXExport::kIntegrator, "Starting the Nimbrel Integrator", "nimbrelmerge",
     "This program is not installed on your computer.\nPlease visit the Nimbrel Web site to see if it is available "
     "yet."},
};

// Nobody waits for the program, and a start that fails is not reported.
void Start(QWidget* page, const ExportProgram& p) {
  // NoInstall gives the same text for either program, while Missing takes the text from the
  // program's own row.
  switch (common::StartInstalledProgram(p.program, {})) {
    case common::ProgramStart::NoInstall:
      MessageBox(page, "TALVO is not fully installed.\nYou may need to re-install it.", p.caption);
      break;
    case common::ProgramStart::Missing: MessageBox(page, p.missing, p.caption); break;
    case common::ProgramStart::Started:
    case common::ProgramStart::Refused:  // told why
    case common::ProgramStart::Failed: break;
  }
}

}  // namespace

CANXExport::CANXExport(SaverSetup& setup)
    : SetupPage(setup, kTemplate, "Export",
                {{Kind::Label, IDC_STATIC,
                  "The first step is to normalize a TALVO 3D world you have created.  This brings all the "
                  "resources needed for the world into a single folder."},
                 {Kind::Button, kNormalizer, "Normalizer..."},
                 {Kind::Label, IDC_STATIC,
                  "The second step is to create a custom screensaver setup dialog (like this one) and a customized "
                  "installation program."},
                 {Kind::Button, kIntegrator, "Integrator..."}}) {
  // The handler holds p by reference; this stays valid after the loop because p names a row of the
  // static kPrograms, not a copy.
  for (const ExportProgram& p : kPrograms) OnCommand(p.button, [this, &p] { Start(this, p); });
}

}  // namespace nimbrelprefs
