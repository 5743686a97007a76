// The heaviest worlds the content bounds let in, each loaded and run for a few ticks in a fresh
// process as a user opens one: the largest world of plain icons, 40 items naming one statement file
// as large as a statement file may be, 40 items all playing one recording as large as a recording
// may be, 40 items each playing its own such recording, the largest world of items each naming one
// statement file as large as a statement file may be (comment lines) under a name of its own, and
// the largest world of items each playing a recording of its own, as many bytes between them as a
// world's recordings may hold, and a world of one item whose recording copies and pastes it tick
// after tick, each copy doing the same, until the world is as large as a world may be. A row's figures are the process's own, from its start to its last
// tick: its processor time (cpu_s) and its peak resident memory (peak_mb). After the table the
// goals: every such world loads (or is refused) within 5 s of processor time and 300 MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/texthelp.h"
#include "goalreport.h"
#include "pipedchild.h"
#include "worldbench.h"
#include "worldhost/lifecycle.h"
#include "worldhost/tick.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNamingItems = 40;
constexpr int kTicks = 5;
// The self-pasting world doubles every two ticks: from one item to the bound in 28.
constexpr int kPastingTicks = 40;
constexpr double kMostSeconds = 5.0;
constexpr double kMostMegabytes = 300.0;
constexpr const char* kLoadOnce = "--load-once";

enum Case {
  kPlainIcons,
  kSharedStatements,
  kSharedRecording,
  kSpelledStatements,
  kOwnRecordings,
  kSmallRecordings,
  kSelfPasting,
  kCases
};

// A file of copies of one line, as many as fit within the bound.
void WriteFilled(const fs::path& path, const std::string& line, std::uint64_t bound) {
  std::ofstream out(path, std::ios::binary);
  for (std::uint64_t written = 0; written + line.size() <= bound; written += line.size()) out << line;
}

// An AT row whose every field reads "any" runs on every tick.
std::string Player(const fs::path& statements, const fs::path& recording) {
  std::ofstream(statements, std::ios::binary) << "AT MAAAAAAAAAAAAAAAA PLAYBACK " << recording.string() << "\r\n";
  return statements.string();
}

// A recording of the size whose first line (the command) lasts far longer than the run, the rest a
// hole in the file: it takes no disk, yet reads as that many bytes.
void WriteSparseRecording(const fs::path& path, std::uint64_t size, int command) {
  std::ofstream(path, std::ios::binary) << "[CM][1]" << command << "[MG][1]0[TX][0][RP][5]99999[MX][8]1.000000\r\n";
  fs::resize_file(path, size);
}

// The case's world file, in a folder of its own with what it names.
std::string World(Case which) {
  static const char* const kNames[] = {"plainicons", "sharedstatements", "sharedrecording", "spelledstatements",
                                       "ownrecordings", "smallrecordings", "selfpasting"};
  worldbench::CaseWorld world(kNames[which]);
  if (!world.file) return world.path.string();
  const fs::path folder = world.path.parent_path();
  std::string statements;
  if (which == kSharedStatements) {
    statements = (folder / "big.rvc").string();
    WriteFilled(statements, "ON select MOVE UP BY 0.05 FOR 21\r\n", corekit::kMostStatementFileBytes);
  } else if (which == kSharedRecording) {
    const fs::path recording = folder / "big.rkp";
    WriteFilled(recording, "[CM][1]1[MG][1]0[TX][0][RP][1]0[MX][8]1.000000\r\n", corekit::kMostRecordingBytes);
    statements = Player(folder / "player.rvc", recording);
  }
  if (which == kSpelledStatements) {
    fs::create_directories(folder / "d");
    statements = (folder / "comments.rvc").string();
    const std::string row = "ON select NULL\r\n";
    std::ofstream(statements, std::ios::binary) << row << std::string(corekit::kMostStatementFileBytes - row.size(), '#');
  }
  // Each item's own spelling of the file's name: its number in binary, "./" for a 0, "d/../" for a 1.
  const auto spelled = [&](int i) {
    if (which != kSpelledStatements) return statements;
    std::string name = folder.string() + "/";
    for (int bit = 0; bit < 14; ++bit) name += (i >> bit & 1) ? "d/../" : "./";
    return name + "comments.rvc";
  };
  worldbench::WriteHall(world.file.get(), 64.0f, world.grey);
  if (which == kSelfPasting) {
    // Commands 48 and 90: copy the item that plays the recording, paste it.
    std::string pairs;
    for (int i = 0; i < kPastingTicks; ++i)
      pairs += "[CM][2]48[MG][1]0[TX][0][RP][1]0\r\n[CM][2]90[MG][1]0[TX][0][RP][1]0\r\n";
    const fs::path recording = folder / "pairs.rkp";
    std::ofstream(recording, std::ios::binary) << pairs;
    worldbench::WriteIcon(world.file.get(), 0, world.grey, 100, Player(folder / "copier.rvc", recording));
    return world.path.string();
  }
  // The room is a block of its own; the rest are icons.
  const bool largest = which == kPlainIcons || which == kSpelledStatements || which == kSmallRecordings;
  const int icons = largest ? corekit::kMostWorldBlocks - 1 : kNamingItems;
  for (int i = 0; i < icons; ++i) {
    if (which == kOwnRecordings || which == kSmallRecordings) {
      // The large ones move their items forward; the small ones play command 0, which the world
      // ignores, so that the row weighs what the recordings cost and not thousands of items moving.
      const std::string own = "own" + std::to_string(i);
      const bool small = which == kSmallRecordings;
      WriteSparseRecording(folder / (own + ".rkp"), small ? corekit::kMostWorldRecordingBytes / icons
                                                          : corekit::kMostRecordingBytes, small ? 0 : 1);
      statements = Player(folder / (own + ".rvc"), folder / (own + ".rkp"));
    }
    worldbench::WriteIcon(world.file.get(), i, world.grey, 100, spelled(i));
  }
  return world.path.string();
}

// In the fresh process: loads the world, runs its ticks and prints "<loaded> <cpu s> <peak KB>".
int LoadOnce(const char* world, int ticks) {
  int loaded = 0;
  {
    worldbench::Engine engine;
    loaded = engine.Restart(world) && RAPLoadWorld() == 1 ? 1 : 0;
    for (int i = 0; loaded && i < ticks; ++i) RAPRunWorld();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  std::printf("%d %.3f %ld\n", loaded, cpu, usage.ru_maxrss);
  return 0;
}

void BM_HeaviestWorld(benchmark::State& state) {
  const auto which = static_cast<Case>(state.range(0));
  const std::string world = World(which);
  const std::string ticks = std::to_string(which == kSelfPasting ? kPastingTicks : kTicks);
  double cpu = 0, peak = 0;
  int loads = 0;
  for (auto _ : state) {
    PipedChild child({"/proc/self/exe", kLoadOnce, world, ticks}, STDOUT_FILENO);
    const std::string line = child.ReadAll();
    const int status = child.Wait();
    int loaded = 0;
    double seconds = 0;
    long kilobytes = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(line.c_str(), "%d %lf %ld", &loaded, &seconds, &kilobytes) != 3) {
      state.SkipWithError("the loading process failed");
      return;
    }
    state.SetIterationTime(seconds);
    cpu += seconds;
    peak += static_cast<double>(kilobytes) / 1024.0;
    loads += loaded;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["cpu_s"] = cpu / runs;
  state.counters["peak_mb"] = peak / runs;
  state.counters["loaded"] = loads / runs;
}

BENCHMARK(BM_HeaviestWorld)
    ->DenseRange(kPlainIcons, kCases - 1)
    ->Iterations(goalreport::Work(3))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kLoadOnce) == 0) return LoadOnce(argv[2], std::atoi(argv[3]));
  using goalreport::Goal;
  std::vector<Goal> goals;
  const std::string what[] = {"12,000 plain icons", "40 items, one 1 MiB statement file",
                              "40 items, one 16 MiB recording",
                              "11,999 items, one 1 MiB statement file under as many names",
                              "40 items, a 16 MiB recording each",
                              "11,999 items, a recording each, " +
                                  std::to_string(corekit::kMostWorldRecordingBytes >> 20) + " MiB between them",
                              "one item pasting itself, and its copies, to the bound"};
  for (int i = 0; i < kCases; ++i) {
    const std::string run = "BM_HeaviestWorld/" + std::to_string(i);
    goals.push_back({std::string("processor s, ") + what[i], {run, "cpu_s"}, {}, kMostSeconds});
    goals.push_back({std::string("peak MB, ") + what[i], {run, "peak_mb"}, {}, kMostMegabytes});
  }
  return goalreport::Main(argc, argv, goals);
}
