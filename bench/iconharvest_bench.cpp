// Gathering a folder of 1,000 and 10,000 files into a gather file (icons made once, then taken
// from the icon folder) beside a bare listing that stats every entry; the "ratio" counter is
// gathering time over listing time (goal: at most 20).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gathering.h"
#include "goalreport.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kEndings[] = {".txt", ".png", ".html", ".pdf", ".rwq", ""};

QGuiApplication& App() {
  static int argc = 1;
  static char name[] = "bench_iconharvest";
  static char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(argc, argv);
  return app;
}

struct Fixture {
  explicit Fixture(int files) {
    root = systest::MakeScratchFolder("talvo-harvest-bench-" + std::to_string(files));
    fs::create_directories(root / "list");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    for (int i = 0; i < files; ++i)
      std::ofstream(root / "list" / ("file" + std::to_string(i) + kEndings[i % std::size(kEndings)]));
  }
  ~Fixture() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
};

size_t BareListing(const std::string& folder) {
  size_t count = 0;
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  struct stat info {};
  while (const dirent* entry = readdir(dir.get()))
    if (stat((folder + "/" + entry->d_name).c_str(), &info) == 0) ++count;
  return count;
}

template <class F>
double Seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Gather(benchmark::State& state) {
  App();
  Fixture fixture(static_cast<int>(state.range(0)));
  const std::string folder = (fixture.root / "list").string();
  const std::string data = (fixture.root / "gather.dat").string();
  iconharvest::Gather(folder, data, 1);  // makes the icons once
  double bare = 0, gather = 0;
  for (auto _ : state) {
    fs::remove(data);
    gather += Seconds([&] { benchmark::DoNotOptimize(iconharvest::Gather(folder, data, 1)); });
    bare += Seconds([&] { benchmark::DoNotOptimize(BareListing(folder)); });
  }
  state.counters["ratio"] = bare > 0 ? gather / bare : 0;
}

}  // namespace

BENCHMARK(BM_Gather)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  return goalreport::Main(argc, argv,
                          {{"gathering / listing, 1,000 files", {"BM_Gather/1000", "ratio"}, {}, 20},
                           {"gathering / listing, 10,000 files", {"BM_Gather/10000", "ratio"}, {}, 20}});
}
