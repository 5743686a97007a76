// Finding the frame under a window point: OpenGL's selection pass over the frames' own display
// lists, drawing only the frames whose node can reach the point.
#include <GL/glu.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "ogstate.h"

namespace {

constexpr double kRadians = 3.14159265358979323846 / 180.0;
// The candidates' frustum is this many pixels wide around the picked pixel: two pixels each way
// absorb the difference between OpenGL's float arithmetic and this double one.
constexpr double kWidenedPick = 5.0;

// 4 x 4 matrices by rows, multiplied on the right as OpenGL's matrix operations do.
using Matrix = std::array<std::array<double, 4>, 4>;

Matrix Identity() {
  Matrix m{};
  for (int i = 0; i < 4; ++i) m[i][i] = 1;
  return m;
}

Matrix operator*(const Matrix& a, const Matrix& b) {
  Matrix m{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) m[i][j] += a[i][k] * b[k][j];
  return m;
}

// glRotate about one of the axes 0 (x), 1 (y), 2 (z).
Matrix Turn(double degrees, int axis) {
  Matrix m = Identity();
  const double c = std::cos(degrees * kRadians), s = std::sin(degrees * kRadians);
  const int a = (axis + 1) % 3, b = (axis + 2) % 3;
  m[a][a] = c, m[a][b] = -s;
  m[b][a] = s, m[b][b] = c;
  return m;
}

Matrix Move(double x, double y, double z) {
  Matrix m = Identity();
  m[0][3] = x, m[1][3] = y, m[2][3] = z;
  return m;
}

}  // namespace

OGPickCandidates::OGPickCandidates(double x, double y, const GLint viewport[4]) {
  // The camera's transform as the selection pass applies it.
  Matrix eye = Identity();
  double cameraDistance = 0;
  if (const OGFrame* camera = OGFindFrame(g_og.cameraFrame)) {
    eye = Turn(camera->angleZ, 2) * Turn(camera->angleX, 0) * Turn(camera->angleY, 1) *
          Move(camera->x, -camera->y, -camera->z);
    cameraDistance = std::sqrt(double{camera->x} * camera->x + double{camera->y} * camera->y +
                               double{camera->z} * camera->z);
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) eye_[i][j] = eye[i][j];

  // The pick matrix (as gluPickMatrix makes it, but wider) times the perspective.
  const OGPerspective p = OGCurrentPerspective();
  const double f = 1.0 / std::tan(p.vertical * kRadians / 2);
  Matrix perspective{};
  perspective[0][0] = f / p.aspect;
  perspective[1][1] = f;
  perspective[2][2] = (p.farPlane + p.nearPlane) / (p.nearPlane - p.farPlane);
  perspective[2][3] = 2 * p.farPlane * p.nearPlane / (p.nearPlane - p.farPlane);
  perspective[3][2] = -1;
  Matrix pick = Move((viewport[2] - 2 * (x - viewport[0])) / kWidenedPick,
                     (viewport[3] - 2 * (y - viewport[1])) / kWidenedPick, 0);
  pick[0][0] = viewport[2] / kWidenedPick;
  pick[1][1] = viewport[3] / kWidenedPick;
  const Matrix clip = pick * perspective;

  // Inside the clip volume: -w <= x, y, z <= w, each row of `clip` against its last.
  for (int k = 0; k < 6; ++k) {
    const double sign = k % 2 ? -1 : 1;
    double* plane = planes_[k];
    for (int j = 0; j < 4; ++j) plane[j] = clip[3][j] + sign * clip[k / 2][j];
    const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    for (int j = 0; j < 4; ++j) plane[j] = length > 0 ? plane[j] / length : 0;
  }
  slack_ = 1e-4 + 1e-5 * (cameraDistance + p.farPlane);
}

bool OGPickCandidates::MayHit(const OGFrame& frame) const {
  const OGMeshNode* node = frame.node;
  if (!node || node->pickReach < 0) return false;
  const double world[4] = {-frame.x, frame.y, frame.z, 1};
  double at[3];
  for (int i = 0; i < 3; ++i)
    at[i] = eye_[i][0] * world[0] + eye_[i][1] * world[1] + eye_[i][2] * world[2] + eye_[i][3];
  const double place = std::sqrt(double{frame.x} * frame.x + double{frame.y} * frame.y +
                                 double{frame.z} * frame.z);
  const double reach = node->pickReach * (1 + 1e-5) + slack_ + 1e-5 * place;
  for (const auto& plane : planes_)
    if (plane[0] * at[0] + plane[1] * at[1] + plane[2] * at[2] + plane[3] < -reach) return false;
  return true;
}

namespace {

// Selection buffers, in words: the first size, doubled on each overflow up to the largest.
constexpr GLsizei kFirstSelectionSize = 128;
constexpr GLsizei kLargestSelectionSize = 1 << 24;
// A frame's pick list loads one name, so a frame leaves at most one hit record of this many words.
constexpr size_t kFrameRecordWords = 4;

// The nearest of a pass's `hits` records in `buffer` (of `size` words); false when there is none.
bool NearestHit(const GLuint* buffer, GLsizei size, GLint hits, GLuint* name) {
  GLuint best = 0xFFFFFFFFu;
  const GLuint* record = buffer;
  for (GLint i = 0; i < hits; ++i) {
    const GLuint names = record[0];
    if (record + 3 + names > buffer + size) break;
    if (names > 0 && record[1] < best) {
      best = record[1];
      *name = record[2 + names];
    }
    record += 3 + names;
  }
  return best != 0xFFFFFFFFu;
}

}  // namespace

int OGSelectNearest(int x, int y, const std::function<void(const GLint* viewport)>& pass, GLuint* name,
                    size_t words) {
  const auto first = static_cast<GLsizei>(
      std::clamp<size_t>(words, kFirstSelectionSize, kLargestSelectionSize));
  for (GLsizei size = first; size <= kLargestSelectionSize; size *= 2) {
    const std::unique_ptr<GLuint[]> buffer(new GLuint[size]);
    glSelectBuffer(size, buffer.get());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    gluPickMatrix(x, y, 1.0, 1.0, viewport);
    OGApplyPerspective();
    glPushAttrib(GL_ENABLE_BIT);
    pass(viewport);
    glPopAttrib();
    const int checked = OGCheckGLError();
    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    if (!checked) return 0;
    if (hits < 0) continue;  // overflowed
    return NearestHit(buffer.get(), size, hits, name) ? 1 : 0;
  }
  return 0;
}

void OGSurfacePoint(int x, int y, int* px, int* py) {
  // The surface is copied to the window one to one, or stretched to it: the point is scaled by
  // the surface's size, which is the render size unless the window cut it.
  const int right = g_og.windowRect.right > 0 ? g_og.windowRect.right : 1;
  const int bottom = g_og.windowRect.bottom > 0 ? g_og.windowRect.bottom : 1;
  *px = static_cast<int>(static_cast<long long>(x) * g_og.surfaceWidth / right);
  *py = g_og.surfaceHeight -
        static_cast<int>(static_cast<long long>(y) * g_og.surfaceHeight / bottom);
}

int OGPickFrame(int x, int y, int* frameId, bool narrowed) {
  if (!g_og.context || !g_og.surfaceDC) return 0;
  int px = 0, py = 0;
  OGSurfacePoint(x, y, &px, &py);
  GLuint name = 0;
  const bool hit = OGSelectNearest(px, py, [&](const GLint* viewport) {
    if (narrowed) {
      const OGPickCandidates candidates(px, py, viewport);
      OGDrawSelectionPass(&candidates);
    } else {
      OGDrawSelectionPass();
    }
  }, &name, kFrameRecordWords * (g_og.frames.size() + 1));
  if (!hit) return 0;
  for (const auto& f : g_og.frames) {
    if (f->node && f->node->holder && f->node->holder->get() == name) {
      if (frameId) *frameId = f->id;
      return 1;
    }
  }
  return 0;
}

int OGGetFirstFrameFromXY(int x, int y, int* frameId) { return OGPickFrame(x, y, frameId, true); }

int OGPrepareSelection() {
  if (!g_og.context) return 0;
  OGMeshNode triangle;
  if (!OGAllocateNode(&triangle, 3, 1, 1)) return 0;
  triangle.vertices[1].x = triangle.vertices[2].y = 1;
  triangle.faces[0] = {{0, 1, 2}};
  triangle.groups[0].triangleCount = 1;
  OGDisplayList list = OGDisplayList::Generate();
  if (!list) return 0;
  OGCompileNodeList(&triangle, list.get());
  GLuint name = 0;
  OGSelectNearest(0, 0, [&](const GLint*) { OGDrawSelectionPass(nullptr, list.get()); }, &name);
  return 1;
}
