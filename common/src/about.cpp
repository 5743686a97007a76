/*
 * Builds the About box and opens the help pages, reporting in a message box when that fails.
 * ShowAbout runs an AboutBox that lives only for the call, while OpenHelp finds the help file,
 * checks that it can be read and only then hands it to the desktop.
 */
#include "common/about.h"

#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "talvoversion.h"

namespace common {

using namespace platform::ui;

const char* const kOnlineHelpAddress = "https://talvo3d.org/help?type=talvohelp";

const char* const kVersionText = TALVO_VERSION " (build " TALVO_BUILD_TEXT ")";

AboutBox::AboutBox(const std::string& description, QWidget* parent)
    : Dialog(100, "About",
             {{Kind::Label, IDC_STATIC, description},
              {Kind::Label, IDC_STATIC, "Version"},
              {Kind::Edit, kVersionField, "", SameLine | ReadOnly},
              {Kind::Button, IDOK, "OK", Default}},
             parent) {
  // The template leaves the version field empty; its text comes from this binding.
  BindText(kVersionField, version);
}

void ShowAbout(const std::string& description, QWidget* parent) {
  AboutBox about(description, parent);
  about.Run();
}

bool OpenHelp(QWidget* parent, const std::string& title) {
  char helpFile[RU_MAX_PATH + 1];
  // Checked before opening, so that a broken install and a desktop without a browser get different
  // messages.
  if (!RSGetTALVOHelpFile(helpFile) || !RUIsFileReadable(helpFile)) {
    MessageBox(parent, "Talvo is not properly installed.  Please \nre-install Talvo to get access to Help.", title,
               MB_OK | MB_ICONEXCLAMATION);
    return false;
  }
  if (OpenTarget(helpFile)) return true;
  MessageBox(parent,
             std::string("The help pages cannot be opened: this desktop has no web browser for\n") + helpFile,
             title, MB_OK | MB_ICONEXCLAMATION);
  return false;
}

std::string NoTextViewerText(const std::string& file) {
  return "No program on this desktop opens text files. The file is:\n" + file;
}

}  // namespace common
