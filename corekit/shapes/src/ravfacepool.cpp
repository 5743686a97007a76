#include "ravfacepool.h"

#include <algorithm>
#include <bit>
#include <new>

CRAVBaseTriangle* RAVFacePool::Take() {
  Slot* slot = Place();
  if (!slot) return nullptr;
  new (slot) Slot;
  CRAVBaseTriangle* face = &slot->face;
  face->VTInitialise();
  slot->surface.CTInitialise();
  face->surface = &slot->surface;
  face->surfaceInBlock_ = true;
  return face;
}

RAVFacePool::Slot* RAVFacePool::Place() {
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
    block.storage = static_cast<Slot*>(::operator new(kSlots * sizeof(Slot), std::nothrow));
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

RAVFacePool::Slot* RAVFacePool::Release(CRAVBaseTriangle* face) {
  const auto at = reinterpret_cast<uintptr_t>(face);
  if (lastFound_ >= blocks_.size() || at < blocks_[lastFound_].Begin() || at >= blocks_[lastFound_].End()) {
    auto it = std::upper_bound(byAddress_.begin(), byAddress_.end(), at,
                               [this](uintptr_t a, uint32_t b) { return a < blocks_[b].Begin(); });
    lastFound_ = *(it - 1);
  }
  Block& block = blocks_[lastFound_];
  const size_t index = (at - block.Begin()) / sizeof(Slot);
  block.freeBits |= uint64_t{1} << index;
  ++freeCount_;
  firstFreeBlock_ = std::min(firstFreeBlock_, lastFound_);
  return &block.storage[index];
}

void RAVFacePool::Give(CRAVBaseTriangle* face) { Release(face)->~Slot(); }

void RAVFacePool::Forget(CRAVBaseTriangle* face) { Release(face); }

void RAVFacePool::Clear() {
  for (Block& block : blocks_) ::operator delete(block.storage);
  blocks_.clear();
  byAddress_.clear();
  freeCount_ = firstFreeBlock_ = lastFound_ = 0;
}
