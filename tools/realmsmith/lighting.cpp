/*
 * Edits the world's lighting settings, which CRWLighting holds in public fields. Its check boxes
 * are bound to separate 0/1 members: OnSetActive fills these from the fields, and clicks and
 * OnKillActive write them back. The two dialogs work on copies that SetupLighting and SetupFog
 * hand in before Run and take back only on IDOK, so Cancel changes nothing. Fog and background
 * share one colour while fog is on, and the page's handlers keep the two equal.
 */
#include "lighting.h"

#include "common/swatch.h"
#include "pages.h"
#include "platform/ui/seams.h"
#include "suncontrol.h"

namespace realmsmith {

using namespace platform::ui;

namespace {

// SameLine puts the swatch beside the button listed before it. The widget is made by the callback,
// which receives its parent.
Row SwatchRow(int id) {
  return {Kind::Custom, id, "", SameLine, [](QWidget* parent) { return common::MakeSwatch(parent); }};
}

}  // namespace

// ---- the sun or moon and the ambient light

CRWSetupLight::CRWSetupLight(QWidget* parent)
    : Dialog(kTemplate, "Setup lighting [page 6a]",
             {{Kind::Check, kSunOn, "Show light from sun or moon?"},
              {Kind::Button, kSunColour, "Set sun or moon color"},
              SwatchRow(kSunSwatch),
              {Kind::Check, kInverted, "Invert for special effect?"},
              {Kind::Check, kAmbientOn, "Show ambient light?"},
              {Kind::Button, kAmbientColour, "Set ambient color"},
              SwatchRow(kAmbientSwatch),
              {Kind::Label, IDC_STATIC, "Drag the sun or moon to its place in the sky:"},
              {Kind::Custom, kPlace, "", 0, [](QWidget* parent) { return new CRMultiControl(parent); }},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent) {
  BindCheck(kSunOn, sunOn);
  BindCheck(kInverted, inverted);
  BindCheck(kAmbientOn, ambientOn);
  // These two boxes switch other controls on and off. ApplyEnabling looks at the members, not the
  // controls, so UpdateData has to read the boxes first.
  for (int id : {kSunOn, kAmbientOn})
    OnCommand(id, [this] {
      UpdateData(true);
      ApplyEnabling();
    });
  OnCommand(kInverted, [this] { UpdateData(true); });
  OnCommand(kSunColour, [this] { ChooseInto(sunColour); });
  OnCommand(kAmbientColour, [this] { ChooseInto(ambientColour); });
}

// Null when the control is absent or of another class, which is why callers test the result.
CRMultiControl* CRWSetupLight::Place() const { return dynamic_cast<CRMultiControl*>(Control(kPlace)); }

void CRWSetupLight::OnInitDialog() {
  UpdateData(false);
  // The prepared mark lets the stored place be set only once, so a later call cannot move a dot
  // the user has already dragged.
  if (CRMultiControl* place = Place(); place && !place->MCIsPrepared()) {
    place->MCSetPrepared();
    place->MCSetNx(leftRight);
    place->MCSetNy(upDown);
    place->MCSetCursor(QCursor(Qt::OpenHandCursor));
  }
  ApplyEnabling();
  PaintSwatches();
}

void CRWSetupLight::ApplyEnabling() {
  Enable(kSunColour, sunOn != 0);
  Enable(kInverted, sunOn != 0);
  Enable(kAmbientColour, ambientOn != 0);
}

void CRWSetupLight::PaintSwatches() {
  common::PaintSwatch(Control(kSunSwatch), sunColour);
  common::PaintSwatch(Control(kAmbientSwatch), ambientColour);
}

// Takes the member by reference, so one routine serves both colours. Without a choice the colour
// and the swatches stay as they are.
void CRWSetupLight::ChooseInto(uint32_t& colour) {
  if (auto chosen = ChooseColour(this, colour)) {
    colour = *chosen;
    PaintSwatches();
  }
}

void CRWSetupLight::OnOK() {
  // Pixels round the place: an undragged dot leaves the stored numbers exactly as they were.
  if (CRMultiControl* place = Place(); place && place->MCWasDragged()) {
    leftRight = place->MCGetNx();
    upDown = place->MCGetNy();
  }
  Dialog::OnOK();
}

// ---- fog

CRWSetupFog::CRWSetupFog(QWidget* parent)
    : Dialog(kTemplate, "Setup fog [page 6b]",
             {{Kind::Button, kColour, "Set fog color..."},
              SwatchRow(kSwatch),
              {Kind::Label, IDC_STATIC, "Start distance"},
              {Kind::Edit, kStart, "", SameLine},
              {Kind::Label, IDC_STATIC, "End distance"},
              {Kind::Edit, kEnd, "", SameLine},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine}},
             parent) {
  // Both distances are bound to the range 0 to 1000; their order is checked separately in OnOK.
  BindFloat(kStart, start, 0.0f, kFarthest);
  BindFloat(kEnd, end, 0.0f, kFarthest);
  OnCommand(kColour, [this] {
    if (auto chosen = ChooseColour(this, colour)) {
      colour = *chosen;
      common::PaintSwatch(Control(kSwatch), colour);
    }
  });
}

void CRWSetupFog::OnInitDialog() {
  UpdateData(false);
  common::PaintSwatch(Control(kSwatch), colour);
}

void CRWSetupFog::OnOK() {
  // The fields must be read before they are compared; if reading fails, the dialog stays open.
  if (!UpdateData(true)) return;
  // Start 60 with end 50 brings the message and leaves the dialog open, so the user can correct
  // either value.
  if (start > end) {
    MessageBox(this, "Start distance must be less than End distance.", "Setup fog", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  EndDialog(IDOK);
}

// ---- the page

CRWLighting::CRWLighting()
    : PropertyPage(kTemplate, WorldPageCaption(6),
                   {Heading("WORLD  LIGHTING"),
                    {Kind::Check, kDynamic, "Use dynamic lighting?"},
                    {Kind::Button, kSetupLighting, "Setup Lighting...", SameLine},
                    {Kind::Check, kFog, "Use fog?"},
                    {Kind::Button, kSetupFog, "Setup Fog...", SameLine},
                    {Kind::Check, kWireFrame, "Show wire frame instead of textures?"},
                    {Kind::Button, kBackground, "Set background color..."},
                    SwatchRow(kBackgroundSwatch)}) {
  BindCheck(kDynamic, dynamicCheck_);
  BindCheck(kFog, fogCheck_);
  BindCheck(kWireFrame, wireCheck_);
  // UpdateData reads all three boxes, but each handler stores only its own. The other fields keep
  // their values, even ones besides 0 and 1, until the page is left.
  OnCommand(kDynamic, [this] {
    UpdateData(true);
    dynamic = dynamicCheck_;
    ApplyEnabling();
  });
  OnCommand(kFog, [this] {
    UpdateData(true);
    fogOn = fogCheck_;
    // Fog hides the background: the two keep one colour.
    if (fogOn) {
      // The background wins when fog is switched on: an earlier fog colour is overwritten.
      fogColour = background;
      PaintSwatch();
    }
    ApplyEnabling();
  });
  OnCommand(kWireFrame, [this] {
    UpdateData(true);
    wireFrame = wireCheck_;
  });
  // The button is enabled only while fog is off, so fogColour can wait: it is copied when fog is
  // switched on.
  OnCommand(kBackground, [this] {
    if (auto chosen = ChooseColour(this, background)) {
      background = *chosen;
      PaintSwatch();
    }
  });
  OnCommand(kSetupFog, [this] { SetupFog(); });
  OnCommand(kSetupLighting, [this] { SetupLighting(); });
}

// Only the value 1 shows as checked. The members must be set before UpdateData(false) copies them
// to the boxes and ApplyEnabling tests them.
void CRWLighting::OnSetActive() {
  dynamicCheck_ = dynamic == 1 ? 1 : 0;
  fogCheck_ = fogOn == 1 ? 1 : 0;
  wireCheck_ = wireFrame == 1 ? 1 : 0;
  UpdateData(false);
  ApplyEnabling();
  PaintSwatch();
}

void CRWLighting::ApplyEnabling() {
  Enable(kSetupLighting, dynamicCheck_ != 0);
  Enable(kSetupFog, fogCheck_ != 0);
  // With fog on, the shared colour is changed through the fog dialog instead.
  Enable(kBackground, fogCheck_ == 0);
}

void CRWLighting::PaintSwatch() { common::PaintSwatch(Control(kBackgroundSwatch), background); }

bool CRWLighting::OnKillActive() {
  // Returns before anything is stored, so a failed read leaves the fields as they were.
  if (!UpdateData(true)) return false;
  dynamic = dynamicCheck_;
  fogOn = fogCheck_;
  wireFrame = wireCheck_;
  return true;
}

void CRWLighting::SetupFog() {
  CRWSetupFog dialog(this);
  dialog.colour = fogColour;
  dialog.start = fogStart;
  dialog.end = fogEnd;
  // On any other result the edited copies are dropped together with the dialog.
  if (dialog.Run() != IDOK) return;
  fogColour = dialog.colour;
  fogStart = dialog.start;
  fogEnd = dialog.end;
  // Keeps the background equal to the fog colour; the page's swatch shows the background, so it is
  // painted again.
  background = fogColour;
  PaintSwatch();
}

void CRWLighting::SetupLighting() {
  CRWSetupLight dialog(this);
  // Anything but 0 counts as on: the initial sunOn of -1 shows as checked and becomes 1 on OK.
  dialog.sunOn = sunOn != 0 ? 1 : 0;
  dialog.sunColour = sunColour;
  dialog.leftRight = leftRight;
  dialog.upDown = upDown;
  dialog.ambientOn = ambientOn != 0 ? 1 : 0;
  dialog.ambientColour = ambientColour;
  // The record keeps a sign where the dialog has a check box. Zero and negative values show as
  // inverted, and OK writes back exactly 1.0 or -1.0.
  dialog.inverted = sign > 0.0f ? 0 : 1;
  if (dialog.Run() != IDOK) return;
  sunOn = dialog.sunOn;
  sunColour = dialog.sunColour;
  leftRight = dialog.leftRight;
  upDown = dialog.upDown;
  ambientOn = dialog.ambientOn;
  ambientColour = dialog.ambientColour;
  sign = dialog.inverted ? -1.0f : 1.0f;
}

}  // namespace realmsmith
