// AVI recording in this driver: ordinals 40 and 41 over the shared recording code, which
// captures the picture the driver has just shown in its view.
#include "avirec/avirec.h"
#include "dxstate.h"
#include "platform/gl/drawing.h"

namespace pg = platform::gl;

namespace {

// The view's device context, taken once for the captures and given back at ordinal 2.
HWND g_capturedView = nullptr;
HDC g_viewDC = nullptr;

int ShownPicture(HDC* dc, int* width, int* height) {
  RECT client;
  if (!g_rw.window || !pg::GetViewClientRect(g_rw.window, &client)) return 0;
  if (g_capturedView != g_rw.window) {
    RWReleaseCaptureView();
    g_viewDC = pg::GetViewDC(g_rw.window);
    g_capturedView = g_viewDC ? g_rw.window : nullptr;
  }
  if (!g_viewDC) return 0;
  *dc = g_viewDC;
  *width = client.right - client.left;
  *height = client.bottom - client.top;
  return 1;
}

void LinkRecording() {
  AVIDriverLink link;
  link.renderScene = &RWRenderScene;
  link.frameSource = &ShownPicture;
  link.setComment = [](const char* text) { RWSetComment(text); };
  AVISetDriverLink(link);
}

}  // namespace

void RWReleaseCaptureView() {
  if (g_viewDC) pg::ReleaseViewDC(g_capturedView, g_viewDC);
  g_viewDC = nullptr;
  g_capturedView = nullptr;
}

int RWAVIRecording(int on) {
  LinkRecording();
  return AVIRecording(on);
}

int RWSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                       int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                       int ninth) {
  LinkRecording();
  return AVISetRecordData(film, frameLimit, recordWidth, recordHeight, sourceWidth, sourceHeight,
                          framesPerFile, startFrame, ninth);
}
