#include "unpack/unpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "corekit/sha256.h"
#include "safefs/safefs.h"
#include "shippedworlds/shippedworlds.h"
#include "unpack/unpackchange.h"
#include "unpack/unpackjournal.h"
#include "unpack/recordreader.h"

namespace fs = std::filesystem;

namespace setup {

int NextProgress(int position) {
  constexpr int kStep = 4;
  constexpr int kFull = 100;
  return position + kStep > kFull ? 0 : position + kStep;
}

namespace {

constexpr size_t kCopyChunk = 64 * 1024;

struct Failure {
  std::string log;
  InstallerBox box;
  // What the box says instead of the box's standard text, when that would mislead: what stands in the
  // way (a journal, a file already there) is named, with the way on, and is no matter of disk space.
  std::string text = {};
};

// One run: the target's descriptor and what this run changed, undone if it fails.
class Run {
 public:
  Run(UnpackUi& ui, const std::string& target, bool replaceExisting)
      : ui_(ui), target_(target), replace_(replaceExisting), root_(OpenFolder(target)),
        worldRecord_(ReadWorldRecord(fs::path(target) / kWorldsFolder)) {}

  bool Ready() const { return root_.Valid(); }
  // Every change of the run goes into the target's journal before it is made.
  bool BeginJournal() { return journal_.Begin(root_.Get()); }
  std::optional<Failure> Folder(const std::string& value);
  std::optional<Failure> File(const std::string& value, uint64_t size, FILE* archive, uint64_t left);
  // After the end record: the replaced contents kept aside are let go.
  void Commit() { Settle(true); }
  // Removes what this run created and puts back what it replaced, newest first.
  void RollBack() { Settle(false); }

 private:
  void Settle(bool ended);
  std::optional<std::vector<std::string>> Checked(const std::string& value) const;
  std::optional<Failure> WriteContents(int fd, uint64_t size, FILE* archive, const std::string& shown);
  void ClearLeftovers(int folder);
  std::optional<Failure> KeepUsersWorld(std::vector<std::string>& parts, uint64_t size, FILE* archive,
                                        const std::string& value);

  UnpackUi& ui_;
  std::string target_;
  bool replace_;
  UniqueFd root_;
  UnpackJournal journal_;
  // What the run has changed, each recorded once made (the journal says it before).
  std::vector<UnpackChange> changes_;
  std::vector<std::pair<dev_t, ino_t>> cleared_;
  // What the install recorded of its worlds before this run changed any.
  WorldDigests worldRecord_;
};

// What stands at a file's place is no matter of disk space, and trying again changes nothing: the
// box names it and the way on. Inside an install only a link or a folder stands in the way.
std::string InTheWay(const std::string& path, bool insideInstall) {
  if (insideInstall)
    return "Install cannot put a file at " + path + ": a folder or a link is in its place.\n\nMove it out of the "
           "folder, then try again.";
  return "Install replaces no file outside a Talvo installation, and " + path +
         " is there already.\n\nChoose an empty folder, or one that does not exist yet, to install Talvo into.";
}

// The digest of the next size bytes of the archive, which is left where it was.
std::optional<std::string> DigestAhead(FILE* archive, uint64_t size) {
  const long start = std::ftell(archive);
  if (start < 0) return std::nullopt;
  corekit::Sha256 digest;
  std::vector<char> buffer(kCopyChunk);
  while (size > 0) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
    if (std::fread(buffer.data(), 1, want, archive) != want) return std::nullopt;
    digest.Add(buffer.data(), want);
    size -= want;
  }
  if (std::fseek(archive, start, SEEK_SET) != 0) return std::nullopt;
  return digest.Hex();
}

// A shipped world the user changed stays; the one of the archive lands beside it, under its name
// with ".new" appended (parts then name that file).
std::optional<Failure> Run::KeepUsersWorld(std::vector<std::string>& parts, uint64_t size, FILE* archive,
                                           const std::string& value) {
  const std::optional<std::string> name = WorldNameBelowInstall(parts);
  if (!name) return std::nullopt;
  const fs::path worlds = fs::path(target_) / kWorldsFolder;
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(worlds / *name, error))) return std::nullopt;
  const std::optional<std::string> shipped = DigestAhead(archive, size);
  if (!shipped) return Failure{"Failed to create file: " + value, InstallerBox::CannotRead};
  if (!ChangedByUser(worlds, worldRecord_, *name, *shipped)) return std::nullopt;
  parts.back() += kBesideShippedEnding;
  ui_.Log("Kept " + value + ", changed since it was installed; the shipped one is beside it: " + value +
          std::string(kBesideShippedEnding));
  return std::nullopt;
}

// What a run killed in this folder left without a journal: its half-written files go, and the
// contents it replaced come back, so that a folder never keeps a mix of two versions. Once per
// folder and run, before anything of the run is there.
void Run::ClearLeftovers(int folder) {
  struct stat st {};
  if (::fstat(folder, &st) != 0) return;
  const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
  if (std::find(cleared_.begin(), cleared_.end(), id) != cleared_.end()) return;
  cleared_.push_back(id);
  ClearUnpackLeftovers(folder, true);
}

std::optional<std::vector<std::string>> Run::Checked(const std::string& value) const {
  std::string joined = target_;
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += value;
  if (value.size() > kMaxStoredValue || joined.size() > kMaxJoinedPath) return std::nullopt;
  return RelativeParts(value);
}

std::optional<Failure> Run::Folder(const std::string& value) {
  auto parts = Checked(value);
  if (!parts) return Failure{"Refused folder name in archive: " + value, InstallerBox::CannotRead};
  ui_.Log(value);
  const std::string name = parts->back();
  std::span<const std::string> parents(parts->data(), parts->size() - 1);
  UniqueFd parent = OpenBelow(root_.Get(), parents);
  bool created = false;
  if (!parent.Valid() || !MakeFolderAt(parent.Get(), name, &created))
    return Failure{"Failed to create folder: " + value, InstallerBox::CannotCreate};
  if (created) {
    changes_.push_back({UnpackChange::MadeFolder, *parts, {}, {}});
    if (!journal_.MadeFolder(*parts)) return Failure{"Failed to create folder: " + value, InstallerBox::CannotCreate};
  }
  return std::nullopt;
}

std::optional<Failure> Run::WriteContents(int fd, uint64_t size, FILE* archive, const std::string& shown) {
  std::vector<char> buffer(kCopyChunk);
  while (size > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, buffer.size()));
    size_t got = std::fread(buffer.data(), 1, want, archive);
    if (got != want) return Failure{"Failed to create file: " + shown, InstallerBox::CannotRead};
    for (size_t done = 0; done < got;) {
      ssize_t n = ::write(fd, buffer.data() + done, got - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Failure{"Failed to create file: " + shown, InstallerBox::CannotCreate};
      done += static_cast<size_t>(n);
    }
    size -= got;
  }
  return std::nullopt;
}

// Programs and scripts need to run once unpacked: the archive keeps no modes, so the contents tell.
mode_t ModeFor(int fd) {
  std::array<char, 4> head{};
  ssize_t n = ::pread(fd, head.data(), head.size(), 0);
  bool program = (n == 4 && head[0] == 0x7f && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') ||
                 (n >= 2 && head[0] == '#' && head[1] == '!');
  return program ? 0755 : 0644;
}

std::optional<Failure> Run::File(const std::string& value, uint64_t size, FILE* archive, uint64_t left) {
  auto parts = Checked(value);
  if (!parts) return Failure{"Refused file name in archive: " + value, InstallerBox::CannotRead};
  if (size > left) return Failure{"File larger than the rest of the archive: " + value, InstallerBox::CannotRead};
  // A world the user changed stays also outside an install: the uninstall keeps it, and an install
  // into that folder again puts the shipped one beside it, as an upgrade does.
  if (auto failed = KeepUsersWorld(*parts, size, archive, value)) return failed;
  const std::string name = parts->back();
  std::span<const std::string> parents(parts->data(), parts->size() - 1);
  UniqueFd parent = OpenBelow(root_.Get(), parents);
  if (!parent.Valid()) return Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  ClearLeftovers(parent.Get());
  struct stat st {};
  bool existed = ::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed && (!replace_ || !S_ISREG(st.st_mode)))
    return Failure{"File already exists: " + value, InstallerBox::CannotCreate,
                   InTheWay((fs::path(target_) / JoinParts(*parts)).string(), replace_)};

  if (existed && !journal_.ExistingFile(*parts))
    return Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  std::string temp;
  UniqueFd out;
  for (int attempt = 0; attempt < 16 && !out.Valid(); ++attempt) {
    temp = HiddenName(name, kTempMark);
    out = UniqueFd(::openat(parent.Get(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  if (!out.Valid()) return Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  // A new file is known by its inode, which it keeps when it takes its name: an undo removes that
  // file and never another one put under the name since.
  struct stat made {};
  std::optional<Failure> failed;
  if (!existed && (::fstat(out.Get(), &made) != 0 || !journal_.NewFile(*parts, made.st_ino)))
    failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  if (!failed) failed = WriteContents(out.Get(), size, archive, value);
  if (!failed && ::fchmod(out.Get(), ModeFor(out.Get())) != 0)
    failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  // The replaced contents stay under a second name until the end record.
  std::string kept;
  for (int attempt = 0; !failed && existed && kept.empty() && attempt < 16; ++attempt) {
    kept = HiddenName(name, kKeptMark);
    if (::linkat(parent.Get(), name.c_str(), parent.Get(), kept.c_str(), 0) != 0) {
      if (errno != EEXIST) failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
      kept.clear();
    } else if (!journal_.Kept(*parts, kept)) {
      failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
    }
  }
  if (!failed && existed && kept.empty()) failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  if (!failed) {
    // Without the right to replace, the rename itself refuses a name that appeared meanwhile.
    unsigned flags = existed ? 0 : RENAME_NOREPLACE;
    if (::renameat2(parent.Get(), temp.c_str(), parent.Get(), name.c_str(), flags) != 0)
      failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  }
  if (failed) {
    ::unlinkat(parent.Get(), temp.c_str(), 0);
    if (!kept.empty()) ::unlinkat(parent.Get(), kept.c_str(), 0);
    return failed;
  }
  if (existed) changes_.push_back({UnpackChange::Replaced, *parts, kept, {}});
  else changes_.push_back({UnpackChange::MadeFile, *parts, {}, made.st_ino});
  ui_.Log(value);
  return std::nullopt;
}

void Run::Settle(bool ended) {
  if (ended) journal_.Committed();
  for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
    if (ended && it->kind != UnpackChange::Replaced) continue;  // only the kept copies are left to let go
    UniqueFd parent = OpenBelow(root_.Get(), it->Folder());
    if (parent.Valid()) SettleChange(parent.Get(), *it, ended);
  }
  changes_.clear();
  journal_.End();
}

// A run killed earlier in the same target is repaired before this one changes anything.
std::optional<Failure> RepairBeforeRun(const std::string& target, UnpackUi& ui) {
  switch (RepairInterruptedUnpack(target)) {
    case UnpackRepair::Whole: return std::nullopt;
    case UnpackRepair::PutBack:
      ui.Log("An earlier unpacking into this folder was interrupted; what it had changed was put back.");
      return std::nullopt;
    case UnpackRepair::Finished:
      ui.Log("An earlier unpacking into this folder was interrupted after its end; its clearing up was finished.");
      return std::nullopt;
    case UnpackRepair::Running:
      return Failure{"Another unpacking into this folder is going on: " + target, InstallerBox::CannotCreate,
                     "Another installation into " + target + " is going on.\n\nTry again once it has ended."};
    case UnpackRepair::NotAJournal:
      return Failure{"Not an unpacking journal: " + JournalPath(target) +
                         ". Move it out of the folder or delete it, then try again.",
                     InstallerBox::CannotCreate,
                     "Install cannot tell whether an earlier installation into " + target +
                         " was interrupted: " + JournalPath(target) +
                         " is not the journal that an installation keeps there.\n\nMove it out of the folder or "
                         "delete it, then try again."};
    case UnpackRepair::Failed: break;
  }
  return Failure{"An earlier unpacking into this folder was interrupted and cannot be undone: " + target +
                     ". Its journal " + JournalPath(target) +
                     " is kept; make sure that you may change the files in the folder, then try again.",
                 InstallerBox::CannotCreate,
                 "An earlier installation into " + target +
                     " was interrupted before it ended, and the files it had changed could not be put back.\n\n"
                     "Its journal " + JournalPath(target) +
                     " is kept. Make sure that you may change the files in the folder, then try again."};
}

bool Below(const std::string& target, const std::string& folder) {
  if (folder.empty()) return false;
  std::error_code ec;
  fs::path t = fs::weakly_canonical(target, ec);
  fs::path f = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  auto [fi, ti] = std::mismatch(f.begin(), f.end(), t.begin(), t.end());
  return fi == f.end() || (std::next(fi) == f.end() && fi->empty());
}

}  // namespace

bool Unpack(const std::string& archive, const std::string& target, UnpackUi& ui, const UnpackOptions& options) {
  FILE* in = std::fopen(archive.c_str(), "rb");
  if (!in) {
    ui.Log("About to start copying files into:");
    ui.Log(target);
    ui.Log("Cannot read archive file.");
    ui.Box(InstallerBox::CannotRead);
    return false;
  }
  bool ok = UnpackOpen(in, target, ui, options);
  std::fclose(in);
  return ok;
}

bool UnpackOpen(FILE* in, const std::string& target, UnpackUi& ui, const UnpackOptions& options) {
  ui.Log("About to start copying files into:");
  ui.Log(target);
  if (!in || std::fseek(in, 0, SEEK_SET) != 0) {
    ui.Log("Cannot read archive file.");
    ui.Box(InstallerBox::CannotRead);
    return false;
  }
  struct stat st {};
  uint64_t total = ::fstat(fileno(in), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
  Run run(ui, target, Below(target, options.existingInstall));
  std::optional<Failure> failed;
  bool cancelled = false;
  bool ended = false;
  if (!run.Ready()) failed = Failure{"Cannot open the target folder: " + target, InstallerBox::CannotCreate};
  if (!failed) failed = RepairBeforeRun(target, ui);
  if (!failed && !run.BeginJournal())
    failed = Failure{"Cannot write the unpacking journal in: " + target, InstallerBox::CannotCreate};
  RecordReader reader(in);
  ArchiveRecord record;
  while (!failed && !cancelled && !ended) {
    ReadStatus status = reader.Read(record);
    if (status != ReadStatus::Record) {
      failed = Failure{status == ReadStatus::End ? "Archive ends without its end record." : "Archive is damaged.",
                       InstallerBox::CannotRead};
      break;
    }
    ui.Pump();
    if (!ui.Advance(record.value)) {
      ui.Log("User pressed cancel.");
      cancelled = true;
      break;
    }
    switch (record.kind) {
      case ArchiveRecord::Kind::File:
        failed = run.File(record.value, record.size, in, total - std::min(total, reader.Offset()));
        break;
      case ArchiveRecord::Kind::Folder:
        failed = run.Folder(record.value);
        break;
      case ArchiveRecord::Kind::End:
        ui.Log("Found checksum tag.");
        ended = true;
        break;
      case ArchiveRecord::Kind::Other:
        failed = Failure{"Unknown tag type: " + record.tag, InstallerBox::LibraryFailure};
        break;
    }
  }
  if (ended) {
    run.Commit();
    return true;
  }
  if (failed) {
    ui.Log(failed->log);
    if (failed->text.empty()) ui.Box(failed->box);
    else ui.Say(failed->text);
  }
  run.RollBack();
  return false;
}

}  // namespace setup
