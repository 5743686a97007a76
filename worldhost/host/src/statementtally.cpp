/*
 * Counts a file version's bytes once however many names lead to it, and drops them when no names
 * remain.
 */
#include "worldhost/statementtally.h"

void CRStatementFileTally::Add(const tagStatementFileWeight& file, long names) {
  if (names == 0) return;
  auto [entry, fresh] = files_.try_emplace(file.version, Named{file.bytes, 0});
  if (fresh) bytes_ += file.bytes;
  entry->second.names += names;
  if (entry->second.names > 0) return;
  bytes_ -= entry->second.bytes;
  files_.erase(entry);
}
