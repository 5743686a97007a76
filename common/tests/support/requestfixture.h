// The fixture the helper programs' dialog tests share: an offscreen application, a fake engine
// on a real channel, a private folder and the request file the engine posts from it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/plugcom.h"
#include "fakemaster.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"

namespace testsupport {

class RequestFixture : public ::testing::Test {
 protected:
  // Call from SetUp: names the request file in the private folder and waits for the engine.
  void Start(const std::string& requestName) {
    platform::ui::OffscreenApplication();
    ASSERT_TRUE(master.Ready());
    request = folder / requestName;
  }

  // Every scripted dialog opened, none opened unscripted, none left open.
  void ExpectScriptsSpent() {
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    EXPECT_TRUE(runs.LeftOpen().empty());
  }

  // Writes item to the request file and has the engine post it to the helper named word.
  void Post(const CItemProp& item, const std::string& word) {
    std::remove(request.c_str());
    ASSERT_TRUE(FFSaveItemProp(request.c_str(), const_cast<CItemProp*>(&item)));
    ASSERT_TRUE(master.Post(request, word));
  }

  // The item as the helper left it in the request file.
  CItemProp Answer() {
    CItemProp back;
    back.IPInitialise();
    EXPECT_TRUE(FFLoadItemProp(request.c_str(), &back));
    return back;
  }

  TempFolder folder;
  FakeMaster master;
  platform::ui::TestSeams seams;
  platform::ui::ScriptedRuns runs;
  std::string request;
};

}  // namespace testsupport
