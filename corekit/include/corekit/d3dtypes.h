// The libraries' name for the plain value records (vectors, boxes, the texture image record); they
// are defined once, in the bottom layer, beside the scene layer that draws them.
#pragma once

#include "platform/sys/d3dtypes.h"
