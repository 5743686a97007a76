#include "corekit/textcipher.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

std::string Cipher(const char* key, std::string text, int direction) {
  std::string k = key;
  shy11(k.data());
  shy16(text.data(), direction);
  return text;
}

}  // namespace

TEST(TextCipher, KeyLengthLimits) {
  struct Case {
    size_t length;
    int accepted;
  };
  for (Case c : {Case{3, 0}, Case{4, 1}, Case{100, 1}, Case{101, 0}}) {
    std::string key(c.length, 'k');
    testing::internal::CaptureStderr();
    EXPECT_EQ(shy11(key.data()), c.accepted) << c.length;
    std::string err = testing::internal::GetCapturedStderr();
    if (c.accepted) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_NE(err.find(c.length == 3 ? "311: ERROR: Encryption key is too short."
                                       : "310: ERROR: Encryption key is too long."),
                std::string::npos);
      EXPECT_EQ(err.find(key), std::string::npos);  // the key itself is never shown
    }
  }
  // After a refused key text passes unchanged.
  std::string refused = "abc";
  shy11(refused.data());
  std::string text = "plain text";
  shy16(text.data(), 0);
  EXPECT_EQ(text, "plain text");
}

TEST(TextCipher, RoundTrips) {
  std::mt19937 rng(7);
  std::string longText;
  for (int i = 0; i < 20000; ++i) longText += static_cast<char>(32 + rng() % 95);
  const std::string texts[] = {
      "[INA][5]Hello[XCO][8]1.500000",
      "line one\nline two\r\n",
      "caf\xc3\xa9 and \xe2\x82\xac stay",
      longText,
  };
  for (const std::string& text : texts) {
    std::string secret = Cipher("a fine key", text, 0);
    EXPECT_NE(secret, text);
    EXPECT_EQ(secret.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      if (static_cast<unsigned char>(text[i]) >= 128 || text[i] == '\n' || text[i] == '\r') {
        EXPECT_EQ(secret[i], text[i]) << i;
      }
    }
    EXPECT_EQ(Cipher("a fine key", secret, 1), text);
    EXPECT_NE(Cipher("another key", secret, 1), text);
  }
}

TEST(TextCipher, PiecesAndOrderMatter) {
  std::string key = "pieces";
  shy11(key.data());
  std::string a = "first line", b = "second line";
  shy16(a.data(), 0);
  shy16(b.data(), 0);
  shy11(key.data());
  shy16(a.data(), 1);
  shy16(b.data(), 1);
  EXPECT_EQ(a, "first line");
  EXPECT_EQ(b, "second line");
}

TEST(TextCipher, KeyCharactersOutsideTheAlphabetBecomeBlanks) {
  std::string key = "key\xc3\xa9x";
  ASSERT_EQ(shy11(key.data()), 1);
  EXPECT_EQ(key, "key  x");
  EXPECT_EQ(Cipher("key\x01\x02x", "same text", 0), Cipher("key  x", "same text", 0));
}

TEST(TextCipher, EmptyTextAndIllegalDirection) {
  std::string key = "state";
  shy11(key.data());
  std::string empty;
  EXPECT_EQ(shy16(empty.data(), 0), 0);
  std::string text = "abc";
  shy16(text.data(), 0);
  EXPECT_EQ(text, Cipher("state", "abc", 0));  // the empty text moved nothing

  std::string odd = "a\xc3\xa9";
  testing::internal::CaptureStderr();
  EXPECT_EQ(shy16(odd.data(), 2), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("312"), std::string::npos);
  EXPECT_EQ(odd[0], '\0');
  EXPECT_EQ(odd[1], '\xc3');
}
