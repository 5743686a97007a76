// One frame: drawn into the off-screen surface, then copied into the host's view, which hands it
// to the host. Also the selection pass that picking draws.

#include "avirec/avirec.h"
#include "ogeditor.h"
#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "platform/gl/rendercontext.h"

namespace pg = platform::gl;

namespace {

}  // namespace

void OGApplyCamera() {
  const OGFrame* camera = OGFindFrame(g_og.cameraFrame);
  if (!camera) return;
  glRotatef(camera->angleZ, 0, 0, 1);
  glRotatef(camera->angleX, 1, 0, 0);
  glRotatef(camera->angleY, 0, 1, 0);
  glTranslatef(camera->x, -camera->y, -camera->z);
}

namespace {

void DrawSky() {
  const OGFrame* camera = OGFindFrame(g_og.cameraFrame);
  glPushMatrix();
  if (camera) glTranslatef(-camera->x, camera->y, camera->z);
  GLint mode = GL_MODULATE;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  if (g_og.skyFromArrays) {
    OGDrawPoolGroups(g_og.pools[OG_KIND_SKY], false);
  } else {
    glCallList(g_og.skyList.get());
  }
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
  glPopMatrix();
}

void DrawDynamicPool() {
  const OGPool& pool = OGFreshPool(OG_KIND_DYNAMIC);
  if (!pool.groups.count) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  const OGVertex* vertices = pool.vertices.data.get();
  glVertexPointer(3, GL_FLOAT, sizeof(OGVertex), OGVertexPositions(vertices));
  glTexCoordPointer(2, GL_FLOAT, sizeof(OGVertex), OGVertexTexCoords(vertices));
  glColorPointer(3, GL_UNSIGNED_BYTE, sizeof(OGVertex), OGVertexColours(vertices));
  for (GLuint i = 0; i < pool.groups.count; ++i) {
    const OGFaceGroup& g = pool.groups.data[i];
    OGEnterGroup(g);
    if (g_og.lighting && g.replace) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    if (g.alphaTest) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.0f);
    }
    if (g.texture) {
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisableClientState(GL_COLOR_ARRAY);
      glBindTexture(GL_TEXTURE_2D, g.texture);
    } else {
      glBindTexture(GL_TEXTURE_2D, 0);
      glEnableClientState(GL_COLOR_ARRAY);
      glColorMaterial(GL_FRONT, GL_DIFFUSE);
      glEnable(GL_COLOR_MATERIAL);
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.untexturedAmbient);
    }
    if (g.triangleCount && g.firstTriangle + g.triangleCount <= pool.faces.count)
      glDrawElements(GL_TRIANGLES, 3 * g.triangleCount, GL_UNSIGNED_INT,
                     pool.faces.data[g.firstTriangle].v);
    glColor3f(0, 0, 0);
    glDisable(GL_COLOR_MATERIAL);
    glDisableClientState(GL_COLOR_ARRAY);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, g_og.materialDiffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, g_og.materialAmbient);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glDisable(GL_ALPHA_TEST);
    if (g_og.lighting && g.replace) glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    OGLeaveGroup(g);
  }
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void DrawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  OGApplyCamera();
  if (g_og.lighting) OGSetUpLights();
  if (g_og.skyList && !g_og.mapView) DrawSky();
  if (g_og.staticListStale || (g_og.lighting && !g_og.staticListLit)) OGCompileStaticList();
  if (g_og.staticList) glCallList(g_og.staticList.get());
  DrawDynamicPool();
  OGDrawEditedObject();
  glPopMatrix();
  glFlush();
  glFinish();
}

// One to one when the window is the surface's size, else stretched to the window.
void CopyToWindow() {
  const RECT& r = g_og.windowRect;
  const int width = r.right - r.left, height = r.bottom - r.top;
  if (r.right == g_og.surfaceWidth && r.bottom == g_og.surfaceHeight) {
    pg::CopyArea(g_og.windowDC, 0, 0, width, height, g_og.surfaceDC, 0, 0);
  } else {
    pg::StretchArea(g_og.windowDC, 0, 0, width, height, g_og.surfaceDC, 0, 0, g_og.surfaceWidth,
                    g_og.surfaceHeight);
  }
}

}  // namespace

void OGDrawSelectionPass(const OGPickCandidates* candidates, GLuint onlyList) {
  // Lists are compiled outside the pass: compiling sets the client arrays' state.
  for (const auto& f : g_og.frames) {
    if (onlyList) break;
    OGMeshNode* node = f->node;
    if (node && node->pickListDue && (!candidates || candidates->MayHit(*f))) OGCompileDueList(node);
  }
  // Selection rasterises nothing and tests no depth: the surface keeps the last frame, which the
  // window shows and a snapshot or the wallpaper copies.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glInitNames();
  glPushName(50);
  OGApplyCamera();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  if (onlyList) glCallList(onlyList);
  for (const auto& f : g_og.frames) {
    if (onlyList) break;
    const OGMeshNode* node = f->node;
    if (!node || !node->holder || !*node->holder) continue;
    if (node->designOnly && !g_og.designMode) continue;
    if (candidates && !candidates->MayHit(*f)) continue;
    glPushMatrix();
    glTranslatef(-f->x, f->y, f->z);
    OGTurn(f->angleY, f->angleX, f->angleZ);
    glCallList(node->holder->get());
    glPopMatrix();
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  glPopMatrix();
  glFlush();
  glFinish();
}

int OGRenderScene() {
  if (!g_og.context || !g_og.surfaceDC) return 0;
  // Nothing changed since the window was last given a frame: it still shows this one. A film
  // being recorded takes a frame every pass.
  const AVIRecordingState& film = AVIState();
  if (!g_og.sceneChanged && !film.recording) return 1;
  if (pg::CurrentRenderContext() != g_og.context &&
      !pg::MakeRenderCurrent(g_og.surfaceDC, g_og.context))
    return 0;
  g_og.sceneChanged = 0;
  AVICountFrame();
  DrawFrame();
  pg::FinishRender(g_og.surfaceDC);
  CopyToWindow();
  const int result = OGCheckGLError();
  // OpenGL prepares its selection pipeline on first use: the first frame of a scene pays for it,
  // not the first click.
  if (!g_og.selectionReady) g_og.selectionReady = OGPrepareSelection();
  // While recording, the picture just shown joins the film.
  return AVICaptureFrame(result);
}
