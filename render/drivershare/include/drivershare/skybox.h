// The sky box's textures as both render drivers load them: six faces named by a common stem,
// or six faces cut from one panoramic picture and stored under local names.
//
// Faces are numbered in the order of their file endings: 0 forward ("_fw"), 1 right ("_rh"),
// 2 back ("_bk"), 3 left ("_lf"), 4 up ("_up"), 5 down ("_dn").
#pragma once

#include "drivershare/texturestore.h"

enum { TX_SKY_FACES = 6 };

// The face file of `face`: the stem of the description's source, the face's ending and ".anb"
// for a texture list, else ".bmp". 0 when the source is too short to hold an ending.
int TXSkyFaceFileName(CRCompText* description, int face, char* out);
// Both image loaders to this resolution (the sky's while a sky loads, else the textures').
void TXSetLoaderResolution(TXTextureStore* store, int resolution);
// `copy` becomes the description under the local name of the cut face `face` of its picture.
int TXNameCutSkyFace(CRCompText* description, int face, CRCompText* copy);
// Cuts face `face` from the picture of `panorama` (a stored record) at the bitmap loader's
// resolution and stores it under `copy` (named by TXNameCutSkyFace); the new record goes out.
// On failure nothing new stays in the store.
int TXCutSkyFace(TXTextureStore* store, CPicturekitList* panorama, int face, CRCompText* copy,
                 CPicturekitList** out);
