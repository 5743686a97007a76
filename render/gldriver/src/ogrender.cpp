// One frame: drawn into the off-screen surface, then copied into the host's view, which hands it
// to the host.
#include "ogstate.h"
#include "platform/gl/drawing.h"
#include "platform/gl/rendercontext.h"

namespace pg = platform::gl;

namespace {

void DrawFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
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

int OGRenderScene() {
  if (!g_og.context || !g_og.surfaceDC) return 0;
  if (pg::CurrentRenderContext() != g_og.context &&
      !pg::MakeRenderCurrent(g_og.surfaceDC, g_og.context))
    return 0;
  ++g_og.aviFrameCounter;
  DrawFrame();
  pg::FinishRender(g_og.surfaceDC);
  CopyToWindow();
  return OGCheckGLError();
}
