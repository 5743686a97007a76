// Recordings that many items play are held once: recorders playing one file share the bytes read,
// and a file changed since is read afresh, each read with the hash of its own bytes.
#include "sharedbytes.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "contenthash.h"
#include "corekit/contentbounds.h"
#include "corekit/recordedinput.h"
#include "support/enginehome.h"
#include "trustcover.h"

namespace fs = std::filesystem;

namespace {

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A recording of `lines` entries of command 1.
std::string Recording(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "[CM][1]1[MG][1]0[TX][0][RP][1]0[MX][8]1.000000\r\n";
  return text;
}

// count recorders set to play the file, none started yet.
std::vector<std::unique_ptr<CRInputRecord>> RecordersOf(const std::string& path, int count) {
  WHWatchPlayedRecordings();
  std::vector<std::unique_ptr<CRInputRecord>> recorders;
  for (int i = 0; i < count; ++i) {
    recorders.push_back(std::make_unique<CRInputRecord>());
    recorders.back()->IRInitialise();
    recorders.back()->IRSetFileName(path.c_str(), 1);
  }
  return recorders;
}

// The next command the recorder plays; -1 at the end of the recording.
int NextCommand(CRInputRecord& recorder) {
  int command = 0, flags = 0;
  float magnitude = 0;
  char text[RU_MAX_PATH + 1] = "";
  return recorder.IRGetCommand(&command, &flags, &magnitude, text) ? command : -1;
}

}  // namespace

TEST(SharedBytes, RecordersPlayingOneRecordingHoldItOnce) {
  const fs::path folder = whtest::FreshFolder("sharedrecording");
  const std::string recording = Recording(40000);  // about 2 MB
  const std::string path = whtest::WriteFile(folder / "long.rkp", recording);
  const auto recorders = RecordersOf(path, 10);
  const std::size_t before = HeapInUse();
  for (const auto& recorder : recorders) EXPECT_EQ(NextCommand(*recorder), 1);
  EXPECT_LT(HeapInUse() - before, 2 * recording.size());
}

// Each recorder holds its own place in what it plays and little else: a world of many items
// playing one short recording holds about as much for it as for the items themselves.
TEST(SharedBytes, EachRecorderPlayingASharedRecordingHoldsLittleBeyondIt) {
  const fs::path folder = whtest::FreshFolder("manyrecorders");
  const std::string path = whtest::WriteFile(folder / "short.rkp", Recording(20));
  constexpr int kRecorders = 2000;
  constexpr std::size_t kMostEach = 2048;
  const auto recorders = RecordersOf(path, kRecorders);
  const std::size_t before = HeapInUse();
  for (const auto& recorder : recorders) ASSERT_EQ(NextCommand(*recorder), 1);
  EXPECT_LT((HeapInUse() - before) / kRecorders, kMostEach);
  // Played through to the end, each as it was written.
  for (const auto& recorder : recorders) {
    int commands = 1;
    while (NextCommand(*recorder) == 1) ++commands;
    ASSERT_EQ(commands, 20);
  }
}

TEST(SharedBytes, AFileChangedSinceIsReadAfreshWithItsOwnHash) {
  const fs::path folder = whtest::FreshFolder("sharedchanged");
  const std::string path = whtest::WriteFile(folder / "play.rkp", Recording(2));
  WHSharedFiles files(corekit::kMostRecordingBytes, corekit::kMostWorldRecordingBytes);
  const WHSharedBytes first = files.Read(path.c_str());
  ASSERT_NE(first.bytes, nullptr);
  EXPECT_EQ(files.Read(path.c_str()).bytes, first.bytes);

  // Another file put in its place, and the same file written over: each read anew.
  const std::string other = whtest::WriteFile(folder / "other.rkp", Recording(3));
  fs::rename(other, path);
  const WHSharedBytes second = files.Read(path.c_str());
  ASSERT_NE(second.bytes, nullptr);
  EXPECT_EQ(std::string(second.bytes->begin(), second.bytes->end()), Recording(3));
  EXPECT_EQ(second.sha256, WHSha256(second.bytes->data(), second.bytes->size()));
  whtest::WriteFile(path, Recording(4));
  const WHSharedBytes third = files.Read(path.c_str());
  ASSERT_NE(third.bytes, nullptr);
  EXPECT_EQ(std::string(third.bytes->begin(), third.bytes->end()), Recording(4));
  EXPECT_EQ(third.sha256, WHSha256(third.bytes->data(), third.bytes->size()));
  // What was read first stays as it was read, for whoever still plays it.
  EXPECT_EQ(std::string(first.bytes->begin(), first.bytes->end()), Recording(2));
}
