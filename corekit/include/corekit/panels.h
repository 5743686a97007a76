// A profiled panel (a flat face that may be drawn as a low pyramid) and the grid by which new
// items are laid out in front of the user.
#pragma once
#include "corekit/d3dtypes.h"

class CRCompPanel {
 public:
  CRCompPanel() {}
  ~CRCompPanel() {}

  int CPInitialise();
  int CPTerminate();

  int CPIsEnabled() const;
  int CPSetEnabled(int flag);
  int CPSetPanelProfile(float across, float up, float depth);
  int CPGetPanelProfile(float* across, float* up, float* depth) const;
  int CPSetMissingFace(int face);
  int CPGetMissingFace(int* face) const;
  int CPSetTriangleMultiplier(int multiplier);
  int CPGetTriangleMultiplier(int* multiplier) const;

  // Takes the other's shape (missing face and profile); this panel keeps whether and how finely
  // it is drawn.
  int CPCopyFrom(const CRCompPanel* other);

 private:
  int enabled;
  int missingFace;
  int triangleMultiplier;
  float profileAcross;
  float profileUp;
  float profileDepth;
};

class CRArrange {
 public:
  CRArrange() {}
  ~CRArrange() { CATerminate(); }

  int CAInitialise();
  int CATerminate();

  int CASetItemType(int type);
  int CAGetItemType(int* type) const;  // 0, and *type untouched, while the type is -1 (not set)
  int CASetFirstPosition(float across, float up, float along);
  int CAGetFirstPosition(float* across, float* up, float* along) const;
  int CASetFirstOrientation(const D3DVECTOR* direction, const D3DVECTOR* up);
  int CAGetFirstOrientation(D3DVECTOR* direction, D3DVECTOR* up) const;

  // Steps as (motion code, amount) per item, per row and per column, each a turn and a move. The
  // codes are the statement language's MOVE codes (2 BACKWARD, 5 UP, 12 SHIFTLEFT, ...; 0 none).
  int CASetDeltaOrientation(int code, float amount);
  int CAGetDeltaOrientation(int* code, float* amount) const;
  int CASetDeltaTranslation(int code, float amount);
  int CAGetDeltaTranslation(int* code, float* amount) const;
  int CASetDRowOrientation(int code, float amount);
  int CAGetDRowOrientation(int* code, float* amount) const;
  int CASetDRowTranslation(int code, float amount);
  int CAGetDRowTranslation(int* code, float* amount) const;
  int CASetDColOrientation(int code, float amount);
  int CAGetDColOrientation(int* code, float* amount) const;
  int CASetDColTranslation(int code, float amount);
  int CAGetDColTranslation(int* code, float* amount) const;

 private:
  struct Step {
    int code;
    float amount;
  };
  static int SetStep(Step& step, int code, float amount);
  static int GetStep(const Step& step, int* code, float* amount);

  int itemType;
  float firstAcross, firstUp, firstAlong;
  D3DVECTOR firstDirection;
  D3DVECTOR firstUpVector;
  Step itemTurn, itemMove, rowTurn, rowMove, colTurn, colMove;
};
