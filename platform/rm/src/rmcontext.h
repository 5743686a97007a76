// The off-screen context that the objects of one root object draw with, and its lighting program.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/rendercontext.h"
#include "platform/rm/rm.h"

// One vertex as the program reads it.
struct RMDrawVertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t colour[4];
  uint8_t emissive[3];
};

// A mesh builder's faces as arrays, grouped by texture; rebuilt when the mesh builder changes.
struct RMMeshArrays {
  uint64_t generation = ~uint64_t(0);
  std::vector<RMDrawVertex> vertices;
  struct Run {
    IDirect3DRMTexture* texture;  // the faces hold it
    size_t first, count;
  };
  std::vector<Run> runs;
  bool used = false;
};

class RMContext {
 public:
  ~RMContext();
  // Makes the context current at least width x height (made on first use); false without one.
  bool Ensure(int width, int height);
  void MakeCurrent();
  bool Ready() const { return gl_ != nullptr; }
  platform::gl::OffscreenContext* GL() const { return gl_.get(); }

  // Uniform locations of the program.
  GLuint program = 0;
  GLint model = -1, viewProj = -1, view = -1, lit = -1, ambient = -1;
  GLint dirCount = -1, dirDir = -1, dirColour = -1;
  GLint spotCount = -1, spotPos = -1, spotDir = -1, spotColour = -1, spotCone = -1;
  GLint textured = -1, sampler = -1, fog = -1, fogColour = -1, fogRange = -1;

  std::unordered_map<const IDirect3DRMMeshBuilder*, RMMeshArrays> meshes;

 private:
  bool Compile();
  std::unique_ptr<platform::gl::OffscreenContext> gl_;
};

enum { RM_MAX_DIRECTIONAL_LIGHTS = 4 };
