#include "corekit/sound.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/media/soundout.h"
#include "notafile.h"
#include "scratch.h"

namespace {

constexpr uint32_t kRate = 8000;  // 8-bit mono: a byte a sample

std::string LittleEndian(uint32_t v, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// The head of an 8-bit mono wave file whose chunks declare the sizes given.
std::string WaveHead(uint32_t riffSize, uint32_t dataSize, uint32_t rate = kRate) {
  return "RIFF" + LittleEndian(riffSize, 4) + "WAVEfmt " + LittleEndian(16, 4) + LittleEndian(1, 2) +
         LittleEndian(1, 2) + LittleEndian(rate, 4) + LittleEndian(rate, 4) + LittleEndian(1, 2) +
         LittleEndian(8, 2) + "data" + LittleEndian(dataSize, 4);
}
constexpr uint32_t kHeadAfterRiffSize = 36;  // "WAVE", the format chunk and the data chunk's head

// A wave file of silence, long enough to be still playing whenever a test looks.
std::string SilentWave(int seconds) {
  const uint32_t data = kRate * seconds;
  return WaveHead(kHeadAfterRiffSize + data, data) + std::string(data, '\x80');
}

long MostResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class SoundTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // no device, but sounds take their real time
    sound.SOInitialise();
    sound.SOEnableSound(1);
  }
  void TearDown() override {
    sound.SOClearSound();
    ScratchTest::TearDown();
  }
  // A sound file named after its priority.
  std::string Wave(int priority) {
    std::string name = "p" + std::to_string(priority) + ".wav";
    Write(name, SilentWave(10));
    return Path(name);
  }
  // The sounds each play step started, "-" for a step that started none.
  std::string PlayAll() {
    std::string played;
    for (int step = 0; step < 4; ++step) {
      std::string before = platform::media::PlayingSound();
      if (!sound.SOPlaySound()) break;
      std::string now = platform::media::PlayingSound();
      played += (now == before ? std::string("-") : now.substr(now.rfind('/') + 1)) + " ";
    }
    return played;
  }
  CRSound sound;
};

TEST_F(SoundTest, PrioritiesChooseTheSlots) {
  // Above 100 every sound cuts off the one before, so each play step shows what it played.
  struct Case {
    std::vector<int> requests;
    const char* played;
  } cases[] = {
      {{220, 140}, "p220.wav p140.wav "},
      {{140, 220}, "p220.wav "},  // the lower sound is dropped
      {{150, 150}, "p150.wav "},  // an equal one is ignored
      {{220, 140, 160}, "p220.wav p160.wav "},
      {{220, 160, 140}, "p220.wav p160.wav "},
  };
  for (const Case& c : cases) {
    for (int p : c.requests) sound.SORequestSound(Wave(p).c_str(), p);
    EXPECT_EQ(PlayAll(), c.played);
    sound.SOClearSound();
  }
}

TEST_F(SoundTest, LowPrioritySoundDoesNotCutOffAPlayingOne) {
  sound.SORequestSound(Wave(120).c_str(), 120);
  sound.SORequestSound(Wave(40).c_str(), 40);
  EXPECT_EQ(sound.SOPlaySound(), 1);
  EXPECT_EQ(platform::media::PlayingSound(), Path("p120.wav"));
  EXPECT_EQ(sound.SOPlaySound(), 0);  // 40 is lost while 120 plays
  EXPECT_EQ(platform::media::PlayingSound(), Path("p120.wav"));
  EXPECT_EQ(sound.SOPlaySound(), 0);  // nothing left

  sound.SOClearSound();  // stops what plays
  EXPECT_EQ(platform::media::PlayingSound(), "");
  sound.SORequestSound(Wave(40).c_str(), 40);
  EXPECT_EQ(sound.SOPlaySound(), 1);
  EXPECT_EQ(platform::media::PlayingSound(), Path("p40.wav"));
}

TEST_F(SoundTest, DisabledOrUnplayableSoundsAreConsumed) {
  sound.SOEnableSound(0);
  EXPECT_EQ(sound.SOIsSoundEnabled(), 0);
  sound.SORequestSound(Wave(120).c_str(), 120);
  EXPECT_EQ(sound.SOPlaySound(), 1);
  EXPECT_EQ(platform::media::PlayingSound(), "");
  EXPECT_EQ(sound.SOPlaySound(), 0);

  sound.SOEnableSound(1);
  Write("bad.wav", "not a sound");
  sound.SORequestSound(Path("bad.wav").c_str(), 120);
  EXPECT_EQ(sound.SOPlaySound(), 0);
  sound.SORequestSound(Path("missing.wav").c_str(), 120);
  EXPECT_EQ(sound.SOPlaySound(), 0);
  EXPECT_EQ(sound.SOPlaySound(), 0);  // not retried
}

TEST_F(SoundTest, BackgroundList) {
  EXPECT_EQ(sound.SOLoadBackgroundList("", 1), 0);
  EXPECT_EQ(sound.SOLoadBackgroundList(Path("missing.rsl").c_str(), 1), 0);

  Write("skip.rsl", "# comment\r\n\r\n \t\r\n" + Path("missing.wav") + "\r\n");
  EXPECT_EQ(sound.SOLoadBackgroundList(Path("skip.rsl").c_str(), 1), 1);
  EXPECT_EQ(sound.SOPlaySound(), 0);  // no entries: nothing to pick

  // Divisor 1 tries the background on every step; the list's own folder stands for the token.
  Write("bg.wav", SilentWave(10));
  Write("bg.rsl", "?TALVORWQDIR?bg.wav\n");
  ASSERT_EQ(sound.SOLoadBackgroundList(Path("bg.rsl").c_str(), 1), 1);
  EXPECT_EQ(sound.SOPlaySound(), 1);
  EXPECT_EQ(platform::media::PlayingSound(), Path("bg.wav"));

  // A background sound takes only an empty slot, with priority 0, so any request outranks it.
  sound.SOClearSound();
  sound.SORequestSound(Wave(120).c_str(), 120);
  EXPECT_EQ(sound.SOPlaySound(), 1);  // 120 plays, the background waits
  sound.SORequestSound(Wave(110).c_str(), 110);
  EXPECT_EQ(sound.SOPlaySound(), 1);
  EXPECT_EQ(platform::media::PlayingSound(), Path("p110.wav"));
}

// A wave file whose header declares more than it holds (cut short, or written as a stream whose
// sizes were never filled in) plays what it holds.
TEST_F(SoundTest, AWaveThatDeclaresMoreThanItHoldsPlaysWhatItHolds) {
  const std::string held(kRate, '\x80');  // a second
  struct Case {
    const char* what;
    uint32_t riffSize, dataSize;
  } cases[] = {
      {"cut short", kHeadAfterRiffSize + 10 * kRate, 10 * kRate},
      {"declaring 200 MB", kHeadAfterRiffSize + (200u << 20), 200u << 20},
      {"sizes never filled in", 0xFFFFFFFF, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    const std::string path = Write(std::string(c.what) + ".wav", WaveHead(c.riffSize, c.dataSize) + held);
    sound.SORequestSound(path.c_str(), 120);
    EXPECT_EQ(sound.SOPlaySound(), 1) << c.what;
    EXPECT_EQ(platform::media::PlayingSound(), path) << c.what;
  }
}

// A sound that would grow the process by hundreds of megabytes is refused before it is decoded: one
// larger than any real sound (a hole of 200 MB behind a header that declares it all) unread, and a
// small one whose rate is so low that converting it for the device would take gigabytes.
TEST_F(SoundTest, ASoundThatWouldFloodTheProcessIsRefused) {
  constexpr uint32_t kSparse = 200u << 20, kSlow = 1u << 20;
  constexpr long kModestKiB = 32 << 10;
  const std::string sparse = Write("sparse.wav", WaveHead(kHeadAfterRiffSize + kSparse, kSparse));
  std::filesystem::resize_file(sparse, kHeadAfterRiffSize + 8 + kSparse);
  const std::string slow =
      Write("slow.wav", WaveHead(kHeadAfterRiffSize + kSlow, kSlow, 1) + std::string(kSlow, '\x80'));
  // The decoder plays the first format and data chunks: a trailing empty one must not pass for them.
  constexpr uint32_t kHidden = 4u << 20, kHiddenRate = 2000;
  const std::string hidden = Write("hidden.wav", WaveHead(kHeadAfterRiffSize + kHidden + 8, kHidden, kHiddenRate) +
                                                      std::string(kHidden, '\x80') + "data" + LittleEndian(0, 4));
  // Not a wave file, whose header would be checked: a few kilobytes of another format's blocks of
  // silence, each standing for 65,535 samples.
  constexpr int kSilentBlocks = 600;
  std::string voc = std::string("Creative Voice File\x1A", 20) + LittleEndian(26, 2) + LittleEndian(0x010A, 2) +
                    LittleEndian(0x1129, 2) + "\x01" + LittleEndian(3, 3) + "\x83" + '\0' + "\x80";
  for (int i = 0; i < kSilentBlocks; ++i) voc += "\x03" + LittleEndian(3, 3) + LittleEndian(0xFFFF, 2) + "\x83";
  const std::string silence = Write("silence.wav", voc + '\0');
  const std::string real = Wave(120);
  for (const systest::NotAFile& flood :
       {systest::NotAFile{"a sparse sound of 200 MB", sparse}, systest::NotAFile{"a sound of 1 Hz", slow},
        systest::NotAFile{"a slow sound behind an empty data chunk", hidden},
        systest::NotAFile{"blocks of silence in another format", silence}}) {
    systest::ExpectTurnedAwayPromptly(flood, [&] {
      sound.SORequestSound(real.c_str(), 120);
      if (sound.SOPlaySound() != 1) return false;  // the device is open and a real sound plays
      const long before = MostResidentKiB();
      sound.SORequestSound(flood.path.c_str(), 130);
      const bool refused = sound.SOPlaySound() == 0;
      const long grown = MostResidentKiB() - before;
      std::fprintf(stderr, "refused %d, grew by %ld KiB\n", refused, grown);
      return refused && grown < kModestKiB;
    });
  }
}

}  // namespace
