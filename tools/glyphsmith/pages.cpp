/*
 * Builds the eight pages of the icon wizard and moves values between their controls, their public
 * fields and the dialogs they open. The constructors bind controls to fields, so UpdateData(false)
 * shows the fields and UpdateData(true) reads the controls back. Most button handlers follow one
 * path: read the controls first, run a chooser or dialog on the current values, store the result
 * only if it was accepted, then show the fields again where a control displays them. IWMayChange
 * decides which controls are open to the user, and the active page chooses the sheet's Back, Next
 * and Finish buttons.
 */
#include "pages.h"

#include "browsing.h"
#include "common/about.h"
#include "common/iconextra.h"
#include "common/plugcom.h"
#include "common/swatch.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "dialogs.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"
#include "conversion.h"
#include "wizard.h"

namespace glyphsmith {

using namespace platform::ui;

namespace {

// PageCaption(3) gives "Property Wizard  [Page 3 of 8]". The total is fixed text, so adding or
// removing a page means changing it here as well as renumbering the constructors' arguments.
std::string PageCaption(int number) {
  return "Property Wizard  [Page " + std::to_string(number) + " of 8]";
}

constexpr int kTextLimit = RU_MAX_PATH;  // what the record's fields hold

}  // namespace

// ---- introduction

CIconIntro::CIconIntro()
    : PropertyPage(160, PageCaption(1),
                   {{Kind::Label, IDC_STATIC,
                     "This wizard creates a Talvo icon, or changes the one you are editing."},
                    {Kind::Button, 1008, "About..."}}) {
  OnCommand(1008, [this] { common::ShowAbout("Icon Wizard", this); });
}

// The first page offers Next alone, as there is nothing to go back to.
void CIconIntro::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_NEXT); }

// ---- target

CIconFile::CIconFile()
    : PropertyPage(153, PageCaption(2),
                   {{Kind::Label, IDC_STATIC, "Title"},
                    {Kind::Edit, 1036, ""},
                    {Kind::Label, IDC_STATIC, "File, program or address the icon opens"},
                    {Kind::Edit, 1050, ""},
                    {Kind::Button, 1051, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Working folder"},
                    {Kind::Edit, 1118, ""},
                    {Kind::Button, 1090, "Icon Type..."},
                    {Kind::Button, 1091, "Plugin...", SameLine},
                    {Kind::Button, 1052, "Kestrix...", SameLine}}) {
  BindText(1036, title, kTextLimit);
  BindText(1050, target, kTextLimit);
  // Control ids have meaning only within their own page: 1118 is the working folder here but a
  // check box on the texture page, and 1052 and 1003 are reused in the same way.
  BindText(1118, workingFolder, kTextLimit);
  OnCommand(1051, [this] { Browse(); });
  OnCommand(1090, [this] { IconType(); });
  OnCommand(1091, [this] { Plugin(); });
  OnCommand(1052, [this] { SizeCheck(); });
}

void CIconFile::OnSetActive() {
  UpdateData(false);
  // This only ever disables, so a control locked here stays locked for as long as the page exists.
  // The title is left open in every case, because OnWizardNext insists on one.
  if (!IWMayChange(kMayTarget)) {
    for (int id : {1050, 1051, 1118, 1090}) Enable(id, false);
  }
  // The shape, size and light pages set no buttons of their own. They rely on Back and Next being
  // set already, by this page on the way forward and by the texture page on the way back.
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
}

// Returning -1 keeps the wizard on this page and 0 lets it go on. The edit control is tested
// rather than the title field, which may not yet hold what the user has just typed.
int CIconFile::OnWizardNext() {
  if (!Text(1036).empty()) return 0;
  MessageBox(this, "You must give your icon at least a Title", "A title for the icon or feature", MB_OK);
  SetFocus(1036);
  return -1;
}

void CIconFile::Browse() {
  // Typed text must be read into the fields first, or the UpdateData(false) at the end would
  // overwrite it with older values.
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(this, "Select a file or program which the Talvo icon refers to",
                           {{"Any File (*.*)", "*.*"}}, target, RSGetProgramFilesDir);
  if (!chosen) return;
  target = *chosen;
  workingFolder = FolderOf(target);
  // A title the user has already given is kept; only an empty one is derived from the chosen
  // target.
  if (title.empty()) title = TitleOfTarget(target);
  UpdateData(false);
}

// The item opens a stream plug-in: its file becomes the target, and the chosen channel and command
// go with it; an icon type no longer applies.
void CIconFile::Plugin() {
  if (!UpdateData(true)) return;
  if (!PCChooseStream(this, CRPlugCom::kCommandMode, target, channel, &commandId)) return;
  workingFolder = FolderOf(target);
  iconType.clear();
  UpdateData(false);
}

// sizeCheck has no control on this page, so nothing needs to be shown again after the dialog.
void CIconFile::SizeCheck() {
  if (!UpdateData(true)) return;
  CRKestrix dialog(this);
  dialog.sizeCheck = sizeCheck;
  if (dialog.Run() == IDOK) sizeCheck = dialog.sizeCheck;
}

// ---- shape

CIconShape::CIconShape()
    : PropertyPage(162, PageCaption(3),
                   {{Kind::Label, IDC_STATIC, "Shape file (none: the icon is a cube)"},
                    {Kind::Edit, 1074, ""},
                    {Kind::Button, 1067, "Browse...", SameLine},
                    {Kind::Button, 1121, "Footprint..."},
                    {Kind::Button, 1122, "D-Context...", SameLine}}) {
  BindText(1074, shapeFile, kTextLimit);
  OnCommand(1067, [this] { Browse(); });
  OnCommand(1121, [this] { Footprint(); });
  OnCommand(1122, [this] { Dimensions(); });
}

// The footprint permission is asked for only when the shape itself is locked; an item whose shape
// may change keeps the button whatever that answer is. The D-Context button is never disabled
// here.
void CIconShape::OnInitPage() {
  UpdateData(false);
  if (!IWMayChange(kMayShape)) {
    Enable(1074, false);
    Enable(1067, false);
    if (!IWMayChange(kMayFootprintButton)) Enable(1121, false);
  }
}

void CIconShape::OnSetActive() { UpdateData(false); }

// Runs for both Next and Back. Besides reading the controls it copies the shape file to the wizard
// sheet, so that the sheet holds the current choice once this page is left. Without a sheet the
// copy is skipped, and input that can't be read keeps the user on the page with -1.
int CIconShape::Leave() {
  if (!UpdateData(true)) return -1;
  if (CIWizard* sheet = Glyph().sheet) sheet->shapeFile = shapeFile;
  return 0;
}

void CIconShape::Browse() {
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(this, "Select a Talvo shape file",
                           {{"3D Files (*.rsf,*.riq,*.3ds,*.rav)", "*.rsf;*.riq;*.3ds;*.rav"},
                            {"3D Studio Max files (*.3ds)", "*.3ds"},
                            {"Talvo Shape Files (*.rsf)", "*.rsf"},
                            {"Talvo Group Files (*.riq)", "*.riq"},
                            {"Talvo RAV Files (*.rav)", "*.rav"}},
                           shapeFile, RSGetMediaDir);
  if (!chosen) return;
  // The field takes the path ChosenShape returns, not the raw choice from the browser.
  shapeFile = ChosenShape(this, *chosen);
  UpdateData(false);
}

// The dialog works on copies of the eight footprint and profile fields, which come back only on
// OK, so cancelling changes none of them. A new field has to be added to both lists. SAClear must
// stay ahead of the assignments so that it can't undo them.
void CIconShape::Footprint() {
  if (!UpdateData(true)) return;
  CShapeAdv dialog(this);
  dialog.SAClear();
  dialog.footprint = footprint;
  dialog.selectedShape = selectedShape;
  dialog.centreOfGravity = centreOfGravity;
  dialog.profiled = profiled;
  dialog.profileAcross = profileAcross;
  dialog.profileUp = profileUp;
  dialog.profileDepth = profileDepth;
  dialog.profileMultiplier = profileMultiplier;
  if (dialog.Run() != IDOK) return;
  footprint = dialog.footprint;
  selectedShape = dialog.selectedShape;
  centreOfGravity = dialog.centreOfGravity;
  profiled = dialog.profiled;
  profileAcross = dialog.profileAcross;
  profileUp = dialog.profileUp;
  profileDepth = dialog.profileDepth;
  profileMultiplier = dialog.profileMultiplier;
}

void CIconShape::Dimensions() {
  if (!UpdateData(true)) return;
  CIconDimen dialog(this);
  dialog.dimensions = dimensions;
  dialog.roomDimensions = roomDimensions;
  dialog.worldDimensions = worldDimensions;
  if (dialog.Run() != IDOK) return;
  dimensions = dialog.dimensions;
  roomDimensions = dialog.roomDimensions;
  worldDimensions = dialog.worldDimensions;
}

// ---- size

CIconSize::CIconSize()
    : PropertyPage(163, PageCaption(4),
                   {{Kind::Label, IDC_STATIC, "Scaling factor"}, {Kind::Edit, 1068, "", SameLine}}) {
  // The lower bound lies above zero, so neither a zero nor a negative scale is within range.
  BindFloat(1068, scale, 0.001f, 1000.0f);
}

void CIconSize::OnSetActive() {
  UpdateData(false);
  Enable(1068, IWMayChange(kMayScale) == 1);
}

// ---- light

CIconLight::CIconLight()
    : PropertyPage(172, PageCaption(5),
                   {{Kind::Check, 1133, "The icon is a light source"},
                    {Kind::Label, IDC_STATIC, "Spread angle (0 to 90 degrees)"},
                    {Kind::Edit, 1138, "", SameLine},
                    {Kind::Check, 1134, "Cube visible in design mode only"},
                    {Kind::Button, 1136, "Select color..."},
                    {Kind::Custom, 1137, "", SameLine, [](QWidget* parent) { return common::MakeSwatch(parent); }},
                    {Kind::Label, 1140, ""}}) {  // the lighting note, wrapped to show whole
  BindCheck(1133, lightCheck_);
  BindFloat(1138, spread, 0.0f, 90.0f);
  BindCheck(1134, cubeCheck_);
  BindText(1140, note, 255);
  // The check box has to be read into lightCheck_ before ApplyEnabling, which decides from that
  // field and not from the control.
  OnCommand(1133, [this] {
    UpdateData(true);
    ApplyEnabling();
  });
  OnCommand(1134, [this] {
    UpdateData(true);
    // The check box says the opposite of the field: ticked means design mode only, which is
    // cubeVisible 0. The field is set at once, whereas lightOn waits for Leave.
    cubeVisible = cubeCheck_ ? 0 : 1;
  });
  OnCommand(1136, [this] { SelectColour(); });
}

// Fills the private working copies from the public fields each time the page is shown. This must
// come before UpdateData(false), since the two check boxes are bound to the copies.
void CIconLight::OnSetActive() {
  working_ = colour;
  lightCheck_ = lightOn;
  cubeCheck_ = cubeVisible ? 0 : 1;
  UpdateData(false);
  ApplyEnabling();
  common::PaintSwatch(Control(1137), working_);
}

// Only ordinary items, items with statements and kind -1 may switch the light on or off. Colour
// and spread depend on the light alone: for a floor with lightOn 1 both check boxes are disabled,
// yet the colour button and the spread angle stay open.
void CIconLight::ApplyEnabling() {
  const bool ordinary = itemKind == kOrdinary || itemKind == kWithStatements || itemKind == -1;
  Enable(1133, ordinary);
  const bool on = lightCheck_ != 0;
  Enable(1136, on);
  Enable(1138, on);
  Enable(1134, on && ordinary);
}

void CIconLight::SelectColour() {
  if (auto chosen = ChooseColour(this, working_)) {
    // The page's field is updated together with the working copy, so Leave later stores the same
    // colour again. A cancelled choice touches neither.
    working_ = colour = *chosen;
    common::PaintSwatch(Control(1137), working_);
  }
}

// Spread is bound straight to its public field, so only the colour and the light switch need
// copying here. Input that fails to read returns -1 before either is stored.
int CIconLight::Leave() {
  if (!UpdateData(true)) return -1;
  colour = working_;
  lightOn = lightCheck_;
  return 0;
}

// ---- texture

CIconText::CIconText()
    : PropertyPage(152, PageCaption(6),
                   {{Kind::Label, IDC_STATIC, "Texture file"},
                    {Kind::Edit, 1035, ""},
                    {Kind::Button, 1052, "Browse...", SameLine},
                    {Kind::Button, 1003, "Smart..."},
                    {Kind::Check, 1118, "Visible for joined rooms"}}) {
  BindText(1035, texture, kTextLimit);
  // joined uses 2 for ticked and 1 for unticked, not 1 and 0, so the box is handled by hand
  // instead of through BindCheck.
  OnCommand(1118, [this] { joined = IsChecked(1118) ? 2 : 1; });
  OnCommand(1052, [this] { Browse(); });
  OnCommand(1003, [this] { Smart(); });
}

void CIconText::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  UpdateData(false);
  ApplyEnabling();
}

// Any joined value other than 1 or 2, such as the initial 0, leaves the box unticked and disabled,
// so the field keeps that value. The other controls open only when IWMayChange answers exactly 1.
void CIconText::ApplyEnabling() {
  SetChecked(1118, joined == 2);
  const bool may = IWMayChange(kMayTexture) == 1;
  for (int id : {1035, 1052, 1003}) Enable(id, may);
  Enable(1118, joined == 1 || joined == 2);
}

void CIconText::Browse() {
  if (!UpdateData(true)) return;
  auto chosen = BrowseFile(
      this, "Select a texture file",
      {{"Picture Bearing Files (*.bmp,*.dib,*.ico,*.exe,*.dll,*.cpl)", "*.bmp;*.dib;*.ico;*.exe;*.dll;*.cpl;*.anb"},
       {"Bitmap Files (*.bmp)", "*.bmp"},
       {"Icon Bearing Files (*.ico,*.exe,*.dll,*.cpl)", "*.ico;*.exe;*.dll;*.cpl"}},
      texture, RSGetMediaDir);
  if (!chosen) return;
  texture = *chosen;
  // A bitmap file has no icon index, so the text is emptied; every other kind of file starts at
  // its first icon, "0". An index left from the previous texture is dropped either way.
  iconIndex = RUFileHasEnding(texture.c_str(), ".bmp") ? "" : "0";
  UpdateData(false);
  ApplyEnabling();
}

// Hands the texture settings to the options dialog and takes them back on OK. Cancelling leaves
// the fields as they were after the first read of the controls. worldLighting goes in but is not
// fetched again, so the dialog can't change it.
void CIconText::Smart() {
  if (!UpdateData(true)) return;
  const bool floorOrCeiling = itemKind == kFloor || itemKind == kCeiling;
  CIconExtra options(this);
  options.IEInitialise();
  // Floors and ceilings default to a tiling of 0, other kinds to 1.
  options.IESetDefaultTilingLR(floorOrCeiling ? 0 : 1);
  options.IESetDefaultTilingUD(floorOrCeiling ? 0 : 1);
  options.IESetTilingLR(tileAcross);
  options.IESetTilingUD(tileDown);
  if (!texture.empty()) {
    options.IESetTextureFile(texture.c_str());
    options.IESetIconIndexText(iconIndex.c_str());
    options.IESetDefaultIconIndex(0);
  }
  if (itemKind == kCeiling) options.IESetIsSkyFace(sky == 1 ? 1 : 0);
  options.IESetReservedValue(worldLighting);
  options.IESetNoModulate(noModulate);
  options.IESetIsStreamInterface(stream);
  options.IESetStreamChannelID(streamChannel);
  options.IESetIsSampledAnimation(sampled);
  options.IESetSampledAnimType(sampledType);
  options.IESetSampledAnimDirection(sampledDirection);
  options.IESetSampledAnimDelay(sampledDelay);
  options.IESetSampledAnimDistance(sampledDistance);
  options.IESetSampledAnimWidth(sampledWidth);
  options.IESetSampledAnimHeight(sampledHeight);
  options.IESetIsTransparency(transparency);
  options.IESetTransparencyColor(transparentColour);
  if (options.DoModal() != IDOK) return;

  options.IEGetTilingLR(tileAcross);
  options.IEGetTilingUD(tileDown);
  // Other kinds must not keep a tiling of 0: a wall returned with 0 across and 3 down is stored as
  // 1 and 3, while a floor would keep the 0.
  if (!floorOrCeiling) {
    if (tileAcross == 0) tileAcross = 1;
    if (tileDown == 0) tileDown = 1;
  }
  // Each buffer has one character more than its limit, for the terminating null. When a getter
  // reports nothing, the field becomes empty instead of keeping its old text.
  char path[RU_MAX_PATH + 1] = "";
  char index[RU_MAX_ICONINDEX + 1] = "";
  texture = options.IEGetTextureFile(path) ? path : "";
  iconIndex = options.IEGetIconIndexText(index) ? index : "";
  if (itemKind == kCeiling) sky = options.IEIsSkyFace() ? 1 : -1;
  options.IEGetNoModulate(noModulate);
  options.IEGetIsStreamInterface(stream);
  options.IEGetStreamChannelID(streamChannel);
  options.IEGetIsSampledAnimation(sampled);
  options.IEGetSampledAnimType(sampledType);
  options.IEGetSampledAnimDirection(sampledDirection);
  options.IEGetSampledAnimDelay(sampledDelay);
  options.IEGetSampledAnimDistance(sampledDistance);
  options.IEGetSampledAnimWidth(sampledWidth);
  options.IEGetSampledAnimHeight(sampledHeight);
  options.IEGetIsTransparency(transparency);
  options.IEGetTransparencyColor(transparentColour);
  UpdateData(false);
  ApplyEnabling();
}

// ---- sound

CIconSound::CIconSound()
    : PropertyPage(164, PageCaption(7),
                   {{Kind::Label, IDC_STATIC, "Collision sound"},
                    {Kind::Edit, 1076, ""},
                    {Kind::Button, 1077, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Selection sound"},
                    {Kind::Edit, 1078, ""},
                    {Kind::Button, 1079, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Open sound"},
                    {Kind::Edit, 1080, ""},
                    {Kind::Button, 1081, "Browse...", SameLine},
                    {Kind::Label, IDC_STATIC, "Deletion sound"},
                    {Kind::Edit, 1082, ""},
                    {Kind::Button, 1083, "Browse...", SameLine},
                    {Kind::Button, 1003, "OXEL..."}}) {
  BindText(1076, collision, kTextLimit);
  BindText(1078, selection, kTextLimit);
  BindText(1080, opening, kTextLimit);
  BindText(1082, deletion, kTextLimit);
  OnCommand(1077, [this] { Browse(1076, "Choose a Sound File for Icon Collisions"); });
  OnCommand(1079, [this] { Browse(1078, "Choose a Sound File for Icon Selection"); });
  OnCommand(1081, [this] { Browse(1080, "Choose a Sound File for Icon Open and Run"); });
  OnCommand(1083, [this] { Browse(1082, "Choose a Sound File for Icon Deletion"); });
  OnCommand(1003, [this] { Behaviour(); });
}

void CIconSound::OnSetActive() {
  Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_NEXT);
  UpdateData(false);
  const bool may = IWMayChange(kMaySounds) == 1;
  // Edits and their Browse buttons alternate from 1076 to 1083, so the loop covers all four pairs.
  // The OXEL button, 1003, lies outside the range and stays enabled.
  for (int id = 1076; id <= 1083; ++id) Enable(id, may);
}

void CIconSound::Browse(int edit, const char* title) {
  if (!UpdateData(true)) return;
  // The edit's id picks the field, with 1082 falling through to deletion. As a reference, sound
  // writes the chosen path directly into the page's field, which UpdateData(false) then shows.
  std::string& sound = edit == 1076 ? collision : edit == 1078 ? selection : edit == 1080 ? opening : deletion;
  auto chosen = BrowseFile(this, title, {{"Sound Files (*.wav)", "*.wav"}}, sound, RSGetMediaDir);
  if (!chosen) return;
  sound = *chosen;
  UpdateData(false);
}

void CIconSound::Behaviour() {
  if (!UpdateData(true)) return;
  CIconBehave dialog(this);
  dialog.IBClear();
  dialog.doorOffered = doorOffered;
  dialog.statementsAllowed = statementsAllowed;
  dialog.door = door;
  dialog.statementFile = statementFile;
  dialog.forceReload = forceReload;
  dialog.pauseInactive = pauseInactive;
  if (dialog.Run() != IDOK) return;
  // The door setting is taken back only where it was offered; otherwise the item's own value
  // survives whatever the dialog holds.
  if (doorOffered) door = dialog.door;
  statementFile = dialog.statementFile;
  forceReload = dialog.forceReload;
  pauseInactive = dialog.pauseInactive;
}

// ---- completion

CIconCreate::CIconCreate()
    : PropertyPage(154, PageCaption(8),
                   {{Kind::Label, IDC_STATIC, "Press Finish to hand the icon back to your world."}}) {}

// On the last page Finish takes the place of Next, while Back still allows corrections.
void CIconCreate::OnSetActive() { Sheet()->SetWizardButtons(PSWIZB_BACK | PSWIZB_FINISH); }

}  // namespace glyphsmith
