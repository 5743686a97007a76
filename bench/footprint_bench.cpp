// Footprint line tests for a point moving about a room: what every moving viewer and item costs
// per nearby outline on every tick. Rooms are regular polygons of 4, 64 and 1,024 edges.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "corekit/footprint.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Room {
  CRFootPrint fp;
  explicit Room(int edges) {
    fp.FPInitialise();
    for (int i = 0; i < edges; ++i) {
      const double a = 2 * kPi * i / edges;
      fp.FPAddVertex(static_cast<float>(10 * std::cos(a)), 0.0f, static_cast<float>(10 * std::sin(a)));
    }
    fp.FPUpdateVertexDependencies();
  }
};

// Positions on a spiral from the middle out through the walls, with the move to the next one,
// so that the tests see inside, near-wall and crossing cases.
struct Path {
  std::vector<D3DVECTOR> pos, move;
  Path() {
    const int n = 256;
    for (int i = 0; i < n; ++i) {
      const double r = 11.0 * i / n, a = i * 0.37;
      pos.push_back({static_cast<float>(r * std::cos(a)), 0.0f, static_cast<float>(r * std::sin(a))});
    }
    for (int i = 0; i < n; ++i) {
      const D3DVECTOR& p = pos[i];
      const D3DVECTOR& q = pos[(i + 1) % n];
      move.push_back({q.x - p.x, 0.0f, q.z - p.z});
    }
  }
};

template <class Test>
void Run(benchmark::State& state, Test test) {
  Room room(static_cast<int>(state.range(0)));
  const Path path;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(test(room.fp, path.pos[i], path.move[i]));
    i = (i + 1) % path.pos.size();
  }
  state.SetItemsProcessed(state.iterations());  // tests per second
}

void BM_BoundaryCrossedWithMargin(benchmark::State& state) {
  Run(state, [](CRFootPrint& fp, const D3DVECTOR& p, const D3DVECTOR& m) {
    return fp.FPIsBoundaryCrossed(&p, &m);
  });
}

void BM_BoundaryCrossedNoMargin(benchmark::State& state) {
  Run(state, [](CRFootPrint& fp, const D3DVECTOR& p, const D3DVECTOR& m) {
    return fp.FPIsBoundaryCrossedNoMargin(&p, &m);
  });
}

void BM_PointInside(benchmark::State& state) {
  Run(state, [](CRFootPrint& fp, const D3DVECTOR& p, const D3DVECTOR&) {
    return fp.FPIsPointInside(&p);
  });
}

void BM_CrossingBox(benchmark::State& state) {
  Run(state, [](CRFootPrint& fp, const D3DVECTOR& p, const D3DVECTOR& m) {
    const D3DVECTOR end = {p.x + m.x, p.y, p.z + m.z};
    D3DRMBOX box;
    return fp.FPBoxBoundaryCrossingExclusive(&p, &end, &box);
  });
}

}  // namespace

BENCHMARK(BM_BoundaryCrossedWithMargin)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(BM_BoundaryCrossedNoMargin)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(BM_PointInside)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK(BM_CrossingBox)->Arg(4)->Arg(64)->Arg(1024);
BENCHMARK_MAIN();
