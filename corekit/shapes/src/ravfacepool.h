// The faces of a mesh, kept in blocks the mesh owns, each face with its surface record beside it:
// adding a face costs no allocation of its own, and removing one marks its place free for the next
// face instead of handing two records back to the heap. A mesh that loses most of its faces (the
// optimiser's runs) then ends them without touching their memory. The blocks go with the mesh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "corekit/ravbuilder.h"

class RAVFacePool {
 public:
  RAVFacePool() = default;
  ~RAVFacePool() { Clear(); }
  RAVFacePool(const RAVFacePool&) = delete;
  RAVFacePool& operator=(const RAVFacePool&) = delete;

  // A new face, initialised, with its surface initialised beside it; null when memory runs out.
  CRAVBaseTriangle* Take();
  // Ends a face of this pool (its footprint, and a surface it was given later, deleted) and frees
  // its place.
  void Give(CRAVBaseTriangle* face);
  // Frees the place of a face that Plain found to hold nothing of its own, without touching it.
  void Forget(CRAVBaseTriangle* face);
  // The face holds no footprint and still shows the surface beside it: ending it frees nothing.
  static bool Plain(const CRAVBaseTriangle* face) {
    return face->footPrint == nullptr && face->surfaceInBlock_ && face->surface != nullptr;
  }
  // Frees every block. The faces still in them must have been given back or be plain.
  void Clear();

 private:
  struct Slot {
    CRAVBaseTriangle face;
    CRCompText surface;
  };
  // Blocks of about 16 KB: the heap reuses them as it reused the faces' own records (larger blocks
  // are handed back to the system when a mesh goes, and a new mesh then touches fresh memory).
  static constexpr size_t kSlots = (size_t{16} << 10) / sizeof(Slot);
  static_assert(kSlots >= 1 && kSlots <= 64, "a block's free places are one word of bits");
  struct Block {
    Slot* storage = nullptr;  // raw storage for kSlots slots; the first `used` have held a face
    uint32_t used = 0;
    uint64_t freeBits = 0;  // places once used and free again
    uintptr_t Begin() const { return reinterpret_cast<uintptr_t>(storage); }
    uintptr_t End() const { return Begin() + kSlots * sizeof(Slot); }
  };

  Slot* Place();
  // The block and place of a face, found from its address alone.
  Slot* Release(CRAVBaseTriangle* face);

  std::vector<Block> blocks_;
  std::vector<uint32_t> byAddress_;  // block numbers sorted by their storage's address
  size_t freeCount_ = 0;
  size_t firstFreeBlock_ = 0;  // no block before this has a free place
  size_t lastFound_ = 0;       // faces end in runs from one block: look there first
};
