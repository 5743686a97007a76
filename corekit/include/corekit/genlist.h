// CRGenList: the one container of the libraries, a singly linked list of (object, key) pairs with
// a current position. The list owns its nodes only, never the objects or keys.
#pragma once

struct tagHolder {
  void* object;
  void* key;
  tagHolder* next;
};

class CRGenList {
 public:
  CRGenList() {}
  ~CRGenList();
  CRGenList(const CRGenList&) = delete;
  CRGenList& operator=(const CRGenList&) = delete;

  int GLInitialise();
  int GLAdd(void* object, void* key);
  int GLFind(void* object);
  // Whether the list holds the object; the selection stays where it is (a walk may be under way).
  int GLHolds(const void* object) const;
  int GLRemoveFromList(void* object);
  int GLSelectFirstObject(void** object, void** key);
  int GLSelectNextObject(void** object, void** key);
  int GLGetCurrentByAddress(tagHolder** node) const;
  int GLSetCurrentByAddress(tagHolder* node);

  // Typed conveniences over the two walking operations.
  template <class T, class K = void>
  int GLFirst(T** object, K** key = nullptr) {
    void* o = nullptr;
    void* k = nullptr;
    int r = GLSelectFirstObject(&o, &k);
    if (r) {
      *object = static_cast<T*>(o);
      if (key) *key = static_cast<K*>(k);
    }
    return r;
  }
  template <class T, class K = void>
  int GLNext(T** object, K** key = nullptr) {
    void* o = nullptr;
    void* k = nullptr;
    int r = GLSelectNextObject(&o, &k);
    if (r) {
      *object = static_cast<T*>(o);
      if (key) *key = static_cast<K*>(k);
    }
    return r;
  }

 private:
  tagHolder* head = nullptr;
  tagHolder* tail = nullptr;  // the last node, so that adding need not walk the list
  tagHolder* current = nullptr;
};
