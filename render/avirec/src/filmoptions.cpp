#include "avirec/filmoptions.h"

#include <cstring>

#include "corekit/guihooks.h"
#include "corekit/limits.h"
#include "corekit/registry.h"

namespace {

// The per-user value that holds the film options; empty means none are stored.
constexpr const char* kOptionsValue = "AVIOptions";
constexpr const char* kRawText = "raw";
constexpr const char* kMjpegText = "mjpeg";

}  // namespace

int AVIReadStoredOptions(int* codec) {
  char text[RU_MAX_PATH + 1] = "";
  if (!RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, kOptionsValue, text)) return 0;
  int stored = -1;
  if (strcasecmp(text, kRawText) == 0) stored = AVI_CODEC_RAW;
  if (strcasecmp(text, kMjpegText) == 0) stored = AVI_CODEC_MJPEG;
  if (stored < 0) return 0;
  if (codec) *codec = stored;
  return 1;
}

int AVIStoreOptions(int codec) {
  if (codec != AVI_CODEC_RAW && codec != AVI_CODEC_MJPEG) return 0;
  return RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, kOptionsValue,
                      codec == AVI_CODEC_MJPEG ? kMjpegText : kRawText);
}

int AVIClearStoredOptions() {
  char text[RU_MAX_PATH + 1] = "";
  // Nothing stored is cleared already; the settings are not written for it.
  if (!RUGetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, kOptionsValue, text) || !text[0]) return 1;
  return RUSetRegText(HKEY_CURRENT_USER, RU_REG_USER_KEY, kOptionsValue, "");
}

int AVIChooseOptions(int* codec) {
  int chosen = AVI_CODEC_RAW;
  if (AVIReadStoredOptions(&chosen)) {
    if (codec) *codec = chosen;
    return 1;
  }
  const RUGuiHooks& hooks = RUGetGuiHooks();
  chosen = AVI_CODEC_RAW;
  const int confirmed = hooks.chooseFilmOptions && hooks.chooseFilmOptions(&chosen) &&
                        (chosen == AVI_CODEC_RAW || chosen == AVI_CODEC_MJPEG);
  if (!confirmed) chosen = AVI_CODEC_RAW;
  if (confirmed) AVIStoreOptions(chosen);
  if (codec) *codec = chosen;
  return confirmed ? 1 : 0;
}
