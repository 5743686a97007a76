#include "picturekit/texturelist.h"

#include <cstdlib>
#include <new>

#include "corekit/comptext.h"

namespace {

bool IsStream(CRCompText* description) {
  return description && description->CTIsStreamAnimation();
}

}  // namespace

CPicturekitList::~CPicturekitList() {
  std::free(image);
  if (!IsStream(description)) {
    std::free(paletteBlock);
    std::free(pixelBlock);
  }
  paletteBlock = nullptr;
  pixelBlock = nullptr;
  image = nullptr;
  textureObject = nullptr;
  delete description;
}

int CPicturekitList::ILInitialise() {
  description = nullptr;
  textureNumber = 0;
  image = nullptr;
  paletteBlock = nullptr;
  pixelBlock = nullptr;
  textureObject = nullptr;
  next = nullptr;
  auto* d = new (std::nothrow) CRCompText;
  if (!d) return 0;
  d->CTInitialise();
  description = d;
  return 1;
}

int CPicturekitList::ILFreeAllDXImage() {
  if (!image) return 1;
  if (!IsStream(description)) {
    std::free(image->buffer1);
    std::free(image->palette);
  }
  image->buffer1 = nullptr;
  image->palette = nullptr;
  std::free(image);
  image = nullptr;
  return 1;
}

int CPicturekitList::ILSetTextureNumber(unsigned number) {
  textureNumber = number;
  return 1;
}

int CPicturekitList::ILGetTextureNumber(unsigned* out) const {
  if (!textureNumber || !out) return 0;
  *out = textureNumber;
  return 1;
}

int CPicturekitList::ILUpdateReferences(IDirect3DRMTexture* texture,
                                        CRCompText* from) {
  textureObject = texture;
  if (description && from) description->CTCopyFrom(from);
  if (image) {
    paletteBlock = image->palette;
    pixelBlock = image->buffer1;
  }
  next = nullptr;
  return 1;
}

int GILAddTexture(CPicturekitList** head, CPicturekitList* entry) {
  if (!head || !entry) return 0;
  CPicturekitList** link = head;
  while (*link) link = &(*link)->next;
  *link = entry;
  return 1;
}

int GILDeleteTexture(CPicturekitList** head, CPicturekitList* entry) {
  if (!head || !entry) return 0;
  for (CPicturekitList** link = head; *link; link = &(*link)->next) {
    if (*link == entry) {
      *link = entry->next;
      delete entry;
      return 1;
    }
  }
  return 0;
}

int GILDeleteAllTextures(CPicturekitList** head) {
  if (!head || !*head) return 0;
  CPicturekitList* entry = *head;
  while (entry) {
    CPicturekitList* next = entry->next;
    delete entry;
    entry = next;
  }
  *head = nullptr;
  return 1;
}

int GILFindTexture(CPicturekitList** head, CRCompText* description,
                   CPicturekitList** out) {
  if (out) *out = nullptr;
  if (!head || !description) return 0;
  for (CPicturekitList* entry = *head; entry; entry = entry->next) {
    if (entry->description && entry->description->CTIsTheSameImageAs(description)) {
      if (out) *out = entry;
      return 1;
    }
  }
  return 0;
}

int GILFindTexture(CPicturekitList** head, CRCompText* description) {
  return GILFindTexture(head, description, nullptr);
}
