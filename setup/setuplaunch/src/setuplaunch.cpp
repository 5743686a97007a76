/*
 * Takes a run from its first log lines to the closing box. RunSetupLaunch has an interrupted
 * earlier installation repaired, reads the configuration, puts up the background and checks the
 * archive; one that passed goes, still open, to RunInstallStates. That loop asks the current state
 * for the next one until kEnd. The wizard steps share one Installation, whose file CallStep writes
 * before each library call and whose target folder is used only after the install wizard finished
 * and the file was read back.
 */
#include "setuplaunch/setuplaunch.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/sys/paths.h"
#include "platform/ui/dialogs.h"
#include "setuplaunch/background.h"
#include "setupsteps/setupsteps.h"
#include "shippedworlds/shippedworlds.h"
#include "talvoversion.h"
#include "unpack/archivecheck.h"
#include "unpack/archivewriter.h"
#include "unpack/installerconfig.h"
#include "unpack/installerwindows.h"
#include "unpack/unpackjournal.h"
#include "wizardstate/installplace.h"
#include "wizardstate/statefile.h"

namespace setup {

namespace {

using platform::ui::Kind;

enum : int { IDD_PREPARING = 103, IDC_PREPARING_TEXT = 1004 };

// The wizard states each have a function returning the next state; kStart, kUnpack and
// kLibraryFailure are handled in the loop of RunInstallStates itself.
enum State { kStart = 0, kInstallWizard = 1, kUnpack = 2, kRegistry = 3, kConfirm = 5, kLaunch = 6, kEnd = 99,
             kLibraryFailure = 199 };
// What a library step stores through its int pointer. CallStep starts from 0, which is none of
// these, so a step that stores nothing lands in the "Exit" branches.
enum Result { kBack = 1, kNext = 2, kQuit = 3 };

// The installer's state between the library's steps, written into the wizard-state file before
// each of them.
class Installation {
 public:
  Installation(const std::string& installName, ActionLog& log) : log_(log) {
    file_.SetFileName(installName);
    // Text 2 is the page the install wizard opens at: the first one here, the destination page
    // after StartAtTarget.
    file_.SetText(2, kFirstPage);
  }

  bool WriteState() {
    // Text 1 and the reboot mark are reset before each step, while the start page and the target
    // folder carry over from step to step.
    file_.SetText(1, "");
    file_.SetReboot(0);
    if (file_.Write()) return true;
    // Taken before the log call, which could change errno.
    unwritable_ = std::strerror(errno);
    log_.Add("Cannot write the wizard-state file: " + file_.FileName());
    return false;
  }
  // Why the state file could not be written beside the kit; "" when it could.
  const std::string& Unwritable() const { return unwritable_; }
  const std::string& FileName() const { return file_.FileName(); }
  // After a finished install wizard: the target must be a folder the page validated.
  bool ReadBack() {
    // The unpacking writes into this folder, so a relative one such as "talvo/" is refused: it
    // would depend on the working folder.
    if (!file_.Read() || file_.Text(3).empty() || file_.Text(3)[0] != '/') {
      log_.Add("Cannot read a target folder back from the wizard-state file: " + file_.FileName());
      return false;
    }
    return true;
  }
  std::string Target() const { return file_.Text(3); }
  // Changes the value in memory only; the WriteState before the next wizard call brings it into
  // the file.
  void StartAtTarget() { file_.SetText(2, kSetTarget); }

 private:
  ActionLog& log_;
  WizardStateFile file_;
  std::string unwritable_;
};

// The wizard-state file lies beside the kit: a kit in a folder the user cannot write cannot run.
void TellStateUnwritable(const Installation& state) {
  platform::ui::MessageBox(nullptr,
                           "Setup cannot write its wizard-state file " + state.FileName() + ": " + state.Unwritable() +
                               ".\n\nSetup keeps that file beside the installation kit: copy the installation kit "
                               "into a folder you may write (your home folder, say) and run it from there.",
                           kInstallerCaption, platform::ui::MB_OK | platform::ui::MB_ICONSTOP);
}

void PartlyInstalled() { ShowInstallerBox(InstallerBox::PartiallyInstalled); }

// One call into the wizard library: the state file written first, the entry logged. The step's
// result value, or nothing when the call failed (its line logged).
std::optional<int> CallStep(Installation& state, ActionLog& log, const char* entering, const char* failed,
                            const std::function<int(int*)>& call) {
  // The callers turn this failure and a failed call alike into kLibraryFailure; Unwritable() is
  // what tells the two apart later.
  if (!state.WriteState()) return std::nullopt;
  log.Add(entering);
  int result = 0;
  if (call(&result)) return result;
  log.Add(failed);
  return std::nullopt;
}

int InstallWizardState(Installation& state, const std::string& name, ActionLog& log) {
  const std::optional<int> result =
      CallStep(state, log, "Entering install wizard...", "Leaving install wizard. Exception in setupsteps.dll.",
               [&](int* r) { return ISUInstallWizard(nullptr, r, name.c_str(), &log); });
  if (!result) return kLibraryFailure;
  switch (*result) {
    // Here the value means that the wizard refused to go on, not a step back: the run ends, and no
    // box is shown from here.
    case kBack:
      log.Add("Wizard instructs exit e.g. product software is still running or version/upgrade mismatch.");
      return kEnd;
    case kNext:
      // The folder chosen in the wizard comes back through the file, so it must be read before
      // kUnpack asks for Target().
      if (!state.ReadBack()) return kLibraryFailure;
      log.Add("Leaving install wizard. About to start copying...");
      return kUnpack;
    default:
      log.Add(*result == kQuit ? "Leaving install wizard. Quitting..." : "Leaving install wizard. Exiting...");
      ShowInstallerBox(InstallerBox::Cancelled);
      return kEnd;
  }
}

// By now the files are unpacked, so Quit and Exit do not end the run: they show the
// partly-installed box, and the confirm wizard follows in any case but a failed call.
int RegistryState(Installation& state, const std::string& name, ActionLog& log) {
  const std::optional<int> result =
      CallStep(state, log, "Entering registry wizard...", "Exception in Registry wizard.",
               [&](int* r) { return ISURegistryWizard(nullptr, r, name.c_str()); });
  if (!result) return kLibraryFailure;
  if (*result == kNext) {
    log.Add("Finish button pressed.");
  } else {
    log.Add(*result == kQuit ? "Quit pressed." : "Exit arrived at.");
    PartlyInstalled();
  }
  return kConfirm;
}

// As with the registry step, the result decides the log line and the box, while the next state is
// kLaunch unless the call itself failed.
int ConfirmState(Installation& state, const std::string& name, ActionLog& log) {
  const std::optional<int> result =
      CallStep(state, log, "Entering confirm wizard...", "Exception in Confirm wizard.",
               [&](int* r) { return ISUConfirmWizard(nullptr, r, name.c_str()); });
  if (!result) return kLibraryFailure;
  switch (*result) {
    case kBack: log.Add("Confirm wizard back button?"); break;
    case kNext: log.Add("Finish button pressed."); break;
    case kQuit:
      log.Add("Quit pressed.");
      PartlyInstalled();
      break;
    default:
      log.Add("Exit arrived at.");
      PartlyInstalled();
      break;
  }
  return kLaunch;
}

int LaunchState(Installation& state, const std::string& name, ActionLog& log) {
  const std::optional<int> result =
      CallStep(state, log, "Launching product Setup and Start...", "Exception in launch product Setup from setupsteps.dll.",
               [&](int* r) { return ISULaunchSetup(nullptr, r, name.c_str()); });
  if (!result) return kLibraryFailure;
  switch (*result) {
    // The one wizard step that can send the run back to an earlier state.
    case kBack: log.Add("Launch setup wizard back pressed?"); return kConfirm;
    case kNext: log.Add("Natural termination."); return kEnd;
    default:
      log.Add(*result == kQuit ? "Quit key pressed." : "Exit.");
      PartlyInstalled();
      return kEnd;
  }
}

// The install the unpacking upgrades: the registered one, else one the target holds that no
// installer registered (made by the install rules), which is taken over as the registered one is
// upgraded: its files replaced, the worlds the user changed and the settings kept.
UnpackOptions UpgradeOf(const std::string& target, ActionLog& log) {
  UnpackOptions options;
  // A registered install comes first even when it lies elsewhere than target. With none registered
  // and none in target the field stays empty.
  options.existingInstall = RegisteredInstall();
  if (options.existingInstall.empty() && HoldsInstall(target)) {
    log.Add("Talvo is installed in " + target +
            " already: this installation replaces its files, keeping the worlds changed since and the settings.");
    options.existingInstall = target;
  }
  return options;
}

// The unpacking with the progress dialog and its Cancel.
bool UnpackWithProgress(FILE* archive, const std::string& target, ActionLog& log, const std::string& title) {
  ProgressDialog progress;
  progress.setWindowTitle(QString::fromStdString(title));
  progress.Open();
  progress.raise();
  WindowedUnpackUi ui(log, progress);
  // Asked before the unpacking, since files it puts into target could make HoldsInstall answer for
  // the new install instead of an earlier one.
  const UnpackOptions options = UpgradeOf(target, log);
  const bool ok = UnpackOpen(archive, target, ui, options);
  // The worlds an uninstaller kept there are the install's now, which knows them as the user's.
  if (ok) ForgetKeptWorldRecord(target);
  progress.EndDialog(ok ? platform::ui::IDOK : platform::ui::IDCANCEL);
  return ok;
}

// The archive check, with the preparing dialog up meanwhile.
CheckedArchive CheckWithPreparing(const std::string& archive, const std::string& installName,
                                  const InstallerConfig& config, ActionLog& log) {
  platform::ui::Dialog preparing(IDD_PREPARING, "Install", {{Kind::Label, IDC_PREPARING_TEXT, ""}});
  // An empty text in the configuration falls back to the one a default-made InstallerConfig
  // carries.
  preparing.SetText(IDC_PREPARING_TEXT, config.preparing.empty() ? InstallerConfig{}.preparing : config.preparing);
  preparing.Open();
  if (QScreen* screen = QGuiApplication::primaryScreen())
    preparing.move(screen->geometry().width() / 2 - 180, screen->geometry().height() / 2 - 60);
  preparing.raise();
  // The check below runs in this same thread, so the dialog must be painted before it starts.
  QApplication::processEvents();
  CheckDiagnostics diagnostics{KitFile(installName, ".TYP"), BesideKit(installName, kConfigFile)};
  CheckedArchive checked =
      CheckArchive(archive, CheckFileOf(archive), diagnostics, [&log](const std::string& line) { log.Add(line); });
  preparing.EndDialog(platform::ui::IDOK);
  return checked;
}

// An upgrade killed midway left the registered install a mix of old and new files: it is put
// back before anything else, and the user told.
void RepairRegisteredInstall(ActionLog& log) {
  const std::string install = RegisteredInstall();
  if (install.empty()) return;
  std::string text;
  // Whole says nothing and Finished only logs, both returning at once; the other results leave a
  // text that is both logged and shown after the switch.
  switch (RepairInterruptedUnpack(install)) {
    case UnpackRepair::Whole: return;
    case UnpackRepair::Finished:
      log.Add("An earlier installation into " + install + " was interrupted after its end; its clearing up was finished.");
      return;
    case UnpackRepair::PutBack:
      text = "An earlier installation into " + install +
             " was interrupted before it ended. The files it had already changed were put back.";
      break;
    case UnpackRepair::Running: text = "Another installation into " + install + " is going on."; break;
    case UnpackRepair::Failed:
      text = "An earlier installation into " + install +
             " was interrupted before it ended, and the files it had changed could not be put back. Its journal " +
             JournalPath(install) + " is kept; make sure that you may change the files in the folder, then try again.";
      break;
    case UnpackRepair::NotAJournal:
      text = "Setup cannot tell whether an earlier installation into " + install + " was interrupted: " +
             JournalPath(install) +
             " is not the journal that an installation keeps there. Move it out of the folder or delete it, then "
             "try again.";
      break;
  }
  log.Add(text);
  platform::ui::MessageBox(nullptr, text, "Setup", platform::ui::MB_OK | platform::ui::MB_ICONINFORMATION);
}

}  // namespace

std::string ProgramFolder() {
  std::error_code ec;
  // The link names the running program itself, so a start through PATH or a symbolic link still
  // finds the kit: /kit/setuplaunch gives "/kit/". If it cannot be read, the working folder stands
  // in.
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : WithSlash(self.parent_path().string());
}

std::string ArchiveName(const LaunchOptions& options) {
  // An empty first argument counts as none. A given name is used as it stands, so a relative one
  // is looked for from the working folder, not the kit.
  if (!options.args.empty() && !options.args.front().empty()) return options.args.front();
  return platform::sys::NativePath(options.kitFolder + kDefaultArchive);
}

void RunInstallStates(const std::string& installName, FILE* archive, ActionLog& log, const UnpackStep& unpack) {
  // One object for the whole loop, so the target and the start page outlast a return to the
  // wizard. A smooth run goes 0, 1, 2, 3, 5, 6, 99; a failed or cancelled unpacking goes from 2
  // back to 1.
  Installation state(installName, log);
  for (int current = kStart; current != kEnd;) {
    switch (current) {
      case kStart: current = kInstallWizard; break;
      case kInstallWizard: current = InstallWizardState(state, installName, log); break;
      case kUnpack:
        if (unpack(archive, state.Target())) {
          current = kRegistry;
        } else {
          // Back to the install wizard, at its destination page.
          state.StartAtTarget();
          current = kInstallWizard;
        }
        break;
      case kRegistry: current = RegistryState(state, installName, log); break;
      case kConfirm: current = ConfirmState(state, installName, log); break;
      case kLaunch: current = LaunchState(state, installName, log); break;
      case kLibraryFailure:
        // An unwritable state file gets its own box, which tells the user the remedy; the general
        // box is for the other failures.
        if (!state.Unwritable().empty()) TellStateUnwritable(state);
        else ShowInstallerBox(InstallerBox::LibraryFailure);
        current = kEnd;
        break;
      default: current = kEnd; break;
    }
  }
}

int RunSetupLaunch(const LaunchOptions& options, ActionLog& log) {
  // The kit folder ends in '/', so this is a full path, from which the names of the state and
  // configuration files are formed.
  const std::string installName = options.kitFolder + kInstallName;
  log.Add("Setup version: " + std::to_string(TALVO_VERSION_MAJOR) + "-" + std::to_string(TALVO_VERSION_MINOR) + "-" +
          std::to_string(TALVO_VERSION_PATCH) + "-" TALVO_BUILD_TEXT);
  const std::string archive = ArchiveName(options);
  log.Add(options.args.empty() || options.args.front().empty()
              ? "Setuplaunch setup started with empty command line. Using default:"
              : "Setuplaunch setup started with command line argument:");
  log.Add(archive);
  log.Add("Working folder is:");
  log.Add(options.kitFolder);
  // Comes before the wizard, so that the install to be upgraded is whole again if it can be put
  // back.
  RepairRegisteredInstall(log);

  InstallerConfig config;
  std::vector<std::string> notes;
  ReadInstallerConfig(BesideKit(installName, kConfigFile), config, &notes);
  for (const std::string& note : notes) log.Add(note);
  // Held by pointer so that it can be taken down before the closing box, not at the end of the
  // function.
  auto background = std::make_unique<BackgroundWindow>(config.title, config.header, config.footer);
  QApplication::processEvents();

  bool checked = false;
  {
    // Lives until the end of this block, because RunInstallStates reads from its open file.
    CheckedArchive archiveFile = CheckWithPreparing(archive, installName, config, log);
    checked = archiveFile.Passed();
    // Asked before the checksum branch: a failed copy says nothing about the archive, and the
    // checksum box would blame it.
    if (!checked && !archiveFile.CopyFailure().empty()) {
      // The archive may well be whole: what stops Setup is the folder it checks it in.
      log.Add("Stopping: the archive cannot be checked.");
      platform::ui::MessageBox(nullptr,
                               archiveFile.CopyFailure() +
                                   "\n\nSetup checks the archive through a copy of its own there. Make room in that "
                                   "folder, or set TMPDIR to a folder you may write, then run Setup again.",
                               kInstallerCaption, platform::ui::MB_OK | platform::ui::MB_ICONSTOP);
    } else if (!checked) {
      log.Add("Stopping because of archive checksum error.");
      ShowInstallerBox(InstallerBox::Checksum);
    } else {
      UnpackStep unpack = options.unpack;
      // The lambda refers to log and config, which both outlive the RunInstallStates call. A step
      // given in the options replaces the progress dialog as well.
      if (!unpack)
        unpack = [&](FILE* file, const std::string& target) {
          return UnpackWithProgress(file, target, log, config.title);
        };
      RunInstallStates(installName, archiveFile.File(), log, unpack);
    }
  }

  // The background covers the screen, so it goes before the last box is shown.
  background.reset();
  platform::ui::MessageBox(nullptr,
                           "Click OK to close the action log window and complete setup.\n\nIf you had any problems "
                           "you can copy the log to the clipboard.",
                           "Setup action log", platform::ui::MB_OK);
  // The exit code tells only whether the archive passed: a run the user cancelled in the wizard
  // still returns 0.
  return checked ? 0 : 1;
}

}  // namespace setup
