// AVI recording in this driver: ordinals 40 and 41 over the shared recording code, which
// captures the picture the driver has just shown in its view.
#include "avirec/avirec.h"
#include "ogstate.h"
#include "platform/gl/drawing.h"

namespace pg = platform::gl;

namespace {

int ShownPicture(HDC* dc, int* width, int* height) {
  RECT client;
  if (!g_og.windowDC || !pg::GetViewClientRect(g_og.window, &client)) return 0;
  *dc = g_og.windowDC;
  *width = client.right - client.left;
  *height = client.bottom - client.top;
  return 1;
}

void LinkRecording() {
  AVIDriverLink link;
  link.renderScene = &OGRenderScene;
  link.frameSource = &ShownPicture;
  link.setComment = &OGSetComment;
  AVISetDriverLink(link);
}

}  // namespace

int OGAVIRecording(int on) {
  LinkRecording();
  return AVIRecording(on);
}

int OGSetAVIRecordData(char* film, int frameLimit, int recordWidth, int recordHeight,
                       int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                       int ninth) {
  LinkRecording();
  return AVISetRecordData(film, frameLimit, recordWidth, recordHeight, sourceWidth, sourceHeight,
                          framesPerFile, startFrame, ninth);
}
