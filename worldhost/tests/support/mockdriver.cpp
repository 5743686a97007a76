/*
 * Binds the mock driver through the loader, then finds the same loaded module again to reach its
 * in-memory state. The session resets that state before it builds the scene and empties the
 * journal afterwards, so tests see just the calls that follow.
 */
#include "support/mockdriver.h"

#include <dlfcn.h>

#include "engine.h"
#include "platform/sys/modules.h"
#include "viewkit/viewkit.h"

namespace whtest {

namespace {

// The state of the mock driver module a loader has open (this only finds it again); null when
// none is.
WHMockDriver* OpenMockState() {
  const std::string path = platform::sys::BinFolder() + "/" + WH_MOCK_DRIVER_FILE;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!module) return nullptr;
  auto stateOf = reinterpret_cast<WHMockDriverStateProc>(dlsym(module, WH_MOCK_DRIVER_STATE));
  // Gives back the reference dlopen() added; the loader's own keeps the module, and so the state,
  // in memory.
  dlclose(module);
  return stateOf ? stateOf() : nullptr;
}

}  // namespace

WHMockDriver& LoadedMockDriver() { return *OpenMockState(); }

MockDriverSession::MockDriverSession() : loader_(new CViewkit) {
  if (!loader_->VVInitialise(WH_MOCK_DRIVER_FILE, nullptr, nullptr, 32, 0, 0, 800, 600)) return;
  state_ = OpenMockState();
  if (!state_) return;
  *state_ = WHMockDriver{};
  RECT window{0, 0, 800, 600};
  loader_->VVInitScene();
  loader_->VVBuildScene(&window, 1.1f, &root_, 0);
  state_->calls.clear();
  WHState().driver = loader_;
}

MockDriverSession::~MockDriverSession() {
  if (WHState().driver == loader_) WHState().driver = nullptr;
  delete loader_;
}

std::vector<std::string> MockDriverSession::CallsOf(int ordinal) const {
  std::vector<std::string> out;
  const std::string prefix = std::to_string(ordinal);
  for (const std::string& call : state_->calls) {
    // A call without arguments is the bare ordinal. The space after the prefix keeps 17 from
    // matching "170 5", while "17 1000 1" yields "1000 1".
    if (call == prefix)
      out.push_back("");
    else if (call.compare(0, prefix.size() + 1, prefix + " ") == 0)
      out.push_back(call.substr(prefix.size() + 1));
  }
  return out;
}

}  // namespace whtest
