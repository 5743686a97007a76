/*
 * Looks a path up in the current scope's answers before asking RUIsFileReadable.
 */
#include "filechecks.h"

#include "corekit/texthelp.h"

int WHIsFileReadable(const char* path) {
  if (!path || !path[0]) return 0;
  WHFileCheckScope* scope = WHFileCheckScope::Current();
  if (!scope) return RUIsFileReadable(path);
  // True in asked means the path was new; unreadable paths are remembered too.
  const auto [answer, asked] = scope->answers_.try_emplace(path, false);
  if (asked) answer->second = RUIsFileReadable(path) != 0;
  return answer->second ? 1 : 0;
}
