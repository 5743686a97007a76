// The object registry behind the contract's frame and mesh ids, frame and mesh deletion
// (ordinals 14 and 15) and the light items' marker cubes.
//
// The registry holds one reference on every frame, mesh builder and spot light its records name
// and releases them when a record goes, so that every object is owned exactly once.
#include <algorithm>

#include "dxstate.h"

namespace {

// Keeps the frame and mesh records in one list ordered by id, and ties the lifetime of the scene
// objects to them. Frames and meshes draw on the same run of ids, so lookups need kind and id
// together. Registration takes over the caller's reference, lookups lend plain pointers, and
// removal comes back to this function. A mesh record merely borrows its frame, so deletion
// detaches objects from the scene first and drops the record last. The marker functions add cubes
// to records without a mesh builder and later rebuild those items without them.
void ReleaseRecord(DXObjectRecord& r) {
  RWRelease(r.spotLight);
  RWRelease(r.meshBuilder);
  if (r.kind == DX_KIND_FRAME) RWRelease(r.frame);
  r.frame = nullptr;  // a mesh record's frame is its frame record's
}

}  // namespace

int DXAddObjectRecord(int kind, int* id) {
  auto& list = g_rw.registry;
  DXObjectRecord record;
  record.kind = kind;
  auto at = list.begin();
  int next = 0;
  // With ids 0, 1 and 3 the search stops at 1, and the new record gets 2 and goes in before 3.
  // With 1 and 2 it gets 3, since a gap below the head is not looked for. An empty list starts at
  // 0.
  if (!list.empty()) {
    // The first gap above the head, or the end.
    for (auto p = list.begin();; ++p) {
      auto successor = std::next(p);
      if (successor == list.end() || successor->id != p->id + 1) {
        next = p->id + 1;
        at = successor;
        break;
      }
    }
  }
  record.id = next;
  // Inserting at the gap keeps the list ascending, which the search above depends on.
  list.insert(at, record);
  if (id) *id = next;
  return 1;
}

// Returns a pointer into the registry itself, so it must not be used after the record is removed.
DXObjectRecord* DXFindRecord(int kind, int id) {
  for (DXObjectRecord& r : g_rw.registry)
    if (r.kind == kind && r.id == id) return &r;
  return nullptr;
}

// Fills an empty slot and refuses a taken one, since overwriting would lose the reference held
// there. The object's real type must match kind, because the casts are unchecked.
int DXSetRecordObject(int kind, int id, RMObject* object, IDirect3DRMFrame* frame) {
  DXObjectRecord* r = DXFindRecord(kind, id);
  if (!r) return 0;
  if (kind == DX_KIND_FRAME && !r->frame) {
    r->frame = static_cast<IDirect3DRMFrame*>(object);
    return 1;
  }
  if (kind == DX_KIND_MESH && !r->meshBuilder) {
    r->meshBuilder = static_cast<IDirect3DRMMeshBuilder*>(object);
    r->frame = frame;
    return 1;
  }
  return 0;
}

int DXRegisterFrame(IDirect3DRMFrame* frame, int* id) {
  int made = -1;
  if (!DXAddObjectRecord(DX_KIND_FRAME, &made) || !DXSetRecordObject(DX_KIND_FRAME, made, frame))
    return 0;
  *id = made;
  return 1;
}

int DXRegisterMeshBuilder(IDirect3DRMMeshBuilder* mesh, int* id, IDirect3DRMFrame* frame) {
  int made = -1;
  if (!DXAddObjectRecord(DX_KIND_MESH, &made) ||
      !DXSetRecordObject(DX_KIND_MESH, made, mesh, frame))
    return 0;
  *id = made;
  return 1;
}

// The frame is lent without an added reference, so the caller must not release it.
int DXGetFrame(int id, IDirect3DRMFrame** out) {
  const DXObjectRecord* r = DXFindRecord(DX_KIND_FRAME, id);
  if (!r || !r->frame) return 0;
  *out = r->frame;
  return 1;
}

// Fails for a record without a mesh builder, such as a light item whose marker is not shown. The
// frame argument may be null.
int DXGetMeshBuilder(int id, IDirect3DRMMeshBuilder** out, IDirect3DRMFrame** frame) {
  const DXObjectRecord* r = DXFindRecord(DX_KIND_MESH, id);
  if (!r || !r->meshBuilder) return 0;
  *out = r->meshBuilder;
  if (frame) *frame = r->frame;
  return 1;
}

// Compares frame records alone, because mesh records hold the same pointer under ids of their own.
int DXGetFrameID(const IDirect3DRMFrame* frame, int* id) {
  for (const DXObjectRecord& r : g_rw.registry)
    if (r.kind == DX_KIND_FRAME && r.frame == frame) {
      *id = r.id;
      return 1;
    }
  return 0;
}

int DXRemoveRecord(int kind, int id) {
  auto& list = g_rw.registry;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const DXObjectRecord& r) { return r.kind == kind && r.id == id; });
  if (it == list.end()) return 0;
  ReleaseRecord(*it);
  list.erase(it);
  return 1;
}

int DXRemoveAllRecords() {
  for (DXObjectRecord& r : g_rw.registry) ReleaseRecord(r);
  g_rw.registry.clear();
  return 0;
}

// Changes no drawing by itself; the flag decides which records the two marker functions consider,
// and they take those where it is 0.
int DXSetMeshBuilderVisible(int id, int visible) {
  DXObjectRecord* r = DXFindRecord(DX_KIND_MESH, id);
  if (!r) return 0;
  r->visible = visible;
  return 1;
}

int DXAddFrameNoRelease(IDirect3DRMFrame* parent, IDirect3DRMFrame** out, float x, float y,
                        float z) {
  if (!g_rw.rm) return 0;
  if (g_rw.rm->CreateFrame(parent, out) != D3DRM_OK)
    return RWFailCode("CreateFrame() in DXAddFrameNoRelease()", 146);
  // If this fails, the new frame is already in *out and under the parent, and the caller has to
  // dispose of it.
  if ((*out)->SetPosition(parent, x, y, z) != D3DRM_OK)
    return RWFailCode("SetPosition() in DXAddFrameNoRelease()", 147);
  return 1;
}

int RWRemoveChildFrame(IDirect3DRMFrame* parent, IDirect3DRMFrame* child) {
  if (!parent || !child) return 0;
  parent->DeleteChild(child);
  return 1;
}

// Mesh records on this frame are not touched, so RWDeleteMeshBuilder belongs before this call,
// while their frame still exists.
int RWDeleteChildFrame(int parentId, int frameId) {
  RWEnter();
  IDirect3DRMFrame *parent = nullptr, *frame = nullptr;
  if (!DXGetFrame(parentId, &parent) || !DXGetFrame(frameId, &frame)) return 0;
  const int result = RWRemoveChildFrame(parent, frame);
  DXRemoveRecord(DX_KIND_FRAME, frameId);  // releases the registry's reference
  return result;
}

int RWDeleteMeshBuilder(int meshId) {
  RWEnter();
  DXObjectRecord* r = DXFindRecord(DX_KIND_MESH, meshId);
  if (!r) return 0;
  if (r->meshBuilder) {
    DXRemoveMeshBuilderFaces(r->meshBuilder);
    // The visual and, below, the light leave the frame before their references go, while the
    // pointers can still be used.
    if (r->frame) r->frame->DeleteVisual(r->meshBuilder);
    RWRelease(r->meshBuilder);
  }
  if (r->spotLight && r->frame) {
    r->frame->DeleteLight(r->spotLight);
    RWRelease(r->spotLight);
    r->frame = nullptr;
  }
  return DXRemoveRecord(DX_KIND_MESH, meshId);
}

int DXShowLightMarkers() {
  int qualified = 0;
  for (DXObjectRecord& r : g_rw.registry) {
    // Picks light items: hidden mesh records that have a frame but no builder yet. A builder from
    // an earlier call therefore prevents a second cube.
    if (r.kind != DX_KIND_MESH || r.visible || r.meshBuilder || !r.frame) continue;
    qualified = 1;
    if (!DXAddMeshNoRelease(r.frame, &r.meshBuilder)) continue;
    int frameId = -1;
    // Lets a click on the cube pick the item's frame, as with ordinary meshes.
    if (DXGetFrameID(r.frame, &frameId)) r.meshBuilder->SetAppData(static_cast<uint32_t>(frameId));
    CRCompText* failSafe = g_rw.textures.failSafe;
    if (IDirect3DRMTexture* texture = failSafe ? DXFindTexture(failSafe) : nullptr)
      DXAddCubeFaces(failSafe, r.meshBuilder, texture, 1, 1, 1.0f);
  }
  return qualified;
}

int DXHideLightMarkers() {
  IDirect3DRMFrame* root = nullptr;
  if (!DXGetFrame(g_rw.rootFrame, &root)) return 0;
  for (DXObjectRecord& r : g_rw.registry) {
    if (r.kind != DX_KIND_MESH || r.visible || !r.meshBuilder || !r.frame || !r.spotLight)
      continue;
    int frameId = -1;
    DXObjectRecord* frameRecord =
        DXGetFrameID(r.frame, &frameId) ? DXFindRecord(DX_KIND_FRAME, frameId) : nullptr;
    // Colour and penumbra are read first because the light is released just below and a new one
    // has to take them over.
    const D3DVECTOR colour = r.spotLight->GetColor();
    const float penumbra = r.spotLight->GetPenumbra();
    r.frame->DeleteLight(r.spotLight);
    RWRelease(r.spotLight);
    DXRemoveMeshBuilderFaces(r.meshBuilder);
    r.frame->DeleteVisual(r.meshBuilder);
    RWRelease(r.meshBuilder);
    // The item's frame is made anew without its cube; the old one goes only once the new one
    // stands in both records, so no record is left naming a frame that is gone.
    D3DVECTOR at{}, direction{}, up{};
    // Position and orientation are taken relative to the root, since the new frame becomes a
    // direct child of it whatever the old parent was.
    r.frame->GetPosition(root, &at);
    r.frame->GetOrientation(root, &direction, &up);
    IDirect3DRMFrame* fresh = nullptr;
    if (!DXAddFrameNoRelease(root, &fresh, at.x, at.y, at.z)) {
      RWRelease(fresh);
      continue;
    }
    fresh->SetOrientation(root, direction.x, direction.y, direction.z, up.x, up.y, up.z);
    IDirect3DRMFrame* old = r.frame;
    RWRemoveChildFrame(old->GetParent(), old);
    if (frameRecord) {
      // The frame record swaps its reference on the old frame for the creation reference of the
      // new one; the mesh record then borrows the same pointer.
      RWRelease(frameRecord->frame);
      frameRecord->frame = fresh;
    } else {
      fresh->Release();  // only the scene holds it then
    }
    r.frame = fresh;
    IDirect3DRMLight* light = nullptr;
    if (g_rw.rm->CreateLightRGB(D3DRMLIGHT_SPOT, 1, 1, 1, &light) == D3DRM_OK) {
      if (fresh->AddLight(light) == D3DRM_OK) {
        light->SetColorRGB(colour.x, colour.y, colour.z);
        light->SetPenumbra(penumbra);
        // Restores the ratio set by RWSetSpotLight: a penumbra of 1.0472 gives an umbra of 0.7854.
        light->SetUmbra(0.75f * penumbra);
        r.spotLight = light;
      } else {
        light->Release();
      }
    }
  }
  return 0;
}
