// The sound player's first play of the costliest sounds it admits (each at a bound on the room a
// sound takes or on its resampling), each in a process of its own with the device already open:
// the counters "cpu_s" (the process's time for the play) and "grown_MB" (its peak resident memory
// over what it was before) have the goals of at most 1 s and 128 MB; among them a short float wave
// of subnormal samples beside one of silence. BM_PlayAgain plays one of them again from its
// unchanged file, as a world that plays a sound on every tick does. BM_WorldPlaying runs a world
// that plays a sound on every tick of its 20 a second for five seconds: two of the large sounds in
// turn, which cannot both be kept, or one that is refused. Its "cpu_per_s" is the process's time
// over the five seconds the world meant to run, with the goal of at most 1 s; "late_s" how much
// longer than five seconds the world took.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "corekit/sound.h"
#include "goalreport.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kMB = 1u << 20;

std::string LittleEndian(std::uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string WaveFile(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                     std::uint16_t blockAlign, const std::string& extra, std::uint32_t dataSize) {
  const std::string chunk = LittleEndian(format, 2) + LittleEndian(channels, 2) + LittleEndian(rate, 4) +
                            LittleEndian(rate * blockAlign, 4) + LittleEndian(blockAlign, 2) +
                            LittleEndian(bits, 2) + extra;
  return "RIFF" + LittleEndian(4 + 8 + static_cast<std::uint32_t>(chunk.size()) + 8 + dataSize, 4) + "WAVEfmt " +
         LittleEndian(static_cast<std::uint32_t>(chunk.size()), 4) + chunk + "data" + LittleEndian(dataSize, 4);
}

// What a sound's samples hold: a pattern that is no silence, silence, or floats too small to be
// normal numbers.
enum class Fill { Pattern, Silence, Subnormal };

struct Sound {
  const char* what;
  std::string head;
  std::uint32_t dataSize;
  Fill fill = Fill::Pattern;
};

std::string Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataSize) {
  return WaveFile(1, channels, rate, bits, static_cast<std::uint16_t>(channels * bits / 8), "", dataSize);
}

const std::vector<Sound>& Sounds() {
  static const std::vector<Sound> sounds = [] {
    constexpr std::uint16_t kBlock = 1024;
    const std::string imaExtra = LittleEndian(2, 2) + LittleEndian((kBlock - 4) * 2 + 1, 2);
    // 24 KB of 32-bit float mono at a rate that the device's makes nearly as many samples of as
    // the resampler may make.
    constexpr std::uint32_t kFloatData = 24 << 10, kFloatRate = 12;
    const std::string floats = WaveFile(3, 1, kFloatRate, 32, 4, "", kFloatData);
    return std::vector<Sound>{
        {"12 MB of 8-bit mono at 22,050 Hz", Pcm(1, 22050, 8, 12 * kMB), 12 * kMB},
        {"16 MB of 8-bit stereo at 22,050 Hz", Pcm(2, 22050, 8, 16 * kMB), 16 * kMB},
        {"16 MB of 8-bit mono at 44,099 Hz", Pcm(1, 44099, 8, 16 * kMB), 16 * kMB},
        {"12 MB of ADPCM at 4 MHz", WaveFile(0x11, 1, 4000000, 4, kBlock, imaExtra, 12 * kMB), 12 * kMB},
        {"three minutes of CD-quality stereo", Pcm(2, 44100, 16, 180 * 176400), 180 * 176400},
        {"24 KB of float silence at 12 Hz", floats, kFloatData, Fill::Silence},
        {"24 KB of subnormal floats at 12 Hz", floats, kFloatData, Fill::Subnormal},
    };
  }();
  return sounds;
}

// The sound's file, its samples as the sound says.
std::string WriteSound(const fs::path& folder, const Sound& sound, int index) {
  const fs::path path = folder / ("sound" + std::to_string(index) + ".wav");
  std::ofstream out(path, std::ios::binary);
  out << sound.head;
  std::string block(kMB, '\0');
  if (sound.fill == Fill::Pattern)
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 37 % 251);
  if (sound.fill == Fill::Subnormal)  // exponent 0, mantissas of every size, both signs
    for (std::size_t i = 0; i + 4 <= block.size(); i += 4)
      block.replace(i, 4, LittleEndian(static_cast<std::uint32_t>((i / 4 * 2654435761u) & 0x807FFFFFu) | 1u, 4));
  for (std::uint32_t left = sound.dataSize; left > 0;) {
    const std::uint32_t n = std::min<std::uint32_t>(left, kMB);
    out.write(block.data(), n);
    left -= n;
  }
  return path.string();
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long MostResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Cost {
  double wall = 0, cpu = 0, grownMB = 0;
  int played = 0;
};

// What run gives, worked out in a child of its own whose device is open (a short sound played
// first) with the player it is handed.
template <typename Result, typename Run>
Result InChild(const std::string& opener, Run run) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    CRSound sound;
    sound.SOInitialise();
    sound.SOEnableSound(1);
    sound.SORequestSound(opener.c_str(), 120);
    sound.SOPlaySound();
    const Result result = run(sound);
    const bool sent = write(fds[1], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Result result;
  if (child < 0 || read(fds[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) result = {};
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return result;
}

// One first play of path.
Cost PlayInChild(const std::string& opener, const std::string& path) {
  return InChild<Cost>(opener, [&](CRSound& sound) {
    const long before = MostResidentKiB();
    const double cpu = CpuSeconds(), wall = WallSeconds();
    sound.SORequestSound(path.c_str(), 130);
    Cost cost;
    cost.played = sound.SOPlaySound();
    cost.wall = WallSeconds() - wall;
    cost.cpu = CpuSeconds() - cpu;
    cost.grownMB = static_cast<double>(MostResidentKiB() - before) / 1024.0;
    return cost;
  });
}

struct Folder {
  Folder() : root(systest::MakeScratchFolder("talvo-sound-bench")) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    opener = WriteSound(root, {"opener", Pcm(1, 8000, 8, 8000), 8000}, 99);
  }
  ~Folder() {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }
  fs::path root;
  std::string opener;
};

Folder& TheFolder() {
  static Folder folder;
  return folder;
}

void BM_FirstPlay(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  const Sound& sound = Sounds()[static_cast<std::size_t>(index)];
  const std::string path = WriteSound(TheFolder().root, sound, index);
  Cost worst;
  for (auto _ : state) {
    const Cost cost = PlayInChild(TheFolder().opener, path);
    state.SetIterationTime(cost.wall);
    worst.cpu = std::max(worst.cpu, cost.cpu);
    worst.grownMB = std::max(worst.grownMB, cost.grownMB);
    if (cost.played != 1) state.SkipWithError("the sound did not play");
  }
  state.SetLabel(sound.what);
  state.counters["cpu_s"] = worst.cpu;
  state.counters["grown_MB"] = worst.grownMB;
}
BENCHMARK(BM_FirstPlay)
    ->DenseRange(0, static_cast<int>(Sounds().size()) - 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(goalreport::Work(3));

void BM_PlayAgain(benchmark::State& state) {
  // Written once for every run of this benchmark: a file written again is a new version of the
  // sound, read and decoded anew, and the decoding budget soon refuses it.
  static const std::string path = WriteSound(TheFolder().root, Sounds()[0], 200);
  CRSound sound;
  sound.SOInitialise();
  sound.SOEnableSound(1);
  sound.SORequestSound(path.c_str(), 130);
  if (sound.SOPlaySound() != 1) state.SkipWithError("the sound did not play");
  for (auto _ : state) {
    sound.SORequestSound(path.c_str(), 130);
    if (sound.SOPlaySound() != 1) state.SkipWithError("the sound did not play");
  }
  state.SetLabel(Sounds()[0].what);
}
BENCHMARK(BM_PlayAgain)->Unit(benchmark::kMicrosecond);

constexpr int kTicksASecond = 20, kWorldSeconds = 5;

struct WorldCost {
  double cpu = 0, wall = 0;
};

// A world that plays the paths in turn, one on each tick, for kWorldSeconds: ticking on time as
// long as its ticks let it, and fewer times where they take longer (on a busy machine a tick that
// decodes a sound takes seconds), as a running world does.
WorldCost WorldInChild(const std::string& opener, const std::vector<std::string>& paths) {
  return InChild<WorldCost>(opener, [&](CRSound& sound) {
    const double cpu = CpuSeconds(), wall = WallSeconds();
    for (int tick = 0; tick < kTicksASecond * kWorldSeconds && WallSeconds() - wall < kWorldSeconds; ++tick) {
      const double due = wall + static_cast<double>(tick) / kTicksASecond;
      if (const double ahead = due - WallSeconds(); ahead > 0) {
        const timespec pause{0, static_cast<long>(ahead * 1e9)};
        nanosleep(&pause, nullptr);
      }
      sound.SORequestSound(paths[static_cast<std::size_t>(tick) % paths.size()].c_str(), 130);
      sound.SOPlaySound();
    }
    return WorldCost{CpuSeconds() - cpu, WallSeconds() - wall};
  });
}

enum World { kTwoLargeInTurn, kOneRefused };

void BM_WorldPlaying(benchmark::State& state) {
  std::vector<std::string> paths;
  if (state.range(0) == kTwoLargeInTurn) {
    paths = {WriteSound(TheFolder().root, Sounds()[0], 100), WriteSound(TheFolder().root, Sounds()[0], 101)};
    state.SetLabel(std::string("two of ") + Sounds()[0].what + " in turn");
  } else {
    // Its conversion for the device would take more than the sound output has room for.
    const Sound refused{"31 MB of 8-bit mono at 44,099 Hz", Pcm(1, 44099, 8, 31 * kMB), 31 * kMB};
    paths = {WriteSound(TheFolder().root, refused, 102)};
    state.SetLabel(std::string("one refused sound: ") + refused.what);
  }
  double cpu = 0, late = 0;
  for (auto _ : state) {
    const WorldCost cost = WorldInChild(TheFolder().opener, paths);
    if (cost.wall <= 0) state.SkipWithError("the world did not run");
    state.SetIterationTime(cost.wall);
    cpu = std::max(cpu, cost.cpu / std::max<double>(cost.wall, kWorldSeconds));
    late = std::max(late, cost.wall - kWorldSeconds);
  }
  state.counters["cpu_per_s"] = cpu;
  state.counters["late_s"] = late;
}
BENCHMARK(BM_WorldPlaying)
    ->DenseRange(kTwoLargeInTurn, kOneRefused)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  std::vector<goalreport::Goal> goals;
  for (std::size_t i = 0; i < Sounds().size(); ++i) {
    const std::string run = "BM_FirstPlay/" + std::to_string(i), what = Sounds()[i].what;
    goals.push_back({what + ": CPU (s)", {run, "cpu_s"}, {}, 1});
    goals.push_back({what + ": growth (MB)", {run, "grown_MB"}, {}, 128});
  }
  goals.push_back({"two large sounds in turn: CPU a second (s)", {"BM_WorldPlaying/0", "cpu_per_s"}, {}, 1});
  goals.push_back({"one refused sound: CPU a second (s)", {"BM_WorldPlaying/1", "cpu_per_s"}, {}, 1});
  return goalreport::Main(argc, argv, std::move(goals));
}
