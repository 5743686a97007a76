// The film options dialog the Qt hook table offers recordings that have no options stored.
#include <gtest/gtest.h>

#include "corekit/guihooks.h"
#include "platform/ui/harness.h"
#include "uitest.h"

namespace {

using platform::ui::Driver;
using platform::ui::ScriptedRuns;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;

// The dialog's source has its own constant for this id, so the two must change together.
constexpr int kCompressorList = 1000;

TEST(FilmOptions, TheUserChoosesTheCodecOrCancels) {
  TestApp();
  const RUGuiHooks& hooks = RUGetGuiHooks();
  ASSERT_NE(hooks.chooseFilmOptions, nullptr);
  ScriptedRuns runs;
  std::string shown;
  // The scripts answer the dialogs in the order given: this one serves the first call, the
  // cancelling one the second.
  runs.Then([&](Driver& d) {
    shown = d.Title() + ": " + d.ItemText(kCompressorList, d.CurSel(kCompressorList));
    d.Select(kCompressorList, 1);
    d.Click(IDOK);
  });
  runs.Then([](Driver& d) {
    d.Select(kCompressorList, 0);
    d.Click(IDCANCEL);
  });
  int codec = 0;
  EXPECT_EQ(hooks.chooseFilmOptions(&codec), 1);
  EXPECT_EQ(shown, "Video Compression: Full Frames (Uncompressed)");
  EXPECT_EQ(codec, 1);
  // Codec enters as 1 and the script picks row 0 before cancelling, so a value written despite the
  // cancel would show.
  EXPECT_EQ(hooks.chooseFilmOptions(&codec), 0);
  EXPECT_EQ(codec, 1);  // a cancel changes nothing
  EXPECT_TRUE(runs.Unscripted().empty());
}

}  // namespace
