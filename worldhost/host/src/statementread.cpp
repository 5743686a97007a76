#include "statementread.h"

#include <new>
#include <vector>

#include "contenthash.h"
#include "corekit/contentbounds.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/statementnorm.h"
#include "corekit/statementtable.h"
#include "platform/sys/paths.h"

namespace {

// A recording that a PLAYBACK row names without a folder lies where a token in the row would put
// it: in the folder the statements' tokens stand for (the world's, for an item's own statements),
// never in the program's current folder. Without such a folder the row plays nothing.
void PlaceRecordings(CRDecide* table, const std::string& folder) {
  CRActionRow* row = nullptr;
  for (int more = table->DESelectFirstActionRow(&row); more && row; more = table->DESelectNextActionRow(&row)) {
    int action = AR_ACTION_UNSET;
    char text[RU_MAX_PATH + 1] = "";
    if (!row->ARGetAction(&action) || action != AR_PLAYBACK || !row->ARGetTextData(text) || !text[0] ||
        platform::sys::IsSeparator(text[0]))
      continue;
    std::string placed;
    if (!folder.empty()) placed = folder + (platform::sys::IsSeparator(folder.back()) ? "" : "/") + text;
    if (placed.size() > RU_MAX_PATH) placed.clear();  // a name that long names nothing here
    row->ARSetTextData(placed.c_str());
  }
}

}  // namespace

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
  PlaceRecordings(table.get(), folder);
  read.table = std::move(table);
  return read;
}
