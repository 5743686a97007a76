// Devices and viewports: the scene drawn by the lighting program into the shared off-screen
// context, and the picture handed to the host's view.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/gl/drawing.h"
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

const char* const kFragmentShader = R"(#version 120
uniform sampler2D uTexture;
uniform int uTextured, uFog;
uniform vec3 uFogColour;
uniform vec2 uFogRange;
varying vec3 vColour;
varying vec2 vUV;
varying float vDepth;
void main() {
  vec3 c = vColour;
  if (uTextured == 1) {
    vec4 t = texture2D(uTexture, vUV);
    if (t.a < 0.5) discard;
    c *= t.rgb;
  }
  if (uFog == 1) {
    float span = max(uFogRange.y - uFogRange.x, 0.0001);
    c = mix(uFogColour, c, clamp((uFogRange.y - vDepth) / span, 0.0, 1.0));
  }
  gl_FragColor = vec4(c, 1.0);
}
)";

GLuint Shader(GLenum kind, const char* text) {
  const GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Column-major 4 x 4 matrices.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Mat4 operator*(const Mat4& b) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
      for (int row = 0; row < 4; ++row) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[c * 4 + k];
        r.m[c * 4 + row] = sum;
      }
    return r;
  }
};

Mat4 FromPose(const RMPose& p) {
  Mat4 r;
  for (int i = 0; i < 3; ++i) {
    r.m[i * 4 + 0] = p.axis[i].x;
    r.m[i * 4 + 1] = p.axis[i].y;
    r.m[i * 4 + 2] = p.axis[i].z;
  }
  r.m[12] = p.at.x;
  r.m[13] = p.at.y;
  r.m[14] = p.at.z;
  return r;
}

// The perspective of the field (half the vertical angle), with z negated once: the layer's z runs
// away from the camera, OpenGL's towards it.
Mat4 Projection(float field, float aspect, float front, float back) {
  const float f = 1.0f / std::tan(field);
  Mat4 p;
  p.m[0] = f / aspect;
  p.m[5] = f;
  p.m[10] = (back + front) / (front - back);
  p.m[11] = -1;
  p.m[14] = 2 * back * front / (front - back);
  p.m[15] = 0;
  Mat4 flip;
  flip.m[10] = -1;
  return p * flip;
}

struct SpotLight {
  D3DVECTOR at, direction, colour;
  float umbra, penumbra, distance;
};

struct SceneLights {
  D3DVECTOR ambient{0, 0, 0};
  std::vector<D3DVECTOR> dirDirection, dirColour;
  std::vector<SpotLight> spots;
};

void Gather(const IDirect3DRMFrame* frame, SceneLights* lights,
            std::vector<std::pair<const IDirect3DRMMeshBuilder*, RMPose>>* visuals) {
  const RMPose world = frame->World();
  for (const IDirect3DRMLight* light : frame->Lights()) {
    const D3DVECTOR c = light->GetColor();
    switch (light->GetType()) {
      case D3DRMLIGHT_AMBIENT:
        lights->ambient = {lights->ambient.x + c.x, lights->ambient.y + c.y, lights->ambient.z + c.z};
        break;
      case D3DRMLIGHT_DIRECTIONAL:
        lights->dirDirection.push_back(world.axis[2]);
        lights->dirColour.push_back(c);
        break;
      case D3DRMLIGHT_SPOT:
        lights->spots.push_back({world.at, world.axis[2], c, light->GetUmbra(),
                                 light->GetPenumbra(), 0});
        break;
      default:
        break;
    }
  }
  for (const IDirect3DRMMeshBuilder* visual : frame->Visuals()) visuals->push_back({visual, world});
  for (const IDirect3DRMFrame* child : frame->Children()) Gather(child, lights, visuals);
}

// A setting that a test may make fail.
template <typename T>
HRESULT Store(const char* call, T* field, T value) {
  if (HRESULT injected = RMInjected(call)) return injected;
  *field = value;
  return D3DRM_OK;
}

uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void BuildArrays(const IDirect3DRMMeshBuilder* mesh, RMMeshArrays* arrays) {
  arrays->vertices.clear();
  arrays->runs.clear();
  std::vector<const IDirect3DRMFace*> faces;
  for (int i = 0; i < mesh->GetFaceCount(); ++i)
    if (mesh->GetFace(i)->GetVertexCount() >= 3) faces.push_back(mesh->GetFace(i));
  std::stable_sort(faces.begin(), faces.end(), [](auto* a, auto* b) {
    return a->GetTexture() < b->GetTexture();
  });
  for (const IDirect3DRMFace* face : faces) {
    if (arrays->runs.empty() || arrays->runs.back().texture != face->GetTexture())
      arrays->runs.push_back({face->GetTexture(), arrays->vertices.size(), 0});
    D3DVECTOR normal{};
    face->GetVertex(0, nullptr, &normal);
    const D3DVECTOR c = face->GetColor(), e = face->GetEmissive();
    auto vertex = [&](int k) {
      D3DVECTOR p{};
      float u = 0, v = 0;
      face->GetVertex(k, &p, nullptr);
      face->GetTextureCoordinates(k, &u, &v);
      arrays->vertices.push_back({{p.x, p.y, p.z}, {normal.x, normal.y, normal.z}, {u, v},
                                  {Byte(c.x), Byte(c.y), Byte(c.z), 255},
                                  {Byte(e.x), Byte(e.y), Byte(e.z)}});
    };
    for (int k = 1; k + 1 < face->GetVertexCount(); ++k) {  // a fan from the first vertex
      vertex(0);
      vertex(k);
      vertex(k + 1);
      arrays->runs.back().count += 3;
    }
  }
  arrays->generation = mesh->Generation();
}

}  // namespace

// ---- The context -------------------------------------------------------------------------------

RMContext::~RMContext() {
  if (gl_ && gl_->MakeCurrent() && program) glDeleteProgram(program);
}

void RMContext::MakeCurrent() {
  if (gl_) gl_->MakeCurrent();
}

bool RMContext::Ensure(int width, int height) {
  if (!gl_) {
    std::string why;
    gl_ = pg::OffscreenContext::Create(width, height, &why);
    if (!gl_) return false;
    if (!Compile()) {
      gl_.reset();
      return false;
    }
    return true;
  }
  if (!gl_->MakeCurrent()) return false;
  if (gl_->Width() < width || gl_->Height() < height)
    return gl_->Resize(std::max(width, gl_->Width()), std::max(height, gl_->Height()));
  return true;
}

bool RMContext::Compile() {
  const GLuint vs = Shader(GL_VERTEX_SHADER, kVertexShader);
  const GLuint fs = Shader(GL_FRAGMENT_SHADER, kFragmentShader);
  if (!vs || !fs) return false;
  program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) return false;
  auto at = [this](const char* name) { return glGetUniformLocation(program, name); };
  model = at("uModel");
  viewProj = at("uViewProj");
  view = at("uView");
  lit = at("uLit");
  ambient = at("uAmbient");
  dirCount = at("uDirCount");
  dirDir = at("uDirDir");
  dirColour = at("uDirColour");
  spotCount = at("uSpotCount");
  spotPos = at("uSpotPos");
  spotDir = at("uSpotDir");
  spotColour = at("uSpotColour");
  spotCone = at("uSpotCone");
  textured = at("uTextured");
  sampler = at("uTexture");
  fog = at("uFog");
  fogColour = at("uFogColour");
  fogRange = at("uFogRange");
  return true;
}

// ---- Devices -----------------------------------------------------------------------------------

IDirect3DRMDevice::IDirect3DRMDevice(std::shared_ptr<RMContext> context, HWND view, int width,
                                     int height)
    : context_(std::move(context)), view_(view), width_(width), height_(height) {}

IDirect3DRMDevice::~IDirect3DRMDevice() {
  if (pictureDC_) {
    pg::SelectBitmap(pictureDC_, pictureFirst_);
    pg::DeleteMemoryDC(pictureDC_);
  }
  if (pictureBitmap_) pg::DeleteBitmap(pictureBitmap_);
}

HRESULT IDirect3DRMDevice::SetQuality(uint32_t quality) { return Store("SetQuality", &quality_, quality); }

HRESULT IDirect3DRMDevice::SetDither(int on) { return Store("SetDither", &dither_, on); }

HRESULT IDirect3DRMDevice::SetTextureQuality(uint32_t quality) { return Store("SetTextureQuality", &textureQuality_, quality); }

HRESULT IDirect3DRMDevice::SetShades(uint32_t shades) { return Store("SetShades", &shades_, shades); }

HRESULT IDirect3DRMDevice::HandleActivate(int) { return RMInjected("HandleActivate"); }

HDC IDirect3DRMDevice::PictureDC() { return pictureDC_; }

HRESULT IDirect3DRMDevice::Update() {
  if (HRESULT injected = RMInjected("Update")) return injected;
  if (!context_->Ensure(width_, height_)) return RM_E_FAIL;
  glFinish();
  if (!pictureDC_) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, height_, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    pictureDC_ = pg::CreateMemoryDC(nullptr);
    pictureBitmap_ = pg::CreateDibSection(pictureDC_, &info, DIB_RGB_COLORS, &pictureBits_);
    if (!pictureDC_ || !pictureBitmap_) return RM_E_OUTOFMEMORY;
    pictureFirst_ = pg::SelectBitmap(pictureDC_, pictureBitmap_);
  }
  // The context may be larger than this device: read its whole picture, keep our corner.
  platform::gl::OffscreenContext* gl = context_->GL();
  if (gl->Width() == width_ && gl->Height() == height_) {
    gl->ReadPicture(32, pictureBits_);
  } else {
    std::vector<uint8_t> whole(size_t(gl->Width()) * gl->Height() * 4);
    gl->ReadPicture(32, whole.data());
    for (int row = 0; row < height_; ++row)
      std::copy_n(whole.data() + size_t(row) * gl->Width() * 4, size_t(width_) * 4,
                  static_cast<uint8_t*>(pictureBits_) + size_t(row) * width_ * 4);
  }
  if (view_) {
    HDC target = pg::GetViewDC(view_);
    if (!target) return RM_E_FAIL;
    pg::CopyArea(target, 0, 0, width_, height_, pictureDC_, 0, 0);
    pg::ReleaseViewDC(view_, target);
  }
  return D3DRM_OK;
}

HRESULT IDirect3DRMDevice::Blt(HWND view, const RECT& destination) {
  if (HRESULT injected = RMInjected("Blt")) return injected;
  if (!pictureDC_) return DDERR_SURFACELOST;
  HDC target = pg::GetViewDC(view);
  if (!target) return RM_E_INVALIDARG;
  const int w = destination.right - destination.left, h = destination.bottom - destination.top;
  if (w == width_ && h == height_)
    pg::CopyArea(target, 0, 0, w, h, pictureDC_, 0, 0);
  else
    pg::StretchArea(target, 0, 0, w, h, pictureDC_, 0, 0, width_, height_);
  pg::ReleaseViewDC(view, target);
  return DD_OK;
}

HRESULT IDirect3DRM::CreateDeviceFromClipper(IDirectDrawClipper* clipper, const GUID*, int width,
                                             int height, IDirect3DRMDevice** out) {
  if (!out || !clipper || !clipper->GetHWnd() || width < 1 || height < 1) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateDeviceFromClipper")) return injected;
  if (!context_->Ensure(width, height)) return RM_E_FAIL;
  *out = new (std::nothrow) IDirect3DRMDevice(context_, clipper->GetHWnd(), width, height);
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

HRESULT IDirect3DRM::CreateDeviceFromSurface(const GUID*, int width, int height,
                                             IDirect3DRMDevice** out) {
  if (!out || width < 1 || height < 1) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateDeviceFromSurface")) return injected;
  if (!context_->Ensure(width, height)) return RM_E_FAIL;
  *out = new (std::nothrow) IDirect3DRMDevice(context_, nullptr, width, height);
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

// ---- Viewports ---------------------------------------------------------------------------------

IDirect3DRMViewport::IDirect3DRMViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera,
                                         int x, int y, int width, int height)
    : device_(device), camera_(camera), x_(x), y_(y), width_(width), height_(height) {
  device_->AddRef();
  camera_->AddRef();
}

IDirect3DRMViewport::~IDirect3DRMViewport() {
  camera_->Release();
  device_->Release();
}

HRESULT IDirect3DRM::CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, int x,
                                    int y, int width, int height, IDirect3DRMViewport** out) {
  if (!out || !device || !camera || width < 1 || height < 1) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateViewport")) return injected;
  *out = new (std::nothrow) IDirect3DRMViewport(device, camera, x, y, width, height);
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

HRESULT IDirect3DRMViewport::SetBack(float back) {
  if (HRESULT injected = RMInjected("SetBack")) return injected;
  if (back <= 0) return RM_E_INVALIDARG;
  back_ = back;
  return D3DRM_OK;
}

HRESULT IDirect3DRMViewport::SetFront(float front) {
  if (HRESULT injected = RMInjected("SetFront")) return injected;
  if (front <= 0) return RM_E_INVALIDARG;
  front_ = front;
  return D3DRM_OK;
}

HRESULT IDirect3DRMViewport::SetField(float field) {
  if (HRESULT injected = RMInjected("SetField")) return injected;
  if (field <= 0) return RM_E_INVALIDARG;
  field_ = field;
  return D3DRM_OK;
}

HRESULT IDirect3DRMViewport::Clear() {
  if (HRESULT injected = RMInjected("Clear")) return injected;
  if (!device_->context_->Ensure(device_->width_, device_->height_)) return RM_E_FAIL;
  glViewport(x_, y_, width_, height_);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return D3DRM_OK;
}

HRESULT IDirect3DRMViewport::Render(IDirect3DRMFrame* scene) {
  if (!scene) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("Render")) return injected;
  RMContext& ctx = *device_->context_;
  if (!ctx.Ensure(device_->width_, device_->height_)) return RM_E_FAIL;

  // The scene's background fills the viewport first; the depth buffer starts clear.
  const RMSceneSettings& settings = scene->Scene();
  glViewport(x_, y_, width_, height_);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x_, y_, width_, height_);
  glClearColor(settings.background.x, settings.background.y, settings.background.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  SceneLights lights;
  std::vector<std::pair<const IDirect3DRMMeshBuilder*, RMPose>> visuals;
  Gather(scene, &lights, &visuals);

  const RMPose cameraPose = camera_->World();
  const Mat4 view = FromPose(cameraPose.Inverse());
  const Mat4 viewProj =
      Projection(field_, float(width_) / float(height_), front_, back_) * view;

  // Beyond the program's spot lights, those nearest the camera.
  for (SpotLight& s : lights.spots) {
    const D3DVECTOR d{s.at.x - cameraPose.at.x, s.at.y - cameraPose.at.y, s.at.z - cameraPose.at.z};
    s.distance = d.x * d.x + d.y * d.y + d.z * d.z;
  }
  if (lights.spots.size() > RM_MAX_SPOT_LIGHTS) {
    std::stable_sort(lights.spots.begin(), lights.spots.end(),
                     [](const SpotLight& a, const SpotLight& b) { return a.distance < b.distance; });
    lights.spots.resize(RM_MAX_SPOT_LIGHTS);
  }

  glUseProgram(ctx.program);
  glUniformMatrix4fv(ctx.viewProj, 1, GL_FALSE, viewProj.m);
  glUniformMatrix4fv(ctx.view, 1, GL_FALSE, view.m);
  glUniform3f(ctx.ambient, lights.ambient.x, lights.ambient.y, lights.ambient.z);
  const int dirs = std::min<int>(lights.dirDirection.size(), RM_MAX_DIRECTIONAL_LIGHTS);
  glUniform1i(ctx.dirCount, dirs);
  if (dirs) {
    glUniform3fv(ctx.dirDir, dirs, &lights.dirDirection[0].x);
    glUniform3fv(ctx.dirColour, dirs, &lights.dirColour[0].x);
  }
  const int spots = static_cast<int>(lights.spots.size());
  glUniform1i(ctx.spotCount, spots);
  if (spots) {
    std::vector<float> at, direction, colour, cone;
    for (const SpotLight& s : lights.spots) {
      at.insert(at.end(), {s.at.x, s.at.y, s.at.z});
      direction.insert(direction.end(), {s.direction.x, s.direction.y, s.direction.z});
      colour.insert(colour.end(), {s.colour.x, s.colour.y, s.colour.z});
      cone.insert(cone.end(), {s.umbra / 2, std::max(s.penumbra, s.umbra) / 2});
    }
    glUniform3fv(ctx.spotPos, spots, at.data());
    glUniform3fv(ctx.spotDir, spots, direction.data());
    glUniform3fv(ctx.spotColour, spots, colour.data());
    glUniform2fv(ctx.spotCone, spots, cone.data());
  }
  glUniform1i(ctx.sampler, 0);
  glUniform1i(ctx.fog, settings.fog);
  glUniform3f(ctx.fogColour, ((settings.fogColour >> 16) & 255) / 255.0f,
              ((settings.fogColour >> 8) & 255) / 255.0f, (settings.fogColour & 255) / 255.0f);
  glUniform2f(ctx.fogRange, settings.fogStart, settings.fogEnd);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CW);  // front faces run clockwise on the screen
  glCullFace(GL_BACK);
  glPolygonMode(GL_FRONT_AND_BACK,
                device_->quality_ == D3DRMRENDER_WIREFRAME ? GL_LINE : GL_FILL);
  glActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_SECONDARY_COLOR_ARRAY);

  for (auto& [mesh, pose] : visuals) {
    RMMeshArrays& arrays = ctx.meshes[mesh];
    arrays.used = true;
    if (arrays.generation != mesh->Generation()) BuildArrays(mesh, &arrays);
    if (arrays.vertices.empty()) continue;
    const Mat4 model = FromPose(pose);
    glUniformMatrix4fv(ctx.model, 1, GL_FALSE, model.m);
    glUniform1i(ctx.lit, mesh->GetQuality() == D3DRMRENDER_UNLITFLAT ? 0 : 1);
    const RMDrawVertex* v = arrays.vertices.data();
    glVertexPointer(3, GL_FLOAT, sizeof *v, v->position);
    glNormalPointer(GL_FLOAT, sizeof *v, v->normal);
    glTexCoordPointer(2, GL_FLOAT, sizeof *v, v->uv);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof *v, v->colour);
    glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, sizeof *v, v->emissive);
    for (const RMMeshArrays::Run& run : arrays.runs) {
      const GLuint name = run.texture ? run.texture->GLName() : 0;
      glBindTexture(GL_TEXTURE_2D, name);
      glUniform1i(ctx.textured, name ? 1 : 0);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
  }

  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);

  // Arrays of mesh builders that were not drawn go.
  for (auto it = ctx.meshes.begin(); it != ctx.meshes.end();) {
    if (!it->second.used) {
      it = ctx.meshes.erase(it);
    } else {
      it->second.used = false;
      ++it;
    }
  }
  return glGetError() == GL_NO_ERROR ? D3DRM_OK : RM_E_FAIL;
}
