#include "ravfacepool.h"

#include <algorithm>
#include <bit>
#include <new>

CRAVBaseTriangle* RAVFacePool::Take(const CRAVBaseTriangle& t) {
  const CRCompText* surface = t.surface;
  CRCompText fresh;
  if (!surface) {
    fresh.CTInitialise();
    surface = &fresh;
  }
  CRCompText* shared = Share(*surface);
  if (!shared) return nullptr;
  CRAVBaseTriangle* face = Place();
  if (!face) return nullptr;
  new (face) CRAVBaseTriangle;  // defaults for what is not copied: normal, footprint, marks
  face->CopyCornersFrom(t);
  face->surface = shared;
  face->surfaceShared_ = true;
  return face;
}

CRCompText* RAVFacePool::Share(const CRCompText& s) {
  if (lastShared_ && lastShared_->CTIsIdenticalTo(&s)) return lastShared_;
  const size_t n = surfaces_.size();
  for (size_t i = n; i > n - std::min(n, kRecentSurfaces); --i) {
    CRCompText* record = surfaces_[i - 1].get();
    if (record->CTIsIdenticalTo(&s)) return lastShared_ = record;
  }
  std::unique_ptr<CRCompText> record(new (std::nothrow) CRCompText);
  if (!record) return nullptr;
  record->CTCopyFrom(&s);
  try {
    surfaces_.push_back(std::move(record));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return lastShared_ = surfaces_.back().get();
}

CRAVBaseTriangle* RAVFacePool::Place() {
  if (freeCount_ > 0) {
    for (size_t b = firstFreeBlock_; b < blocks_.size(); ++b) {
      Block& block = blocks_[b];
      if (!block.freeBits) continue;
      const int bit = std::countr_zero(block.freeBits);
      block.freeBits &= block.freeBits - 1;
      --freeCount_;
      firstFreeBlock_ = b;
      return &block.storage[bit];
    }
  }
  if (blocks_.empty() || blocks_.back().used == kSlots) {
    Block block;
    block.storage = static_cast<CRAVBaseTriangle*>(::operator new(kSlots * sizeof(CRAVBaseTriangle), std::nothrow));
    if (!block.storage) return nullptr;
    try {
      blocks_.push_back(block);
      const auto at = std::lower_bound(byAddress_.begin(), byAddress_.end(), blocks_.back().Begin(),
                                       [this](uint32_t b, uintptr_t a) { return blocks_[b].Begin() < a; });
      byAddress_.insert(at, static_cast<uint32_t>(blocks_.size() - 1));
    } catch (const std::bad_alloc&) {
      if (!blocks_.empty() && blocks_.back().storage == block.storage) blocks_.pop_back();
      ::operator delete(block.storage);
      return nullptr;
    }
  }
  Block& last = blocks_.back();
  return &last.storage[last.used++];
}

CRAVBaseTriangle* RAVFacePool::Release(CRAVBaseTriangle* face) {
  const auto at = reinterpret_cast<uintptr_t>(face);
  if (lastFound_ >= blocks_.size() || at < blocks_[lastFound_].Begin() || at >= blocks_[lastFound_].End()) {
    auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), at,
                               [this](uintptr_t a, uint32_t b) { return a < blocks_[b].Begin(); });
    lastFound_ = *(it - 1);
  }
  Block& block = blocks_[lastFound_];
  const size_t index = (at - block.Begin()) / sizeof(CRAVBaseTriangle);
  block.freeBits |= uint64_t{1} << index;
  ++freeCount_;
  firstFreeBlock_ = std::min(firstFreeBlock_, lastFound_);
  return &block.storage[index];
}

void RAVFacePool::Give(CRAVBaseTriangle* face) { Release(face)->~CRAVBaseTriangle(); }

void RAVFacePool::Forget(CRAVBaseTriangle* face) { Release(face); }

void RAVFacePool::Clear() {
  for (Block& block : blocks_) ::operator delete(block.storage);
  blocks_.clear();
  byAddress_.clear();
  freeCount_ = firstFreeBlock_ = lastFound_ = 0;
  surfaces_.clear();
  lastShared_ = nullptr;
}
