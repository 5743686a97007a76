// The frame list, the mesh nodes and the three pools with their display lists.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "corekit/comptext.h"
#include "ogstate.h"

namespace {

// A pool array refuses to grow past this count.
constexpr GLuint kPoolLimit = 4294966272u;  // 2^32 - 1024
constexpr GLuint kPoolStep = 1024;

template <typename T>
void FreeArray(OGArray<T>* a) {
  *a = OGArray<T>();
}

// Makes room for `needed` items in all; grows by at least the step (groups keep one spare).
// Returns 1 when the array was replaced (its contents gone), 0 when it had room, -1 on failure.
template <typename T>
int Grow(OGArray<T>* a, GLuint adding, GLuint needed, bool groups) {
  // Groups need one item more than they hold: 1024 groups do not fit a capacity of 1024, while
  // 1024 vertices do.
  if (needed + (groups ? 1 : 0) <= a->capacity) return 0;
  if (a->count >= kPoolLimit) return -1;
  const GLuint step = adding > kPoolStep ? adding : kPoolStep;
  // The pool at least doubles, so that a scene built node by node is rebuilt only a few times.
  const unsigned long long wanted = needed + (groups ? 1ull : 0ull);
  // The sum is done in 64 bits, so that doubling a large pool cannot wrap. An empty pool asked for
  // 10 items gets 1024; one of 4096 asked for 10 more gets 8192; one of 1024 that must add 3000
  // gets 4024. The loop below matters when the spare group is the item that does not fit: 2000
  // groups into an empty pool give 2000, short of 2001, and so 4000.
  unsigned long long capacity = static_cast<unsigned long long>(a->capacity) + std::max<GLuint>(step, a->capacity);
  while (capacity < wanted) capacity += step;
  if (capacity > kPoolLimit && wanted <= kPoolLimit) capacity = kPoolLimit;
  // The old block goes before the new one is asked for, so the two never take memory together. The
  // callers can afford this because the nodes keep their own copies to refill from. A failure
  // after this point leaves the array empty.
  FreeArray(a);
  if (capacity > kPoolLimit) return -1;
  a->data.reset(new (std::nothrow) T[capacity]);
  if (!a->data) return -1;
  a->capacity = static_cast<GLuint>(capacity);
  return 1;
}

// `from` may be the very group `to` points at, as in OGUpdateDynamicPose. That works because the
// pose comes from the frame and `first` is passed by value, so the copy cannot disturb either.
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
  // The three bases are taken before the counts move on. They hold until the next rebuild, which
  // sets them again. The caller has made room with Grow, and node->frame must be set, since
  // CopyGroup reads the pose through it.
  node->baseVertex = pool->vertices.count;
  node->baseTriangle = pool->faces.count;
  node->firstGroup = pool->groups.count;
  std::copy_n(node->vertices.begin(), node->vertexCount,
              pool->vertices.data.get() + pool->vertices.count);
  for (GLuint i = 0; i < node->vertexCount; ++i) {
    OGVertex& v = pool->vertices.data[pool->vertices.count + i];
    // The pool starts from the coordinates saved at commit, whatever s and t the node's own
    // vertices hold by now.
    v.s = v.baseS;
    v.t = v.baseT;
  }
  pool->vertices.count += node->vertexCount;
  for (GLuint i = 0; i < node->triangleCount; ++i) {
    OGFace& f = pool->faces.data[pool->faces.count + i];
    // Node faces count from the node's own first vertex, pool faces from the pool's. With 100
    // vertices already there, a face 0, 1, 2 is stored as 100, 101, 102.
    for (int k = 0; k < 3; ++k) f.v[k] = node->faces[i].v[k] + node->baseVertex;
  }
  pool->faces.count += node->triangleCount;
  // Groups take consecutive runs of triangles. With a base of 50 and groups of 2 and 4 triangles,
  // they start at 50 and 52.
  GLuint first = node->baseTriangle;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    CopyGroup(&pool->groups.data[pool->groups.count + i], node->groups[i], node->frame, first);
    first += node->groups[i].triangleCount;
  }
  pool->groups.count += node->groupCount;
}

}  // namespace

// The arguments come in the order y, x, z, in degrees. OpenGL multiplies each turn on the right,
// so a vertex is turned about z first, then x, then y. Angles under a thousandth of a degree are
// skipped to save the matrix work.
void OGTurn(float y, float x, float z) {
  constexpr float kLeast = 0.001f;
  if (std::fabs(y) >= kLeast) glRotatef(y, 0, 1, 0);
  if (std::fabs(x) >= kLeast) glRotatef(x, 1, 0, 0);
  if (std::fabs(z) >= kLeast) glRotatef(z, 0, 0, 1);
}

// The frame's matrix is pushed only by a group with `push` set and stays for the groups after it,
// until one with `pop` set leaves. Each group's own turn sits on a second matrix above it. A run
// of groups therefore needs one push at its start and one pop at its end, or the matrix stack
// drifts.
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

void OGDeleteList(GLuint list) {
  if (list && g_og.context) glDeleteLists(list, 1);
}

OGFrame* OGFindFrame(int id) { return g_og.frames.Find(id); }

OGMeshNode* OGFindNode(int id) { return g_og.nodes.Find(id); }

OGFrame* OGFrameOfNode(const OGMeshNode* node) { return node ? node->frame : nullptr; }

// The counts stay zero until all three arrays exist, so a node whose allocation failed looks
// empty, and OGCommitMeshNode refuses it for having no groups.
int OGAllocateNode(OGMeshNode* node, GLuint vertices, GLuint triangles, GLuint groups) {
  node->vertexCount = node->triangleCount = node->groupCount = 0;
  try {
    node->vertices.assign(vertices, OGVertex{});
    node->faces.assign(triangles, OGFace{});
    node->groups.assign(groups, OGFaceGroup{});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  node->vertexCount = vertices;
  node->triangleCount = triangles;
  node->groupCount = groups;
  return 1;
}

OGFrame* OGAddFrame(float x, float y, float z) {
  OGFrame* frame = g_og.frames.Add();
  if (frame) frame->x = x, frame->y = y, frame->z = z;
  return frame;
}

int OGRemoveFrame(OGFrame* frame) {
  if (!frame || OGFindFrame(frame->id) != frame) return 0;
  // The node outlives its frame, so its pointer back must be cleared. Rebuilds walk the frames, so
  // a node without one is no longer gathered.
  if (frame->node) frame->node->frame = nullptr;
  return g_og.frames.Remove(frame);
}

OGMeshNode* OGNewMeshNode() { return g_og.nodes.Add(); }

void OGDestroyNode(OGMeshNode* node) {
  if (!node) return;
  // Both links to the node, from its frame and from its animation, are cut before the node is
  // removed, so that neither is left pointing at it.
  if (node->frame) node->frame->node = nullptr;
  OGUnlinkAnimation(node);
  g_og.nodes.Remove(node);
}

// The order of the tests decides. A sky node stays sky even when it is design-only or animated,
// and a design-only node is hidden outside design mode before its animation counts. An animated
// static node is drawn as dynamic while node->kind keeps its static value.
int OGEffectiveKind(const OGMeshNode* node) {
  if (node->kind == OG_KIND_SKY) return OG_KIND_SKY;
  if (node->designOnly && !g_og.designMode) return OG_KIND_HIDDEN;
  if (node->animated) return OG_KIND_DYNAMIC;
  return node->kind;
}

// The farthest corner of a drawn triangle from the frame's place; turns keep that distance.
// Negative when the groups draw no triangle.
float OGNodeReach(const OGMeshNode* node) {
  double reach = -1;
  GLuint first = 0;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    // A group that claims more triangles than are left counts as empty and does not move `first`
    // on. OGCompileNodeList uses the same rule, so the reach covers the triangles that the list
    // draws.
    const GLuint count = first + node->groups[i].triangleCount <= node->triangleCount ? node->groups[i].triangleCount : 0;
    for (auto face = node->faces.begin() + first; face != node->faces.begin() + first + count; ++face)
      for (GLuint corner : face->v) {
        if (corner >= node->vertices.size()) continue;
        const OGVertex& v = node->vertices[corner];
        reach = std::max(reach, std::sqrt(double{v.x} * v.x + double{v.y} * v.y + double{v.z} * v.z));
      }
    first += count;
  }
  return static_cast<float>(reach);
}

void OGCompileNodeList(OGMeshNode* node, GLuint list) {
  glNewList(list, GL_COMPILE);
  // The list loads its own number as the selection name, so a hit in selection mode reports which
  // list was drawn. glLoadName needs a name already on the stack when the list is called.
  glLoadName(list);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  // Client array state is not recorded in a list. glDrawElements reads the vertices while
  // compiling, so the list keeps its own copy and a later change to the node's vertices shows only
  // after compiling again. The frame's pose is not in the list either.
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), OGVertexPositions(node->vertices.data()));
  glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(OGVertex), OGVertexColours(node->vertices.data()));
  GLuint first = 0;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    const OGFaceGroup& g = node->groups[i];
    const GLuint count = first + g.triangleCount <= node->triangleCount ? g.triangleCount : 0;
    glPushMatrix();
    OGTurn(g.angleY, g.angleX, g.angleZ);
    if (count)
      glDrawElements(GL_TRIANGLES, 3 * count, GL_UNSIGNED_INT, node->faces.data() + first);
    glPopMatrix();
    first += count;
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glEndList();
  node->pickReach = OGNodeReach(node);
  node->pickListDue = false;
}

void OGCompileDueList(OGMeshNode* node) {
  if (node && node->pickListDue && node->holder && *node->holder) OGCompileNodeList(node, node->holder->get());
}

void OGAttachHolder(OGMeshNode* node, OGDisplayList list) {
  if (node->holder) {
    *node->holder = std::move(list);
  } else {
    node->holder.emplace(std::move(list));
  }
}

int OGCommitMeshNode(OGMeshNode* node, OGFrame* frame, OGDisplayList list, CRCompText* texture,
                     GLuint textureNumber, int kind) {
  // The test for groups also guards the division by groupCount below.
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
  // The groups share the triangles evenly, whatever counts they held before: 12 triangles in 6
  // groups give 2 each.
  const GLuint share = node->triangleCount / node->groupCount;
  for (GLuint i = 0; i < node->groupCount; ++i) {
    node->groups[i].replace = decal;
    node->groups[i].alphaTest = transparent;
    node->groups[i].texture = textureNumber;
    node->groups[i].triangleCount = share;
  }
  // Linking comes before the append, because OGAppendToPool picks the pool through
  // OGEffectiveKind, which looks at node->animated.
  OGLinkAnimation(node, texture);
  // The pick list draws the groups' triangles, so it follows their shares. It is compiled when a
  // pick first draws it: OpenGL's store of small lists takes longer for each list it holds, and a
  // world of many items would pay that for every item at its load.
  node->pickReach = OGNodeReach(node);
  node->pickListDue = true;
  // The holder marks the node as committed, so that a pool rebuilt while it grows takes it in.
  OGAttachHolder(node, std::move(list));
  if (OGAppendToPool(node)) return 1;
  node->holder->Reset();  // committed, but with no pick list
  return 0;
}

int OGAppendToPool(OGMeshNode* node) {
  const int drawn = OGEffectiveKind(node);
  // Hidden and sky nodes have no place in these two pools, which counts as success.
  if (drawn != OG_KIND_STATIC && drawn != OG_KIND_DYNAMIC) return 1;
  // A stale pool takes every committed node in when it is rebuilt.
  if (g_og.poolStale[drawn]) return 1;
  OGPool* pool = &g_og.pools[drawn];
  const int grew[3] = {
      Grow(&pool->vertices, node->vertexCount, pool->vertices.count + node->vertexCount, false),
      Grow(&pool->faces, node->triangleCount, pool->faces.count + node->triangleCount, false),
      Grow(&pool->groups, node->groupCount, pool->groups.count + node->groupCount, true)};
  if (grew[0] < 0 || grew[1] < 0 || grew[2] < 0) return 0;
  // One replaced array is enough to force a full rebuild, since its contents are gone and the
  // three arrays refer to each other by index. The rebuild gathers this node through its frame, so
  // it is not appended as well.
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
  g_og.poolStale[kind] = 0;
  OGPool* pool = &g_og.pools[kind];
  GLuint vertices = 0, faces = 0, groups = 0;
  for (const auto& f : g_og.frames) {
    const OGMeshNode* n = f->node;
    // This test must stay the same as the one in the copying loop below. The first pass sizes the
    // arrays, and AppendNode writes without checking the room.
    if (!n || !n->vertexCount || !n->holder || OGEffectiveKind(n) != kind) continue;
    vertices += n->vertexCount;
    faces += n->triangleCount;
    groups += n->groupCount;
  }
  const int grew[3] = {Grow(&pool->vertices, vertices, vertices, false),
                       Grow(&pool->faces, faces, faces, false),
                       Grow(&pool->groups, groups, groups, true)};
  // Arrays that had room still hold the old items, so the counts start again from zero. This comes
  // before the failure test, so a failed rebuild leaves a pool that draws nothing.
  pool->vertices.count = pool->faces.count = pool->groups.count = 0;
  if (kind == OG_KIND_STATIC) OGInvalidateStaticList();
  if (grew[0] < 0 || grew[1] < 0 || grew[2] < 0) return 0;
  for (const auto& f : g_og.frames) {
    OGMeshNode* n = f->node;
    // Only committed nodes are drawn.
    if (n && n->vertexCount && n->holder && OGEffectiveKind(n) == kind) AppendNode(pool, n);
  }
  return 1;
}

void OGInvalidateStaticList() { g_og.staticListStale = 1; }

// Only flags are set here. The rebuild waits for OGFreshPool, so many changes in a row cost one
// rebuild.
void OGMarkPoolStale(int kind) {
  if (kind != OG_KIND_STATIC && kind != OG_KIND_DYNAMIC) return;
  g_og.poolStale[kind] = 1;
  if (kind == OG_KIND_STATIC) OGInvalidateStaticList();
}

// Only the static and dynamic pools can be stale; the sky pool is returned as it stands. The
// reference stays the same object, but a later rebuild may replace the arrays inside it.
OGPool& OGFreshPool(int kind) {
  if ((kind == OG_KIND_STATIC || kind == OG_KIND_DYNAMIC) && g_og.poolStale[kind]) OGRebuildPools(kind);
  return g_og.pools[kind];
}

// With `placed` false the groups are drawn under the matrix the caller has set, without frame
// poses or group turns, as the sky list does.
void OGDrawPoolGroups(const OGPool& pool, bool placed) {
  if (!pool.groups.count) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), OGVertexPositions(pool.vertices.data.get()));
  glTexCoordPointer(2, GL_FLOAT, sizeof(OGVertex), OGVertexTexCoords(pool.vertices.data.get()));
  for (GLuint i = 0; i < pool.groups.count; ++i) {
    const OGFaceGroup& g = pool.groups.data[i];
    if (placed) OGEnterGroup(g);
    glBindTexture(GL_TEXTURE_2D, g.texture);
    // A group whose triangles run past the pool's faces is not drawn, but it is still entered and
    // left, so that its push and pop stay paired.
    if (g.triangleCount && g.firstTriangle + g.triangleCount <= pool.faces.count)
      glDrawElements(GL_TRIANGLES, 3 * g.triangleCount, GL_UNSIGNED_INT,
                     pool.faces.data[g.firstTriangle].v);
    if (placed) OGLeaveGroup(g);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

int OGCompileSkyList() {
  if (!g_og.context) return 0;
  if (!g_og.skyList && !(g_og.skyList = OGDisplayList::Generate())) return 0;
  glNewList(g_og.skyList.get(), GL_COMPILE);
  OGDrawPoolGroups(g_og.pools[OG_KIND_SKY], false);
  glEndList();
  return 1;
}

int OGMergeFaceGroups(OGMeshNode* node) {
  if (!node || node->groupCount < 2) return 1;
  GLuint kept = 0;
  // Each group is compared only with the last one kept, so only neighbours merge and the triangle
  // runs stay contiguous. Textures A, A, B, A with 2 triangles each become A with 4, B with 2 and
  // A with 2.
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
      // The merged group now ends where b ended, so it takes over b's pop and keeps its own push.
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
  // A stale pool copies the pose when it is rebuilt.
  if (!node || !node->holder || OGEffectiveKind(node) != OG_KIND_DYNAMIC || g_og.poolStale[OG_KIND_DYNAMIC]) return;
  OGArray<OGFaceGroup>& groups = g_og.pools[OG_KIND_DYNAMIC].groups;
  // The pose is rewritten in place, with no rebuild. firstGroup is valid because the pool is not
  // stale, and passing each group's own firstTriangle back keeps its triangles unchanged.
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
  g_og.staticList.Reset();
  g_og.skyList.Reset();
  g_og.staticListStale = 0;
  g_og.poolStale[OG_KIND_STATIC] = g_og.poolStale[OG_KIND_DYNAMIC] = 0;
  // Nodes leave their animations before they go; frames go after them.
  for (const auto& node : g_og.nodes) OGUnlinkAnimation(node.get());
  g_og.nodes.Clear();
  g_og.frames.Clear();
  for (OGSkyFace& face : g_og.sky) {
    // The sky faces outlive the scene, so they must let go of the animations, groups and textures
    // they referred to.
    face.animated = nullptr;
    face.group = -1;
    face.texture = 0;
  }
  g_og.globalLight = -1;
}
