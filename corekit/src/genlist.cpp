#include "corekit/genlist.h"

#include <cstdlib>

CRGenList::~CRGenList() {
  while (head) {
    tagHolder* next = head->next;
    std::free(head);
    head = next;
  }
  current = nullptr;
}

int CRGenList::GLInitialise() {
  head = nullptr;
  current = nullptr;
  return 1;
}

int CRGenList::GLAdd(void* object, void* key) {
  auto* node = static_cast<tagHolder*>(std::malloc(sizeof(tagHolder)));
  if (!node) return 0;
  node->object = object;
  node->key = key;
  node->next = nullptr;
  if (!head) {
    head = node;
  } else {
    tagHolder* tail = head;
    while (tail->next) tail = tail->next;
    tail->next = node;
  }
  return 1;
}

int CRGenList::GLFind(void* object) {
  for (tagHolder* n = head; n; n = n->next) {
    if (n->object == object) {
      current = n;
      return 1;
    }
  }
  current = nullptr;
  return 0;
}

int CRGenList::GLRemoveFromList(void* object) {
  current = nullptr;
  tagHolder** link = &head;
  while (*link) {
    if ((*link)->object == object) {
      tagHolder* gone = *link;
      *link = gone->next;
      std::free(gone);
      return 1;
    }
    link = &(*link)->next;
  }
  return 0;
}

int CRGenList::GLSelectFirstObject(void** object, void** key) {
  if (!head) return 0;
  current = head;
  if (object) *object = head->object;
  if (key) *key = head->key;
  return 1;
}

int CRGenList::GLSelectNextObject(void** object, void** key) {
  if (!current || !current->next) return 0;
  current = current->next;
  if (object) *object = current->object;
  if (key) *key = current->key;
  return 1;
}

int CRGenList::GLGetCurrentByAddress(tagHolder** node) const {
  if (!current) return 0;
  *node = current;
  return 1;
}

int CRGenList::GLSetCurrentByAddress(tagHolder* node) {
  if (!head) return 0;
  current = node;
  return 1;
}
