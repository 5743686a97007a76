#include "corekit/genlist.h"

#include <cstdlib>

CRGenList::~CRGenList() {
  while (head) {
    tagHolder* next = head->next;
    std::free(head);
    head = next;
  }
  tail = nullptr;
  current = nullptr;
}

int CRGenList::GLInitialise() {
  head = nullptr;
  tail = nullptr;
  current = nullptr;
  return 1;
}

int CRGenList::GLAdd(void* object, void* key) {
  auto* node = static_cast<tagHolder*>(std::malloc(sizeof(tagHolder)));
  if (!node) return 0;
  node->object = object;
  node->key = key;
  node->next = nullptr;
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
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

int CRGenList::GLHolds(const void* object) const {
  for (const tagHolder* n = head; n; n = n->next)
    if (n->object == object) return 1;
  return 0;
}

int CRGenList::GLRemoveFromList(void* object) {
  current = nullptr;
  tagHolder* before = nullptr;
  for (tagHolder* n = head; n; before = n, n = n->next) {
    if (n->object == object) {
      (before ? before->next : head) = n->next;
      if (n == tail) tail = before;
      std::free(n);
      return 1;
    }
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
