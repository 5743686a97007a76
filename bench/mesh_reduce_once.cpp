// One reduction in a process of its own, as the polygon-reduction tool makes it: loads a RAV file,
// reduces it once with our optimiser or with meshoptimizer's simplifier, prints what that took and
// exits. The mesh optimiser benchmark starts it afresh for each of its fresh-process runs.
//
//   bench_mesh_reduce_once talvo|meshoptimizer FILE.rav [TRIANGLES]
//
// TRIANGLES is meshoptimizer's target (half the input's without it). Prints one line: the
// reduction's processor time and wall time in seconds, the triangles left, for ours the
// fingerprint of the result (0 for meshoptimizer's), and the page faults the reduction took.
#include <meshoptimizer.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "corekit/ravbuilder.h"
#include "meshbench.h"

namespace {

// The page faults the calling thread has taken so far.
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (std::strcmp(argv[1], "talvo") != 0 && std::strcmp(argv[1], "meshoptimizer") != 0)) {
    std::fprintf(stderr, "usage: %s talvo|meshoptimizer FILE.rav [TRIANGLES]\n", argv[0]);
    return 2;
  }
  CRAVBuilder mesh;
  mesh.VBInitialise();
  if (!mesh.VBLoadFrom3DFile(argv[2])) {
    std::fprintf(stderr, "%s: cannot load %s\n", argv[0], argv[2]);
    return 1;
  }
  double cpu = 0, wall = 0;
  long faults = PageFaults();
  size_t left = 0;
  uint32_t fingerprint = 0;
  if (std::strcmp(argv[1], "talvo") == 0) {
    const double cpuStart = ThreadSeconds(), wallStart = WallSeconds();
    const int ok = mesh.VBRunOptimise();
    cpu = ThreadSeconds() - cpuStart;
    wall = WallSeconds() - wallStart;
    faults = PageFaults() - faults;
    if (!ok) {
      std::fprintf(stderr, "%s: the optimiser failed\n", argv[0]);
      return 1;
    }
    left = Walk(mesh).size();
    fingerprint = Fingerprint(mesh);
  } else {
    const Indexed m = FromRAV(mesh);
    const size_t in = m.tri.size() / 3;
    const size_t target = 3 * (argc > 3 ? std::strtoul(argv[3], nullptr, 10) : in / 2);
    // The result's room is made (and zeroed) before, as meshoptimizer's own examples make it.
    std::vector<unsigned> out(m.tri.size());
    faults = PageFaults();
    const double cpuStart = ThreadSeconds(), wallStart = WallSeconds();
    const size_t got = meshopt_simplify(out.data(), m.tri.data(), m.tri.size(), m.xyz.data(),
                                        m.xyz.size() / 3, 3 * sizeof(float), target, 1.0f, 0, nullptr);
    cpu = ThreadSeconds() - cpuStart;
    wall = WallSeconds() - wallStart;
    faults = PageFaults() - faults;
    left = got / 3;
  }
  std::printf("%.9f %.9f %zu %u %ld\n", cpu, wall, left, fingerprint, faults);
  return 0;
}
