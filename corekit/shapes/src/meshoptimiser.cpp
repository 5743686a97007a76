// The mesh optimiser. Each pass collapses, in mesh order, every face with an edge shorter than the
// pass's threshold to its centroid: its three vertex ids become one shared vertex there, and every
// face that shares one of them follows. The pass's vertex stage then takes back any collapse that
// folded a neighbouring face over, removes the collapsed and degenerate faces and renews the
// normals, so that a successful run always leaves a clean, storable mesh.
//
// A run works on a flat copy of the faces' corners, ids and marks, made once; which faces carry an
// id is kept in lists through that copy, so that a collapse costs time in proportion to the faces
// around it rather than to the whole mesh. Everything a run needs is allocated when it begins, and
// the faces themselves are written and ended once, when it ends (or is aborted), but for their
// normals, renewed on them as passes change them.
// On rounded meshes the same collapses come back pass after pass only to be taken back again:
// a group of them that was taken back whole is remembered, and while its faces stay as they
// were it is not made again (see RAVOptimiserRun::Memo). The results are the same either way.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <unordered_map>
#include <vector>

#include "corekit/ravbuilder.h"
#include "corekit/vectormath.h"
#include "ravfacepool.h"
#include "ravnormal.h"
#include "scratcharena.h"

namespace {

// One corner of a face: its point and its vertex id.
struct Corner {
  D3DVECTOR p;
  int32_t id;
};

struct Cross {
  double x, y, z;
  double Dot(const Cross& o) const { return x * o.x + y * o.y + z * o.z; }
  double Length() const { return std::sqrt(Dot(*this)); }
};

// The unscaled normal (A - B) x (C - B), in double so that small faces keep their direction.
Cross FaceCross(const Corner* c) {
  const D3DVECTOR &a = c[RAV_A].p, &b = c[RAV_B].p, &d = c[RAV_C].p;
  const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const double wx = d.x - b.x, wy = d.y - b.y, wz = d.z - b.z;
  return {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
}

static_assert(sizeof(Corner) == sizeof(D3DVECTOR) + sizeof(int32_t), "a corner has no padding");

// The same id and the same bits, so that one can be put back for the other.
bool SameCorner(const Corner& c, const Corner& d) {
  return std::memcmp(&c, &d, sizeof(Corner)) == 0;
}

bool SamePoint(const D3DVECTOR& p, const D3DVECTOR& q) {
  return p.x == q.x && p.y == q.y && p.z == q.z;
}

// Two corners that are one vertex, or lie on one point: the face has no area to show.
bool IsDegenerate(const Corner* c) {
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if ((c[i].id != -1 && c[i].id == c[j].id) || SamePoint(c[i].p, c[j].p)) return true;
  }
  return false;
}

// No corner before corner k of the face has its id.
bool FirstOfItsId(const Corner* c, int k) {
  return !(k > 0 && c[k].id == c[0].id) && !(k > 1 && c[k].id == c[1].id);
}

// Where a collapse puts a face's vertices.
D3DVECTOR Centroid(const Corner* t) {
  return {(t[0].p.x + t[1].p.x + t[2].p.x) / 3.0f, (t[0].p.y + t[1].p.y + t[2].p.y) / 3.0f,
          (t[0].p.z + t[1].p.z + t[2].p.z) / 3.0f};
}

float SquaredDistance(const D3DVECTOR& p, const D3DVECTOR& q) {
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return dx * dx + dy * dy + dz * dz;
}

// The face's shortest edge: below a threshold exactly when one of its edges is (an edge whose
// length is not a number is never below one, so it is passed over). The square root keeps the
// order of what it is taken of, so the root of the least square is the least length.
float ShortestEdge(const Corner* t) {
  float least = INFINITY;
  for (int e = 0; e < 3; ++e) {
    const float d = SquaredDistance(t[e].p, t[(e + 1) % 3].p);
    if (d < least) least = d;
  }
  return std::sqrt(least);
}

// A buffer sized once from a run's memory for what it can hold at most: appending is a store and
// a count. It grows like a vector should that bound ever be passed.
template <class T>
class RunBuffer {
 public:
  void Reserve(corekit::ScratchArena* arena, size_t capacity) {
    arena_ = arena;
    data_ = arena->TakeArray<T>(std::max<size_t>(capacity, 1));
    capacity_ = std::max<size_t>(capacity, 1);
    size_ = 0;
  }
  void push_back(const T& v) {
    if (size_ == capacity_) Grow();
    data_[size_++] = v;
  }
  void clear() { size_ = 0; }
  // Makes room for `more` values after the last, to be written in place, and returns the first.
  T* Extend(size_t more) {
    T* first = Open(more);
    size_ += more;
    return first;
  }
  // Makes room for `more` values after the last and returns where they go; Close then takes the
  // end they reached. For a loop that keeps the end in a local of its own: stores of bytes in the
  // loop may alias anything, the buffer's count included, and would have it stored and read back
  // for every value.
  T* Open(size_t more) {
    while (size_ + more > capacity_) Grow();
    return data_ + size_;
  }
  void Close(const T* end) { size_ = static_cast<size_t>(end - data_); }
  size_t size() const { return size_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  void Grow() {
    T* more = arena_->TakeArray<T>(2 * capacity_);
    std::copy(data_, data_ + size_, more);
    data_ = more;
    capacity_ *= 2;
  }
  corekit::ScratchArena* arena_ = nullptr;
  T* data_ = nullptr;
  size_t size_ = 0, capacity_ = 0;
};

// A number of values from a run's memory, not written when it is taken: for values that are
// written before they are read, so that a large run does not touch their pages up front.
template <class T>
class RunArray {
 public:
  static_assert(std::is_trivially_default_constructible_v<T>);
  void Allocate(corekit::ScratchArena* arena, size_t size) {
    arena_ = arena;
    size_ = std::max<size_t>(size, 1);
    data_ = arena->TakeArray<T>(size_);
  }
  // Makes room for value i, twice as much as there was at least, keeping the values so far.
  void Cover(size_t i) {
    if (i < size_) return;
    const size_t size = std::max(2 * size_, i + 1);
    T* more = arena_->TakeArray<T>(size);
    std::copy(data_, data_ + size_, more);
    data_ = more;
    size_ = size;
  }
  void Fill(const T& v) { std::fill_n(data_, size_, v); }
  T* begin() { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  corekit::ScratchArena* arena_ = nullptr;
  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace

// Vertex ids to dense numbers, made once a run: merges only ever reuse ids that faces carry, so
// the set never grows, and the run only compares ids, so it works on the dense numbers throughout
// (-1, no id, stays -1). Ids that fill most of their range (as a mesh's usually do) are numbered
// from the lowest; others in a narrow range are looked up directly, the rest through a hash.
class RAVIdIndex {
 public:
  explicit RAVIdIndex(corekit::ScratchArena* arena) : direct_(arena), raw_(arena) {}
  // The most the index takes from its memory for a run over n faces.
  static size_t Bytes(size_t n) { return (4 * 3 * n + 1025 + 3 * n) * sizeof(int32_t); }

  // Numbers the ids the corners carry and puts the numbers in their place.
  void Densify(std::span<Corner> corners) {
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (const Corner& c : corners)
      if (c.id != -1) low = std::min<int64_t>(low, c.id), high = std::max<int64_t>(high, c.id);
    direct_.clear();
    hashed_.clear();
    raw_.clear();
    count_ = 0;
    offset_ = false;
    if (low > high) return;
    low_ = low;
    if (high - low < static_cast<int64_t>(corners.size()) / 2) {
      offset_ = true;
      count_ = static_cast<int32_t>(high - low + 1);
      if (low != 0) {
        for (Corner& c : corners)
          if (c.id != -1) c.id = static_cast<int32_t>(c.id - low);
      }
      return;
    }
    useDirect_ = high - low < 4 * static_cast<int64_t>(corners.size()) + 1024;
    if (useDirect_) direct_.assign(static_cast<size_t>(high - low + 1), -1);
    raw_.reserve(corners.size());
    for (Corner& c : corners) {
      if (c.id == -1) continue;
      int32_t& dense = useDirect_ ? direct_[static_cast<size_t>(c.id - low_)] : Hashed(c.id);
      if (dense < 0) {
        dense = count_++;
        raw_.push_back(c.id);
      }
      c.id = dense;
    }
  }
  // The vertex id of a dense number.
  int32_t Raw(int32_t dense) const {
    if (dense < 0) return -1;
    return offset_ ? static_cast<int32_t>(dense + low_) : raw_[static_cast<size_t>(dense)];
  }
  int32_t size() const { return count_; }

 private:
  int32_t& Hashed(int32_t id) { return hashed_.try_emplace(id, -1).first->second; }
  int64_t low_ = 0;
  bool offset_ = false;  // a dense number is the id less the lowest
  bool useDirect_ = true;
  corekit::ArenaVector<int32_t> direct_;
  corekit::ArenaVector<int32_t> raw_;  // dense number -> vertex id
  std::unordered_map<int32_t, int32_t> hashed_;
  int32_t count_ = 0;
};

// The state of a run, shared by each collapse pass and its vertex stage. Everything is kept in
// flat arrays indexed by face position (in the pass), by a face's place when the run began, or
// by dense vertex id. Faces that a pass removes are dropped from the arrays by position at its
// end; what a face keeps for the whole run is indexed by its place (`place`) and never moves.
struct RAVOptimiserRun {
  // A corner of the pass's faces, face * 4 + corner: the face is a shift away, and the corner's
  // place in `corners` a shift and a subtraction (a division by three was the longest step on
  // the way from a corner a collapse changed to its face's turn).
  using Slot = int32_t;
  static Slot SlotOf(int32_t face, int k) { return 4 * face + k; }
  static int32_t FaceOf(Slot s) { return s >> 2; }
  static int CornerIndex(Slot s) { return s & 3; }
  static size_t InCorners(Slot s) { return static_cast<size_t>(s - (s >> 2)); }
  // A collapse's slots are those of its face's first id, then of its second and of its third
  // (none for an id the face carried before); `split` ends the first two runs.
  struct Collapse {
    int32_t face;
    uint32_t firstSlot, endSlot;  // in `collapseSlots`
    uint32_t split[2];
    // Each corner it found was its face's own corner with the same id, as it is on a mesh whose
    // corners of one id lie on one point; otherwise they begin at `wasFirst` in `was`.
    bool asFace = true;
    bool undone = false;
    uint32_t wasFirst = 0;
  };

  RAVOptimiserRun(corekit::ScratchArena* memory, std::span<CRAVBaseTriangle* const> faces)
      : arena(memory), source(faces) {}

  // The most a run over n faces takes from its memory (a mesh has 3n ids at most): Begin sizes
  // every buffer.
  static size_t Bytes(size_t n) {
    const size_t ids = 3 * n;
    // Kept by position, by place and by id for the whole run.
    const size_t perFace = sizeof(int32_t) + 3 * sizeof(Corner) + sizeof(float) + 3 +
                           4 * sizeof(int32_t) + 3 * sizeof(int32_t) + 2 +
                           sizeof(Cross) + 3 + sizeof(int32_t) + sizeof(int32_t);
    const size_t perId = sizeof(int32_t) + 1 + 2 * sizeof(int32_t);
    // A pass's slots, the corners they found and the faces it changed (a pass changes each corner
    // once at most); its picks, collapses and their groups (a pick takes at least one id of its
    // own); what the remembered groups keep, which grows should it need more.
    const size_t perPass = 3 * n * (sizeof(Slot) + sizeof(Corner)) + n * sizeof(int32_t);
    const size_t perPick = sizeof(Collapse) + 3 * sizeof(Corner) + 5 * sizeof(int32_t) + sizeof(Target) +
                           3 * sizeof(int32_t) + 6 * sizeof(int32_t) + sizeof(Memo) + sizeof(int32_t);
    const size_t remembered = n * sizeof(int32_t) + 3 * n * sizeof(int32_t);
    // And a little for each buffer's alignment.
    return n * perFace + ids * perId + perPass + std::min(n, ids) * perPick + remembered +
           RAVIdIndex::Bytes(n) + 4096;
  }

  corekit::ScratchArena* arena;
  // By position: the face's place, its corners (three a face) and its shortest edge, kept as its
  // corners change, and its marks.
  corekit::ArenaVector<int32_t> place{arena};
  RunArray<Corner> corners;
  corekit::ArenaVector<float> shortest{arena};
  corekit::ArenaVector<char> moved{arena}, collapsed{arena};
  // By place: the face of the mesh (the builder's own list, which does not change while the run
  // lasts). A face's normal is renewed on the face itself.
  std::span<CRAVBaseTriangle* const> source;
  RAVIdIndex ids{arena};
  // The faces that carry each id, linked through `nextCarrier`: the entry of a face's slot stands
  // for the face (its first corner with the id), and the list of id i starts after entry
  // `heads` + i. -1 ends a list. Each pass lists them anew in mesh order, the order in which the
  // vertex stage checks a collapse's faces, for the ids its collapses start from (or for all).
  int32_t heads = 0;
  corekit::ArenaVector<int32_t> nextCarrier{arena};
  // Dense id + 1 -> its carriers are to be listed (0 stands for no id); the ids so marked.
  corekit::ArenaVector<char> listed{arena};
  RunBuffer<int32_t> listedIds;
  RunBuffer<Collapse> collapses;
  RunBuffer<Slot> collapseSlots;
  // The corners a collapse found, which taking it back puts back: its face's three (`faceWas`,
  // three a collapse), which stand for all the others where those were the same; otherwise the
  // corner of each slot (`was`). A pass changes each corner once at most, so that is the corner
  // as the pass began.
  RunBuffer<Corner> faceWas;
  RunBuffer<Corner> was;
  // Face -> its collapses in the order they came, three at most (one for each id it carries; the
  // first one also tells that the pass changed it), and how many; and whether it turned too far,
  // -1 while not known.
  RunArray<int32_t> faceCollapses;
  corekit::ArenaVector<unsigned char> collapseCount{arena};
  corekit::ArenaVector<signed char> turned{arena};
  // By place: each face's normal as the run found it. Turns are measured from there, so that a
  // face cannot fold over a little at a time over several passes.
  RunArray<Cross> origin;
  // By place: the normal is the one this run worked out from the face's corners as they are.
  corekit::ArenaVector<char> normalFresh{arena};
  corekit::ArenaVector<char> drop{arena};  // face -> removed at the end of the pass
  // By place: faces that hold nothing of their own (no footprint, their block's surface), known
  // when the run begins so that removing them does not touch their memory again.
  corekit::ArenaVector<char> plain{arena};
  // By place: the run removed the face; it is ended when the run ends, in mesh order, which is
  // mostly the order of the faces' blocks.
  corekit::ArenaVector<char> removed{arena};

  // The collapses of a pass that share a face make a group, and no two groups share a face: what
  // the vertex stage takes back of one group depends on that group's faces alone. A group that
  // was taken back whole is remembered on its collapsed faces, with the faces it changed; should
  // the same faces collapse in a later pass, with every face they change as it was then, the
  // group is taken back whole again and is left uncollapsed instead.
  struct Memo {
    int32_t pass = -1;  // the pass that took the group back whole; -1 for none
    int32_t leader = -1;                // the place of its first collapsed face
    int32_t size = 0, touches = 0;      // its collapses, and the faces they change
    int32_t faces = 0;                  // where the places of those faces begin in `knownFaces`
    int32_t ids = 0, idCount = 0;       // and the ids they carried then, each once, in `knownIds`
  };
  // The remembered groups; no two hold the same faces in `knownFaces` (a group changes its first
  // face at least), so two faces remember the same group exactly when they name the same one.
  RunBuffer<Memo> memos;
  RunBuffer<int32_t> knownFaces, knownIds;
  // Dense id -> the last group whose ids it was put among, named by where they begin in
  // `knownIds`, which no two groups share.
  corekit::ArenaVector<int32_t> idTag{arena};
  int32_t pass = 0;
  // By place: the group in `memos` that a face's collapse was in, -1 for none, and the last pass
  // that changed its corners or removed it.
  corekit::ArenaVector<int32_t> memoOf{arena};
  corekit::ArenaVector<int32_t> changedAt{arena};
  // The pass's picked faces in mesh order, and each one's collapse (-1 where it was left);
  // dense id -> the pick whose face carries it, -1 for none.
  RunBuffer<int32_t> picks;
  RunArray<int32_t> pickCollapse;
  corekit::ArenaVector<int32_t> pickOf{arena};
  RunBuffer<int32_t> pickedIds;  // the picks' ids, three a pick
  // What a pick's collapse makes of its ids: its third id, at the centroid of its face; worked
  // out only where the pass's walk shows its faces.
  struct Target {
    int32_t id;
    D3DVECTOR p;
  };
  RunArray<Target> pickTo;
  // Marks of the checks of remembered groups: pick -> the last check that reached it; the picks
  // the check reached.
  RunArray<int32_t> pickMark;
  int32_t checks = 0;
  RunBuffer<int32_t> reached;
  // Collapse -> its group's first collapse (union-find), and its count of collapses and of the
  // faces it was first to change, which RememberGroups adds up on the first collapses; and, for a
  // remembered group's first, where its next face and its ids go, and how many ids it has.
  RunArray<int32_t> parent, groupSize, groupTouches, groupFace, groupIds, groupIdCount;
  RunArray<int32_t> groupMemo;  // a remembered group's first: its place in `memos`
  // The faces the pass's collapses changed, in the order they came.
  RunBuffer<int32_t> seenFaces;
  // Every face is to be checked for area: those the run began with, or kept by a pass that would
  // have emptied the mesh; otherwise only faces a pass changed can have lost theirs.
  bool checkEveryFace = true;
  // The pass's walk shows each face as it goes (progress is reported), moved marks and picks'
  // targets with it; no one else reads the marks its collapses make (picks are made before them)
  // or the targets.
  bool walkShown = false;
  bool mostTakenBack = true;  // the last pass's scan took back most of its collapses (or none ran)
  D3DRMBOX box{};  // of the corners the run began with

  size_t Size() const { return place.size(); }
  Corner* Of(int32_t face) { return &corners[3 * static_cast<size_t>(face)]; }

  // Takes the faces' corners, normals and marks; every buffer of the run is sized here. What the
  // run writes whole is taken first and faulted in at once, the rest as a pass reaches it.
  void Begin() {
    const size_t n = source.size();
    place.reserve(n);
    corners.Allocate(arena, 3 * n);
    moved.reserve(n);
    collapsed.reserve(n);
    plain.reserve(n);
    shortest.reserve(n);
    faceCollapses.Allocate(arena, 3 * n);
    collapseCount.reserve(n);
    turned.reserve(n);
    origin.Allocate(arena, n);
    normalFresh.reserve(n);
    drop.reserve(n);
    removed.reserve(n);
    memoOf.reserve(n);
    changedAt.reserve(n);
    arena->Prefault();

    place.resize(n);
    for (size_t i = 0; i < n; ++i) place[i] = static_cast<int32_t>(i);
    // Written through plain pointers, so that the walk over the faces, which lie apart in the
    // mesh's blocks, does no more than read them.
    moved.resize(n);
    collapsed.resize(n);
    plain.resize(n);
    Corner* const toCorners = corners.begin();
    char *const toMoved = moved.data(), *const toCollapsed = collapsed.data();
    char* const toPlain = plain.data();
    // The sizing box grows as VBUpdateSizingBox grows it, from the first corner on.
    D3DRMBOX corner = {source[0]->vertex[RAV_A], source[0]->vertex[RAV_A]};
    for (size_t i = 0; i < n; ++i) {
      const CRAVBaseTriangle* t = source[i];
      for (int k = 0; k < 3; ++k) {
        toCorners[3 * i + k] = {t->vertex[k], t->vertexId[k]};
        RUGrowBox(&corner, t->vertex[k]);
      }
      toMoved[i] = t->moved ? 1 : 0;
      toCollapsed[i] = t->collapsed ? 1 : 0;
      toPlain[i] = RAVFacePool::Plain(t) ? 1 : 0;
    }
    box = corner;
    shortest.resize(n);
    for (size_t i = 0; i < n; ++i) shortest[i] = ShortestEdge(Of(static_cast<int32_t>(i)));
    collapseCount.resize(n);
    turned.resize(n);
    for (size_t i = 0; i < n; ++i) {
      origin[i] = FaceCross(Of(static_cast<int32_t>(i)));
    }
    normalFresh.assign(n, 0);
    drop.resize(n);
    removed.assign(n, 0);
    memoOf.assign(n, -1);
    changedAt.assign(n, -1);

    // By id, once the ids are numbered.
    ids.Densify({corners.begin(), 3 * n});
    const auto idCount = static_cast<size_t>(ids.size());
    heads = static_cast<int32_t>(4 * n);
    nextCarrier.reserve(4 * n + idCount);
    listed.reserve(idCount + 1);
    pickOf.reserve(idCount);
    idTag.reserve(idCount);
    arena->Prefault();
    nextCarrier.resize(4 * n + idCount);
    listed.assign(idCount + 1, 0);
    pickOf.assign(idCount, -1);
    idTag.assign(idCount, -1);

    // A pass's records: a pass changes each corner once at most, and a pick takes three ids no
    // pick before it has (fewer only where its face carries one id twice, when these grow).
    const size_t picksRoom = std::min(n, idCount / 3 + 1);
    collapseSlots.Reserve(arena, 3 * n);
    seenFaces.Reserve(arena, n);
    listedIds.Reserve(arena, idCount);
    picks.Reserve(arena, picksRoom);
    pickedIds.Reserve(arena, 3 * picksRoom);
    pickCollapse.Allocate(arena, picksRoom);
    pickMark.Allocate(arena, picksRoom);
    reached.Reserve(arena, picksRoom);
    collapses.Reserve(arena, picksRoom);
    faceWas.Reserve(arena, 3 * picksRoom);
    for (RunArray<int32_t>* a : GroupArrays()) a->Allocate(arena, picksRoom);
    memos.Reserve(arena, picksRoom);
    knownFaces.Reserve(arena, n);
    knownIds.Reserve(arena, 3 * n);
    // Written only where progress is shown, and where a mesh's corners of one id lie apart.
    pickTo.Allocate(arena, picksRoom);
    was.Reserve(arena, 3 * n);
  }

  // Make room for pick k's records, and for collapse c's.
  void CoverPick(size_t k) {
    pickCollapse.Cover(k);
    pickMark.Cover(k);
    pickTo.Cover(k);
  }
  void CoverCollapse(size_t c) {
    for (RunArray<int32_t>* a : GroupArrays()) a->Cover(c);
  }
  // The records kept by collapse.
  std::array<RunArray<int32_t>*, 7> GroupArrays() {
    return {&parent, &groupSize, &groupTouches, &groupFace, &groupIds, &groupIdCount, &groupMemo};
  }

  // Clears the pass's records.
  void StartPass() {
    const size_t n = Size();
    collapses.clear();
    collapseSlots.clear();
    faceWas.clear();
    was.clear();
    std::fill_n(collapseCount.begin(), n, 0);
    std::fill_n(turned.begin(), n, -1);
    seenFaces.clear();
  }

  // Lists the carriers of the ids of the picks that are not left, or, with `all` or where those
  // are more than a few, of every id.
  void ListCarriers(bool all) {
    listedIds.clear();
    if (!all) {
      for (size_t k = 0; k < picks.size(); ++k) {
        if (pickCollapse[k] < 0) continue;
        const Corner* t = Of(picks[k]);
        for (int c = 0; c < 3; ++c) {
          if (listed[t[c].id + 1]) continue;
          listed[t[c].id + 1] = 1;
          listedIds.push_back(t[c].id);
        }
      }
      all = listedIds.size() * kFewListed >= Size();
    }
    int32_t* const first = nextCarrier.data() + heads;
    if (all) {
      std::fill_n(first, ids.size(), -1);
      PutCarriersInFront<true>();
    } else {
      for (size_t i = 0; i < listedIds.size(); ++i) first[listedIds[i]] = -1;
      PutCarriersInFront<false>();
    }
    for (size_t i = 0; i < listedIds.size(); ++i) listed[listedIds[i] + 1] = 0;
  }
  // Listing only some ids pays where they are fewer than one in this many.
  static constexpr size_t kFewListed = 8;

  // Walks the faces from the last, putting each in front of the lists of the ids it carries (of
  // every id, or of those listed): the lists come out in mesh order, and each entry is written
  // where the walk is.
  template <bool kEvery>
  void PutCarriersInFront() {
    int32_t* const next = nextCarrier.data();
    int32_t* const first = next + heads;
    for (size_t i = Size(); i-- > 0;) {
      const Corner* c = Of(static_cast<int32_t>(i));
      // Most faces carry none of the listed ids.
      if (!kEvery && !(listed[c[0].id + 1] | listed[c[1].id + 1] | listed[c[2].id + 1])) continue;
      for (int k = 0; k < 3; ++k) {
        const int32_t id = c[k].id;
        if (!(kEvery ? id != -1 : listed[id + 1] != 0) || !FirstOfItsId(c, k)) continue;
        const Slot entry = SlotOf(static_cast<int32_t>(i), k);
        next[entry] = first[id];
        first[id] = entry;
      }
    }
  }

  int32_t FirstCarrier(int32_t id) const { return nextCarrier[heads + id]; }

  // Picks, in mesh order, the faces to collapse: those with shared ids and an edge shorter than
  // the threshold that no pick before has moved. A collapse moves every face that carries one of
  // its ids, so a face is moved when one of its ids is a pick's; picks share no id, and their
  // collapses can be made in any order.
  void Pick(float threshold, int32_t* current) {
    const auto n = static_cast<int32_t>(Size());
    picks.clear();
    for (int32_t i = 0; i < n; ++i) {
      if (!(shortest[i] < threshold)) continue;
      const Corner* t = Of(i);
      if (moved[i] || t[0].id == -1 || t[1].id == -1 || t[2].id == -1) continue;
      if (pickOf[t[0].id] >= 0 || pickOf[t[1].id] >= 0 || pickOf[t[2].id] >= 0) continue;
      const auto k = static_cast<int32_t>(picks.size());
      picks.push_back(i);
      CoverPick(static_cast<size_t>(k));
      pickCollapse[k] = 0;
      pickMark[k] = -1;
      if (walkShown) pickTo[k] = {t[RAV_C].id, Centroid(t)};
      for (int c = 0; c < 3; ++c) {
        pickOf[t[c].id] = k;
        pickedIds.push_back(t[c].id);
      }
    }
    if (n > 0) *current = n - 1;
  }

  // Whether the group of pick k, the first of a group the vertex stage once took back whole, is
  // that group again: the same picks and faces, none of those faces changed since. Then its
  // faces carry the same ids as then, so the group changes the same faces in the same order and
  // its turns come out as they did: it would be taken back whole again. Marks its picks as left.
  // While none of the faces the group changed has changed, they are still all the faces that
  // carry its picks' ids (a face can only come to carry one through a collapse of a face that
  // carries it), so looking at them is enough: each must be there unchanged, and the picks that
  // own the ids they carry must be the group's, all of them.
  bool LeaveKnownGroup(int32_t k) {
    const int32_t group = memoOf[place[picks[k]]];
    const Memo key = memos[static_cast<size_t>(group)];
    if (checks == INT32_MAX) {
      // Marks are told apart by the check's number: start again rather than wrap around.
      pickMark.Fill(-1);
      checks = 0;
    }
    const int32_t mark = ++checks;
    reached.clear();
    for (int32_t f = key.faces; f < key.faces + key.touches; ++f)
      if (changedAt[knownFaces[static_cast<size_t>(f)]] >= key.pass) return false;
    for (int32_t i = key.ids; i < key.ids + key.idCount; ++i) {
      const int32_t other = pickOf[knownIds[static_cast<size_t>(i)]];
      if (other < 0 || pickMark[other] == mark) continue;
      pickMark[other] = mark;
      if (memoOf[place[picks[other]]] != group) return false;
      reached.push_back(other);
    }
    if (reached.size() != static_cast<size_t>(key.size)) return false;
    for (size_t w = 0; w < reached.size(); ++w) pickCollapse[reached[w]] = -1;
    return true;
  }

  // Marks the picks of the groups known to be taken back whole as left.
  void LeaveKnownGroups() {
    for (size_t k = 0; k < picks.size(); ++k) {
      const int32_t at = place[picks[k]];
      if (memoOf[at] >= 0 && memos[static_cast<size_t>(memoOf[at])].leader == at)
        LeaveKnownGroup(static_cast<int32_t>(k));
    }
  }

  void MakeCollapse(size_t k) {
    pickCollapse[k] = static_cast<int32_t>(collapses.size());
    CollapseFace(picks[k]);
  }

  // Collapses pick k unless it is left.
  void CollapsePick(size_t k) {
    if (pickCollapse[k] >= 0) MakeCollapse(k);
  }

  // Makes the left collapses among the first `count` picks, as a walk stopped there had made them.
  void CollapseLeftPicks(size_t count) {
    for (size_t k = 0; k < count; ++k)
      if (pickCollapse[k] < 0) MakeCollapse(k);
  }

  int32_t Find(int32_t c) {
    while (parent[c] != c) c = parent[c] = parent[parent[c]];
    return c;
  }

  // Remembers on their faces the groups of collapses the vertex stage took back whole; what the
  // others' faces were is forgotten.
  void RememberGroups() {
    const auto count = static_cast<int32_t>(collapses.size());
    // A collapse's parent comes before it: in order, each one's parent becomes its group's first.
    for (int32_t c = 0; c < count; ++c) {
      const int32_t r = parent[c] = parent[parent[c]];
      if (r != c) groupSize[r] += groupSize[c], groupTouches[r] += groupTouches[c];
    }
    // A first collapse's count of faces becomes -1 when one of its group's collapses stands.
    for (int32_t c = 0; c < count; ++c)
      if (!collapses[c].undone) groupTouches[parent[c]] = -1;
    // The faces of the remembered groups, and their ids (three a face at most), go after those
    // already kept, group by group.
    const auto faceBase = static_cast<int32_t>(knownFaces.size());
    const auto idBase = static_cast<int32_t>(knownIds.size());
    int32_t total = 0;
    for (int32_t c = 0; c < count; ++c) {
      if (parent[c] != c || groupTouches[c] < 0) continue;
      groupFace[c] = faceBase + total;
      groupIds[c] = idBase + 3 * total;
      groupIdCount[c] = 0;
      total += groupTouches[c];
    }
    int32_t* const faces = knownFaces.Extend(static_cast<size_t>(total)) - faceBase;
    int32_t* const faceIds = knownIds.Extend(3 * static_cast<size_t>(total)) - idBase;
    for (size_t s = 0; s < seenFaces.size(); ++s) {
      const int32_t g = seenFaces[s];
      const int32_t r = parent[faceCollapses[3 * g]];
      if (groupTouches[r] < 0) continue;
      faces[groupFace[r]++] = place[g];
      const Corner* u = Of(g);
      for (int k = 0; k < 3; ++k) {
        if (u[k].id == -1 || idTag[u[k].id] == groupIds[r]) continue;
        idTag[u[k].id] = groupIds[r];
        faceIds[groupIds[r] + groupIdCount[r]++] = u[k].id;
      }
    }
    // A group's first collapse comes before the others.
    for (int32_t c = 0; c < count; ++c) {
      const int32_t r = parent[c];
      if (groupTouches[r] >= 0 && r == c) {
        // groupFace[r] has gone past the group's faces.
        groupMemo[r] = static_cast<int32_t>(memos.size());
        memos.push_back({pass, place[collapses[r].face], groupSize[r], groupTouches[r],
                         groupFace[r] - groupTouches[r], groupIds[r], groupIdCount[r]});
      }
      memoOf[place[collapses[c].face]] = groupTouches[r] < 0 ? -1 : groupMemo[r];
    }
  }

  // Marks the faces a standing collapse changed; clears the pass's picks.
  void EndPass() {
    for (size_t c = 0; c < collapses.size(); ++c) {
      if (collapses[c].undone) continue;
      for (size_t s = collapses[c].firstSlot; s < collapses[c].endSlot; ++s)
        changedAt[place[FaceOf(collapseSlots[s])]] = pass;
    }
    for (size_t i = 0; i < pickedIds.size(); ++i) pickOf[pickedIds[i]] = -1;
    pickedIds.clear();
    picks.clear();
  }

  // Collapses face f to its centroid, keeping what it changes so that it can be taken back: every
  // corner that carries one of its ids becomes its third vertex, there. The carrier lists are
  // not brought up to date: no later collapse of the pass meets these ids, and the next pass
  // lists the carriers anew.
  void CollapseFace(int32_t f) {
    const Corner* t = Of(f);
    const int32_t a = t[RAV_A].id, b = t[RAV_B].id, c = t[RAV_C].id;
    const D3DVECTOR p = Centroid(t);
    const auto index = static_cast<int32_t>(collapses.size());
    CoverCollapse(static_cast<size_t>(index));
    parent[index] = index;
    groupSize[index] = 1;
    const auto firstSlot = static_cast<uint32_t>(collapseSlots.size());
    Collapse record{f, firstSlot, firstSlot, {firstSlot, firstSlot}};
    bool& asFace = record.asFace;
    const int32_t ids3[3] = {a, b, c};
    int32_t lastJoined = -1, group = index;  // the last collapse joined, and this one's group
    int32_t touches = 0;                     // faces no collapse of the pass changed before
    // The pass changes each corner once at most, and sees each face once at most.
    Slot* changed = collapseSlots.Open(3 * Size() - collapseSlots.size());
    Slot* const start = changed;
    int32_t* seen = seenFaces.Open(Size() - seenFaces.size());
    for (int i = 0; i < 3; ++i) {
      if (i > 0) record.split[i - 1] = firstSlot + static_cast<uint32_t>(changed - start);
      if (!FirstOfItsId(t, i)) continue;
      for (int32_t e = FirstCarrier(ids3[i]); e >= 0; e = nextCarrier[e]) {
        const int32_t g = FaceOf(e);
        const Corner* u = Of(g);
        // The pass's first collapse to change the face, -1 for none yet.
        const int count = collapseCount[g];
        const int32_t first = count == 0 ? -1 : faceCollapses[3 * g];
        if (first < 0) {
          *seen++ = g;
          ++touches;
        } else if (first != lastJoined) {
          // A face an earlier collapse of the pass changed: the two are one group, whose first
          // collapse is the earlier of the two groups' first.
          lastJoined = first;
          const int32_t other = Find(lastJoined);
          if (other != group) {
            parent[std::max(other, group)] = std::min(other, group);
            group = std::min(other, group);
          }
        }
        faceCollapses[3 * g + count] = index;
        collapseCount[g] = static_cast<unsigned char>(count + 1);
        // The entry is the face's first corner with the id; a later one seldom has it too.
        const int k = CornerIndex(e);
        *changed++ = e;
        asFace = asFace && SameCorner(u[k], t[i]);
        for (int later = k + 1; later < 3; ++later) {
          if (u[later].id != ids3[i]) continue;
          *changed++ = SlotOf(g, later);
          asFace = asFace && SameCorner(u[later], t[i]);
        }
      }
    }
    collapseSlots.Close(changed);
    seenFaces.Close(seen);
    for (int k = 0; k < 3; ++k) faceWas.push_back(t[k]);
    if (!asFace) {
      // The corners are as they were until the collapse writes them, below.
      record.wasFirst = static_cast<uint32_t>(was.size());
      Corner* found = was.Extend(static_cast<size_t>(changed - start));
      for (const Slot* s = start; s < changed; ++s) *found++ = corners[InCorners(*s)];
    }
    groupTouches[index] = touches;
    record.endSlot = static_cast<uint32_t>(collapseSlots.size());
    collapses.push_back(record);
    // Through plain pointers: a store of a mark may alias anything, and would have the arrays
    // found again for each slot. The marks are made only where the walk shows them.
    const Slot* const made = &collapseSlots[0];
    Corner* const to = corners.begin();
    char* const marks = moved.data();
    for (size_t s = record.firstSlot; s < record.endSlot; ++s) to[InCorners(made[s])] = {p, c};
    if (walkShown) {
      for (size_t s = record.firstSlot; s < record.endSlot; ++s) marks[FaceOf(made[s])] = 1;
    }
    collapsed[f] = 1;
  }

  // Puts back the corners collapse n changed as it found them, which is as the pass began with
  // them (the collapses of one pass never change the same corner: a later one starts from a face
  // no earlier one moved), and their faces' turns are to be worked out again.
  void Undo(size_t n) {
    Collapse& record = collapses[n];
    record.undone = true;
    // Through plain pointers, as a collapse writes them: the stores of turns may alias anything.
    const Slot* const changed = &collapseSlots[0];
    Corner* const to = corners.begin();
    signed char* const turns = turned.data();
    if (record.asFace) {
      const Corner* const face = &faceWas[3 * n];
      const uint32_t ends[3] = {record.split[0], record.split[1], record.endSlot};
      for (uint32_t i = 0, s = record.firstSlot; i < 3; ++i) {
        for (; s < ends[i]; ++s) {
          to[InCorners(changed[s])] = face[i];
          turns[FaceOf(changed[s])] = -1;
        }
      }
    } else {
      const Corner* const from = &was[record.wasFirst];
      for (size_t s = record.firstSlot; s < record.endSlot; ++s) {
        to[InCorners(changed[s])] = from[s - record.firstSlot];
        turns[FaceOf(changed[s])] = -1;
      }
    }
    collapsed[record.face] = 0;
    turned[record.face] = -1;
  }

  // A face that one of the live collapses turned further than the limit allows; known until one
  // of its corners is put back.
  bool TurnedTooFar(int32_t g, double cosLimit) {
    if (turned[g] < 0) turned[g] = !collapsed[g] && Turns(g, cosLimit) ? 1 : 0;
    return turned[g] == 1;
  }

  // Whether the face as it is now is turned further than the limit allows from its first normal.
  // A collapsed face, whose corners are one point, has no area and never is.
  bool Turns(int32_t g, double cosLimit) {
    const Cross& was = origin[place[g]];
    const Cross now = FaceCross(Of(g));
    const double lengths = was.Length() * now.Length();
    return (lengths > 0) & (was.Dot(now) < cosLimit * lengths);
  }

  // Works out the turns of all the faces the pass's collapses changed, as they all stand, in one
  // walk without branches that cannot be foreseen. A face a collapse taken back changes is worked
  // out again when it is next looked at.
  void FindTurns(double cosLimit) {
    for (size_t s = 0; s < seenFaces.size(); ++s) {
      const int32_t g = seenFaces[s];
      turned[g] = Turns(g, cosLimit) ? 1 : 0;
    }
  }

  // Marks in `drop` the faces collapsed or left without area, of every face or of those the pass
  // changed, and returns how many. Through plain pointers: a store of a mark may alias anything.
  size_t MarkFacesWithoutArea(bool everyFace) {
    const size_t n = Size();
    char* const gone = drop.data();
    const char* const folded = collapsed.data();
    const Corner* const at = corners.begin();
    size_t dropped = 0;
    const auto check = [&](size_t i) {
      const bool without = folded[i] || IsDegenerate(at + 3 * i);
      gone[i] = without ? 1 : 0;
      dropped += without ? 1 : 0;
    };
    if (everyFace) {
      for (size_t i = 0; i < n; ++i) check(i);
    } else {
      std::fill_n(gone, n, 0);
      const int32_t* const seen = &seenFaces[0];
      for (size_t s = 0, count = seenFaces.size(); s < count; ++s)
        check(static_cast<size_t>(seen[s]));
    }
    return dropped;
  }

  // Works out anew the shortest edge of each kept face the pass changed, and the normal of each
  // one it changed or whose normal the run has not worked out yet. A face whose collapses were all
  // taken back has the corners it began the pass with; EndPass marked those a standing collapse
  // changed.
  void RenewChangedFaces() {
    const int32_t* const seen = &seenFaces[0];
    const char* const gone = drop.data();
    const int32_t* const places = place.data();
    const int32_t* const changedIn = changedAt.data();
    float* const edges = shortest.data();
    char* const fresh = normalFresh.data();
    CRAVBaseTriangle* const* const faces = source.data();
    for (size_t s = 0, count = seenFaces.size(); s < count; ++s) {
      const int32_t i = seen[s];
      if (gone[i]) continue;
      const int32_t at = places[i];
      const bool changed = changedIn[at] == pass;
      const Corner* c = Of(i);
      if (changed) edges[i] = ShortestEdge(c);
      if (fresh[at] && !changed) continue;
      RAVUpdateNormal(c[RAV_A].p, c[RAV_B].p, c[RAV_C].p, &faces[at]->normal);
      fresh[at] = 1;
    }
  }

  // Marks in `drop` the collapsed faces alone.
  void MarkCollapsedFaces() { std::copy_n(collapsed.begin(), Size(), drop.begin()); }

  // Drops the faces marked in `drop` from every array, keeping the order of the rest; the walk
  // position `current` follows its face, or becomes -1 when that face went.
  void KeepLiveFaces(int32_t* current) {
    const size_t n = Size();
    std::fill_n(moved.begin(), n, 0);
    std::fill_n(collapsed.begin(), n, 0);
    // The faces before the first that goes keep their places; each run of kept faces after it
    // moves down in one piece.
    const auto at = [this](size_t i) { return drop.begin() + static_cast<std::ptrdiff_t>(i); };
    size_t kept = static_cast<size_t>(std::find(at(0), at(n), 1) - at(0));
    int32_t now = *current >= 0 && static_cast<size_t>(*current) < kept ? *current : -1;
    for (size_t i = kept; i < n;) {
      for (; i < n && drop[i]; ++i) {
        const int32_t gone = place[i];
        removed[gone] = 1;
        changedAt[gone] = pass;
      }
      const auto last = static_cast<size_t>(std::find(at(i), at(n), 1) - at(0));
      if (*current >= 0 && static_cast<size_t>(*current) >= i && static_cast<size_t>(*current) < last)
        now = static_cast<int32_t>(kept + (static_cast<size_t>(*current) - i));
      const auto down = [i, last, kept](auto& array, size_t per = 1) {
        std::copy(array.begin() + static_cast<std::ptrdiff_t>(per * i),
                  array.begin() + static_cast<std::ptrdiff_t>(per * last),
                  array.begin() + static_cast<std::ptrdiff_t>(per * kept));
      };
      down(place);
      down(corners, 3);
      down(shortest);
      kept += last - i;
      i = last;
    }
    place.resize(kept);
    *current = now;
  }

  // Writes face i's corners and marks to its face, so that a progress callback that looks at the
  // current triangle sees it as the run has it; a left group's collapses as if they were made
  // when the walk met them.
  void Show(int32_t i) {
    CRAVBaseTriangle* t = source[place[i]];
    const Corner* c = Of(i);
    bool leftMoved = false, leftCollapsed = false;
    for (int k = 0; k < 3; ++k) {
      Corner shown = c[k];
      const int32_t pick = c[k].id >= 0 ? pickOf[c[k].id] : -1;
      if (pick >= 0 && pickCollapse[pick] < 0 && picks[pick] <= i) {
        shown = {pickTo[pick].p, pickTo[pick].id};
        leftMoved = true;
        leftCollapsed = leftCollapsed || picks[pick] == i;
      }
      t->vertex[k] = shown.p;
      t->vertexId[k] = ids.Raw(shown.id);
    }
    t->moved = moved[i] || leftMoved;
    t->collapsed = collapsed[i] || leftCollapsed;
  }
};

// -------------------------------------------------------------------------------------- settings

int CRAVBuilder::VBSetOptimisedPolygonMax(int32_t n) {
  polygonMax = n;
  return 1;
}

int CRAVBuilder::VBSetOptimisedPolygonMin(int32_t n) {
  polygonMin = n;
  return 1;
}

int CRAVBuilder::VBSetOptimisedReductionRatio(float percent) {
  reductionRatio = percent;
  return 1;
}

int CRAVBuilder::VBSetOptimisedAngleMax(float degrees) {
  angleMax = degrees;
  return 1;
}

int CRAVBuilder::VBSetOptimisedLookaheadMax(int32_t n) {
  lookaheadMax = n;
  return 1;
}

int CRAVBuilder::VBSetMaxRecursion(int n) {
  passes = n;
  return 1;
}

int CRAVBuilder::VBSetProgressAccess(RAVProgressFn fn) {
  progress = fn;
  return 1;
}

// ------------------------------------------------------------------------------------------- run

int CRAVBuilder::VBRunOptimise() {
  if (faces.empty()) return 0;
  const int64_t total = (static_cast<int64_t>(passes > 0 ? passes : 0) + 1) *
                        static_cast<int64_t>(faces.size());
  progressTotal = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
  progressDone = 0;
  if (passes <= 0) return VBUpdateSizingBox();

  corekit::ScratchArena memory(RAVOptimiserRun::Bytes(faces.size()));
  RAVOptimiserRun run(&memory, faces);
  try {
    run.Begin();
  } catch (const std::bad_alloc&) {
    // Nothing of the mesh has changed yet.
    VBUpdateSizingBox();
    return 0;
  }
  // The sizing box, as VBUpdateSizingBox makes it, from the corners the run took.
  sizingBox = run.box;
  sizingBoxValid = 1;
  current = static_cast<int32_t>(faces.size()) - 1;
  D3DVECTOR diagonal;
  RUVectorSubtract(&diagonal, &sizingBox.max, &sizingBox.min);
  float length = 0;
  RUVectorMagnitude(&diagonal, &length);
  const float full = static_cast<float>(length * reductionRatio / 100.0);
  int result = 1;
  for (int i = 0; i < passes && result; ++i) {
    const float threshold = static_cast<float>((i + 1.0) / passes * full);
    run.pass = i;
    result = CollapsePass(threshold, run) && VertexStage(i, run);
  }
  FinishRun(run);
  return result;
}

int CRAVBuilder::CollapsePass(float threshold, RAVOptimiserRun& run) {
  run.walkShown = progress != nullptr;
  run.StartPass();
  run.Pick(threshold, &current);
  run.LeaveKnownGroups();
  // A walk that stops early makes the left collapses too.
  run.ListCarriers(progress != nullptr);
  const size_t picked = run.picks.size();
  if (!progress) {
    for (size_t k = 0; k < picked; ++k) run.CollapsePick(k);
    return 1;
  }
  // Progress shows each face as the pass leaves it: the walk makes each collapse as it meets it.
  const int32_t n = static_cast<int32_t>(run.Size());
  size_t next = 0;
  for (int32_t i = 0; i < n; ++i) {
    current = i;
    if (next < picked && run.picks[next] == i) run.CollapsePick(next++);
    run.Show(i);
    if (!progress(progressDone, progressTotal)) {
      // The collapses so far stay, without their vertex stage; what collapsed goes. Those of the
      // groups that were left are made now.
      run.CollapseLeftPicks(next);
      run.MarkCollapsedFaces();
      run.KeepLiveFaces(&current);
      return 0;
    }
    ++progressDone;
  }
  return 1;
}

int CRAVBuilder::VertexStage(int pass, RAVOptimiserRun& run) {
  const double kDegrees = 3.14159265358979323846 / 180.0;
  // Each turn is within the limit, yet turns add up over a run and a face ends up as far from the
  // surface around it as its own turn and its neighbours' together: 45 degrees by default keeps
  // even heavily reduced rounded meshes facing outward.
  const double limit = angleMax <= 0 ? 45.0 : angleMax > 90 ? 90.0 : angleMax;
  const double cosLimit = std::cos(limit * kDegrees);

  // Take back every collapse that turned a face too far, until none is left; taking one back can
  // leave a face that two collapses shared turned by the other alone. The scan goes over the
  // standing collapses in order, round after round, until a round takes nothing back. A face's
  // turn is worked out once and kept until a collapse that changed it is taken back, so a later
  // round costs little but for the faces put back since.
  const size_t count = run.collapses.size();
  // Where the last pass took back most of its collapses, most turns worked out ahead would be
  // worked out again.
  if (!run.mostTakenBack) run.FindTurns(cosLimit);
  for (bool again = true; again;) {
    again = false;
    for (size_t c = 0; c < count; ++c) {
      if (run.collapses[c].undone) continue;
      for (size_t s = run.collapses[c].firstSlot; s < run.collapses[c].endSlot; ++s) {
        const int32_t face = RAVOptimiserRun::FaceOf(run.collapseSlots[s]);
        if (!run.TurnedTooFar(face, cosLimit)) continue;
        for (int l = 0; l < run.collapseCount[face]; ++l) {
          const int32_t other = run.faceCollapses[3 * face + l];
          if (!run.collapses[other].undone) run.Undo(other);
        }
        again = true;
      }
    }
  }
  run.RememberGroups();
  {
    size_t undone = 0;
    for (size_t c = 0; c < count; ++c) undone += run.collapses[c].undone ? 1 : 0;
    run.mostTakenBack = 2 * undone > count;
  }

  // Faces left without area go too, but a mesh is never emptied: collapses are taken back, last
  // first, until a face survives. Only the faces the pass changed can have lost their area, but
  // for the faces the run began with, and those kept when the mesh would have been emptied.
  const size_t n = run.Size();
  size_t last = run.collapses.size();
  const bool everyFace = std::exchange(run.checkEveryFace, false);
  while (true) {
    if (run.MarkFacesWithoutArea(everyFace) < n) break;
    while (last > 0 && run.collapses[last - 1].undone) --last;
    if (last == 0) {
      run.MarkCollapsedFaces();  // keep what the input had
      run.checkEveryFace = true;
      break;
    }
    run.Undo(--last);
  }
  run.EndPass();
  run.RenewChangedFaces();
  run.KeepLiveFaces(&current);
  triangleCount = static_cast<int32_t>(run.Size());
  vertexCount = 3 * triangleCount;
  (void)pass;
  return 1;
}

void CRAVBuilder::FinishRun(RAVOptimiserRun& run) {
  // The removed faces are ended first: the kept ones then move down the list the run reads them
  // from, each to a place at or before its own.
  for (size_t at = 0; at < run.source.size(); ++at) {
    if (!run.removed[at]) continue;
    if (run.plain[at]) {
      pool->Forget(run.source[at]);
    } else {
      pool->Give(run.source[at]);
    }
  }
  for (size_t i = 0; i < run.Size(); ++i) {
    const int32_t at = run.place[i];
    CRAVBaseTriangle* t = faces[i] = run.source[at];
    const Corner* c = run.Of(static_cast<int32_t>(i));
    for (int k = 0; k < 3; ++k) {
      t->vertex[k] = c[k].p;
      t->vertexId[k] = run.ids.Raw(c[k].id);
    }
    t->moved = 0;
    t->collapsed = 0;
  }
  faces.resize(run.Size());
}
