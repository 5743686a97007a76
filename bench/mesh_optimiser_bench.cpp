// The mesh optimiser side by side with meshoptimizer's simplifier on the same meshes: a sphere of
// 131,072 triangles and real models (Debian's assimp-testmodels) converted to RAV files here.
// Each run reports triangles per second (of the input) and, in its counters, the triangles left
// and the geometric error of the result: how far the original vertices lie from the reduced
// surface, as a fraction of the mesh's box diagonal (mean and largest). meshoptimizer is given
// the triangle count our optimiser reached, so that both errors are for similar counts. The
// meshoptimizer rows print our time over meshoptimizer's (processor time of the runs alone) beside
// the goal of 1, the ratio of the mean errors, and the count ours reached.
//
// Those runs repeat the reduction in one process, so that the memory each side takes is already
// there from the run before. The FreshProcess rows time a single reduction of each side in a
// process of its own (bench_mesh_reduce_once, started for each run), as the polygon-reduction
// tool makes it: there every page the reduction writes is new to the process. The meshes all go
// through a RAV file, which the fresh processes load.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "corekit/ravbuilder.h"
#include "median.h"
#include "meshbench.h"
#include "pipedchild.h"
#include "ravshapes.h"
#include "scratchfolder.h"

namespace {

void AddIndexed(CRAVBuilder& mesh, const Indexed& m) {
  auto at = [&](unsigned i) { return D3DVECTOR{m.xyz[3 * i], m.xyz[3 * i + 1], m.xyz[3 * i + 2]}; };
  for (size_t i = 0; i + 2 < m.tri.size(); i += 3) {
    const unsigned a = m.tri[i], b = m.tri[i + 1], c = m.tri[i + 2];
    AddFace(mesh, at(a), at(b), at(c), static_cast<int32_t>(a), static_cast<int32_t>(b),
            static_cast<int32_t>(c));
  }
}

void CopyMesh(CRAVBuilder& from, CRAVBuilder& to) {
  to.VBInitialise();
  for (CRAVBaseTriangle* t : Walk(from)) to.VBAddCopyTriangle(t);
}

// ---------------------------------------------------------------------------- model conversion

// OFF: "OFF", counts, vertices, then faces as a count and indexes (fanned into triangles).
bool ReadOFF(const std::string& path, Indexed* m) {
  std::ifstream in(path);
  std::string magic;
  size_t nv = 0, nf = 0, ne = 0;
  if (!(in >> magic >> nv >> nf >> ne) || magic != "OFF") return false;
  m->xyz.resize(3 * nv);
  for (float& f : m->xyz)
    if (!(in >> f)) return false;
  for (size_t i = 0; i < nf; ++i) {
    size_t n = 0;
    if (!(in >> n) || n < 3) return false;
    std::vector<unsigned> poly(n);
    for (unsigned& v : poly)
      if (!(in >> v) || v >= nv) return false;
    for (size_t k = 1; k + 1 < n; ++k) m->tri.insert(m->tri.end(), {poly[0], poly[k], poly[k + 1]});
  }
  return true;
}

// OBJ: "v x y z" and "f a b c ..." lines (a face corner may read "a/t/n"; negative counts back).
bool ReadOBJ(const std::string& path, Indexed* m) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "v") {
      float x = 0, y = 0, z = 0;
      s >> x >> y >> z;
      m->xyz.insert(m->xyz.end(), {x, y, z});
    } else if (kind == "f") {
      std::vector<unsigned> poly;
      std::string corner;
      const long nv = static_cast<long>(m->xyz.size() / 3);
      while (s >> corner) {
        long v = std::atol(corner.c_str());
        v = v < 0 ? nv + v : v - 1;
        if (v < 0 || v >= nv) return false;
        poly.push_back(static_cast<unsigned>(v));
      }
      for (size_t k = 1; k + 1 < poly.size(); ++k)
        m->tri.insert(m->tri.end(), {poly[0], poly[k], poly[k + 1]});
    }
  }
  return !m->tri.empty();
}

// Stores a mesh as a RAV file and loads it back, as the converters hand meshes over. The file
// stays for the fresh-process runs to load.
bool StoreAndLoad(CRAVBuilder& built, const std::string& file, CRAVBuilder* mesh) {
  std::vector<char> name(file.begin(), file.end());
  name.push_back('\0');
  mesh->VBInitialise();
  return built.VBStore2RAVFile(name.data()) && mesh->VBLoadFrom3DFile(name.data());
}

bool LoadModelAsRAV(const std::string& path, const std::string& file, CRAVBuilder* mesh) {
  Indexed m;
  const bool ok = path.ends_with(".off") ? ReadOFF(path, &m) : ReadOBJ(path, &m);
  if (!ok) return false;
  CRAVBuilder built;
  built.VBInitialise();
  AddIndexed(built, m);
  return StoreAndLoad(built, file, mesh);
}

// ----------------------------------------------------------------------------- geometric error

struct Vec {
  double x, y, z;
  Vec operator-(const Vec& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec operator+(const Vec& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec operator*(double f) const { return {x * f, y * f, z * f}; }
  double Dot(const Vec& o) const { return x * o.x + y * o.y + z * o.z; }
};

// Squared distance from p to the triangle abc.
double PointTriangle(const Vec& p, const Vec& a, const Vec& b, const Vec& c) {
  const Vec ab = b - a, ac = c - a, ap = p - a;
  const double d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  if (d1 <= 0 && d2 <= 0) return ap.Dot(ap);
  const Vec bp = p - b;
  const double d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0 && d4 <= d3) return bp.Dot(bp);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) {
    const Vec q = a + ab * (d1 / (d1 - d3)) - p;
    return q.Dot(q);
  }
  const Vec cp = p - c;
  const double d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0 && d5 <= d6) return cp.Dot(cp);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) {
    const Vec q = a + ac * (d2 / (d2 - d6)) - p;
    return q.Dot(q);
  }
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) {
    const Vec q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))) - p;
    return q.Dot(q);
  }
  const double denom = 1 / (va + vb + vc);
  const Vec q = a + ab * (vb * denom) + ac * (vc * denom) - p;
  return q.Dot(q);
}

// Distances from every original vertex to the reduced surface, found through a grid of cells
// that lists the triangles whose box meets each cell.
struct Error {
  double mean = 0, max = 0;
};

Error SurfaceError(const Indexed& original, const std::vector<Vec>& reduced) {
  Vec lo = {1e30, 1e30, 1e30}, hi = {-1e30, -1e30, -1e30};
  for (size_t i = 0; i + 2 < original.xyz.size(); i += 3) {
    const Vec p = {original.xyz[i], original.xyz[i + 1], original.xyz[i + 2]};
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  const Vec span = hi - lo;
  const double diagonal = std::sqrt(span.Dot(span));
  const int n = std::max(1, static_cast<int>(std::cbrt(reduced.size() / 3.0)));
  const double cell = diagonal / n + 1e-12;
  auto key = [&](int i, int j, int k) { return (static_cast<long>(i) * 4096 + j) * 4096 + k; };
  auto index = [&](double v, double origin) { return static_cast<int>((v - origin) / cell); };
  std::unordered_map<long, std::vector<size_t>> grid;
  for (size_t t = 0; t + 2 < reduced.size(); t += 3) {
    const Vec &a = reduced[t], &b = reduced[t + 1], &c = reduced[t + 2];
    const int i0 = index(std::min({a.x, b.x, c.x}), lo.x), i1 = index(std::max({a.x, b.x, c.x}), lo.x);
    const int j0 = index(std::min({a.y, b.y, c.y}), lo.y), j1 = index(std::max({a.y, b.y, c.y}), lo.y);
    const int k0 = index(std::min({a.z, b.z, c.z}), lo.z), k1 = index(std::max({a.z, b.z, c.z}), lo.z);
    for (int i = i0; i <= i1; ++i)
      for (int j = j0; j <= j1; ++j)
        for (int k = k0; k <= k1; ++k) grid[key(i, j, k)].push_back(t);
  }
  Error e;
  const size_t count = original.xyz.size() / 3;
  for (size_t v = 0; v < count; ++v) {
    const Vec p = {original.xyz[3 * v], original.xyz[3 * v + 1], original.xyz[3 * v + 2]};
    const int pi = index(p.x, lo.x), pj = index(p.y, lo.y), pk = index(p.z, lo.z);
    double best = 1e300;
    // Rings of cells outward until no nearer triangle can lie further out.
    for (int r = 0; r <= 2 * n + 2; ++r) {
      for (int i = pi - r; i <= pi + r; ++i)
        for (int j = pj - r; j <= pj + r; ++j)
          for (int k = pk - r; k <= pk + r; ++k) {
            if (std::max({std::abs(i - pi), std::abs(j - pj), std::abs(k - pk)}) != r) continue;
            auto it = grid.find(key(i, j, k));
            if (it == grid.end()) continue;
            for (size_t t : it->second)
              best = std::min(best, PointTriangle(p, reduced[t], reduced[t + 1], reduced[t + 2]));
          }
      if (best <= (r * cell) * (r * cell)) break;
    }
    const double d = std::sqrt(best) / diagonal;
    e.mean += d;
    e.max = std::max(e.max, d);
  }
  e.mean /= static_cast<double>(count);
  return e;
}

// ---------------------------------------------------------------------------------- benchmarks

struct Case {
  std::string name;
  CRAVBuilder mesh;
  Indexed indexed;
  size_t reducedTriangles = 0;  // what our optimiser reached, for meshoptimizer's target
  double seconds = 0;           // our optimiser's processor time a run
  double errorMean = 0;         // and the mean error of its result
  std::string ravPath;          // the mesh as a RAV file, for the fresh-process runs
};

// The goal: our optimiser takes at most meshoptimizer's time on the same mesh.
constexpr double kGoalRatio = 1.0;

void Report(benchmark::State& state, size_t in, size_t out, const Error& e) {
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in));
  state.counters["triangles_in"] = static_cast<double>(in);
  state.counters["triangles_out"] = static_cast<double>(out);
  state.counters["error_mean"] = e.mean;
  state.counters["error_max"] = e.max;
}

void RunTalvo(benchmark::State& state, Case* c) {
  const size_t in = c->indexed.tri.size() / 3;
  CRAVBuilder work;
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CopyMesh(c->mesh, work);
    state.ResumeTiming();
    const double start = ThreadSeconds();
    if (!work.VBRunOptimise()) state.SkipWithError("the optimiser failed");
    seconds += ThreadSeconds() - start;
  }
  c->seconds = seconds / static_cast<double>(state.iterations());
  std::vector<Vec> reduced;
  for (CRAVBaseTriangle* t : Walk(work))
    for (const D3DVECTOR& v : t->vertex) reduced.push_back({v.x, v.y, v.z});
  c->reducedTriangles = reduced.size() / 3;
  const Error error = SurfaceError(c->indexed, reduced);
  c->errorMean = error.mean;
  Report(state, in, c->reducedTriangles, error);
  state.counters["mesh_fingerprint"] = Fingerprint(work);
}

void RunMeshoptimizer(benchmark::State& state, Case* c) {
  const Indexed& m = c->indexed;
  const size_t in = m.tri.size() / 3;
  const size_t target = 3 * (c->reducedTriangles ? c->reducedTriangles : in / 2);
  std::vector<unsigned> out(m.tri.size());
  size_t got = 0;
  double seconds = 0;
  for (auto _ : state) {
    const double start = ThreadSeconds();
    got = meshopt_simplify(out.data(), m.tri.data(), m.tri.size(), m.xyz.data(), m.xyz.size() / 3,
                           3 * sizeof(float), target, 1.0f, 0, nullptr);
    seconds += ThreadSeconds() - start;
    benchmark::DoNotOptimize(out.data());
  }
  seconds /= static_cast<double>(state.iterations());
  std::vector<Vec> reduced;
  for (size_t i = 0; i < got; ++i)
    reduced.push_back({m.xyz[3 * out[i]], m.xyz[3 * out[i] + 1], m.xyz[3 * out[i] + 2]});
  const Error error = SurfaceError(m, reduced);
  Report(state, in, got / 3, error);
  // Beside the run of ours on the same mesh (registered just before): the time over meshoptimizer's
  // and the goal, the mean errors' ratio, and the count ours reached (meshoptimizer may stop short
  // of its target, or take no more than its target allows).
  if (c->seconds > 0 && seconds > 0) {
    state.counters["talvo_over_meshopt"] = c->seconds / seconds;
    state.counters["goal"] = kGoalRatio;
  }
  if (error.mean > 0) state.counters["error_mean_over_meshopt"] = c->errorMean / error.mean;
  state.counters["talvo_triangles_out"] = static_cast<double>(c->reducedTriangles);
}

// ------------------------------------------------------------------------- in a fresh process

// What one run of the one-reduction program printed.
struct Once {
  double cpu = 0, wall = 0;  // seconds of the reduction alone
  size_t left = 0;
  uint32_t fingerprint = 0;
  long faults = 0;  // the page faults it took (a huge page is one)
};

// Starts the one-reduction program on the case's RAV file, waits for it and reads its line.
bool ReduceOnce(const std::vector<std::string>& args, Once* once) {
  PipedChild child(args, STDOUT_FILENO);
  if (!child.Started()) return false;
  const std::string line = child.ReadAll();
  const int status = child.Wait();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  return std::sscanf(line.c_str(), "%lf %lf %zu %u %ld", &once->cpu, &once->wall, &once->left,
                     &once->fingerprint, &once->faults) == 5;
}

// Pairs of fresh processes a row starts, ours and meshoptimizer's, for the medians.
constexpr int kFreshPairs = 15;

// Each iteration starts two processes that load the case's RAV file and reduce it once, ours and
// meshoptimizer's (which goes first alternates), and times the reduction alone inside each: its
// processor time, as in the runs above, but in a process whose memory nothing has touched before.
// The iteration's time is ours; the counters give each side's median (of time and page faults) and
// the median of the pairs' ratios, which keeps the ratio sound when the machine's speed drifts
// between pairs.
void RunFresh(benchmark::State& state, Case* c) {
  std::vector<double> ours, theirs, ratios, oursWall, theirsWall, oursFaults, theirsFaults;
  Once talvo, meshopt;
  for (auto _ : state) {
    const bool talvoFirst = ours.size() % 2 == 0;
    const auto runTalvo = [&] { return ReduceOnce({TALVO_REDUCE_ONCE, "talvo", c->ravPath}, &talvo); };
    // meshoptimizer is given the count ours reached, as above.
    const auto runMeshopt = [&] {
      return ReduceOnce({TALVO_REDUCE_ONCE, "meshoptimizer", c->ravPath, std::to_string(talvo.left)},
                        &meshopt);
    };
    // Ours goes first in the first pair, so that meshoptimizer's target is known from then on.
    const bool ok = talvoFirst ? runTalvo() && runMeshopt() : runMeshopt() && runTalvo();
    if (!ok || talvo.cpu <= 0 || meshopt.cpu <= 0) {
      state.SkipWithError("the one-reduction program failed");
      return;
    }
    state.SetIterationTime(talvo.cpu);
    ours.push_back(talvo.cpu);
    theirs.push_back(meshopt.cpu);
    oursWall.push_back(talvo.wall);
    theirsWall.push_back(meshopt.wall);
    oursFaults.push_back(static_cast<double>(talvo.faults));
    theirsFaults.push_back(static_cast<double>(meshopt.faults));
    ratios.push_back(talvo.cpu / meshopt.cpu);
  }
  state.counters["talvo_ms"] = 1e3 * Median(ours);
  state.counters["meshopt_ms"] = 1e3 * Median(theirs);
  state.counters["talvo_wall_ms"] = 1e3 * Median(oursWall);
  state.counters["meshopt_wall_ms"] = 1e3 * Median(theirsWall);
  state.counters["talvo_page_faults"] = Median(oursFaults);
  state.counters["meshopt_page_faults"] = Median(theirsFaults);
  state.counters["talvo_over_meshopt"] = Median(ratios);
  state.counters["goal"] = kGoalRatio;
  state.counters["triangles_out"] = static_cast<double>(talvo.left);
  state.counters["meshopt_triangles_out"] = static_cast<double>(meshopt.left);
  state.counters["mesh_fingerprint"] = talvo.fingerprint;
}

}  // namespace

int main(int argc, char** argv) {
  // The meshes as RAV files, which the runs here and the one-reduction program load.
  const auto dir = systest::MakeScratchFolder("talvo_bench");
  const auto ravFile = [&dir](const std::string& name) { return (dir / (name + ".rav")).string(); };
  std::vector<Case*> cases;
  auto* sphere = new Case;
  sphere->name = "sphere131k";
  sphere->ravPath = ravFile(sphere->name);
  {
    CRAVBuilder built;
    built.VBInitialise();
    AddSphere(built, 257, 256, 1.0f);
    if (!StoreAndLoad(built, sphere->ravPath, &sphere->mesh)) {
      std::fprintf(stderr, "cannot store or load %s\n", sphere->ravPath.c_str());
      std::filesystem::remove_all(dir);
      return 1;
    }
  }
  sphere->indexed = FromRAV(sphere->mesh);
  cases.push_back(sphere);
  // Models that are missing (the test-model package is not installed) are left out.
  const std::string models = TALVO_ASSIMP_MODELS;
  for (const char* file : {"OFF/Wuson.off", "OBJ/spider.obj"}) {
    auto* c = new Case;
    c->name = std::filesystem::path(file).stem().string();
    c->ravPath = ravFile(c->name);
    if (!LoadModelAsRAV(models + "/" + file, c->ravPath, &c->mesh)) {
      std::fprintf(stderr, "skipping %s: not found or not readable\n", file);
      delete c;
      continue;
    }
    c->indexed = FromRAV(c->mesh);
    cases.push_back(c);
  }
  for (Case* c : cases) {
    benchmark::RegisterBenchmark(("Talvo/" + c->name).c_str(), RunTalvo, c)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("meshoptimizer/" + c->name).c_str(), RunMeshoptimizer, c)
        ->Unit(benchmark::kMillisecond);
  }
  // A fixed number of pairs: a process loads its mesh for a fraction of a second to seconds, and a
  // count set by the reductions' time alone would take minutes. CTest's brief run takes one.
  const int pairs = std::getenv("TALVO_BENCH_SMOKE") ? 1 : kFreshPairs;
  for (Case* c : cases) {
    benchmark::RegisterBenchmark(("FreshProcess/" + c->name).c_str(), RunFresh, c)
        ->UseManualTime()
        ->Iterations(pairs)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(dir);
  for (Case* c : cases) delete c;
  return 0;
}
