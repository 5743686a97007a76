/*
 * Reads and writes the small line-based files through which the wizard's parts pass on their
 * state. Both views of the state file, WizardStateFile and SheetState, go through ReadStateLines
 * and WriteStateLines, so they share one way of reading and replacing it. A read that fails hands
 * over no lines, and the views then keep the values they had.
 */
#include "wizardstate/statefile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/sys/paths.h"

namespace setup {

namespace {

void CutLineEnd(std::string& line) {
  std::erase_if(line, [](char c) { return c == '\r' || c == '\n'; });
}

}  // namespace

std::string KitFolderOf(const std::string& installName) {
  const size_t slash = installName.rfind('/');
  return slash == std::string::npos ? std::string("./") : installName.substr(0, slash + 1);
}

std::string BesideKit(const std::string& installName, const std::string& fileName) {
  return platform::sys::NativePath(KitFolderOf(installName) + fileName);
}

std::string KitFile(const std::string& installName, const std::string& ending) {
  return platform::sys::NativePath(installName + ending);
}

StateRead ReadStateLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return errno == ENOENT ? StateRead::Missing : StateRead::Failed;
  StateRead result = StateRead::Read;
  std::string line;
  bool inLine = false;
  for (int c; (c = std::fgetc(file)) != EOF;) {
    inLine = true;
    if (c == '\n') {
      CutLineEnd(line);
      lines.push_back(std::move(line));
      line.clear();
      inLine = false;
      continue;
    }
    line.push_back(static_cast<char>(c));
    // A line of 260 characters plus its carriage return passes with 261; one more stops the read.
    // A line of 261 characters without a carriage return is caught by the length check after the
    // loop.
    if (line.size() > kMaxStateText + 1) {  // room for a carriage return before the feed
      result = StateRead::Failed;
      break;
    }
  }
  if (std::ferror(file)) result = StateRead::Failed;
  std::fclose(file);
  // The last line counts even without a line feed, while a file that ends in one gives no extra
  // empty line.
  if (inLine && result == StateRead::Read) {
    CutLineEnd(line);
    lines.push_back(std::move(line));
  }
  for (const std::string& l : lines)
    if (l.size() > kMaxStateText) result = StateRead::Failed;
  if (result != StateRead::Read) lines.clear();
  return result;
}

bool WriteStateLines(const std::string& path, const std::vector<std::string>& lines) {
  if (path.empty()) return false;
  // The temporary file lies in the same folder, so the rename stays within one file system and
  // readers see either the old file or the whole new one.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // mkstemp creates the file for its owner alone, so the mode is widened. fsync comes before the
  // rename so that the final name does not point at data that is not yet on disk.
  ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    const int why = errno;  // for the caller to tell
    std::remove(temp.c_str());
    errno = why;
  }
  return ok;
}

// The path goes too, so SetFileName has to be called again before Read or Write.
void WizardStateFile::Initialise() {
  path_.clear();
  for (std::string& t : texts_) t.clear();
  reboot_ = 0;
}

void WizardStateFile::SetText(int index, const std::string& text) {
  if (index >= 1 && index <= 5) texts_[index - 1] = text.substr(0, kMaxStateText);
}

const std::string& WizardStateFile::Text(int index) const {
  static const std::string kNone;
  return index >= 1 && index <= 5 ? texts_[index - 1] : kNone;
}

int WizardStateFile::Read() {
  if (path_.empty()) return 0;
  std::vector<std::string> lines;
  if (ReadStateLines(path_, lines) != StateRead::Read) return 0;
  for (size_t i = 0; i < lines.size() && i < texts_.size(); ++i) texts_[i] = lines[i];
  // A file with fewer than six lines keeps the old reboot flag here, unlike in ReadSheetState,
  // which sets it to 0.
  if (lines.size() >= 6) reboot_ = lines[5] == kRebootMarker ? 1 : 0;
  return 1;
}

int WizardStateFile::Write() const {
  std::vector<std::string> lines(texts_.begin(), texts_.end());
  lines.push_back(reboot_ ? kRebootMarker : kSetupMarker);
  return WriteStateLines(path_, lines) ? 1 : 0;
}

StateRead ReadSheetState(const std::string& path, SheetState& state) {
  std::vector<std::string> lines;
  StateRead read = ReadStateLines(path, lines);
  if (read != StateRead::Read) return read;
  const size_t count = lines.size();
  // Makes lines[5] exist for a short file; count still tells which lines were really read, so the
  // missing ones leave their fields alone.
  lines.resize(6);
  if (count > 0) state.firstText = lines[0];
  if (count > 1) state.startAtDestination = lines[1] != kFirstPage;
  if (count > 2) state.target = lines[2];
  if (count > 3) state.defaultFolder = lines[3];
  if (count > 4) state.fifthText = lines[4];
  // A missing sixth line still gives the set-up program its mode word.
  state.reboot = lines[5] == kRebootMarker ? 1 : 0;
  state.setupArgument = state.reboot ? "SetupReboot" : "SetupWizard";
  return StateRead::Read;
}

bool WriteSheetState(const std::string& path, const SheetState& state, const std::string& startPage) {
  return WriteStateLines(path, {state.firstText, startPage, state.target, state.defaultFolder, state.fifthText,
                                state.reboot ? kRebootMarker : kSetupMarker});
}

bool ReadInstallKind(const std::string& path, int& kind) {
  // Set before the file is opened, so kind has a value even when false is returned. An empty or
  // unknown first line leaves this kind as well, but returns true.
  kind = kFullProduct;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char buffer[kMaxStateText + 2] = {};
  std::string first = std::fgets(buffer, sizeof buffer, file) ? buffer : "";
  std::fclose(file);
  CutLineEnd(first);
  if (first == "FREEBITS") kind = kAddOnPack;
  else if (first == "MOREBITS") kind = kUpgradePack;
  return true;
}

}  // namespace setup
