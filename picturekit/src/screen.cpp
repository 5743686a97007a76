/*
 * Models a palette display in memory, with one process-wide display record and one shared default
 * palette behind all the functions. A device holds only a pointer to its selected palette;
 * selecting changes nothing on the display until PKRealizePalette copies the entries into the
 * system palette, where PKGetSystemPaletteEntries reads them back. The static-colour mode decides
 * which slots that copy may fill, so it has to be set before realizing. Element colours and the
 * count of change notices live in the same record, apart from the palettes.
 */
#include "picturekit/screen.h"

#include <algorithm>
#include <cstring>

namespace {

// The twenty colours a palette display reserves for itself: ten at each end of its palette.
constexpr PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

// Built on first use and compared by address, which is how PKDeletePalette recognises it.
PKPalette& DefaultPalette() {
  static PKPalette palette{0x300, std::vector<PALETTEENTRY>(std::begin(kStaticColours),
                                                           std::end(kStaticColours))};
  return palette;
}

// The first ten static colours go to the lowest slots and the other ten to the highest; the slots
// between stay zero.
void InitDisplay(PKDisplay& d) {
  d = PKDisplay{};
  std::memset(d.systemPalette, 0, sizeof d.systemPalette);
  for (int i = 0; i < 10; ++i) {
    d.systemPalette[i] = kStaticColours[i];
    d.systemPalette[PK_SYSTEM_PALETTE_SIZE - 10 + i] = kStaticColours[10 + i];
  }
  std::fill(std::begin(d.elementColours), std::end(d.elementColours), 0u);
}

PKDisplay& Display() {
  static PKDisplay display = [] {
    PKDisplay d;
    InitDisplay(d);
    return d;
  }();
  return display;
}

}  // namespace

PKDisplay& PKGetDisplay() { return Display(); }

// Refills the same object, so references from PKGetDisplay remain valid. The default palette is
// not touched.
void PKResetDisplay() { InitDisplay(Display()); }

// Copies the entries; the caller owns the result and releases it with PKDeletePalette.
PKPalette* PKCreatePalette(uint16_t version, int n, const PALETTEENTRY* entries) {
  if (n < 1 || n > 65535 || !entries) return nullptr;
  auto* p = new (std::nothrow) PKPalette;
  if (!p) return nullptr;
  p->version = version;
  p->entries.assign(entries, entries + n);
  return p;
}

// Devices keep plain pointers, so select another palette into a device before deleting the one it
// holds. Null is accepted.
void PKDeletePalette(PKPalette* palette) {
  if (palette != &DefaultPalette()) delete palette;
}

PKPalette* PKGetDefaultPalette() { return &DefaultPalette(); }

// The count is cut to what exists: start 15, n 10 on a 20-entry palette gives 5. With a null out
// it is still returned, without copying.
int PKGetPaletteEntries(const PKPalette* palette, int start, int n, PALETTEENTRY* out) {
  if (!palette || start < 0 || n < 1) return 0;
  int size = static_cast<int>(palette->entries.size());
  if (start >= size) return 0;
  int count = std::min(n, size - start);
  if (out) std::copy_n(palette->entries.begin() + start, count, out);
  return count;
}

int PKGetDeviceColourBits(const PKDevice* device) {
  return device ? device->planes * device->bitsPerPixel : 0;
}

int PKGetSystemPaletteEntries(const PKDevice* device, int start, int n, PALETTEENTRY* out) {
  int bits = PKGetDeviceColourBits(device);
  // Only depths of 1 to 8 bits have a system palette; a 24-bit device gets 0.
  if (bits < 1 || bits > 8 || start < 0 || start >= PK_SYSTEM_PALETTE_SIZE || n < 1) return 0;
  int count = std::min(n, PK_SYSTEM_PALETTE_SIZE - start);
  if (out) std::copy_n(Display().systemPalette + start, count, out);
  return count;
}

// Null selects the default palette. The palette returned is never null for a valid device, so it
// can be passed back later to restore the selection.
PKPalette* PKSelectPalette(PKDevice* device, PKPalette* palette, bool background) {
  if (!device) return nullptr;
  PKPalette* previous = device->palette ? device->palette : &DefaultPalette();
  device->palette = palette ? palette : &DefaultPalette();
  device->background = background;
  return previous;
}

int PKRealizePalette(PKDevice* device) {
  if (!device) return 0;
  const PKPalette* palette = device->palette ? device->palette : &DefaultPalette();
  ++device->realizations;
  // A foreground palette takes the system palette's free slots: all of them when the static
  // colours are given up, else those between the two groups of ten.
  if (!device->background) {
    PKDisplay& d = Display();
    bool all = d.systemPaletteUse == SYSPAL_NOSTATIC;
    int first = all ? 0 : 10;
    int last = all ? PK_SYSTEM_PALETTE_SIZE : PK_SYSTEM_PALETTE_SIZE - 10;
    // Surplus entries are dropped. With the static colours kept, a palette of 3 entries fills
    // slots 10 to 12.
    int n = std::min<int>(static_cast<int>(palette->entries.size()), last - first);
    for (int i = 0; i < n; ++i) {
      d.systemPalette[first + i] = palette->entries[i];
      d.systemPalette[first + i].flags = 0;
    }
  }
  // This is the palette's full size, even when fewer entries were copied or the device is in the
  // background.
  return static_cast<int>(palette->entries.size());
}

int PKUnrealizeObject(PKPalette* palette) { return palette ? 1 : 0; }

// Returns the previous mode for restoring later. The system palette itself changes only at the
// next foreground realize.
int PKSetSystemPaletteUse(PKDevice* device, int use) {
  if (!device || (use != SYSPAL_STATIC && use != SYSPAL_NOSTATIC)) return SYSPAL_ERROR;
  int previous = Display().systemPaletteUse;
  Display().systemPaletteUse = use;
  return previous;
}

int PKGetSystemPaletteUse(const PKDevice* device) {
  return device ? Display().systemPaletteUse : SYSPAL_ERROR;
}

uint32_t PKGetSysColor(int element) {
  if (element < 0 || element >= PK_DISPLAY_ELEMENTS) return 0;
  return Display().elementColours[element];
}

// Element numbers out of range are skipped and the call still returns 1. It does not count a
// change notice; PKBroadcastSysColourChange does that separately.
int PKSetSysColors(int n, const int* elements, const uint32_t* colours) {
  if (n < 1 || !elements || !colours) return 0;
  for (int i = 0; i < n; ++i)
    if (elements[i] >= 0 && elements[i] < PK_DISPLAY_ELEMENTS)
      Display().elementColours[elements[i]] = colours[i];
  return 1;
}

void PKBroadcastSysColourChange() { ++Display().colourChangeNotices; }
