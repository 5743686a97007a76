#include "corekit/tagfields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct Record {
  float number;
  int count;
  char text[8];
};

const corekit::TagField kFloat{"[FLO]", corekit::FieldType::Float, 0, 0, offsetof(Record, number), -1, 0, nullptr};
const corekit::TagField kInt{"[INT]", corekit::FieldType::Int, 0, 0, offsetof(Record, count), -1, 0, nullptr};
const corekit::TagField kText{"[TXT]", corekit::FieldType::Text, 0, sizeof(Record::text), offsetof(Record, text), -1, 0,
                              nullptr};

// The one read must store what the two separate ways store, bit for bit, and judge as they judge.
void ExpectReadAsTheSeparateWays(const corekit::TagField& field, const std::string& value) {
  Record once{}, twice{};
  std::memset(&once, 0x5a, sizeof once);
  std::memset(&twice, 0x5a, sizeof twice);
  const bool whole = corekit::ReadWholeFieldValue(field, &once, value.data(), value.size());
  corekit::ReadFieldValue(field, &twice, value.data(), value.size());
  EXPECT_EQ(whole, corekit::IsWholeFieldValue(field, value.data(), value.size())) << field.tag << " \"" << value << "\"";
  EXPECT_EQ(std::memcmp(&once, &twice, sizeof once), 0) << field.tag << " \"" << value << "\"";
}

}  // namespace

TEST(TagFields, OneReadOfAValueStoresAndJudgesAsTheTwoSeparateWays) {
  const std::vector<std::string> values = {
      "0.000000", "-0.000000", "1.400000", "-3.500000", "16.777216", "16.777217", "16.777215", "1677721.6",
      "123456789.000000", "0.1", "1.", "1.2.3", "1e5", "1.5e-3", "+5", "+inf", "-inf", "inf", "nan", "-nan", "",
      "-", "--5", "+-5", " 5", "5x", "12345678901234567890", "1e40", "-1e40", "1e-50", "0.0000000001",
      "0.00000000001", std::string(64, '1'), "3." + std::string(61, '3'), "42", "-42", "2147483648", "-2147483649",
      "9a", "abcdefghij"};
  for (const corekit::TagField* field : {&kFloat, &kInt, &kText})
    for (const std::string& value : values) ExpectReadAsTheSeparateWays(*field, value);
  // Floats as the writer writes them, across the magnitudes a world holds and past the exact ones.
  std::mt19937 random(97);
  for (int i = 0; i < 20000; ++i) {
    const float magnitude = std::pow(10.0f, static_cast<float>(i % 12) - 4.0f);
    const float number = std::uniform_real_distribution<float>(-magnitude, magnitude)(random);
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", number);
    ExpectReadAsTheSeparateWays(kFloat, text);
  }
}

// A field's segment is measured without making it (a door weighs the block of what it brings): the
// length told is the length made, for numbers around every carry into another digit, each sign,
// the values that are not numbers, and a million float bit patterns.
TEST(TagFields, ASegmentsLengthIsTheLengthOfTheSegmentMade) {
  std::vector<float> floats = {0.0f, -0.0f, 1e-9f, -1e-9f, 0.4999999f, 1.4f, -77.25f, 16777215.0f, 16777216.0f,
                               3.4e38f, -3.4e38f, INFINITY, -INFINITY, NAN, -NAN, 1e-45f};
  for (double whole = 1; whole <= 1e9; whole *= 10)
    for (const double edge : {whole, whole - 5e-7, whole - 4.9e-7, whole - 5.1e-7, whole - 1e-6}) {
      float value = std::nextafter(static_cast<float>(edge), 0.0f);
      for (int step = 0; step < 5; ++step, value = std::nextafter(value, INFINITY))
        for (const float either : {value, -value}) floats.push_back(either);
    }
  std::mt19937 random(20261216);
  for (int i = 0; i < 1000000; ++i) {
    const std::uint32_t bits = random();
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    floats.push_back(value);
  }
  char segment[corekit::kMaxFieldSegment + 1];
  for (const float value : floats) {
    Record record{value, 0, ""};
    ASSERT_EQ(corekit::FieldSegmentLength(kFloat, &record), corekit::MakeFieldSegment(kFloat, &record, segment))
        << segment;
  }
  for (const int count : {0, -1, 9, 10, -10, 2147483647, -2147483647 - 1}) {
    Record record{0, count, "abc\r\n"};
    EXPECT_EQ(corekit::FieldSegmentLength(kInt, &record), corekit::MakeFieldSegment(kInt, &record, segment));
    EXPECT_EQ(corekit::FieldSegmentLength(kText, &record), corekit::MakeFieldSegment(kText, &record, segment));
  }
}
