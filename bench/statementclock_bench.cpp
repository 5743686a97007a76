// The statement clock over a large world: every item with statements is clocked once per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "corekit/commandfifo.h"
#include "corekit/statementtable.h"

namespace {

// Ten statements of the usual kinds: events, a called group stepping one row per tick, time
// patterns, repeats.
const char kStatements[] =
    "ON select CALL spin\r\n"
    "ON collide MOVE BACKWARD BY 0.5 FOR 3\r\n"
    "ON open PLAY \"ding.wav\"\r\n"
    "AT MAAAAAAAA12DDDDDD PLAY \"noon.wav\"\r\n"
    "AT W2007AA01AAAAAAAA FOG \"dense\" BY 2\r\n"
    "IN spin MOVE TURNLEFT BY 0.1 FOR 10\r\n"
    "IN spin MOVE TURNRIGHT BY 0.1 FOR 10\r\n"
    "IN spin CALL bob\r\n"
    "IN spin RETURN\r\n"
    "IN bob RETURN\r\n";

struct Item {
  CRDecide statements;
  CRFIFO input, output;
};

void BM_ClockItems(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  std::vector<std::unique_ptr<Item>> world;
  for (int i = 0; i < items; ++i) {
    auto item = std::make_unique<Item>();
    item->input.FIInitialise();
    item->output.FIInitialise();
    item->statements.DEInitialise();
    FILE* f = fmemopen(const_cast<char*>(kStatements), sizeof kStatements - 1, "rb");
    if (!f || !item->statements.DELoadFromFile(f)) {
      state.SkipWithError("statements did not load");
      return;
    }
    std::fclose(f);
    item->statements.DEAttachInputFIFO(&item->input);
    item->statements.DEAttachOutputFIFO(&item->output);
    item->statements.DESetItemScaleFactor(1.0f);
    world.push_back(std::move(item));
  }

  long tick = 0;
  for (auto _ : state) {
    for (int i = 0; i < items; ++i) {
      Item& item = *world[i];
      // Now and then an item is selected or bumped into; the user walks past the rest.
      long phase = (tick + i) % 64;
      if (phase == 0) item.input.FIPushFIFOCommand(20, 1.0f);
      if (phase == 32) item.input.FIPushFIFOCommand(26, 1.0f);
      if (phase == 16) item.input.FIPushFIFOCommand(1, 0.3f);
      benchmark::DoNotOptimize(item.statements.DEClock());
      while (item.output.FIPopFIFOCommand()) {  // the engine carries the commands out
      }
    }
    ++tick;
  }
  state.counters["item_ticks_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * items, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockItems)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
