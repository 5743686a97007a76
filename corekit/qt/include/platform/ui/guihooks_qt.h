// The path this header had when the hook table's Qt side lived in platform/ui.
#pragma once

#include "corekit/guihooks_qt.h"
