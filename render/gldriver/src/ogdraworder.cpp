// The order in which the static display list draws its groups: groups of one texture one after
// another, so that the texture (and with it the rasteriser's fragment state) changes as seldom as
// the scene allows.
//
// With the depth test, the order of two groups matters only where their fragments meet at one
// depth, and that needs surfaces that touch or overlap: two groups whose world boxes meet keep
// the order they have in the pool; the others may swap.
//
// A group need not wait for every earlier group it meets, only for enough of them that the rest
// come before those: when an earlier group's box holds the whole box of a later one, every group
// before it that meets the later one meets it too, and so waits before it. A crowd of copies in
// one place then waits in a chain instead of each copy waiting for all before it. Where boxes
// still meet in crowds that no box holds, the checks stop at a budget and the pool order, which
// keeps every pair, is drawn.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "ogstate.h"

namespace {

// Boxes are widened by this much (and by a millionth of their distance from the origin) so that
// surfaces that touch are seen to meet whatever the rounding.
constexpr double kTouching = 1e-3;
// A box over more cells than this is checked against every other box instead of through cells.
constexpr double kManyCells = 512;
// The checks of box against box that the order may cost: this many per group and a floor.
constexpr uint64_t kChecksPerGroup = 256;
constexpr uint64_t kChecksFloor = uint64_t{1} << 20;

struct Box {
  double lo[3], hi[3];
  bool Meets(const Box& o) const {
    for (int k = 0; k < 3; ++k)
      if (hi[k] < o.lo[k] || o.hi[k] < lo[k]) return false;
    return true;
  }
  // False when either box is not a number.
  bool Holds(const Box& o) const {
    for (int k = 0; k < 3; ++k)
      if (!(lo[k] <= o.lo[k] && o.hi[k] <= hi[k])) return false;
    return true;
  }
};

// The group's triangles in OpenGL's world coordinates: turned by the group's angles, then by the
// frame's, then moved to the frame's place.
Box WorldBox(const OGPool& pool, const OGFaceGroup& g) {
  Box box{{HUGE_VAL, HUGE_VAL, HUGE_VAL}, {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL}};
  if (!g.triangleCount || g.firstTriangle + g.triangleCount > pool.faces.count) return box;
  for (GLuint t = g.firstTriangle; t < g.firstTriangle + g.triangleCount; ++t)
    for (GLuint corner : pool.faces.data[t].v) {
      if (corner >= pool.vertices.count) continue;
      const OGVertex& v = pool.vertices.data[corner];
      double p[3] = {v.x, v.y, v.z};
      OGGroupToWorld(g, p, true);
      for (int k = 0; k < 3; ++k) {
        box.lo[k] = std::min(box.lo[k], p[k]);
        box.hi[k] = std::max(box.hi[k], p[k]);
      }
    }
  if (box.lo[0] > box.hi[0]) return box;
  const double far = std::max({std::fabs(box.lo[0]), std::fabs(box.lo[1]), std::fabs(box.lo[2]),
                               std::fabs(box.hi[0]), std::fabs(box.hi[1]), std::fabs(box.hi[2])});
  const double widen = kTouching + 1e-6 * far;
  for (int k = 0; k < 3; ++k) box.lo[k] -= widen, box.hi[k] += widen;
  return box;
}

// For each group, later groups that must wait for it: enough of those its box meets that each
// group comes after every earlier group it meets (above). Nothing when the budget of checks runs
// out.
std::optional<std::vector<std::vector<GLuint>>> LaterMeeting(const std::vector<Box>& boxes) {
  const size_t n = boxes.size();
  std::vector<std::vector<GLuint>> later(n);
  // Cells as large as the boxes are on average.
  double size = 0;
  size_t drawn = 0;
  for (const Box& b : boxes) {
    const double extent = std::max({b.hi[0] - b.lo[0], b.hi[1] - b.lo[1], b.hi[2] - b.lo[2]});
    if (!std::isfinite(extent)) continue;  // draws nothing, or lies nowhere
    size += extent;
    ++drawn;
  }
  const double cell = drawn ? std::max(size / drawn, kTouching) : 1.0;
  auto index = [cell](double v) { return static_cast<int64_t>(std::floor(v / cell)); };
  auto key = [](int64_t i, int64_t j, int64_t k) {
    return (static_cast<uint64_t>(i) * 73856093u) ^ (static_cast<uint64_t>(j) * 19349663u) ^
           (static_cast<uint64_t>(k) * 83492791u);
  };
  std::unordered_map<uint64_t, std::vector<GLuint>> cells;
  std::vector<GLuint> large;
  std::vector<GLuint> checkedBy(n, UINT32_MAX);  // the group an earlier one was last checked for
  uint64_t budget = kChecksFloor + kChecksPerGroup * n;
  // For the group being placed: the latest earlier group whose box holds its box. Groups before
  // that one need no check (above).
  int64_t holder = -1;
  // Cells are found by a hash, so one cell list can hold the group itself: only earlier groups
  // count. Lists are scanned from their latest group back to the holder.
  auto check = [&](GLuint earlier, GLuint i) {
    if (earlier >= i || checkedBy[earlier] == i) return;
    checkedBy[earlier] = i;
    --budget;
    if (!boxes[earlier].Meets(boxes[i])) return;
    later[earlier].push_back(i);
    if (boxes[earlier].Holds(boxes[i])) holder = std::max<int64_t>(holder, earlier);
  };
  auto scan = [&](const std::vector<GLuint>& list, GLuint i) {
    for (auto j = list.rbegin(); j != list.rend() && static_cast<int64_t>(*j) > holder && budget; ++j)
      check(*j, i);
  };
  for (GLuint i = 0; i < n; ++i) {
    const Box& b = boxes[i];
    if (b.lo[0] > b.hi[0]) continue;  // draws nothing
    holder = -1;
    double count = 1;
    for (int k = 0; k < 3; ++k) count *= std::floor(b.hi[k] / cell) - std::floor(b.lo[k] / cell) + 1;
    if (!(count <= kManyCells)) {  // a box too large for cells, or not finite
      for (GLuint j = i; j-- > 0 && static_cast<int64_t>(j) > holder && budget;)
        if (boxes[j].lo[0] <= boxes[j].hi[0]) check(j, i);
      large.push_back(i);
    } else {
      scan(large, i);
      int64_t from[3], to[3];
      for (int k = 0; k < 3; ++k) from[k] = index(b.lo[k]), to[k] = index(b.hi[k]);
      for (int64_t x = from[0]; x <= to[0]; ++x)
        for (int64_t y = from[1]; y <= to[1]; ++y)
          for (int64_t z = from[2]; z <= to[2]; ++z) {
            std::vector<GLuint>& in = cells[key(x, y, z)];
            scan(in, i);
            in.push_back(i);
          }
    }
    if (!budget) return std::nullopt;
  }
  // A large box was checked only against the boxes before it: the later ones found it in `large`.
  return later;
}

}  // namespace

std::vector<GLuint> OGStaticDrawOrder(const OGPool& pool) {
  const GLuint n = pool.groups.count;
  std::vector<Box> boxes(n);
  for (GLuint i = 0; i < n; ++i) boxes[i] = WorldBox(pool, pool.groups.data[i]);
  const std::optional<std::vector<std::vector<GLuint>>> meeting = LaterMeeting(boxes);
  std::vector<GLuint> order;
  order.reserve(n);
  if (!meeting) {
    for (GLuint i = 0; i < n; ++i) order.push_back(i);
    return order;
  }
  const std::vector<std::vector<GLuint>>& later = *meeting;
  std::vector<GLuint> waiting(n, 0);  // earlier groups, meeting this one, not drawn yet
  for (const auto& list : later)
    for (GLuint i : list) ++waiting[i];

  // Of the groups free to go, the first in the pool, preferring the texture drawn last.
  using Queue = std::priority_queue<GLuint, std::vector<GLuint>, std::greater<>>;
  std::unordered_map<GLuint, Queue> byTexture;
  Queue all;
  auto free = [&](GLuint i) {
    byTexture[pool.groups.data[i].texture].push(i);
    all.push(i);
  };
  for (GLuint i = 0; i < n; ++i)
    if (!waiting[i]) free(i);
  std::vector<char> drawn(n, 0);
  Queue* current = nullptr;
  while (order.size() < n) {
    if (!current || current->empty()) {
      while (drawn[all.top()]) all.pop();
      current = &byTexture[pool.groups.data[all.top()].texture];
    }
    const GLuint i = current->top();
    current->pop();
    drawn[i] = 1;
    order.push_back(i);
    for (GLuint next : later[i])
      if (--waiting[next] == 0) free(next);
  }
  return order;
}
