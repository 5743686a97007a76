// The recordings a world plays are held whole while they play, each once however many items play
// it, and all of them together to corekit::kMostWorldRecordingBytes: items each playing a file of
// their own as large as a recording may be hold no more than that, the one that would take them
// past it is refused with its file named, and the world's end gives its share back.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "trustcover.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFullRecordings = static_cast<int>(corekit::kMostWorldRecordingBytes / corekit::kMostRecordingBytes);

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// A recording as large as one may be: a first command (turning left) that lasts far longer than any
// test, then a hole in the file, which takes no disk yet reads as bytes.
std::string LargestRecording(const fs::path& path) {
  const std::string file = whtest::WriteFile(path, "[CM][1]3[MG][1]0[TX][0][RP][5]99999[MX][8]1.000000\r\n");
  fs::resize_file(file, corekit::kMostRecordingBytes);
  return file;
}

// A world of items "Thing <i>", the i-th selected playing plays[i]; its path.
std::string WorldPlaying(const fs::path& folder, const std::vector<std::string>& plays) {
  const fs::path path = folder / "world.rwq";
  whtest::WorldWriter writer(path);
  writer.Room("Hall", 40.0f);
  for (std::size_t i = 0; i < plays.size(); ++i) {
    const std::string statements =
        whtest::WriteFile(folder / ("player" + std::to_string(i) + ".rvc"), "ON select PLAYBACK " + plays[i] + "\r\n");
    writer.Item([&](CItemProp& item) {
      std::snprintf(item.title, sizeof item.title, "Thing %zu", i);
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements.c_str());
      item.position = {-1.0f - static_cast<float>(i), 1.0f, 2.0f};
    });
  }
  return path.string();
}

CRItem* Thing(std::size_t i) {
  CRItem* item = nullptr;
  const std::string name = "Thing " + std::to_string(i);
  return WHState().currentRoom && WHState().currentRoom->SEFindItemByName(name.c_str(), &item) ? item : nullptr;
}

// Selects the item, so that its row starts playing; whether it played: the recording turns it.
bool Plays(std::size_t i) {
  CRItem* item = Thing(i);
  if (!item || !item->statements) return false;
  item->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
  WHState().currentRoom->SERunItems(item, 0);
  return item->ITHasMoved();
}

std::string Comment(whtest::RunningEngine& engine) {
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  return comment;
}

std::string RefusalOf(const std::string& recording) {
  return recording + " would take them past " +
         std::to_string(corekit::kMostWorldRecordingBytes >> 20) + " MiB";
}

}  // namespace

TEST(PlayedRecordings, ItemsEachPlayingTheirOwnRecordingAreHeldToTheWorldsTotal) {
  const fs::path folder = whtest::FreshFolder("ownrecordings");
  std::vector<std::string> plays;
  for (int i = 0; i <= kFullRecordings; ++i)
    plays.push_back(LargestRecording(folder / ("own" + std::to_string(i) + ".rkp")));
  const std::size_t past = plays.size() - 1;  // the one the others leave no room for
  plays.push_back(plays.front());              // one more item playing the first file
  const std::string world = WorldPlaying(folder, plays);

  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  const std::size_t before = HeapInUse();
  for (std::size_t i = 0; i < plays.size(); ++i) {
    SCOPED_TRACE(i);
    // The last item's file is held already, for the first: it counts once and plays.
    EXPECT_EQ(Plays(i), i != past);
  }
  EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::enginemsg::kMsgRecordingRefused));
  EXPECT_EQ(Comment(engine), RefusalOf(plays[past]));
  EXPECT_EQ(WHHeldRecordingBytes(), corekit::kMostWorldRecordingBytes);
  EXPECT_LT(HeapInUse() - before, corekit::kMostWorldRecordingBytes + (std::size_t{4} << 20));

  // Asked again, the refusal is not said again while this world runs.
  engine.Info().RISetInfoMessage(5);
  EXPECT_FALSE(Plays(past));
  EXPECT_EQ(engine.InfoMessage(), 5u);

  // The world's end gives its share back: in the next, the file refused plays first, and the last
  // of the others finds no room.
  RAPTerminate();
  EXPECT_EQ(WHHeldRecordingBytes(), 0u);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  EXPECT_TRUE(Plays(past));
  for (std::size_t i = 0; i + 1 < past; ++i) EXPECT_TRUE(Plays(i)) << i;
  EXPECT_FALSE(Plays(past - 1));
  EXPECT_EQ(Comment(engine), RefusalOf(plays[past - 1]));
  // The trust decision of the load read the recordings to the same total, in the items' order: the
  // one past it was never read, so what it plays is vouched for by no answer.
  EXPECT_EQ(Thing(past)->statementsTrusted, 0);
  EXPECT_EQ(Thing(0)->statementsTrusted, 1);
}

TEST(PlayedRecordings, NamesOfOneRecordingCountOnceForTheTrustAsForThePlayers) {
  const fs::path folder = whtest::FreshFolder("spelledrecording");
  fs::create_directories(folder / "d");
  const std::string file = LargestRecording(folder / "one.rkp");
  fs::create_symlink(file, folder / "link.rkp");
  // More names of the file than files as large as it the world's recordings may hold.
  std::vector<std::string> plays = {file, (folder / "link.rkp").string()};
  for (std::string spelled = "./"; static_cast<int>(plays.size()) <= kFullRecordings; spelled += "d/../")
    plays.push_back((folder / spelled / "one.rkp").string());
  const std::string world = WorldPlaying(folder, plays);

  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  for (std::size_t i = 0; i < plays.size(); ++i) {
    SCOPED_TRACE(plays[i]);
    EXPECT_TRUE(Plays(i));
    EXPECT_EQ(Thing(i)->statementsTrusted, 1) << "what it plays was vouched for";
  }
  EXPECT_EQ(WHHeldRecordingBytes(), corekit::kMostRecordingBytes);
}
