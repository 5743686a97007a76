// The extruded-shape record: lifecycle, plain values, surface records, seed vertices,
// instructions, the walk over generated planes and the seed footprint.
#include "corekit/vgen.h"

#include <cstring>
#include <new>

#include "corekit/texthelp.h"
#include "vgen_internal.h"

using corekit::vgen::FreeChain;
using corekit::vgen::FreePlane;
using corekit::vgen::MakeVertex;
using corekit::vgen::NewPlane;
using corekit::vgen::UnlinkAndDelete;
using corekit::vgen::VertexAt;

namespace corekit::vgen {

CRVGenVertex* MakeVertex(const D3DVECTOR* position, bool withFace) {
  auto* v = new (std::nothrow) CRVGenVertex;
  if (!v) return nullptr;
  if (!v->VXInitialise()) {
    delete v;
    return nullptr;
  }
  v->attrib->position = *position;
  if (withFace) {
    v->faceFootPrint = new (std::nothrow) CRFootPrint;
    if (!v->faceFootPrint) {
      delete v;
      return nullptr;
    }
    v->faceFootPrint->FPInitialise();
  }
  return v;
}

CRVGenPlane* NewPlane() {
  auto* p = new (std::nothrow) CRVGenPlane;
  if (!p) return nullptr;
  p->footPrint = new (std::nothrow) CRFootPrint;
  if (!p->footPrint) {
    delete p;
    return nullptr;
  }
  p->footPrint->FPInitialise();
  return p;
}

void FreePlane(CRVGenPlane* p) {
  if (!p) return;
  FreeChain(&p->firstVertex, &CRVGenVertex::nextVertex, [](CRVGenVertex* v) { delete v; });
  delete p->footPrint;
  delete p;
}

CRVGenVertex* VertexAt(CRVGenPlane* p, int n) {
  if (!p) return nullptr;
  CRVGenVertex* v = p->firstVertex;
  for (int i = 0; v && i < n; ++i) v = v->nextVertex;
  return Usable(v) ? v : nullptr;
}

int VertexCount(const CRVGenPlane* p) {
  int n = 0;
  for (const CRVGenVertex* v = p ? p->firstVertex : nullptr; Usable(v); v = v->nextVertex) ++n;
  return n;
}

}  // namespace corekit::vgen

using corekit::vgen::Usable;

CRVGenVertex::~CRVGenVertex() { delete faceFootPrint; }

CRVGen::~CRVGen() { RVTerminate(); }

// ---------------------------------------------------------------------------------- lifecycle

int CRVGen::RVInitialise() {
  FPInitialise();
  seedPlane = nullptr;
  currentPlane = nullptr;
  selectedGenVertex = nullptr;
  for (CRCompText** record : {&front, &back, &wrap}) {
    *record = new (std::nothrow) CRCompText;
    if (*record) (*record)->CTInitialise();
  }
  normalDirection = -1;
  seedOrientation = -1;
  version = RV_VERSION_DEFAULT;
  deltaTranslation = 20.0f;
  deltaRotation = 0.34906584f;
  edgeDetectType = 1;
  selectedSeedVertex = nullptr;
  instructions = nullptr;
  selectedInstruction = nullptr;
  genPlanes = nullptr;
  tessellation = nullptr;
  return 1;
}

int CRVGen::RVTerminate() {
  RVDeleteSeedList();
  corekit::vgen::FreeGenPlanes(this);
  RVDeleteAllInstructions();
  delete tessellation;
  tessellation = nullptr;
  for (CRCompText** record : {&front, &back, &wrap}) {
    if (*record) (*record)->CTTerminate();
    delete *record;
    *record = nullptr;
  }
  FPTerminate();
  return 1;
}

// ------------------------------------------------------------------------------- plain values

namespace {

template <class T>
int Store(T* to, T value) {
  *to = value;
  return 1;
}

// Tiling counts of one record: the count across is kept when the count down is set and the
// other way round.
int SetTiling(CRCompText* record, int value, bool down) {
  if (!record) return 0;
  int across = 1, vertical = 1;
  record->CTGetTiling(&across, &vertical);
  return down ? record->CTSetTiling(across, value) : record->CTSetTiling(value, vertical);
}

int GetTiling(CRCompText* record, int* out, bool down) {
  if (!record) return 0;
  int across = 1, vertical = 1;
  if (!record->CTGetTiling(&across, &vertical)) return 0;
  *out = down ? vertical : across;
  return 1;
}

int SetSource(CRCompText* record, const char* path) {
  return record ? record->CTSetSource(path) : 0;
}

int GetSource(CRCompText* record, char* out) {
  if (!record) return 0;
  char text[RU_MAX_PATH + 1];
  record->CTGetSource(text);
  if (!text[0]) return 0;
  std::memcpy(out, text, std::strlen(text) + 1);
  return 1;
}

int SetIcon(CRCompText* record, const char* text) {
  return record ? record->CTSetIconIndex(text) : 0;
}

int GetIcon(CRCompText* record, char* out) {
  if (!record) return 0;
  char text[RU_MAX_ICONINDEX + 1];
  record->CTGetIconIndex(text);
  if (!text[0]) return 0;
  return RUSafeStrncpy(out, text, RU_MAX_ICONINDEX);
}

}  // namespace

int CRVGen::RVSetVersion(int v) { return Store(&version, v); }
int CRVGen::RVGetVersion(int* v) const { return Store(v, version); }
int CRVGen::RVSetNormalDirection(int d) { return Store(&normalDirection, d); }
int CRVGen::RVGetNormalDirection(int* d) const {
  return normalDirection == -1 ? 0 : Store(d, normalDirection);
}
int CRVGen::RVSetDeltaTranslation(float s) { return Store(&deltaTranslation, s); }
int CRVGen::RVGetDeltaTranslation(float* s) const { return Store(s, deltaTranslation); }
int CRVGen::RVSetDeltaRotation(float r) { return Store(&deltaRotation, r); }
int CRVGen::RVGetDeltaRotation(float* r) const { return Store(r, deltaRotation); }
int CRVGen::RVSetEdgeDetectType(int t) { return Store(&edgeDetectType, t); }
int CRVGen::RVGetEdgeDetectType(int* t) const { return Store(t, edgeDetectType); }
int CRVGen::RVIsEdgeDetectBoxType() const { return edgeDetectType == 1 ? 1 : 0; }

int CRVGen::RVSetFrontPlaneTexture(const char* p) { return SetSource(front, p); }
int CRVGen::RVSetBackPlaneTexture(const char* p) { return SetSource(back, p); }
int CRVGen::RVSetWrapSurfaceTexture(const char* p) { return SetSource(wrap, p); }
int CRVGen::RVGetFrontPlaneTexture(char* out) const { return GetSource(front, out); }
int CRVGen::RVGetBackPlaneTexture(char* out) const { return GetSource(back, out); }
int CRVGen::RVGetWrapSurfaceTexture(char* out) const { return GetSource(wrap, out); }
int CRVGen::RVSetFrontTiling(int n) { return SetTiling(front, n, false); }
int CRVGen::RVSetBackTiling(int n) { return SetTiling(back, n, false); }
int CRVGen::RVSetWrapTiling(int n) { return SetTiling(wrap, n, false); }
int CRVGen::RVSetFrontTilingVertical(int n) { return SetTiling(front, n, true); }
int CRVGen::RVSetBackTilingVertical(int n) { return SetTiling(back, n, true); }
int CRVGen::RVSetWrapTilingVertical(int n) { return SetTiling(wrap, n, true); }
int CRVGen::RVGetFrontTiling(int* n) const { return GetTiling(front, n, false); }
int CRVGen::RVGetBackTiling(int* n) const { return GetTiling(back, n, false); }
int CRVGen::RVGetWrapTiling(int* n) const { return GetTiling(wrap, n, false); }
int CRVGen::RVGetFrontTilingVertical(int* n) const { return GetTiling(front, n, true); }
int CRVGen::RVGetBackTilingVertical(int* n) const { return GetTiling(back, n, true); }
int CRVGen::RVGetWrapTilingVertical(int* n) const { return GetTiling(wrap, n, true); }
int CRVGen::RVSetFrontIconIndex(const char* t) { return SetIcon(front, t); }
int CRVGen::RVSetBackIconIndex(const char* t) { return SetIcon(back, t); }
int CRVGen::RVSetWrapIconIndex(const char* t) { return SetIcon(wrap, t); }
int CRVGen::RVGetFrontIconIndex(char* out) const { return GetIcon(front, out); }
int CRVGen::RVGetBackIconIndex(char* out) const { return GetIcon(back, out); }
int CRVGen::RVGetWrapIconIndex(char* out) const { return GetIcon(wrap, out); }

// ------------------------------------------------------------------------------ seed vertices

int CRVGen::RVAddSeedVertex(const D3DVECTOR* v) {
  CRVGenVertex* vertex = MakeVertex(v, edgeDetectType == 0);
  if (!vertex) return 0;
  if (!seedPlane) {
    seedPlane = NewPlane();
    if (!seedPlane) {
      delete vertex;
      return 0;
    }
  }
  CRVGenVertex** link = &seedPlane->firstVertex;
  while (*link) link = &(*link)->nextVertex;
  *link = vertex;
  return 1;
}

int CRVGen::RVInsertAfterSelectedSeedVertex(const D3DVECTOR* v) {
  if (!selectedSeedVertex) return 0;
  CRVGenVertex* vertex = MakeVertex(v, false);
  if (!vertex) return 0;
  vertex->nextVertex = selectedSeedVertex->nextVertex;
  selectedSeedVertex->nextVertex = vertex;
  return 1;
}

int CRVGen::RVDeleteSelectedSeedVertex() {
  CRVGenVertex* gone = selectedSeedVertex;
  selectedSeedVertex = nullptr;
  if (!gone || !seedPlane) return 0;
  return UnlinkAndDelete(&seedPlane->firstVertex, gone, &CRVGenVertex::nextVertex) ? 1 : 0;
}

int CRVGen::RVDeleteSeedList() {
  FreePlane(seedPlane);
  seedPlane = nullptr;
  selectedSeedVertex = nullptr;
  return 1;
}

int CRVGen::RVSeedFromFootPrint(CRFootPrint* fp) {
  if (!fp) return 0;
  RVDeleteSeedList();
  CRVertex* kept = fp->selected;
  int result = 0;
  for (int more = fp->FPSelectFirstEdge(); more; more = fp->FPSelectNextEdgeNoWrap()) {
    D3DVECTOR v;
    if (!fp->FPGetEdgeFromVector(&v)) break;
    result = RVAddSeedVertex(&v);
    if (!result) break;
  }
  fp->selected = kept;
  return result;
}

int CRVGen::RVGetFirstSeedVertex(D3DVECTOR* out) {
  selectedSeedVertex =
      seedPlane && Usable(seedPlane->firstVertex) ? seedPlane->firstVertex : nullptr;
  return RVGetSelectedSeedVertex(out);
}

int CRVGen::RVGetLastSeedVertex(D3DVECTOR* out) {
  CRVGenVertex* last =
      seedPlane && Usable(seedPlane->firstVertex) ? seedPlane->firstVertex : nullptr;
  while (last && Usable(last->nextVertex)) last = last->nextVertex;
  selectedSeedVertex = last;
  return RVGetSelectedSeedVertex(out);
}

int CRVGen::RVGetNextSeedVertex(D3DVECTOR* out) {
  if (!selectedSeedVertex || !Usable(selectedSeedVertex->nextVertex)) return 0;
  selectedSeedVertex = selectedSeedVertex->nextVertex;
  return RVGetSelectedSeedVertex(out);
}

int CRVGen::RVGetPrevSeedVertex(D3DVECTOR* out) {
  if (!selectedSeedVertex || !seedPlane) return 0;
  CRVGenVertex* prev = seedPlane->firstVertex;
  while (prev && prev->nextVertex != selectedSeedVertex) prev = prev->nextVertex;
  if (!prev) return 0;
  selectedSeedVertex = prev;
  return RVGetSelectedSeedVertex(out);
}

int CRVGen::RVSelectSeedVertexByNumber(int n) {
  CRVGenVertex* v = VertexAt(seedPlane, n < 0 ? 0 : n);
  if (!v) return 0;
  selectedSeedVertex = v;
  return 1;
}

int CRVGen::RVGetSeedVertexByNumber(int n, D3DVECTOR* out) {
  return RVSelectSeedVertexByNumber(n) ? RVGetSelectedSeedVertex(out) : 0;
}

namespace {

int GetPosition(const CRVGenVertex* v, D3DVECTOR* out) {
  if (!v) return 0;
  *out = v->attrib->position;
  return 1;
}

int SetPosition(CRVGenVertex* v, const D3DVECTOR* p) {
  if (!v) return 0;
  v->attrib->position = *p;
  return 1;
}

int TessOf(CRVGenVertex* v, tagRTessVertex** out) {
  if (!v) return 0;
  *out = &v->attrib->tess;
  return 1;
}

}  // namespace

int CRVGen::RVGetSelectedSeedVertex(D3DVECTOR* out) const { return GetPosition(selectedSeedVertex, out); }
int CRVGen::RVUpdateSelectedSeedVertex(const D3DVECTOR* v) {
  return SetPosition(selectedSeedVertex, v);
}
int CRVGen::RVGetSelectedSeedVertexTessPointer(tagRTessVertex** out) const {
  return TessOf(selectedSeedVertex, out);
}

int CRVGen::RVGetNumVertices(int* count) const {
  int n = corekit::vgen::VertexCount(seedPlane);
  if (n == 0) return 0;
  *count = n;
  return 1;
}

// ------------------------------------------------------------------------------- instructions

namespace {

int CopyOut(const CRVGenInstruction* in, int* code, D3DVECTOR* vector, float* magnitude) {
  *code = in->code;
  *vector = in->vector;
  *magnitude = in->magnitude;
  return 1;
}

}  // namespace

int CRVGen::RVAddInstruction(int code, const D3DVECTOR* vector, float magnitude) {
  auto* in = new (std::nothrow) CRVGenInstruction;
  if (!in) return 0;
  in->code = code;
  in->vector = *vector;
  in->magnitude = magnitude;
  CRVGenInstruction** link = &instructions;
  while (*link) link = &(*link)->next;
  *link = in;
  return 1;
}

int CRVGen::RVGetFirstInstruction(int* code, D3DVECTOR* vector, float* magnitude) {
  selectedInstruction = instructions;
  return instructions ? CopyOut(instructions, code, vector, magnitude) : 0;
}

int CRVGen::RVGetNextInstruction(int* code, D3DVECTOR* vector, float* magnitude) {
  if (!selectedInstruction || !selectedInstruction->next) return 0;
  selectedInstruction = selectedInstruction->next;
  return CopyOut(selectedInstruction, code, vector, magnitude);
}

int CRVGen::RVDeleteSelectedInstruction() {
  CRVGenInstruction* gone = selectedInstruction;
  selectedInstruction = nullptr;
  if (!gone) return 0;
  return UnlinkAndDelete(&instructions, gone, &CRVGenInstruction::next) ? 1 : 0;
}

int CRVGen::RVDeleteAllInstructions() {
  FreeChain(&instructions, &CRVGenInstruction::next, [](CRVGenInstruction* in) { delete in; });
  selectedInstruction = nullptr;
  return 1;
}

int CRVGen::RVGetNumInstructs(int* count) const {
  int n = 0;
  for (CRVGenInstruction* in = instructions; in; in = in->next) ++n;
  if (n == 0) return 0;
  *count = n;
  return 1;
}

// --------------------------------------------------------------------------- generated planes

int CRVGen::RVSelectFirstGenPlane() {
  currentPlane = genPlanes;
  return currentPlane ? 1 : 0;
}

int CRVGen::RVSelectNextGenPlane() {
  if (!currentPlane || !currentPlane->next) return 0;
  currentPlane = currentPlane->next;
  return 1;
}

int CRVGen::RVSelectPrevGenPlane() {
  if (!currentPlane || !currentPlane->prev) return 0;
  currentPlane = currentPlane->prev;
  return 1;
}

int CRVGen::RVSelectFirstGenVertex() {
  if (!currentPlane) {
    selectedGenVertex = nullptr;
    return 0;
  }
  selectedGenVertex = Usable(currentPlane->firstVertex) ? currentPlane->firstVertex : nullptr;
  return 1;
}

int CRVGen::RVSelectNextGenVertex() {
  if (!selectedGenVertex || !Usable(selectedGenVertex->nextVertex)) return 0;
  selectedGenVertex = selectedGenVertex->nextVertex;
  return 1;
}

int CRVGen::RVSelectGenVertexByNumber(int n) {
  selectedGenVertex = VertexAt(currentPlane, n < 0 ? 0 : n);
  return selectedGenVertex ? 1 : 0;
}

int CRVGen::RVGetGenVertexByNumber(int n, D3DVECTOR* out) const {
  return GetPosition(VertexAt(currentPlane, n < 0 ? 0 : n), out);
}

int CRVGen::RVGetSelectedGenVertex(D3DVECTOR* out) const { return GetPosition(selectedGenVertex, out); }
int CRVGen::RVUpdateSelectedGenVertex(const D3DVECTOR* v) {
  return SetPosition(selectedGenVertex, v);
}
int CRVGen::RVGetSelectedGenVertexTessPointer(tagRTessVertex** out) const {
  return TessOf(selectedGenVertex, out);
}

// ----------------------------------------------------------------------------- seed footprint

int CRVGen::RVFootPrintFromSeed(CRFootPrint* fp, int layFlat) {
  if (!fp || !seedPlane || !Usable(seedPlane->firstVertex)) return 0;
  fp->FPDeleteAllEdges();
  for (CRVGenVertex* v = seedPlane->firstVertex; Usable(v); v = v->nextVertex) {
    selectedSeedVertex = v;
    const D3DVECTOR& p = v->attrib->position;
    const D3DVECTOR flat = {p.x, 0.0f, p.y};
    if (!fp->FPAddVertex(layFlat ? &flat : &p)) return 0;
  }
  return fp->FPUpdateVertexDependencies();
}

int CRVGen::RVGetSeedFaceBox(D3DRMBOX** out) const {
  if (!seedPlane || !seedPlane->footPrint) return 0;
  return seedPlane->footPrint->FPGetBox(out);
}
