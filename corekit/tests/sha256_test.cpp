#include "corekit/sha256.h"

#include <gtest/gtest.h>

#include <string>

// Known digests, and the same digest whatever the pieces the bytes are fed in.
TEST(Sha256, KnownDigestsInAnyPieces) {
  EXPECT_EQ(corekit::Sha256Hex("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(corekit::Sha256Hex("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";  // 56 bytes: two blocks
  const std::string want = "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
  EXPECT_EQ(corekit::Sha256Hex(two.data(), two.size()), want);
  for (size_t piece : {1u, 7u, 55u, 64u}) {
    corekit::Sha256 hash;
    for (size_t at = 0; at < two.size(); at += piece) hash.Add(two.data() + at, std::min(piece, two.size() - at));
    EXPECT_EQ(hash.Hex(), want) << piece;
  }
  const std::string million(1000000, 'a');
  EXPECT_EQ(corekit::Sha256Hex(million.data(), million.size()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
