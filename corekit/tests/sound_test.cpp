#include "corekit/sound.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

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

// The head of a mono IMA ADPCM wave file of blocks of 1,024 bytes.
constexpr uint32_t kAdpcmBlock = 1024;
std::string AdpcmHead(uint32_t dataSize, uint32_t rate) {
  const std::string format = LittleEndian(0x11, 2) + LittleEndian(1, 2) + LittleEndian(rate, 4) +
                             LittleEndian(rate / 2, 4) + LittleEndian(kAdpcmBlock, 2) + LittleEndian(4, 2) +
                             LittleEndian(2, 2) + LittleEndian((kAdpcmBlock - 4) * 2 + 1, 2);
  return "RIFF" + LittleEndian(4 + 8 + 20 + 8 + dataSize, 4) + "WAVEfmt " + LittleEndian(20, 4) + format + "data" +
         LittleEndian(dataSize, 4);
}

// A wave file of silence, long enough to be still playing whenever a test looks.
std::string SilentWave(int seconds) {
  const uint32_t data = kRate * seconds;
  return WaveHead(kHeadAfterRiffSize + data, data) + std::string(data, '\x80');
}

// A wave file of the head given and dataSize bytes of zeros (a hole, which takes no room to write).
std::string WriteSparse(const std::string& path, const std::string& head, uint32_t dataSize) {
  std::ofstream(path, std::ios::binary) << head;
  std::filesystem::resize_file(path, head.size() + dataSize);
  return path;
}

// The steady clock of the tests: every reading lies far after the one before, so that the budget
// of a world's decoding (a share of each second) never holds a test back that is not about it.
double testNow = 0;
double TimeFlies() { return testNow += 100.0; }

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
    platform::media::SetSoundClocksForTests(TimeFlies, nullptr);
    sound.SOInitialise();
    sound.SOEnableSound(1);
  }
  void TearDown() override {
    sound.SOClearSound();
    platform::media::SetSoundClocksForTests(nullptr, nullptr);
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
  // In a child of its own, where the device is open and a real sound plays: whether the sound at
  // name.path plays (else is refused, as `plays` says) and grows the process by less than mostKiB.
  // Only a name that is no regular file (which a reader could wait on for ever) bounds its time.
  void ExpectPlayedWithin(const systest::NotAFile& name, bool plays, long mostKiB) {
    const std::string real = Wave(120);
    const bool regular = std::filesystem::is_regular_file(std::filesystem::symlink_status(name.path));
    (regular ? systest::ExpectInChildWithinMemory : systest::ExpectTurnedAwayPromptly)(name, [&] {
      sound.SORequestSound(real.c_str(), 120);
      if (sound.SOPlaySound() != 1) return false;
      const long before = MostResidentKiB();
      sound.SORequestSound(name.path.c_str(), 130);
      const int outcome = sound.SOPlaySound();
      const bool played = outcome == 1 && platform::media::PlayingSound() == name.path;
      const long grown = MostResidentKiB() - before;
      std::fprintf(stderr, "played %d, grew by %ld KiB\n", played, grown);
      return (plays ? played : outcome == 0) && grown < mostKiB;
    });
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

// A world may play a sound on every tick: it is decoded once, and again only once its file changes.
TEST_F(SoundTest, ASoundPlayedAgainFromItsUnchangedFileIsNotDecodedAgain) {
  const std::string path = Wave(120);
  const auto Play = [&] {
    sound.SORequestSound(path.c_str(), 120);
    return sound.SOPlaySound() == 1 && platform::media::PlayingSound() == path;
  };
  const std::uint64_t before = platform::media::SoundsDecoded();
  for (int tick = 0; tick < 3; ++tick) EXPECT_TRUE(Play());
  EXPECT_EQ(platform::media::SoundsDecoded() - before, 1u);

  Write("p120.wav", SilentWave(5));  // written over, to another size
  EXPECT_TRUE(Play());
  EXPECT_TRUE(Play());
  EXPECT_EQ(platform::media::SoundsDecoded() - before, 2u);

  Write("other.wav", SilentWave(5));  // replaced by another file of the same size
  std::filesystem::rename(Path("other.wav"), path);
  EXPECT_TRUE(Play());
  EXPECT_EQ(platform::media::SoundsDecoded() - before, 3u);
}

// A file refused once (no wave file, or one past the bounds) is not read again on the next play
// of a world that plays it on every tick; it is once it changes.
TEST_F(SoundTest, ARefusedSoundIsNotReadAgainUntilItsFileChanges) {
  struct Case {
    const char* what;
    std::string refused;
  } cases[] = {
      {"no wave file", "not a sound"},
      {"760 bytes at 1 Hz", WaveHead(kHeadAfterRiffSize + 760, 760, 1) + std::string(760, '\x80')},
  };
  for (const Case& c : cases) {
    const std::string path = Write("refused.wav", c.refused);
    const std::uint64_t before = platform::media::SoundFilesRead();
    for (int tick = 0; tick < 3; ++tick) {
      sound.SORequestSound(path.c_str(), 120);
      EXPECT_EQ(sound.SOPlaySound(), 0) << c.what;
    }
    EXPECT_EQ(platform::media::SoundFilesRead() - before, 1u) << c.what;

    Write("refused.wav", SilentWave(1));  // written over with a sound
    sound.SORequestSound(path.c_str(), 120);
    EXPECT_EQ(sound.SOPlaySound(), 1) << c.what;
    EXPECT_EQ(platform::media::SoundFilesRead() - before, 2u) << c.what;
    sound.SOClearSound();
  }
}

// Each sound read and decoded takes an eighth of a second of processor time: two fit the budget.
double EighthEach() {
  static double processor = 0;
  return processor += 0.125;
}
double Now() { return testNow; }

// A world's sounds read and decode within a budget of processor time, a quarter of each second: a
// sound past it is skipped (its play step gives 0; it is not refused), one more starts as the
// budget grows back. Sounds kept from earlier plays, and those the user asks for, are not held to it.
TEST_F(SoundTest, AWorldsDecodingKeepsToItsBudget) {
  platform::media::SetSoundClocksForTests(Now, EighthEach);
  testNow += 100;  // the budget grown back to its most
  std::vector<std::string> paths;
  for (int i = 0; i < 8; ++i) paths.push_back(Write("s" + std::to_string(i) + ".wav", SilentWave(1)));
  const std::uint64_t decoded = platform::media::SoundsDecoded();
  const auto Plays = [&](std::initializer_list<int> sounds) {
    std::string outcomes;
    for (int i : sounds) {
      sound.SORequestSound(paths[static_cast<std::size_t>(i)].c_str(), 130);
      outcomes += std::to_string(sound.SOPlaySound());
    }
    return outcomes;
  };
  const auto Decoded = [&] { return platform::media::SoundsDecoded() - decoded; };

  EXPECT_EQ(Plays({0, 1, 2, 3}), "1100");
  EXPECT_EQ(Decoded(), 2u);
  EXPECT_EQ(Plays({0}), "1");  // kept
  EXPECT_TRUE(platform::media::PlaySoundFile(paths[5], false, 1 << 20));  // the user's
  EXPECT_EQ(Decoded(), 3u);

  testNow += 0.5;  // an eighth grown back: one sound more
  EXPECT_EQ(Plays({2, 3, 4}), "100");
  testNow += 10;  // grown back to its most, no further
  EXPECT_EQ(Plays({3, 4, 6, 7}), "1100");
  EXPECT_EQ(Decoded(), 6u);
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
  for (const systest::NotAFile& flood :
       {systest::NotAFile{"a sparse sound of 200 MB", sparse}, systest::NotAFile{"a sound of 1 Hz", slow},
        systest::NotAFile{"a slow sound behind an empty data chunk", hidden},
        systest::NotAFile{"blocks of silence in another format", silence}})
    ExpectPlayedWithin(flood, false, kModestKiB);
}

// A file that says it is empty holds no sound; one of /proc says so and is made up as it is read,
// to its bound: neither is read.
TEST_F(SoundTest, AFileThatSaysItIsEmptyIsNotRead) {
  constexpr long kNothingReadKiB = 1 << 10;
  for (const systest::NotAFile& empty :
       {systest::NotAFile{"an empty file", Write("empty.wav", "")}, systest::MakeEndlessFile(root, ".wav")})
    ExpectPlayedWithin(empty, false, kNothingReadKiB);
}

// Whatever a wave file within a sound's bound declares, it plays or is refused within the room the
// sound output has: its decoding and conversion are planned from its header before it is decoded,
// and converted piece by piece.
TEST_F(SoundTest, EverySoundPlaysOrIsRefusedWithinTheRoomForSounds) {
  constexpr long kRoomKiB = 128 << 10;
  constexpr uint32_t kMB = 1u << 20;
  struct Case {
    const char* what;
    std::string path;
    bool plays;
  } cases[] = {
      {"31 MB of 8-bit mono at 44,099 Hz",
       WriteSparse(Path("big.wav"), WaveHead(kHeadAfterRiffSize + 31 * kMB, 31 * kMB, 44099), 31 * kMB), false},
      {"16 MB of 8-bit mono at 44,099 Hz",
       WriteSparse(Path("half.wav"), WaveHead(kHeadAfterRiffSize + 16 * kMB, 16 * kMB, 44099), 16 * kMB), true},
      {"12 MB of 8-bit mono at 22,050 Hz",
       WriteSparse(Path("low.wav"), WaveHead(kHeadAfterRiffSize + 12 * kMB, 12 * kMB, 22050), 12 * kMB), true},
      {"760 bytes at 1 Hz",
       Write("slow.wav", WaveHead(kHeadAfterRiffSize + 760, 760, 1) + std::string(760, '\x80')), false},
      // The resampler's last frames, carried out by silence after them, come to more than a piece.
      {"1 KB of 8-bit mono at 4 Hz",
       Write("crawl.wav", WaveHead(kHeadAfterRiffSize + 1024, 1024, 4) + std::string(1024, '\x80')), true},
      {"31 MB of ADPCM at 4 MHz", WriteSparse(Path("adpcm.wav"), AdpcmHead(31 * kMB, 4000000), 31 * kMB), false},
      {"12 MB of ADPCM at 4 MHz", WriteSparse(Path("fast.wav"), AdpcmHead(12 * kMB, 4000000), 12 * kMB), true},
  };
  for (const Case& c : cases) ExpectPlayedWithin({c.what, c.path}, c.plays, kRoomKiB);
}

// The sounds kept for playing again count toward the same room: two sounds of 64 MB each once
// converted, played in turn, each make room for the other.
TEST_F(SoundTest, KeptSoundsMakeRoomForOthers) {
  constexpr long kRoomKiB = 128 << 10;
  constexpr uint32_t kData = 16u << 20;  // 8-bit mono at the device's rate: four times as much for it
  const std::string a = WriteSparse(Path("a.wav"), WaveHead(kHeadAfterRiffSize + kData, kData, 44100), kData);
  const std::string b = WriteSparse(Path("b.wav"), WaveHead(kHeadAfterRiffSize + kData, kData, 44100), kData);
  const std::string real = Wave(120);
  systest::ExpectInChildWithinMemory({"two large sounds in turn", a}, [&] {
    sound.SORequestSound(real.c_str(), 120);
    if (sound.SOPlaySound() != 1) return false;
    const long before = MostResidentKiB();
    const std::uint64_t decoded = platform::media::SoundsDecoded();
    bool played = true;
    for (const std::string& path : {a, b, a, b}) {
      sound.SORequestSound(path.c_str(), 130);
      played = sound.SOPlaySound() == 1 && played;
    }
    const long grown = MostResidentKiB() - before;
    const std::uint64_t decodes = platform::media::SoundsDecoded() - decoded;
    std::fprintf(stderr, "played %d, decoded %llu, grew by %ld KiB\n", played,
                 static_cast<unsigned long long>(decodes), grown);
    return played && decodes == 4 && grown < kRoomKiB;
  });
}

// Sounds of many sizes come and go, each making room for the next: the sounds kept never hold more
// than the room, and what the sounds let go and what their decoding freed go back to the system,
// never held by the process beside the sounds kept. What it proves is bound by the work done: the
// sounds decoded come to many times the room.
TEST_F(SoundTest, SoundsComingAndGoingStayWithinTheRoomForSounds) {
  constexpr std::uint64_t kRoom = std::uint64_t{128} << 20;
  constexpr long kRoomKiB = kRoom >> 10;
  constexpr uint32_t kSounds = 100, kRounds = 2, kLeast = 64u << 10, kMost = 4u << 20;
  std::vector<std::string> paths;
  for (uint32_t i = 0; i < kSounds; ++i) {
    // 8-bit mono at the device's rate, of sizes in a scattered order: four times as much for it.
    const uint32_t data = kLeast + (kMost - kLeast) / kSounds * (i * 37 % kSounds);
    paths.push_back(WriteSparse(Path("s" + std::to_string(i) + ".wav"),
                                WaveHead(kHeadAfterRiffSize + data, data, 44100), data));
  }
  const std::string real = Wave(120);
  systest::ExpectInChildWithinMemory({"sounds of many sizes in turn", paths[0]}, [&] {
    sound.SORequestSound(real.c_str(), 120);
    if (sound.SOPlaySound() != 1) return false;
    const long before = MostResidentKiB();
    const std::uint64_t decodedBefore = platform::media::SoundBytesDecoded();
    bool played = true;
    std::uint64_t mostHeld = 0;
    for (uint32_t round = 0; round < kRounds; ++round)
      for (const std::string& path : paths) {
        sound.SORequestSound(path.c_str(), 130);
        played = sound.SOPlaySound() == 1 && played;
        mostHeld = std::max(mostHeld, platform::media::SoundBytesHeld());
      }
    const long grown = MostResidentKiB() - before;
    const std::uint64_t decoded = platform::media::SoundBytesDecoded() - decodedBefore;
    std::fprintf(stderr, "played %d, decoded %llu MiB, held at most %llu MiB, grew by %ld KiB\n", played,
                 static_cast<unsigned long long>(decoded >> 20), static_cast<unsigned long long>(mostHeld >> 20),
                 grown);
    return played && decoded >= 8 * kRoom && mostHeld <= kRoom && grown < kRoomKiB;
  });
}

}  // namespace
