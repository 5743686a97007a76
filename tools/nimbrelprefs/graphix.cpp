/*
 * Two settings pages edit one shared setup record: the first holds the rendering choices, the
 * second sound, preview and frame delay. Fill copies the record's text fields into members, and
 * OnSetActive puts those members on the controls, so a page shows what Fill last read. From then
 * on each control's handler updates its member, writes the matching record field at once and calls
 * SetModified. Colour depth and display modes come through two replaceable functions, asked again
 * at each activation.
 */
#include "graphix.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "common/delayslider.h"
#include "common/fieldtext.h"
#include "displaymodes.h"
#include "envkit/driverlist.h"
#include "pagehelp.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {

constexpr int kTextLength = 255;
constexpr int kDelayLength = 64;
constexpr const char* kAuto = "auto";
constexpr const char* kCurrentDisplay = "Current display";
constexpr const char* kPaletteDriver = "OpenGL";  // what a screen of 256 colours or fewer renders with

// A page without a screen falls back to the primary one. With no screen at all the depth is 0,
// which OnSetActive does not count as a palette depth.
int ScreenDepth(const QWidget& page) {
  const QScreen* screen = page.screen() ? page.screen() : QGuiApplication::primaryScreen();
  return screen ? screen->depth() : 0;
}

// RandR's modes on X11; a Wayland or off-screen session lists none.
std::vector<std::string> SessionDisplayModes() {
  if (QGuiApplication::platformName() != "xcb") return {};
  return X11DisplayModes();
}

}  // namespace

// ---- Graphix -----------------------------------------------------------------------------------

CANXGraphix::CANXGraphix(SaverSetup& setup)
    : SavingPage(setup, kTemplate, "Graphix",
                 {{Kind::Label, kHeading, ""},
                  {Kind::Label, IDC_STATIC, "TALVO Background:"},
                  {Kind::DropList, kBackground,
                   "256x192\n320x240\n400x300\n512x384\n640x480\n800x600\n1024x768\n1152x864\n1280x960\n1600x1200\n"
                   "2048x1536\n2560x1920",
                   SameLine},
                  {Kind::Label, IDC_STATIC, "Display mode:"},
                  {Kind::DropList, kDisplayMode, "", SameLine},
                  {Kind::Label, IDC_STATIC, "Imported images:"},
                  {Kind::DropList, kImages, "auto\n32\n64\n128\n256", SameLine},
                  {Kind::Label, IDC_STATIC, "Sky image:"},
                  {Kind::DropList, kSky, "32\n64\n128\n256\n512\n1024", SameLine},
                  {Kind::Label, IDC_STATIC, "Graphics driver:"},
                  {Kind::DropList, kDriver, "", SameLine},
                  {Kind::Check, kAcceleration, "Hardware acceleration when possible?"}}),
      colourDepth(ScreenDepth),
      displayModes(SessionDisplayModes) {
  BindText(kHeading, heading, kTextLength);
  BindCheck(kAcceleration, acceleration);
  OnChange(kBackground, [this] { ListChanged(kBackground, background, setup_.record.renderSize); });
  OnChange(kDisplayMode, [this] { ListChanged(kDisplayMode, displayMode, setup_.record.displayMode); });
  OnChange(kImages, [this] { ListChanged(kImages, images, setup_.record.textureResolution); });
  OnChange(kSky, [this] { ListChanged(kSky, sky, setup_.record.skyResolution); });
  OnChange(kDriver, [this] { ListChanged(kDriver, driver, setup_.record.renderDriver); });
  // The handler flips the member itself instead of reading the box, and UpdateData(false) then
  // sets the box from the member, so the two agree afterwards.
  OnCommand(kAcceleration, [this] {
    acceleration = acceleration ? 0 : 1;
    common::CopyField(setup_.record.hardware, acceleration ? "YES" : "NO");
    SetModified();
    UpdateData(false);
  });
}

void CANXGraphix::Fill() {
  const SSSetup& r = setup_.record;
  driver = r.renderDriver;
  images = r.textureResolution;
  sky = r.skyResolution;
  background = r.renderSize;
  displayMode = r.displayMode;
  heading = r.graphicsText;
  acceleration = std::string(r.hardware) == "YES";
}

// Serves the five lists: the chosen entry's text goes into the page's copy and into the record
// field. N is deduced from the array, so CopyField sees its real size. With nothing selected,
// neither is touched.
template <size_t N>
void CANXGraphix::ListChanged(int id, std::string& copy, char (&field)[N]) {
  const int chosen = CurSel(id);
  if (chosen < 0) return;
  copy = ItemText(id, chosen);
  // The list shows "auto" where the record stores "0"; OnSetActive makes the reverse change before
  // it selects.
  if (id == kImages && copy == kAuto) copy = "0";
  common::CopyField(field, copy);
  SetModified();
}

// The driver and mode lists must be refilled before their selection, which searches the entries
// just added. A saved value that no entry begins with leaves its list unselected, and the record
// keeps that value.
void CANXGraphix::OnSetActive() {
  FillDrivers();
  const int depth = colourDepth(*this);
  // At 1, 4 or 8 bits the palette driver is looked up in place of the saved one; at 24 bits, for
  // example, the saved driver is.
  SelectByPrefix(*this, kDriver, depth == 1 || depth == 4 || depth == 8 ? kPaletteDriver : driver, 0);
  SelectByPrefix(*this, kImages, images == "0" ? kAuto : images, 0);
  SelectByPrefix(*this, kSky, sky, 0);
  SelectByPrefix(*this, kBackground, background, 0);
  FillDisplayModes();
  SelectByPrefix(*this, kDisplayMode, displayMode, 0);
  UpdateData(false);
}

// The list ends at the first entry that is missing.
void CANXGraphix::FillDrivers() {
  ResetContent(kDriver);
  char title[RU_MAX_PATH + 1], file[RU_MAX_PATH + 1];
  for (int more = RSGetFirstRGXEntry(title, file); more; more = RSGetNextRGXEntry(title, file))
    if (AddString(kDriver, title) < 0) break;
}

// The fixed entry goes in first, so the list is not empty where the session reports no modes. A
// mode reported twice is listed once.
void CANXGraphix::FillDisplayModes() {
  ResetContent(kDisplayMode);
  AddString(kDisplayMode, kCurrentDisplay);
  for (const std::string& mode : displayModes())
    if (FindExact(kDisplayMode, mode) < 0) AddString(kDisplayMode, mode);
}

// ---- Options -----------------------------------------------------------------------------------

CANXOptions::CANXOptions(SaverSetup& setup)
    : SavingPage(setup, kTemplate, "Options",
                 {{Kind::Check, kSound, "Play any sounds that belong to this world?"},
                  {Kind::Check, kStaticPreview, "Use static preview of world in the screen-saver settings? (recommended)"},
                  {Kind::Label, IDC_STATIC, "Speed: slow"},
                  {Kind::Slider, kSlider, "", SameLine},
                  {Kind::Label, kDelayLabel, "", SameLine}}) {
  BindCheck(kSound, sound);
  BindCheck(kStaticPreview, staticPreview);
  OnChange(kSlider, [this] {
    delay = common::PositionDelay(Pos(kSlider));
    common::CopyField(setup_.record.stepInterval, std::to_string(delay));
    ShowDelay();
    SetModified();
    UpdateData(false);
  });
  OnCommand(kSound, [this] {
    sound = sound ? 0 : 1;
    common::CopyField(setup_.record.soundOff, sound ? "NO" : "YES");
    SetModified();
    UpdateData(false);
  });
  OnCommand(kStaticPreview, [this] {
    staticPreview = staticPreview ? 0 : 1;
    common::CopyField(setup_.record.previewKind, staticPreview ? "STATIC" : "DYNAMIC");
    SetModified();
    UpdateData(false);
  });
}

void CANXOptions::Fill() {
  const SSSetup& r = setup_.record;
  // soundOff has the opposite sense to sound. An empty or unknown text means sound on and a static
  // preview, because only "YES" and "DYNAMIC" switch them off.
  sound = std::string(r.soundOff) != "YES";
  staticPreview = std::string(r.previewKind) != "DYNAMIC";
  // strtol takes the leading number, so "50 ms" gives 50 and text without a number gives 0.
  // Clamping before the cast keeps "3000000000" at 2147483647 instead of an unrelated int.
  delay = static_cast<int>(std::clamp(std::strtol(r.stepInterval, nullptr, 10), long{INT_MIN}, long{INT_MAX}));
}

// A delay that the slider cannot show stands at the nearest position it can, and keeps [JOC] and
// its label until the slider moves.
void CANXOptions::OnSetActive() {
  SetRange(kSlider, common::kDelaySliderLeft, common::kDelaySliderRight);
  SetPos(kSlider, common::DelayPosition(delay));
  ShowDelay();
  UpdateData(false);
}

void CANXOptions::ShowDelay() {
  const std::string label = "fast [" + std::to_string(delay) + " ms]";
  SetText(kDelayLabel, label.substr(0, kDelayLength));
}

}  // namespace nimbrelprefs
