// The texture store a render driver keeps: its loaded textures (a CPicturekitList chain), the
// fail-safe descriptions that stand in for textures that cannot be loaded, and the loading of
// still pictures and icons into it. Loading changes the caller's description: its texture name
// becomes its source, and when the fail-safe stands in the whole description becomes a copy of it.
//
// Where the drivers differ (error codes, device-side texture objects, the sky fail-safe's
// tiling) the store asks the driver through TXDriverSide.
#pragma once

#include "corekit/comptext.h"
#include "corekit/errorids.h"
#include "picturekit/bitmap.h"
#include "picturekit/icon.h"
#include "picturekit/texturelist.h"

class TXDriverSide {
 public:
  virtual ~TXDriverSide() = default;
  // The driver's comment, its last message.
  virtual void TXSetComment(const char* text) = 0;
  // An error code for the driver's own code; a driver that reports only by comment ignores it.
  virtual void TXSetErrorCode(unsigned code) {}
  // The device-side texture object of a freshly loaded image; 0 fails the load.
  virtual int TXMakeTextureObject(CPicturekitList* record, CRCompText* description,
                                  IDirect3DRMTexture** out) {
    *out = nullptr;
    return 1;
  }
  // Runs once the record holds the description and the image, before it joins the store.
  virtual void TXRecordLoaded(CPicturekitList* record, CRCompText* description) {}
  // Prepares the sky fail-safe description before it stands in for the sky face `face`.
  virtual void TXPrepareSkyFailSafe(CRCompText* skyFailSafe, CRCompText* face) = 0;
};

// Error codes of the driver's own that the store gives through TXSetErrorCode.
enum {
  TX_ERROR_NOT_READABLE = corekit::kErrTextureNotReadable,  // 400
  TX_ERROR_UNKNOWN_TYPE = corekit::kErrTextureUnknownType,  // 168
};

struct TXTextureStore {
  CPicturekitChain head;             // loaded textures, in the order loaded
  CRCompText* failSafe = nullptr;    // absent until a fail-safe texture was set
  CRCompText* skyFailSafe = nullptr; // the same texture, as a sky face
  CRmBitmap* bitmap = nullptr;       // the image loaders, the driver's
  CRmIcon* icon = nullptr;
  TXDriverSide* side = nullptr;
};

// The still texture of a description, found in the store or loaded into it, with the fail-safe
// rule; 1 when the description (perhaps now the fail-safe's copy) can be drawn.
int TXLoadStaticTexture(TXTextureStore* store, CRCompText* description);
// Loads the picture or icon that the description's texture name names into an empty record and
// adds the record to the store; on failure the record stays with the caller, its image freed.
int TXLoadImageRecord(TXTextureStore* store, CRCompText* description, CPicturekitList* record);
// The fail-safe descriptions after the description was loaded: both made when absent and given
// a copy of it, the sky one flagged as a sky face; 0 when a description cannot be made.
int TXKeepFailSafeTexture(TXTextureStore* store, const CRCompText* description);
// Deletes the fail-safe descriptions; 1 when there were any.
int TXDeleteFailSafeTextures(TXTextureStore* store);
