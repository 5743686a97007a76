// Sky-box face names and cutting a panorama into faces, alike for both drivers.
#include "drivershare/skybox.h"

#include <new>

#include <cstring>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"

namespace {
const char* const kEndings[TX_SKY_FACES] = {"_fw", "_rh", "_bk", "_lf", "_up", "_dn"};
}

int TXSkyFaceFileName(CRCompText* description, int face, char* out) {
  if (!description || !out || face < 0 || face >= TX_SKY_FACES) return 0;
  char source[RU_MAX_PATH + 1] = "", stem[RU_MAX_PATH + 1] = "";
  description->CTGetSource(source);
  if (std::strlen(source) < 7) return 0;
  RUGetSkyBoxStem(source, stem);
  const char* type = description->CTIsANBFileType() ? ".anb" : ".bmp";
  if (std::strlen(stem) + 7 > RU_MAX_PATH) return 0;
  std::strcpy(out, stem);
  std::strcat(out, kEndings[face]);
  std::strcat(out, type);
  return 1;
}

void TXSetLoaderResolution(TXTextureStore* store, int resolution) {
  if (store->bitmap) store->bitmap->RBSetResolution(resolution);
  if (store->icon) store->icon->RISetBitmapResolution(resolution);
}

int TXNameCutSkyFace(CRCompText* description, int face, CRCompText* copy) {
  char texture[RU_MAX_PATH + 1] = "", local[RU_MAX_PATH + 1] = "";
  int across = 1, down = 1;
  if (!copy->CTCopyFrom(description)) return 0;
  description->CTGetTexture(texture);
  description->CTGetTiling(&across, &down);
  if (!RUMkLocalSkyTextureName(texture, face, across, down, local)) return 0;
  return copy->CTSetTexture(local);
}

int TXCutSkyFace(TXTextureStore* store, CPicturekitList* panorama, int face, CRCompText* copy,
                 CPicturekitList** out) {
  if (!store->bitmap || !panorama || !panorama->image) return 0;
  auto* record = new (std::nothrow) CPicturekitList;
  if (!record) return 0;
  int across = 1, down = 1;
  copy->CTGetTiling(&across, &down);
  IDirect3DRMTexture* object = nullptr;
  const bool made =
      record->ILInitialise() && store->bitmap->MGMallocNewDXImage(&record->image) &&
      store->bitmap->RBMkSkyBoxFace(panorama->image, face, across, down, record->image) &&
      (!store->side || store->side->TXMakeTextureObject(record, copy, &object)) &&
      record->ILUpdateReferences(object, copy);
  if (!made) {
    record->ILFreeAllDXImage();
    delete record;
    return 0;
  }
  GILAddTexture(&store->head, record);
  if (out) *out = record;
  return 1;
}
