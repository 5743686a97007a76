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

// Bytes of every value, fed whole and in pieces that start and end inside blocks: the digests of
// any other implementation, whichever way this processor hashes whole blocks.
TEST(Sha256, KnownDigestsOfVariedBytes) {
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 31 + 7) % 251);
  const struct {
    std::size_t size;
    const char* digest;
  } known[] = {{63, "2caeed71c024d190f2f9633bdac2b8f283b1cb86dfe7709023ab70f11f747a1b"},
               {64, "3483dc12a3fea6618642162f88124ea56e797597a97483d5ba597a42d98aaf6b"},
               {65, "3a513663aae909c328f43e2d74265dc5ec35495c99dfde7b8f9dd37f297dfa40"},
               {1000, "008549d94fa71e7a0a483d84380d05a923a4b18e79ba1f8a8ddac923956d32ef"},
               {100000, "08d042cceab8034d08c870e707f331cac9f42321044406bcccd156c7258229ab"}};
  for (const auto& k : known) {
    EXPECT_EQ(corekit::Sha256Hex(bytes.data(), k.size), k.digest) << k.size;
    corekit::Sha256 hash;
    for (std::size_t at = 0; at < k.size; at += 1000) hash.Add(bytes.data() + at, std::min<std::size_t>(1000, k.size - at));
    EXPECT_EQ(hash.Hex(), k.digest) << k.size << " in pieces";
  }
}
