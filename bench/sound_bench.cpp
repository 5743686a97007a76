// The sound player's first play of the costliest sounds it admits (each at a bound on the room a
// sound takes or on its resampling), each in a process of its own with the device already open:
// the counters "cpu_s" (the process's time for the play) and "grown_MB" (its peak resident memory
// over what it was before) have the goals of at most 1 s and 128 MB. BM_PlayAgain plays one of
// them again from its unchanged file, as a world that plays a sound on every tick does.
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

struct Sound {
  const char* what;
  std::string head;
  std::uint32_t dataSize;
};

std::string Pcm(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataSize) {
  return WaveFile(1, channels, rate, bits, static_cast<std::uint16_t>(channels * bits / 8), "", dataSize);
}

const std::vector<Sound>& Sounds() {
  static const std::vector<Sound> sounds = [] {
    constexpr std::uint16_t kBlock = 1024;
    const std::string imaExtra = LittleEndian(2, 2) + LittleEndian((kBlock - 4) * 2 + 1, 2);
    return std::vector<Sound>{
        {"12 MB of 8-bit mono at 22,050 Hz", Pcm(1, 22050, 8, 12 * kMB), 12 * kMB},
        {"16 MB of 8-bit stereo at 22,050 Hz", Pcm(2, 22050, 8, 16 * kMB), 16 * kMB},
        {"16 MB of 8-bit mono at 44,099 Hz", Pcm(1, 44099, 8, 16 * kMB), 16 * kMB},
        {"12 MB of ADPCM at 4 MHz", WaveFile(0x11, 1, 4000000, 4, kBlock, imaExtra, 12 * kMB), 12 * kMB},
        {"three minutes of CD-quality stereo", Pcm(2, 44100, 16, 180 * 176400), 180 * 176400},
    };
  }();
  return sounds;
}

// The sound's file, its samples a pattern that is no silence.
std::string WriteSound(const fs::path& folder, const Sound& sound, int index) {
  const fs::path path = folder / ("sound" + std::to_string(index) + ".wav");
  std::ofstream out(path, std::ios::binary);
  out << sound.head;
  std::string block(kMB, '\0');
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 37 % 251);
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

// One first play of path in a child whose device is open (a short sound played first).
Cost PlayInChild(const std::string& opener, const std::string& path) {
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
    const long before = MostResidentKiB();
    const double cpu = CpuSeconds(), wall = WallSeconds();
    sound.SORequestSound(path.c_str(), 130);
    Cost cost;
    cost.played = sound.SOPlaySound();
    cost.wall = WallSeconds() - wall;
    cost.cpu = CpuSeconds() - cpu;
    cost.grownMB = static_cast<double>(MostResidentKiB() - before) / 1024.0;
    const bool sent = write(fds[1], &cost, sizeof cost) == static_cast<ssize_t>(sizeof cost);
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  Cost cost;
  if (child < 0 || read(fds[0], &cost, sizeof cost) != static_cast<ssize_t>(sizeof cost)) cost = {};
  close(fds[0]);
  if (child > 0) waitpid(child, nullptr, 0);
  return cost;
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
  const std::string path = WriteSound(TheFolder().root, Sounds()[0], 0);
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<goalreport::Goal> goals;
  for (std::size_t i = 0; i < Sounds().size(); ++i) {
    const std::string run = "BM_FirstPlay/" + std::to_string(i), what = Sounds()[i].what;
    goals.push_back({what + ": CPU (s)", {run, "cpu_s"}, {}, 1});
    goals.push_back({what + ": growth (MB)", {run, "grown_MB"}, {}, 128});
  }
  return goalreport::Main(argc, argv, std::move(goals));
}
