// Extruded shapes as the world engine and the drivers build them when a world loads: a 64-point
// seed (a cog-wheel outline, not convex) with 32 extrusion steps.
#include <benchmark/benchmark.h>

#include <cmath>

#include "corekit/vgen.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Teeth: every other pair of points lies further out.
void AddCogSeed(CRVGen* shape, int points) {
  for (int i = 0; i < points; ++i) {
    const double a = 2 * kPi * i / points, r = (i / 2) % 2 ? 8.0 : 10.0;
    D3DVECTOR p = {static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), 0};
    shape->RVAddSeedVertex(&p);
  }
}

// 32 steps: extrusions with a slow twist and a hinge now and then.
void AddSteps(CRVGen* shape) {
  const D3DVECTOR axis = {0, 0, 1};
  for (int i = 0; i < 32; ++i) {
    if (i % 8 == 7) {
      shape->RVAddInstruction(RVI_HINGE_TOP, &axis, 0.1f);
    } else if (i % 2) {
      shape->RVAddInstruction(RVI_ROTATE, &axis, 0.05f);
    } else {
      shape->RVAddInstruction(RVI_EXTRUDE, &axis, 1.5f);
    }
  }
}

// Generation and footprints of a tessellated shape: planes, normals, side faces, end caps.
void BM_GenerateShape(benchmark::State& state) {
  CRVGen shape;
  shape.RVInitialise();
  shape.RVSetEdgeDetectType(static_cast<int>(state.range(0)));
  AddCogSeed(&shape, 64);
  AddSteps(&shape);
  if (!shape.RVTesselateSeedPlane()) state.SkipWithError("seed did not tessellate");
  for (auto _ : state) {
    int ok = shape.RVGenerate() && shape.RVUpdateVertexDependencies() &&
             GRVCalculateEndPlaneVertexMappings(&shape, 1, 1, 1, 2.0f) &&
             GRVCalculateEndPlaneVertexMappings(&shape, 0, 1, 1, 2.0f);
    if (!ok) state.SkipWithError("generation failed");
    benchmark::DoNotOptimize(shape.genPlanes);
  }
  state.counters["shapes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GenerateShape)->ArgName("edgeType")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Cutting the 64-point seed into triangles, done once per shape before generating.
void BM_TessellateSeed(benchmark::State& state) {
  CRVGen shape;
  shape.RVInitialise();
  AddCogSeed(&shape, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!shape.RVTesselateSeedPlane()) state.SkipWithError("seed did not tessellate");
  }
  state.counters["shapes/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TessellateSeed)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
