// Buffer objects of the meshes a device draws: each changing mesh builder in its own coordinates,
// the steady ones together in one batch in world coordinates.
#define GL_GLEXT_PROTOTYPES 1
#include "meshcache.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// The longest wait to join the batch again, in renders, however often a mesh builder left it.
constexpr int kMostDoublings = 6;

// Turns mesh builders into triangle arrays and keeps them in OpenGL buffers from render to render.
// Update compares each visual's generation and pose with the entry kept for its mesh builder,
// rebuilds outdated arrays and counts steady renders; that count admits an entry to the batch, and
// Leave takes it out. Both only mark the batch stale, so BuildBatch runs at most once per Update,
// however many entries moved. Meshes outside the batch that have triangles are then listed in
// singles_ with buffers of their own.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Compares bytes, not values: 0.0 and -0.0 count as different poses.
bool SamePose(const RMPose& a, const RMPose& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The faces as triangles (a fan from each face's first vertex), grouped by texture.
void BuildArrays(const IDirect3DRMMeshBuilder* mesh, std::vector<RMDrawVertex>* vertices,
                 std::vector<RMRun>* runs) {
  vertices->clear();
  runs->clear();
  const bool lit = mesh->GetQuality() != D3DRMRENDER_UNLITFLAT;
  std::vector<const IDirect3DRMFace*> faces;
  for (int i = 0; i < mesh->GetFaceCount(); ++i)
    if (mesh->GetFace(i)->GetVertexCount() >= 3) faces.push_back(mesh->GetFace(i));
  // Stable, so faces that share a texture keep the order in which they were created; the pointer
  // order itself only serves to bring equal textures together.
  std::stable_sort(faces.begin(), faces.end(),
                   [](auto* a, auto* b) { return a->GetTexture() < b->GetTexture(); });
  for (const IDirect3DRMFace* face : faces) {
    if (runs->empty() || runs->back().texture != face->GetTexture())
      runs->push_back({face->GetTexture(), lit, static_cast<GLint>(vertices->size()), 0});
    // One normal serves the whole face, because GetVertex works it out from the first three
    // vertices whatever index it is given.
    D3DVECTOR normal{};
    face->GetVertex(0, nullptr, &normal);
    const D3DVECTOR c = face->GetColor(), e = face->GetEmissive();
    auto vertex = [&](int k) {
      D3DVECTOR p{};
      float u = 0, v = 0;
      face->GetVertex(k, &p, nullptr);
      face->GetTextureCoordinates(k, &u, &v);
      vertices->push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {u, v},
                           {Byte(c.x), Byte(c.y), Byte(c.z), 255},
                           {Byte(e.x), Byte(e.y), Byte(e.z)}});
    };
    // Five vertices give the triangles 0-1-2, 0-2-3 and 0-3-4, so nine entries in the array.
    // Shorter faces than a triangle were left out above.
    for (int k = 1; k + 1 < face->GetVertexCount(); ++k) {
      vertex(0);
      vertex(k);
      vertex(k + 1);
      runs->back().count += 3;
    }
  }
}

void Upload(GLuint* buffer, const std::vector<RMDrawVertex>& vertices) {
  // The buffer name is made once and kept; later calls replace its contents whole.
  if (!*buffer) glGenBuffers(1, buffer);
  glBindBuffer(GL_ARRAY_BUFFER, *buffer);
  glBufferData(GL_ARRAY_BUFFER, vertices.size() * sizeof(RMDrawVertex), vertices.data(),
               GL_STATIC_DRAW);
}

}  // namespace

int RMMeshCache::StepsToJoin(int departures) {
  // Gives 2 renders with no departures, 4 after one, 16 after three, and 128 from six on.
  return 2 << std::min(departures, kMostDoublings);
}

int RMMeshCache::Batched() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [](const auto& e) { return e.second.batched; }));
}

void RMMeshCache::Leave(Entry& e) {
  // A change to a mesh that is already outside must not count as another departure, or its wait
  // would double with each change.
  if (!e.batched) return;
  e.batched = false;
  ++e.departures;
  batchStale_ = true;
}

void RMMeshCache::Update(const std::vector<RMVisual>& visuals) {
  for (auto& [mesh, e] : entries_) e.seen = 0;
  for (const RMVisual& v : visuals) {
    Entry& e = entries_[v.mesh];
    bool changed = ++e.seen > 1;  // a mesh builder shown twice is drawn on its own
    // Only the first showing is compared and stored. A second one usually has another pose, and
    // storing it would make the next render's comparison fail.
    if (e.seen == 1) {
      // A new entry starts with all bits set, which differs from any number Touch has reached, so
      // its arrays are built here.
      if (e.generation != v.mesh->Generation()) {
        BuildArrays(v.mesh, &e.vertices, &e.runs);
        e.generation = v.mesh->Generation();
        e.uploaded = false;
        changed = true;
      }
      if (!e.placed || !SamePose(e.pose, v.pose)) changed = true;
      e.pose = v.pose;
      e.placed = true;
    }
    if (changed) {
      e.steady = 0;
      Leave(e);
    } else {
      ++e.steady;
    }
  }
  // Mesh builders no frame carries any more go with their buffers.
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.seen) {
      ++it;
      continue;
    }
    // The batch buffer still holds this mesh's triangles, so it has to be made again without them.
    if (it->second.batched) batchStale_ = true;
    if (it->second.buffer) glDeleteBuffers(1, &it->second.buffer);
    it = entries_.erase(it);
  }
  for (auto& [mesh, e] : entries_) {
    // A mesh first seen in render 1 has steady 0, then 1, and joins in render 3 with 2. One shown
    // twice stays out because an entry holds a single pose.
    if (!e.batched && e.seen == 1 && e.steady >= StepsToJoin(e.departures)) {
      e.batched = true;
      batchStale_ = true;
    }
  }
  if (batchStale_) BuildBatch();

  singles_.clear();
  for (const RMVisual& v : visuals) {
    Entry& e = entries_[v.mesh];
    if (e.batched || e.vertices.empty()) continue;
    if (!e.uploaded) {
      Upload(&e.buffer, e.vertices);
      e.uploaded = true;
    }
    // The pointer leads into the map entry, which unordered_map does not move when it grows; it
    // holds until the entry is erased.
    singles_.push_back({e.buffer, &e.runs, v.pose});
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void RMMeshCache::BuildBatch() {
  batchStale_ = false;
  // Triangles that draw alike together: by texture, then lit or not.
  std::map<std::tuple<const IDirect3DRMTexture*, bool>, std::vector<RMDrawVertex>> groups;
  for (auto& [mesh, e] : entries_) {
    if (!e.batched) continue;
    for (const RMRun& run : e.runs) {
      std::vector<RMDrawVertex>& out = groups[{run.texture, run.lit}];
      for (GLint i = run.first; i < run.first + run.count; ++i) {
        // Worked on as a copy, since the entry's own coordinates are needed again once the mesh
        // leaves the batch.
        RMDrawVertex v = e.vertices[i];
        const D3DVECTOR p = e.pose.Apply({v.position[0], v.position[1], v.position[2]});
        // Normals are turned but not shifted, being directions.
        const D3DVECTOR n = e.pose.Turn({v.normal[0], v.normal[1], v.normal[2]});
        std::copy_n(&p.x, 3, v.position);
        std::copy_n(&n.x, 3, v.normal);
        out.push_back(v);
      }
    }
  }
  std::vector<RMDrawVertex> all;
  batchRuns_.clear();
  for (auto& [key, vertices] : groups) {
    // The run's first index is the size of the array before its vertices are appended, so this
    // must come before the insert.
    batchRuns_.push_back({const_cast<IDirect3DRMTexture*>(std::get<0>(key)), std::get<1>(key),
                          static_cast<GLint>(all.size()), static_cast<GLsizei>(vertices.size())});
    all.insert(all.end(), vertices.begin(), vertices.end());
  }
  // With no triangles left the name goes back to 0, which BatchBuffer then reports.
  if (all.empty()) {
    if (batchBuffer_) glDeleteBuffers(1, &batchBuffer_);
    batchBuffer_ = 0;
    return;
  }
  Upload(&batchBuffer_, all);
}

void RMMeshCache::Release() {
  for (auto& [mesh, e] : entries_)
    if (e.buffer) glDeleteBuffers(1, &e.buffer);
  entries_.clear();
  if (batchBuffer_) glDeleteBuffers(1, &batchBuffer_);
  batchBuffer_ = 0;
  batchRuns_.clear();
  singles_.clear();
}
