/*
 * Edits the optional settings of a texture: tiling, lighting, transparency, stream, sampling, icon
 * and sky. The IE methods load and read the members around the dialog's run, and IEInitialise must
 * come before the setters because it resets what they store. While the dialog is open, most
 * commands go through Handle, which reads the edits, changes the members and redraws the controls
 * from them. The members therefore hold the state, and ShowControls alone derives what is checked
 * and enabled. Sub-dialogs for colour, sampling, stream and icon work on the same members.
 */
#include "common/iconextra.h"

#include <string>

#include "common/about.h"
#include "common/animcom.h"
#include "common/iconselect.h"
#include "common/plugcom.h"
#include "common/swatch.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/ui/ids.h"
#include "platform/ui/seams.h"

using namespace platform::ui;

namespace {

// A null text becomes an empty string, and a longer one is cut to its first `most` bytes.
std::string Capped(const char* text, size_t most) {
  std::string s = text ? text : "";
  if (s.size() > most) s.resize(most);
  return s;
}

}  // namespace

CIconExtra::CIconExtra(QWidget* parent)
    : Dialog(kTemplate, "Smart Texture Options",
             {{Kind::Check, kDefaultTilingLR, "Use default texture tiling left-to-right?"},
              {Kind::Edit, kTilingLR, "", SameLine},
              {Kind::Check, kDefaultTilingUD, "Use default texture tiling up-and-down?"},
              {Kind::Edit, kTilingUD, "", SameLine},
              {Kind::Check, kModulate, "Modulate texture in dynamic world lighting?"},
              {Kind::Check, kTransparent, "Make texture transparent thru a color?"},
              {Kind::Button, kTransparencyColour, "Transparency color...", SameLine},
              {Kind::Custom, kSwatch, "", SameLine, common::MakeSwatch},
              {Kind::Check, kStream, "Get texture from plugin (e.g. video stream)?"},
              {Kind::Button, kSetupStream, "Setup stream...", SameLine},
              {Kind::Check, kSampled, "Animate texture by sampling?"},
              {Kind::Button, kSetupSampling, "Setup texture sampling...", SameLine},
              {Kind::Check, kDefaultIcon, "Use the default icon from this icon-bearing file?"},
              {Kind::Button, kSelectIcon, "Select an icon...", SameLine},
              {Kind::Check, kSky, "Convert this ceiling texture to sky?"},
              {Kind::Button, IDOK, "OK", Default},
              {Kind::Button, IDCANCEL, "Cancel", SameLine},
              {Kind::Button, ID_HELP, "Help...", SameLine}},
             parent) {
  BindInt(kTilingLR, tilingLR_, 0, kMaxTiling);
  BindInt(kTilingUD, tilingUD_, 0, kMaxTiling);
  OnCommand(kDefaultTilingLR, [this] { Handle([this] { ToggleDefaultTilingLR(); }); });
  OnCommand(kDefaultTilingUD, [this] { Handle([this] { ToggleDefaultTilingUD(); }); });
  OnCommand(kDefaultIcon, [this] { Handle([this] { ToggleDefaultIcon(); }); });
  OnCommand(kSky, [this] {
    // Flips between two of the three ceiling states. The third, kNoCeiling, stays out of reach
    // because ShowControls disables the box for it.
    Handle([this] { ceiling_ = ceiling_ == kCeilingSky ? kCeilingNotSky : kCeilingSky; });
  });
  // The inner lambda keeps a reference to the flag, so toggle may only be given members, which
  // live as long as the dialog. A local variable would dangle once the constructor returns.
  const auto toggle = [this](int id, int& flag) {
    OnCommand(id, [this, &flag] { Handle([&flag] { flag = !flag; }); });
  };
  // The stored flag is the reverse of the box: checked means noModulate_ is 0. Flipping works the
  // same either way.
  toggle(kModulate, noModulate_);
  toggle(kTransparent, transparent_);
  toggle(kStream, stream_);
  toggle(kSampled, sampled_);
  OnCommand(kTransparencyColour, [this] { Handle([this] { ChooseTransparencyColour(); }); });
  OnCommand(kSelectIcon, [this] { Handle([this] { SelectIcon(); }); });
  OnCommand(kSetupSampling, [this] { Handle([this] { SetupSampling(); }); });
  OnCommand(kSetupStream, [this] { Handle([this] { SetupStream(); }); });
  OnCommand(ID_HELP, [this] { common::OpenHelp(this); });
}

int CIconExtra::IEInitialise() {
  // Every member gets a value, the tilings, their defaults and transparency included.
  colour_ = 0;
  tilingLR_ = tilingUD_ = 1;
  reserved_ = 0;
  defaultTilingLR_ = defaultTilingUD_ = 1;
  // These two and useDefaultIcon_ are provisional: OnInitDialog works them out again from the
  // tilings, the file and the icon index.
  useDefaultLR_ = useDefaultUD_ = 0;
  noModulate_ = transparent_ = 0;
  stream_ = 0;
  channel_ = -1;
  sampled_ = 0;
  animType_ = -1;
  animDirection_ = 0.0f;
  animDelay_ = 0;
  animDistance_ = 0.0f;
  animWidth_ = animHeight_ = 1.0f;
  useDefaultIcon_ = 1;
  textureFile_.clear();
  iconIndex_.clear();
  defaultIconIndex_.clear();
  ceiling_ = kNoCeiling;
  readOnly_ = 0;
  return 1;
}

int CIconExtra::IESetTextureFile(const char* path) {
  textureFile_ = Capped(path, RU_MAX_PATH);
  return 1;
}

int CIconExtra::IESetIconIndexText(const char* text) {
  iconIndex_ = Capped(text, kIndexTextSize);
  return 1;
}

int CIconExtra::IESetIconIndex(int index) { return IESetIconIndexText(std::to_string(index).c_str()); }

// The index is kept as text, so 3 is stored as "3"; empty text is how the getters recognise that
// no index was set.
int CIconExtra::IESetDefaultIconIndex(int index) {
  return IESetDefaultIconIndexText(std::to_string(index).c_str());
}

int CIconExtra::IESetDefaultIconIndexText(const char* text) {
  defaultIconIndex_ = Capped(text, kIndexTextSize);
  return 1;
}

int CIconExtra::IEGetTextureFile(char* out) const {
  if (!out || textureFile_.empty()) return 0;
  RUSafeStrncpy(out, textureFile_.c_str(), RU_MAX_PATH);
  return 1;
}

int CIconExtra::IEGetIconIndexText(char* out) const {
  if (!out || iconIndex_.empty()) return 0;
  RUSafeStrncpy(out, iconIndex_.c_str(), kIndexTextSize);
  return 1;
}

// Returns 0 and leaves sky untouched when the texture is not on a ceiling, so the caller must
// check the result before using it.
int CIconExtra::IEGetIsSkyFace(int& sky) const {
  if (ceiling_ == kNoCeiling) return 0;
  sky = ceiling_ == kCeilingSky ? 1 : 0;
  return 1;
}

// Without a default index the present one is kept and 0 is returned.
int CIconExtra::IEUseDefaultIconIndex() {
  if (defaultIconIndex_.empty()) return 0;
  iconIndex_ = defaultIconIndex_;
  return 1;
}

int CIconExtra::IEIsIconBearingFile() const {
  return !textureFile_.empty() && RUMatchAnyEnding(textureFile_.c_str(), ".ico,.exe,.cpl,.dll");
}

// The use-default boxes are derived from the values set beforehand, so a caller sets values and
// not boxes. With no texture the icon box starts unchecked, which leaves the icon button enabled.
void CIconExtra::OnInitDialog() {
  useDefaultLR_ = IEIsDefaultTilingLR();
  useDefaultUD_ = IEIsDefaultTilingUD();
  useDefaultIcon_ = !textureFile_.empty() && IEIsIconBearingFile() && IEIsDefaultIconIndex();
  ShowControls();
}

// Redraws every control from the members. It has to run after each change, since enabling one
// control often depends on another's flag: a checked default locks its tiling edit, and the stream
// button needs the stream box.
void CIconExtra::ShowControls() {
  SetChecked(kDefaultTilingLR, useDefaultLR_);
  Enable(kTilingLR, !useDefaultLR_);
  SetChecked(kDefaultTilingUD, useDefaultUD_);
  Enable(kTilingUD, !useDefaultUD_);

  // With no texture both icon controls are offered; a file that bears no icons offers neither.
  const bool noFile = textureFile_.empty();
  const bool bearing = !noFile && IEIsIconBearingFile();
  SetChecked(kDefaultIcon, useDefaultIcon_);
  Enable(kDefaultIcon, noFile || bearing);
  Enable(kSelectIcon, (noFile || bearing) && !useDefaultIcon_);

  Enable(kSky, ceiling_ != kNoCeiling);
  SetChecked(kSky, ceiling_ == kCeilingSky);
  // Shown reversed, because the member records that modulation is off.
  SetChecked(kModulate, !noModulate_);
  SetChecked(kTransparent, transparent_);
  Enable(kTransparencyColour, transparent_);
  SetChecked(kStream, stream_);
  Enable(kSetupStream, stream_);
  SetChecked(kSampled, sampled_);
  Enable(kSetupSampling, sampled_);
  Enable(IDOK, !readOnly_);
  // Writes the tilings back to their edits, so a default just restored by a toggle becomes
  // visible.
  UpdateData(false);
  common::PaintSwatch(Control(kSwatch), colour_);
}

// Guards the read-only state here too, so that accepting does not depend on the OK button alone.
void CIconExtra::OnOK() {
  if (readOnly_) return;
  Dialog::OnOK();
}

// The edits must be read before the change. Otherwise the UpdateData(false) in ShowControls would
// overwrite a tiling the user has typed but not yet stored.
void CIconExtra::Handle(const std::function<void()>& change) {
  UpdateData(true);
  change();
  ShowControls();
}

// Turning the default on replaces the typed tiling; turning it off keeps the current number as the
// starting point for editing.
void CIconExtra::ToggleDefaultTilingLR() {
  useDefaultLR_ = !useDefaultLR_;
  if (useDefaultLR_) IEUseDefaultTilingLR();
}

void CIconExtra::ToggleDefaultTilingUD() {
  useDefaultUD_ = !useDefaultUD_;
  if (useDefaultUD_) IEUseDefaultTilingUD();
}

void CIconExtra::ToggleDefaultIcon() {
  useDefaultIcon_ = !useDefaultIcon_;
  if (useDefaultIcon_) IEUseDefaultIconIndex();
}

void CIconExtra::ChooseTransparencyColour() {
  // A cancelled chooser returns no value, and the old colour stays.
  if (const auto chosen = ChooseColour(this, colour_)) colour_ = *chosen;
}

void CIconExtra::SetupSampling() {
  // Delay, width and height pass through unchanged: the set-up dialog does not edit them.
  CRAnimCom anim(this);
  anim.ACSetAnimType(animType_);
  anim.ACSetDirection(animDirection_);
  anim.ACSetDistance(animDistance_);
  // Leaving here on cancel keeps all three sampling members as they were.
  if (anim.DoModal() != IDOK) return;
  anim.ACGetAnimType(animType_);
  anim.ACGetDirection(animDirection_);
  anim.ACGetDistance(animDistance_);
}

void CIconExtra::SetupStream() {
  PCChooseStream(this, CRPlugCom::kChannelMode, textureFile_, channel_, nullptr);
}

void CIconExtra::SelectIcon() {
  CIconSelect picker(this);
  picker.ISInitialise();
  picker.ISSetSourceFile(textureFile_.c_str());
  int index = 0;
  RUSafeATOI(iconIndex_.c_str(), &index);
  picker.ISSetIconIndex(index);
  if (picker.DoModal() == IDOK) {
    char path[RU_MAX_PATH + 1] = {};
    char indexText[kIndexTextSize + 1] = {};
    // Path and index are taken together, since the index counts icons within that file. For a
    // desktop entry the path is the icon file found for it, not the entry itself.
    if (picker.ISGetSourceFile(path)) textureFile_ = path;
    if (picker.ISGetIconIndexText(indexText)) iconIndex_ = indexText;
  }
  // Runs after the results are read, on OK and cancel alike.
  picker.ISTerminate();
}
