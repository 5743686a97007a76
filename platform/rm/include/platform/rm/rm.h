// The retained-mode scene layer: frames in a tree with relative poses and a steady rotation, mesh
// builders of independent faces, textures made from image records, ambient, directional and spot
// lights, linear fog, and a device with its viewport that draws the scene through an off-screen
// OpenGL context (platform/gl) and hands each picture to a host view.
//
// Objects are counted references: a creator's out pointer holds one reference (Release drops it),
// a frame holds one on each child, visual and light it carries. Faces belong to their mesh builder
// alone and die with it; a face holds one reference on its texture.
//
// Decisions this layer makes (each has a test):
// - Handedness: everything works in the system's left-handed coordinates (x right, y up, z ahead);
//   a frame's orientation puts its z axis along the direction and its y axis along the up vector.
//   z is negated once, in the projection. Front faces are those whose vertices run clockwise on
//   the screen; back faces are always culled (a driver that wants two-sided surfaces adds the
//   mirrored faces). The outward normal of face (v0, v1, v2) is (v1 - v0) x (v2 - v0).
// - Field: a viewport's field is half its vertical view angle in radians; the projection takes
//   fovy = 2 x field, near = front, far = back. A new viewport has field 0.5.
// - Lights: lighting is per vertex in a small GLSL program of the compatibility context: the sum of
//   the ambient lights, the directional lights and up to RM_MAX_SPOT_LIGHTS spot lights (beyond
//   that the nearest to the camera) times the face colour, plus the face material's emissive colour.
//   A spot light's umbra and penumbra are full cone angles (radians): full strength inside the
//   umbra, none outside the penumbra, linear between. No light fades with distance.
// - Textures: an image record is converted by its own description (rgb images by their masks, a
//   16-bit image without masks as 5-5-5; palette images through the palette entries by their
//   fields; bytes_per_line honoured); the first buffer row is v = 0. The texture keeps a reference
//   to the record and converts it again after Changed. The decal colour key is compared with each
//   texel's converted 0x00RRGGBB colour; keyed texels are not drawn.
// - Device table: one software device (render depths 16, 24 and 32) and a "hardware" one only when
//   the OpenGL renderer is neither llvmpipe nor softpipe. RMSetDeviceTableForTest replaces the
//   listing and RMInjectFailure makes a named call fail, for tests. A device made from a clipper
//   renders at the view's size and copies 1:1 into the view; one made from a surface renders at
//   the surface's size, and Blt stretches it into the view.
// - Drawing: mesh builders are drawn from buffer objects; those that stay unchanged in the same
//   place are batched in world coordinates, so a still scene costs a few draws whatever its size.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gl/drawtypes.h"
#include "platform/rm/rmtypes.h"
#include "platform/sys/d3dtypes.h"

enum { RM_MAX_SPOT_LIGHTS = 16 };

class RMContext;  // the off-screen GL context, shared by the objects of one root object

class RMObject {
 public:
  virtual ~RMObject() = default;
  uint32_t AddRef() { return ++refs_; }
  uint32_t Release();
  HRESULT SetAppData(uint32_t data) {
    appData_ = data;
    return D3DRM_OK;
  }
  uint32_t GetAppData() const { return appData_; }

 protected:
  RMObject() = default;

 private:
  uint32_t refs_ = 1;
  uint32_t appData_ = 0;
};

// A 3 x 3 turn (columns: the x, y and z axes) and a shift.
struct RMPose {
  D3DVECTOR axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  D3DVECTOR at{0, 0, 0};
  D3DVECTOR Apply(const D3DVECTOR& p) const;
  D3DVECTOR Turn(const D3DVECTOR& v) const;
  RMPose Then(const RMPose& inner) const;  // this pose applied after inner
  RMPose Inverse() const;
};

struct IDirect3DRMTexture : public RMObject {
 public:
  // The record stays the caller's and must outlive the texture.
  HRESULT SetDecalTransparency(int on);
  HRESULT SetDecalTransparentColor(D3DCOLOR rgb);  // 0x00RRGGBB
  // The record's pixels changed: convert them again before the next draw.
  HRESULT Changed(int pixels, int palette);
  const D3DRMIMAGE* GetImage() const { return image_; }
  // The converted texels, 0xAARRGGBB, first buffer row first.
  const std::vector<uint32_t>& Texels();
  int Width() const { return image_ ? image_->width : 0; }
  int Height() const { return image_ ? image_->height : 0; }
  // The GL texture, uploaded when needed (which leaves it bound); the context must be current.
  uint32_t GLName();
  bool Keyed() const { return decal_ != 0; }  // keyed texels are not drawn
  ~IDirect3DRMTexture() override;

 private:
  friend class IDirect3DRM;
  explicit IDirect3DRMTexture(std::shared_ptr<RMContext> context, D3DRMIMAGE* image);
  std::shared_ptr<RMContext> context_;
  D3DRMIMAGE* image_;
  int decal_ = 0;
  D3DCOLOR key_ = 0;
  bool stale_ = true, uploaded_ = false;
  std::vector<uint32_t> texels_;
  uint32_t name_ = 0;
};

// Converts an image record by its own description into 0xAARRGGBB texels (alpha 255), first buffer
// row first; false for a record it cannot read.
bool RMConvertImage(const D3DRMIMAGE& image, std::vector<uint32_t>* out);

class IDirect3DRMMaterial : public RMObject {
 public:
  HRESULT SetEmissive(float r, float g, float b);
  D3DVECTOR emissive{0, 0, 0};
  float power = 0;

 private:
  friend class IDirect3DRM;
  IDirect3DRMMaterial() = default;
};

class IDirect3DRMMeshBuilder;

class IDirect3DRMFace {
 public:
  HRESULT AddVertex(float x, float y, float z);
  HRESULT SetColorRGB(float r, float g, float b);
  HRESULT SetTexture(IDirect3DRMTexture* texture);
  HRESULT SetTextureCoordinates(int vertex, float u, float v);
  HRESULT GetTextureCoordinates(int vertex, float* u, float* v) const;
  HRESULT SetMaterial(IDirect3DRMMaterial* material);
  HRESULT GetVertex(int vertex, D3DVECTOR* position, D3DVECTOR* normal) const;
  int GetVertexCount() const { return static_cast<int>(vertices_.size()); }
  IDirect3DRMTexture* GetTexture() const { return texture_; }
  D3DVECTOR GetColor() const { return colour_; }
  D3DVECTOR GetEmissive() const { return emissive_; }
  IDirect3DRMMeshBuilder* GetOwner() const { return owner_; }
  ~IDirect3DRMFace();

 private:
  friend class IDirect3DRMMeshBuilder;
  explicit IDirect3DRMFace(IDirect3DRMMeshBuilder* owner) : owner_(owner) {}
  struct Vertex {
    D3DVECTOR p;
    float u = 0, v = 0;
  };
  IDirect3DRMMeshBuilder* owner_;
  std::vector<Vertex> vertices_;
  D3DVECTOR colour_{1, 1, 1}, emissive_{0, 0, 0};
  IDirect3DRMTexture* texture_ = nullptr;
};

class IDirect3DRMMeshBuilder : public RMObject {
 public:
  // The new face belongs to the mesh builder.
  HRESULT CreateFace(IDirect3DRMFace** out);
  HRESULT SetQuality(uint32_t quality);
  uint32_t GetQuality() const { return quality_; }
  HRESULT SetPerspective(int on);
  int GetFaceCount() const { return static_cast<int>(faces_.size()); }
  IDirect3DRMFace* GetFace(int index) const;
  // Changes whenever a face changes (to a number no other mesh builder had), so that a device
  // redraws from fresh arrays.
  uint64_t Generation() const { return generation_; }
  void Touch();

 private:
  friend class IDirect3DRM;
  IDirect3DRMMeshBuilder() = default;
  std::vector<std::unique_ptr<IDirect3DRMFace>> faces_;
  uint32_t quality_ = D3DRMRENDER_GOURAUD;
  uint64_t generation_ = 0;
};

class IDirect3DRMLight : public RMObject {
 public:
  D3DRMLIGHTTYPE GetType() const { return type_; }
  HRESULT SetColorRGB(float r, float g, float b);
  D3DVECTOR GetColor() const { return colour_; }
  HRESULT SetUmbra(float angle);
  HRESULT SetPenumbra(float angle);
  float GetUmbra() const { return umbra_; }
  float GetPenumbra() const { return penumbra_; }

 private:
  friend class IDirect3DRM;
  IDirect3DRMLight(D3DRMLIGHTTYPE type, D3DVECTOR colour) : type_(type), colour_(colour) {}
  D3DRMLIGHTTYPE type_;
  D3DVECTOR colour_;
  float umbra_ = 0.4f, penumbra_ = 0.5f;
};

// Scene settings that a root frame carries.
struct RMSceneSettings {
  D3DVECTOR background{0, 0, 0};
  int fog = 0;
  D3DCOLOR fogColour = 0;  // 0x00RRGGBB
  float fogStart = 1, fogEnd = 100, fogDensity = 1;
};

class IDirect3DRMFrame : public RMObject {
 public:
  ~IDirect3DRMFrame() override;
  // Poses relative to a reference frame (null: the parent).
  HRESULT SetPosition(IDirect3DRMFrame* reference, float x, float y, float z);
  HRESULT GetPosition(IDirect3DRMFrame* reference, D3DVECTOR* out) const;
  HRESULT SetOrientation(IDirect3DRMFrame* reference, float dx, float dy, float dz, float ux,
                         float uy, float uz);
  HRESULT GetOrientation(IDirect3DRMFrame* reference, D3DVECTOR* direction,
                         D3DVECTOR* up) const;
  // A steady turn about the axis (given in the reference's coordinates), `angle` radians per unit
  // of time; Move(delta) applies it to this frame and every frame below.
  HRESULT SetRotation(IDirect3DRMFrame* reference, float x, float y, float z, float angle);
  HRESULT Move(float delta);
  // A point of this frame's coordinates in world coordinates.
  HRESULT Transform(D3DVECTOR* out, const D3DVECTOR* in) const;

  HRESULT AddVisual(IDirect3DRMMeshBuilder* visual);
  HRESULT DeleteVisual(IDirect3DRMMeshBuilder* visual);
  HRESULT AddLight(IDirect3DRMLight* light);
  HRESULT DeleteLight(IDirect3DRMLight* light);
  HRESULT DeleteChild(IDirect3DRMFrame* child);
  IDirect3DRMFrame* GetParent() const { return parent_; }
  const std::vector<IDirect3DRMFrame*>& Children() const { return children_; }
  const std::vector<IDirect3DRMMeshBuilder*>& Visuals() const { return visuals_; }
  const std::vector<IDirect3DRMLight*>& Lights() const { return lights_; }

  HRESULT SetSceneBackgroundRGB(float r, float g, float b);
  HRESULT SetSceneFogEnable(int on);
  HRESULT SetSceneFogMode(D3DRMFOGMODE mode);
  HRESULT SetSceneFogColor(D3DCOLOR colour);
  HRESULT SetSceneFogParams(float start, float end, float density);
  const RMSceneSettings& Scene() const { return scene_; }

  RMPose World() const;  // this frame's coordinates to the world's

 private:
  friend class IDirect3DRM;
  IDirect3DRMFrame() = default;
  IDirect3DRMFrame* parent_ = nullptr;
  RMPose local_;
  std::vector<IDirect3DRMFrame*> children_;
  std::vector<IDirect3DRMMeshBuilder*> visuals_;
  std::vector<IDirect3DRMLight*> lights_;
  IDirect3DRMFrame* rotationReference_ = nullptr;  // not held; only this frame's own pose uses it
  D3DVECTOR rotationAxis_{0, 1, 0};
  float rotationAngle_ = 0;
  RMSceneSettings scene_;
};

class IDirect3DRMDevice;

class IDirect3DRMViewport : public RMObject {
 public:
  ~IDirect3DRMViewport() override;
  HRESULT SetBack(float back);
  HRESULT SetFront(float front);
  HRESULT SetField(float field);
  float GetBack() const { return back_; }
  float GetFront() const { return front_; }
  float GetField() const { return field_; }
  HRESULT Clear();
  HRESULT Render(IDirect3DRMFrame* scene);
  IDirect3DRMFrame* GetCamera() const { return camera_; }

 private:
  friend class IDirect3DRM;
  IDirect3DRMViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, int x, int y,
                      int width, int height);
  IDirect3DRMDevice* device_;
  IDirect3DRMFrame* camera_;
  int x_, y_, width_, height_;
  float front_ = 1.0f, back_ = 100.0f, field_ = 0.5f;
};

// A device: a picture of its size drawn by the shared context.
class IDirect3DRMDevice : public RMObject {
 public:
  ~IDirect3DRMDevice() override;
  HRESULT SetQuality(uint32_t quality);
  uint32_t GetQuality() const { return quality_; }
  HRESULT SetDither(int on);
  int GetDither() const { return dither_; }
  HRESULT SetTextureQuality(uint32_t quality);
  uint32_t GetTextureQuality() const { return textureQuality_; }
  HRESULT SetShades(uint32_t shades);
  // Finishes the frame: a clipper device copies its picture 1:1 into its view.
  HRESULT Update();
  // Window-device notice of an activation or palette change.
  HRESULT HandleActivate(int value);
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool FromClipper() const { return view_ != nullptr; }
  // Stretches the last picture into a view's rectangle (the surface path's copy to the screen).
  HRESULT Blt(HWND view, const RECT& destination);
  // A memory device context holding the last picture (for snapshots); null before the first.
  HDC PictureDC();
  RMContext* Context() const { return context_.get(); }

 private:
  friend class IDirect3DRM;
  friend class IDirect3DRMViewport;
  IDirect3DRMDevice(std::shared_ptr<RMContext> context, HWND view, int width, int height);
  std::shared_ptr<RMContext> context_;
  HWND view_;  // the clipper's view; null for a surface device
  int width_, height_;
  uint32_t quality_ = D3DRMRENDER_GOURAUD, textureQuality_ = D3DRMTEXTURE_NEAREST;
  int dither_ = 1;
  uint32_t shades_ = 32;
  HDC pictureDC_ = nullptr;
  HBITMAP pictureBitmap_ = nullptr, pictureFirst_ = nullptr;
  void* pictureBits_ = nullptr;
};

// A clipper names the view that a hardware device draws into.
class IDirectDrawClipper : public RMObject {
 public:
  HRESULT SetHWnd(uint32_t flags, HWND view);
  HWND GetHWnd() const { return view_; }

 private:
  friend HRESULT DirectDrawCreateClipper(uint32_t, IDirectDrawClipper**, void*);
  IDirectDrawClipper() = default;
  HWND view_ = nullptr;
};
HRESULT DirectDrawCreateClipper(uint32_t flags, IDirectDrawClipper** out, void* outer);

// The root object: makes everything else. Its objects share one off-screen context.
class IDirect3DRM : public RMObject {
 public:
  ~IDirect3DRM() override;
  HRESULT CreateFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame** out);
  HRESULT CreateMeshBuilder(IDirect3DRMMeshBuilder** out);
  HRESULT CreateTexture(D3DRMIMAGE* image, IDirect3DRMTexture** out);
  HRESULT CreateMaterial(float power, IDirect3DRMMaterial** out);
  HRESULT CreateLightRGB(D3DRMLIGHTTYPE type, float r, float g, float b, IDirect3DRMLight** out);
  // A device drawing into the clipper's view at width x height, or (surface) a device of the
  // given size that Blt shows.
  HRESULT CreateDeviceFromClipper(IDirectDrawClipper* clipper, const GUID* guid, int width,
                                  int height, IDirect3DRMDevice** out);
  HRESULT CreateDeviceFromSurface(const GUID* guid, int width, int height,
                                  IDirect3DRMDevice** out);
  HRESULT CreateViewport(IDirect3DRMDevice* device, IDirect3DRMFrame* camera, int x, int y,
                         int width, int height, IDirect3DRMViewport** out);
  HRESULT SetDefaultTextureColors(uint32_t colours);
  HRESULT SetDefaultTextureShades(uint32_t shades);
  // Makes this root's context current on the calling thread (a no-op before the first device).
  void MakeCurrent();

 private:
  friend HRESULT Direct3DRMCreate(IDirect3DRM** out);
  IDirect3DRM();
  std::shared_ptr<RMContext> context_;
};
HRESULT Direct3DRMCreate(IDirect3DRM** out);

// Lists every device; the callback returns 0 to stop. The result is that of the listing itself.
typedef int (*RMDeviceCallback)(const RMDeviceListing& device, void* context);
HRESULT RMEnumerateDevices(RMDeviceCallback callback, void* context);
// The OpenGL renderer's name ("llvmpipe (...)"), empty when no context can be made.
std::string RMRendererName();

// Test seams: a listing in place of the real one (empty vector: the real one again), and a named
// call ("CreateViewport", "CreateDeviceFromClipper", "CreateFrame", "CreateFace", "AddVertex", ...)
// that fails with `result` the next `times` times it is made (times < 0: always).
void RMSetDeviceTableForTest(const std::vector<RMDeviceListing>& devices);
void RMInjectFailure(const char* call, HRESULT result, int times = 1);
void RMClearFailures();
// The injected result of a call, consuming one use; D3DRM_OK when none is set.
HRESULT RMInjected(const char* call);
// How many mesh builders the device's context draws from its batch of steady meshes, and how
// many renders unchanged a mesh builder waits to join it after leaving it `departures` times (it
// leaves at its first change).
int RMBatchedMeshes(const IDirect3DRMDevice* device);
int RMStepsToJoinBatch(int departures = 0);
