// libFuzzer entry for the screen-saver settings reader: the input is read as a settings file whose
// folder stands for the world-folder token.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "envkit/saversettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int fd = memfd_create("settings", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (size == 0 || write(fd, data, size) == static_cast<ssize_t>(size)) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    SSSetup setup;
    SSClearSetup(&setup);
    path.copy(setup.settingsFile, sizeof setup.settingsFile - 1);
    SSReadSetupFile(&setup, path.c_str());
  }
  close(fd);
  return 0;
}
