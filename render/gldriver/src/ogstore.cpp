// The frame list, the mesh nodes and the three pools with their display lists.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "corekit/comptext.h"
#include "ogstate.h"

namespace {

// A pool array refuses to grow past this count.
constexpr GLuint kPoolLimit = 4294966272u;  // 2^32 - 1024
constexpr GLuint kPoolStep = 1024;

int TakeId(int* next, std::set<int>* freed) {
  if (!freed->empty()) {
    const int id = *freed->begin();
    freed->erase(freed->begin());
    return id;
  }
  if (*next == INT_MAX) return -1;
  return (*next)++;
}

void GiveBackId(int id, int* next, std::set<int>* freed) {
  if (id == *next - 1) {
    --*next;
    // Freed ids just below the top close up too.
    while (!freed->empty() && *freed->rbegin() == *next - 1) {
      freed->erase(std::prev(freed->end()));
      --*next;
    }
  } else {
    freed->insert(id);
  }
}

template <typename T>
void FreeArray(OGArray<T>* a) {
  std::free(a->data);
  *a = OGArray<T>();
}

// Makes room for `needed` items in all; grows by at least the step (groups keep one spare).
// Returns 1 when the array was replaced (its contents gone), 0 when it had room, -1 on failure.
template <typename T>
int Grow(OGArray<T>* a, GLuint adding, GLuint needed, bool groups) {
  if (needed + (groups ? 1 : 0) <= a->capacity) return 0;
  if (a->count >= kPoolLimit) return -1;
  const GLuint step = adding > kPoolStep ? adding : kPoolStep;
  unsigned long long capacity = static_cast<unsigned long long>(a->capacity) + step;
  while (capacity < needed + (groups ? 1ull : 0ull)) capacity += step;
  std::free(a->data);
  a->data = nullptr;
  a->count = 0;
  a->capacity = 0;
  if (capacity > kPoolLimit) return -1;
  a->data = static_cast<T*>(std::malloc(sizeof(T) * capacity));
  if (!a->data) return -1;
  a->capacity = static_cast<GLuint>(capacity);
  return 1;
}

void CopyGroup(OGFaceGroup* to, const OGFaceGroup& from, const OGFrame* frame, GLuint first) {
  *to = from;
  to->frameX = frame->x;
  to->frameY = frame->y;
  to->frameZ = frame->z;
  to->frameAngleX = frame->angleX;
  to->frameAngleY = frame->angleY;
  to->frameAngleZ = frame->angleZ;
  to->firstTriangle = first;
}

// Appends the node's vertices, triangles and groups at the end of the pool.
void AppendNode(OGPool* pool, OGMeshNode* node) {
  node->baseVertex = pool->vertices.count;
  node->baseTriangle = pool->faces.count;
  node->firstGroup = pool->groups.count;
  std::memcpy(pool->vertices.data + pool->vertices.count, node->vertices,
              sizeof(OGVertex) * node->vertexCount);
  for (GLuint i = 0; i < node->vertexCount; ++i) {
    OGVertex& v = pool->vertices.data[pool->vertices.count + i];
    v.s = v.baseS;
    v.t = v.baseT;
  }
  pool->vertices.count += node->vertexCount;
  for (GLuint i = 0; i < node->triangleCount; ++i) {
    OGFace& f = pool->faces.data[pool->faces.count + i];
    for (int k = 0; k < 3; ++k) f.v[k] = node->faces[i].v[k] + node->baseVertex;
  }
  pool->faces.count += node->triangleCount;
  GLuint first = node->baseTriangle;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    CopyGroup(&pool->groups.data[pool->groups.count + i], node->groups[i], node->frame, first);
    first += node->groups[i].triangleCount;
  }
  pool->groups.count += node->groupCount;
}

}  // namespace

void OGTurn(float y, float x, float z) {
  constexpr float kLeast = 0.001f;
  if (std::fabs(y) >= kLeast) glRotatef(y, 0, 1, 0);
  if (std::fabs(x) >= kLeast) glRotatef(x, 1, 0, 0);
  if (std::fabs(z) >= kLeast) glRotatef(z, 0, 0, 1);
}

void OGEnterGroup(const OGFaceGroup& g) {
  if (g.push) {
    glPushMatrix();
    glTranslatef(-g.frameX, g.frameY, g.frameZ);
    OGTurn(g.frameAngleY, g.frameAngleX, g.frameAngleZ);
  }
  glPushMatrix();
  OGTurn(g.angleY, g.angleX, g.angleZ);
}

void OGLeaveGroup(const OGFaceGroup& g) {
  glPopMatrix();
  if (g.pop) glPopMatrix();
}

OGFrame* OGFindFrame(int id) {
  const auto it = g_og.frameById.find(id);
  return it == g_og.frameById.end() ? nullptr : it->second;
}

OGMeshNode* OGFindNode(int id) {
  const auto it = g_og.nodeById.find(id);
  return it == g_og.nodeById.end() ? nullptr : it->second;
}

OGFrame* OGFrameOfNode(const OGMeshNode* node) { return node ? node->frame : nullptr; }

int OGAllocateNode(OGMeshNode* node, GLuint vertices, GLuint triangles, GLuint groups) {
  std::free(node->vertices);
  std::free(node->faces);
  std::free(node->groups);
  node->vertices = static_cast<OGVertex*>(std::calloc(vertices, sizeof(OGVertex)));
  node->faces = static_cast<OGFace*>(std::calloc(triangles, sizeof(OGFace)));
  node->groups = static_cast<OGFaceGroup*>(std::calloc(groups, sizeof(OGFaceGroup)));
  node->vertexCount = node->triangleCount = node->groupCount = 0;
  if (!node->vertices || !node->faces || !node->groups) return 0;
  node->vertexCount = vertices;
  node->triangleCount = triangles;
  node->groupCount = groups;
  return 1;
}

OGFrame* OGAddFrame(float x, float y, float z) {
  auto* frame = new (std::nothrow) OGFrame;
  if (!frame) return nullptr;
  frame->id = TakeId(&g_og.nextFrameId, &g_og.freeFrameIds);
  if (frame->id < 0) {
    delete frame;
    return nullptr;
  }
  frame->x = x, frame->y = y, frame->z = z;
  (g_og.lastFrame ? g_og.lastFrame->next : g_og.frames) = frame;
  g_og.lastFrame = frame;
  g_og.frameById[frame->id] = frame;
  return frame;
}

int OGRemoveFrame(OGFrame* frame) {
  OGFrame* previous = nullptr;
  for (OGFrame* f = g_og.frames; f; previous = f, f = f->next) {
    if (f != frame) continue;
    (previous ? previous->next : g_og.frames) = f->next;
    if (g_og.lastFrame == f) g_og.lastFrame = previous;
    g_og.frameById.erase(f->id);
    GiveBackId(f->id, &g_og.nextFrameId, &g_og.freeFrameIds);
    if (f->node) f->node->frame = nullptr;
    delete f;
    return 1;
  }
  return 0;
}

OGMeshNode* OGNewMeshNode() {
  auto* node = new (std::nothrow) OGMeshNode;
  if (!node) return nullptr;
  node->id = TakeId(&g_og.nextNodeId, &g_og.freeNodeIds);
  if (node->id < 0) {
    delete node;
    return nullptr;
  }
  (g_og.lastNode ? g_og.lastNode->next : g_og.nodes) = node;
  g_og.lastNode = node;
  g_og.nodeById[node->id] = node;
  return node;
}

void OGDestroyNode(OGMeshNode* node) {
  if (!node) return;
  OGMeshNode* previous = nullptr;
  for (OGMeshNode* n = g_og.nodes; n; previous = n, n = n->next) {
    if (n != node) continue;
    (previous ? previous->next : g_og.nodes) = n->next;
    if (g_og.lastNode == n) g_og.lastNode = previous;
    break;
  }
  g_og.nodeById.erase(node->id);
  GiveBackId(node->id, &g_og.nextNodeId, &g_og.freeNodeIds);
  if (node->frame) node->frame->node = nullptr;
  OGUnlinkAnimation(node);
  std::free(node->vertices);
  std::free(node->faces);
  std::free(node->groups);
  if (node->holder) {
    if (node->holder->list && g_og.context) glDeleteLists(node->holder->list, 1);
    delete node->holder;
  }
  delete node;
}

int OGEffectiveKind(const OGMeshNode* node) {
  if (node->kind == OG_KIND_SKY) return OG_KIND_SKY;
  if (node->designOnly && !g_og.designMode) return OG_KIND_HIDDEN;
  if (node->animated) return OG_KIND_DYNAMIC;
  return node->kind;
}

void OGCompileNodeList(const OGMeshNode* node, GLuint list) {
  glNewList(list, GL_COMPILE);
  glLoadName(list);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), &node->vertices[0].x);
  glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(OGVertex), node->vertices[0].colour);
  GLuint first = 0;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    const OGFaceGroup& g = node->groups[i];
    const GLuint count = first + g.triangleCount <= node->triangleCount ? g.triangleCount : 0;
    glPushMatrix();
    OGTurn(g.angleY, g.angleX, g.angleZ);
    if (count) glDrawElements(GL_TRIANGLES, 3 * count, GL_UNSIGNED_INT, node->faces[first].v);
    glPopMatrix();
    first += count;
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glEndList();
}

void OGAttachHolder(OGMeshNode* node, GLuint list) {
  if (node->holder) {
    if (node->holder->list) glDeleteLists(node->holder->list, 1);
  } else {
    node->holder = new (std::nothrow) OGListHolder;
    if (!node->holder) return;
  }
  node->holder->list = list;
}

int OGCommitMeshNode(OGMeshNode* node, OGFrame* frame, GLuint list, CRCompText* texture,
                     GLuint textureNumber, int kind) {
  if (!node || !frame || !node->groupCount) return 0;
  node->kind = kind;
  for (GLuint i = 0; i < node->vertexCount; ++i) {
    node->vertices[i].baseS = node->vertices[i].s;
    node->vertices[i].baseT = node->vertices[i].t;
  }
  int decal = 0, transparent = 0;
  if (texture) {
    texture->CTGetIsDecalOrLight(&decal);
    texture->CTGetIsTransparency(&transparent);
  }
  const GLuint share = node->triangleCount / node->groupCount;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    node->groups[i].replace = decal;
    node->groups[i].alphaTest = transparent;
    node->groups[i].texture = textureNumber;
    node->groups[i].triangleCount = share;
  }
  OGLinkAnimation(node, texture);
  // The pick list draws the groups' triangles, so it follows their shares.
  OGCompileNodeList(node, list);
  // The holder marks the node as committed, so that a pool rebuilt while it grows takes it in.
  OGAttachHolder(node, list);
  if (!node->holder) return 0;
  return OGAppendToPool(node);
}

int OGAppendToPool(OGMeshNode* node) {
  const int drawn = OGEffectiveKind(node);
  if (drawn != OG_KIND_STATIC && drawn != OG_KIND_DYNAMIC) return 1;
  OGPool* pool = &g_og.pools[drawn];
  const int grew[3] = {
      Grow(&pool->vertices, node->vertexCount, pool->vertices.count + node->vertexCount, false),
      Grow(&pool->faces, node->triangleCount, pool->faces.count + node->triangleCount, false),
      Grow(&pool->groups, node->groupCount, pool->groups.count + node->groupCount, true)};
  if (grew[0] < 0 || grew[1] < 0 || grew[2] < 0) return 0;
  if (grew[0] || grew[1] || grew[2]) {
    OGRebuildPools(drawn);
  } else {
    AppendNode(pool, node);
    if (drawn == OG_KIND_STATIC) OGInvalidateStaticList();
  }
  return 1;
}

int OGRebuildPools(int kind) {
  if (kind != OG_KIND_STATIC && kind != OG_KIND_DYNAMIC) return 0;
  OGPool* pool = &g_og.pools[kind];
  GLuint vertices = 0, faces = 0, groups = 0;
  for (OGFrame* f = g_og.frames; f; f = f->next) {
    OGMeshNode* n = f->node;
    if (!n || !n->vertexCount || !n->holder || OGEffectiveKind(n) != kind) continue;
    vertices += n->vertexCount;
    faces += n->triangleCount;
    groups += n->groupCount;
  }
  const int grew[3] = {Grow(&pool->vertices, vertices, vertices, false),
                       Grow(&pool->faces, faces, faces, false),
                       Grow(&pool->groups, groups, groups, true)};
  pool->vertices.count = pool->faces.count = pool->groups.count = 0;
  if (kind == OG_KIND_STATIC) OGInvalidateStaticList();
  if (grew[0] < 0 || grew[1] < 0 || grew[2] < 0) return 0;
  for (OGFrame* f = g_og.frames; f; f = f->next) {
    OGMeshNode* n = f->node;
    // Only committed nodes are drawn.
    if (n && n->vertexCount && n->holder && OGEffectiveKind(n) == kind) AppendNode(pool, n);
  }
  return 1;
}

void OGInvalidateStaticList() { g_og.staticListStale = 1; }

void OGDrawPoolGroups(const OGPool& pool, bool placed) {
  if (!pool.groups.count) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), &pool.vertices.data[0].x);
  glTexCoordPointer(2, GL_FLOAT, sizeof(OGVertex), &pool.vertices.data[0].s);
  for (GLuint i = 0; i < pool.groups.count; ++i) {
    const OGFaceGroup& g = pool.groups.data[i];
    if (placed) OGEnterGroup(g);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    if (g.triangleCount && g.firstTriangle + g.triangleCount <= pool.faces.count)
      glDrawElements(GL_TRIANGLES, 3 * g.triangleCount, GL_UNSIGNED_INT,
                     pool.faces.data[g.firstTriangle].v);
    if (placed) OGLeaveGroup(g);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

int OGCompileStaticList() {
  g_og.staticListStale = 0;
  if (!g_og.context) return 0;
  if (!g_og.staticList && !(g_og.staticList = glGenLists(1))) return 0;
  glNewList(g_og.staticList, GL_COMPILE);
  glLoadName(g_og.staticList);
  glColor3f(0, 0, 0);
  glDisable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, g_og.materialDiffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
  OGDrawPoolGroups(g_og.pools[OG_KIND_STATIC], true);
  glEndList();
  return 1;
}

int OGCompileSkyList() {
  if (!g_og.context) return 0;
  if (!g_og.skyList && !(g_og.skyList = glGenLists(1))) return 0;
  glNewList(g_og.skyList, GL_COMPILE);
  OGDrawPoolGroups(g_og.pools[OG_KIND_SKY], false);
  glEndList();
  return 1;
}

int OGMergeFaceGroups(OGMeshNode* node) {
  if (!node || node->groupCount < 2) return 1;
  GLuint kept = 0;
  for (GLuint i = 1; i < node->groupCount; ++i) {
    OGFaceGroup& a = node->groups[kept];
    const OGFaceGroup& b = node->groups[i];
    const bool alike = a.texture == b.texture && a.replace == b.replace &&
                       a.alphaTest == b.alphaTest && a.animated == b.animated &&
                       std::fabs(a.angleX - b.angleX) < 0.001f &&
                       std::fabs(a.angleY - b.angleY) < 0.001f &&
                       std::fabs(a.angleZ - b.angleZ) < 0.001f;
    if (alike) {
      a.triangleCount += b.triangleCount;
      a.pop = b.pop;
    } else {
      node->groups[++kept] = b;
    }
  }
  node->groupCount = kept + 1;
  return 1;
}

void OGUpdateDynamicPose(OGFrame* frame) {
  OGMeshNode* node = frame ? frame->node : nullptr;
  if (!node || !node->holder || OGEffectiveKind(node) != OG_KIND_DYNAMIC) return;
  OGArray<OGFaceGroup>& groups = g_og.pools[OG_KIND_DYNAMIC].groups;
  for (GLuint i = 0; i < node->groupCount && node->firstGroup + i < groups.count; ++i)
    CopyGroup(&groups.data[node->firstGroup + i], groups.data[node->firstGroup + i], frame,
              groups.data[node->firstGroup + i].firstTriangle);
}

void OGDestroySceneData() {
  for (OGPool& pool : g_og.pools) {
    FreeArray(&pool.vertices);
    FreeArray(&pool.faces);
    FreeArray(&pool.groups);
  }
  g_og.lights.clear();
  if (g_og.context) {
    if (g_og.staticList) glDeleteLists(g_og.staticList, 1);
    if (g_og.skyList) glDeleteLists(g_og.skyList, 1);
  }
  g_og.staticList = g_og.skyList = 0;
  g_og.staticListStale = 0;
  while (g_og.nodes) OGDestroyNode(g_og.nodes);
  while (g_og.frames) OGRemoveFrame(g_og.frames);
  g_og.frameById.clear();
  g_og.nodeById.clear();
  g_og.freeFrameIds.clear();
  g_og.freeNodeIds.clear();
  g_og.nextFrameId = OG_FIRST_FRAME_ID;
  g_og.nextNodeId = OG_FIRST_NODE_ID;
  for (OGSkyFace& face : g_og.sky) {
    face.animated = nullptr;
    face.group = -1;
    face.texture = 0;
  }
  g_og.globalLight = -1;
}
