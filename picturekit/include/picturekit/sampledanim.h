// CRSampled: a still texture that slides across its surface, one step a tick, along a line, a
// circle, a figure of eight, a zig-zag, or drifting without wrap ("squirm"). The surface
// description it derives from holds the settings; this adds the running state. The render drivers
// shift texture coordinates by what SAGetDeltaST reports: steps (relative mode, wraps folded in so
// that coordinates stay within one texture width) or offsets (absolute mode).
#pragma once

#include "corekit/comptext.h"

enum {
  SA_STRAIGHT_LINE = 0,
  SA_CIRCLE = 1,
  SA_FIGURE_OF_EIGHT = 2,
  SA_ZIGZAG = 3,
  SA_SQUIRM = 4
};

class CRSampled : public CRCompText {
 public:
  CRSampled() {}
  ~CRSampled() {}

  int SAInitialise();
  int SATerminate();
  int SACopyFrom(const CRCompText* description);
  int SAClick();  // one tick
  int SAGetDeltaST(float* ds, float* dt, int* squirm) const;
  int SAGetTiling(int* across, int* down) const;
  int SASetDeltaSTAbsolute(int flag);
  int SAGetDeltaSTAbsolute(int* flag) const;

 private:
  float AddStep(float* offset, float step) const;

  int absolute = 0;
  int squirm = 0;
  float sOffset = 0.0f;
  float tOffset = 0.0f;
  float reportedS = 0.0f;
  float reportedT = 0.0f;
  float angle = 0.0f;       // degrees (circle, figure of eight, squirm)
  float zigzagPhase = 0.0f;
  int swingSign = 1;        // figure of eight
};
