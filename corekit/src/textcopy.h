// The bounded copies live in the public headers: programs above the libraries cut record texts
// the same way.
#pragma once

#include "corekit/textcopy.h"
