/*
 * Checks corekit::ReadTextLine from both sides: the lines it hands out and the raw bytes each line
 * came from. ReadAll reads a byte string to its end through an in-memory file, and the table test
 * compares both results with the input for several length limits and policies.
 */
#include "corekit/linereader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Read {
  std::vector<std::string> lines;
  std::string raw;  // every piece's raw bytes, joined
};

Read ReadAll(const std::string& bytes, corekit::LinePolicy policy) {
  // The stream reads straight from bytes, which outlives it, and the mode "rb" keeps the cast from
  // ever leading to a write.
  FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  Read r;
  std::string line, raw;
  while (corekit::ReadTextLine(f, line, policy, &raw)) {
    r.lines.push_back(line);
    r.raw += raw;
  }
  std::fclose(f);
  return r;
}

using L = std::vector<std::string>;
constexpr auto kSplit = corekit::LongLine::Split;
constexpr auto kDrop = corekit::LongLine::Drop;

TEST(LineReader, EachPolicyReadsTheLinesItsFormatExpects) {
  const struct {
    const char* name;
    std::string bytes;
    corekit::LinePolicy policy;
    L lines;
  } cases[] = {
      {"CR LF and LF", "ab\r\ncd\nef", {10, kSplit}, {"ab", "cd", "ef"}},
      {"empty lines", "\n\r\n\n", {10, kSplit}, {"", "", ""}},
      {"cut at a lone CR", "ab\rcd\nef\n", {10, kSplit}, {"ab", "ef"}},
      // A line of exactly max characters leaves its break for an empty line, as a fixed buffer does.
      {"split", "abcdefg\nxy\n", {3, kSplit}, {"abc", "def", "g", "xy"}},
      {"split at the break", "abc\nxy\n", {3, kSplit}, {"abc", "", "xy"}},
      {"split counts the CR", "abc\r\nxy\n", {3, kSplit}, {"abc", "", "xy"}},
      {"drop", "abcdefg\r\nxy\n", {3, kDrop}, {"abc", "xy"}},
      {"whole", std::string(5000, 'x') + "\nend", {corekit::kWholeLine, kSplit}, {std::string(5000, 'x'), "end"}},
  };
  for (const auto& c : cases) {
    const Read r = ReadAll(c.bytes, c.policy);
    EXPECT_EQ(r.lines, c.lines) << c.name;
    // Text missing from the lines must still turn up here: "defg" in the drop case, "cd" in the
    // lone CR case.
    EXPECT_EQ(r.raw, c.bytes) << c.name << ": the raw pieces are the file as it stands";
  }
}

TEST(LineReader, AnEmptyFileHasNoLines) {
  EXPECT_TRUE(ReadAll("", {10, kSplit}).lines.empty());
}

}  // namespace
