// The object editor's requests (ordinal 38) and its life: opening, closing, the selection and the
// polygon edits on the selected triangles.
#include "ogeditor.h"

#include <cmath>
#include <cstring>
#include <new>

#include "corekit/comptext.h"
#include "corekit/limits.h"
#include "corekit/vectormath.h"
#include "ogstate.h"

namespace {

enum { CATEGORY_OBJECT = 0, CATEGORY_VIEW = 1 };
enum {
  CODE_CLEAR = 1,
  CODE_OPEN = 3,
  CODE_SELECT = 4,
  CODE_REPLACE = 5,
  CODE_DESELECT = 6,
  CODE_STORE = 7,
  CODE_PAINT = 8,
  CODE_PLACE = 9,
  CODE_SURFACE = 11,
  CODE_SPHERICAL = 12,
  CODE_FLATTEN = 13,
  CODE_DELETE = 14,
  CODE_FIRST = 15,
  CODE_TAKE_BACK = 16,
  CODE_CENTRE = 17,
  CODE_TURN_X = 18,
  CODE_TURN_Z = 20,
};
enum { SURFACE_PARAMETERISED = 0, SURFACE_PLAIN = 1, SURFACE_COPY = 2 };
enum { PLACE_IN_SCENE = 3 };

constexpr uint32_t kObjectColour = 0x00FF00;     // green, 0x00BBGGRR
constexpr uint32_t kSelectionColour = 0xFF0000;  // blue
constexpr double kTurnStep = 5.0;
constexpr double kPi = 3.14159265358979323846;

std::unique_ptr<OGObjectEditor> g_editor;

std::vector<CRAVBaseTriangle*> FacesOf(CRGenList* list) {
  std::vector<CRAVBaseTriangle*> faces;
  CRAVBaseTriangle* t = nullptr;
  if (list)
    for (int more = list->GLFirst(&t); more; more = list->GLNext(&t)) faces.push_back(t);
  return faces;
}

std::vector<CRAVBaseTriangle*> ModelFaces(CRAVBuilder& model) {
  std::vector<CRAVBaseTriangle*> faces;
  CRAVBaseTriangle* t = nullptr;
  for (int more = model.VBGetFirstTriangle(&t); more && t; more = model.VBGetNextTriangle(&t))
    faces.push_back(t);
  return faces;
}

// The selection's triangles when it has any, else all the object's.
std::vector<CRAVBaseTriangle*> SelectedFaces(OGObjectEditor& e) {
  std::vector<CRAVBaseTriangle*> faces = FacesOf(e.selection.get());
  return faces.empty() ? ModelFaces(e.model) : faces;
}

// The same as a patch list for the mesh's polygon edits.
bool PatchOf(const std::vector<CRAVBaseTriangle*>& faces, CRGenList* patch) {
  if (!patch->GLInitialise()) return false;
  for (CRAVBaseTriangle* t : faces)
    if (!patch->GLAdd(t, nullptr)) return false;
  return true;
}

int RebuildSelection(OGObjectEditor& e) {
  return OGBuildColouredArrays(FacesOf(e.selection.get()), kSelectionColour, &e.selected);
}

int RebuildForViewMode(OGObjectEditor& e) {
  if (e.viewMode == OG_VIEW_TEXTURED) return OGBuildTexturedArrays(&e.model, &e.object);
  return OGBuildColouredArrays(ModelFaces(e.model), kObjectColour, &e.object);
}

void ClearSelection(OGObjectEditor& e) {
  e.selection.reset();
  e.selected.Clear();
}

void RemoveCopy(OGObjectEditor& e) {
  if (e.copyFrame != -1) OGDeleteChildFrame(g_og.rootFrame, e.copyFrame);
  e.copyFrame = e.copyMesh = -1;
}

int Open(const char* path) {
  OGCloseEditedObject();
  if (!path) return 0;
  g_editor.reset(new (std::nothrow) OGObjectEditor);
  if (!g_editor) return 0;
  OGObjectEditor& e = *g_editor;
  if (!e.model.VBInitialise() || !e.model.VBLoadFrom3DFile(path) ||
      !OGBuildColouredArrays(ModelFaces(e.model), kObjectColour, &e.object)) {
    OGCloseEditedObject();
    return 0;
  }
  e.shown = 1;
  return 1;
}

// The faces at and beyond index in list order: the picked one is the index-th.
CRAVBaseTriangle* FaceAt(CRAVBuilder& model, int index) {
  const std::vector<CRAVBaseTriangle*> faces = ModelFaces(model);
  return index >= 0 && index < static_cast<int>(faces.size()) ? faces[index] : nullptr;
}

int Select(OGObjectEditor& e, int x, int y) {
  int index = -1;
  if (!OGPickEditedTriangle(&e, x, y, &index)) return 0;
  CRAVBaseTriangle* face = FaceAt(e.model, index);
  if (!face) return 1;
  if (!e.selection) {
    e.selection.reset(new (std::nothrow) CRGenList);
    if (!e.selection || !e.selection->GLInitialise()) {
      e.selection.reset();
      return 0;
    }
  }
  if (e.selection->GLFind(face)) return 1;
  if (!e.selection->GLAdd(face, nullptr)) return 0;
  return RebuildSelection(e);
}

int Deselect(OGObjectEditor& e, int x, int y) {
  int index = -1;
  if (!OGPickEditedTriangle(&e, x, y, &index)) return 0;
  CRAVBaseTriangle* face = FaceAt(e.model, index);
  if (!face || !e.selection || !e.selection->GLFind(face)) return 1;
  e.selection->GLRemoveFromList(face);
  return RebuildSelection(e);
}

int ReplaceByFan(OGObjectEditor& e) {
  CRGenList ring, patch;
  if (!ring.GLInitialise() || !PatchOf(SelectedFaces(e), &patch) ||
      !e.model.VBCreatePolygonVertexList(&ring, &patch) ||
      !e.model.VBReplacePolygonTriangles(&ring, &patch))
    return 0;
  ClearSelection(e);
  return RebuildForViewMode(e);
}

int Store(OGObjectEditor& e, const char* path) {
  if (!path || !path[0] || std::strlen(path) > RU_MAX_PATH) return 0;
  char name[RU_MAX_PATH + 1];
  std::strcpy(name, path);
  return e.model.VBStore2RAVFile(name);
}

// Codes 8 and 11 on every selected face that has a surface description.
template <typename Change>
int ChangeSurfaces(OGObjectEditor& e, Change change) {
  int32_t count = 0;
  if (!e.model.VBGetNumTriangles(&count) || count <= 0) return 0;
  for (CRAVBaseTriangle* t : SelectedFaces(e))
    if (t->surface) change(t);
  return 1;
}

// The selected face alone shows no texture; faces that shared its surface keep theirs.
void ClearSource(CRAVBaseTriangle* t) {
  if (CRCompText* own = t->VTOwnSurface()) own->CTSetSource("");
}

int Paint(OGObjectEditor& e, int value) {
  return ChangeSurfaces(e, [&](CRAVBaseTriangle* t) {
    t->colour = value;
    ClearSource(t);
  });
}

int SetSurface(OGObjectEditor& e, int subMode, const CRCompText* description) {
  return ChangeSurfaces(e, [&](CRAVBaseTriangle* t) {
    switch (subMode) {
      case SURFACE_PARAMETERISED:
        t->parameterised = 1;
        ClearSource(t);
        break;
      case SURFACE_PLAIN:
        t->colour = 0;
        ClearSource(t);
        break;
      case SURFACE_COPY:
        if (description) t->VTCopyFrom(description);
        break;
      default: break;
    }
  });
}

double Angle(float x, float y) {
  double a = 0;
  RUGetRotationalAngle(x, y, &a);
  return a;
}

// arccos of a value, 0 at 1 or more and pi at -1 or less.
double ArcCos(double v) { return v >= 1 ? 0 : v <= -1 ? kPi : std::acos(v); }

bool AtCentre(const D3DVECTOR& d) { return d.x == 0 && d.y == 0 && d.z == 0; }

// s and t of a point seen from the centre, as longitude and latitude.
void SphericalOf(const D3DVECTOR& d, D3DVECTOR* st) {
  const double a = Angle(d.z, d.x) + kPi;
  st->x = static_cast<float>((2 * kPi - a) / (2 * kPi));
  const double h = std::sqrt(double{d.x} * d.x + double{d.z} * d.z);
  st->y = static_cast<float>((Angle(static_cast<float>(h), d.y) + kPi / 2) / kPi);
}

int Spherical(OGObjectEditor& e, int subMode) {
  int32_t count = 0;
  if (subMode != 0 || !e.model.VBGetNumTriangles(&count) || count <= 0) return 0;
  D3DRMBOX* box = nullptr;
  if (!e.model.VBUpdateSizingBox() || !e.model.VBGetSizingBox(&box) || !box) return 0;
  const D3DVECTOR c{(box->min.x + box->max.x) / 2, (box->min.y + box->max.y) / 2,
                    (box->min.z + box->max.z) / 2};
  for (CRAVBaseTriangle* t : SelectedFaces(e)) {
    D3DVECTOR a;
    RUVectorSubtract(&a, &t->vertex[RAV_A], &c);
    // A corner at the centre has no direction: its coordinates stay as they are, and the others
    // are then placed on their own.
    const bool aAtCentre = AtCentre(a);
    if (!aAtCentre) SphericalOf(a, &t->texture[RAV_A]);
    D3DVECTOR an = a;
    RUVectorNormalise(&an);
    for (int k : {RAV_B, RAV_C}) {
      D3DVECTOR b;
      RUVectorSubtract(&b, &t->vertex[k], &c);
      if (AtCentre(b)) continue;
      if (aAtCentre) {
        SphericalOf(b, &t->texture[k]);
        continue;
      }
      RUVectorNormalise(&b);
      const double dv = (ArcCos(b.y) - ArcCos(an.y)) / kPi;
      double p = Angle(an.z, an.x), q = Angle(b.z, b.x);
      if (q >= 0 && p < 0) p += 2 * kPi;
      if (q < 0 && p >= 0) q += 2 * kPi;
      double du = (q - p) / (2 * kPi);
      if (du > 0.8) du -= 1;
      if (du < -0.8) du += 1;
      t->texture[k].x = static_cast<float>(t->texture[RAV_A].x - du);
      t->texture[k].y = static_cast<float>(t->texture[RAV_A].y - dv);
    }
  }
  return 1;
}

int Flatten(OGObjectEditor& e) {
  CRGenList patch;
  if (!PatchOf(SelectedFaces(e), &patch) || !e.model.VBFlattenTriangles(&patch)) return 0;
  RebuildSelection(e);
  return RebuildForViewMode(e);
}

int Delete(OGObjectEditor& e) {
  const std::vector<CRAVBaseTriangle*> faces = FacesOf(e.selection.get());
  int result = 0;
  if (!faces.empty()) {
    CRGenList patch;
    if (PatchOf(faces, &patch)) e.model.VBDeleteTriangles(&patch);
    e.model.VBUpdateTrigVertCount();
    result = 1;
  }
  ClearSelection(e);
  RebuildForViewMode(e);
  return result;
}

int First(OGObjectEditor& e, void* out) {
  std::vector<CRAVBaseTriangle*> faces = SelectedFaces(e);
  if (faces.empty() || !out) return 0;
  return static_cast<CRAVBaseTriangle*>(out)->VTCopyFrom(faces.front());
}

// Code 16: the triangle that code 15 handed out comes back changed (corners, texture coordinates,
// colour, texture and parameterised flag) into the same face. Its vertex ids stay the face's own.
int TakeBack(OGObjectEditor& e, const void* in) {
  if (!in) return 0;
  const std::vector<CRAVBaseTriangle*> faces = SelectedFaces(e);
  if (faces.empty()) return 0;
  CRAVBaseTriangle* face = faces.front();
  int32_t ids[3];
  std::memcpy(ids, face->vertexId, sizeof ids);
  face->VTCopyFrom(static_cast<const CRAVBaseTriangle*>(in));
  std::memcpy(face->vertexId, ids, sizeof ids);
  for (int k = 0; k < 3; ++k) face->placed[k] = face->vertex[k];
  e.model.VBUpdateNormal(face);
  e.model.VBUpdateSizingBox();
  RebuildSelection(e);
  RebuildForViewMode(e);
  return 1;
}

int ObjectRequest(const tagRGenericRequest& r) {
  if (r.request >= CODE_TURN_X && r.request <= CODE_TURN_Z) {
    g_og.editorAngles[r.request - CODE_TURN_X] += kTurnStep;
    return 0;
  }
  if (r.request == CODE_OPEN) return r.flag == 0 ? Open(r.text) : 0;
  if (!g_editor) return 0;
  OGObjectEditor& e = *g_editor;
  switch (r.request) {
    case CODE_SELECT: return r.flag == 0 ? Select(e, r.x, r.y) : 0;
    case CODE_DESELECT: return r.flag == 0 ? Deselect(e, r.x, r.y) : 0;
    case CODE_CLEAR:
      if (r.flag != 0) return 0;
      ClearSelection(e);
      return 1;
    case CODE_REPLACE: return r.flag == 0 ? ReplaceByFan(e) : 0;
    case CODE_STORE: return Store(e, r.text);
    case CODE_CENTRE: return e.model.VBCenterObject();
    case CODE_PAINT: return Paint(e, r.value);
    case CODE_SURFACE: return SetSurface(e, r.subMode, static_cast<const CRCompText*>(r.list));
    case CODE_SPHERICAL: return Spherical(e, r.subMode);
    case CODE_FLATTEN: return Flatten(e);
    case CODE_DELETE: return Delete(e);
    case CODE_FIRST: return First(e, r.object);
    case CODE_TAKE_BACK: return TakeBack(e, r.object);
    default: return 0;
  }
}

int ViewRequest(const tagRGenericRequest& r) {
  if (!g_editor) return 0;
  OGObjectEditor& e = *g_editor;
  RemoveCopy(e);
  if (r.request == CODE_PLACE && r.subMode == PLACE_IN_SCENE) {
    e.viewMode = OG_VIEW_IN_SCENE;
    const int placed = OGPlaceEditedObject(&e);
    OGBuildColouredArrays(ModelFaces(e.model), kObjectColour, &e.object);
    return placed;
  }
  e.viewMode = r.request == CODE_PLACE ? OG_VIEW_TEXTURED : OG_VIEW_COLOURED;
  RebuildForViewMode(e);
  return 1;
}

}  // namespace

OGObjectEditor* OGEditedObject() { return g_editor.get(); }

int OGGenericRequest(tagRGenericRequest* request) {
  if (!request) return 0;
  try {
    if (request->category == CATEGORY_OBJECT) return ObjectRequest(*request);
    if (request->category == CATEGORY_VIEW) return ViewRequest(*request);
  } catch (const std::bad_alloc&) {
    if (g_editor) {
      g_editor->object.Clear();
      g_editor->selected.Clear();
    }
  }
  return 0;
}

void OGCloseEditedObject() {
  if (!g_editor) return;
  RemoveCopy(*g_editor);
  g_editor.reset();
}

void OGForgetEditedObjectCopy() {
  if (g_editor) g_editor->copyFrame = g_editor->copyMesh = -1;
}
