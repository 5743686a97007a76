// The driver's side of the shared texture store: OpenGL texture names for stored textures.
#include <cstring>

#include "corekit/comptext.h"
#include "ogstate.h"

namespace {

// This driver reports only through its comment and makes its textures on first use.
class OGTextureSide : public TXDriverSide {
 public:
  void TXSetComment(const char* text) override { OGSetComment(text); }
  void TXPrepareSkyFailSafe(CRCompText* skyFailSafe, CRCompText*) override {
    skyFailSafe->CTSetTiling(1, 1);
    g_og.skyFailSafeUsed = 1;
  }
};

OGTextureSide g_side;

}  // namespace

// The bitmap and icon are copied in on each call, so the store sees the current ones. Code that
// loads textures should come through here and not use g_og.textures directly.
TXTextureStore* OGTextureStore() {
  g_og.textures.side = &g_side;
  g_og.textures.bitmap = g_og.bitmap;
  g_og.textures.icon = g_og.icon;
  return &g_og.textures;
}

int OGLoadTexture(CRCompText* description) {
  if (!description) return 0;
  if (description->CTIsAnimated()) return OGLoadAnimatedTexture(description);
  return TXLoadStaticTexture(OGTextureStore(), description);
}

int OGSetFailSafeTexture(CRCompText* description) {
  // The texture must load before the store can keep it as the fail-safe; a failed load leaves the
  // earlier one in place.
  if (!OGLoadTexture(description)) return 0;
  return TXKeepFailSafeTexture(OGTextureStore(), description);
}

int OGGetTextureNumber(GLuint* number, GLint wrap, CPicturekitList** record,
                       CRCompText* description) {
  CPicturekitList* found = nullptr;
  if (!GILFindTexture(&g_og.textures.head, description, &found)) return 0;
  if (record) *record = found;
  unsigned existing = 0;
  // A texture is uploaded once. Later calls get the same number and their `wrap` is not applied,
  // so the first caller settles the wrapping.
  if (found->ILGetTextureNumber(&existing)) {
    *number = existing;
    return 1;
  }
  D3DRMIMAGE* image = found->image;
  if (!image || !image->buffer1 || image->width <= 0 || image->height <= 0) return 0;
  GLuint name = 0;
  glGenTextures(1, &name);
  if (!name) return 0;
  int transparent = 0;
  description->CTGetIsTransparency(&transparent);
  if (transparent) {
    // Pixels of the transparent colour (0x00BBGGRR) become fully transparent, the rest opaque.
    uint32_t key = 0;
    description->CTGetTransparencyColor(&key);
    auto* p = static_cast<unsigned char*>(image->buffer1);
    const long long pixels = static_cast<long long>(image->width) * image->height;
    for (long long i = 0; i < pixels; ++i, p += 4) {
      // The bytes lie in the order blue, green, red, alpha. Pure blue, 255, 0, 0, gives 0xFF0000,
      // which matches a key of the same value. The alpha is written into the stored image itself,
      // before the upload reads it.
      const uint32_t bgr = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
      p[3] = bgr == key ? 0 : 255;
    }
  }
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, image->width, image->height, 0, GL_BGRA_EXT,
               GL_UNSIGNED_BYTE, image->buffer1);
  found->ILSetTextureNumber(name);
  *number = name;
  return 1;
}

int OGGetTextureNumber(GLuint* number, CRCompText* description) {
  return OGGetTextureNumber(number, GL_REPEAT, nullptr, description);
}

void OGDeleteAllTextures() {
  for (CPicturekitList* r = g_og.textures.head; r; r = r->next) {
    // The OpenGL names go first, while the records that hold them still exist. Without a context
    // there is nothing to delete them from, and the numbers are just cleared.
    if (r->textureNumber && g_og.context) glDeleteTextures(1, &r->textureNumber);
    r->textureNumber = 0;
  }
  GILDeleteAllTextures(&g_og.textures.head);
}
