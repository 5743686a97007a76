/*
 * Builds two pages of the setup sheet that edit nothing, and the about box that the first can
 * open. The shared record supplies their variable text: Fill copies the welcome text into a member
 * bound to a label, while the about text is read when the button is pressed.
 */
#include "welcome.h"

#include "common/about.h"
#include "platform/ui/seams.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {
constexpr int kFootLength = 255;
constexpr int kAboutLength = 256;
}  // namespace

CAboutText::CAboutText(const std::string& about, QWidget* parent)
    : Dialog(kTemplate, "About", {{Kind::Label, kText, ""}, {Kind::Button, IDOK, "OK", Default}}, parent),
      text(about) {
  // Binds the member text rather than the constructor's argument, so the bound string lives as
  // long as the box.
  BindText(kText, text, kAboutLength);
}

CANXWelcome::CANXWelcome(SaverSetup& setup)
    : SetupPage(setup, kTemplate, "Welcome",
                {{Kind::Label, IDC_STATIC, "Welcome to the Nimbrel screensaver."},
                 {Kind::Label, IDC_STATIC,
                  "you can choose a screensaver setup or create your own from a world and journey"},
                 {Kind::Label, kFoot, ""},
                 {Kind::Button, kAbout, "About"}}) {
  BindText(kFoot, foot, kFootLength);
  OnCommand(kAbout, [this] {
    // A setup without an about text of its own gets the common about box instead. The test is made
    // at each press, so a setup file opened meanwhile counts.
    if (setup_.record.aboutText[0]) {
      CAboutText box(setup_.record.aboutText, this);
      box.Run();
    } else {
      common::ShowAbout("Nimbrel Setup", this);
    }
  });
}

// Changes only the bound member and leaves the label as it is; no UpdateData is called here.
void CANXWelcome::Fill() { foot = setup_.record.welcomePageText; }

CANXThings::CANXThings(SaverSetup& setup)
    : SetupPage(setup, kTemplate, "Things to try",
                {{Kind::Label, IDC_STATIC, "Things to try:"},
                 {Kind::Label, IDC_STATIC,
                  "- Record your own journey: walk through a world in TALVO while it records your input, then "
                  "choose the recording on the Journey page."},
                 {Kind::Label, IDC_STATIC,
                  "- Give the camera a behaviour of its own with an OXEL statement file (Journey, Advanced...)."},
                 {Kind::Label, IDC_STATIC,
                  "- Build a world of your own with TALVO's wizards and let the screensaver journey through it."},
                 {Kind::Label, IDC_STATIC,
                  "- Trade graphics quality against speed on the Graphix and Options pages."},
                 {Kind::Button, kMore, "More..."}}) {
  OnCommand(kMore, [] { common::OpenHelp(nullptr); });
}

}  // namespace nimbrelprefs
