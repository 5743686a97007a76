// CRSector: bounds, the name of a new door shape, the integrity log, wall lines and the facing test.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>

#include "corekit/segments.h"
#include "corekit/vectormath.h"
#include "engine.h"
#include "texts.h"
#include "worlddata.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"

namespace {

constexpr char kNoLog[] = "ERROR: No file pointer: DeskCheck.txt.";
constexpr char kLogFailed[] = "ERROR: Cannot write to logfile: DeskCheck.txt.";
constexpr int kDoorNameCharacters = 4;
constexpr int kLastDoorNumber = 32766;
constexpr float kFacingGap = 0.01f;   // how far behind a wall another must stand to face it
constexpr float kFacingTurn = 0.01f;  // the least cosine between two facing walls' normals

// The room name's first characters as a file name part: no separators, no control characters,
// no leading dot, and no character cut in two.
std::string DoorNamePart(const char* roomName) {
  std::string clean;
  for (const char* p = roomName; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') continue;
    if (c == '.' && clean.empty()) continue;
    clean += static_cast<char>(c);
  }
  size_t characters = 0, end = 0;
  while (end < clean.size() && characters < kDoorNameCharacters) {
    ++end;
    while (end < clean.size() && (static_cast<unsigned char>(clean[end]) & 0xC0) == 0x80) ++end;
    ++characters;
  }
  return clean.substr(0, end);
}

// Where new door shapes of the world go: its own folder when it can be written and is no folder
// of the install (which an upgrade replaces and an uninstall removes, and whose shipped worlds
// never gain files), else the world's folder in the user's data folder. Empty without a world file.
std::string DoorFolder() {
  const std::string file = WHWorldFilePath();
  if (file.empty()) return {};
  const std::string folder = std::filesystem::path(file).parent_path().string();
  if (!folder.empty() && !WHIsInInstall(folder) && access(folder.c_str(), W_OK) == 0) return folder;
  return WHWorldDataFolder();
}

bool WriteLine(FILE* file, const char* text) {
  return std::fputs(text, file) >= 0 && std::fputs("\r\n", file) >= 0;
}

}  // namespace

// ----------------------------------------------------------------------------------------- bounds

int CRSector::SEResetBox() {
  boundsMax = boundsMin = {0.0f, 0.0f, 0.0f};
  boundsState = 0;
  return 0;
}

int CRSector::SEExtendBox(const D3DVECTOR* p) {
  if (boundsState == 0) {
    boundsMax = boundsMin = *p;
    boundsState = 1;
    return 0;
  }
  boundsMax = {std::fmax(boundsMax.x, p->x), std::fmax(boundsMax.y, p->y), std::fmax(boundsMax.z, p->z)};
  boundsMin = {std::fmin(boundsMin.x, p->x), std::fmin(boundsMin.y, p->y), std::fmin(boundsMin.z, p->z)};
  return 0;
}

int CRSector::SECloseBox() {
  boundsState = 2;
  return 0;
}

// -------------------------------------------------------------------------------- door shape name

int CRSector::SENewDoorShapeName(char* out) {
  const std::string folder = DoorFolder();
  if (folder.empty() || !out) return 0;
  const std::string base = folder + "/_door_" + DoorNamePart(name);
  for (int n = 0; n <= kLastDoorNumber; ++n) {
    const std::string path = base + "_" + std::to_string(n) + ".rsf";
    if (path.size() > RU_MAX_PATH) return 0;
    // Made here and now, so that no file of the world is taken over, readable or not.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      std::memcpy(out, path.c_str(), path.size() + 1);
      return 1;
    }
    if (errno != EEXIST) return 0;
  }
  return 0;
}

// -------------------------------------------------------------------------------------- integrity

int CRSector::SECheckIntegrity(char* message, FILE* log) {
  if (!log) {
    WHCopyOut(message, SE_TEXT, kNoLog);
    return 0;
  }
  if (std::fprintf(log, "  Sector: [%s]\n", name) < 0) {
    WHCopyOut(message, SE_TEXT, kLogFailed);
    return 0;
  }
  int result = 1;
  for (CRItem* item = items; item && result; item = item->next)
    result = item->ITCheckIntegrity(message, log);
  std::fflush(log);
  return result;
}

int CRSector::SEWriteWallLines(FILE* file, CRItem* wall) {
  if (!file || !wall) return 0;
  char line[RU_MAX_PATH + 32];
  int written = 0;
  RUMkLineSegment(line, "[SEC]", name, &written);
  WriteLine(file, line);
  RUMkNumSegment(line, "[SID]", wall->roomIndex, &written);
  WriteLine(file, line);
  RUMkNumSegment(line, "[WID]", wall->index, &written);
  WriteLine(file, line);
  RUMkLineSegment(line, "[WAL]", wall->name, &written);
  WriteLine(file, line);
  return 1;
}

int CRSector::SEFacesWall(const CItemProp* w, CRItem* v) {
  if (!w || !v) return 0;
  const D3DVECTOR& vp = v->pose.position;
  if (w->position.y + w->up.y - vp.y < 0.0f || vp.y + v->pose.up.y - w->position.y < 0.0f) return 0;
  const D3DVECTOR vertical = {0.0f, 1.0f, 0.0f};
  D3DVECTOR wRun = {w->forward.x, 0.0f, w->forward.z}, vRun = {v->pose.front.x, 0.0f, v->pose.front.z};
  D3DVECTOR wTurned = wRun, vTurned = vRun;
  RUVectorRotate(&wTurned, &wRun, &vertical, -std::numbers::pi_v<float> / 2.0f);
  RUVectorRotate(&vTurned, &vRun, &vertical, std::numbers::pi_v<float> / 2.0f);
  const float wLength = std::hypot(wTurned.x, wTurned.z), vLength = std::hypot(vTurned.x, vTurned.z);
  if (wLength == 0.0f || vLength == 0.0f) return 0;
  // Facing within less than a quarter turn: a wall at right angles (or nearly) faces nothing, and
  // a join room built to it would cut across the rooms between.
  const float turn = (wTurned.x * vTurned.x + wTurned.z * vTurned.z) / (wLength * vLength);
  if (turn <= kFacingTurn) return 0;
  // V's middle lies behind W's, across a gap: a wall on W's own line (one beside it) faces
  // nothing either, and a join room to it would have no floor.
  const float wx = w->position.x + w->forward.x / 2.0f, wz = w->position.z + w->forward.z / 2.0f;
  const float vx = vp.x + v->pose.front.x / 2.0f, vz = vp.z + v->pose.front.z / 2.0f;
  const float gap = ((vx - wx) * wTurned.x + (vz - wz) * wTurned.z) / wLength;
  return gap > kFacingGap ? 1 : 0;
}
