// The shared off-screen context and its lighting programs: one vertex stage (per-vertex light)
// and a fragment stage cut to each variant's needs.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <string>

#include "rmcontext.h"

namespace pg = platform::gl;

namespace {

const char* const kVertexShader = R"(#version 120
uniform mat4 uModel, uViewProj, uView;
uniform int uLit;
uniform vec3 uAmbient;
uniform int uDirCount;
uniform vec3 uDirDir[4], uDirColour[4];
uniform int uSpotCount;
uniform vec3 uSpotPos[16], uSpotDir[16], uSpotColour[16];
uniform vec2 uSpotCone[16];  // half umbra, half penumbra (radians)
varying vec3 vColour;
varying vec2 vUV;
varying float vDepth;
void main() {
  vec4 world = uModel * gl_Vertex;
  vec3 base = gl_Color.rgb;
  vec3 colour = base;
  if (uLit == 1) {
    vec3 n = normalize(mat3(uModel) * gl_Normal);
    vec3 sum = uAmbient;
    for (int i = 0; i < 4; ++i) {
      if (i >= uDirCount) break;
      sum += uDirColour[i] * max(dot(n, -uDirDir[i]), 0.0);
    }
    for (int i = 0; i < 16; ++i) {
      if (i >= uSpotCount) break;
      vec3 toLight = uSpotPos[i] - world.xyz;
      float d = length(toLight);
      if (d <= 0.0) continue;
      toLight /= d;
      float angle = acos(clamp(dot(-toLight, uSpotDir[i]), -1.0, 1.0));
      float inner = uSpotCone[i].x, outer = uSpotCone[i].y;
      float f = angle <= inner ? 1.0 : (angle >= outer ? 0.0 : (outer - angle) / (outer - inner));
      sum += uSpotColour[i] * max(dot(n, toLight), 0.0) * f;
    }
    colour = min(sum, vec3(1.0)) * base + gl_SecondaryColor.rgb;
  }
  vColour = min(colour, vec3(1.0));
  vUV = gl_MultiTexCoord0.xy;
  vDepth = (uView * world).z;
  gl_Position = uViewProj * world;
}
)";

// Follows the variant's #defines.
const char* const kFragmentShader = R"(
uniform sampler2D uTexture;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
varying vec3 vColour;
varying vec2 vUV;
varying float vDepth;
void main() {
  vec3 c = vColour;
#ifdef TEXTURED
  vec4 t = texture2D(uTexture, vUV);
#ifdef KEYED
  if (t.a < 0.5) discard;
#endif
  c *= t.rgb;
#endif
#ifdef FOG
  float span = max(uFogRange.y - uFogRange.x, 0.0001);
  c = mix(uFogColour, c, clamp((uFogRange.y - vDepth) / span, 0.0, 1.0));
#endif
  gl_FragColor = vec4(c, 1.0);
}
)";

// Returns 0 when compiling fails, a value OpenGL does not give to a shader, so callers can test
// the result directly.
GLuint Shader(GLenum kind, const std::string& text) {
  const GLuint shader = glCreateShader(kind);
  const char* source = text.c_str();
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

bool Compile(unsigned variant, RMProgram* out) {
  // GLSL wants #version ahead of everything but comments and blank space, so the shared text has
  // none and the defines go between. Variant 5, for example, gets TEXTURED and FOG.
  std::string fragment = "#version 120\n";
  if (variant & RM_PROGRAM_TEXTURED) fragment += "#define TEXTURED\n";
  // The shader looks at KEYED only inside TEXTURED, so this bit has no effect without the texture
  // bit.
  if (variant & RM_PROGRAM_KEYED) fragment += "#define KEYED\n";
  if (variant & RM_PROGRAM_FOG) fragment += "#define FOG\n";
  fragment += kFragmentShader;
  const GLuint vs = Shader(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = Shader(GL_FRAGMENT_SHADER, fragment);
  // One stage may have compiled although the other did not, and it must be given back.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; it goes when the program does. Doing so before the
  // link check covers both outcomes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    glDeleteProgram(program);
    return false;
  }
  // Filled in only after a successful link, so a failed variant keeps program 0.
  RMProgram& p = *out;
  p.program = program;
  // A uniform that the variant does not use yields -1, which the glUniform calls ignore. A caller
  // can therefore set fog or sampler values without asking which variant it has.
  auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  p.model = at("uModel");
  p.viewProj = at("uViewProj");
  p.view = at("uView");
  p.lit = at("uLit");
  p.ambient = at("uAmbient");
  p.dirCount = at("uDirCount");
  p.dirDir = at("uDirDir");
  p.dirColour = at("uDirColour");
  p.spotCount = at("uSpotCount");
  p.spotPos = at("uSpotPos");
  p.spotDir = at("uSpotDir");
  p.spotColour = at("uSpotColour");
  p.spotCone = at("uSpotCone");
  p.sampler = at("uTexture");
  p.fogColour = at("uFogColour");
  p.fogRange = at("uFogRange");
  return true;
}

}  // namespace

RMContext::~RMContext() {
  // The names below belong to this context and can only be deleted while it is current.
  if (!gl_ || !gl_->MakeCurrent()) return;
  // The cache has no destructor that frees its buffers, so it has to happen here, before gl_ is
  // destroyed with the other members.
  meshes.Release();
  for (RMProgram& p : programs_)
    if (p.program) glDeleteProgram(p.program);
}

void RMContext::MakeCurrent() {
  if (gl_) gl_->MakeCurrent();
}

bool RMContext::Ensure(int width, int height) {
  if (!gl_) {
    std::string why;
    gl_ = pg::OffscreenContext::Create(width, height, &why);
    if (!gl_) return false;
    // The plain program at once, so that a context that cannot light fails here.
    if (!Program(0)) {
      // Dropping the context makes Ready report false again.
      gl_.reset();
      return false;
    }
    return true;
  }
  if (!gl_->MakeCurrent()) return false;
  // The size only grows, each side by itself: a context of 800 x 600 asked for 640 x 700 becomes
  // 800 x 700.
  if (gl_->Width() < width || gl_->Height() < height)
    return gl_->Resize(std::max(width, gl_->Width()), std::max(height, gl_->Height()));
  return true;
}

RMProgram* RMContext::Program(unsigned variant) {
  // A variant that failed once is not compiled again, which would otherwise happen on each draw
  // that wants it.
  if (variant >= RM_PROGRAM_VARIANTS || failed_[variant]) return nullptr;
  RMProgram& p = programs_[variant];
  if (!p.program && !Compile(variant, &p)) {
    failed_[variant] = true;
    return nullptr;
  }
  return &p;
}
