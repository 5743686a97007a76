#include "corekit/segments.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "corekit/texthelp.h"

namespace {
std::string Extract(const char* tag, const char* line, int max = 260) {
  char out[300] = "untouched";
  return RUExtractField(tag, line, out, max) ? std::string(out) : std::string("<none>");
}
}  // namespace

TEST(Segments, WritersProduceTagLengthValue) {
  char buf[200];
  int n = 0;
  EXPECT_EQ(RUMkNumSegment(buf, "[iid]", 101, &n), 1);
  EXPECT_STREQ(buf, "[iid][3]101");
  EXPECT_EQ(n, 11);
  RUMkLineSegment(buf, "[X]", "a]b[c", &n);
  EXPECT_STREQ(buf, "[X][5]a]b[c");
  RUMkLongSegment(buf, "[L]", -7, &n);
  EXPECT_STREQ(buf, "[L][2]-7");
  RUMkFloatSegment(buf, "[F]", 1.5f, &n);
  EXPECT_STREQ(buf, "[F][8]1.500000");
  RUMkDoubleSegment(buf, "[D]", -0.25, &n);
  EXPECT_STREQ(buf, "[D][11]-0.25000000");
  RUMkLineSegment(buf, "[E]", "", &n);
  EXPECT_STREQ(buf, "[E][0]");
}

// A value that is no finite number is written so that the number reader takes it back as itself:
// "inf" and "nan" with a sign, which is what the reader takes a number from. A file of an earlier
// writer that holds them without one still reads them as 0, as it always did.
TEST(Segments, NonFiniteFloatsReadBackAsWritten) {
  const struct {
    float value;
    const char* written;
  } cases[] = {
      {std::numeric_limits<float>::infinity(), "[F][4]+inf"},
      {-std::numeric_limits<float>::infinity(), "[F][4]-inf"},
      {std::numeric_limits<float>::quiet_NaN(), "[F][4]+nan"},
      {-std::numeric_limits<float>::quiet_NaN(), "[F][4]-nan"},
  };
  for (const auto& c : cases) {
    char buf[64];
    int n = 0;
    RUMkFloatSegment(buf, "[F]", c.value, &n);
    EXPECT_STREQ(buf, c.written);
    float back = 0.0f;
    EXPECT_EQ(RUSafeATOF(buf + 6, &back), 1) << c.written;
    EXPECT_EQ(std::isnan(back), std::isnan(c.value)) << c.written;
    if (!std::isnan(c.value)) EXPECT_EQ(back, c.value) << c.written;
    EXPECT_EQ(std::signbit(back), std::signbit(c.value)) << c.written;
    // Read back and written again, the same text.
    char again[64];
    RUMkFloatSegment(again, "[F]", back, &n);
    EXPECT_STREQ(again, c.written);
  }
  char buf[64];
  int n = 0;
  RUMkDoubleSegment(buf, "[D]", std::numeric_limits<double>::infinity(), &n);
  EXPECT_STREQ(buf, "[D][4]+inf");
  for (const char* earlier : {"inf", "nan"}) {
    float back = 1.0f;
    EXPECT_EQ(RUSafeATOF(earlier, &back), 0);
    EXPECT_EQ(back, 0.0f);
  }
}

TEST(Segments, NumbersIgnoreTheProcessLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  std::string saved = old ? old : "C";
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
  char buf[64];
  int n = 0;
  RUMkFloatSegment(buf, "[F]", 2.5f, &n);
  std::setlocale(LC_NUMERIC, saved.c_str());
  EXPECT_STREQ(buf, "[F][8]2.500000");
}

TEST(Segments, LineIsBuiltByAppending) {
  char line[200];
  int n = 0, total = 0;
  RUMkLineSegment(line + total, "[A]", "xy", &n);
  total += n;
  RUMkNumSegment(line + total, "[B]", 42, &n);
  total += n;
  EXPECT_STREQ(line, "[A][2]xy[B][2]42");
  EXPECT_EQ(total, 16);
}

TEST(Segments, ExtractFieldCases) {
  struct Case {
    const char* tag;
    const char* line;
    int max;
    const char* want;
  } cases[] = {
      {"[X]", "[X][5]a]b[c", 260, "a]b[c"},
      {"[B]", "[A][2]xy[B][3]abc\r\n", 260, "abc"},
      {"[B]", "[A][2]xy", 260, "<none>"},
      {"[B]", " [B][3]abc", 260, "<none>"},
      {"[B]", "[A][2]xy[B][3]abc", 2, "ab"},
      {"[MK", "[MKN][2]ok", 260, "ok"},
      {"[A]", "[A][1]x[A][1]y", 260, "x"},
      {"[A]", "[A][9]short", 260, "short"},      // length past the end: the rest of the line
      {"[B]", "[A][-3]xyz[B][1]q", 260, "<none>"},  // a negative length never walks back
      {"[B]", "[A][99]xy[B][1]q", 260, "<none>"},
      {"[A]", "[A]3]x", 260, "<none>"},
      {"[A]", "[A][0]", 260, ""},
      {"[A]", "", 260, "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(c.tag, c.line, c.max), c.want) << c.line;
}

TEST(Segments, RoundTripThroughWriterAndReader) {
  const char* values[] = {"plain", "[brackets][9]inside", "C:\\path\\x.bmp", "  spaced  "};
  for (const char* v : values) {
    char line[200];
    int n;
    RUMkLineSegment(line, "[V]", v, &n);
    EXPECT_EQ(Extract("[V]", line), v);
  }
}

// A value's line breaks would end the segment's line early and pass the rest of the value off as
// lines of the file; each is written as a space, the length and the other characters kept.
TEST(Segments, LineBreaksInAValueAreWrittenAsSpaces) {
  const struct {
    const char* value;
    const char* want;
  } cases[] = {
      {"notes\r\n[METI]\r\n[ITEM]\r\n[INA][4]evil", "[T][35]notes  [METI]  [ITEM]  [INA][4]evil"},
      {"lone\rcr", "[T][7]lone cr"},
      {"lone\nlf", "[T][7]lone lf"},
      {"\n", "[T][1] "},
      {"tab\tand ] kept", "[T][14]tab\tand ] kept"},
  };
  for (const auto& c : cases) {
    char line[200];
    int n = 0;
    EXPECT_EQ(RUMkLineSegment(line, "[T]", c.value, &n), 1);
    EXPECT_STREQ(line, c.want);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.want)));
  }
}
