/*
 * Keeps the settings of a panel and of an arrangement of items as plain stored values, with
 * nothing computed or checked here. Setters overwrite the fields and getters copy them out, so a
 * getter called before the matching Initialise reads whatever the object was built with. Methods
 * report 1 for success, apart from the enabled query, which returns the flag itself, and the item
 * type query, which can refuse with 0. The six turn and move settings of an arrangement share one
 * pair of helpers.
 */
#include "corekit/panels.h"

int CRCompPanel::CPInitialise() {
  enabled = 0;
  missingFace = 0;
  triangleMultiplier = 1;
  profileAcross = profileUp = profileDepth = 0.0f;
  return 1;
}

int CRCompPanel::CPTerminate() { return 1; }

int CRCompPanel::CPIsEnabled() const { return enabled; }

int CRCompPanel::CPSetEnabled(int flag) {
  enabled = flag;
  return 1;
}

int CRCompPanel::CPSetPanelProfile(float across, float up, float depth) {
  profileAcross = across;
  profileUp = up;
  profileDepth = depth;
  return 1;
}

// All three pointers are written through directly, so the caller must pass valid ones.
int CRCompPanel::CPGetPanelProfile(float* across, float* up, float* depth) const {
  *across = profileAcross;
  *up = profileUp;
  *depth = profileDepth;
  return 1;
}

int CRCompPanel::CPSetMissingFace(int face) {
  missingFace = face;
  return 1;
}

int CRCompPanel::CPGetMissingFace(int* face) const {
  *face = missingFace;
  return 1;
}

int CRCompPanel::CPSetTriangleMultiplier(int multiplier) {
  triangleMultiplier = multiplier;
  return 1;
}

int CRCompPanel::CPGetTriangleMultiplier(int* multiplier) const {
  *multiplier = triangleMultiplier;
  return 1;
}

// Takes over the missing face and the profile only. The enabled flag and triangle multiplier of
// this panel stay as they were, so a caller that needs them equal must set them itself.
int CRCompPanel::CPCopyFrom(const CRCompPanel* other) {
  missingFace = other->missingFace;
  profileAcross = other->profileAcross;
  profileUp = other->profileUp;
  profileDepth = other->profileDepth;
  return 1;
}

int CRArrange::CAInitialise() {
  itemType = 0;
  firstAcross = 0.0f;
  firstUp = -0.8f;
  firstAlong = -0.4f;
  firstDirection = {0.0f, 0.0f, 1.0f};
  firstUpVector = {0.0f, 1.0f, 0.0f};
  // Items go to the left, rows upwards, columns backwards; no turns.
  itemTurn = {0, 0.0f};
  itemMove = {12, 1.0f};  // SHIFTLEFT
  rowTurn = {0, 0.0f};
  rowMove = {5, 1.0f};  // UP
  colTurn = {0, 0.0f};
  colMove = {2, 1.0f};  // BACKWARD
  return 1;
}

int CRArrange::CATerminate() { return 1; }

int CRArrange::CASetItemType(int type) {
  itemType = type;
  return 1;
}

// A type of -1 marks the item type as unset: the call returns 0 and leaves *type alone.
// CASetItemType(-1) creates that state, whereas initialising gives 0, which is returned normally.
int CRArrange::CAGetItemType(int* type) const {
  if (itemType == -1) return 0;
  *type = itemType;
  return 1;
}

int CRArrange::CASetFirstPosition(float across, float up, float along) {
  firstAcross = across;
  firstUp = up;
  firstAlong = along;
  return 1;
}

int CRArrange::CAGetFirstPosition(float* across, float* up, float* along) const {
  *across = firstAcross;
  *up = firstUp;
  *along = firstAlong;
  return 1;
}

int CRArrange::CASetFirstOrientation(const D3DVECTOR* direction, const D3DVECTOR* up) {
  firstDirection = *direction;
  firstUpVector = *up;
  return 1;
}

int CRArrange::CAGetFirstOrientation(D3DVECTOR* direction, D3DVECTOR* up) const {
  *direction = firstDirection;
  *up = firstUpVector;
  return 1;
}

// Shared by the six setters below. A step is a code with an amount, and both are stored as given,
// without a range check.
int CRArrange::SetStep(Step& step, int code, float amount) {
  step = {code, amount};
  return 1;
}

int CRArrange::GetStep(const Step& step, int* code, float* amount) {
  *code = step.code;
  *amount = step.amount;
  return 1;
}

int CRArrange::CASetDeltaOrientation(int c, float a) { return SetStep(itemTurn, c, a); }
int CRArrange::CAGetDeltaOrientation(int* c, float* a) const { return GetStep(itemTurn, c, a); }
int CRArrange::CASetDeltaTranslation(int c, float a) { return SetStep(itemMove, c, a); }
int CRArrange::CAGetDeltaTranslation(int* c, float* a) const { return GetStep(itemMove, c, a); }
int CRArrange::CASetDRowOrientation(int c, float a) { return SetStep(rowTurn, c, a); }
int CRArrange::CAGetDRowOrientation(int* c, float* a) const { return GetStep(rowTurn, c, a); }
int CRArrange::CASetDRowTranslation(int c, float a) { return SetStep(rowMove, c, a); }
int CRArrange::CAGetDRowTranslation(int* c, float* a) const { return GetStep(rowMove, c, a); }
int CRArrange::CASetDColOrientation(int c, float a) { return SetStep(colTurn, c, a); }
int CRArrange::CAGetDColOrientation(int* c, float* a) const { return GetStep(colTurn, c, a); }
int CRArrange::CASetDColTranslation(int c, float a) { return SetStep(colMove, c, a); }
int CRArrange::CAGetDColTranslation(int* c, float* a) const { return GetStep(colMove, c, a); }
