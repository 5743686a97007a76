#include "unpack/unpackjournal.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "platform/sys/readfile.h"
#include "unpack/unpackchange.h"

namespace setup {

namespace {

constexpr size_t kHiddenStem = 64;  // of the file's name, so that the hidden name stays within NAME_MAX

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

// A change's tag in the journal, by UnpackChange::Kind.
constexpr std::string_view kChangeTags = "DNER";

std::string Line(UnpackChange::Kind kind, std::span<const std::string> parts) {
  return std::string(1, kChangeTags[kind]) + "\t" + JoinParts(parts);
}

// A field of digits, as a number; nothing for anything else or a number past 64 bits.
std::optional<std::uint64_t> Number(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// One change line of a journal, checked: a path that stays in the folder, a kept name of the right
// form, a made file's inode (a journal written before it was noted names none: such a file stays).
std::optional<UnpackChange> ParseChange(std::string_view line) {
  const size_t tag = line.empty() ? std::string_view::npos : kChangeTags.find(line[0]);
  if (line.size() < 3 || line[1] != '\t' || tag == std::string_view::npos) return std::nullopt;
  UnpackChange change{static_cast<UnpackChange::Kind>(tag), {}, {}, {}};
  std::string_view rest = line.substr(2);
  const size_t tab = rest.find('\t');
  if (change.kind == UnpackChange::Replaced) {
    if (tab == std::string_view::npos) return std::nullopt;
    change.kept = std::string(rest.substr(tab + 1));
    if (!HiddenStem(change.kept, kKeptMark) || change.kept.find('/') != std::string::npos) return std::nullopt;
  } else if (change.kind == UnpackChange::MadeFile && tab != std::string_view::npos) {
    change.inode = Number(rest.substr(tab + 1));
    if (!change.inode) return std::nullopt;
  } else if (tab != std::string_view::npos) {
    return std::nullopt;  // a folder's or a replaced file's line has no second field
  }
  auto parts = RelativeParts(rest.substr(0, tab));
  if (!parts) return std::nullopt;
  change.parts = std::move(*parts);
  return change;
}

// Calls visit with each whole line of text, the newest first. A last line without its end was cut
// by the kill: the step it names had not begun. False as soon as visit is.
template <typename Visit>
bool EachLineNewestFirst(std::string_view text, Visit visit) {
  for (size_t end = text.rfind('\n'); end != std::string_view::npos;) {
    const size_t before = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    const size_t start = before == std::string_view::npos ? 0 : before + 1;
    if (!visit(text.substr(start, end - start))) return false;
    end = before;
  }
  return true;
}

// Why a journal could not be opened or read: what lies under its name is no journal of a run's
// (a link, a folder, a pipe, a device, a file too large), or the folder cannot be read or changed.
UnpackRepair Unreadable(int error) {
  const bool notAJournal = error == ELOOP || error == EINVAL || error == EFBIG || error == ENXIO;
  return notAJournal ? UnpackRepair::NotAJournal : UnpackRepair::Failed;
}

}  // namespace

std::string HiddenName(const std::string& name, std::string_view mark) {
  static std::mt19937_64 random{std::random_device{}()};
  return "." + name.substr(0, kHiddenStem) + std::string(mark) + std::to_string(random() % 1000000000);
}

std::vector<ino_t> ClearUnpackLeftovers(int folder, bool rollBack) {
  std::vector<ino_t> kept;
  UniqueFd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  DIR* dir = listing.Valid() ? ::fdopendir(listing.Get()) : nullptr;
  if (!dir) return kept;
  listing.Release();
  std::vector<std::string> entries;
  while (const dirent* entry = ::readdir(dir)) entries.emplace_back(entry->d_name);
  for (const std::string& entry : entries) {
    struct stat found {};
    if (::fstatat(folder, entry.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(found.st_mode)) continue;
    if (HiddenStem(entry, kTempMark)) {
      ::unlinkat(folder, entry.c_str(), 0);
    } else if (const auto stem = HiddenStem(entry, kKeptMark)) {
      kept.push_back(found.st_ino);
      // A stem cut short names no file for sure: that copy stays.
      if (!rollBack) ::unlinkat(folder, entry.c_str(), 0);
      else if (stem->size() < kHiddenStem) ::renameat(folder, entry.c_str(), folder, stem->c_str());
    }
  }
  ::closedir(dir);
  return kept;
}

bool UnpackJournal::Begin(int target) {
  End();
  target_ = UniqueFd(::fcntl(target, F_DUPFD_CLOEXEC, 0));
  // The lock first, then a look that the file is still the journal's: one who repaired a journal
  // removes it while holding the lock.
  for (int attempt = 0; target_.Valid() && attempt < 16; ++attempt) {
    // Never blocking: a pipe under the name is refused at once.
    constexpr int kFlags = O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    UniqueFd file(::openat(target, kJournalName, kFlags, 0600));
    if (!file.Valid() || ::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) break;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) break;
    if (st.st_nlink == 0) continue;
    if (st.st_size != 0) break;  // an interrupted run's: repaired first, never written over
    file_ = std::move(file);
    written_ = 0;
    return true;
  }
  target_ = UniqueFd();
  return false;
}

bool UnpackJournal::Add(const std::string& line) {
  const std::string text = line + "\n";
  if (!file_.Valid() || written_ + text.size() > kMostJournalBytes || !WriteAll(file_.Get(), text)) return false;
  written_ += text.size();
  return true;
}

bool UnpackJournal::MadeFolder(std::span<const std::string> parts) {
  return Add(Line(UnpackChange::MadeFolder, parts));
}
bool UnpackJournal::NewFile(std::span<const std::string> parts, std::uint64_t inode) {
  return Add(Line(UnpackChange::MadeFile, parts) + "\t" + std::to_string(inode));
}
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

std::string JournalPath(const std::string& folder) {
  return folder + (folder.empty() || folder.back() == '/' ? "" : "/") + kJournalName;
}

UnpackRepair RepairInterruptedUnpack(const std::string& folder) {
  UniqueFd root = OpenFolder(folder);
  if (!root.Valid()) return UnpackRepair::Whole;
  UniqueFd file(platform::sys::OpenRegularAt(root.Get(), kJournalName, kMostJournalBytes));
  if (!file.Valid()) return errno == ENOENT ? UnpackRepair::Whole : Unreadable(errno);
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? UnpackRepair::Running : UnpackRepair::Failed;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return UnpackRepair::Failed;
  if (st.st_nlink == 0) return UnpackRepair::Whole;  // repaired meanwhile
  std::vector<char> bytes;
  if (!platform::sys::ReadOpenFile(file.Get(), &bytes, kMostJournalBytes)) return Unreadable(errno);
  const std::string_view text(bytes.data(), bytes.size());

  // Every line is checked before anything is touched; the lines are parsed again one at a time as
  // they are undone, so that no more than the text itself is held.
  bool committed = false;
  bool changed = false;
  const bool ours = EachLineNewestFirst(text, [&](std::string_view line) {
    if (line == "C") committed = true;
    else if (ParseChange(line)) changed = true;
    else return false;
    return true;
  });
  if (!ours) return UnpackRepair::NotAJournal;

  // Newest first: files before the folders that hold them. Every change's folder must be reachable.
  // Each folder a change lies in is cleared of the half-written files of the run once, before its
  // first change there is settled (a journal may name one folder many times).
  bool undone = true;
  std::set<std::pair<dev_t, ino_t>> swept;
  // The kept copies the clearing found hold contents the run replaced, put back by now: no line of
  // a made file takes them for the run's, but for the file the run made and then replaced itself
  // (an archive may name a file twice), whose older line follows its replacement's.
  std::set<std::pair<dev_t, ino_t>> keptCopies;
  // Clears folder unless cleared already; the folder's device, or none when it cannot be told.
  const auto sweep = [&](int folder) -> std::optional<dev_t> {
    struct stat at {};
    if (::fstat(folder, &at) != 0) return std::nullopt;
    if (swept.emplace(at.st_dev, at.st_ino).second)
      for (const ino_t inode : ClearUnpackLeftovers(folder, !committed)) keptCopies.emplace(at.st_dev, inode);
    return at.st_dev;
  };
  const auto keptNotMade = [&](std::optional<dev_t> device, const UnpackChange& change) {
    return change.kind == UnpackChange::MadeFile && change.inode &&
           (!device || keptCopies.contains({*device, static_cast<ino_t>(*change.inode)}));
  };
  const auto putBack = [&](int folder, const UnpackChange& change) {
    struct stat back {};
    if (::fstatat(folder, change.parts.back().c_str(), &back, AT_SYMLINK_NOFOLLOW) == 0)
      keptCopies.erase({back.st_dev, back.st_ino});
  };
  EachLineNewestFirst(text, [&](std::string_view line) {
    const std::optional<UnpackChange> change = ParseChange(line);
    if (!change) return true;  // the end record's line
    UniqueFd parent = OpenBelow(root.Get(), change->Folder());
    if (!parent.Valid()) {
      undone = undone && errno == ENOENT;
      return true;
    }
    // After a failed step the files stay as they are, so that the next repair puts a file replaced
    // twice back in the same order; a made folder goes only when empty, so it may go at any time.
    if (change->kind == UnpackChange::MadeFolder) {
      // A file's temporary is made before its line is written: a run killed between the two left
      // it in a folder no line may name but the folder's own.
      if (const UniqueFd made = OpenBelow(root.Get(), change->parts); made.Valid()) sweep(made.Get());
      undone = SettleChange(parent.Get(), *change, committed) && undone;
      return true;
    }
    const std::optional<dev_t> device = sweep(parent.Get());
    if (!keptNotMade(device, *change)) undone = undone && SettleChange(parent.Get(), *change, committed);
    if (change->kind == UnpackChange::Replaced && !committed) putBack(parent.Get(), *change);
    return true;
  });
  if (!undone || ::unlinkat(root.Get(), kJournalName, 0) != 0) return UnpackRepair::Failed;
  if (!changed && !committed) return UnpackRepair::Whole;  // killed before it changed anything
  return committed ? UnpackRepair::Finished : UnpackRepair::PutBack;
}

}  // namespace setup
