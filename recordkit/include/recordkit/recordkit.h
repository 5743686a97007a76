// The property library, whole: the world, room and item records and their tag files.
#pragma once
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
