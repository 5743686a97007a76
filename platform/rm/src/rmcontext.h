// The off-screen context that the objects of one root object draw with, its lighting programs and
// the buffer objects that hold the meshes it draws.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <string>

#include "meshcache.h"
#include "platform/gl/rendercontext.h"
#include "platform/rm/rm.h"

// One program of the lighting program's family: the shared vertex stage with the fragment stage
// cut to what a draw needs, so that a surface without a colour key never discards (llvmpipe then
// tests depth before shading) and one without fog never mixes it in.
enum : unsigned { RM_PROGRAM_TEXTURED = 1, RM_PROGRAM_KEYED = 2, RM_PROGRAM_FOG = 4,
                  RM_PROGRAM_VARIANTS = 8 };

struct RMProgram {
  GLuint program = 0;
  GLint model = -1, viewProj = -1, view = -1, lit = -1, ambient = -1;
  GLint dirCount = -1, dirDir = -1, dirColour = -1;
  GLint spotCount = -1, spotPos = -1, spotDir = -1, spotColour = -1, spotCone = -1;
  GLint sampler = -1, fogColour = -1, fogRange = -1;
  uint64_t frame = 0;  // the render whose scene uniforms it holds
};

class RMContext {
 public:
  ~RMContext();
  // Makes the context current at least width x height (made on first use); false without one.
  bool Ensure(int width, int height);
  void MakeCurrent();
  bool Ready() const { return gl_ != nullptr; }
  platform::gl::OffscreenContext* GL() const { return gl_.get(); }
  // The program of a variant (RM_PROGRAM_ bits), compiled on first use; null when it cannot be.
  RMProgram* Program(unsigned variant);

  RMMeshCache meshes;
  uint64_t frames = 0;  // renders so far

 private:
  std::unique_ptr<platform::gl::OffscreenContext> gl_;
  RMProgram programs_[RM_PROGRAM_VARIANTS];
  bool failed_[RM_PROGRAM_VARIANTS] = {};
};

enum { RM_MAX_DIRECTIONAL_LIGHTS = 4 };
