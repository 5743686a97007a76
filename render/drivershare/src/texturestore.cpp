#include "drivershare/texturestore.h"

#include <new>

#include "corekit/filetypes.h"
#include "corekit/texthelp.h"

namespace {

// A failed load that the fail-safe did not rescue reports the loader's error as the driver's:
// the comment names the source, and the loader's error is cleared.
void TakeOverLoaderError(TXTextureStore* store, const char* source) {
  int code = corekit::kNoError;
  if (store->icon && store->icon->RIGetError(&code)) {
    store->side->TXSetComment(source);
    store->side->TXSetErrorCode(static_cast<unsigned>(code));
    store->icon->RISetError(corekit::kNoError);
    store->icon->RISetComment("");
  } else if (store->bitmap && store->bitmap->RBGetError(&code)) {
    store->side->TXSetComment(source);
    store->side->TXSetErrorCode(static_cast<unsigned>(code));
    store->bitmap->RBSetError(corekit::kNoError);
    store->bitmap->RBSetComment("");
  }
}

CPicturekitList* NewRecord() {
  auto* record = new (std::nothrow) CPicturekitList;
  if (record && !record->ILInitialise()) {
    delete record;
    return nullptr;
  }
  return record;
}

// The fail-safe standing in for a description that cannot be loaded. `record` is an empty record
// at hand (null: none yet); it is set when one is made here.
int ApplyFailSafe(TXTextureStore* store, CRCompText* description, int skyFace,
                  CPicturekitList** record) {
  if (!skyFace) {
    if (!store->failSafe || !GILFindTexture(&store->head, store->failSafe)) return 0;
    description->CTCopyFrom(store->failSafe);
    return 1;
  }
  if (!store->skyFailSafe) return 0;
  store->side->TXPrepareSkyFailSafe(store->skyFailSafe, description);
  if (GILFindTexture(&store->head, store->skyFailSafe)) {
    description->CTCopyFrom(store->skyFailSafe);
    return 1;
  }
  if (!*record && !(*record = NewRecord())) return 0;
  if (!TXLoadImageRecord(store, store->skyFailSafe, *record)) return 0;
  *record = nullptr;  // the store has it now
  description->CTCopyFrom(store->skyFailSafe);
  return 1;
}

}  // namespace

int TXLoadImageRecord(TXTextureStore* store, CRCompText* description, CPicturekitList* record) {
  if (!store || !description || !record) return 0;
  char name[RU_MAX_PATH + 1] = "";
  char index[RU_MAX_ICONINDEX + 1] = "";
  description->CTGetTexture(name);
  description->CTGetIconIndex(index);

  int loaded = 0;
  switch (RUGetFileType(name)) {
    case RFT_ICON:
      if (!store->icon || !store->icon->MGMallocNewDXImage(&record->image)) return 0;
      loaded = store->icon->RILoadICOIconIntoDX(record->image, name);
      break;
    case RFT_BITMAP:
      if (!store->bitmap || !store->bitmap->MGMallocNewDXImage(&record->image)) return 0;
      loaded = store->bitmap->RBLoadBMPIntoDX(record->image, name);
      break;
    case RFT_DLL:
    case RFT_PROGRAM:
    case RFT_CONTROLPANEL:
    case RFT_SCREENSAVER:
      if (!store->icon || !store->icon->MGMallocNewDXImage(&record->image)) return 0;
      loaded = store->icon->RILoadEXEIconIntoDX(record->image, name, index);
      break;
    case RFT_PIXMAP:
      return 0;
    default:
      store->side->TXSetComment(name);
      store->side->TXSetErrorCode(TX_ERROR_UNKNOWN_TYPE);
      return 0;
  }
  if (!loaded) {
    record->ILFreeAllDXImage();
    return 0;
  }
  IDirect3DRMTexture* object = nullptr;
  if (!store->side->TXMakeTextureObject(record, description, &object) ||
      !record->ILUpdateReferences(object, description)) {
    record->ILFreeAllDXImage();
    return 0;
  }
  store->side->TXRecordLoaded(record, description);
  return GILAddTexture(&store->head, record);
}

int TXLoadStaticTexture(TXTextureStore* store, CRCompText* description) {
  if (!store || !description || !store->side) return 0;
  char source[RU_MAX_PATH + 1] = "";
  description->CTGetSource(source);
  description->CTSetTexture(source);
  int skyFace = 0;
  description->CTGetIsSkyFace(&skyFace);
  store->side->TXSetComment(source);
  if (!source[0]) return 0;
  if (GILFindTexture(&store->head, description)) return 1;

  CPicturekitList* record = nullptr;
  int result = 0;
  if (RUIsFileReadable(source)) {
    if (!(record = NewRecord())) return 0;
    if (TXLoadImageRecord(store, description, record)) {
      return 1;
    }
    result = ApplyFailSafe(store, description, skyFace, &record);
    if (!result) TakeOverLoaderError(store, source);
  } else if (!store->failSafe) {
    store->side->TXSetErrorCode(TX_ERROR_NOT_READABLE);
  } else {
    result = ApplyFailSafe(store, description, skyFace, &record);
  }
  delete record;  // a record that did not join the store
  return result;
}

int TXKeepFailSafeTexture(TXTextureStore* store, const CRCompText* description) {
  if (!store || !description) return 0;
  for (CRCompText** kept : {&store->failSafe, &store->skyFailSafe}) {
    if (*kept) continue;
    *kept = new (std::nothrow) CRCompText;
    if (!*kept) return 0;
    (*kept)->CTInitialise();
  }
  store->failSafe->CTCopyFrom(description);
  store->skyFailSafe->CTCopyFrom(description);
  store->skyFailSafe->CTSetIsSkyFace(1);
  return 1;
}

int TXDeleteFailSafeTextures(TXTextureStore* store) {
  if (!store) return 0;
  const int held = store->failSafe || store->skyFailSafe;
  delete store->failSafe;
  delete store->skyFailSafe;
  store->failSafe = store->skyFailSafe = nullptr;
  return held;
}
