// CRWorld: extruding the selected item's shape step by step. A shape file may be shared with
// other worlds or belong to the install, so it is never written: the first change writes a copy
// into this world's folder in the user's data folder, the item's shape names the copy from then
// on, and later steps change the copy in place.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "commands.h"
#include "corekit/pathtokens.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "platform/sys/replacefile.h"
#include "recordkit/itemprop.h"
#include "answers.h"
#include "texts.h"
#include "worlddata.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

namespace fs = std::filesystem;

constexpr float kPercent = 100.0f;
constexpr int kLastCopyNumber = 9999;
constexpr const char* kShapeEnding = ".rsf";

bool IsInside(const std::string& file, const std::string& folder) {
  std::error_code ignored;
  return fs::weakly_canonical(fs::path(file).parent_path(), ignored) == fs::weakly_canonical(folder, ignored);
}

// A new, empty file "<stem>-<n>.rsf" in folder, made here so that nothing else takes the name;
// "" when none could be made.
std::string ReserveCopyName(const std::string& original, const std::string& folder) {
  const std::string stem = fs::path(original).stem().string();
  for (int n = 1; n <= kLastCopyNumber; ++n) {
    const std::string path = (fs::path(folder) / (stem + "-" + std::to_string(n) + kShapeEnding)).string();
    if (path.size() > RU_MAX_PATH) return {};
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return path;
    }
    if (errno != EEXIST) return {};
  }
  return {};
}

// The copy lives in another folder than the original: texture paths that stand for the original's
// world folder are written out in full.
void ExpandTexturePathsFor(CRVGen& shape, const char* original) {
  using Get = int (CRVGen::*)(char*) const;
  using Set = int (CRVGen::*)(const char*);
  const std::pair<Get, Set> surfaces[] = {{&CRVGen::RVGetFrontPlaneTexture, &CRVGen::RVSetFrontPlaneTexture},
                                          {&CRVGen::RVGetBackPlaneTexture, &CRVGen::RVSetBackPlaneTexture},
                                          {&CRVGen::RVGetWrapSurfaceTexture, &CRVGen::RVSetWrapSurfaceTexture}};
  for (const auto& [get, set] : surfaces) {
    char texture[RU_MAX_PATH + 1] = "";
    if ((shape.*get)(texture) && RUDeRelativiseFileName(original, texture)) (shape.*set)(texture);
  }
}

// Points the item's shape at path: the selected shape ([SSS]) while that is the one shown, else
// the shape file ([XFL]); the current shape follows.
void PointShapeAt(CRItem& item, const char* path) {
  if (item.selectedShape[0] && std::strcmp(item.selectedShape, item.currentShape) == 0)
    WHCopyText(item.selectedShape, path);
  else
    WHCopyText(item.shapeFile, path);
  item.ITSetCurrentShape(path);
}

}  // namespace

int CRWorld::WOSetChanged(int flag) {
  m_changed = flag ? 1 : 0;
  return 1;
}

int CRWorld::WOExtrudeShape(CRItem* item, int code) {
  if (!item || !item->currentShape[0]) return 0;
  const std::string folder = WHWorldDataFolder();
  if (folder.empty()) return 0;
  const std::string original = item->currentShape;
  const bool inPlace = IsInside(original, folder);
  // Nothing outside the world's data folder is written.
  platform::sys::WriteFence fence(folder);
  CRVGen shape;
  shape.RVInitialise();
  if (!shape.RVRestore(original.c_str())) return 0;
  item->ITUpdateFootprint(nullptr);
  if (!WOAddExtrusionStep(&shape, item, code)) return 0;

  std::string target = original;
  if (!inPlace) {
    target = ReserveCopyName(original, folder);
    if (target.empty()) return 0;
    ExpandTexturePathsFor(shape, original.c_str());
  }
  if (!shape.RVSave(target.c_str())) {
    if (!inPlace) unlink(target.c_str());
    return 0;
  }
  if (!inPlace) {
    PointShapeAt(*item, target.c_str());
    WOSetChanged(1);
  }
  CItemProp record;
  record.IPInitialise();
  if (!item->ITFillRecord(&record)) return 0;
  // The item is rebuilt from its changed shape; the old one is gone from here on.
  return RAPApplyItemAnswer(record) == 1 ? 1 : 0;
}

int CRWorld::WOAddExtrusionStep(CRVGen* shape, CRItem*, int code) {
  if (!shape) return 0;
  float rotation = 0.0f;
  const auto turn = [&](int instruction, D3DVECTOR axis) {
    return shape->RVGetDeltaRotation(&rotation) && shape->RVAddInstruction(instruction, &axis, rotation);
  };
  switch (code) {
    case CMD_FORWARD: {
      float step = 0.0f;
      D3DRMBOX* seed = nullptr;
      if (!shape->RVGetDeltaTranslation(&step) || !shape->RVGetSeedFaceBox(&seed) || !seed) return 0;
      const float extent = std::max(seed->max.y - seed->min.y, seed->max.x - seed->min.x);
      const D3DVECTOR along{0.0f, 0.0f, 1.0f};
      return shape->RVAddInstruction(RVI_EXTRUDE, &along, extent * step / kPercent);
    }
    case CMD_BACKWARD: {
      int instruction = 0;
      D3DVECTOR vector{};
      float magnitude = 0.0f;
      if (!shape->RVGetFirstInstruction(&instruction, &vector, &magnitude)) return 0;
      while (shape->RVGetNextInstruction(&instruction, &vector, &magnitude)) {
      }
      return shape->RVDeleteSelectedInstruction();
    }
    case CMD_TURNLEFT: return turn(RVI_HINGE_RIGHT, {0.0f, 1.0f, 0.0f});
    case CMD_TURNRIGHT: return turn(RVI_HINGE_LEFT, {0.0f, 1.0f, 0.0f});
    case CMD_LOOKUP: return turn(RVI_HINGE_TOP, {1.0f, 0.0f, 0.0f});
    case CMD_LOOKDOWN: return turn(RVI_HINGE_BOTTOM, {1.0f, 0.0f, 0.0f});
    default: return 0;
  }
}
