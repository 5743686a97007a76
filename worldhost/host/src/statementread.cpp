#include "statementread.h"

#include <sys/stat.h>

#include <cstdint>
#include <new>
#include <vector>

#include "contenthash.h"
#include "corekit/contentbounds.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/statementnorm.h"
#include "corekit/statementtable.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"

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

// The statements the bytes hold, their tokens as on disk; nullptr when they do not parse.
std::unique_ptr<CRDecide> Parse(std::vector<char>& bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> stream(WHOpenBytes(bytes), &std::fclose);
  std::unique_ptr<CRDecide> table(new (std::nothrow) CRDecide);
  if (!stream || !table || !table->DEInitialise() || !table->DELoadFromFile(stream.get())) return nullptr;
  return table;
}

// The rows keep their tokens on disk; they are expanded against the folder the tokens of the file
// read under this name stand for.
void Expand(CRDecide* table, const char* folder) {
  RUDeRelativiseRCV(folder, table);
  PlaceRecordings(table, folder);
}

std::string TokenFolder(const char* path) {
  char folder[RU_MAX_PATH + 1] = "";
  RUGetTokenFolder(folder, path);
  return folder;
}

// The file opened, as a load weighs it (see WHWeighStatementFile).
std::optional<tagStatementFileWeight> WeightOf(const WHOpenedFile& opened) {
  if (!opened.file || static_cast<std::uint64_t>(opened.version.size) > corekit::kMostStatementFileBytes)
    return std::nullopt;
  return tagStatementFileWeight{opened.version, static_cast<std::uint64_t>(opened.version.size)};
}

// Reads and parses the file (see WHReadStatements).
WHStatementFile ReadAndParse(const char* path) {
  WHStatementFile read;
  const WHOpenedFile opened = WHOpenVersioned(path);
  const std::optional<tagStatementFileWeight> weight = WeightOf(opened);
  std::vector<char> bytes;
  if (!weight || !platform::sys::ReadOpenFile(fileno(opened.file.get()), &bytes, corekit::kMostStatementFileBytes))
    return read;
  read.weight = weight;
  read.sha256 = WHSha256(bytes.data(), bytes.size());
  read.table = Parse(bytes);
  if (read.table) Expand(read.table.get(), TokenFolder(path).c_str());
  return read;
}

// Where the tokens of a file stand for: the folder itself (device and inode) whatever spelling led
// there, or the spelling where it cannot be had.
WHStatementReadScope::FolderKey FolderKeyOf(const std::string& folder) {
  struct stat st {};
  if (stat(folder.c_str(), &st) == 0) return {{st.st_dev, st.st_ino}, ""};
  return {{0, 0}, folder};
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

std::optional<tagStatementFileWeight> WHWeighStatementFile(const char* path) {
  return WeightOf(WHOpenVersioned(path));
}

tagStatementsWeighed WHWeighStatements(const char* path) {
  const WHStatementFile read = ReadAndParse(path);
  return {read.weight, read.table ? WHStatementRows(read.table.get()) : 0};
}

WHStatementReadScope::WHStatementReadScope() = default;
WHStatementReadScope::WHStatementReadScope(FilesRead taken) : taken_(std::move(taken)) {}
WHStatementReadScope::~WHStatementReadScope() = default;

const std::string& WHStatementReadScope::Refusal() const { return (Current() ? Current() : this)->refusal_; }

WHStatementReadScope::FilesRead WHStatementReadScope::Read() const { return (Current() ? Current() : this)->readAt_; }

std::shared_ptr<const WHStatementReadScope::Parsed> WHStatementReadScope::Take(const char* path) {
  std::shared_ptr<const Parsed>& at = readAt_[path];
  if (const auto held = taken_.find(path); held != taken_.end()) {
    at = held->second;
    if (at) files_.try_emplace(at->version, at);
    return at;
  }
  const WHOpenedFile opened = WHOpenVersioned(path);
  const std::optional<tagStatementFileWeight> weight = WeightOf(opened);
  if (!weight) return at = nullptr;
  auto [entry, fresh] = files_.try_emplace(opened.version);
  if (fresh) {
    auto parsed = std::make_shared<Parsed>();
    std::vector<char> bytes;
    if (!platform::sys::ReadOpenFile(fileno(opened.file.get()), &bytes, corekit::kMostStatementFileBytes))
      return at = nullptr;
    parsed->version = opened.version;
    parsed->bytes = bytes.size();
    parsed->sha256 = WHSha256(bytes.data(), bytes.size());
    parsed->table = Parse(bytes);
    if (parsed->table) parsed->rows = WHStatementRows(parsed->table.get());
    entry->second = std::move(parsed);
  }
  return at = entry->second;
}

WHStatementFile WHReadStatements(const char* path) {
  WHStatementReadScope* const outermost = WHStatementReadScope::Current();
  if (!outermost) return ReadAndParse(path);
  WHStatementReadScope& scope = *outermost;
  if (!path || !*path || !scope.refusal_.empty()) return {};
  const std::shared_ptr<const WHStatementReadScope::Parsed> parsed = scope.Take(path);
  if (!parsed) return {};
  const tagStatementFileWeight weight{parsed->version, static_cast<std::uint64_t>(parsed->version.size)};
  // Each file's bytes count once, however many names lead to it.
  if (!scope.read_.Names(parsed->version)) {
    if (parsed->bytes > corekit::kMostLoadStatementBytes - scope.read_.Bytes()) {
      scope.refusal_ = "the statement files its items name hold more than " +
                       std::to_string(corekit::kMostLoadStatementBytes) + " bytes (" + path + " is one file too many)";
      return {};
    }
    scope.read_.Add({parsed->version, parsed->bytes});
  }
  if (!parsed->table) return {parsed->sha256, nullptr, weight};
  if (parsed->rows > corekit::kMostLoadStatementRows - scope.rows_) {
    scope.refusal_ = "the statements its items name hold more than " + std::to_string(corekit::kMostLoadStatementRows) +
                     " rows (" + path + " is one file too many)";
    return {};
  }
  // The rows are expanded once for each folder their tokens stand for (a hard link elsewhere has
  // its own), and each item takes a copy of them.
  const std::string folder = TokenFolder(path);
  std::unique_ptr<CRDecide>& expanded = parsed->expanded[FolderKeyOf(folder)];
  if (!expanded) {
    expanded = CopyOf(parsed->table.get());
    if (!expanded) return {};
    Expand(expanded.get(), folder.c_str());
  }
  WHStatementFile copy{parsed->sha256, CopyOf(expanded.get()), weight};
  if (copy.table) scope.rows_ += parsed->rows;
  return copy;
}
