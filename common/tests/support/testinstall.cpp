/*
 * Builds one install folder on the first call, with settings and home pointed into it; later calls
 * return the same folder, kept until the program exits.
 */
#include "testinstall.h"

#include <filesystem>

#include "envkit/installdirs.h"

namespace testsupport {

const TempFolder& TestInstall() {
  static TempFolder install;
  static const bool ready = [] {
    UseSettingsIn(install);
    RSSetTALVOHome((install.Path() + "/").c_str());
    for (const char* folder : {"bin", "media", "temp", "worlds"}) std::filesystem::create_directory(install / folder);
    return true;
  }();
  (void)ready;
  return install;
}

}  // namespace testsupport
