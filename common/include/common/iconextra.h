// CIconExtra: "Smart Texture Options" (dialog 148), how one texture is applied to a surface:
// tiling both ways, lighting modulation, transparency through a colour, a stream plug-in as its
// source, sampled animation, the icon of an icon-bearing file and, for a ceiling, sky.
//
//   CIconExtra options(parent);
//   options.IEInitialise();
//   options.IESetDefaultTilingLR(1); options.IESetTilingLR(text.tilingLR); ...
//   if (options.DoModal() == IDOK) options.IEGetTilingLR(text.tilingLR); ...
//
// The dialog touches no file itself; its buttons start the icon picker (CIconSelect), the
// sampled-animation set-up (CRAnimCom) and the stream plug-in chooser (CRPlugCom).
// Colours are 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"

class CIconExtra : public platform::ui::Dialog {
 public:
  enum : int {
    kTemplate = 148,
    kDefaultTilingLR = 1010,
    kTilingLR = 1011,
    kSky = 1012,
    kDefaultIcon = 1013,
    kSelectIcon = 1015,
    kTilingUD = 1016,
    kStream = 1090,
    kSetupStream = 1091,
    kModulate = 1092,
    kSampled = 1093,
    kSetupSampling = 1094,
    kTransparent = 1095,
    kTransparencyColour = 1096,
    kDefaultTilingUD = 1098,
    kSwatch = 1102,
  };
  static constexpr int kMaxTiling = 512;
  static constexpr int kIndexTextSize = 16;
  // Ceiling state: a texture that is no ceiling, or a ceiling shown as sky or not.
  enum : int { kNoCeiling = -1, kCeilingNotSky = 0, kCeilingSky = 1 };

  explicit CIconExtra(QWidget* parent = nullptr);

  // Every option to its starting value.
  int IEInitialise();

  int IESetDefaultTilingLR(int v) { defaultTilingLR_ = v; return 1; }
  int IESetTilingLR(int v) { tilingLR_ = v; return 1; }
  int IESetDefaultTilingUD(int v) { defaultTilingUD_ = v; return 1; }
  int IESetTilingUD(int v) { tilingUD_ = v; return 1; }
  int IESetTextureFile(const char* path);
  int IESetIconIndexText(const char* text);
  int IESetIconIndex(int index);
  int IESetDefaultIconIndex(int index);
  int IESetDefaultIconIndexText(const char* text);
  int IESetIsSkyFace(int sky) { ceiling_ = sky == 1 ? kCeilingSky : kCeilingNotSky; return 1; }
  int IESetReservedValue(int v) { reserved_ = v; return 1; }
  int IESetNoModulate(int v) { noModulate_ = v; return 1; }
  int IESetIsStreamInterface(int v) { stream_ = v; return 1; }
  int IESetStreamChannelID(int v) { channel_ = v; return 1; }
  int IESetIsSampledAnimation(int v) { sampled_ = v; return 1; }
  int IESetSampledAnimType(int v) { animType_ = v; return 1; }
  int IESetSampledAnimDirection(float v) { animDirection_ = v; return 1; }
  int IESetSampledAnimDelay(int v) { animDelay_ = v; return 1; }
  int IESetSampledAnimDistance(float v) { animDistance_ = v; return 1; }
  int IESetSampledAnimWidth(float v) { animWidth_ = v; return 1; }
  int IESetSampledAnimHeight(float v) { animHeight_ = v; return 1; }
  int IESetIsTransparency(int v) { transparent_ = v; return 1; }
  int IESetTransparencyColor(uint32_t c) { colour_ = c; return 1; }
  int IESetReadOnly(int v) { readOnly_ = v; return 1; }

  int DoModal() { return Run(); }

  // Each 1; the texts into out (261 characters for the file, 17 for the index), 0 when empty.
  int IEGetTilingLR(int& v) const { v = tilingLR_; return 1; }
  int IEGetTilingUD(int& v) const { v = tilingUD_; return 1; }
  int IEGetTextureFile(char* out) const;
  int IEGetIconIndexText(char* out) const;
  int IEIsSkyFace() const { return ceiling_ == kCeilingSky ? 1 : 0; }
  int IEGetIsSkyFace(int& sky) const;  // 0 for a texture that is no ceiling
  int IEGetNoModulate(int& v) const { v = noModulate_; return 1; }
  int IEGetIsStreamInterface(int& v) const { v = stream_; return 1; }
  int IEGetStreamChannelID(int& v) const { v = channel_; return 1; }
  int IEGetIsSampledAnimation(int& v) const { v = sampled_; return 1; }
  int IEGetSampledAnimType(int& v) const { v = animType_; return 1; }
  int IEGetSampledAnimDirection(float& v) const { v = animDirection_; return 1; }
  int IEGetSampledAnimDelay(int& v) const { v = animDelay_; return 1; }
  int IEGetSampledAnimDistance(float& v) const { v = animDistance_; return 1; }
  int IEGetSampledAnimWidth(float& v) const { v = animWidth_; return 1; }
  int IEGetSampledAnimHeight(float& v) const { v = animHeight_; return 1; }
  int IEGetIsTransparency(int& v) const { v = transparent_; return 1; }
  int IEGetTransparencyColor(uint32_t& c) const { c = colour_; return 1; }

  int IEIsDefaultTilingLR() const { return tilingLR_ == defaultTilingLR_; }
  int IEIsDefaultTilingUD() const { return tilingUD_ == defaultTilingUD_; }
  int IEUseDefaultTilingLR() { tilingLR_ = defaultTilingLR_; return 1; }
  int IEUseDefaultTilingUD() { tilingUD_ = defaultTilingUD_; return 1; }
  int IEIsDefaultIconIndex() const { return iconIndex_ == defaultIconIndex_; }
  int IEUseDefaultIconIndex();  // 0 when there is no default index
  int IEIsIconBearingFile() const;

 protected:
  void OnInitDialog() override;
  void OnOK() override;

 private:
  // Handlers read the controls first and show the members again at the end.
  void Handle(const std::function<void()>& change);
  void ShowControls();
  void ToggleDefaultTilingLR();
  void ToggleDefaultTilingUD();
  void ToggleDefaultIcon();
  void ChooseTransparencyColour();
  void SetupSampling();
  void SetupStream();
  void SelectIcon();

  uint32_t colour_ = 0;
  int tilingLR_ = 1, tilingUD_ = 1;
  int reserved_ = 0;
  int defaultTilingLR_ = 1, defaultTilingUD_ = 1;
  int useDefaultLR_ = 0, useDefaultUD_ = 0;
  int noModulate_ = 0, transparent_ = 0;
  int stream_ = 0, channel_ = -1;
  int sampled_ = 0, animType_ = -1;
  float animDirection_ = 0.0f;
  int animDelay_ = 0;
  float animDistance_ = 0.0f, animWidth_ = 1.0f, animHeight_ = 1.0f;
  int useDefaultIcon_ = 1;
  std::string textureFile_;
  std::string iconIndex_, defaultIconIndex_;
  int ceiling_ = kNoCeiling;
  int readOnly_ = 0;
};
