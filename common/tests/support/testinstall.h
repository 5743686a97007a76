// An install folder of the test program's own: private settings in it, "Home" set to it, and its
// bin, media, temp and worlds folders. The install folder is read once per process, so every test
// of a program shares it.
#pragma once

#include "fakemaster.h"

namespace testsupport {

// Made on first use.
const TempFolder& TestInstall();

}  // namespace testsupport
