// installdefaults: the machine-wide defaults of an install, written only where missing so that a
// choice made later survives a new install: the stock render-driver entries and the render library
// "GLibrary" = "OpenGL" (the one driver built here) for users who have not chosen one.
#include <cstdio>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "envkit/driverlist.h"

int main() {
  if (!RSSetStockRGXEntries()) {
    std::fprintf(stderr, "installdefaults: cannot write the render-driver list\n");
    return 1;
  }
  char library[RU_MAX_PATH + 1] = "";
  if (!RUGetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", library) &&
      !RUSetRegText(HKEY_LOCAL_MACHINE, RU_REG_MACHINE_KEY, "GLibrary", "OpenGL")) {
    std::fprintf(stderr, "installdefaults: cannot write the default render library\n");
    return 1;
  }
  return 0;
}
