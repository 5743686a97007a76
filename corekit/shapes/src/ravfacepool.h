// The faces of a mesh and the surface records they show, kept in storage the mesh owns. Faces lie
// in blocks: adding one costs no allocation of its own, and removing one marks its place free for
// the next face instead of handing it back to the heap. A mesh that loses most of its faces (the
// optimiser's runs) then ends them without touching their memory.
//
// Faces whose surfaces are alike show one record of the mesh. A converter's faces, and most of a
// loaded file's, show one or two surfaces; a record of over a kilobyte of texts for every face
// made the memory a mesh touched, not its work, what building it cost. A face that changes its
// surface alone takes a record of its own first (CRAVBaseTriangle::VTOwnSurface).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "corekit/ravbuilder.h"

class RAVFacePool {
 public:
  RAVFacePool() = default;
  ~RAVFacePool() { Clear(); }
  RAVFacePool(const RAVFacePool&) = delete;
  RAVFacePool& operator=(const RAVFacePool&) = delete;

  // A new face with what VTCopyFrom copies of t, showing the mesh's record alike to t's surface
  // (to a fresh record's defaults when t has none); null when memory runs out.
  CRAVBaseTriangle* Take(const CRAVBaseTriangle& t);
  // Ends a face of this pool (its footprint, and a surface of its own, deleted) and frees its place.
  void Give(CRAVBaseTriangle* face);
  // Frees the place of a face that Plain found to hold nothing of its own, without touching it.
  void Forget(CRAVBaseTriangle* face);
  // The face holds no footprint and no surface of its own: ending it frees nothing.
  static bool Plain(const CRAVBaseTriangle* face) {
    return face->footPrint == nullptr && (face->surfaceShared_ || face->surface == nullptr);
  }
  // Frees every block and every shared record. The faces still in the blocks must have been given
  // back or be plain.
  void Clear();

 private:
  // A record alike to s that faces share; a new one when none of the last few is alike.
  CRCompText* Share(const CRCompText& s);

  // Blocks of 64 faces (about 11 KB): the heap reuses them as it reused single faces.
  static constexpr size_t kSlots = 64;
  static_assert(kSlots <= 64, "a block's free places are one word of bits");
  struct Block {
    CRAVBaseTriangle* storage = nullptr;  // raw storage for kSlots faces; the first `used` have held one
    uint32_t used = 0;
    uint64_t freeBits = 0;  // places once used and free again
    uintptr_t Begin() const { return reinterpret_cast<uintptr_t>(storage); }
    uintptr_t End() const { return Begin() + kSlots * sizeof(CRAVBaseTriangle); }
  };
  // How many of the newest shared records a new face's surface is compared with: faces that share
  // a surface come in runs, and a mesh of many surfaces costs no more than a record a face.
  static constexpr size_t kRecentSurfaces = 8;

  CRAVBaseTriangle* Place();
  // The block and place of a face, found from its address alone.
  CRAVBaseTriangle* Release(CRAVBaseTriangle* face);

  std::vector<Block> blocks_;
  std::vector<uint32_t> byAddress_;  // block numbers sorted by their storage's address
  size_t freeCount_ = 0;
  size_t firstFreeBlock_ = 0;  // no block before this has a free place
  size_t lastFound_ = 0;       // faces end in runs from one block: look there first
  std::vector<std::unique_ptr<CRCompText>> surfaces_;  // the shared records, oldest first
  CRCompText* lastShared_ = nullptr;                  // the record the last new face took
};
