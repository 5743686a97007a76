// The 3DS and DirectX converters' reading and mesh building against assimp's import of the same
// sample file (Debian's assimp-testmodels) without post-processing, in the same run. After the
// runs a table gives, per file, our time over assimp's (the goal is 0.5 or less), and that of our
// reading alone; the rest is the mesh builder's. The header's load average tells how busy the
// machine was: times are wall-clock, and on a loaded machine every first touch of memory costs.
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corekit/ravbuilder.h"
#include "import3ds_rpc/model3ds.h"
#include "importx_rpc/convertx.h"
#include "importx_rpc/xmodel.h"
#include "rpccommon/reporter.h"
#include "rpccommon/sourcefile.h"

namespace {

const char* const kFiles[] = {
    "3DS/test1.3ds", "3DS/fels.3ds", "3DS/cubes_with_alpha.3DS", "3DS/RotatingCube.3DS",
    "X/test_cube_text.x", "X/test_cube_binary.x", "X/test_cube_compressed.x", "X/anim_test.x",
    "X/BCN_Epileptic.X", "X/Testwuson.X", "X/fromtruespace_bin32.x"};

class Quiet : public RPCReporter {
 public:
  void ShowMessage(const char*, const char*) override {}
};

bool Is3DS(const std::string& path) { return path.find("/3DS/") != std::string::npos; }

// Reads the file and, with build, builds the RAV mesh in memory, as a conversion does before
// writing. The faces read or the triangles built; -1 when the file does not read.
int32_t OursOnce(const std::string& path, bool build) {
  std::vector<uint8_t> bytes;
  if (!RPCReadSourceFile(path.c_str(), bytes)) return -1;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  if (Is3DS(path)) {
    Quiet quiet;
    Model3DS model;
    if (Read3DSModel(bytes.data(), bytes.size(), model, quiet) != Read3DS::ok) return -1;
    if (!build) return static_cast<int32_t>(model.objects.size());
    if (!Build3DSMesh(model, mesh)) return -1;
  } else {
    XModel model;
    if (!ReadXModel(bytes.data(), bytes.size(), model)) return -1;
    if (!build) return static_cast<int32_t>(model.faces.size());
    if (!BuildXMesh(model, mesh, XBuildSteps{})) return -1;
  }
  int32_t triangles = 0;
  mesh.VBGetNumTriangles(&triangles);
  return triangles;
}

void Ours(benchmark::State& state, const std::string& path, bool build) {
  for (auto _ : state) {
    const int32_t triangles = OursOnce(path, build);
    if (triangles < 0) {
      state.SkipWithError("not read");
      return;
    }
    benchmark::DoNotOptimize(triangles);
  }
}

void Theirs(benchmark::State& state, const std::string& path) {
  for (auto _ : state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!scene) {
      state.SkipWithError("not read");
      return;
    }
    benchmark::DoNotOptimize(scene->mNumMeshes);
  }
}

// The console output, and per file the ratio of our time to assimp's once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.iterations == 0 || run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const size_t slash = name.find('/');
      if (slash == std::string::npos) continue;
      const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
      const std::string kind = name.substr(0, slash);
      (kind == "ours" ? ours : kind == "read" ? read : assimp)[name.substr(slash + 1)] = seconds;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-32s %11s %11s %7s %11s %7s\n", "file", "ours (us)", "assimp (us)", "ratio",
                "read (us)", "ratio");
    for (const auto& [file, seconds] : ours) {
      const auto other = assimp.find(file);
      const auto reading = read.find(file);
      if (other == assimp.end() || other->second <= 0 || reading == read.end()) continue;
      std::printf("%-32s %11.1f %11.1f %7.2f %11.1f %7.2f\n", file.c_str(), seconds * 1e6,
                  other->second * 1e6, seconds / other->second, reading->second * 1e6,
                  reading->second / other->second);
    }
  }

 private:
  std::map<std::string, double> ours, read, assimp;
};

}  // namespace

int main(int argc, char** argv) {
  for (const char* file : kFiles) {
    const std::string path = std::string(TALVO_ASSIMP_MODELS) + "/" + file;
    if (!std::filesystem::exists(path)) continue;
    benchmark::RegisterBenchmark(("ours/" + std::string(file)).c_str(), Ours, path, true)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("read/" + std::string(file)).c_str(), Ours, path, false)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("assimp/" + std::string(file)).c_str(), Theirs, path)->Unit(benchmark::kMicrosecond);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
