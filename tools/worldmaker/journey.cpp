#include "journey.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "corekit/markers.h"
#include "corekit/recordedinput.h"
#include "corekit/segments.h"
#include "layout.h"

namespace {

using namespace wmlayout;

// The engine's input codes. A recording stores with each run the travel distance it was made at;
// playing it back, a walk command steps 0.3 times that and the user glides, each step adding to
// three quarters of the last, so that a long walk goes four steps' length a command (the speed
// up at its start and the glide at its end even out). A turn command turns a fiftieth of a half
// turn times its travel distance and the user's zoom, which the start marker sets.
constexpr int kForward = 1, kBackward = 2, kTurnLeft = 3, kTurnRight = 4, kGoTo = 35;
constexpr float kWalkScale = 0.25f;  // a slow walk: 0.3 a command, 3 a second at the saver's pace
constexpr float kWalkPace = 4 * 0.3f * kWalkScale;
constexpr float kTurnPerCommand = 180.0f * 0.02f;  // degrees, at the scale below

// The travel distance at which a turn command turns kTurnPerCommand at the start marker's zoom.
float TurnScale() {
  CRMarkerList markers;
  tagMarkerItem marker;
  markers.MLInitMarker(&marker);
  return marker.walkingZoom > 0 ? 1.0f / marker.walkingZoom : 1.0f;
}

class JourneyWriter {
 public:
  explicit JourneyWriter(const std::string& path) { ok_ = recorder_.IRSetFileName(path.c_str(), 0) == 1; }

  void GoTo(const char* marker) { Store(kGoTo, 1.0f, marker); }
  void Walk(float distance) {
    Repeat(distance >= 0 ? kForward : kBackward, kWalkScale, std::fabs(distance) / kWalkPace);
  }
  // Positive angles turn right.
  void Turn(float degrees) {
    Repeat(degrees >= 0 ? kTurnRight : kTurnLeft, TurnScale(), std::fabs(degrees) / kTurnPerCommand);
  }
  bool Close() { return recorder_.IRTerminate() == 1 && ok_; }

 private:
  void Repeat(int code, float scale, float times) {
    for (long i = std::lround(times); i > 0; --i) Store(code, scale, "");
  }
  void Store(int code, float scale, const char* text) {
    ok_ = ok_ && recorder_.IRStoreCommand(code, 0, scale, text, 0) == 1;
  }

  CRInputRecord recorder_;
  bool ok_ = false;
};

}  // namespace

bool WMWriteJourney(const std::string& path) {
  constexpr float kDoorMiddle = (kDoorFrom + kDoorTo) / 2;
  constexpr float kGardenDoorZ = kSide - kDoorMiddle;  // the garden's doorway in the hall's right wall
  constexpr float kStudyStop = kSide + kSide / 3;       // short of the study's lamp
  constexpr float kGardenStop = kSide / 2 - 1.0f;       // short of the garden's totem
  JourneyWriter journey(path);
  journey.GoTo(kStartMarker);  // facing the study's doorway
  journey.Walk(kStudyStop - kStartZ);
  journey.Turn(180);
  journey.Walk(kStudyStop - kGardenDoorZ);
  journey.Turn(-90);  // facing the garden's doorway
  journey.Walk(kGardenStop - kStartX);
  journey.Turn(180);
  journey.Walk(kGardenStop - kStartX);
  journey.Turn(90);  // facing the study again
  journey.Walk(kStartZ - kGardenDoorZ);
  return journey.Close();
}

bool WMWriteSaverSettings(const std::string& path) {
  // Tagged lines of the saver's settings; the journey file is the saver's standard one.
  std::string text;
  for (const auto& [tag, value] : {std::pair{"[TYP]", "CUSTOM"}, std::pair{"[JNA]", "Through the rooms"}}) {
    char segment[RU_MAX_PATH + 16];
    int length = 0;
    if (!RUMkLineSegment(segment, tag, value, &length)) return false;
    text.append(segment, static_cast<size_t>(length)) += "\r\n";
  }
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}
