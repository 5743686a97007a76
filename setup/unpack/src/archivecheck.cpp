#include "unpack/archivecheck.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "corekit/sha256.h"

namespace setup {

namespace {

constexpr size_t kCheckLineChars = 31;
constexpr size_t kArchiveSample = 48;
constexpr size_t kKindSample = 8;
constexpr size_t kConfigSample = 48;

// The first bytes of a file, up to its end, with anything unprintable shown as '.'; nothing when
// it cannot be opened.
bool Sample(const std::string& path, size_t bytes, std::string& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  for (int c; out.size() < bytes && (c = std::fgetc(file)) != EOF;)
    out.push_back(std::isprint(c) ? static_cast<char>(c) : '.');
  std::fclose(file);
  return true;
}

std::string ReadLine(FILE* file, size_t maxChars) {
  std::string line;
  for (int c; (c = std::fgetc(file)) != EOF && c != '\n';)
    if (line.size() < maxChars) line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// The temporary folder: $TMPDIR, else /tmp.
std::string TemporaryFolder() {
  const char* named = std::getenv("TMPDIR");
  return named && *named ? named : "/tmp";
}

// A new file of this process's alone in folder, with no name (O_TMPFILE, else a name removed at
// once where the file system has no unnamed files); null with errno set when it cannot be made.
FILE* UnnamedFileIn(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDWR | O_TMPFILE | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
    std::string name = folder + "/setuplaunch.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
  }
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "w+b");
  if (!file) ::close(fd);
  return file;
}

bool SameDigest(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

CheckedArchive CheckArchive(const std::string& archive, const std::string& checkFile,
                            const CheckDiagnostics& diagnostics, const std::function<void(const std::string&)>& log) {
  CheckedArchive result;
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(archive.c_str(), "rb"), &std::fclose);
  long count = 0;
  std::string digest;
  if (!in) {
    log("Cannot open archive file for reading:");
    log(archive);
  } else {
    // Whoever can write the archive could change it while the user answers the wizard: the bytes
    // hashed go into an unnamed file of this process in the temporary folder, and that copy is what
    // gets unpacked.
    const std::string folder = TemporaryFolder();
    result.file_.reset(UnnamedFileIn(folder));
    const auto cannotCopy = [&] {
      result.copyFailure_ = "Setup cannot copy the installation archive into the temporary folder " + folder + ": " +
                            std::strerror(errno) + ".";
      log("Cannot make a private copy of the archive: " + result.copyFailure_);
    };
    if (!result.file_) cannotCopy();
    corekit::Sha256 hash;
    char buffer[64 * 1024];
    bool copied = result.file_ != nullptr;
    for (size_t n; copied && (n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0;) {
      hash.Add(buffer, n);
      count += static_cast<long>(n);
      copied = std::fwrite(buffer, 1, n, result.file_.get()) == n;
    }
    digest = hash.Hex();
    if (std::ferror(in.get())) {
      log("Cannot open archive file for reading:");
      log(archive);
      result.file_.reset();
    } else if (!copied || std::fflush(result.file_.get()) != 0) {
      if (result.file_) cannotCopy();
      result.file_.reset();
    }
  }

  FILE* check = std::fopen(checkFile.c_str(), "rb");
  if (!check) {
    log("Cannot open checksum file for reading:");
    log(checkFile);
  }
  if (result.file_ && check) {
    const std::string sizeLine = ReadLine(check, kCheckLineChars);
    const long expected = std::strtol(sizeLine.c_str(), nullptr, 10);
    const std::string digestLine = ReadLine(check, 64 + std::strlen(kDigestPrefix));
    const bool hasDigest = digestLine.rfind(kDigestPrefix, 0) == 0;
    const std::string expectedDigest = hasDigest ? digestLine.substr(std::strlen(kDigestPrefix)) : "";
    result.passed_ = count == expected && hasDigest && SameDigest(digest, expectedDigest);
    if (!result.passed_) {
      log("Errored checksum values are:");
      log("DataFile=" + std::to_string(count) + ", CheckFile=" + std::to_string(expected));
      log(hasDigest ? "DataFile SHA256=" + digest + ", CheckFile SHA256=" + expectedDigest
                    : "The checksum file has no SHA256 line.");
    }
  }
  if (check) std::fclose(check);

  if (!result.passed_) {
    std::string sample;
    if (Sample(archive, kArchiveSample, sample)) {
      log("Start of archive file:");
      log(sample);
    }
    if (Sample(diagnostics.kindFile, kKindSample, sample)) {
      log("Install type:");
      log(sample);
    } else {
      log("Install type file is missing: ISUtalvo.typ");
    }
    if (Sample(diagnostics.configFile, kConfigSample, sample)) {
      log("Setup config file [setuplaunch.cfg] starts:");
      log(sample);
    } else {
      log("Setup configured with default values.");
    }
    result.file_.reset();
  } else if (std::fseek(result.file_.get(), 0, SEEK_SET) != 0) {
    result.passed_ = false;
    result.file_.reset();
  }
  return result;
}

}  // namespace setup
