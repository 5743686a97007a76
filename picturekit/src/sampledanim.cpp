#include "picturekit/sampledanim.h"

#include <cmath>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

int CRSampled::SAInitialise() {
  CTInitialise();
  absolute = 0;
  squirm = 0;
  sOffset = tOffset = 0.0f;
  reportedS = reportedT = 0.0f;
  angle = 0.0f;
  zigzagPhase = 0.0f;
  swingSign = 1;
  return 1;
}

int CRSampled::SATerminate() { return 1; }

int CRSampled::SACopyFrom(const CRCompText* description) { return CTCopyFrom(description); }

// Adds a step to an offset and returns the step as the consumer should apply it: with one wrap
// into 0 to 1 folded in. While squirming the offsets drift without wrap.
float CRSampled::AddStep(float* offset, float step) const {
  *offset += step;
  if (squirm) return step;
  if (*offset < 0.0f) {
    *offset += 1.0f;
    return step + 1.0f;
  }
  if (*offset > 1.0f) {
    *offset -= 1.0f;
    return step - 1.0f;
  }
  return step;
}

int CRSampled::SAClick() {
  int type = -1;
  float direction = 0.0f;
  float distance = 0.0f;
  CTGetSampledAnimType(&type);
  CTGetSampledAnimDirection(&direction);
  CTGetSampledAnimDistance(&distance);

  // Computed in double, so that a direction of 90 degrees gives no sideways drift of its own.
  const double d = direction / kDegreesPerRadian;
  double ds = 0.0;
  double dt = 0.0;
  auto along = [&](double degrees) {
    ds = std::cos(degrees / kDegreesPerRadian) * distance;
    dt = std::sin(degrees / kDegreesPerRadian) * distance;
  };
  switch (type) {
    case SA_SQUIRM:
      squirm = 1;
      [[fallthrough]];
    case SA_CIRCLE:
      angle += direction;
      if (angle > 360.0f)
        angle -= 360.0f;
      else if (angle < 0.0f)
        angle += 360.0f;
      along(angle);
      break;
    case SA_FIGURE_OF_EIGHT:
      angle += static_cast<float>(swingSign) * direction;
      if (angle > 360.0f || angle < 0.0f) swingSign = -swingSign;
      along(angle);
      break;
    case SA_ZIGZAG:
      zigzagPhase += distance;
      if (zigzagPhase > 1.0f)
        zigzagPhase = -1.0f;
      else if (zigzagPhase < -1.0f)
        zigzagPhase = 1.0f;
      ds = (zigzagPhase > 0.0f ? 1.0 : -1.0) * std::cos(d) * distance;
      dt = std::sin(d) * distance;
      break;
    default:  // a straight line, also for types this version does not know
      along(direction);
      break;
  }

  const float stepS = AddStep(&sOffset, static_cast<float>(ds));
  const float stepT = AddStep(&tOffset, static_cast<float>(dt));
  reportedS = absolute ? sOffset : stepS;
  reportedT = absolute ? tOffset : stepT;
  return 1;
}

int CRSampled::SAGetDeltaST(float* ds, float* dt, int* squirmOut) const {
  if (squirm) {
    float distance = 0.0f;
    CTGetSampledAnimDistance(&distance);
    *ds = *dt = distance;
    *squirmOut = 1;
  } else {
    *ds = reportedS;
    *dt = reportedT;
    *squirmOut = 0;
  }
  return 1;
}

int CRSampled::SAGetTiling(int* across, int* down) const { return CTGetTiling(across, down); }

int CRSampled::SASetDeltaSTAbsolute(int flag) {
  absolute = flag;
  return 1;
}

int CRSampled::SAGetDeltaSTAbsolute(int* flag) const {
  *flag = absolute;
  return 1;
}
