// The meshes a device draws, kept in buffer objects between renders. A mesh builder that has
// stayed the same, in the same place, for a few renders joins the batch: one buffer of all such
// meshes' triangles in world coordinates, sorted so that triangles that draw alike are drawn
// together. A mesh builder that changes (its faces, or its frame's pose) leaves the batch at
// once and is drawn on its own from a buffer of its own coordinates until it has been steady
// again for longer than the last time, so that a surface that changes now and then does not
// rebuild the batch each time.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/rm/rm.h"

// One vertex as the programs read it.
struct RMDrawVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t colour[4];
  uint8_t emissive[3];
};

// Triangles of one buffer that draw alike.
struct RMRun {
  IDirect3DRMTexture* texture;  // held by the faces
  bool lit;
  GLint first;
  GLsizei count;
};

// A mesh builder as a frame carries it into this render.
struct RMVisual {
  const IDirect3DRMMeshBuilder* mesh;
  RMPose pose;  // the frame's coordinates to the world's
};

class RMMeshCache {
 public:
  // A mesh drawn on its own this render.
  struct Single {
    GLuint buffer;
    const std::vector<RMRun>* runs;
    RMPose pose;
  };

  // Brings the buffers up to this render's visuals; the context must be current.
  void Update(const std::vector<RMVisual>& visuals);
  GLuint BatchBuffer() const { return batchBuffer_; }
  const std::vector<RMRun>& BatchRuns() const { return batchRuns_; }
  const std::vector<Single>& Singles() const { return singles_; }
  // Mesh builders in the batch now.
  int Batched() const;
  // Renders a mesh builder must stay unchanged to join the batch, after leaving it so often.
  static int StepsToJoin(int departures);
  // Gives back every buffer; the context must be current.
  void Release();

 private:
  struct Entry {
    uint64_t generation = ~uint64_t(0);
    std::vector<RMDrawVertex> vertices;  // the mesh builder's own coordinates
    std::vector<RMRun> runs;
    GLuint buffer = 0;
    bool uploaded = false;
    RMPose pose;
    bool placed = false, batched = false;
    int steady = 0, departures = 0, seen = 0;
  };
  void Leave(Entry& e);
  void BuildBatch();

  std::unordered_map<const IDirect3DRMMeshBuilder*, Entry> entries_;
  GLuint batchBuffer_ = 0;
  std::vector<RMRun> batchRuns_;
  bool batchStale_ = false;
  std::vector<Single> singles_;
};
