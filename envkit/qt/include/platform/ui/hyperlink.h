// The path this header had when the hyperlink control lived in platform/ui.
#pragma once

#include "envkit/hyperlink.h"
