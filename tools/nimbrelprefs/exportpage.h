// The "Export" page: starts the world normaliser (worldpacker) and the screensaver integrator
// (nimbrelmerge, a program outside this system) from the install's bin.
#pragma once

#include "setuppage.h"

namespace nimbrelprefs {

class CANXExport : public SetupPage {
 public:
  static constexpr int kTemplate = 136;
  enum : int { kNormalizer = 1020, kIntegrator = 1021 };
  explicit CANXExport(SaverSetup& setup);
};

}  // namespace nimbrelprefs
