// The film plug-in's operations as the host calls them: channels, commands, depth, the files it
// names for packing a world, and how several hosts in one process share it.
#include <climits>
#include <cstring>

#include "corekit/limits.h"
#include "corekit/texturelists.h"
#include "filmtest.h"

namespace filmtest {
namespace {

using Entry = std::pair<int, std::string>;

class FilmExports : public FilmTest {
 protected:
  std::vector<Entry> ChannelList() {
    std::vector<Entry> seen;
    int id = -1;
    char name[RSI_TEXT_SIZE];
    for (int more = plugin_.PU_RSIGetFirstChannel(&id, name); more;
         more = plugin_.PU_RSIGetNextChannel(&id, name))
      seen.emplace_back(id, name);
    return seen;
  }
  std::vector<Entry> CommandList(int channel) {
    std::vector<Entry> seen;
    int id = -1;
    char name[RSI_TEXT_SIZE];
    for (int more = plugin_.PU_RSIGetFirstCommand(channel, &id, name); more;
         more = plugin_.PU_RSIGetNextCommand(channel, &id, name))
      seen.emplace_back(id, name);
    return seen;
  }
};

TEST_F(FilmExports, DescribesItselfAndEnumeratesChannelsAndCommands) {
  char text[RSI_TEXT_SIZE];
  ASSERT_EQ(plugin_.PU_RSIGetRSIVersion(text), 1);
  EXPECT_STREQ(text, "RSI 1.4.444");
  ASSERT_EQ(plugin_.PU_RSIGetDescription(text), 1);
  EXPECT_STREQ(text, "Use animated AVI files as TALVO textures");
  EXPECT_EQ(plugin_.PU_RSIIsChannelSetupAvailable(), 1);
  EXPECT_EQ(plugin_.PU_RSIIsCommandSetupAvailable(), 1);

  int id = -1;
  EXPECT_EQ(plugin_.PU_RSIGetNextChannel(&id, text), 0);  // not started
  EXPECT_EQ(plugin_.PU_RSIGetNextCommand(0, &id, text), 0);
  EXPECT_TRUE(ChannelList().empty());  // no channel file yet

  // The channel enumeration reads the file afresh.
  Channels("-1\n\n\n1\n/f/a.avi\nFirst\n-1\n\n\n-1\n\n\n4\n/f/b.avi\nSecond\n");
  EXPECT_EQ(ChannelList(), (std::vector<Entry>{{1, "First"}, {4, "Second"}}));
  EXPECT_EQ(plugin_.PU_RSIGetNextChannel(&id, text), 0);  // stays ended

  EXPECT_EQ(CommandList(4), (std::vector<Entry>{{0, "Start"}, {1, "Stop"}, {2, "Rewind"}}));
  EXPECT_EQ(plugin_.PU_RSIGetNextCommand(4, &id, text), 0);  // stays ended

  EXPECT_EQ(plugin_.PU_RSIIsFrameAvailable(1), 1);
  EXPECT_EQ(plugin_.PU_RSIIsFrameAvailable(2), 0);
}

TEST_F(FilmExports, ChannelIdsFromWorldsAreCheckedAndFramesAre32Bit) {
  Channels("0\n/f/a.avi\nA\n");
  ASSERT_EQ(plugin_.PU_RSIRefreshConfig(), 1);  // slot 0's film changed
  D3DRMIMAGE image{};
  int w = 0, h = 0, id = 0;
  char name[RSI_TEXT_SIZE];
  for (int channel : {-1, 10, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(channel);
    EXPECT_EQ(plugin_.PU_RSIIsFrameAvailable(channel), 0);
    EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(channel), 0);
    EXPECT_EQ(plugin_.PU_RSIGetFrame(channel, &image), 0);
    EXPECT_EQ(plugin_.PU_RSISetResolution(channel, 64, 64), 0);
    EXPECT_EQ(plugin_.PU_RSIGetResolution(channel, &w, &h), 0);
    EXPECT_EQ(plugin_.PU_RSIDoCommand(channel, 0), 0);
    EXPECT_EQ(plugin_.PU_RSIGetFirstCommand(channel, &id, name), 0);
  }
  EXPECT_EQ(plugin_.PU_RSIDoCommand(0, -1), 0);
  EXPECT_EQ(plugin_.PU_RSIDoCommand(0, 3), 0);
  EXPECT_EQ(plugin_.PU_RSIDoCommand(0, 2), 1);

  // A film never opened and no size asked for: 0 x 0. Sizes from 1 to 2048 only.
  ASSERT_EQ(plugin_.PU_RSIGetResolution(0, &w, &h), 1);
  EXPECT_EQ(w * 10000 + h, 0);
  for (auto [sw, sh] : {std::pair{0, 16}, {16, 0}, {2049, 16}, {-5, 16}})
    EXPECT_EQ(plugin_.PU_RSISetResolution(0, sw, sh), 0) << sw << " x " << sh;
  ASSERT_EQ(plugin_.PU_RSISetResolution(0, 2048, 1), 1);
  ASSERT_EQ(plugin_.PU_RSIGetResolution(0, &w, &h), 1);
  EXPECT_EQ(w * 10000 + h, 2048 * 10000 + 1);

  for (int bits : {8, 16, 24, 0}) EXPECT_EQ(plugin_.PU_RSISetColorDepth(bits), 0) << bits;
  EXPECT_EQ(plugin_.PU_RSISetColorDepth(32), 1);
  int bits = 0;
  ASSERT_EQ(plugin_.PU_RSIGetColorDepth(&bits), 1);
  EXPECT_EQ(bits, 32);
}

TEST_F(FilmExports, RefreshReportsOnlyChangedFilms) {
  Channels("0\n/f/a.avi\nA\n1\n/f/b.avi\nB\n");
  EXPECT_EQ(plugin_.PU_RSIRefreshConfig(), 1);
  EXPECT_EQ(plugin_.PU_RSIRefreshConfig(), 0);
  Channels("0\n/f/a.avi\nRenamed\n1\n/f/b.avi\nB\n");
  EXPECT_EQ(plugin_.PU_RSIRefreshConfig(), 0);
  Channels("0\n/f/a.avi\nA\n");  // slot 1 loses its film
  EXPECT_EQ(plugin_.PU_RSIRefreshConfig(), 1);
  EXPECT_EQ(plugin_.PU_RSIIsFrameAvailable(1), 0);
}

TEST_F(FilmExports, ListsItselfTheRelativeCopyAndEachFilmForPacking) {
  char from[RSI_TEXT_SIZE], as[RSI_TEXT_SIZE];
  EXPECT_EQ(plugin_.PU_RSIGetNextConfigFileName(from, as), 0);  // not started
  Channels("-1\n\n\n1\r\nC:\\films\\one.avi\r\nOne\r\n-1\n\n\n-1\n\n\n4\n/films/two.avi\nTwo\n");

  ASSERT_EQ(plugin_.PU_RSIGetFirstConfigFileName(from, as), 1);
  EXPECT_EQ(std::string(from), own_);
  EXPECT_EQ(std::string(as), own_);

  ASSERT_EQ(plugin_.PU_RSIGetNextConfigFileName(from, as), 1);
  const std::string copy = from;
  EXPECT_EQ(std::string(as), channelFile_);
  EXPECT_EQ(fs::path(copy).parent_path(), root_ / "temp");  // a private file of the user's
  EXPECT_EQ(fs::path(copy).extension(), ".nfg");
  EXPECT_EQ(ReadFile(copy),
            "-1\n\n\n1\n?TALVORWQDIR?\\one.avi\nOne\n-1\n\n\n-1\n\n\n"
            "4\n?TALVORWQDIR?/two.avi\nTwo\n");

  std::vector<std::string> films;
  while (plugin_.PU_RSIGetNextConfigFileName(from, as)) {
    EXPECT_STREQ(from, as);
    films.push_back(from);
  }
  EXPECT_EQ(films, (std::vector<std::string>{"C:\\films\\one.avi", "/films/two.avi"}));
  EXPECT_EQ(plugin_.PU_RSIGetNextConfigFileName(from, as), 0);

  // Listing again replaces the copy; terminating removes it.
  ASSERT_EQ(plugin_.PU_RSIGetFirstConfigFileName(from, as), 1);
  ASSERT_EQ(plugin_.PU_RSIGetNextConfigFileName(from, as), 1);
  EXPECT_FALSE(fs::exists(copy));
  const std::string second = from;
  EXPECT_TRUE(fs::exists(second));
  EXPECT_EQ(plugin_.PU_RSITerminate(), 1);
  EXPECT_FALSE(fs::exists(second));
}

TEST_F(FilmExports, NoCopyMeansNoFilmsListed) {
  char from[RSI_TEXT_SIZE], as[RSI_TEXT_SIZE];
  // No channel file: nothing to copy.
  ASSERT_EQ(plugin_.PU_RSIGetFirstConfigFileName(from, as), 1);
  EXPECT_EQ(plugin_.PU_RSIGetNextConfigFileName(from, as), 0);
  // A temporary folder that cannot be written: the copy fails and the films are not listed.
  Channels("0\n/films/one.avi\nOne\n");
  setenv("TMPDIR", (root_ / "missing").c_str(), 1);
  ASSERT_EQ(plugin_.PU_RSIGetFirstConfigFileName(from, as), 1);
  EXPECT_EQ(plugin_.PU_RSIGetNextConfigFileName(from, as), 0);
}

// The world normaliser loads the plug-in a second time in the same process and terminates it:
// the films the first host shows go on, and the packed folder gets the plug-in's files.
TEST_F(FilmExports, PackingAWorldLeavesFilmsShownInTheSameProcess) {
  const std::string film = Film("clip.avi", testfilms::Kind::Pal8, 16, 16, 3);
  Channels("0\n" + film + "\nClip\n");
  ASSERT_EQ(plugin_.PU_RSIRefreshConfig(), 1);
  D3DRMIMAGE image{};
  ASSERT_EQ(plugin_.PU_RSIGetFrame(0, &image), 1);

  const fs::path packed = root_ / "packed";
  fs::create_directories(packed);
  char plugin[RU_MAX_PATH + 1] = "film_rsi.dll";
  EXPECT_EQ(RUCopyRSIDependents(plugin, (packed.string() + "/").c_str(), 1), 1);
  EXPECT_TRUE(fs::exists(packed / "film_rsi.dll"));
  EXPECT_EQ(ReadFile((packed / "film_rsi.cfg").string()), "0\n?TALVORWQDIR?/clip.avi\nClip\n");
  EXPECT_TRUE(fs::exists(packed / "clip.avi"));
  EXPECT_TRUE(fs::is_empty(root_ / "temp"));  // the copy is gone

  EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(0), 1);  // still open
  ASSERT_EQ(plugin_.PU_RSIGetFrame(0, &image), 1);
  EXPECT_EQ(Probe(image, 0, 15), testfilms::Colour(0));

  // A second host of its own ends too: still the first one's film.
  CRPlugin other;
  ASSERT_TRUE(Load(other));
  ASSERT_EQ(other.PU_RSIInitialise(own_.c_str()), 1);
  other.PUTerminate();
  EXPECT_EQ(plugin_.PU_RSIAdvanceByOneFrame(0), 1);
}

}  // namespace
}  // namespace filmtest
