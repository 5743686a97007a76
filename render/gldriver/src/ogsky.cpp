// The sky box: its cube, its six face textures (face files, a cut panorama or one picture) and
// the sky node with its pool and display list.
#include <algorithm>
#include <new>

#include "corekit/comptext.h"
#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "drivershare/skybox.h"
#include "ogstate.h"

namespace {

// Half the cube's edge. Grid coordinates run from +400 at index 0 down to -400 at the last index,
// so four tiles along an edge are 200 units wide each.
constexpr float kHalf = 400.0f;
// The sky-face table entry (and sky pool group) of each face in file order fw, rh, bk, lf, up, dn.
constexpr int kEntryOfFace[TX_SKY_FACES] = {0, 2, 1, 3, 4, 5};

// Empties the array and makes room for the needed elements. Storage that is already large enough
// is kept, and a larger request replaces it without carrying the old contents over. If the
// allocation fails, the capacity drops to 0 and the result is 0, so a later call tries again.
template <typename T>
int Reserve(OGArray<T>* a, GLuint needed) {
  a->count = 0;
  if (a->capacity >= needed) return 1;
  a->data.reset(new (std::nothrow) T[needed]);
  a->capacity = a->data ? needed : 0;
  return a->data != nullptr;
}

// Resets the whole vertex first, so no animation pointer or other value of an earlier sky survives
// in reused storage. The base coordinates start out equal to the current ones.
void Corner(OGVertex* v, float x, float y, float z, float s, float t) {
  *v = OGVertex();
  v->x = -x, v->y = y, v->z = z;  // drawn with x negated
  v->s = v->baseS = s;
  v->t = v->baseT = t;
  v->colour[0] = v->colour[1] = v->colour[2] = 128;
}

}  // namespace

// Appends one cube face as n * m * l tiles, each with four vertices of its own and two triangles,
// and advances the two running indices. Only one of a, b and c is used: the fixed x for faces 2
// and 3, the fixed y for 4 and 5, the fixed z for 0 and 1. The divisions n, m and l must be at
// least 1, and the caller's arrays must have room, since nothing is checked here.
int OGBuildSkyFace(int face, OGVertex* vertices, OGFace* faces, int n, int m, int l, float a,
                   float b, float c, int* triangle, int* vertex) {
  // Tile i spans X(i) to X(i - 1). With n = 4, tile 4 runs from -400 to -200 and tile 1 from 200
  // to 400.
  auto X = [&](int i) { return kHalf - 2 * kHalf * i / n; };
  auto Y = [&](int j) { return kHalf - 2 * kHalf * j / m; };
  auto Z = [&](int k) { return kHalf - 2 * kHalf * k / l; };
  for (int i = n; i >= 1; --i) {
    for (int j = m; j >= 1; --j) {
      for (int k = l; k >= 1; --k) {
        float p[4][3], s[4], t[4];
        // Along the face: u runs with i (or k for the sides x = +-400), v with j (or k above and below).
        if (face <= 3) {
          const bool sides = face >= 2;
          const int u = sides ? k : i, un = sides ? l : n;
          float u0 = sides ? Z(k) : X(i), u1 = sides ? Z(k - 1) : X(i - 1);
          // Opposite sides run in opposite directions, so that each picture reads the same way
          // round and each tile keeps the same winding when seen from inside the cube.
          if (face == 1 || face == 2) u0 = -u0, u1 = -u1;
          const float y0 = Y(j), y1 = Y(j - 1);
          const float uv[4][2] = {{u0, y0}, {u0, y1}, {u1, y1}, {u1, y0}};
          for (int q = 0; q < 4; ++q) {
            if (sides) p[q][0] = a, p[q][1] = uv[q][1], p[q][2] = uv[q][0];
            else p[q][0] = uv[q][0], p[q][1] = uv[q][1], p[q][2] = c;
          }
          // Each tile is inset slightly within its share of the picture. With un = 4, tile 4 takes
          // s from 0.003 to 0.247 instead of 0 to 0.25; with m = 2, row 2 takes t from 0.005 to
          // 0.495. At the outer edges this keeps s and t inside 0 to 1, where GL_REPEAT could
          // otherwise filter in the opposite edge.
          s[0] = s[1] = 1.003f - float(u) / un;
          s[2] = s[3] = 0.997f - float(u - 1) / un;
          t[0] = t[3] = 1.005f - float(j) / m;
          t[1] = t[2] = 0.995f - float(j - 1) / m;
        } else {
          float x0 = X(i), x1 = X(i - 1);
          // Mirroring x reverses the winding, because the lower face is seen from above and the
          // upper one from below.
          if (face == 5) x0 = -x0, x1 = -x1;
          const float xz[4][2] = {{x0, Z(k - 1)}, {x0, Z(k)}, {x1, Z(k)}, {x1, Z(k - 1)}};
          for (int q = 0; q < 4; ++q) p[q][0] = xz[q][0], p[q][1] = b, p[q][2] = xz[q][1];
          if (face == 4) {
            s[0] = s[1] = 1.003f - float(i) / n;
            s[2] = s[3] = 0.997f - float(i - 1) / n;
            t[0] = t[3] = float(k - 1) / l;
            t[1] = t[2] = 0.995f * k / l;
          } else {
            // The s values run backwards together with the mirrored x. For n = 4, tile 4 goes from
            // x = 400 with s = 1 to x = 200 with s = 0.74625.
            s[0] = s[1] = float(i) / n;
            s[2] = s[3] = 0.995f * (i - 1) / n;
            t[0] = t[3] = 1.0f - float(k - 1) / l;
            t[1] = t[2] = 1.0f - float(k) / l;
          }
        }
        const int base = *vertex;
        for (int q = 0; q < 4; ++q) Corner(&vertices[base + q], p[q][0], p[q][1], p[q][2], s[q], t[q]);
        // Both triangles share the diagonal from corner 0 to corner 2. After the x negation in
        // Corner, this index order turns their front sides towards the inside of the cube.
        faces[*triangle] = OGFace{{GLuint(base + 2), GLuint(base + 1), GLuint(base)}};
        faces[*triangle + 1] = OGFace{{GLuint(base), GLuint(base + 3), GLuint(base + 2)}};
        *vertex += 4;
        *triangle += 2;
      }
    }
  }
  return 1;
}

// Builds the faces in the order forward, back, right, left, up, down. Each division multiplies out
// to 8 tiles, so a face has 32 vertices and 16 triangles, and the box 192 and 96.
// OGAssembleSkyNode relies on the equal sizes when it finds a face's first triangle by
// multiplication.
int OGBuildSkyBox(OGVertex* vertices, OGFace* faces) {
  struct Face { int n, m, l; float a, b, c; };
  constexpr Face kFaces[6] = {{4, 2, 1, 0, 0, kHalf},  {4, 2, 1, 0, 0, -kHalf},
                              {1, 2, 4, kHalf, 0, 0},  {1, 2, 4, -kHalf, 0, 0},
                              {4, 1, 2, 0, kHalf, 0},  {4, 1, 2, 0, -kHalf, 0}};
  int triangle = 0, vertex = 0;
  for (int f = 0; f < 6; ++f)
    OGBuildSkyFace(f, vertices, faces, kFaces[f].n, kFaces[f].m, kFaces[f].l, kFaces[f].a,
                   kFaces[f].b, kFaces[f].c, &triangle, &vertex);
  return 1;
}

// Leaves the node with exactly one fresh group that carries the frame's position and angles.
// OGAssembleSkyNode uses it as the template for the six pool groups.
int OGMakeSkyFaceGroup(OGMeshNode* node, OGFrame* frame, GLuint texture, GLuint triangles) {
  if (!node || !frame) return 0;
  if (node->groupCount != 1 || node->groups.empty()) {
    // The count is zero while the vector is replaced, so it does not promise a group that is not
    // there if the allocation throws.
    node->groupCount = 0;
    node->groups.assign(1, OGFaceGroup{});
    node->groupCount = 1;
  }
  OGFaceGroup& g = node->groups[0];
  g = OGFaceGroup();
  g.texture = texture;
  g.triangleCount = triangles;
  g.frameX = frame->x, g.frameY = frame->y, g.frameZ = frame->z;
  g.frameAngleX = frame->angleX, g.frameAngleY = frame->angleY, g.frameAngleZ = frame->angleZ;
  return 1;
}

// Loads six separate face files and fills textures in file order. One face that fails ends the
// whole call with 0.
int OGSkyFaceTextures(CRCompText* description, GLuint textures[6]) {
  CRCompText work;
  work.CTInitialise();
  const bool keep = description->CTIsANBFileType() || description->CTIsSampledAnimation();
  for (int face = 0; face < TX_SKY_FACES; ++face) {
    char name[RU_MAX_PATH + 1] = "";
    if (!TXSkyFaceFileName(description, face, name)) return 0;
    // Afresh for every face: a fail-safe that stood in for the last face changed the copy.
    work.CTCopyFrom(description);
    work.CTSetIconIndex("");
    work.CTSetSource(name);
    CRCompText* entry = g_og.sky[kEntryOfFace[face]].description.get();
    // Kept before loading, because a fail-safe may change the working copy. OGBuildSkyMesh later
    // looks up each face's own animation by this description.
    if (keep && entry) entry->CTCopyFrom(&work);
    // A face list that cannot be read shows the sky fail-safe, as a missing picture does.
    if (!OGLoadTexture(&work) &&
        !(work.CTIsAnimated() && TXLoadStaticTexture(OGTextureStore(), &work)))
      return 0;
    if (!OGGetTextureNumber(&textures[face], GL_REPEAT, nullptr, &work)) return 0;
  }
  return 1;
}

// Succeeds only when all six cut faces are already in the store, which saves cutting the panorama
// again. A miss may leave some numbers written; OGCutSkyFaces then starts over from face 0.
int OGFindCutSkyFaces(CRCompText* description, GLuint textures[6]) {
  for (int face = 0; face < TX_SKY_FACES; ++face) {
    CRCompText copy;
    copy.CTInitialise();
    if (!TXNameCutSkyFace(description, face, &copy) ||
        !GILFindTexture(&g_og.textures.head, &copy) ||
        !OGGetTextureNumber(&textures[face], GL_REPEAT, nullptr, &copy))
      return 0;
  }
  return 1;
}

// The panorama itself must already be in the store, so OGLoadSkyTextures loads it first.
int OGCutSkyFaces(CRCompText* description, GLuint textures[6]) {
  TXTextureStore* store = OGTextureStore();
  CPicturekitList* panorama = nullptr;
  if (!GILFindTexture(&store->head, description, &panorama)) return 0;
  for (int face = 0; face < TX_SKY_FACES; ++face) {
    CRCompText copy;
    copy.CTInitialise();
    if (!TXNameCutSkyFace(description, face, &copy) ||
        !TXCutSkyFace(store, panorama, face, &copy, nullptr) ||
        !OGGetTextureNumber(&textures[face], GL_REPEAT, nullptr, &copy))
      return 0;
  }
  return 1;
}

// Tries face files if the source name has a sky ending; otherwise it loads one picture and uses
// stored cut faces, newly cut faces or, failing both, the whole picture on all six sides.
int OGLoadSkyTextures(CRCompText* description, GLuint textures[6]) {
  TXTextureStore* store = OGTextureStore();
  TXSetLoaderResolution(store, g_og.skyResolution);
  char source[RU_MAX_PATH + 1] = "";
  description->CTGetSource(source);
  int ok = 0;
  if (RUFileHasSkyEnding(source)) {
    ok = OGSkyFaceTextures(description, textures);
  } else if (TXLoadStaticTexture(store, description)) {
    ok = OGFindCutSkyFaces(description, textures) || OGCutSkyFaces(description, textures);
    if (!ok) {
      GLuint own = 0;
      ok = OGGetTextureNumber(&own, GL_REPEAT, nullptr, description);
      for (int face = 0; face < TX_SKY_FACES; ++face) textures[face] = own;
    }
  }
  // The table is indexed by entry, not by file order: textures[1], the rh file, goes to entry 2.
  // On failure the old numbers stay.
  if (ok)
    for (int face = 0; face < TX_SKY_FACES; ++face)
      g_og.sky[kEntryOfFace[face]].texture = textures[face];
  // Reached on success and failure alike; an early return above would leave the sky's resolution
  // set for ordinary textures.
  TXSetLoaderResolution(store, g_og.textureResolution);
  return ok;
}

void OGUnlinkSkyFaces(OGMeshNode* node) {
  for (OGSkyFace& face : g_og.sky) {
    // The reference must be dropped while the pointer is still known, or the image would keep the
    // node on its list.
    if (face.animated) face.animated->AIDeleteMeshReference(node);
    face.animated = nullptr;
    if (face.description) face.description->CTInitialise();
  }
}

int OGPrepareSkyMesh() {
  // A frame number of -1 means there is no sky yet; otherwise the existing frame and mesh are used
  // again.
  if (g_og.skyFrame == -1 && !OGAddFrameAndMeshBuilder(g_og.rootFrame, &g_og.skyFrame,
                                                       &g_og.skyMesh, 0, 0, 0))
    return 0;
  OGMeshNode* node = OGFindNode(g_og.skyMesh);
  if (!node || !OGFrameOfNode(node)) return 0;
  OGUnlinkAnimation(node);
  return 1;
}

// Fills the node and the sky pool with the box, compiles the node's list and makes one pool group
// per face. The node's storage is reused when it is large enough. A result of 0 may leave the pool
// partly filled.
int OGAssembleSkyNode(OGFrame* frame, OGMeshNode* node, GLuint list, GLuint textures[6]) {
  if (node->vertices.size() < OG_SKY_VERTICES || node->faces.size() < OG_SKY_TRIANGLES) {
    if (!OGAllocateNode(node, OG_SKY_VERTICES, OG_SKY_TRIANGLES, 1)) return 0;
  }
  OGPool& pool = g_og.pools[OG_KIND_SKY];
  if (!Reserve(&pool.vertices, OG_SKY_VERTICES) || !Reserve(&pool.faces, OG_SKY_TRIANGLES) ||
      !Reserve(&pool.groups, TX_SKY_FACES))
    return 0;
  node->vertexCount = OG_SKY_VERTICES;
  node->triangleCount = OG_SKY_TRIANGLES;
  node->baseVertex = node->baseTriangle = node->firstGroup = 0;
  node->kind = OG_KIND_SKY;
  OGBuildSkyBox(node->vertices.data(), node->faces.data());
  // The pick list holds no triangles: the sky is never picked.
  const GLuint groups = node->groupCount;
  node->groupCount = 0;
  OGCompileNodeList(node, list);
  node->groupCount = groups;
  std::copy_n(node->vertices.begin(), OG_SKY_VERTICES, pool.vertices.data.get());
  std::copy_n(node->faces.begin(), OG_SKY_TRIANGLES, pool.faces.data.get());
  pool.vertices.count = OG_SKY_VERTICES;
  pool.faces.count = OG_SKY_TRIANGLES;
  if (!OGMakeSkyFaceGroup(node, frame, 0, OG_SKY_FACE_TRIANGLES)) return 0;
  // Pool groups in face order forward, back, right, left, up, down; textures come fw, rh, bk, ...
  constexpr int kFaceOfGroup[TX_SKY_FACES] = {0, 2, 1, 3, 4, 5};
  // The face table is its own inverse, since it only swaps 1 and 2. Group 2, the right side,
  // therefore takes textures[1] and starts at twice the triangles of one face.
  for (int g = 0; g < TX_SKY_FACES; ++g) {
    const GLuint texture = textures[kFaceOfGroup[g]];
    // Zero is not a texture name that OpenGL hands out, so it counts as a face without a picture.
    if (!texture) return 0;
    OGFaceGroup& out = pool.groups.data[pool.groups.count++];
    out = node->groups[0];
    out.texture = texture;
    out.firstTriangle = g * OG_SKY_FACE_TRIANGLES;
  }
  for (int e = 0; e < TX_SKY_FACES; ++e) g_og.sky[e].group = e;
  return 1;
}

int OGBuildSkyMesh(CRCompText* description, GLuint textures[6]) {
  OGMeshNode* node = OGFindNode(g_og.skyMesh);
  OGFrame* frame = OGFrameOfNode(node);
  if (!node || !frame) return 0;
  OGDisplayList list = OGDisplayList::Generate();
  if (!list) return 0;
  // A fail-safe picture stands still even if the description asks for an animation.
  const int animated = !g_og.skyFailSafeUsed && description->CTIsAnimated();
  node->animated = animated;
  g_og.skyFromArrays = animated;
  if (!OGAssembleSkyNode(frame, node, list.get(), textures)) return 0;
  // The node takes over the list only once assembly has succeeded; on the earlier returns the
  // local handle still owns it.
  OGAttachHolder(node, std::move(list));
  if (!animated || !g_og.animations.registry) return 1;
  OGPool& pool = g_og.pools[OG_KIND_SKY];
  CRAnimatedImage* image = nullptr;
  if (g_og.animations.registry->ACFindAnimatedImage(description, &image)) {
    image->AIAddMeshReference(node);
    node->groups[0].animated = image;
    // The pool got its copy of the vertices during assembly, so the image has to be entered in
    // both places.
    for (GLuint i = 0; i < node->vertexCount; ++i) node->vertices[i].animated = image;
    for (GLuint i = 0; i < pool.vertices.count; ++i) pool.vertices.data[i].animated = image;
  }
  // Faces with files of their own may each have an animation. A face without a source or a
  // registered image is skipped and does not make the call fail.
  for (OGSkyFace& face : g_og.sky) {
    char source[RU_MAX_PATH + 1] = "";
    if (!face.description || !face.description->CTGetSource(source) || !source[0]) continue;
    CRAnimatedImage* own = nullptr;
    if (!g_og.animations.registry->ACFindAnimatedImage(face.description.get(), &own)) continue;
    face.animated = own;
    own->AIAddMeshReference(node);
    if (face.group >= 0 && GLuint(face.group) < pool.groups.count)
      pool.groups.data[face.group].animated = own;
  }
  return 1;
}

// Replaces the sky, or removes it when the source is empty. Loading, building and compiling run in
// that order, and the first failure stops the rest.
int OGSetSkyTexture(CRCompText* description) {
  if (!description) return 0;
  g_og.skyFailSafeUsed = 0;
  description->CTSetIsSkyFace(1);
  char source[RU_MAX_PATH + 1] = "";
  description->CTGetSource(source);
  if (!OGPrepareSkyMesh()) return 0;
  if (!source[0]) {
    // The preparation above has made sure a frame exists, even if there was no sky before. Setting
    // both numbers to -1 afterwards makes the next call create a new pair.
    const int result = OGDeleteChildFrame(g_og.rootFrame, g_og.skyFrame);
    g_og.skyList.Reset();
    g_og.skyFromArrays = 0;
    OGPool& pool = g_og.pools[OG_KIND_SKY];
    pool.vertices.count = pool.faces.count = pool.groups.count = 0;
    g_og.skyFrame = g_og.skyMesh = -1;
    return result;
  }
  GLuint textures[TX_SKY_FACES] = {};
  int result = OGLoadSkyTextures(description, textures) && OGBuildSkyMesh(description, textures) &&
               OGCompileSkyList();
  g_og.skyFailSafeUsed = 0;
  return result;
}
