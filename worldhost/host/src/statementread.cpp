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

// Reads and parses the file (see WHReadStatements).
WHStatementFile ReadAndParse(const char* path) {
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

// A table of its own with the rows of a parsed one, each as the reading left it (the copy of a
// row starts with no iterations due, where reading a FOR gives it its count).
std::unique_ptr<CRDecide> CopyOf(CRDecide* parsed) {
  std::unique_ptr<CRDecide> copy(new (std::nothrow) CRDecide);
  if (!copy || !copy->DEInitialise()) return nullptr;
  copy->DECopyFrom(parsed);  // 0 for a file without rows: the copy is as empty
  CRActionRow* from = nullptr;
  CRActionRow* to = nullptr;
  for (int more = parsed->DESelectFirstActionRow(&from) && copy->DESelectFirstActionRow(&to); more && from && to;
       more = parsed->DESelectNextActionRow(&from) && copy->DESelectNextActionRow(&to)) {
    int iterations = 0;
    from->ARGetIterations(&iterations);
    to->ARSetIterations(iterations);
  }
  copy->DESetSelectedActionRow(nullptr);
  return copy;
}

}  // namespace

long WHStatementRows(CRDecide* table) {
  long rows = 0;
  CRActionRow* row = nullptr;
  for (int more = table->DESelectFirstActionRow(&row); more && row; more = table->DESelectNextActionRow(&row)) ++rows;
  return rows;
}

WHStatementReadScope::WHStatementReadScope() = default;
WHStatementReadScope::~WHStatementReadScope() = default;

const std::string& WHStatementReadScope::Refusal() const { return (Current() ? Current() : this)->refusal_; }

WHStatementFile WHReadStatements(const char* path) {
  WHStatementReadScope* const outermost = WHStatementReadScope::Current();
  if (!outermost) return ReadAndParse(path);
  WHStatementReadScope& scope = *outermost;
  if (!path || !scope.refusal_.empty()) return {};
  auto [entry, fresh] = scope.parsed_.try_emplace(path);
  WHStatementReadScope::Parsed& parsed = entry->second;
  if (fresh) {
    parsed.file = ReadAndParse(path);
    if (parsed.file.table) parsed.rows = WHStatementRows(parsed.file.table.get());
  }
  if (!parsed.file.table) return {parsed.file.sha256, nullptr};
  if (parsed.rows > corekit::kMostLoadStatementRows - scope.rows_) {
    scope.refusal_ = "the statements its items name hold more than " + std::to_string(corekit::kMostLoadStatementRows) +
                     " rows (" + path + " is one file too many)";
    return {};
  }
  WHStatementFile copy{parsed.file.sha256, CopyOf(parsed.file.table.get())};
  if (copy.table) scope.rows_ += parsed.rows;
  return copy;
}
