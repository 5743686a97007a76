// The polygon-reduction run: a RAV mesh read, reduced by the core library's optimiser with fixed
// parameters and written again, under the progress window, whose Cancel stops it.
#pragma once

#include "rpccommon/reporter.h"

// The parameters handed to the optimiser before every run.
inline constexpr float kReductionAngleDegrees = 30.0f;  // between face normals
inline constexpr int kReductionLookahead = 400;
inline constexpr int kReductionPasses = 10;
inline constexpr float kReductionRatio = 5.0f;  // percent of the sizing box's diagonal

inline constexpr const char* kReductionCaption = "Converting...";

// 1 when the reduced mesh was written. Both names must end in ".rav"; otherwise 0 before any
// window opens. A cancelled or failed run writes nothing.
int ReduceRAV(const char* destination, const char* source, RPCReporter& reporter);
