#include "filechecks.h"

#include "corekit/texthelp.h"

namespace {
WHFileCheckScope* g_scope = nullptr;  // the outermost scope alive; the engine runs on one thread
}  // namespace

WHFileCheckScope::WHFileCheckScope() : outermost_(g_scope == nullptr) {
  if (outermost_) g_scope = this;
}

WHFileCheckScope::~WHFileCheckScope() {
  if (outermost_) g_scope = nullptr;
}

int WHIsFileReadable(const char* path) {
  if (!path || !path[0]) return 0;
  if (!g_scope) return RUIsFileReadable(path);
  const auto [answer, asked] = g_scope->answers_.try_emplace(path, false);
  if (asked) answer->second = RUIsFileReadable(path) != 0;
  return answer->second ? 1 : 0;
}
