#include "unpack/unpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <vector>

#include "safefs/safefs.h"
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
};

// One run: the target's descriptor and what this run created, to be removed if it fails.
class Run {
 public:
  Run(UnpackUi& ui, const std::string& target, bool replaceExisting)
      : ui_(ui), target_(target), replace_(replaceExisting), root_(OpenFolder(target)) {}

  bool Ready() const { return root_.Valid(); }
  std::optional<Failure> Folder(const std::string& value);
  std::optional<Failure> File(const std::string& value, uint64_t size, FILE* archive, uint64_t left);
  void Commit() { created_.clear(); }
  // Removes what this run created, newest first.
  void RollBack();

 private:
  struct Made {
    std::vector<std::string> parts;
    bool folder;
  };
  std::optional<std::vector<std::string>> Checked(const std::string& value) const;
  std::optional<Failure> WriteContents(int fd, uint64_t size, FILE* archive, const std::string& shown);

  UnpackUi& ui_;
  std::string target_;
  bool replace_;
  UniqueFd root_;
  std::vector<Made> created_;
};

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
  if (created) created_.push_back({*parts, true});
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
  const std::string name = parts->back();
  std::span<const std::string> parents(parts->data(), parts->size() - 1);
  UniqueFd parent = OpenBelow(root_.Get(), parents);
  if (!parent.Valid()) return Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  struct stat st {};
  bool existed = ::fstatat(parent.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed && (!replace_ || !S_ISREG(st.st_mode)))
    return Failure{"File already exists: " + value, InstallerBox::CannotCreate};

  static std::mt19937_64 random{std::random_device{}()};
  std::string temp;
  UniqueFd out;
  for (int attempt = 0; attempt < 16 && !out.Valid(); ++attempt) {
    temp = "." + name.substr(0, 64) + ".talvo-unpack." + std::to_string(random() % 1000000000);
    out = UniqueFd(::openat(parent.Get(), temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  }
  if (!out.Valid()) return Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  std::optional<Failure> failed = WriteContents(out.Get(), size, archive, value);
  if (!failed && ::fchmod(out.Get(), ModeFor(out.Get())) != 0)
    failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  if (!failed) {
    // Without the right to replace, the rename itself refuses a name that appeared meanwhile.
    unsigned flags = existed ? 0 : RENAME_NOREPLACE;
    if (::renameat2(parent.Get(), temp.c_str(), parent.Get(), name.c_str(), flags) != 0)
      failed = Failure{"Failed to create file: " + value, InstallerBox::CannotCreate};
  }
  if (failed) {
    ::unlinkat(parent.Get(), temp.c_str(), 0);
    return failed;
  }
  if (!existed) created_.push_back({*parts, false});
  ui_.Log(value);
  return std::nullopt;
}

void Run::RollBack() {
  for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
    std::span<const std::string> parents(it->parts.data(), it->parts.size() - 1);
    UniqueFd parent = OpenBelow(root_.Get(), parents);
    if (parent.Valid()) ::unlinkat(parent.Get(), it->parts.back().c_str(), it->folder ? AT_REMOVEDIR : 0);
  }
  created_.clear();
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
  Run run(ui, target, Below(target, options.registeredInstall));
  std::optional<Failure> failed;
  bool cancelled = false;
  bool ended = false;
  if (!run.Ready()) failed = Failure{"Cannot open the target folder: " + target, InstallerBox::CannotCreate};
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
    ui.Box(failed->box);
  }
  run.RollBack();
  return false;
}

}  // namespace setup
