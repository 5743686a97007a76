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

// Column-major 4 x 4 matrices.
struct Mat4 {
  // Element (row, column) sits at m[column * 4 + row]. A new matrix is the identity, so builders
  // write only the elements that differ.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The product applies b first and this matrix second, so projection * view takes world points
  // through the view first.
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

// The axes become the first three columns and the shift the fourth, so a point maps to x * axis[0]
// + y * axis[1] + z * axis[2] + at, as the pose does.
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
  // The field is already half the angle, so its tangent is used undivided: field 0.5 gives f of
  // about 1.83.
  const float f = 1.0f / std::tan(field);
  Mat4 p;
  p.m[0] = f / aspect;
  p.m[5] = f;
  // With front 1 and back 100 this is about -1.0202 and m[14] about -2.0202. After the flip a
  // point at z = 1 gets depth -1 and one at z = 100 gets depth 1.
  p.m[10] = (back + front) / (front - back);
  // This makes w the distance ahead of the camera, which gives the perspective division. The
  // identity's 1 in m[15] has to go for the same reason.
  p.m[11] = -1;
  p.m[14] = 2 * back * front / (front - back);
  p.m[15] = 0;
  Mat4 flip;
  flip.m[10] = -1;
  return p * flip;
}

// The cone angles stay full angles here and are halved on upload. The distance is the squared
// distance to the camera, which Render fills in after gathering.
struct SpotLight {
  D3DVECTOR at, direction, colour;
  float umbra, penumbra, distance;
};

// dirDirection and dirColour run in parallel: entry i of both describes one light.
struct SceneLights {
  D3DVECTOR ambient{0, 0, 0};
  std::vector<D3DVECTOR> dirDirection, dirColour;
  std::vector<SpotLight> spots;
};

// Walks the tree depth first, a frame before its children, and appends to both outputs, so they
// must start empty. The visuals are borrowed pointers without a reference, valid only while the
// scene stays unchanged.
void Gather(const IDirect3DRMFrame* frame, SceneLights* lights, std::vector<RMVisual>* visuals) {
  const RMPose world = frame->World();
  for (const IDirect3DRMLight* light : frame->Lights()) {
    const D3DVECTOR c = light->GetColor();
    switch (light->GetType()) {
      case D3DRMLIGHT_AMBIENT:
        // Ambient lights add up without a clamp: two of 0.6 give 1.2.
        lights->ambient = {lights->ambient.x + c.x, lights->ambient.y + c.y, lights->ambient.z + c.z};
        break;
      case D3DRMLIGHT_DIRECTIONAL:
        // A directional light shines along its frame's z axis in world coordinates; the frame's
        // position plays no part.
        lights->dirDirection.push_back(world.axis[2]);
        lights->dirColour.push_back(c);
        break;
      case D3DRMLIGHT_SPOT:
        lights->spots.push_back({world.at, world.axis[2], c, light->GetUmbra(),
                                 light->GetPenumbra(), 0});
        break;
      // A point light lands here and adds nothing to the picture.
      default:
        break;
    }
  }
  // A mesh builder carried by several frames is listed once for each, with that frame's pose.
  for (const IDirect3DRMMeshBuilder* visual : frame->Visuals()) visuals->push_back({visual, world});
  for (const IDirect3DRMFrame* child : frame->Children()) Gather(child, lights, visuals);
}

// What every program of one render reads the same: the camera, the lights and the fog.
struct SceneUniforms {
  Mat4 view, viewProj;
  SceneLights lights;
  D3DVECTOR fogColour{0, 0, 0};
  float fogStart = 0, fogEnd = 0;

  // The program must be in use already, since glUniform calls write to the current program.
  void ApplyTo(const RMProgram& p) const {
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(p.view, 1, GL_FALSE, view.m);
    glUniform3f(p.ambient, lights.ambient.x, lights.ambient.y, lights.ambient.z);
    // Directional lights beyond the limit are dropped in the order Gather met them, not by
    // distance.
    const int dirs = std::min<int>(lights.dirDirection.size(), RM_MAX_DIRECTIONAL_LIGHTS);
    glUniform1i(p.dirCount, dirs);
    // Without this test an empty list would be indexed at 0.
    if (dirs) {
      glUniform3fv(p.dirDir, dirs, &lights.dirDirection[0].x);
      glUniform3fv(p.dirColour, dirs, &lights.dirColour[0].x);
    }
    // No limit is applied here because Render has already cut the list to RM_MAX_SPOT_LIGHTS.
    const int spots = static_cast<int>(lights.spots.size());
    glUniform1i(p.spotCount, spots);
    if (spots) {
      // The program takes one array per property, so the records are split into flat arrays in the
      // same order.
      std::vector<float> at, direction, colour, cone;
      for (const SpotLight& s : lights.spots) {
        at.insert(at.end(), {s.at.x, s.at.y, s.at.z});
        direction.insert(direction.end(), {s.direction.x, s.direction.y, s.direction.z});
        colour.insert(colour.end(), {s.colour.x, s.colour.y, s.colour.z});
        // The cone is sent as half angles, with the penumbra never narrower than the umbra. Umbra
        // 0.4 and penumbra 0.5 give 0.2 and 0.25; a penumbra of 0.3 would give 0.2 for both.
        cone.insert(cone.end(), {s.umbra / 2, std::max(s.penumbra, s.umbra) / 2});
      }
      glUniform3fv(p.spotPos, spots, at.data());
      glUniform3fv(p.spotDir, spots, direction.data());
      glUniform3fv(p.spotColour, spots, colour.data());
      glUniform2fv(p.spotCone, spots, cone.data());
    }
    // Unit 0 is the one Render makes active before textures are bound.
    glUniform1i(p.sampler, 0);
    glUniform3f(p.fogColour, fogColour.x, fogColour.y, fogColour.z);
    glUniform2f(p.fogRange, fogStart, fogEnd);
  }
};

// The GL state of the draws of one render, changed only where a draw differs from the last.
class DrawState {
 public:
  // Lives for one render and keeps references to the context and scene, which must outlast it.
  DrawState(RMContext& context, const SceneUniforms& scene, bool fog)
      : context_(context), scene_(scene), fog_(fog) {}

  // Points the vertex arrays into a buffer.
  void Buffer(GLuint buffer) {
    // The pointer calls below record the buffer bound at that moment, so binding comes first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // With a buffer bound, the pointer arguments are byte offsets into it; members reached from a
    // null pointer yield just those offsets.
    const RMDrawVertex* v = nullptr;
    glVertexPointer(3, GL_FLOAT, sizeof *v, v->position);
    glNormalPointer(GL_FLOAT, sizeof *v, v->normal);
    glTexCoordPointer(2, GL_FLOAT, sizeof *v, v->uv);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof *v, v->colour);
    // The emissive colour travels as the secondary colour, which has three components.
    glSecondaryColorPointer(3, GL_UNSIGNED_BYTE, sizeof *v, v->emissive);
  }

  // Where the next draws' coordinates are: `model` (a number per pose, 0 the world) and its pose.
  void Place(int model, const RMPose* pose) {
    // Only notes the pose; Draw uploads it, since the matrix belongs to whichever program the run
    // needs. The pose is not copied and must live until its draws are done, and different poses
    // need different numbers.
    model_ = model;
    pose_ = pose;
  }

  // Draws a run; false when its program cannot be had.
  bool Draw(const RMRun& run) {
    // Asking for the name may upload the texture and leave it bound. That keeps bound_ right:
    // either the name differs and is bound below, or it is the texture already noted.
    const GLuint texture = run.texture ? run.texture->GLName() : 0;
    if (texture && texture != bound_) {
      glBindTexture(GL_TEXTURE_2D, texture);
      bound_ = texture;
    }
    // The flags combine into one program number: a keyed texture in fog asks for fog, textured and
    // keyed together.
    unsigned variant = fog_ ? unsigned{RM_PROGRAM_FOG} : 0u;
    if (texture) variant |= RM_PROGRAM_TEXTURED | (run.texture->Keyed() ? unsigned{RM_PROGRAM_KEYED} : 0u);
    if (variant != variant_) {
      RMProgram* p = context_.Program(variant);
      // Leaving before variant_ is stored makes the next run of this variant ask again instead of
      // drawing with the previous program.
      if (!p) return false;
      glUseProgram(p->program);
      // Uniform values stay with their program, so the scene is sent once per program and render:
      // switching from A to B and back to A sends it twice, not three times.
      if (p->frame != context_.frames) {
        scene_.ApplyTo(*p);
        p->frame = context_.frames;
      }
      program_ = p;
      variant_ = variant;
      // The newly chosen program has its own model matrix and lit switch, perhaps from an earlier
      // pose, so both are marked unknown and sent again.
      programModel_ = -1;
      programLit_ = -1;
    }
    if (programModel_ != model_) {
      const Mat4 m = pose_ ? FromPose(*pose_) : Mat4();
      glUniformMatrix4fv(program_->model, 1, GL_FALSE, m.m);
      programModel_ = model_;
    }
    if (programLit_ != int(run.lit)) {
      glUniform1i(program_->lit, run.lit ? 1 : 0);
      programLit_ = run.lit;
    }
    glDrawArrays(GL_TRIANGLES, run.first, run.count);
    return true;
  }

 private:
  RMContext& context_;
  const SceneUniforms& scene_;
  bool fog_;
  RMProgram* program_ = nullptr;
  // No combination of flags has this value, so the first draw fetches a program. The other
  // starting values likewise match nothing real.
  unsigned variant_ = ~0u;
  int model_ = 0, programModel_ = -1, programLit_ = -1;
  const RMPose* pose_ = nullptr;
  GLuint bound_ = ~0u;
};

// A setting that a test may make fail.
template <typename T>
HRESULT Store(const char* call, T* field, T value) {
  // An injected failure returns before the store, so the field keeps its old value.
  if (HRESULT injected = RMInjected(call)) return injected;
  *field = value;
  return D3DRM_OK;
}

}  // namespace

// ---- Devices -----------------------------------------------------------------------------------

IDirect3DRMDevice::IDirect3DRMDevice(std::shared_ptr<RMContext> context, HWND view, int width,
                                     int height)
    : context_(std::move(context)), view_(view), width_(width), height_(height) {}

IDirect3DRMDevice::~IDirect3DRMDevice() {
  if (pictureDC_) {
    // The original bitmap goes back in first, because a bitmap should not be deleted while a
    // device context has it selected.
    pg::SelectBitmap(pictureDC_, pictureFirst_);
    pg::DeleteMemoryDC(pictureDC_);
  }
  if (pictureBitmap_) pg::DeleteBitmap(pictureBitmap_);
}

// Render compares this with the wireframe quality to choose lines or filled faces.
HRESULT IDirect3DRMDevice::SetQuality(uint32_t quality) { return Store("SetQuality", &quality_, quality); }

HRESULT IDirect3DRMDevice::SetDither(int on) { return Store("SetDither", &dither_, on); }

HRESULT IDirect3DRMDevice::SetTextureQuality(uint32_t quality) { return Store("SetTextureQuality", &textureQuality_, quality); }

HRESULT IDirect3DRMDevice::SetShades(uint32_t shades) { return Store("SetShades", &shades_, shades); }

// The value is ignored; the call only reports an injected result.
HRESULT IDirect3DRMDevice::HandleActivate(int) { return RMInjected("HandleActivate"); }

// The device keeps ownership and deletes it in its destructor, so callers must not.
HDC IDirect3DRMDevice::PictureDC() { return pictureDC_; }

// Copies the rendered picture into a bitmap that the device keeps, which is what Blt and PictureDC
// then offer. A surface device stops there.
HRESULT IDirect3DRMDevice::Update() {
  if (HRESULT injected = RMInjected("Update")) return injected;
  if (!context_->Ensure(width_, height_)) return RM_E_FAIL;
  // Waits until the drawing is complete before the picture is read.
  glFinish();
  // The bitmap is made at the first call and reused, as the device's size never changes.
  if (!pictureDC_) {
    BITMAPINFO info{};
    // A positive height means bottom row first, and 32 bits a pixel leave no padding between rows.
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
    // With a context of 800 x 600 and a device of 640 x 480, row 2 starts at byte 6400 of the
    // whole picture and at byte 5120 of ours.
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

// Shows the picture of the last Update; anything rendered since is not in it. Before the first
// Update there is none, hence the surface-lost result.
HRESULT IDirect3DRMDevice::Blt(HWND view, const RECT& destination) {
  if (HRESULT injected = RMInjected("Blt")) return injected;
  if (!pictureDC_) return DDERR_SURFACELOST;
  HDC target = pg::GetViewDC(view);
  if (!target) return RM_E_INVALIDARG;
  const int w = destination.right - destination.left, h = destination.bottom - destination.top;
  // Equal sizes are copied pixel for pixel; otherwise the whole picture is scaled.
  if (w == width_ && h == height_)
    pg::CopyArea(target, 0, 0, w, h, pictureDC_, 0, 0);
  else
    pg::StretchArea(target, 0, 0, w, h, pictureDC_, 0, 0, width_, height_);
  pg::ReleaseViewDC(view, target);
  return DD_OK;
}

HRESULT IDirect3DRM::CreateDeviceFromClipper(IDirectDrawClipper* clipper, const GUID*, int width,
                                             int height, IDirect3DRMDevice** out) {
  // Arguments are checked before the injection, so an invalid call does not use one up. The device
  // GUID is ignored.
  if (!out || !clipper || !clipper->GetHWnd() || width < 1 || height < 1) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateDeviceFromClipper")) return injected;
  // Growing the context comes before the allocation, so a failure here leaves the out pointer
  // untouched.
  if (!context_->Ensure(width, height)) return RM_E_FAIL;
  *out = new (std::nothrow) IDirect3DRMDevice(context_, clipper->GetHWnd(), width, height);
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

HRESULT IDirect3DRM::CreateDeviceFromSurface(const GUID*, int width, int height,
                                             IDirect3DRMDevice** out) {
  if (!out || width < 1 || height < 1) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateDeviceFromSurface")) return injected;
  // The null view passed below marks a surface device, whose Update copies nothing to the screen.
  if (!context_->Ensure(width, height)) return RM_E_FAIL;
  *out = new (std::nothrow) IDirect3DRMDevice(context_, nullptr, width, height);
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

// ---- Viewports ---------------------------------------------------------------------------------

IDirect3DRMViewport::IDirect3DRMViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera,
                                         int x, int y, int width, int height)
    : device_(device), camera_(camera), x_(x), y_(y), width_(width), height_(height) {
  // The viewport holds a reference on its device and camera, so both outlive it even if their
  // creator lets go first.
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
  // Here the injection comes before the range check, so a rejected value still uses one up.
  if (HRESULT injected = RMInjected("SetBack")) return injected;
  if (back <= 0) return RM_E_INVALIDARG;
  back_ = back;
  return D3DRM_OK;
}

HRESULT IDirect3DRMViewport::SetFront(float front) {
  if (HRESULT injected = RMInjected("SetFront")) return injected;
  // A front of zero would give every point the same depth, and the depth test could no longer
  // order faces.
  if (front <= 0) return RM_E_INVALIDARG;
  front_ = front;
  return D3DRM_OK;
}

HRESULT IDirect3DRMViewport::SetField(float field) {
  if (HRESULT injected = RMInjected("SetField")) return injected;
  // Zero is refused because Projection divides by the tangent of the field.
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
  // glClear ignores the viewport, and without a scissor the whole picture is cleared.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return D3DRM_OK;
}

// Gathers the scene, sets up the camera and lights, then draws; the picture stays in the context
// until Update reads it. Background and fog come from the frame passed in, not from frames above
// or below it.
HRESULT IDirect3DRMViewport::Render(IDirect3DRMFrame* scene) {
  if (!scene) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("Render")) return injected;
  RMContext& ctx = *device_->context_;
  if (!ctx.Ensure(device_->width_, device_->height_)) return RM_E_FAIL;
  // Must precede the draws: programs compare this number to learn that their camera, lights and
  // fog are out of date.
  ++ctx.frames;

  // The scene's background fills the viewport first; the depth buffer starts clear.
  const RMSceneSettings& settings = scene->Scene();
  glViewport(x_, y_, width_, height_);
  // The scissor confines the clear to this viewport's rectangle, which glViewport alone would not
  // do.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x_, y_, width_, height_);
  glClearColor(settings.background.x, settings.background.y, settings.background.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);

  SceneUniforms uniforms;
  std::vector<RMVisual> visuals;
  Gather(scene, &uniforms.lights, &visuals);

  const RMPose cameraPose = camera_->World();
  // The inverse of the camera's pose takes world points into camera coordinates, with the camera
  // at the origin.
  uniforms.view = FromPose(cameraPose.Inverse());
  uniforms.viewProj =
      Projection(field_, float(width_) / float(height_), front_, back_) * uniforms.view;
  // The colour splits into bytes scaled to 0..1: 0x00804000 becomes about 0.502, 0.251 and 0.
  const D3DCOLOR fog = settings.fogColour;
  uniforms.fogColour = {((fog >> 16) & 255) / 255.0f, ((fog >> 8) & 255) / 255.0f,
                        (fog & 255) / 255.0f};
  uniforms.fogStart = settings.fogStart;
  uniforms.fogEnd = settings.fogEnd;

  // Beyond the program's spot lights, those nearest the camera.
  std::vector<SpotLight>& spots = uniforms.lights.spots;
  for (SpotLight& s : spots) {
    const D3DVECTOR d{s.at.x - cameraPose.at.x, s.at.y - cameraPose.at.y, s.at.z - cameraPose.at.z};
    // The squared distance orders lights just as the true one would, without a root.
    s.distance = d.x * d.x + d.y * d.y + d.z * d.z;
  }
  // Of 20 spot lights the 16 nearest stay. The stable sort keeps equally distant lights in tree
  // order, so the choice does not vary between renders of an unchanged scene.
  if (spots.size() > RM_MAX_SPOT_LIGHTS) {
    std::stable_sort(spots.begin(), spots.end(),
                     [](const SpotLight& a, const SpotLight& b) { return a.distance < b.distance; });
    spots.resize(RM_MAX_SPOT_LIGHTS);
  }

  // Sorts the visuals into the batch and the singles, so it must run before either is read below.
  ctx.meshes.Update(visuals);

  glEnable(GL_DEPTH_TEST);
  // Of two faces at equal depth, the one drawn first stays.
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

  // The batch in world coordinates, then each changing mesh builder in its frame's.
  DrawState draw(ctx, uniforms, settings.fog != 0);
  bool drawn = true;
  if (ctx.meshes.BatchBuffer()) {
    draw.Buffer(ctx.meshes.BatchBuffer());
    // The batch's vertices are already in world coordinates, so a null pose gives the identity
    // matrix.
    draw.Place(0, nullptr);
    // The &= still calls Draw after a failure, so one missing program costs only its own runs.
    for (const RMRun& run : ctx.meshes.BatchRuns()) drawn &= draw.Draw(run);
  }
  int model = 0;
  for (const RMMeshCache::Single& single : ctx.meshes.Singles()) {
    draw.Buffer(single.buffer);
    // Numbers start at 1, so no single is mistaken for the world's 0. The loop variable is a
    // reference, so the pose pointer leads into the cache and not to a copy.
    draw.Place(++model, &single.pose);
    for (const RMRun& run : *single.runs) drawn &= draw.Draw(run);
  }

  // The context is shared by the root's devices, so arrays, buffer, texture and program are
  // released again.
  glDisableClientState(GL_SECONDARY_COLOR_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
  // Failure may still leave a partly drawn picture. glGetError also reports errors recorded before
  // this render.
  return drawn && glGetError() == GL_NO_ERROR ? D3DRM_OK : RM_E_FAIL;
}

// The count belongs to the shared context, so devices of one root report the same number; a null
// device gives 0.
int RMBatchedMeshes(const IDirect3DRMDevice* device) {
  return device && device->Context() ? device->Context()->meshes.Batched() : 0;
}

int RMStepsToJoinBatch(int departures) { return RMMeshCache::StepsToJoin(departures); }
