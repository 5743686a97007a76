// The icon loader object: its state, the choice among an icon's images, and the making of a
// texture from the chosen image through the bitmap loader's stages.
#include <cstdlib>
#include <cstring>

#include "corekit/texthelp.h"
#include "iconread.h"
#include "picturekit/bitmap.h"
#include "picturekit/icon.h"

namespace {

// Blocks from the C heap, freed unless released.
struct HeapBlocks {
  uint8_t* pixels = nullptr;
  PALETTEENTRY* palette = nullptr;
  ~HeapBlocks() {
    std::free(pixels);
    std::free(palette);
  }
};

}  // namespace

CRmIcon::CRmIcon() = default;

CRmIcon::~CRmIcon() { ReleaseModule(); }

int CRmIcon::RIInitialise(void* owner, void* ownerWindow, int bits, int resolution) {
  MGInitialise();
  instance = owner;
  window = ownerWindow;
  colourBits = bits;
  bitmapResolution = resolution;
  textureSide = 32;
  Reset();
  return 1;
}

int CRmIcon::RISetError(int id) {
  slot.SetError(id);
  return 1;
}

int CRmIcon::RIGetError(int* out) const { return slot.GetError(out); }

int CRmIcon::RISetComment(const char* text) {
  slot.SetComment(text);
  return 1;
}

int CRmIcon::RIGetComment(char* out) const { return slot.GetComment(out); }

int CRmIcon::RISetBitmapResolution(int resolution) {
  bitmapResolution = resolution;
  return 1;
}

int CRmIcon::RIGetBitmapResolution(int* out) const {
  if (!out) return 0;
  *out = bitmapResolution;
  return 1;
}

void CRmIcon::ReleaseModule() {
  programInfo.module.reset();
  programInfo.source.reset();
  programInfo.file.clear();
}

// Every load and every open of an enumeration starts afresh; an open enumeration ends here.
void CRmIcon::Reset() {
  ReleaseModule();
  enumIndex = -1;
  file16[0] = '\0';
  image = D3DRMIMAGE{};
  image.aspectx = image.aspecty = 1;
  image.depth = 8;
  pickClass = pickIndex = -1;
  best64 = best32 = best16 = best8 = -1;
  slot.Clear();
}

int CRmIcon::Fail(int id) {
  slot.SetError(id);
  return 0;
}

void CRmIcon::Offer(int index, int width, int height, int depth) {
  auto take = [&](int cls, int* best) {
    if (depth > *best) {
      *best = depth;
      pickIndex = index;
      pickClass = cls;
    }
  };
  if (width == 64 && height == 64) {
    take(64, &best64);
  } else if (width == 32 && height == 32) {
    if (pickClass != 64) take(32, &best32);
  } else if (width == 16 && height == 16) {
    if (pickClass != 64 && pickClass != 32) take(16, &best16);
  } else if (width == 8 && height == 8) {
    if (pickClass != 64 && pickClass != 32 && pickClass != 16) take(8, &best8);
  } else if (pickClass == -1) {
    pickIndex = index;
  }
}

void CRmIcon::OfferEntry(int index, picturekit::IconEntry& entry, picturekit::IconEntry* chosen,
                         int* refusal) {
  if (int id = picturekit::IconEntryRefusal(entry)) {
    if (!*refusal) *refusal = id;
    return;
  }
  Offer(index, entry.width, entry.height, entry.depth);
  if (pickIndex == index) *chosen = std::move(entry);
}

// Index images become an index pixel block (one byte a pixel for 1 and 8 bits, two pixels a byte
// for 2 and 4 bits) with the masked pixels set to the transparent index, and a palette of the
// colour table. Direct-colour and PNG images become 32-bit blue, green, red, alpha pixels; their
// fully transparent pixels turn white, as index images show theirs where the table has white.
int CRmIcon::PrepareEntry(const picturekit::IconEntry& e, uint8_t** pixelsOut,
                          PALETTEENTRY** paletteOut) {
  if (int id = picturekit::IconEntryRefusal(e)) return Fail(id);
  const size_t w = static_cast<size_t>(e.width), h = static_cast<size_t>(e.height);
  HeapBlocks blocks;
  const int tableEntries = picturekit::IndexEntries(e.depth);

  if (tableEntries == 0) {
    int dw = 0, dh = 0;
    std::vector<uint8_t> rgba;
    if (!picturekit::DecodeIconRgba(e, &dw, &dh, &rgba))
      return Fail(e.png ? corekit::kErrIconImageValues : corekit::kErrIconDepth);
    const size_t count = size_t(dw) * size_t(dh);
    blocks.pixels = static_cast<uint8_t*>(std::malloc(count * 4));
    if (!blocks.pixels) return Fail(corekit::kErrPixelMemory8Bit);
    for (size_t y = 0; y < size_t(dh); ++y) {
      const uint8_t* in = rgba.data() + (size_t(dh) - 1 - y) * size_t(dw) * 4;  // bottom row first
      uint8_t* out = blocks.pixels + y * size_t(dw) * 4;
      for (size_t x = 0; x < size_t(dw); ++x, in += 4, out += 4) {
        const bool clear = in[3] == 0;
        out[0] = clear ? 255 : in[2];
        out[1] = clear ? 255 : in[1];
        out[2] = clear ? 255 : in[0];
        out[3] = in[3];
      }
    }
    image.width = dw;
    image.height = dh;
    image.depth = 32;
    image.rgb = 1;
    image.bytes_per_line = dw * 4;
    image.red_mask = 0xFF0000;
    image.green_mask = 0xFF00;
    image.blue_mask = 0xFF;
    image.alpha_mask = 0xFF000000;
    image.palette_size = 0;
  } else {
    // The transparent index: the last entry of the table that is white, else the last entry.
    const int colours = std::min(e.colourCount, tableEntries);
    int transparent = colours - 1;
    for (int i = colours - 1; i >= 0; --i) {
      uint8_t rgb[3];
      picturekit::IconTableColour(e, i, rgb);
      if (rgb[0] == 255 && rgb[1] == 255 && rgb[2] == 255) {
        transparent = i;
        break;
      }
    }
    if (transparent < 0) transparent = 0;
    const int outBits = e.depth == 1 || e.depth == 8 ? 8 : 4;
    const size_t row = outBits == 8 ? w : (w + 1) / 2;
    blocks.pixels = static_cast<uint8_t*>(std::calloc(row * h, 1));
    if (!blocks.pixels)
      return Fail(e.depth == 1    ? corekit::kErrPixelMemory1Bit
                  : outBits == 4 ? corekit::kErrPixelMemory4Bit
                                 : corekit::kErrPixelMemory8Bit);
    const int bits = e.depth;
    for (size_t r = 0; r < h; ++r) {
      const uint8_t* in = e.data.data() + e.colourBits + r * e.rowBytes;
      const uint8_t* mask = e.data.data() + e.maskBits + r * e.maskRowBytes;
      uint8_t* out = blocks.pixels + r * row;
      for (size_t x = 0; x < w; ++x) {
        const size_t bit = x * bits;
        int v = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
        if (mask[x / 8] & (0x80 >> (x % 8))) v = transparent;
        if (outBits == 8)
          out[x] = static_cast<uint8_t>(v);
        else
          out[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
      }
    }
    // The palette holds every entry the depth can index (zero past the table), flags 1.
    const int paletteEntries = outBits == 8 ? 256 : 16;
    blocks.palette = static_cast<PALETTEENTRY*>(std::calloc(paletteEntries, sizeof(PALETTEENTRY)));
    if (!blocks.palette) return Fail(corekit::kErrIconPaletteMemory);
    if (colours > 0)
      std::memcpy(blocks.palette, e.data.data() + e.table, sizeof(PALETTEENTRY) * colours);
    for (int i = 0; i < paletteEntries; ++i) blocks.palette[i].flags = 1;
    image.width = e.width;
    image.height = e.height;
    image.depth = outBits;
    image.rgb = 0;
    image.bytes_per_line = static_cast<int32_t>(row);
    image.red_mask = image.green_mask = image.blue_mask = image.alpha_mask = 0xFC;
    image.palette_size = colours;
  }
  image.aspectx = image.aspecty = 1;
  image.buffer2 = nullptr;
  *pixelsOut = blocks.pixels;
  *paletteOut = blocks.palette;
  blocks.pixels = nullptr;
  blocks.palette = nullptr;
  return 1;
}

// With any conversion flag set, the prepared image goes through the bitmap loader's format stage,
// side choice, resampling and swap step, as a BMP picture does.
int CRmIcon::Convert(uint8_t** pixels, PALETTEENTRY** palette) {
  if (!rgbConversion && !bgrSwapping && !forceResolution) return 1;
  CRmBitmap bitmap;
  bitmap.RBInitialise(window, colourBits, bitmapResolution);
  bitmap.RBResetLoad();
  bitmap.MGSetRGBConversion(rgbConversion);
  bitmap.MGSetBGRSwapping(bgrSwapping);
  bitmap.MGSetForceResolution(forceResolution);

  auto* header = static_cast<BITMAPINFOHEADER*>(std::calloc(1, sizeof(BITMAPINFOHEADER)));
  if (!header) return 0;
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = image.width;
  header->biHeight = image.height;
  header->biPlanes = 1;
  header->biBitCount = static_cast<uint16_t>(image.depth);
  header->biCompression = BI_RGB;
  header->biSizeImage = static_cast<uint32_t>(image.height * image.bytes_per_line);

  auto* table = reinterpret_cast<RGBQUAD*>(*palette);
  int ok = bitmap.RBPrepareFormat(header, &table, pixels);
  *palette = reinterpret_cast<PALETTEENTRY*>(table);
  if (ok && forceResolution) {
    BITMAPINFOHEADER* sizedHeader = nullptr;
    RGBQUAD* sizedTable = nullptr;
    uint8_t* sizedPixels = nullptr;
    CRmBitmap::RBGetTextureSide(&textureSide, bitmapResolution, image.width, image.height);
    ok = bitmap.RBResample(textureSide, textureSide, header, table, *pixels, &sizedHeader,
                           &sizedTable, &sizedPixels);
    if (ok) {
      std::free(header);
      std::free(*pixels);
      std::free(*palette);
      header = sizedHeader;
      *pixels = sizedPixels;
      *palette = reinterpret_cast<PALETTEENTRY*>(sizedTable);
    }
  }
  if (ok) ok = bitmap.RBFillImage(&image, header, reinterpret_cast<RGBQUAD*>(*palette), *pixels);
  std::free(header);
  return ok;
}

int CRmIcon::LoadEntry(D3DRMIMAGE* out, const picturekit::IconEntry& entry) {
  if (!out) return 0;
  HeapBlocks blocks;
  if (!PrepareEntry(entry, &blocks.pixels, &blocks.palette)) return 0;
  if (!Convert(&blocks.pixels, &blocks.palette)) return 0;
  image.buffer1 = blocks.pixels;
  image.palette = blocks.palette;
  *out = image;
  blocks.pixels = nullptr;
  blocks.palette = nullptr;
  // The blocks are the caller's now.
  image.buffer1 = nullptr;
  image.palette = nullptr;
  return 1;
}
