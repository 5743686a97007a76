// Turning vectors between the standard frame (+z forward, +y up) and the frame of a camera or an
// item given by its direction and up vectors.
#pragma once

#include "corekit/d3dtypes.h"

// flag 1: from the standard frame into the frame of dir and up; flag 0: back; any other flag
// fails without writing. A flag-1 turn takes +z onto dir, and +y onto up when up is square to
// dir. The caller's in vector is normalised in place (out keeps its length). When up lies along
// a dir that is not vertical there is no roll to find, and none is applied.
int RUVectorRotateAgainstFrame(D3DVECTOR* out, D3DVECTOR* in, const D3DVECTOR* dir,
                               const D3DVECTOR* up, int flag);
