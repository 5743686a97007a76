#include "engine.h"

#include "viewkit/viewkit.h"

WHEngineState& WHState() {
  static WHEngineState state;
  return state;
}

CViewkit& WHDriver() {
  // Never initialised, so it binds nothing and unloads nothing.
  static CViewkit unbound;
  return WHState().driver ? *WHState().driver : unbound;
}

bool WHHasDriver() { return WHState().driver != nullptr; }
