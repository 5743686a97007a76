/*
 * Keeps loaded textures in a linked chain with an index by picture name beside it. The chain holds
 * the order of adding and owns its entries; the index narrows a search to entries of the same name
 * before full descriptions are compared. Adding and deleting must update both. An entry goes
 * through ILInitialise and ILUpdateReferences before it joins a chain.
 */
#include "picturekit/texturelist.h"

#include <cstdlib>
#include <new>

#include "corekit/comptext.h"
#include "corekit/limits.h"
#include "corekit/textcopy.h"
#include "platform/sys/paths.h"

namespace {

bool IsStream(CRCompText* description) {
  return description && description->CTIsStreamAnimation();
}

// A description's picture name as descriptions compare it: without case, '/' and '\' alike.
std::string NameKey(const CRCompText* description) {
  char name[RU_MAX_PATH + 1] = "";
  if (description) description->CTGetTexture(name);
  std::string key(name);
  for (char& c : key) c = platform::sys::IsSeparator(c) ? '/' : corekit::Upper(c);
  return key;
}

}  // namespace

CPicturekitList::~CPicturekitList() {
  std::free(image);
  // A stream's palette and pixels are not freed with the entry. The test reads the description,
  // which is therefore deleted last.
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

// Overwrites the pointers without freeing them, so it suits only a fresh entry. Without memory it
// returns 0 and leaves description null.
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
  // Number 0 stands for none set, and out is then left untouched.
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
  // Clearing next would cut a chain behind an entry already in it.
  next = nullptr;
  return 1;
}

CPicturekitChain& CPicturekitChain::operator=(std::nullptr_t) {
  first_ = last_ = nullptr;
  byName_.clear();
  return *this;
}

int GILAddTexture(CPicturekitChain* list, CPicturekitList* entry) {
  if (!list || !entry) return 0;
  entry->next = nullptr;
  (list->last_ ? list->last_->next : list->first_) = entry;
  list->last_ = entry;
  list->byName_[NameKey(entry->description)].push_back(entry);
  return 1;
}

int GILDeleteTexture(CPicturekitChain* list, CPicturekitList* entry) {
  if (!list || !entry) return 0;
  CPicturekitList* before = nullptr;
  // Since link points at the pointer leading to the entry, the first one needs no special case.
  // Deleting B from A, B leaves before at A, which becomes last_; deleting a sole entry leaves
  // last_ null.
  for (CPicturekitList** link = &list->first_; *link; before = *link, link = &(*link)->next) {
    if (*link != entry) continue;
    *link = entry->next;
    if (list->last_ == entry) list->last_ = before;
    // The key is rebuilt from the description, so its name must not have changed since the entry
    // was added, and this must precede the delete.
    const auto named = list->byName_.find(NameKey(entry->description));
    if (named != list->byName_.end()) {
      std::erase(named->second, entry);
      if (named->second.empty()) list->byName_.erase(named);
    }
    delete entry;
    return 1;
  }
  return 0;
}

int GILDeleteAllTextures(CPicturekitChain* list) {
  if (!list || !list->first_) return 0;
  CPicturekitList* entry = list->first_;
  while (entry) {
    // Read before the delete, which destroys the link.
    CPicturekitList* next = entry->next;
    delete entry;
    entry = next;
  }
  *list = nullptr;
  return 1;
}

int GILFindTexture(CPicturekitChain* list, CRCompText* description, CPicturekitList** out) {
  if (out) *out = nullptr;
  if (!list || !description) return 0;
  // Descriptions that count as the same image must yield equal keys, or the match is missed. Among
  // several matches the earliest added wins.
  const auto named = list->byName_.find(NameKey(description));
  if (named == list->byName_.end()) return 0;
  for (CPicturekitList* entry : named->second) {
    if (entry->description && entry->description->CTIsTheSameImageAs(description)) {
      if (out) *out = entry;
      return 1;
    }
  }
  return 0;
}

int GILFindTexture(CPicturekitChain* list, CRCompText* description) {
  return GILFindTexture(list, description, nullptr);
}
