// The core utility library, whole.
#pragma once

#include "corekit/d3dtypes.h"
#include "corekit/datetime.h"
#include "corekit/errors.h"
#include "corekit/filelists.h"
#include "corekit/filetypes.h"
#include "corekit/footprint.h"
#include "corekit/framerotation.h"
#include "corekit/genlist.h"
#include "corekit/limits.h"
#include "corekit/pathtokens.h"
#include "corekit/segments.h"
#include "corekit/texthelp.h"
#include "corekit/trianglesplit.h"
#include "corekit/vectormath.h"
#include "corekit/worldscreen.h"
