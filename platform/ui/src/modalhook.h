// The hooks through which the test harness drives modal runs (harness.h installs them).
#pragma once

#include <functional>

class QDialog;

namespace platform::ui::detail {

using ModalHook = std::function<void(QDialog&)>;
// Installs hook (an empty one removes it) and returns the one it replaces.
ModalHook SetModalHook(ModalHook hook);
// Called by every modal run just before it starts waiting: hands the window to the hook, if any,
// once the run's event loop is going.
void BeforeModal(QDialog& window);

// While set, a dialog's timers start no timer of Qt's: they tick only when stepped
// (Dialog::StepTimer), so a scripted run moves by its script alone, never by the clock. Returns the
// setting it replaces.
bool SetTimersStepByHand(bool byHand);
bool TimersStepByHand();

}  // namespace platform::ui::detail
