#include "unpack/unpackjournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "unpack/unpackchange.h"

namespace setup {

namespace {

constexpr size_t kHiddenStem = 64;  // of the file's name, so that the hidden name stays within NAME_MAX
constexpr off_t kMaxJournal = 64 * 1024 * 1024;

// The name a hidden name with this mark was made for (its stem); nothing for any other name.
std::optional<std::string> HiddenStem(const std::string& entry, std::string_view mark) {
  const size_t at = entry.rfind(mark);
  if (entry.size() < 2 || entry[0] != '.' || at == std::string::npos || at < 2) return std::nullopt;
  const std::string digits = entry.substr(at + mark.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return entry.substr(1, at - 1);
}

bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// A change's tag in the journal, by UnpackChange::Kind.
constexpr std::string_view kChangeTags = "DNER";

std::string Line(UnpackChange::Kind kind, std::span<const std::string> parts) {
  return std::string(1, kChangeTags[kind]) + "\t" + JoinParts(parts);
}

// One change line of a journal, checked: a path that stays in the folder, a kept name of the right form.
std::optional<UnpackChange> ParseChange(std::string_view line) {
  const size_t tag = line.empty() ? std::string_view::npos : kChangeTags.find(line[0]);
  if (line.size() < 3 || line[1] != '\t' || tag == std::string_view::npos) return std::nullopt;
  UnpackChange change{static_cast<UnpackChange::Kind>(tag), {}, {}};
  std::string_view rest = line.substr(2);
  if (change.kind == UnpackChange::Replaced) {
    const size_t tab = rest.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    change.kept = std::string(rest.substr(tab + 1));
    rest = rest.substr(0, tab);
    if (!HiddenStem(change.kept, kKeptMark) || change.kept.find('/') != std::string::npos) return std::nullopt;
  }
  auto parts = RelativeParts(rest);
  if (!parts) return std::nullopt;
  change.parts = std::move(*parts);
  return change;
}

}  // namespace

std::string HiddenName(const std::string& name, std::string_view mark) {
  static std::mt19937_64 random{std::random_device{}()};
  return "." + name.substr(0, kHiddenStem) + std::string(mark) + std::to_string(random() % 1000000000);
}

void ClearUnpackLeftovers(int folder, bool rollBack) {
  UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* dir = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
  if (!dir) return;
  listing.Release();
  std::vector<std::string> entries;
  while (const dirent* entry = ::readdir(dir)) entries.emplace_back(entry->d_name);
  for (const std::string& entry : entries) {
    struct stat found {};
    if (::fstatat(folder, entry.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode)) continue;
    if (HiddenStem(entry, kTempMark)) {
      ::unlinkat(folder, entry.c_str(), 0);
    } else if (const auto stem = HiddenStem(entry, kKeptMark)) {
      // A stem cut short names no file for sure: that copy stays.
      if (!rollBack) ::unlinkat(folder, entry.c_str(), 0);
      else if (stem->size() < kHiddenStem) ::renameat(folder, entry.c_str(), folder, stem->c_str());
    }
  }
  ::closedir(dir);
}

bool UnpackJournal::Begin(int target) {
  End();
  target_ = UniqueFd(::fcntl(target, F_DUPFD_CLOEXEC, 0));
  // The lock first, then a look that the file is still the journal's: one who repaired a journal
  // removes it while holding the lock.
  for (int attempt = 0; target_.Valid() && attempt < 16; ++attempt) {
    UniqueFd file(::openat(target, kJournalName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.Valid() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) break;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) break;
    if (st.st_nlink == 0) continue;
    if (st.st_size != 0) break;  // an interrupted run's: repaired first, never written over
    file_ = std::move(file);
    return true;
  }
  target_ = UniqueFd();
  return false;
}

bool UnpackJournal::Add(const std::string& line) { return file_.Valid() && WriteAll(file_.Get(), line + "\n"); }

bool UnpackJournal::MadeFolder(std::span<const std::string> parts) {
  return Add(Line(UnpackChange::MadeFolder, parts));
}
bool UnpackJournal::NewFile(std::span<const std::string> parts) { return Add(Line(UnpackChange::MadeFile, parts)); }
bool UnpackJournal::ExistingFile(std::span<const std::string> parts) {
  return Add(Line(UnpackChange::Replacing, parts));
}
bool UnpackJournal::Kept(std::span<const std::string> parts, const std::string& kept) {
  return Add(Line(UnpackChange::Replaced, parts) + "\t" + kept);
}
bool UnpackJournal::Committed() { return Add("C"); }

void UnpackJournal::End() {
  if (file_.Valid()) ::unlinkat(target_.Get(), kJournalName, 0);
  file_ = UniqueFd();  // the lock goes with the descriptor
  target_ = UniqueFd();
}

UnpackRepair RepairInterruptedUnpack(const std::string& folder) {
  UniqueFd root = OpenFolder(folder);
  if (!root.Valid()) return UnpackRepair::Whole;
  UniqueFd file(::openat(root.Get(), kJournalName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) return errno == ENOENT ? UnpackRepair::Whole : UnpackRepair::Failed;
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? UnpackRepair::Running : UnpackRepair::Failed;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxJournal) return UnpackRepair::Failed;
  if (st.st_nlink == 0) return UnpackRepair::Whole;  // repaired meanwhile

  std::vector<UnpackChange> changes;
  bool committed = false;
  const std::string text = ReadAll(file.Get());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without its end was cut by the kill: the step it names had not begun.
    if (end == std::string::npos) break;
    const std::string_view line = std::string_view(text).substr(start, end - start);
    if (line == "C") {
      committed = true;
    } else {
      std::optional<UnpackChange> change = ParseChange(line);
      if (!change) return UnpackRepair::Failed;  // not a journal of ours: nothing is touched
      changes.push_back(std::move(*change));
    }
    start = end + 1;
  }

  // Every folder a file was written in: the half-written files of the run go from there.
  bool undone = true;
  std::set<std::vector<std::string>> swept;
  for (const UnpackChange& change : changes) {
    if (change.kind == UnpackChange::MadeFolder) continue;
    if (!swept.emplace(change.Folder().begin(), change.Folder().end()).second) continue;
    UniqueFd parent = OpenBelow(root.Get(), change.Folder());
    if (parent.Valid()) ClearUnpackLeftovers(parent.Get(), !committed);
  }
  // Newest first: files before the folders that hold them. Every change's folder must be reachable.
  for (auto it = changes.rbegin(); it != changes.rend(); ++it) {
    UniqueFd parent = OpenBelow(root.Get(), it->Folder());
    if (!parent.Valid()) {
      undone = undone && errno == ENOENT;
      continue;
    }
    // After a failed step the files stay as they are, so that the next repair puts a file replaced
    // twice back in the same order; a made folder goes only when empty, so it may go at any time.
    if (it->kind == UnpackChange::MadeFolder)
      undone = SettleChange(parent.Get(), *it, committed, NewFiles::RegularOnly) && undone;
    else
      undone = undone && SettleChange(parent.Get(), *it, committed, NewFiles::RegularOnly);
  }
  if (!undone || ::unlinkat(root.Get(), kJournalName, 0) != 0) return UnpackRepair::Failed;
  if (changes.empty() && !committed) return UnpackRepair::Whole;  // killed before it changed anything
  return committed ? UnpackRepair::Finished : UnpackRepair::PutBack;
}

}  // namespace setup
