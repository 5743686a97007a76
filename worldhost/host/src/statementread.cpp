#include "statementread.h"

#include <new>
#include <vector>

#include "contenthash.h"
#include "corekit/contentbounds.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/statementnorm.h"
#include "corekit/statementtable.h"

WHStatementFile WHReadStatements(const char* path) {
  WHStatementFile read;
  std::vector<char> bytes;
  if (!WHReadFileBytes(path, &bytes, corekit::kMostStatementFileBytes)) return read;
  read.sha256 = WHSha256(bytes.data(), bytes.size());
  std::unique_ptr<FILE, int (*)(FILE*)> stream(WHOpenBytes(bytes), &std::fclose);
  std::unique_ptr<CRDecide> table(new (std::nothrow) CRDecide);
  if (!stream || !table || !table->DEInitialise() || !table->DELoadFromFile(stream.get())) return read;
  // The rows keep their tokens on disk; they are expanded here, against the folder the file's
  // tokens stand for.
  char folder[RU_MAX_PATH + 1] = "";
  RUGetTokenFolder(folder, path);
  RUDeRelativiseRCV(folder, table.get());
  read.table = std::move(table);
  return read;
}
