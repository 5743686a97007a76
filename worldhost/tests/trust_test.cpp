// Trusted worlds: shipped ones trusted without a question; others asked about once, by path and
// content; a world whose statements cannot launch is never asked about.
#include "worldhost/trust.h"

#include <gtest/gtest.h>

#include <cstring>

#include "contenthash.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/worldfixture.h"
#include "worldhost/hosttable.h"

namespace {

TEST(ContentHash, MatchesTheStandardVectors) {
  EXPECT_EQ(WHSha256("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(WHSha256("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string two = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";  // 56 bytes: two tail blocks
  EXPECT_EQ(WHSha256(two.data(), two.size()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Trust, AWorldThatCanLaunchIsAskedAboutOnceAndAgainWhenItChanges) {
  whtest::WorldFixture fx;
  CRHeadlessHost& host = fx.Scope().Host();
  const auto folder = whtest::FreshFolder("trust");
  const std::string plain = whtest::WriteFile(folder / "plain.rwq", "[WORL]");
  EXPECT_EQ(RAPDecideWorldTrust(plain.c_str()), 0);
  EXPECT_TRUE(host.Messages().empty()) << "nothing in it can launch";

  std::strcpy(fx.World().userStatementFile, "/worlds/user.rvc");  // gives the user statements
  const std::string world = whtest::WriteFile(folder / "downloaded.rwq", "[WORL] one");
  host.ScriptAnswers({RH_ANSWER_YES, RH_ANSWER_NO});
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 1);
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 1);
  EXPECT_EQ(host.Messages().size(), 1u) << "asked once";

  whtest::WriteFile(folder / "downloaded.rwq", "[WORL] two");
  EXPECT_EQ(RAPIsWorldTrusted(world.c_str()), 0);
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 0);
  EXPECT_EQ(host.Messages().size(), 2u) << "a changed file is asked about again";
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 0);
  EXPECT_EQ(host.Messages().size(), 2u) << "and the refusal is kept too";
}

}  // namespace
