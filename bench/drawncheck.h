// The frames a benchmark times must be drawn frames. The OpenGL driver leaves a scene that did not
// change since its last frame as it is (the window still shows that frame), so a loop of renders
// with nothing moving times an empty call. Each row that times frames moves its view or asks for a
// redraw, counts the frames its view was shown, and fails when fewer were shown than it timed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace drawncheck {

// Puts the frames shown per timed frame into the row ("shown") and ends the row with an error when
// some timed frame was not drawn. True when every one was.
inline bool Check(benchmark::State& state, int64_t shown, int64_t timed) {
  state.counters["shown"] = timed > 0 ? static_cast<double>(shown) / static_cast<double>(timed) : 0.0;
  if (timed > 0 && shown >= timed) return true;
  state.SkipWithError(("only " + std::to_string(shown) + " of " + std::to_string(timed) +
                       " timed frames were drawn: the row would time an empty call")
                          .c_str());
  return false;
}

}  // namespace drawncheck
