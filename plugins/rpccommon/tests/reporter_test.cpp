// The progress window's state and the progress step every long conversion takes.
#include <gtest/gtest.h>

#include <climits>

#include "rpctest.h"

namespace {

TEST(Progress, PositionsOutsideTheBarShowZero) {
  RPCProgress window;
  EXPECT_EQ(window.SetPosition(100), 1);
  EXPECT_EQ(window.Position(), 100);
  EXPECT_EQ(window.SetPosition(101), 1);
  EXPECT_EQ(window.Position(), 0);
  EXPECT_EQ(window.SetPosition(-1), 1);
  EXPECT_EQ(window.Position(), 0);
  EXPECT_EQ(window.SetText(std::string(300, 'x')), 1);
  EXPECT_EQ(window.Text().size(), 255u);
}

TEST(Progress, AnswersNothingButZeroAfterCancel) {
  RPCProgress window;
  window.SetText("before");
  window.Cancel();
  EXPECT_TRUE(window.Cancelled());
  EXPECT_EQ(window.SetText("after"), 0);
  EXPECT_EQ(window.SetPosition(50), 0);
  EXPECT_EQ(window.Text(), "before");
  EXPECT_EQ(RPCProgressStep(&window, 1, 2), 0);
}

TEST(Progress, StepMovesTheBarByDoneOverTotal) {
  struct Case {
    int64_t done, total;
    int shown;
  };
  // done x 100 is taken in 64 bits; a total of 0 or less shows 0.
  const Case cases[] = {{0, 10, 0},  {5, 10, 50}, {10, 10, 100}, {INT32_MAX, INT32_MAX, 100},
                        {INT32_MAX / 2, INT32_MAX, 49}, {3, 0, 0}, {3, -4, 0}};
  for (const Case& c : cases) {
    RecordingReporter reporter;
    auto window = reporter.OpenProgress("caption");
    EXPECT_EQ(RPCProgressStep(window.get(), c.done, c.total), 1);
    EXPECT_EQ(window->Position(), c.shown) << c.done << "/" << c.total;
    EXPECT_EQ(window->Text(), kRPCConvertingText);
    EXPECT_EQ(reporter.pumps, 1);
  }
  // Without a window the work goes on.
  EXPECT_EQ(RPCProgressStep(nullptr, 1, 2), 1);
  const RPCCurrentProgress none(nullptr);
  EXPECT_EQ(RPCCurrentProgress::Step(1, 2), 1);
}

TEST(Progress, CancelDuringAPumpStopsTheStep) {
  RecordingReporter reporter(2);
  auto window = reporter.OpenProgress("caption");
  const RPCCurrentProgress current(window.get());
  EXPECT_EQ(RPCCurrentProgress::Step(0, 3), 1);
  EXPECT_EQ(RPCCurrentProgress::Step(1, 3), 0);
  EXPECT_EQ(RPCProgressText(window.get(), "more"), 0);
}

}  // namespace
