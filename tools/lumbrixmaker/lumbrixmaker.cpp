/*
 * Runs the builder's dialog and returns 0 whatever its outcome.
 */
#include "lumbrixmaker.h"

#include "makerdialog.h"

namespace lumbrixmaker {

int Run() {
  MakerDialog dialog;
  dialog.Run();
  return 0;
}

}  // namespace lumbrixmaker
