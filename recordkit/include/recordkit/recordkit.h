// The property library, whole: the world, room and item records, their tag files and the gather
// list.
#pragma once
#include "recordkit/gather.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
