// Reading and writing tagged-segment lines: every world, shape and mesh file is made of them.
#include <benchmark/benchmark.h>

#include <string>

#include "corekit/segments.h"

static std::string MakeLine(int segments) {
  std::string line;
  char buf[64];
  int n = 0;
  for (int i = 0; i < segments; ++i) {
    std::string tag = "[T" + std::to_string(i) + "]";
    RUMkFloatSegment(buf, tag.c_str(), i * 0.5f, &n);
    line += buf;
  }
  return line + "\r\n";
}

static void BM_ExtractLastField(benchmark::State& state) {
  const int segments = static_cast<int>(state.range(0));
  std::string line = MakeLine(segments);
  std::string tag = "[T" + std::to_string(segments - 1) + "]";
  char out[261];
  for (auto _ : state) {
    benchmark::DoNotOptimize(RUExtractField(tag.c_str(), line.c_str(), out, 260));
  }
  state.SetItemsProcessed(state.iterations() * segments);
}
BENCHMARK(BM_ExtractLastField)->Arg(8)->Arg(64);

static void BM_WriteFloatSegment(benchmark::State& state) {
  char buf[64];
  int n = 0;
  float v = 0.0f;
  for (auto _ : state) {
    RUMkFloatSegment(buf, "[pos]", v, &n);
    v += 0.25f;
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_WriteFloatSegment);

