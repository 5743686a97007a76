#include "corekit/commandfifo.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<int> Drain(CRFIFO& f) {
  std::vector<int> out;
  int c = 0;
  float m = 0;
  while (f.FIPopFIFOCommand(&c, &m)) out.push_back(c);
  return out;
}

void Fill(CRFIFO& f, int first, int count, int flags = 0) {
  for (int i = 0; i < count; ++i) f.FIPushFIFOCommand(first + i, 1.0f, "", flags);
}

}  // namespace

TEST(CommandFifo, HoldsEightInOrderAndRefusesTheNinth) {
  CRFIFO f;
  f.FIInitialise();
  EXPECT_EQ(f.FITestFIFOCommandPipe(), 0);
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(f.FIPushFIFOCommand(i, 0.5f), 1);
  EXPECT_EQ(f.FIPushFIFOCommand(9, 0.5f), 0);
  EXPECT_EQ(Drain(f), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));

  // An empty ring leaves the outputs alone.
  int c = 77;
  float m = 7.0f;
  char text[RU_MAX_PATH + 1] = "kept";
  int flags = 3;
  EXPECT_EQ(f.FIPopFIFOCommand(&c, &m, text, &flags), 0);
  EXPECT_EQ(f.FIPeekFIFOCommand(&c, &m), 0);
  EXPECT_EQ(c, 77);
  EXPECT_EQ(m, 7.0f);
  EXPECT_STREQ(text, "kept");
  EXPECT_EQ(flags, 3);
}

// Every item of a world owns three queues, and most never carry a command: a world of thousands of
// icons must not hold thousands of empty rings. A queue that has carried one holds eight as before.
TEST(CommandFifo, AQueueThatNeverCarriedACommandHoldsNoRing) {
  constexpr int kQueues = 1000;
  constexpr std::size_t kMostIdleBytes = 128;  // the queue's own fields; a ring takes over 2 KB
  std::vector<std::unique_ptr<CRFIFO>> queues;
  queues.reserve(kQueues);
  const std::size_t before = mallinfo2().uordblks;
  for (int i = 0; i < kQueues; ++i) {
    queues.push_back(std::make_unique<CRFIFO>());
    queues.back()->FIInitialise();
    queues.back()->FIClearFIFOCommandPipe();
  }
  const std::size_t idle = mallinfo2().uordblks - before;
  EXPECT_LE(idle, kQueues * kMostIdleBytes);

  // An idle queue answers as an empty one, moves nothing and copies nothing.
  CRFIFO& idleQueue = *queues[0];
  CRFIFO& target = *queues[1];
  int c = 5;
  float m = 2.0f;
  EXPECT_EQ(idleQueue.FITestFIFOCommandPipe(), 0);
  EXPECT_EQ(idleQueue.FIPopFIFOCommand(&c, &m), 0);
  EXPECT_EQ(idleQueue.FIPeekFIFOCommand(&c, &m), 0);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(target.FIUpdateFIFOFrom(&idleQueue), 0);
  EXPECT_EQ(idleQueue.FIPeekFIFOTo(&target, FIFO_PEEK_ALL, 0), 0);
  EXPECT_EQ(target.FITestFIFOCommandPipe(), 0);

  // Once used, a queue holds eight and refuses the ninth.
  Fill(target, 1, 9);
  EXPECT_EQ(target.FIPushFIFOCommand(10, 1.0f), 0);
  EXPECT_EQ(Drain(target), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST(CommandFifo, WrapsAroundTheRing) {
  CRFIFO f;
  f.FIInitialise();
  f.FIPushFIFOCommand(1, 1.0f);
  EXPECT_EQ(f.FIPopFIFOCommand(), 1);
  EXPECT_EQ(f.FITestFIFOCommandPipe(), 0);  // empty between two single pushes
  f.FIPushFIFOCommand(2, 1.0f);
  EXPECT_EQ(Drain(f), std::vector<int>{2});

  Fill(f, 10, 5);
  for (int i = 0; i < 3; ++i) f.FIPopFIFOCommand();
  Fill(f, 20, 6);  // 2 left + 6 = a full ring that wraps past slot 7
  EXPECT_EQ(f.FIPushFIFOCommand(99, 1.0f), 0);
  EXPECT_EQ(Drain(f), (std::vector<int>{13, 14, 20, 21, 22, 23, 24, 25}));
}

TEST(CommandFifo, EntriesKeepEveryFieldAndTextsAreCut) {
  CRFIFO f;
  f.FIInitialise();
  D3DVECTOR v{1.0f, -2.0f, 3.5f};
  std::string longText(300, 'x');
  ASSERT_EQ(f.FIPushFIFOCommand(31, 2.5f, &v, longText.c_str(), 0x6), 1);
  f.FIPushFIFOCommand(32, 1.0f, "second", 1);
  // A cut never splits a character: the two bytes of an "é" across the bound go together.
  const std::string accented = std::string(259, 'x') + "\xC3\xA9";
  f.FIPushFIFOCommand(33, 1.0f, accented.c_str(), 0);

  int c = 0, flags = 0;
  float m = 0;
  D3DVECTOR out{};
  char text[RU_MAX_PATH + 1];
  ASSERT_EQ(f.FIPeekFIFOCommand(&c, &m, &out, text, &flags), 1);  // peek leaves it in place
  ASSERT_EQ(f.FIPopFIFOCommand(&c, &m, &out, text, &flags), 1);
  EXPECT_EQ(c, 31);
  EXPECT_EQ(m, 2.5f);
  EXPECT_EQ(out.y, -2.0f);
  EXPECT_EQ(out.z, 3.5f);
  EXPECT_EQ(flags, 0x6);
  EXPECT_EQ(std::string(text), std::string(260, 'x'));
  ASSERT_EQ(f.FIPopFIFOCommand(&c, &m, &out, text, &flags), 1);
  EXPECT_EQ(c, 32);
  EXPECT_STREQ(text, "second");
  EXPECT_EQ(out.x, 0.0f);  // the short form pushes a zero vector
  ASSERT_EQ(f.FIPopFIFOCommand(&c, &m, &out, text, &flags), 1);
  EXPECT_EQ(std::string(text), std::string(259, 'x'));
}

TEST(CommandFifo, UpdateMovesWhatFitsAndEmptiesTheSource) {
  CRFIFO source, target;
  source.FIInitialise();
  target.FIInitialise();
  EXPECT_EQ(target.FIUpdateFIFOFrom(&source), 0);  // nothing to move

  Fill(source, 1, 5, 0x1);
  Fill(target, 100, 6);
  EXPECT_EQ(target.FIUpdateFIFOFrom(&source, 0x10), 1);
  EXPECT_EQ(source.FITestFIFOCommandPipe(), 0);
  int c = 0, flags = 0;
  float m = 0;
  char text[RU_MAX_PATH + 1];
  std::vector<int> got;
  while (target.FIPopFIFOCommand(&c, &m, text, &flags)) {
    got.push_back(c);
    if (c < 100) EXPECT_EQ(flags, 0x11);
  }
  EXPECT_EQ(got, (std::vector<int>{100, 101, 102, 103, 104, 105, 1, 2}));
}

TEST(CommandFifo, PeekToCopiesByMaskAndMode) {
  CRFIFO source;
  source.FIInitialise();
  source.FIPushFIFOCommand(1, 1.0f, "a", 0x1);
  source.FIPushFIFOCommand(2, 1.0f, "b", 0x2);
  source.FIPushFIFOCommand(3, 1.0f, "c", 0x0);

  struct Case {
    int mask, mode;
    std::vector<std::pair<int, int>> want;  // command, flags
  } cases[] = {
      {0x20, 0x84, {{1, 0x5}, {2, 0x6}, {3, 0x4}}},  // every entry, bit 0x4 added
      {0x02, 0x40, {{2, 0x2}}},                      // by mask, flags kept
      {0x03, 0x09, {{1, 0x9}, {2, 0x9}}},            // flags replaced by mode & 0xF
  };
  for (const Case& k : cases) {
    CRFIFO target;
    target.FIInitialise();
    EXPECT_EQ(source.FIPeekFIFOTo(&target, k.mask, k.mode), 0);
    std::vector<std::pair<int, int>> got;
    int c = 0, flags = 0;
    float m = 0;
    char text[RU_MAX_PATH + 1];
    while (target.FIPopFIFOCommand(&c, &m, text, &flags)) got.emplace_back(c, flags);
    EXPECT_EQ(got, k.want) << "mask " << k.mask << " mode " << k.mode;
  }
  EXPECT_EQ(Drain(source), (std::vector<int>{1, 2, 3}));  // the source is untouched
}

TEST(CommandFifo, StepOfAnInputCommand) {
  struct Case {
    int command, flags;
    float scale, want;
  } cases[] = {
      {1, 0x2, 2.0f, 0.015f}, {13, 0, 3.0f, 0.1f},  {4, 0, 1.0f, 0.02f},   {44, 0x2, 1.0f, 0.002f},
      {40, 0, 5.0f, 1.0f},    {58, 0x2, 1.0f, 0.1f}, {30, 0x2, 1.0f, -1.0f}, {0, -1, 1.0f, -1.0f},
  };
  for (const Case& k : cases) {
    float m = 0;
    EXPECT_EQ(RUGetMagnitudeForFIFOInput(&m, k.flags, k.scale, k.command), 1);
    EXPECT_FLOAT_EQ(m, k.want) << "command " << k.command;
  }
}
