// The installer's two small files beside the installer: the wizard-state file ("<name>.DAT", six
// lines: first text, start page, target folder, default folder, fifth text, "REBOOT" or "SETUP")
// that the front program and the wizard library hand to each other, and the install-kind file
// ("<name>.TYP", its first line "FREEBITS", "MOREBITS" or anything else). Names are found beside
// the installer without regard to case.
//
// A state file that cannot be read or written, or a line longer than 260 characters, is a failure:
// an empty target read from a damaged file would put the installation into the installer's folder.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace setup {

constexpr size_t kMaxStateText = 260;
constexpr const char* kFirstPage = "FIRST PAGE";
constexpr const char* kSetTarget = "SET TARGET";
constexpr const char* kRebootMarker = "REBOOT";
constexpr const char* kSetupMarker = "SETUP";
constexpr const char* kInstallName = "ISUTalvo";

// The installer's folder: installName may name it ("<folder>/ISUTalvo"); "./" when it does not.
std::string KitFolderOf(const std::string& installName);
// A file of the installer's folder, its name matched without case when the exact one is missing.
std::string BesideKit(const std::string& installName, const std::string& fileName);
// The state or kind file: installName followed by ending, matched the same way.
std::string KitFile(const std::string& installName, const std::string& ending);

enum class StateRead { Read, Missing, Failed };

// The lines of a state file, each cut at its carriage return and line feed: Missing when the file
// does not exist, Failed when it cannot be read or a line holds more than 260 characters.
StateRead ReadStateLines(const std::string& path, std::vector<std::string>& lines);
// Replaces path whole with lines, each followed by a line feed (a new file renamed into place);
// errno says why it failed.
bool WriteStateLines(const std::string& path, const std::vector<std::string>& lines);

// The front program's view of the file: texts 1 to 5 and the reboot flag.
class WizardStateFile {
 public:
  WizardStateFile() { Initialise(); }
  void Initialise();
  void SetFileName(const std::string& installName) { path_ = KitFile(installName, ".DAT"); }
  const std::string& FileName() const { return path_; }
  // index 1 to 5; texts are kept to 260 characters.
  void SetText(int index, const std::string& text);
  const std::string& Text(int index) const;
  void SetReboot(int flag) { reboot_ = flag ? 1 : 0; }
  int Reboot() const { return reboot_; }
  // 0 without a file name, for a missing or unreadable file or an over-long line (nothing taken);
  // a missing line leaves its text as it was.
  int Read();
  int Write() const;

 private:
  std::string path_;
  std::array<std::string, 5> texts_;
  int reboot_ = 0;
};

// The wizard library's view of the file.
struct SheetState {
  std::string firstText;
  bool startAtDestination = false;
  std::string target;
  std::string defaultFolder;
  std::string fifthText;
  std::string setupArgument = "SetupWizard";  // "SetupReboot" when line 6 is "REBOOT"
  int reboot = 0;
};
StateRead ReadSheetState(const std::string& path, SheetState& state);
// The six lines written back after a finished wizard; startPage is kFirstPage or kSetTarget.
bool WriteSheetState(const std::string& path, const SheetState& state, const std::string& startPage);

enum InstallKind { kFullProduct = 2, kAddOnPack = 3, kUpgradePack = 4 };
// The kind named by the install-kind file's first line (exact, case-sensitive); false when the
// file does not open (kind stays kFullProduct).
bool ReadInstallKind(const std::string& path, int& kind);

}  // namespace setup
