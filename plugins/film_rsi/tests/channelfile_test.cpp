/*
 * Checks the text form of the channel file: parsing, formatting, the relative copy and the path
 * derived from the plug-in's own. A slot takes three lines, id, path and name, and its position in
 * the text decides which slot it is; the id must agree with that position, or is -1 for an unused
 * slot. The inputs are literal texts, and no test here creates a film or a channel file.
 */
#include "channelfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace film {
namespace {

struct Expected {
  int slot;
  int id;
  std::string path, name;
};

struct Case {
  const char* what;
  std::string text;
  std::vector<Expected> used;  // every other slot is unused, with no path and no name
};

TEST(ChannelFile, ReadsSlotsAndLeavesBadOnesUnused) {
  // One character over the limit and exactly at it: the first spoils its slot, the second is still
  // read as a name.
  const std::string longLine(kLongestLine + 1, 'x');
  const std::string longest(kLongestLine, 'y');
  // The folder passed below, /worlds/w1, replaces ?TALVORWQDIR? at the start of a path. Of what
  // follows the token only the file name is kept, so /deep/er/clip.avi ends as
  // /worlds/w1/clip.avi; a backslash before the name stays, and a missing separator becomes a
  // slash.
  const Case cases[] = {
      {"empty", "", {}},
      {"one slot, no final line end", "0\n/f/a.avi\nA", {{0, 0, "/f/a.avi", "A"}}},
      {"CR LF lines", "0\r\n/f/a.avi\r\nA\r\n-1\r\n\r\n\r\n2\r\nb.avi\r\nB\r\n",
       {{0, 0, "/f/a.avi", "A"}, {2, 2, "b.avi", "B"}}},
      {"short file: the channels it does not reach are unused", "0\na\nA\n1\nb\n",
       {{0, 0, "a", "A"}, {1, 1, "b", ""}}},
      {"an id other than the slot's own spoils that slot only", "0\na\nA\n7\nb\nB\n2\nc\nC\n",
       {{0, 0, "a", "A"}, {2, 2, "c", "C"}}},
      {"a line too long spoils its slot and shifts nothing",
       "0\n" + longLine + "\nA\n1\nb\nB\n2\nc\n" + longest + "\n",
       {{1, 1, "b", "B"}, {2, 2, "c", longest}}},
      {"an unused slot keeps no path", "-1\nstray.avi\nStray\n1\nb\nB\n", {{1, 1, "b", "B"}}},
      {"token with a backslash", "0\n?TALVORWQDIR?\\clip.avi\nA\n",
       {{0, 0, "/worlds/w1\\clip.avi", "A"}}},
      {"token with a slash and folders", "0\n?TALVORWQDIR?/deep/er/clip.avi\nA\n",
       {{0, 0, "/worlds/w1/clip.avi", "A"}}},
      {"token without a separator", "0\n?TALVORWQDIR?clip.avi\nA\n",
       {{0, 0, "/worlds/w1/clip.avi", "A"}}},
      {"token only at the start counts", "0\nC:\\?TALVORWQDIR?\\clip.avi\nA\n",
       {{0, 0, "C:\\?TALVORWQDIR?\\clip.avi", "A"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ChannelEntries read = ParseChannelFile(c.text, "/worlds/w1");
    std::vector<bool> seen(kSlots, false);
    for (const Expected& e : c.used) {
      seen[e.slot] = true;
      EXPECT_EQ(read[e.slot].id, e.id) << e.slot;
      EXPECT_EQ(read[e.slot].path, e.path) << e.slot;
      EXPECT_EQ(read[e.slot].name, e.name) << e.slot;
    }
    // Slots that the case does not list are checked too, which catches an entry that landed in the
    // wrong place.
    for (int k = 0; k < kSlots; ++k) {
      if (seen[k]) continue;
      EXPECT_FALSE(read[k].Used()) << k;
      EXPECT_EQ(read[k].path + read[k].name, "") << k;
    }
  }
}

TEST(ChannelFile, WritesThirtyLfLinesThatReadBack) {
  ChannelEntries entries;
  entries[1] = {1, "/films/one.avi", "One"};
  entries[9] = {9, "C:\\films\\nine.avi", "Nine"};
  const std::string text = FormatChannelFile(entries);
  // Unused slot 0, used slot 1 and unused slot 2 take 5 + 21 + 5 = 31 characters.
  EXPECT_EQ(text.substr(0, 31), "-1\n\n\n1\n/films/one.avi\nOne\n-1\n\n\n");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 30);
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // Another folder shows that paths without the token do not depend on it.
  const ChannelEntries again = ParseChannelFile(text, "/elsewhere");
  for (int k = 0; k < kSlots; ++k) {
    EXPECT_EQ(again[k].id, entries[k].id);
    EXPECT_EQ(again[k].path, entries[k].path);
    EXPECT_EQ(again[k].name, entries[k].name);
  }
}

TEST(ChannelFile, RelativeCopyNamesFilmsBesideTheChannelFile) {
  const std::string text =
      "0\r\nC:\\films\\one.avi\r\nOne\r\n-1\r\n\r\n\r\n2\r\n/films/two.avi\r\nTwo\r\n"
                           "3\r\nthree.avi\r\nThree\r\n";
  const std::string copy = RelativeCopy(text);
  // Each film keeps the separator that stood before its name, and a bare name gets a backslash.
  // Line ends become LF, and the four slots given are not filled up to ten.
  EXPECT_EQ(copy,
            "0\n?TALVORWQDIR?\\one.avi\nOne\n-1\n\n\n2\n?TALVORWQDIR?/two.avi\nTwo\n"
            "3\n?TALVORWQDIR?\\three.avi\nThree\n");
  // Read from the folder the world is packed into, the films lie there.
  const ChannelEntries read = ParseChannelFile(copy, "/packed");
  EXPECT_EQ(read[0].path, "/packed\\one.avi");
  EXPECT_EQ(read[2].path, "/packed/two.avi");
  EXPECT_EQ(read[3].path, "/packed\\three.avi");
  EXPECT_EQ(RelativeCopy(copy), copy);  // a copy of a copy is the same
}

TEST(ChannelFile, ChannelFileLiesBesideThePlugin) {
  EXPECT_EQ(ChannelFilePath("/opt/talvo/plugins/film_rsi.dll"), "/opt/talvo/plugins/film_rsi.cfg");
  // An empty path here makes the first Initialise answer 0 and create no table.
  EXPECT_EQ(ChannelFilePath("dll"), "");
  EXPECT_EQ(ChannelFilePath("a.dll"), "a.cfg");
  // Either kind of separator ends the folder, and the last one counts.
  EXPECT_EQ(FolderOf("C:\\a\\b/film_rsi.cfg"), "C:\\a\\b");
}

}  // namespace
}  // namespace film
