// The mesh optimiser. Each pass collapses, in mesh order, every face with an edge shorter than the
// pass's threshold to its centroid: its three vertex ids become one shared vertex there, and every
// face that shares one of them follows. The pass's vertex stage then takes back any collapse that
// folded a neighbouring face over, removes the collapsed and degenerate faces and renews the
// normals, so that a successful run always leaves a clean, storable mesh.
//
// Which faces carry an id is kept in an index, so that a collapse costs time in proportion to the
// faces around it rather than to the whole mesh; the run's bookkeeping lives in flat arrays reused
// from pass to pass, so that a pass allocates next to nothing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "corekit/ravbuilder.h"
#include "corekit/vectormath.h"

namespace {

struct Cross {
  double x = 0, y = 0, z = 0;
  double Dot(const Cross& o) const { return x * o.x + y * o.y + z * o.z; }
  double Length() const { return std::sqrt(Dot(*this)); }
};

// The unscaled normal (A - B) x (C - B), in double so that small faces keep their direction.
Cross FaceCross(const CRAVBaseTriangle* t) {
  const D3DVECTOR &a = t->vertex[RAV_A], &b = t->vertex[RAV_B], &c = t->vertex[RAV_C];
  const double ux = a.x - b.x, uy = a.y - b.y, uz = a.z - b.z;
  const double wx = c.x - b.x, wy = c.y - b.y, wz = c.z - b.z;
  return {uy * wz - uz * wy, uz * wx - ux * wz, ux * wy - uy * wx};
}

bool Carries(const CRAVBaseTriangle* t, int32_t id) {
  return t->vertexId[0] == id || t->vertexId[1] == id || t->vertexId[2] == id;
}

bool SamePoint(const D3DVECTOR& p, const D3DVECTOR& q) {
  return p.x == q.x && p.y == q.y && p.z == q.z;
}

// Two corners that are one vertex, or lie on one point: the face has no area to show.
bool IsDegenerate(const CRAVBaseTriangle* t) {
  const int32_t* id = t->vertexId;
  const D3DVECTOR* v = t->vertex;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if ((id[i] != -1 && id[i] == id[j]) || SamePoint(v[i], v[j])) return true;
  }
  return false;
}

float Distance(const D3DVECTOR& p, const D3DVECTOR& q) {
  const float dx = p.x - q.x, dy = p.y - q.y, dz = p.z - q.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

// Vertex ids to dense numbers, made once a run: merges only ever reuse ids that faces carry, so
// the set never grows. Ids in a narrow range are looked up directly, others through a hash.
class RAVIdIndex {
 public:
  void Build(const std::vector<CRAVBaseTriangle*>& faces) {
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (const CRAVBaseTriangle* t : faces)
      for (int32_t id : t->vertexId)
        if (id != -1) low = std::min<int64_t>(low, id), high = std::max<int64_t>(high, id);
    direct_.clear();
    hashed_.clear();
    count_ = 0;
    if (low > high) return;
    low_ = low;
    useDirect_ = high - low < 4 * static_cast<int64_t>(faces.size()) * 3 + 1024;
    if (useDirect_) direct_.assign(static_cast<size_t>(high - low + 1), -1);
    for (const CRAVBaseTriangle* t : faces)
      for (int32_t id : t->vertexId) {
        if (id == -1) continue;
        int32_t& slot = useDirect_ ? direct_[static_cast<size_t>(id - low_)] : Hashed(id);
        if (slot < 0) slot = count_++;
      }
  }
  // The dense number of an id; -1 for an id that no face carried when the run began.
  int32_t Find(int32_t id) const {
    if (id == -1) return -1;
    if (useDirect_) {
      const int64_t at = id - low_;
      return at >= 0 && at < static_cast<int64_t>(direct_.size()) ? direct_[at] : -1;
    }
    const auto it = hashed_.find(id);
    return it == hashed_.end() ? -1 : it->second;
  }
  int32_t size() const { return count_; }

 private:
  int32_t& Hashed(int32_t id) { return hashed_.try_emplace(id, -1).first->second; }
  int64_t low_ = 0;
  bool useDirect_ = true;
  std::vector<int32_t> direct_;
  std::unordered_map<int32_t, int32_t> hashed_;
  int32_t count_ = 0;
};

// The state of a run, shared by each collapse pass and its vertex stage. Everything is kept in
// flat arrays indexed by face position or dense vertex id and reused from pass to pass.
struct RAVOptimiserRun {
  // A corner as it was before a collapse changed it.
  struct Slot {
    int32_t face;
    int corner;
    int32_t id;
    D3DVECTOR position;
  };
  struct Collapse {
    int32_t face;
    size_t firstSlot, endSlot;  // in `slots`
    bool undone = false;
  };
  // One entry of a face's list of the collapses that changed it.
  struct Link {
    int32_t collapse, next;
  };

  std::vector<CRAVBaseTriangle*>* faces = nullptr;
  RAVIdIndex ids;
  std::vector<std::vector<int32_t>> facesOf;  // dense id -> faces carrying it, once each
  std::vector<Collapse> collapses;
  std::vector<Slot> slots;
  std::vector<Link> links;
  std::vector<int32_t> firstLink, lastLink;  // face -> its collapses, in the order they came
  std::vector<char> seen;                     // face -> changed in this pass
  std::vector<signed char> turned;            // face -> turned too far: -1 not known yet
  // Each face's normal as the run found it: turns are measured from there, so that a face cannot
  // fold over a little at a time over several passes. Kept in step with the faces as they go.
  std::vector<Cross> origin;
  std::vector<char> hasOrigin;
  bool begun = false;

  CRAVBaseTriangle* Face(int32_t i) const { return (*faces)[i]; }
  std::vector<int32_t>* FacesOf(int32_t id) {
    const int32_t dense = ids.Find(id);
    return dense < 0 ? nullptr : &facesOf[dense];
  }

  void Start(std::vector<CRAVBaseTriangle*>& all) {
    faces = &all;
    if (!begun) {
      ids.Build(all);
      facesOf.resize(static_cast<size_t>(ids.size()));
      origin.assign(all.size(), Cross{});
      hasOrigin.assign(all.size(), 0);
      begun = true;
    }
    for (std::vector<int32_t>& list : facesOf) list.clear();
    collapses.clear();
    slots.clear();
    links.clear();
    firstLink.assign(all.size(), -1);
    lastLink.assign(all.size(), -1);
    seen.assign(all.size(), 0);
    turned.assign(all.size(), -1);
    for (size_t i = 0; i < all.size(); ++i) {
      const int32_t* id = all[i]->vertexId;
      for (int k = 0; k < 3; ++k) {
        if (id[k] == -1 || (k > 0 && id[k] == id[0]) || (k > 1 && id[k] == id[1])) continue;
        FacesOf(id[k])->push_back(static_cast<int32_t>(i));
      }
    }
  }

  // The model vertex of the first corner, in mesh order, that carries id.
  bool PositionOf(int32_t id, D3DVECTOR* out) {
    const std::vector<int32_t>* list = FacesOf(id);
    if (!list || list->empty()) return false;
    int32_t first = (*list)[0];
    for (int32_t f : *list) first = f < first ? f : first;
    const CRAVBaseTriangle* t = Face(first);
    for (int k = 0; k < 3; ++k) {
      if (t->vertexId[k] == id) {
        *out = t->vertex[k];
        return true;
      }
    }
    return false;
  }

  // Every corner carrying k becomes vertex m, at m's position.
  void Merge(int32_t k, int32_t m) {
    D3DVECTOR p;
    if (!PositionOf(m, &p)) return;
    std::vector<int32_t>* from = FacesOf(k);
    if (!from) return;
    std::vector<int32_t>* to = FacesOf(m);
    for (int32_t f : *from) {
      CRAVBaseTriangle* t = Face(f);
      if (k != m && !Carries(t, m)) to->push_back(f);
      for (int c = 0; c < 3; ++c) {
        if (t->vertexId[c] != k) continue;
        t->vertexId[c] = m;
        t->vertex[c] = p;
      }
    }
    if (k != m) from->clear();
  }

  void Move(int32_t m, const D3DVECTOR& p) {
    const std::vector<int32_t>* list = FacesOf(m);
    if (!list) return;
    for (int32_t f : *list) {
      CRAVBaseTriangle* t = Face(f);
      for (int c = 0; c < 3; ++c)
        if (t->vertexId[c] == m) t->vertex[c] = p;
      t->moved = 1;
    }
  }

  void LinkCollapse(int32_t face, int32_t collapse) {
    const auto at = static_cast<int32_t>(links.size());
    links.push_back({collapse, -1});
    if (lastLink[face] < 0) {
      firstLink[face] = at;
    } else {
      links[lastLink[face]].next = at;
    }
    lastLink[face] = at;
  }

  // Collapses face f to its centroid, keeping what it changes so that it can be taken back.
  void CollapseFace(int32_t f) {
    CRAVBaseTriangle* t = Face(f);
    const int32_t a = t->vertexId[RAV_A], b = t->vertexId[RAV_B], c = t->vertexId[RAV_C];
    const D3DVECTOR p = {(t->vertex[0].x + t->vertex[1].x + t->vertex[2].x) / 3.0f,
                         (t->vertex[0].y + t->vertex[1].y + t->vertex[2].y) / 3.0f,
                         (t->vertex[0].z + t->vertex[1].z + t->vertex[2].z) / 3.0f};
    const auto index = static_cast<int32_t>(collapses.size());
    Collapse record{f, slots.size(), slots.size()};
    const int32_t ids3[3] = {a, b, c};
    for (int i = 0; i < 3; ++i) {
      if ((i > 0 && ids3[i] == ids3[0]) || (i > 1 && ids3[i] == ids3[1])) continue;
      const std::vector<int32_t>* list = FacesOf(ids3[i]);
      if (!list) continue;
      for (int32_t g : *list) {
        CRAVBaseTriangle* u = Face(g);
        if (!seen[g]) {
          if (!hasOrigin[g]) origin[g] = FaceCross(u), hasOrigin[g] = 1;
          seen[g] = 1;
        }
        LinkCollapse(g, index);
        for (int k = 0; k < 3; ++k)
          if (u->vertexId[k] == ids3[i]) slots.push_back({g, k, ids3[i], u->vertex[k]});
      }
    }
    record.endSlot = slots.size();
    collapses.push_back(record);
    Merge(a, c);
    Merge(b, c);
    Move(c, p);
    t->collapsed = 1;
  }

  // Puts back the corners collapse n changed. The collapses of one pass never change the same
  // corner: a later one starts from a face no earlier one moved.
  void Undo(size_t n) {
    Collapse& record = collapses[n];
    record.undone = true;
    for (size_t s = record.firstSlot; s < record.endSlot; ++s) {
      const Slot& slot = slots[s];
      Face(slot.face)->vertexId[slot.corner] = slot.id;
      Face(slot.face)->vertex[slot.corner] = slot.position;
      turned[slot.face] = -1;
    }
    Face(record.face)->collapsed = 0;
    turned[record.face] = -1;
  }

  // A face that one of the live collapses turned further than the limit allows; known until one
  // of its corners is put back.
  bool TurnedTooFar(int32_t g, double cosLimit) {
    if (turned[g] < 0) {
      const CRAVBaseTriangle* t = Face(g);
      bool far = false;
      if (!t->collapsed) {
        const Cross& was = origin[g];
        const Cross now = FaceCross(t);
        const double lengths = was.Length() * now.Length();
        far = lengths > 0 && was.Dot(now) < cosLimit * lengths;
      }
      turned[g] = far ? 1 : 0;
    }
    return turned[g] == 1;
  }

  // Drops the entries of the faces about to be removed (those marked collapsed).
  void KeepLiveFaces() {
    size_t kept = 0;
    for (size_t i = 0; i < faces->size(); ++i) {
      if (Face(static_cast<int32_t>(i))->collapsed) continue;
      origin[kept] = origin[i];
      hasOrigin[kept] = hasOrigin[i];
      ++kept;
    }
    origin.resize(kept);
    hasOrigin.resize(kept);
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
  VBUpdateSizingBox();
  D3DVECTOR diagonal;
  RUVectorSubtract(&diagonal, &sizingBox.max, &sizingBox.min);
  float length = 0;
  RUVectorMagnitude(&diagonal, &length);
  const float full = static_cast<float>(length * reductionRatio / 100.0);

  try {
    RAVOptimiserRun run;
    for (int i = 0; i < passes; ++i) {
      const float threshold = static_cast<float>((i + 1.0) / passes * full);
      if (!CollapsePass(threshold, run)) return 0;
      if (!VertexStage(i, run)) return 0;
    }
  } catch (const std::bad_alloc&) {
    // Only the index can run out of memory, before the pass changes anything.
    return 0;
  }
  return 1;
}

int CRAVBuilder::CollapsePass(float threshold, RAVOptimiserRun& run) {
  if (faces.empty()) return 0;
  run.Start(faces);
  const int32_t n = static_cast<int32_t>(faces.size());
  for (int32_t i = 0; i < n; ++i) {
    current = i;
    CRAVBaseTriangle* t = faces[i];
    // Corners without an id are no shared vertex: merging them would join unrelated corners.
    const bool shared = t->vertexId[0] != -1 && t->vertexId[1] != -1 && t->vertexId[2] != -1;
    if (!t->moved && shared) {
      for (int e = 0; e < 3; ++e) {
        if (Distance(t->vertex[e], t->vertex[(e + 1) % 3]) < threshold) {
          run.CollapseFace(i);
          break;
        }
      }
    }
    if (progress) {
      if (!progress(progressDone, progressTotal)) {
        RemoveCollapsedFaces();
        for (CRAVBaseTriangle* f : faces) f->moved = 0;
        return 0;
      }
      ++progressDone;
    }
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
  // leave a face that two collapses shared turned by the other alone.
  for (bool again = true; again;) {
    again = false;
    for (size_t c = 0; c < run.collapses.size(); ++c) {
      if (run.collapses[c].undone) continue;
      for (size_t s = run.collapses[c].firstSlot; s < run.collapses[c].endSlot; ++s) {
        const int32_t face = run.slots[s].face;
        if (!run.TurnedTooFar(face, cosLimit)) continue;
        for (int32_t l = run.firstLink[face]; l >= 0; l = run.links[l].next)
          if (!run.collapses[run.links[l].collapse].undone) run.Undo(run.links[l].collapse);
        again = true;
      }
    }
  }

  // Faces left without area go too, but a mesh is never emptied: collapses are taken back, last
  // first, until a face survives.
  const size_t n = faces.size();
  std::vector<char> drop(n, 0);
  size_t last = run.collapses.size();
  while (true) {
    size_t survivors = 0;
    for (size_t i = 0; i < n; ++i) {
      drop[i] = faces[i]->collapsed || IsDegenerate(faces[i]);
      survivors += drop[i] ? 0 : 1;
    }
    if (survivors > 0) break;
    while (last > 0 && run.collapses[last - 1].undone) --last;
    if (last == 0) {
      for (size_t i = 0; i < n; ++i) drop[i] = faces[i]->collapsed;  // keep what the input had
      break;
    }
    run.Undo(--last);
  }
  for (size_t i = 0; i < n; ++i) {
    if (drop[i]) {
      faces[i]->collapsed = 1;
    } else if (run.seen[i]) {
      VBUpdateNormal(faces[i]);
    }
  }
  run.KeepLiveFaces();
  RemoveCollapsedFaces();
  for (CRAVBaseTriangle* t : faces) t->moved = 0;
  VBUpdateTrigVertCount();
  (void)pass;
  return 1;
}
