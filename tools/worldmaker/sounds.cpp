/*
 * Synthesises sound effects from decaying sine waves and saves each as a WAV file. A table pairs a
 * path with a length and a function of time; WriteWav samples that function, builds header and
 * samples in one buffer and writes it in a single call. The first file that fails ends the run,
 * and the files written before it stay on disk.
 */
#include "sounds.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 22050;

// WAV numbers are little-endian, so the low byte goes first: 22050, 0x5622, becomes 22 56.
void Put16(std::vector<unsigned char>& out, unsigned v) {
  out.push_back(static_cast<unsigned char>(v & 0xFF));
  out.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
void Put32(std::vector<unsigned char>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// seconds of sound; wave gives the sample in -1..1 at time t.
bool WriteWav(const std::string& path, double seconds, const std::function<double(double)>& wave) {
  // The fraction is dropped: 0.25 s gives 5512 frames, 11024 data bytes and, with the 44-byte
  // header, a file of 11068 bytes.
  const int frames = static_cast<int>(seconds * kRate);
  std::vector<unsigned char> data;
  data.reserve(44 + frames * 2);
  PutTag(data, "RIFF");
  Put32(data, static_cast<uint32_t>(36 + frames * 2));
  PutTag(data, "WAVE");
  PutTag(data, "fmt ");
  Put32(data, 16);
  Put16(data, 1);  // PCM
  Put16(data, 1);  // mono
  Put32(data, kRate);
  Put32(data, kRate * 2);
  Put16(data, 2);
  Put16(data, 16);
  PutTag(data, "data");
  Put32(data, static_cast<uint32_t>(frames * 2));
  for (int i = 0; i < frames; ++i) {
    double v = wave(static_cast<double>(i) / kRate);
    v = v < -1.0 ? -1.0 : (v > 1.0 ? 1.0 : v);
    // The factor 30000 keeps a full-scale sample within 16 bits; the mask leaves a negative one in
    // two's complement, -1 as FFFF.
    Put16(data, static_cast<unsigned>(static_cast<int16_t>(std::lround(v * 30000.0))) & 0xFFFF);
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  return file && std::fwrite(data.data(), 1, data.size(), file.get()) == data.size();
}

double Tone(double t, double hz) { return std::sin(2.0 * std::numbers::pi * hz * t); }

}  // namespace

// The bump's hz argument itself falls with t, so the heard pitch drops twice as fast, from 70 Hz
// to 30 Hz at 0.25 s.
bool WMWriteSounds(const std::string& worldDir, const std::string& mediaDir) {
  using Sound = std::pair<double, std::function<double(double)>>;
  // A low thump that dies away fast.
  const Sound bump{0.25, [](double t) { return std::exp(-t * 28.0) * Tone(t, 70.0 - 80.0 * t); }};
  // A short soft tap.
  const Sound step{0.08, [](double t) { return 0.6 * std::exp(-t * 60.0) * Tone(t, 180.0); }};
  const std::pair<std::string, Sound> sounds[] = {
      {worldDir + "/bump.wav", bump},
      {worldDir + "/step.wav", step},
      {mediaDir + "/HIT01.wav", bump},
      {mediaDir + "/STP01.wav", step},
      // Two bell partials.
      {worldDir + "/chime.wav",
       {0.9, [](double t) { return std::exp(-t * 4.0) * (0.6 * Tone(t, 880.0) + 0.3 * Tone(t, 1320.0)); }}},
      {worldDir + "/select.wav", {0.05, [](double t) { return std::exp(-t * 90.0) * Tone(t, 1500.0); }}},
  };
  for (const auto& [path, sound] : sounds)
    if (!WriteWav(path, sound.first, sound.second)) return false;
  return true;
}
