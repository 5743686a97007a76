// The owners of the driver's scene objects: a store of objects named by int ids, and a holder of
// one OpenGL display-list name.
#pragma once

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <new>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

// Objects named by int ids, owned here in creation order and found by id. A new object takes the
// smallest id from the store's first id upward that no object holds; T has an `int id`.
template <typename T>
class OGObjectStore {
 public:
  explicit OGObjectStore(int firstId) : first_(firstId), next_(firstId) {}
  OGObjectStore(const OGObjectStore&) = delete;
  OGObjectStore& operator=(const OGObjectStore&) = delete;

  // A new object at the end; null when no id is free or memory runs out.
  T* Add() {
    const int id = TakeId();
    if (id < 0) return nullptr;
    try {
      auto item = std::make_unique<T>();
      item->id = id;
      byId_.emplace(id, item.get());
      items_.push_back(std::move(item));
    } catch (const std::bad_alloc&) {
      byId_.erase(id);
      GiveBackId(id);
      return nullptr;
    }
    return items_.back().get();
  }

  T* Find(int id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

  // Destroys the object; false when it is not one of this store's.
  bool Remove(const T* item) {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [item](const std::unique_ptr<T>& p) { return p.get() == item; });
    if (!item || it == items_.end()) return false;
    const int id = item->id;
    items_.erase(it);
    byId_.erase(id);
    GiveBackId(id);
    return true;
  }

  // Destroys every object; ids start from the first again.
  void Clear() {
    items_.clear();
    byId_.clear();
    freed_.clear();
    next_ = first_;
  }

  bool empty() const { return items_.empty(); }
  size_t size() const { return items_.size(); }
  // In creation order.
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  int TakeId() {
    if (!freed_.empty()) {
      const int id = *freed_.begin();
      freed_.erase(freed_.begin());
      return id;
    }
    if (next_ == INT_MAX) return -1;
    return next_++;
  }

  // Ids given back at the top lower the next new id; others wait in the free set.
  void GiveBackId(int id) {
    if (id != next_ - 1) {
      freed_.insert(id);
      return;
    }
    --next_;
    while (!freed_.empty() && *freed_.rbegin() == next_ - 1) {
      freed_.erase(std::prev(freed_.end()));
      --next_;
    }
  }

  std::vector<std::unique_ptr<T>> items_;
  std::unordered_map<int, T*> byId_;
  int first_, next_;
  std::set<int> freed_;
};

// Deletes a display list while the driver's rendering context lives (ogstore.cpp).
void OGDeleteList(GLuint list);

// One display-list name, deleted with its holder. Adopts the name it is given.
class OGDisplayList {
 public:
  OGDisplayList() = default;
  OGDisplayList(GLuint list) : list_(list) {}  // NOLINT: adopting a fresh name reads as a name
  ~OGDisplayList() { OGDeleteList(list_); }
  OGDisplayList(OGDisplayList&& other) noexcept : list_(std::exchange(other.list_, 0)) {}
  OGDisplayList& operator=(OGDisplayList&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.list_, 0));
    return *this;
  }
  OGDisplayList(const OGDisplayList&) = delete;
  OGDisplayList& operator=(const OGDisplayList&) = delete;

  GLuint get() const { return list_; }
  explicit operator bool() const { return list_ != 0; }
  // Deletes the list held and holds `list` instead.
  void Reset(GLuint list = 0) {
    if (list_ != list) OGDeleteList(list_);
    list_ = list;
  }
  // A fresh name from OpenGL; empty when it gives none.
  static OGDisplayList Generate() { return OGDisplayList(glGenLists(1)); }

 private:
  GLuint list_ = 0;
};
