// Numbers of the text form read exactly as the C library reads them, whichever path reads them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "xtokens.h"

namespace {

// The appended semicolon ends the number and gives no token of its own: the call after it must
// already return end. EXPECT_EQ compares the doubles exactly, so a result one bit off strtod's
// does not pass.
TEST(TextNumbers, ReadAsStrtodReadsThem) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so that case checks the rounding.
  const char* cases[] = {"0",          "-7",          "0.000000",   "-0.123456",  "1.000000",
                         "96.078430",  ".5",          "-.25",       "2.5e-3",     "2.5E+2",
                         "1e22",       "1e23",        "3.14159265358979", "0.1234567890123456789",
                         "123456789012345678901", "9007199254740993", "1e-30", "+4.5"};
  for (const char* text : cases) {
    const std::string bytes = std::string(text) + ";";
    xfile::TextLexer lexer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const xfile::Token t = lexer.Next();
    ASSERT_EQ(t.kind, xfile::Tok::number) << text;
    EXPECT_EQ(t.number, std::strtod(text, nullptr)) << text;
    EXPECT_EQ(lexer.Next().kind, xfile::Tok::end) << text;
  }
}

// A sign or point without a digit must give error, not a zero.
TEST(TextNumbers, WhatIsNoNumberBreaksTheFile) {
  for (const char* text : {"-", ".", "-."}) {
    const std::string bytes = text;
    xfile::TextLexer lexer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(lexer.Next().kind, xfile::Tok::error) << text;
  }
}

}  // namespace
