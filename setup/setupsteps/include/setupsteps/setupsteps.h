// The installer's wizard library (libsetupsteps.so): the four steps of an installation that need
// dialogs or the settings, which the installer front program calls in this order. Each returns 1
// when it ran to its end and 0 when it failed; *result is 1 (back or exit), 2 (next or finish) or
// 3 (quit). installName is "<installer folder>/ISUTalvo": the wizard-state file, the install-kind
// file and setuplaunch.cfg are found in that folder.
//
// The folder that the destination page validated is kept in the library between the calls: the
// settings step, the merge of the install lists and the start of the set-up program use it, never a
// folder read back from the wizard-state file.
#pragma once

namespace setup {
class ActionLog;
}

#define SETUPSTEPS_EXPORT extern "C" __attribute__((visibility("default")))

// Checks, then the welcome, kind and destination pages. 1: a check failed; 2: finished (the
// wizard-state file is written); 3: cancelled. log is the front program's action log (may be null).
SETUPSTEPS_EXPORT int ISUInstallWizard(void* owner, int* result, const char* installName, setup::ActionLog* log);
// Writes "Home" and the uninstall entry, per user and in the installation's own machine-wide
// settings, and the installation's defaults there where they are missing (its bin/installdefaults).
// 2: written; 3: the wizard-state file cannot be read, no folder was validated, or Home or the
// defaults could not be written.
SETUPSTEPS_EXPORT int ISURegistryWizard(void* owner, int* result, const char* installName);
// Merges the pack's install list, notes the kind in the upgrade log, runs the confirmation pages.
SETUPSTEPS_EXPORT int ISUConfirmWizard(void* owner, int* result, const char* installName);
// Starts "<folder>/bin/deskprefs SetupWizard" (or SetupReboot); nothing for an add-on pack.
SETUPSTEPS_EXPORT int ISULaunchSetup(void* owner, int* result, const char* installName);

namespace setup {
// Forgets the validated folder and the log window, as a newly loaded library: for tests.
SETUPSTEPS_EXPORT void ResetSetupStepsForTests();
}  // namespace setup
