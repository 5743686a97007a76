// The object editor's display arrays, its drawing in the render pass, picking its triangles and
// placing it in the scene.
#include <GL/glu.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/vectormath.h"
#include "ogeditor.h"
#include "ogshapes.h"
#include "ogstate.h"

namespace {

constexpr double kDegrees = 57.29577951308232;

OGVertex VertexOf(const CRAVBaseTriangle& t, int k, float s, float tt, uint32_t colour) {
  return OGVertex{-t.vertex[k].x, t.vertex[k].y, t.vertex[k].z, s, tt, s, tt,
                  {static_cast<unsigned char>(colour & 0xFF),
                   static_cast<unsigned char>((colour >> 8) & 0xFF),
                   static_cast<unsigned char>((colour >> 16) & 0xFF), 0},
                  nullptr};
}

// The editor's turn by its view angles: about z, then x, then y.
void TurnByViewAngles() {
  glRotated(g_og.editorAngles[2], 0, 0, 1);
  glRotated(g_og.editorAngles[0], 1, 0, 0);
  glRotated(g_og.editorAngles[1], 0, 1, 0);
}

void DrawColoured(const OGEditorArrays& arrays) {
  if (arrays.faces.empty()) return;
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), OGVertexPositions(arrays.vertices.data()));
  glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(OGVertex), OGVertexColours(arrays.vertices.data()));
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * arrays.faces.size()), GL_UNSIGNED_INT,
                 arrays.faces.data());
}

void DrawTextured(const OGEditorArrays& arrays) {
  const OGVertex* v = arrays.vertices.data();
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), OGVertexPositions(v));
  glTexCoordPointer(2, GL_FLOAT, sizeof(OGVertex), OGVertexTexCoords(v));
  glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(OGVertex), OGVertexColours(v));
  for (const OGFaceGroup& g : arrays.groups) {
    if (!g.triangleCount || g.firstTriangle + g.triangleCount > arrays.faces.size()) continue;
    if (g.texture) {
      glEnable(GL_TEXTURE_2D);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glBindTexture(GL_TEXTURE_2D, g.texture);
    } else {
      glBindTexture(GL_TEXTURE_2D, 0);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glEnableClientState(GL_COLOR_ARRAY);
      glColorMaterial(GL_FRONT, GL_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.untexturedAmbient);
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(3 * g.triangleCount), GL_UNSIGNED_INT,
                   arrays.faces[g.firstTriangle].v);
    glDisable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}

}  // namespace

int OGBuildColouredArrays(const std::vector<CRAVBaseTriangle*>& faces, uint32_t colour,
                          OGEditorArrays* arrays) {
  arrays->Clear();
  if (faces.empty()) return 0;
  arrays->vertices.reserve(3 * faces.size());
  arrays->faces.reserve(faces.size());
  for (const CRAVBaseTriangle* t : faces) {
    const GLuint first = static_cast<GLuint>(arrays->vertices.size());
    for (int k = 0; k < 3; ++k) arrays->vertices.push_back(VertexOf(*t, k, 0, 0, colour));
    arrays->faces.push_back({{first, first + 1, first + 2}});
  }
  return 1;
}

int OGBuildTexturedArrays(CRAVBuilder* model, OGEditorArrays* arrays) {
  arrays->Clear();
  CRAVBaseTriangle* t = nullptr;
  for (int more = model->VBGetFirstTriangle(&t); more && t; more = model->VBGetNextTriangle(&t)) {
    const GLuint first = static_cast<GLuint>(arrays->vertices.size());
    for (int k = 0; k < 3; ++k)
      arrays->vertices.push_back(VertexOf(*t, k, t->texture[k].x, t->texture[k].y,
                                          static_cast<uint32_t>(t->colour)));
    OGFaceGroup group{};
    group.triangleCount = 1;
    group.firstTriangle = static_cast<GLuint>(arrays->faces.size());
    char source[RU_MAX_PATH + 1] = "";
    if (t->surface && t->surface->CTGetSource(source) && source[0] && OGLoadTexture(t->surface))
      OGGetTextureNumber(&group.texture, t->surface);
    arrays->faces.push_back({{first, first + 1, first + 2}});
    arrays->groups.push_back(group);
  }
  return arrays->faces.empty() ? 0 : 1;
}

void OGDrawEditedObject() {
  const OGObjectEditor* e = OGEditedObject();
  if (!e || !e->shown || e->viewMode == OG_VIEW_IN_SCENE) return;
  glPushMatrix();
  glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_TEXTURE_BIT);
  TurnByViewAngles();
  glEnableClientState(GL_VERTEX_ARRAY);
  if (e->viewMode == OG_VIEW_COLOURED) {
    // The selection first, at the same depth: it shows blue on the green object.
    glDisable(GL_TEXTURE_2D);
    glEnableClientState(GL_COLOR_ARRAY);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.untexturedAmbient);
    DrawColoured(e->selected);
    DrawColoured(e->object);
    glDisableClientState(GL_COLOR_ARRAY);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
  } else {
    DrawTextured(e->object);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopAttrib();
  glPopMatrix();
}

namespace {

// The triangles that can reach the pick region, by index. Under the pick matrix the region is
// -w to w in clip space; a triangle whose three corners all lie beyond one side of it (widened by
// two pixels across, a little in depth) is never hit, so the selection pass draws the others alone:
// their hit records, and so the pick, are those of the whole pass.
std::vector<GLuint> PickCandidates(const OGEditorArrays& arrays) {
  constexpr double kAcross = 5.0;  // the one-pixel region is 2 units wide; two pixels more each side
  constexpr double kDepthSlack = 1e-5;
  GLdouble p[16], m[16], pm[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  for (int c = 0; c < 4; ++c)  // column-major: pm = p x m
    for (int r = 0; r < 4; ++r)
      pm[c * 4 + r] = p[r] * m[c * 4] + p[4 + r] * m[c * 4 + 1] + p[8 + r] * m[c * 4 + 2] + p[12 + r] * m[c * 4 + 3];
  std::vector<unsigned char> outside(arrays.vertices.size());
  for (size_t i = 0; i < arrays.vertices.size(); ++i) {
    const OGVertex& v = arrays.vertices[i];
    double clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = pm[r] * v.x + pm[4 + r] * v.y + pm[8 + r] * v.z + pm[12 + r];
    const double w = clip[3], across = kAcross * std::abs(w), deep = std::abs(w) * (1 + kDepthSlack) + kDepthSlack;
    outside[i] = static_cast<unsigned char>((clip[0] < -across) | (clip[0] > across) << 1 | (clip[1] < -across) << 2 |
                                            (clip[1] > across) << 3 | (clip[2] < -deep) << 4 | (clip[2] > deep) << 5 |
                                            (w <= 0) << 6);
  }
  std::vector<GLuint> candidates;
  for (size_t i = 0; i < arrays.faces.size(); ++i) {
    const GLuint* v = arrays.faces[i].v;
    // Corners behind the eye (w <= 0) make the side tests unsure: such a triangle is kept.
    const unsigned char a = outside[v[0]], b = outside[v[1]], c = outside[v[2]];
    if (((a | b | c) & 0x40) || !(a & b & c)) candidates.push_back(static_cast<GLuint>(i));
  }
  return candidates;
}

}  // namespace

int OGPickEditedTriangle(OGObjectEditor* editor, int x, int y, int* index, bool narrowed) {
  if (!g_og.context || !g_og.surfaceDC || editor->object.faces.empty()) return 0;
  int px = 0, py = 0;
  OGSurfacePoint(x, y, &px, &py);
  const OGEditorArrays& arrays = editor->object;
  std::optional<std::vector<GLuint>> candidates;  // found once the pass's matrices are in place
  // A dense mesh can hit more triangles than the buffer holds: the pick repeats with a larger one.
  GLuint name = 0;
  const int hit = OGSelectNearest(px, py, [&](const GLint*) {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glInitNames();
    glPushName(0);
    OGApplyCamera();
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    TurnByViewAngles();
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), OGVertexPositions(arrays.vertices.data()));
    if (!narrowed) {
      for (size_t i = 0; i < arrays.faces.size(); ++i) {
        glLoadName(static_cast<GLuint>(i));
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, arrays.faces[i].v);
      }
    } else {
      if (!candidates) candidates = PickCandidates(arrays);
      for (GLuint i : *candidates) {
        glLoadName(i);
        glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, arrays.faces[i].v);
      }
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
    glFlush();
  }, &name);
  if (!hit) return 0;
  *index = static_cast<int>(name);
  return 1;
}

int OGPlaceEditedObject(OGObjectEditor* editor) {
  auto light = std::make_unique<CRLight>();
  light->LHInitialise();
  light->LHSetDynamicLight(0);
  editor->model.VBUpdateTrigVertCount();
  int frame = -1, mesh = -1;
  if (!OGAddFrameAndMeshBuilder(g_og.rootFrame, &frame, &mesh, 0, 0, 0)) return 0;
  editor->copyFrame = frame;
  editor->copyMesh = mesh;
  const int filled = OGAddBuilderToNode(mesh, &editor->model, light.get(), 0.0f);
  const D3DVECTOR xAxis{1, 0, 0}, yAxis{0, 1, 0}, zAxis{0, 0, 1};
  D3DVECTOR direction{0, 0, 1}, up{0, 1, 0};
  for (D3DVECTOR* v : {&direction, &up}) {
    D3DVECTOR a, b;
    RUVectorRotate(&a, v, &yAxis, static_cast<float>(-g_og.editorAngles[1] / kDegrees));
    RUVectorRotate(&b, &a, &xAxis, static_cast<float>(g_og.editorAngles[0] / kDegrees));
    RUVectorRotate(v, &b, &zAxis, static_cast<float>(-g_og.editorAngles[2] / kDegrees));
  }
  OGSetOrientation(frame, &direction, &up);
  return filled;
}
