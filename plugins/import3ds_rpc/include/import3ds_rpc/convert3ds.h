// The 3DS converter: a ".3ds" file into a ".rav" mesh. It shows no progress window; its only
// windows are the reporter's message boxes (missing file, no primary chunk, a version above 3).
#pragma once

#include "rpccommon/reporter.h"

// 1 when the mesh was built and written; the destination must end in ".rav", the source in ".3ds".
int Convert3DSToRAV(const char* destination, const char* source, RPCReporter& reporter);
