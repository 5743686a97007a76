// Frames, mesh builders, faces, materials and lights, and the root object that makes them.
#include <algorithm>
#include <cmath>
#include <new>

#include "platform/rm/rm.h"
#include "rmcontext.h"

namespace {

// Keeps a scene as a tree of frames that carry mesh builders and lights. A frame stores its pose
// in its parent's coordinates; World combines the poses up the tree, and setters that take a
// reference frame convert through world coordinates and back into the parent's. Editing a face or
// a mesh builder's quality calls Touch, and the new generation number makes the mesh cache rebuild
// its arrays. Objects are reference counted, with frames holding references to children, visuals
// and lights. Where a call consults RMInjected, it does so before changing anything, so an
// injected failure leaves the object as it was.
D3DVECTOR Cross(const D3DVECTOR& a, const D3DVECTOR& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const D3DVECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
D3DVECTOR Scaled(const D3DVECTOR& v, float f) { return {v.x * f, v.y * f, v.z * f}; }

// Releases a held object and drops it from a list; false when the list does not hold it.
template <typename T>
bool Drop(std::vector<T*>& list, T* item) {
  // Finds the first match only, so an object added twice needs two calls, each giving back one
  // reference.
  auto at = std::find(list.begin(), list.end(), item);
  if (at == list.end()) return false;
  // Erased before the release, which may delete the object.
  list.erase(at);
  item->Release();
  return true;
}

}  // namespace

uint32_t RMObject::Release() {
  // Kept in a local, because refs_ is gone once the object has deleted itself.
  const uint32_t left = --refs_;
  if (left == 0) delete this;
  return left;
}

// ---- Poses -----------------------------------------------------------------------------------

D3DVECTOR RMPose::Turn(const D3DVECTOR& v) const {
  // The axes are the images of x, y and z, each weighted by a component of v. With axis[0] = {0,
  // 0, -1}, the vector {2, 0, 0} becomes {0, 0, -2}.
  return {axis[0].x * v.x + axis[1].x * v.y + axis[2].x * v.z,
          axis[0].y * v.x + axis[1].y * v.y + axis[2].y * v.z,
          axis[0].z * v.x + axis[1].z * v.y + axis[2].z * v.z};
}

D3DVECTOR RMPose::Apply(const D3DVECTOR& p) const {
  const D3DVECTOR t = Turn(p);
  return {t.x + at.x, t.y + at.y, t.z + at.z};
}

// The result applies inner first and this pose second, so the order matters: World calls it on the
// parent's pose with the local one as inner.
RMPose RMPose::Then(const RMPose& inner) const {
  RMPose out;
  for (int i = 0; i < 3; ++i) out.axis[i] = Turn(inner.axis[i]);
  out.at = Apply(inner.at);
  return out;
}

// Holds only while the axes are of unit length and at right angles, which SetOrientation and Move
// preserve up to rounding. Scaled or skewed axes would need a real matrix inverse.
RMPose RMPose::Inverse() const {
  RMPose out;
  // The transpose of an orthonormal turn is its inverse.
  out.axis[0] = {axis[0].x, axis[1].x, axis[2].x};
  out.axis[1] = {axis[0].y, axis[1].y, axis[2].y};
  out.axis[2] = {axis[0].z, axis[1].z, axis[2].z};
  // Undoing p -> turn(p) + at means subtracting at before turning back, which equals turning back
  // and then subtracting the turned offset.
  const D3DVECTOR back = out.Turn(at);
  out.at = {-back.x, -back.y, -back.z};
  return out;
}

// ---- Materials, faces, mesh builders, lights -----------------------------------------------------

HRESULT IDirect3DRMMaterial::SetEmissive(float r, float g, float b) {
  emissive = {r, g, b};
  return D3DRM_OK;
}

IDirect3DRMFace::~IDirect3DRMFace() {
  if (texture_) texture_->Release();
}

HRESULT IDirect3DRMFace::AddVertex(float x, float y, float z) {
  if (HRESULT injected = RMInjected("AddVertex")) return injected;
  vertices_.push_back({{x, y, z}});
  // Without a new generation the mesh cache would go on drawing the old triangles; the setters
  // below call it for the same reason.
  owner_->Touch();
  return D3DRM_OK;
}

HRESULT IDirect3DRMFace::SetColorRGB(float r, float g, float b) {
  colour_ = {r, g, b};
  owner_->Touch();
  return D3DRM_OK;
}

HRESULT IDirect3DRMFace::SetTexture(IDirect3DRMTexture* texture) {
  if (HRESULT injected = RMInjected("SetTexture")) return injected;
  // The new reference is taken before the old one is dropped, so that setting the texture already
  // held cannot delete it in between.
  if (texture) texture->AddRef();
  if (texture_) texture_->Release();
  texture_ = texture;
  owner_->Touch();
  return D3DRM_OK;
}

HRESULT IDirect3DRMFace::SetTextureCoordinates(int vertex, float u, float v) {
  // Coordinates can be set only for a vertex that AddVertex has already made.
  if (vertex < 0 || vertex >= GetVertexCount()) return RM_E_INVALIDARG;
  vertices_[vertex].u = u;
  vertices_[vertex].v = v;
  owner_->Touch();
  return D3DRM_OK;
}

HRESULT IDirect3DRMFace::GetTextureCoordinates(int vertex, float* u, float* v) const {
  if (vertex < 0 || vertex >= GetVertexCount() || !u || !v) return RM_E_INVALIDARG;
  *u = vertices_[vertex].u;
  *v = vertices_[vertex].v;
  return D3DRM_OK;
}

HRESULT IDirect3DRMFace::SetMaterial(IDirect3DRMMaterial* material) {
  // The colour is copied and the material is not held, so a later SetEmissive on it does not reach
  // this face. Null sets the emission back to black.
  emissive_ = material ? material->emissive : D3DVECTOR{0, 0, 0};
  owner_->Touch();
  return D3DRM_OK;
}

HRESULT IDirect3DRMFace::GetVertex(int vertex, D3DVECTOR* position, D3DVECTOR* normal) const {
  if (vertex < 0 || vertex >= GetVertexCount()) return RM_E_INVALIDARG;
  if (position) *position = vertices_[vertex].p;
  if (normal) {
    *normal = {0, 0, 0};
    // The normal comes from the first three vertices, whichever index was asked for. The points
    // {0,0,0}, {0,1,0}, {1,0,0} give {0,0,-1}; reversing their order flips it.
    if (vertices_.size() >= 3) {
      const D3DVECTOR &a = vertices_[0].p, &b = vertices_[1].p, &c = vertices_[2].p;
      const D3DVECTOR n = Cross({b.x - a.x, b.y - a.y, b.z - a.z}, {c.x - a.x, c.y - a.y, c.z - a.z});
      const float l = Length(n);
      // Three points on one line have a cross product of length 0; the normal then stays zero
      // instead of being divided by it.
      if (l > 0) *normal = Scaled(n, 1 / l);
    }
  }
  return D3DRM_OK;
}

void IDirect3DRMMeshBuilder::Touch() {
  // One counter serves all mesh builders, so two of them never get the same number from it. The
  // cache looks entries up by address, and this lets it notice a different mesh builder at a
  // reused one.
  static uint64_t last = 0;
  generation_ = ++last;
}

HRESULT IDirect3DRMMeshBuilder::CreateFace(IDirect3DRMFace** out) {
  if (!out) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateFace")) return injected;
  std::unique_ptr<IDirect3DRMFace> face(new (std::nothrow) IDirect3DRMFace(this));
  if (!face) return RM_E_OUTOFMEMORY;
  *out = face.get();
  // The mesh builder owns the face, and the pointer handed out carries no reference of its own. It
  // stays valid when the list grows, since only the unique_ptr moves.
  faces_.push_back(std::move(face));
  Touch();
  return D3DRM_OK;
}

HRESULT IDirect3DRMMeshBuilder::SetQuality(uint32_t quality) {
  quality_ = quality;
  Touch();
  return D3DRM_OK;
}

// The setting itself is ignored; the call exists to succeed or to return an injected result.
HRESULT IDirect3DRMMeshBuilder::SetPerspective(int) { return RMInjected("SetPerspective"); }

IDirect3DRMFace* IDirect3DRMMeshBuilder::GetFace(int index) const {
  return index >= 0 && index < GetFaceCount() ? faces_[index].get() : nullptr;
}

HRESULT IDirect3DRMLight::SetColorRGB(float r, float g, float b) {
  colour_ = {r, g, b};
  return D3DRM_OK;
}

HRESULT IDirect3DRMLight::SetUmbra(float angle) {
  umbra_ = angle;
  return D3DRM_OK;
}

HRESULT IDirect3DRMLight::SetPenumbra(float angle) {
  penumbra_ = angle;
  return D3DRM_OK;
}

// ---- Frames ------------------------------------------------------------------------------------

IDirect3DRMFrame::~IDirect3DRMFrame() {
  for (IDirect3DRMFrame* child : children_) {
    // A child that someone else still holds outlives this frame, and its parent_ is a plain
    // pointer, so it must be cleared or World would follow it into freed memory.
    child->parent_ = nullptr;
    child->Release();
  }
  for (IDirect3DRMMeshBuilder* visual : visuals_) visual->Release();
  for (IDirect3DRMLight* light : lights_) light->Release();
}

RMPose IDirect3DRMFrame::World() const {
  // Worked out afresh on each call, so moving a parent needs no update of its children. Without
  // turns, a parent at {10, 0, 0} and a local position of {1, 2, 0} give {11, 2, 0}.
  return parent_ ? parent_->World().Then(local_) : local_;
}

HRESULT IDirect3DRMFrame::SetPosition(IDirect3DRMFrame* reference, float x, float y, float z) {
  if (HRESULT injected = RMInjected("SetPosition")) return injected;
  // A null reference means the parent, and the world for a frame that has none.
  const RMPose ref = reference ? reference->World() : parent_ ? parent_->World() : RMPose();
  const RMPose toParent = parent_ ? parent_->World().Inverse() : RMPose();
  // Without turns, x = 1 relative to a reference at 4 is 5 in the world; under a parent at 10 it
  // is stored as -5.
  local_.at = toParent.Apply(ref.Apply({x, y, z}));
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out) const {
  if (!out) return RM_E_INVALIDARG;
  const RMPose ref = reference ? reference->World() : parent_ ? parent_->World() : RMPose();
  *out = ref.Inverse().Apply(World().at);
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::SetOrientation(IDirect3DRMFrame* reference, float dx, float dy,
                                         float dz, float ux, float uy, float uz) {
  if (HRESULT injected = RMInjected("SetOrientation")) return injected;
  D3DVECTOR dir{dx, dy, dz};
  const float dl = Length(dir);
  // Both refusals come before local_ is written, so a bad direction leaves the old orientation in
  // place.
  if (dl == 0) return RM_E_INVALIDARG;
  dir = Scaled(dir, 1 / dl);
  D3DVECTOR right = Cross({ux, uy, uz}, dir);
  const float rl = Length(right);
  // The direction has unit length here but the given up vector was not scaled, so this also
  // refuses an up vector that is itself shorter than the limit.
  if (rl < 1e-6f) return RM_E_INVALIDARG;  // no up vector across the direction
  right = Scaled(right, 1 / rl);
  // Made again from the other two axes, so the caller's up vector need not be at right angles to
  // the direction: {0, 1, 1} with direction {0, 0, 1} ends as {0, 1, 0}.
  const D3DVECTOR up = Cross(dir, right);
  const RMPose ref = reference ? reference->World() : parent_ ? parent_->World() : RMPose();
  const RMPose toParent = parent_ ? parent_->World().Inverse() : RMPose();
  const D3DVECTOR axes[3] = {right, up, dir};
  // Axes are turned without the shift, and local_.at is left alone, so the frame changes its
  // orientation on the spot.
  for (int i = 0; i < 3; ++i) local_.axis[i] = toParent.Turn(ref.Turn(axes[i]));
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction,
                                         D3DVECTOR* up) const {
  if (!direction || !up) return RM_E_INVALIDARG;
  const RMPose ref = reference ? reference->World() : parent_ ? parent_->World() : RMPose();
  // Axis 2 is the direction and axis 1 the up vector, in the order SetOrientation stores them.
  const RMPose back = ref.Inverse(), world = World();
  *direction = back.Turn(world.axis[2]);
  *up = back.Turn(world.axis[1]);
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::SetRotation(IDirect3DRMFrame* reference, float x, float y, float z,
                                      float angle) {
  D3DVECTOR axis{x, y, z};
  const float l = Length(axis);
  if (l == 0) return RM_E_INVALIDARG;
  const RMPose ref = reference ? reference->World() : parent_ ? parent_->World() : RMPose();
  // The axis is fixed at the moment of the call, so turning the reference frame later does not
  // change it. Dividing by the length taken before the turn is enough, since a turn keeps lengths.
  rotationAxis_ = Scaled(ref.Turn(axis), 1 / l);  // kept in world coordinates
  rotationAngle_ = angle;
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::Move(float delta) {
  if (HRESULT injected = RMInjected("Move")) return injected;
  // A frame without rotation skips the trip through world axes, so rounding does not alter local_
  // and the mesh cache can go on seeing the same pose.
  if (rotationAngle_ != 0) {
    // Rodrigues' turn of each world axis about the rotation axis, kept about the frame's origin.
    const float a = rotationAngle_ * delta, c = std::cos(a), s = std::sin(a);
    const D3DVECTOR k = rotationAxis_;
    auto turn = [&](const D3DVECTOR& v) {
      // A quarter turn about k = {0, 0, 1} has c = 0 and s = 1; for v = {1, 0, 0} the cross
      // product is {0, 1, 0} and d is 0, so v ends as {0, 1, 0}.
      const D3DVECTOR kv = Cross(k, v);
      const float d = k.x * v.x + k.y * v.y + k.z * v.z;
      return D3DVECTOR{v.x * c + kv.x * s + k.x * d * (1 - c), v.y * c + kv.y * s + k.y * d * (1 - c),
                       v.z * c + kv.z * s + k.z * d * (1 - c)};
    };
    const RMPose parent = parent_ ? parent_->World() : RMPose();
    const RMPose back = parent.Inverse();
    RMPose world = World();
    for (D3DVECTOR& axis : world.axis) axis = turn(axis);
    // The turned world axes go back into the parent's coordinates, where local_ is kept.
    for (int i = 0; i < 3; ++i) local_.axis[i] = back.Turn(world.axis[i]);
  }
  // Children follow after this frame has turned, because each works from its own World, which
  // includes the new pose. The other order would turn them from the old one.
  for (IDirect3DRMFrame* child : children_) child->Move(delta);
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::Transform(D3DVECTOR* out, const D3DVECTOR* in) const {
  if (!out || !in) return RM_E_INVALIDARG;
  *out = World().Apply(*in);
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::AddVisual(IDirect3DRMMeshBuilder* visual) {
  if (!visual) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("AddVisual")) return injected;
  visual->AddRef();
  // The same mesh builder can be listed more than once, each time with its own reference.
  visuals_.push_back(visual);
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::DeleteVisual(IDirect3DRMMeshBuilder* visual) {
  return Drop(visuals_, visual) ? D3DRM_OK : RM_E_INVALIDARG;
}

HRESULT IDirect3DRMFrame::AddLight(IDirect3DRMLight* light) {
  if (!light) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("AddLight")) return injected;
  light->AddRef();
  lights_.push_back(light);
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::DeleteLight(IDirect3DRMLight* light) {
  if (HRESULT injected = RMInjected("DeleteLight")) return injected;
  return Drop(lights_, light) ? D3DRM_OK : RM_E_INVALIDARG;
}

HRESULT IDirect3DRMFrame::DeleteChild(IDirect3DRMFrame* child) {
  auto at = std::find(children_.begin(), children_.end(), child);
  if (at == children_.end()) return RM_E_INVALIDARG;
  children_.erase(at);
  // Cleared before the release because the child may live on in other hands, as a root of its own.
  child->parent_ = nullptr;
  child->Release();
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::SetSceneBackgroundRGB(float r, float g, float b) {
  if (HRESULT injected = RMInjected("SetSceneBackgroundRGB")) return injected;
  scene_.background = {r, g, b};
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::SetSceneFogEnable(int on) {
  scene_.fog = on != 0;
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::SetSceneFogMode(D3DRMFOGMODE mode) {
  // Linear is the one mode accepted, and it is what the fragment stage computes, so there is
  // nothing to store.
  return mode == D3DRMFOG_LINEAR ? D3DRM_OK : RM_E_NOTIMPL;
}

HRESULT IDirect3DRMFrame::SetSceneFogColor(D3DCOLOR colour) {
  // Keeps the low three bytes and drops the top one: 0xFF336699 becomes 0x336699.
  scene_.fogColour = colour & 0xFFFFFF;
  return D3DRM_OK;
}

HRESULT IDirect3DRMFrame::SetSceneFogParams(float start, float end, float density) {
  scene_.fogStart = start;
  scene_.fogEnd = end;
  scene_.fogDensity = density;
  return D3DRM_OK;
}

// ---- The root object ---------------------------------------------------------------------------

IDirect3DRM::IDirect3DRM() : context_(std::make_shared<RMContext>()) {}
IDirect3DRM::~IDirect3DRM() = default;

HRESULT Direct3DRMCreate(IDirect3DRM** out) {
  if (!out) return RM_E_INVALIDARG;
  // An injected failure leaves *out untouched, while running out of memory sets it to null, so
  // callers should go by the result.
  if (HRESULT injected = RMInjected("Direct3DRMCreate")) return injected;
  *out = new (std::nothrow) IDirect3DRM;
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

// Does nothing until the context has been made by RMContext::Ensure.
void IDirect3DRM::MakeCurrent() { context_->MakeCurrent(); }

HRESULT IDirect3DRM::CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** out) {
  if (!out) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateFrame")) return injected;
  auto* frame = new (std::nothrow) IDirect3DRMFrame;
  if (!frame) return RM_E_OUTOFMEMORY;
  // Without a parent the frame becomes a root: no other frame holds it, and its local pose is its
  // world pose.
  if (parent) {
    frame->AddRef();  // the parent's reference
    frame->parent_ = parent;
    parent->children_.push_back(frame);
  }
  *out = frame;
  return D3DRM_OK;
}

HRESULT IDirect3DRM::CreateMeshBuilder(IDirect3DRMMeshBuilder** out) {
  if (!out) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateMeshBuilder")) return injected;
  *out = new (std::nothrow) IDirect3DRMMeshBuilder;
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

HRESULT IDirect3DRM::CreateTexture(D3DRMIMAGE* image, IDirect3DRMTexture** out) {
  if (!out || !image) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateTexture")) return injected;
  std::vector<uint32_t> probe;
  // Converted only to find out whether the image can be used; the pixels are thrown away and the
  // texture is given the image itself.
  if (!RMConvertImage(*image, &probe)) return RM_E_INVALIDARG;
  *out = new (std::nothrow) IDirect3DRMTexture(context_, image);
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

HRESULT IDirect3DRM::CreateMaterial(float power, IDirect3DRMMaterial** out) {
  if (!out) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateMaterial")) return injected;
  *out = new (std::nothrow) IDirect3DRMMaterial;
  if (!*out) return RM_E_OUTOFMEMORY;
  (*out)->power = power;
  return D3DRM_OK;
}

HRESULT IDirect3DRM::CreateLightRGB(D3DRMLIGHTTYPE type, float r, float g, float b,
                                    IDirect3DRMLight** out) {
  if (!out) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("CreateLightRGB")) return injected;
  // Point lights are refused, leaving *out as it was.
  if (type == D3DRMLIGHT_POINT) return RM_E_NOTIMPL;
  *out = new (std::nothrow) IDirect3DRMLight(type, {r, g, b});
  return *out ? D3DRM_OK : RM_E_OUTOFMEMORY;
}

// This call and the next accept any number and have no effect.
HRESULT IDirect3DRM::SetDefaultTextureColors(uint32_t) { return D3DRM_OK; }
HRESULT IDirect3DRM::SetDefaultTextureShades(uint32_t) { return D3DRM_OK; }

HRESULT IDirectDrawClipper::SetHWnd(uint32_t, HWND view) {
  if (HRESULT injected = RMInjected("SetHWnd")) return injected;
  // A null view is stored too, replacing the earlier one, and then reported as an invalid
  // argument.
  view_ = view;
  return view ? DD_OK : RM_E_INVALIDARG;
}

HRESULT DirectDrawCreateClipper(uint32_t, IDirectDrawClipper** out, void*) {
  if (!out) return RM_E_INVALIDARG;
  if (HRESULT injected = RMInjected("DirectDrawCreateClipper")) return injected;
  *out = new (std::nothrow) IDirectDrawClipper;
  return *out ? DD_OK : RM_E_OUTOFMEMORY;
}
