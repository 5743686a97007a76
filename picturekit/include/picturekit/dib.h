// Packed bitmaps and the BMP writer: snapshots of device bitmaps, of what a view shows and of
// areas of the display, written as BMP files. The display shows only this process's views, so a
// capture never sees anything but what the system itself drew.
//
// A packed bitmap (HGLOBAL here) is one zero-initialised C-heap block: a 40-byte header, its
// colour table and the pixel rows, bottom row first, each padded to 4 bytes. Free it with free().
#pragma once

#include "picturekit/screen.h"
#include "platform/gl/drawtypes.h"

typedef void* HGLOBAL;

// A new logical palette of the display's current system palette, as many entries as
// DIBGetDeviceColourCount gives for the display (at most 256); null when it cannot be had. The
// caller deletes it (PKDeletePalette).
PKPalette* DIBGetSystemPalette();
// 2 to the power of (planes x bits per pixel), the exponent taken modulo 32: 1 at 32 bits.
int DIBGetDeviceColourCount(HDC dc);
// A packed bitmap of a device bitmap, 1, 4 or 8 bits deep with a colour table from the palette
// (the default palette when null) or 24 bits deep for deeper bitmaps. Null for a null bitmap or
// when the pixels cannot be read.
HGLOBAL DIBFromDeviceBitmap(HBITMAP bitmap, PKPalette* palette);
// Bytes of the colour table behind a header: entries x 4, or x 3 behind a 12-byte core header.
int DIBGetColourTableSize(const void* header);
// biClrUsed of a 40-byte header when set, else 2, 16 or 256 for 1, 4 or 8 bits and 0 beyond.
int DIBGetColourCount(const void* header);

// A packed bitmap of a view as the display shows it: mode 1 its rectangle, mode 2 its client area.
HGLOBAL DIBWindowToDIB(HWND window, int mode);
HGLOBAL DIBRectToDIB(RECT* rect);
// A device bitmap of an area of the display, clipped to the display; null for an empty area.
HBITMAP DIBScreenRectToBitmap(RECT* rect);
// Writes a packed bitmap as a BMP file, in place of a link of that name (never through it); 1 when
// all of it was written.
int DIBWriteFile(HGLOBAL dib, const char* file);
