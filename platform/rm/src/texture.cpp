// Textures: image records converted by their own description, with a decal colour key.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <bit>
#include <cstring>

#include "rmcontext.h"

namespace {

// A channel of a direct-colour pixel, widened to 8 bits.
uint32_t Channel(uint32_t pixel, uint32_t mask) {
  // Without this test a zero mask would make countr_zero return 32, and shifting a 32-bit value by
  // 32 is undefined.
  if (!mask) return 0;
  const int shift = std::countr_zero(mask);
  const uint32_t top = mask >> shift;
  // Scaling by the mask's own maximum makes a full channel exactly 255: with mask 0x7C00 the shift
  // is 10 and top is 31, so pixel 0x4000 gives 16 * 255 / 31 = 131.
  return ((pixel & mask) >> shift) * 255u / top;
}

}  // namespace

// Each rejection comes before the assign, so a false return leaves *out as it was.
bool RMConvertImage(const D3DRMIMAGE& image, std::vector<uint32_t>* out) {
  const int w = image.width, h = image.height, depth = image.depth;
  if (w < 1 || h < 1 || !image.buffer1 || w > 16384 || h > 16384) return false;
  const bool direct = image.rgb != 0;
  if (direct ? (depth != 16 && depth != 24 && depth != 32)
             : (depth != 1 && depth != 2 && depth != 4 && depth != 8))
    return false;
  // Rows are rounded up to whole bytes: three 4-bit pixels take 12 bits, hence 2 bytes.
  const int64_t needed = (int64_t(w) * depth + 7) / 8;
  const int64_t stride = image.bytes_per_line > 0 ? image.bytes_per_line : needed;
  if (stride < needed) return false;
  uint32_t red = image.red_mask, green = image.green_mask, blue = image.blue_mask;
  // The defaults apply only when all three masks are zero; if just one is, that channel stays 0.
  if (direct && !red && !green && !blue) {
    if (depth == 16) {
      red = 0x7C00, green = 0x3E0, blue = 0x1F;  // 5-5-5 without masks
    } else {
      red = 0xFF0000, green = 0xFF00, blue = 0xFF;
    }
  }
  // Texels start as opaque black and the loop ORs colour in, so an index outside the palette, or a
  // missing palette, stays black.
  out->assign(size_t(w) * h, 0xFF000000u);
  const auto* rows = static_cast<const uint8_t*>(image.buffer1);
  for (int y = 0; y < h; ++y) {
    const uint8_t* row = rows + stride * y;
    for (int x = 0; x < w; ++x) {
      uint32_t rgb = 0;
      if (direct) {
        const int bytes = depth / 8;
        uint32_t pixel = 0;
        // Pixels are put together byte by byte, lowest first, so neither alignment nor the host's
        // byte order matters.
        for (int b = 0; b < bytes; ++b) pixel |= uint32_t(row[x * bytes + b]) << (8 * b);
        rgb = (Channel(pixel, red) << 16) | (Channel(pixel, green) << 8) | Channel(pixel, blue);
      } else {
        const int bit = x * depth;
        // The leftmost pixel sits in the highest bits: at depth 4, byte 0x01 shifts by 4 for x = 0
        // (index 0) and by 0 for x = 1 (index 1).
        const int index = (row[bit / 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1);
        if (image.palette && index < image.palette_size) {
          const D3DRMPALETTEENTRY& e = image.palette[index];
          rgb = (uint32_t(e.red) << 16) | (uint32_t(e.green) << 8) | e.blue;
        }
      }
      (*out)[size_t(y) * w + x] |= rgb;
    }
  }
  return true;
}

IDirect3DRMTexture::IDirect3DRMTexture(std::shared_ptr<RMContext> context, D3DRMIMAGE* image)
    : context_(std::move(context)), image_(image) {}

IDirect3DRMTexture::~IDirect3DRMTexture() {
  if (name_ && context_->Ready()) {
    context_->MakeCurrent();
    glDeleteTextures(1, &name_);
  }
}

HRESULT IDirect3DRMTexture::SetDecalTransparency(int on) {
  // The key is baked into the texels' alpha, so switching it needs a fresh conversion from the
  // image.
  decal_ = on != 0;
  stale_ = true;
  return D3DRM_OK;
}

HRESULT IDirect3DRMTexture::SetDecalTransparentColor(D3DCOLOR rgb) {
  // The top byte is dropped because Texels compares the key with the low 24 bits only.
  key_ = rgb & 0xFFFFFF;
  stale_ = true;
  return D3DRM_OK;
}

HRESULT IDirect3DRMTexture::Changed(int, int) {
  stale_ = true;
  return D3DRM_OK;
}

const std::vector<uint32_t>& IDirect3DRMTexture::Texels() {
  if (stale_) {
    // A failed conversion is remembered as an empty list, and is not tried again until something
    // sets stale_.
    if (!image_ || !RMConvertImage(*image_, &texels_)) texels_.clear();
    if (decal_)
      for (uint32_t& t : texels_)
        if ((t & 0xFFFFFF) == key_) t &= 0xFFFFFF;  // keyed: alpha 0
    stale_ = false;
    // Makes the next GLName send the new texels under the same texture name.
    uploaded_ = false;
  }
  return texels_;
}

uint32_t IDirect3DRMTexture::GLName() {
  const std::vector<uint32_t>& texels = Texels();
  if (texels.empty()) return 0;
  if (!name_) glGenTextures(1, &name_);
  if (!uploaded_) {
    glBindTexture(GL_TEXTURE_2D, name_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // GL_BGRA bytes match 0xAARRGGBB words on a little-endian host; the first image row lands at v
    // = 0.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image_->width, image_->height, 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, texels.data());
    uploaded_ = true;
  }
  return name_;
}
