// CPicturekitList: one loaded texture (the surface description that asked for it, the driver's
// texture number or object, the image with its pixel and palette blocks), chained into the
// driver's list of loaded textures so that surfaces showing the same picture share one load.
//
// Ownership: until ILUpdateReferences has run the image owns its blocks and ILFreeAllDXImage
// frees them; from then on the entry frees the record and the two recorded blocks when it is
// destroyed. The blocks of a stream plug-in's texture stay the plug-in's.
#pragma once

#include "corekit/d3dtypes.h"

class CRCompText;
struct IDirect3DRMTexture;  // the scene layer's texture object; never released here

class CPicturekitList {
 public:
  CPicturekitList() {}
  ~CPicturekitList();
  CPicturekitList(const CPicturekitList&) = delete;
  CPicturekitList& operator=(const CPicturekitList&) = delete;

  int ILInitialise();
  int ILFreeAllDXImage();
  int ILSetTextureNumber(unsigned number);
  int ILGetTextureNumber(unsigned* out) const;  // 0 while the number is 0 (none)
  int ILUpdateReferences(IDirect3DRMTexture* texture, CRCompText* description);

  // The entry's own fields, set by the driver that loads the texture.
  CRCompText* description = nullptr;
  unsigned textureNumber = 0;
  D3DRMIMAGE* image = nullptr;
  D3DRMPALETTEENTRY* paletteBlock = nullptr;
  void* pixelBlock = nullptr;
  IDirect3DRMTexture* textureObject = nullptr;
  CPicturekitList* next = nullptr;
};

// A list is held by the address of its head pointer (null: empty), entries in the order added.
int GILAddTexture(CPicturekitList** head, CPicturekitList* entry);
int GILDeleteTexture(CPicturekitList** head, CPicturekitList* entry);
int GILDeleteAllTextures(CPicturekitList** head);
// The first entry whose description shows the same image as the given one.
int GILFindTexture(CPicturekitList** head, CRCompText* description, CPicturekitList** out);
int GILFindTexture(CPicturekitList** head, CRCompText* description);
