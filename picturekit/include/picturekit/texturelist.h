// CPicturekitList: one loaded texture (the surface description that asked for it, the driver's
// texture number or object, the image with its pixel and palette blocks), chained into the
// driver's list of loaded textures so that surfaces showing the same picture share one load.
//
// Ownership: until ILUpdateReferences has run the image owns its blocks and ILFreeAllDXImage
// frees them; from then on the entry frees the record and the two recorded blocks when it is
// destroyed. The blocks of a stream plug-in's texture stay the plug-in's.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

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

// A driver's list of loaded textures, entries in the order added. It reads as its first entry
// (null: empty) and keeps its last entry and an index by picture name, so that adding a texture or
// finding one does not walk the list: a world of 10,000 pictures would otherwise compare 50
// million names. Entries join and leave through the functions below; assigning null forgets them
// without deleting them.
class CPicturekitChain {
 public:
  CPicturekitChain() = default;
  CPicturekitChain(const CPicturekitChain&) = delete;
  CPicturekitChain& operator=(const CPicturekitChain&) = delete;
  CPicturekitChain& operator=(std::nullptr_t);
  operator CPicturekitList*() const { return first_; }

 private:
  friend int GILAddTexture(CPicturekitChain*, CPicturekitList*);
  friend int GILDeleteTexture(CPicturekitChain*, CPicturekitList*);
  friend int GILDeleteAllTextures(CPicturekitChain*);
  friend int GILFindTexture(CPicturekitChain*, CRCompText*, CPicturekitList**);

  CPicturekitList* first_ = nullptr;
  CPicturekitList* last_ = nullptr;
  // Entries by their description's picture name, in the order added.
  std::unordered_map<std::string, std::vector<CPicturekitList*>> byName_;
};

int GILAddTexture(CPicturekitChain* list, CPicturekitList* entry);
int GILDeleteTexture(CPicturekitChain* list, CPicturekitList* entry);
int GILDeleteAllTextures(CPicturekitChain* list);
// The first entry whose description shows the same image as the given one.
int GILFindTexture(CPicturekitChain* list, CRCompText* description, CPicturekitList** out);
int GILFindTexture(CPicturekitChain* list, CRCompText* description);
