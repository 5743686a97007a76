// Logical palettes, device contexts and the display's palette state.
//
// Linux windows are true colour: no palette ever reaches a screen. The palette code still builds,
// selects and realises palettes as it would on an 8-bit display, against the process-wide display
// record below, so that what it does stays whole and can be checked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picturekit/bmptypes.h"

enum : uint8_t { PC_RESERVED = 1, PC_EXPLICIT = 2, PC_NOCOLLAPSE = 4 };
enum { SYSPAL_ERROR = 0, SYSPAL_STATIC = 1, SYSPAL_NOSTATIC = 2 };
enum { PK_DISPLAY_ELEMENTS = 25, PK_SYSTEM_PALETTE_SIZE = 256 };

// A logical palette.
struct PKPalette {
  uint16_t version = 0x300;
  std::vector<PALETTEENTRY> entries;
};

// A device context: the depth of its device and the palette selected into it.
struct PKDevice {
  int planes = 1;
  int bitsPerPixel = 32;
  PKPalette* palette = nullptr;  // null: the default palette
  bool background = true;        // how the palette was selected
  int realizations = 0;          // palettes realised through this context
};

// The display as the palette code sees it.
struct PKDisplay {
  int systemPaletteUse = SYSPAL_STATIC;
  PALETTEENTRY systemPalette[PK_SYSTEM_PALETTE_SIZE];  // as the last foreground realisation left it
  uint32_t elementColours[PK_DISPLAY_ELEMENTS];        // red | green << 8 | blue << 16
  // The user's colour scheme by display element ("r g b" texts); hasColourScheme false means it
  // cannot be opened, an empty text that the element's value is missing.
  bool hasColourScheme = false;
  std::string colourScheme[PK_DISPLAY_ELEMENTS];
  int colourChangeNotices = 0;  // system-colour changes announced to every window
};

// The process-wide display record, and its state at start (the default palette in the system
// palette, static colours in use, no colour scheme).
PKDisplay& PKGetDisplay();
void PKResetDisplay();

// A new logical palette of n entries (1 to 65535); null otherwise. Deleted with PKDeletePalette.
PKPalette* PKCreatePalette(uint16_t version, int n, const PALETTEENTRY* entries);
void PKDeletePalette(PKPalette* palette);  // the default palette is never deleted
// The stock default palette: the twenty static colours, black first and white last.
PKPalette* PKGetDefaultPalette();
// Entries start to start + n - 1 of a palette into out; the number copied.
int PKGetPaletteEntries(const PKPalette* palette, int start, int n, PALETTEENTRY* out);

// Planes x bits per pixel of the device; 0 without one.
int PKGetDeviceColourBits(const PKDevice* device);
// System palette entries start to start + n - 1 into out (or their number when out is null);
// 0 on a device that keeps no palette (more than 8 bits).
int PKGetSystemPaletteEntries(const PKDevice* device, int start, int n, PALETTEENTRY* out);
// Selects a palette (null: the default one); returns the previous one (the default palette when
// none was selected), or null without a device.
PKPalette* PKSelectPalette(PKDevice* device, PKPalette* palette, bool background);
// Realises the selected palette; the number of its entries mapped to the system palette.
int PKRealizePalette(PKDevice* device);
// Makes the next realisation map the palette afresh; 0 for a null palette.
int PKUnrealizeObject(PKPalette* palette);
int PKSetSystemPaletteUse(PKDevice* device, int use);  // the previous use; SYSPAL_ERROR without device
int PKGetSystemPaletteUse(const PKDevice* device);
uint32_t PKGetSysColor(int element);
int PKSetSysColors(int n, const int* elements, const uint32_t* colours);
void PKBroadcastSysColourChange();
