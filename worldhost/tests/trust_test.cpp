// Trusted worlds: shipped ones trusted without a question; others asked about once, by path and
// content; a world whose statements cannot launch is never asked about.
#include "worldhost/trust.h"

#include <gtest/gtest.h>

#include <cstring>

#include "contenthash.h"
#include "engine.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "corekit/statementtable.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "worldhost/worldfiles.h"

namespace {

TEST(ContentHash, MatchesTheStandardVectors) {
  EXPECT_EQ(WHSha256("abc", 3), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(WHSha256("", 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // SHA-256 padding adds at least one byte and an 8-byte length: 56 + 1 + 8 = 65 no longer fits a
  // 64-byte block, so a second one is needed.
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

  // Set on the running world, not in the file: this field is what makes the next world one to ask
  // about.
  std::strcpy(fx.World().userStatementFile, "/worlds/user.rvc");  // gives the user statements
  const std::string world = whtest::WriteFile(folder / "downloaded.rwq", "[WORL] one");
  // The answers are used in order, one for each question. Were the second call below to ask again,
  // it would take the refusal meant for the changed file and give 0.
  host.ScriptAnswers({RH_ANSWER_YES, RH_ANSWER_NO});
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 1);
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 1);
  EXPECT_EQ(host.Messages().size(), 1u) << "asked once";

  // The path stays the same and only the content differs, so the earlier yes must not carry over.
  whtest::WriteFile(folder / "downloaded.rwq", "[WORL] two");
  // This call only looks the decision up; the question comes from the next one, which brings the
  // count to 2.
  EXPECT_EQ(RAPIsWorldTrusted(world.c_str()), 0);
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 0);
  EXPECT_EQ(host.Messages().size(), 2u) << "a changed file is asked about again";
  EXPECT_EQ(RAPDecideWorldTrust(world.c_str()), 0);
  EXPECT_EQ(host.Messages().size(), 2u) << "and the refusal is kept too";
}

TEST(Trust, IsDecidedWhenAWorldLoads) {
  std::string world = whtest::ReadFile(whtest::DefaultWorld());
  {
    // The inner block ends this engine before the second one is started.
    whtest::RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    // The folder below the engine's home makes this world a shipped one. No answer is scripted, as
    // no question may come.
    const std::string shipped = whtest::WriteFile(whtest::Home() / "worlds" / "trusted" / "shipped.rwq", world);
    ASSERT_EQ(engine.Load(shipped), 1) << engine.InfoMessage();
    EXPECT_EQ(RAPIsRunningWorldTrusted(), 1);
    EXPECT_TRUE(engine.Host().Messages().empty());
  }
  // The same world from elsewhere, giving the user statements: asked about; refused, it runs
  // untrusted.
  const std::string statements = "/downloads/user.rvc";
  const std::string tag = "[UEF][0]";
  // Without the tag, find would give npos and replace would throw.
  ASSERT_NE(world.find(tag), std::string::npos);
  // The number in the second brackets is the length of the text after it, so it has to change with
  // the text: "[UEF][0]" becomes "[UEF][19]/downloads/user.rvc".
  world.replace(world.find(tag), tag.size(), "[UEF][" + std::to_string(statements.size()) + "]" + statements);
  const std::string downloaded = whtest::WriteFile(whtest::FreshFolder("trust-load") / "downloaded.rwq", world);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  engine.Host().ScriptAnswers({RH_ANSWER_NO});
  // A refusal does not stop the load, which still answers 1.
  ASSERT_EQ(engine.Load(downloaded), 1) << engine.InfoMessage();
  EXPECT_EQ(engine.Host().Messages().size(), 1u);
  EXPECT_EQ(RAPIsRunningWorldTrusted(), 0);
  // The visible effect of the refusal: the user item has no statements, although the file names
  // some.
  EXPECT_FALSE(WHState().user->statements);
}

}  // namespace
