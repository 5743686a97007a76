// The pages of the way through the wizard: introduction, file name, stencil, extrusion,
// completion and plug-ins. The texture pages are in surfaces.cpp.
#include "pages.h"

#include "common/about.h"
#include "common/browsefile.h"
#include "common/installedprogram.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "envkit/installdirs.h"
#include "plugrun.h"
#include "shapenames.h"
#include "wizard.h"

namespace formsmith {

using namespace platform::ui;

const char* const kPluginPageAddress = "https://talvo3d.org/plugins";

namespace {

std::string PageCaption(const char* page) { return std::string("Shape Wizard  [Page ") + page + "]"; }

constexpr int kPathLimit = RU_MAX_PATH;  // what the record's shape file holds
constexpr double kDegreesPerRadian = 57.29577951308232;

constexpr int kFilenamePage = 162, kExtrudePage = 164, kFinalPage = 165, kPluginPage = 172;

constexpr char kStencilEditor[] = "outlinepad";
constexpr char kControlsProgram[] = "controlprefs";
constexpr char kNotInstalled[] =
    "The installation of Talvo is corrupted.\nPlease un-install and then re-install Talvo.";

CSWizard& Wizard() { return *Forms().sheet; }

}  // namespace

std::optional<std::string> BrowseFile(QWidget* parent, const std::string& title, std::vector<FileFilter> filters,
                                      const std::string& current, int (*folder)(char*), bool newFile) {
  return common::BrowseFile(parent, title, std::move(filters), current, folder, Forms().temporary, newFile);
}

// ---- introduction

CSIntro::CSIntro()
    : PropertyPage(160, PageCaption("1 of 7"),
                   {{Kind::Label, IDC_STATIC,
                     "This wizard makes the 3D shape of an item: an extruded stencil, or a mesh\n"
                     "converted from another 3D file by a plugin."},
                    {Kind::Button, 1008, "About..."}}) {
  OnCommand(1008, [this] { common::ShowAbout("Shape Wizard", this); });
}

void CSIntro::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_NEXT); }

// ---- file name

CFilename::CFilename()
    : PropertyPage(kFilenamePage, PageCaption("2 of 7"),
                   {{Kind::Label, IDC_STATIC, "Shape file (.rsf: a stencil to extrude; any other: converted)"},
                    {Kind::Edit, 1002, ""},
                    {Kind::Button, 1003, "New File..."},
                    {Kind::Button, 1004, "Browse...", SameLine}}) {
  BindText(1002, shapeFile, kPathLimit);
  OnCommand(1003, [this] { Browse(true); });
  OnCommand(1004, [this] { Browse(false); });
}

void CFilename::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  shapeFile = Wizard().ShapePath();
  UpdateData(false);
}

void CFilename::Browse(bool newFile) {
  if (!UpdateData(true)) return;
  std::vector<FileFilter> filters = {{"Talvo 3D Files (*.rsf,*rav)", "*.rsf;*.rav"},
                                     {"Talvo Shape Files (*.rsf)", "*.rsf"},
                                     {"Talvo Arbitrary Vertex Files (*.rav)", "*.rav"},
                                     {"All Files (*.*)", "*.*"}};
  auto chosen = BrowseFile(this, newFile ? "Enter a new shape file name" : "Choose a shape file", std::move(filters),
                           shapeFile, RSGetMediaDir, newFile);
  if (!chosen) return;
  shapeFile = newFile ? NewShapeName(*chosen) : *chosen;
  UpdateData(false);
}

int CFilename::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  if (shapeFile.empty()) {
    MessageBox(this, "You have to specify a shape file to work with.", "Missing Filename", MB_OK);
    return -1;
  }
  Wizard().SetShapePath(shapeFile);
  return HasEnding(shapeFile, ".rsf") ? 0 : kPluginPage;
}

int CFilename::OnWizardBack() {
  if (!UpdateData(true)) return -1;
  Wizard().SetShapePath(shapeFile);
  return 0;
}

// ---- stencil

CSStencil::CSStencil()
    : PropertyPage(161, PageCaption("3 of 7"),
                   {{Kind::Label, IDC_STATIC,
                     "Draw the shape's outline in the stencil editor, save it there, then press Next."},
                    {Kind::Button, 1001, "Edit Stencil..."}}) {
  OnCommand(1001, [this] { EditStencil(); });
}

void CSStencil::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT); }

int CSStencil::EditStencil() {
  const std::string& path = Wizard().ShapePath();
  if (!RUIsFileReadable(path.c_str())) RUTouch(path.c_str());
  const char* text = nullptr;
  // The editor reads an argument that begins with "-" as a switch: such a name goes as "./-...".
  const std::string argument = path.rfind('-', 0) == 0 ? "./" + path : path;
  switch (common::StartInstalledProgram(kStencilEditor, {argument})) {
    case common::ProgramStart::Started: return 1;
    case common::ProgramStart::Refused: return 0;  // told why
    case common::ProgramStart::NoInstall: text = kNotInstalled; break;
    case common::ProgramStart::Missing:
      text = "The Talvo stencil editor is missing.\nPlease re-install Talvo.";
      break;
    case common::ProgramStart::Failed:
      text = "Could not start Stencil Editor.\nCheck file is current version and not corrupted.";
      break;
  }
  MessageBox(this, text, "Launching Stencil Editor", MB_OK);
  return 0;
}

int CSStencil::OnWizardNext() {
  if (Wizard().SWLoadShape()) return 0;
  MessageBox(this, "You must specify a valid stencil to continue.\nTIP: Your stencil must have vertices.",
             "Valid Stencil Needed", MB_OK);
  return -1;
}

// ---- extrusion

CExtrude::CExtrude()
    : PropertyPage(kExtrudePage, PageCaption("6 of 7"),
                   {{Kind::Label, IDC_STATIC, "Forward step (percent of the shape's size, 1 to 1000)"},
                    {Kind::Edit, 1025, "", SameLine},
                    {Kind::Label, IDC_STATIC, "Turn per direction key (degrees, 0 to 45)"},
                    {Kind::Edit, 1026, "", SameLine},
                    {Kind::Button, 1004, "&Control Settings..."},
                    {Kind::Button, 1005, "Extruder Actions...", SameLine}}) {
  BindFloat(1025, step, 1.0f, 1000.05f);
  BindFloat(1026, turn, 0.0f, 45.05f);
  OnCommand(1004, [this] { ControlSettings(); });
  OnCommand(1005, [this] {
    CExtruderKeys keys(this);
    keys.Run();
  });
}

void CExtrude::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  if (CRVGen* shape = Wizard().Shape()) {
    float radians = 0;
    shape->RVGetDeltaTranslation(&step);
    shape->RVGetDeltaRotation(&radians);
    turn = static_cast<float>(radians * kDegreesPerRadian);
  }
  UpdateData(false);
}

int CExtrude::Leave() {
  if (!UpdateData(true)) return -1;
  if (CRVGen* shape = Wizard().Shape()) {
    shape->RVSetDeltaTranslation(step);
    shape->RVSetDeltaRotation(static_cast<float>(turn / kDegreesPerRadian));
  }
  return 0;
}

int CExtrude::OnWizardBack() { return Leave(); }

int CExtrude::OnWizardNext() {
  if (Leave() != 0) return -1;
  Wizard().route = Route::Extruded;
  return 0;
}

void CExtrude::ControlSettings() {
  const char* text = nullptr;
  switch (common::StartInstalledProgram(kControlsProgram, {})) {
    case common::ProgramStart::Started:
    case common::ProgramStart::Refused:  // told why
    case common::ProgramStart::Failed: return;  // a failed start says nothing
    case common::ProgramStart::NoInstall: text = kNotInstalled; break;
    case common::ProgramStart::Missing: text = "The Talvo keyboard program is missing.  Please re-install."; break;
  }
  MessageBox(this, text, "Starting Keyboard Setup", MB_OK);
}

CExtruderKeys::CExtruderKeys(QWidget* parent)
    : Dialog(130, "Extruder Keyboard Operations",
             {{Kind::Label, IDC_STATIC,
               "While the shape is extruded in the world:\n"
               "  Forward key: extrude forward\n"
               "  Left and right keys: turn the extrusion left or right\n"
               "  Up and down keys: turn the extrusion up or down\n"
               "  Backward key: undo the last step"},
              {Kind::Button, IDOK, "OK", Default}},
             parent) {}

// ---- completion

CFinal::CFinal()
    : PropertyPage(kFinalPage, PageCaption("7 of 7"),
                   {{Kind::Label, IDC_STATIC, "Press Finish to hand the shape back to your world."}}) {}

void CFinal::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH); }

int CFinal::OnWizardBack() { return Wizard().route == Route::Converter ? kPluginPage : kExtrudePage; }

bool CFinal::OnWizardFinish() {
  // On the converter path there is no shape object, and nothing to save.
  return !Wizard().Shape() || SaveShapeOrTell(this);
}

// ---- plug-ins

CSPlugin::CSPlugin()
    : PropertyPage(kPluginPage, PageCaption("3 - plugins"),
                   {{Kind::Label, IDC_STATIC,
                     "Make the RAV file from your 3D file with a converter plugin, then press Next."},
                    {Kind::Button, 1027, "Plugins..."},
                    {Kind::Label, IDC_STATIC, "More plugins:"},
                    {Kind::Button, 1041, kPluginPageAddress, SameLine}}) {
  OnCommand(1027, [this] { Plugins(); });
  OnCommand(1041, [] { OpenTarget(kPluginPageAddress); });
}

void CSPlugin::OnSetActive() {
  CSWizard& wizard = Wizard();
  keptSource = !HasEnding(wizard.ShapePath(), ".rav");
  if (keptSource) {
    sourceFile = wizard.ShapePath();
    wizard.SetShapePath(RavNameFor(sourceFile));
  }
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

void CSPlugin::Plugins() {
  CSWizard& wizard = Wizard();
  CRPlugRun dialog(this);
  dialog.RRClear();
  if (!used) {
    used = true;
    const std::string by = keptSource ? sourceFile : wizard.ShapePath();
    const std::string converter = ConverterFor(by);
    if (HasEnding(by, ".rav")) sourceFile = by;
    // The folder the dialog loads plug-ins from: the install's own.
    pluginFile = converter.empty() ? std::string() : CRConverterLoader::CLFolder() + "/" + converter;
  }
  dialog.RRSetPluginFile(pluginFile);
  dialog.RRSetSourceFile(sourceFile);
  dialog.RRSetDestinationFile(wizard.ShapePath());
  if (!pluginFile.empty()) dialog.RRLoadPlugin();
  if (dialog.Run() == IDOK) {
    pluginFile = dialog.RRGetPluginFile();
    sourceFile = dialog.RRGetSourceFile();
    wizard.SetShapePath(dialog.RRGetDestinationFile());
  }
  dialog.RRUnloadPlugin();
}

int CSPlugin::OnWizardBack() { return kFilenamePage; }

int CSPlugin::OnWizardNext() {
  const std::string& path = Wizard().ShapePath();
  if (HasEnding(path, ".rav") && RUIsFileReadable(path.c_str())) {
    Wizard().route = Route::Converter;
    return kFinalPage;
  }
  MessageBox(this, "Cannot read RAV file. You need to use\na plugin to create the RAV file", "RAV File Conversion",
             MB_OK);
  return -1;
}

}  // namespace formsmith
