// The hook through which the test harness drives modal runs (harness.h installs it).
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

}  // namespace platform::ui::detail
