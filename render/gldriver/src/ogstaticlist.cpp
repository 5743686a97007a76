// The static pool's display list. The pool does not move until it is rebuilt, so its list holds
// each group's triangles already placed in the world: drawn under the camera alone, groups of one
// texture that follow each other in the draw order become one draw, where placing each group by
// its own matrices made one draw of a few triangles per group.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ogstate.h"

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;
constexpr double kLeastTurn = 0.001;  // degrees; OGTurn leaves smaller turns out
constexpr GLuint kUnseen = 0xFFFFFFFFu;

// Turns p about axis 0 (x), 1 (y) or 2 (z) as glRotate does.
void Turn(double degrees, int axis, double p[3]) {
  if (std::fabs(degrees) < kLeastTurn) return;
  const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  const double pa = p[a], pb = p[b];
  p[a] = c * pa - s * pb;
  p[b] = s * pa + c * pb;
}

// The static groups in draw order, in world coordinates, as runs of one texture.
struct WorldBatch {
  struct Run {
    GLuint texture, first, count;  // indices
  };
  std::vector<GLfloat> positions, texCoords, normals;
  std::vector<GLuint> indices;
  std::vector<Run> runs;

  WorldBatch(const OGPool& pool, bool withNormals) {
    std::vector<GLuint> placed(pool.vertices.count, kUnseen);  // the world copy of a pool vertex
    std::vector<GLuint> touched;
    for (GLuint i : OGStaticDrawOrder(pool)) {
      const OGFaceGroup& g = pool.groups.data[i];
      if (!g.triangleCount || g.firstTriangle + g.triangleCount > pool.faces.count) continue;
      // The normal that OpenGL's current one, (0, 0, 1), becomes inside the group's turns.
      double normal[3] = {0, 0, 1};
      OGGroupToWorld(g, normal, false);
      if (runs.empty() || runs.back().texture != g.texture)
        runs.push_back({g.texture, static_cast<GLuint>(indices.size()), 0});
      for (GLuint t = g.firstTriangle; t < g.firstTriangle + g.triangleCount; ++t) {
        const OGFace& face = pool.faces.data[t];
        if (std::max({face.v[0], face.v[1], face.v[2]}) >= pool.vertices.count) continue;
        for (GLuint corner : face.v) {
          if (placed[corner] == kUnseen) {
            const OGVertex& v = pool.vertices.data[corner];
            double p[3] = {v.x, v.y, v.z};
            OGGroupToWorld(g, p, true);
            placed[corner] = static_cast<GLuint>(positions.size() / 3);
            touched.push_back(corner);
            for (double c : p) positions.push_back(static_cast<GLfloat>(c));
            texCoords.push_back(v.s), texCoords.push_back(v.t);
            if (withNormals)
              for (double c : normal) normals.push_back(static_cast<GLfloat>(c));
          }
          indices.push_back(placed[corner]);
          ++runs.back().count;
        }
      }
      // A vertex that another group shares is placed by that group's turns.
      for (GLuint v : touched) placed[v] = kUnseen;
      touched.clear();
    }
  }
};

}  // namespace

void OGGroupToWorld(const OGFaceGroup& g, double p[3], bool place) {
  Turn(g.angleZ, 2, p), Turn(g.angleX, 0, p), Turn(g.angleY, 1, p);
  Turn(g.frameAngleZ, 2, p), Turn(g.frameAngleX, 0, p), Turn(g.frameAngleY, 1, p);
  if (place) p[0] -= g.frameX, p[1] += g.frameY, p[2] += g.frameZ;
}

void OGDrawStaticGroups(const OGPool& pool, bool withNormals) {
  if (!pool.groups.count || !pool.vertices.count) return;
  const WorldBatch batch(pool, withNormals);
  if (batch.indices.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, batch.positions.data());
  glTexCoordPointer(2, GL_FLOAT, 0, batch.texCoords.data());
  if (withNormals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, batch.normals.data());
  }
  for (const WorldBatch::Run& run : batch.runs) {
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.count), GL_UNSIGNED_INT,
                   batch.indices.data() + run.first);
  }
  if (withNormals) {
    glDisableClientState(GL_NORMAL_ARRAY);
    glNormal3f(0, 0, 1);  // the normal the rest of the frame is drawn with
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

int OGCompileStaticList(bool inPoolOrder) {
  g_og.staticListStale = 0;
  if (!g_og.context) return 0;
  if (!g_og.staticList && !(g_og.staticList = OGDisplayList::Generate())) return 0;
  // Normals matter only to lighting; a list compiled unlit is compiled again when lighting comes.
  g_og.staticListLit = g_og.lighting;
  glNewList(g_og.staticList.get(), GL_COMPILE);
  glLoadName(g_og.staticList.get());
  glColor3f(0, 0, 0);
  glDisable(GL_COLOR_MATERIAL);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, g_og.materialDiffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
  const OGPool& pool = OGFreshPool(OG_KIND_STATIC);
  if (inPoolOrder) {
    OGDrawPoolGroups(pool, true);
  } else {
    OGDrawStaticGroups(pool, g_og.staticListLit != 0);
  }
  glEndList();
  return 1;
}
