/*
 * Gives a device with at most 8 colour bits a palette computed from its pixel format, and manages
 * the system palette while that palette is shown. PAInitialise comes first, then PAInitAttributes,
 * which builds the palette and sets active; PARealize then shows it, shows it in the background or
 * puts up the static colours, and PARelease ends it. While active is 0, realising and releasing
 * succeed without doing anything. Taking the system palette saves desktop element colours, and
 * giving it back sets them again.
 */
#include "picturekit/palet.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Component values by number of bits: the colour cube's steps on each axis.
constexpr uint8_t kOneBit[2] = {0, 255};
// The steps are uneven: two thirds of the way is 191, not 170, so a linear formula would give
// other colours.
constexpr uint8_t kTwoBits[4] = {0, 116, 191, 255};
constexpr uint8_t kThreeBits[8] = {0, 63, 104, 139, 171, 200, 229, 255};

// For each static colour, the palette index it takes in the last 3-3-2 palette built.
int g_staticSlots[PK_STATIC_COLOURS];

// Cuts one colour's bits out of a palette index. In a 3-3-2 format index 197 (11000101) has red 5,
// green 0 and blue 3, hence 200, 0, 255. Other widths than 1 to 3 give 0.
uint8_t Component(int index, int bits, int shift) {
  unsigned v = (static_cast<uint8_t>(index) >> shift) & ((1u << bits) - 1);
  switch (bits) {
    case 1: return kOneBit[v];
    case 2: return kTwoBits[v];
    case 3: return kThreeBits[v];
    default: return 0;
  }
}

bool Is332(const PKPixelFormat& f) {
  return f.redBits == 3 && f.redShift == 0 && f.greenBits == 3 && f.greenShift == 3 &&
         f.blueBits == 2 && f.blueShift == 6;
}

// The squared distance is enough for comparing and needs no root; its largest value, 195075, fits
// an int.
int Distance(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  int r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
  return r * r + g * g + bl * bl;
}

}  // namespace

CRmPalet::~CRmPalet() { PARelease(); }

int CRmPalet::PAInitialise() {
  MGInitialise();
  palette = nullptr;
  format = nullptr;
  device = nullptr;
  flushPending = systemTaken = savedUse = active = entryCount = 0;
  return 1;
}

// A null format or one deeper than 8 bits needs no palette: it succeeds with active still 0.
// Otherwise active is set last, so a failed build leaves the object inactive.
int CRmPalet::PAInitAttributes(PKDevice* dc, PKPixelFormat* pf) {
  device = dc;
  format = pf;
  if (!pf || pf->colourBits > 8) return 1;
  savedUse = PKGetSystemPaletteUse(dc);
  if (!PACreatePalette()) return 0;
  flushPending = 1;
  active = 1;
  return 1;
}

int CRmPalet::PACreatePalette() {
  // At most 256, because PAInitAttributes lets no deeper format through.
  const int n = 1 << format->colourBits;
  PALETTEENTRY entries[256];
  for (int i = 0; i < n; ++i) {
    entries[i] = {Component(i, format->redBits, format->redShift),
                  Component(i, format->greenBits, format->greenShift),
                  Component(i, format->blueBits, format->blueShift), PC_NOCOLLAPSE};
  }
  if (n == 256 && Is332(*format)) {
    // The cube must be complete by now, as the slots are chosen by distance to its colours.
    PAPlaceStaticColours(entries);
    const PALETTEENTRY* statics = PKStaticColours();
    for (int s = 0; s < PK_STATIC_COLOURS; ++s) {
      entries[g_staticSlots[s]] = statics[s];
      // Without PC_NOCOLLAPSE a static colour may map to the equal entry already in the system
      // palette, while the cube's other colours ask for entries of their own.
      entries[g_staticSlots[s]].flags = 0;
    }
  }
  PKPalette* built = PKCreatePalette(0x300, n, entries);
  if (!built) return 0;
  palette = built;
  entryCount = n;
  return 1;
}

// Chooses a slot for each static colour but writes no colour itself. Exact matches go first, so
// that a merely near colour cannot take an entry another one fits exactly.
int CRmPalet::PAPlaceStaticColours(PALETTEENTRY* entries) {
  PALETTEENTRY* statics = PKStaticColours();
  PKGetPaletteEntries(PKGetDefaultPalette(), 0, PK_STATIC_COLOURS, statics);
  // The flags mark what is taken while the slots are chosen.
  for (int s = 0; s < PK_STATIC_COLOURS; ++s) statics[s].flags = 0;
  for (int i = 0; i < 256; ++i) entries[i].flags = 0;

  for (int s = 0; s < PK_STATIC_COLOURS; ++s) {
    for (int i = 0; i < 256; ++i) {
      if (Distance(entries[i], statics[s]) == 0) {
        g_staticSlots[s] = i;
        statics[s].flags = entries[i].flags = 1;
        break;
      }
    }
  }
  for (int s = 0; s < PK_STATIC_COLOURS; ++s) {
    if (statics[s].flags) continue;
    // Nearest free entry: for 128, 0, 0 the cube's 139, 0, 0 is 121 away and 104, 0, 0 is 576, so
    // index 4 is taken if free.
    int best = -1, bestDistance = 0;
    for (int i = 0; i < 256; ++i) {
      if (entries[i].flags) continue;
      int d = Distance(entries[i], statics[s]);
      if (best < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    if (best < 0) continue;  // more static colours than entries: cannot happen on 256
    g_staticSlots[s] = best;
    entries[best].flags = 1;
  }
  // The marks must go before either table is used as a palette, where flags have their own
  // meaning.
  for (int s = 0; s < PK_STATIC_COLOURS; ++s) statics[s].flags = 0;
  for (int i = 0; i < 256; ++i) entries[i].flags = PC_NOCOLLAPSE;
  return 1;
}

int CRmPalet::Show(PKPalette* shown, bool background) {
  // Forgets the old mapping, so that realising maps the palette afresh.
  if (!PKUnrealizeObject(shown)) return 0;
  bool selected = PKSelectPalette(device, shown, background) != nullptr;
  int mapped = PKRealizePalette(device);
  return selected && mapped > 0 ? 1 : 0;
}

int CRmPalet::PARealize(int mode) {
  if (!active) return 1;
  // Done once, before the first palette is shown.
  if (flushPending) {
    PAFlushSystemPalette();
    flushPending = 0;
  }
  switch (mode) {
    case 0:
      // In front when the system palette could be taken, otherwise in the background.
      return Show(palette, !PATakeSystemPalette());
    case 1:
      if (!PAGiveBackSystemPalette()) return 0;
      return Show(palette, true);
    case 2: {
      PKPalette* statics = nullptr;
      // The take-over is tried first, so a refusal leaves no temporary palette to delete. Either
      // failure counts as success, with nothing shown.
      if (!PATakeSystemPalette() || !MGCreateLogPalette(&statics, PK_STATIC_COLOURS, PKStaticColours()))
        return 1;
      if (!PKUnrealizeObject(statics)) {
        PKDeletePalette(statics);
        return 1;
      }
      PKPalette* previous = PKSelectPalette(device, statics, false);
      bool selected = previous != nullptr;
      int mapped = PKRealizePalette(device);
      // The device must not keep a palette that is about to go.
      PKSelectPalette(device, previous, true);
      PKDeletePalette(statics);
      return selected && mapped > 0 ? 1 : 0;
    }
    default:
      return 0;
  }
}

// Fills the system palette with reserved black entries, which no other colour can share, and then
// puts the previous palette back before deleting its own. Smaller palettes skip this.
int CRmPalet::PAFlushSystemPalette() {
  if (entryCount != 256) return 1;
  PALETTEENTRY black[256];
  for (auto& e : black) e = {0, 0, 0, PC_RESERVED | PC_NOCOLLAPSE};
  PKPalette* flush = PKCreatePalette(0x300, 256, black);
  if (!flush) return 0;
  PKPalette* previous = PKSelectPalette(device, flush, false);
  PKRealizePalette(device);
  PKSelectPalette(device, previous, false);
  PKDeletePalette(flush);
  return 1;
}

// Succeeds at once if already taken, so the saved element colours are not overwritten by a second
// call.
int CRmPalet::PATakeSystemPalette() {
  if (systemTaken) return 1;
  if (PKSetSystemPaletteUse(device, SYSPAL_NOSTATIC) != SYSPAL_STATIC) return 0;
  for (int i = 0; i <= 20; ++i) elementColours[i] = PKGetSysColor(i);
  systemTaken = 1;
  return 1;
}

int CRmPalet::PAGiveBackSystemPalette() {
  if (!systemTaken) return 1;
  systemTaken = 0;
  // Elements past those saved at the take-over keep their current colour when the scheme
  // lacks them.
  for (int i = 21; i < PK_DISPLAY_ELEMENTS; ++i) elementColours[i] = PKGetSysColor(i);
  // Colours the scheme has replace the saved ones; without a scheme the saved ones stand.
  PAReadColourScheme(elementColours, PK_DISPLAY_ELEMENTS);
  PKSetSystemPaletteUse(device, SYSPAL_STATIC);
  int elements[PK_DISPLAY_ELEMENTS];
  for (int i = 0; i < PK_DISPLAY_ELEMENTS; ++i) elements[i] = i;
  PKSetSysColors(PK_DISPLAY_ELEMENTS, elements, elementColours);
  return 1;
}

// Reads each element as three decimal numbers: "0 128 255" becomes 0xFF8000, red in the lowest
// byte. Text that is empty, too long or incomplete leaves that element's colour as it was.
int CRmPalet::PAReadColourScheme(uint32_t* colours, int n) {
  const PKDisplay& display = PKGetDisplay();
  if (!display.hasColourScheme || !colours) return 0;
  for (int i = 0; i < n && i < PK_DISPLAY_ELEMENTS; ++i) {
    const std::string& text = display.colourScheme[i];
    if (text.empty() || text.size() > 64) continue;
    long red = 0, green = 0, blue = 0;
    if (std::sscanf(text.c_str(), "%ld %ld %ld", &red, &green, &blue) != 3) continue;
    colours[i] = uint32_t(red & 0xFF) | uint32_t(green & 0xFF) << 8 | uint32_t(blue & 0xFF) << 16;
  }
  return 1;
}

int CRmPalet::PARelease() {
  if (!active) return 1;
  if (savedUse) PKSetSystemPaletteUse(device, savedUse);
  PKBroadcastSysColourChange();
  if (palette) {
    // The device gets the default palette first, so that it does not hold the one about to be
    // deleted.
    PKSelectPalette(device, PKGetDefaultPalette(), true);
    PKDeletePalette(palette);
    palette = nullptr;
  }
  active = 0;
  return 1;
}
