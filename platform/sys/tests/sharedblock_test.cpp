#include "platform/sys/sharedblock.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using platform::sys::SharedBlock;

// Block names come from settings and callers: whatever they hold, each must give its own single
// file-name component, within the system's limit, and never a path.
TEST(SharedBlock, NamesBecomeDistinctSafeComponents) {
  const std::string longA = std::string(300, 'a'), longB = std::string(299, 'a') + "b";
  const std::string names[] = {"linkbox.dll", "Linkbox.dll", "a/b",    "a%2Fb",  "a\\b",
                               "../up",       "x y",         "caf\xC3\xA9", longA, longB};
  std::set<std::string> seen;
  for (const std::string& name : names) {
    for (const std::string& system : {SharedBlock::SystemName(name), SharedBlock::LockName(name)}) {
      EXPECT_EQ(system.rfind('/'), 0u) << name;
      EXPECT_LE(system.size(), 255u) << name;
      EXPECT_TRUE(seen.insert(system).second) << name;
    }
  }
  EXPECT_EQ(SharedBlock::SystemName("linkbox.dll"),
            "/talvo3d-" + std::to_string(geteuid()) + "-linkbox.dll");
}
