// The film plug-in stepping ten 640 x 480 motion-JPEG channels (RSIAdvanceByOneFrame and
// RSIGetFrame each, as a render driver's tick does), beside the bare work underneath: the FFmpeg
// libraries decoding the same films in order and scaling each frame to the same 1024 x 1024
// picture. After the runs two lines give the plug-in's time over the bare loop's, wall-clock and
// CPU.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corekit/streamplugin.h"
#include "testfilms.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace fs = std::filesystem;

namespace {

constexpr int kChannels = 10, kWidth = 640, kHeight = 480, kFrames = 20, kSide = 1024;

// Ten films and a channel file naming them, in a temporary install made once for the program.
struct Films {
  Films() {
    std::string pattern = (fs::temp_directory_path() / "film-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    root = pattern;
    fs::create_directories(root / "plugins");
    std::string channels;
    for (int k = 0; k < kChannels; ++k) {
      const std::string path = (root / ("film" + std::to_string(k) + ".avi")).string();
      if (!testfilms::Write(path, testfilms::Kind::Mjpeg, kWidth, kHeight, kFrames)) return;
      paths.push_back(path);
      channels += std::to_string(k) + "\n" + path + "\nFilm " + std::to_string(k) + "\n";
    }
    FILE* f = std::fopen((root / "plugins" / "film_rsi.cfg").c_str(), "wb");
    if (!f) return;
    std::fputs(channels.c_str(), f);
    std::fclose(f);
    ok = true;
  }
  ~Films() {
    if (!root.empty()) fs::remove_all(root);
  }
  fs::path root;
  std::vector<std::string> paths;
  bool ok = false;
};

Films& TheFilms() {
  static Films films;
  return films;
}

void BM_PluginTick(benchmark::State& state) {
  Films& films = TheFilms();
  CRPlugin plugin;
  plugin.PUInitialise();
  plugin.PUSetDllName("film_rsi.dll");
  const std::string own = (films.root / "plugins" / "film_rsi.dll").string();
  int id = 0;
  char name[RSI_TEXT_SIZE];
  if (!films.ok || !plugin.PULoadDLL() || !plugin.PU_RSIInitialise(own.c_str()) ||
      !plugin.PU_RSIGetFirstChannel(&id, name)) {
    state.SkipWithError("the film plug-in or its films are missing");
    return;
  }
  D3DRMIMAGE image{};
  for (int k = 0; k < kChannels; ++k) {
    if (!plugin.PU_RSIGetFrame(k, &image) || image.width != kSide) {
      state.SkipWithError("a film does not open");
      return;
    }
  }
  for (auto _ : state) {
    for (int k = 0; k < kChannels; ++k) {
      benchmark::DoNotOptimize(plugin.PU_RSIAdvanceByOneFrame(k));
      benchmark::DoNotOptimize(plugin.PU_RSIGetFrame(k, &image));
    }
  }
}
BENCHMARK(BM_PluginTick)->UseRealTime()->Unit(benchmark::kMillisecond);

// One film decoded in order, looping at its end, each frame scaled into a picture.
struct BareFilm {
  explicit BareFilm(const std::string& path) {
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return;
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, par);
    decoder->thread_count = 1;
    ok = avcodec_open2(decoder, codec, nullptr) >= 0;
  }
  ~BareFilm() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }
  bool Step(uint8_t* picture) {
    while (avcodec_receive_frame(decoder, frame) != 0) {
      if (av_read_frame(format, packet) < 0) {  // the end: back to the start
        av_seek_frame(format, 0, 0, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(decoder);
        continue;
      }
      avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
    }
    scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                  static_cast<AVPixelFormat>(frame->format), kSide, kSide,
                                  AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    uint8_t* dst[4] = {picture, nullptr, nullptr, nullptr};
    const int stride[4] = {kSide * 4, 0, 0, 0};
    return sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, stride) > 0;
  }
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  bool ok = false;
};

void BM_BareDecodeAndScale(benchmark::State& state) {
  Films& films = TheFilms();
  std::vector<std::unique_ptr<BareFilm>> bare;
  std::vector<std::vector<uint8_t>> pictures;
  for (const std::string& path : films.paths) {
    bare.push_back(std::make_unique<BareFilm>(path));
    pictures.emplace_back(size_t(kSide) * kSide * 4);
  }
  if (!films.ok || bare.size() != size_t(kChannels)) {
    state.SkipWithError("the films are missing");
    return;
  }
  for (auto& film : bare) {
    if (!film->ok) {
      state.SkipWithError("a film does not open");
      return;
    }
  }
  for (auto _ : state)
    for (int k = 0; k < kChannels; ++k) benchmark::DoNotOptimize(bare[k]->Step(pictures[k].data()));
}
BENCHMARK(BM_BareDecodeAndScale)->UseRealTime()->Unit(benchmark::kMillisecond);

// The console table, then the plug-in's tick over the bare loop's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
      real_[run.run_name.function_name].push_back(run.GetAdjustedRealTime() / unit);
      cpu_[run.run_name.function_name].push_back(run.GetAdjustedCPUTime() / unit);
    }
  }
  // Wall-clock time, and CPU time, which a busy machine disturbs less.
  void Finalize() override {
    for (auto [times, what] : {std::pair{&real_, "real"}, {&cpu_, "CPU"}}) {
      const double plugin = Mean(*times, "BM_PluginTick");
      const double bare = Mean(*times, "BM_BareDecodeAndScale");
      if (plugin <= 0 || bare <= 0) continue;
      char line[160];
      std::snprintf(line, sizeof line,
                    "film_rsi tick / bare decode and scale, ten channels, %s time: %.2f  "
                    "(%.2f ms / %.2f ms)\n",
                    what, plugin / bare, plugin * 1e3, bare * 1e3);
      GetOutputStream() << line;
    }
    ConsoleReporter::Finalize();
  }

 private:
  using Times = std::map<std::string, std::vector<double>>;
  static double Mean(const Times& times, const std::string& name) {
    const auto found = times.find(name);
    if (found == times.end() || found->second.empty()) return 0;
    double sum = 0;
    for (double s : found->second) sum += s;
    return sum / static_cast<double>(found->second.size());
  }
  Times real_, cpu_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
