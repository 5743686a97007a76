// Building items into the scene: every item of a room gets a frame under the scene frame and a
// mesh builder; the world loads its texture and adds, by kind, an icon panel (the driver's unit
// cube), a wall panel, the room's floor or ceiling outline, or a shape file. The user and the
// Sidekin enter a room the same way with their own shape files.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>
#include <utility>

#include "corekit/comptext.h"
#include "corekit/commandfifo.h"
#include "corekit/errorids.h"
#include "corekit/statementtable.h"
#include "corekit/streamplugin.h"
#include "corekit/texthelp.h"
#include "corekit/vectormath.h"
#include "corekit/filetypes.h"
#include "corekit/footprint.h"
#include "corekit/genlist.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "engine.h"
#include "filechecks.h"
#include "envkit/installdirs.h"
#include "recordkit/itemprop.h"
#include "report.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/surfaces.h"
#include "worldhost/world.h"

using namespace corekit::enginemsg;

namespace {

enum { kTypeShown = 2, kTypeFatal = 8 };
enum { kOpeningHidden = 1, kOpeningOneSided = 2 };
enum { kFaceBoth = 0, kFaceDown = 1, kFaceUp = 2 };
constexpr float kSidekinDistance = 3.0f;  // the room adds 2.4: the Sidekin stands 5.4 ahead
constexpr const char* kShapeNotDrawn = ": a shape is drawn from a .rsf or .rav file only";
constexpr const char* kNoShapeFile = "A shape item names no shape file.";

float Length(const D3DVECTOR& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The temporary texture, panel and light of one build, filled from the item.
struct ItemLook {
  CRCompText text;
  CRCompPanel panel;
  CRLight light;
  explicit ItemLook(CRItem* item) {
    text.CTInitialise();
    light.LHInitialise();
    RAPItemToTexture(item, &text);
    RAPItemToPanel(item, &panel);
    RAPItemToLight(item, &light);
  }
};

// Tiling of a floor or ceiling: the item's own, or 0 by 0 filled from the room's size (three
// tiles to twice a side), truncated.
void FloorTiling(CRSector* room, CRItem* item, CRCompText* text) {
  const float extentX = room->boundsMax.x - room->boundsMin.x;
  const float extentZ = room->boundsMax.z - room->boundsMin.z;
  item->panelSize = {extentX, 0.0f, extentZ};
  const int fill = room->sideLength > 0.0f ? static_cast<int>((extentX + extentZ) * 3.0f / (2.0f * room->sideLength)) : 1;
  text->CTSetTiling(item->tileAcross ? item->tileAcross : fill, item->face.tlv ? item->face.tlv : fill);
}

}  // namespace

int CRWorld::WOFrameItem(CRSector*, CRItem* item) {
  if (!item) return 0;
  item->parentFrameId = sceneFrame;
  return item->ITAddFrame(sceneFrame);
}

int CRWorld::WOLoadItemTexture(CRCompText* texture, CRItem* item) {
  if (item->kind == IT_KIND_WALL && !item->pictureFile[0]) return texture->CTSetSource("");
  if (item->kind == IT_KIND_SIDEKIN || item->kind == IT_KIND_SHAPE) return 1;
  texture->CTSetSource(item->pictureFile);
  texture->CTSetIconIndex(item->iconIndex);
  CRPlugin* plugin = nullptr;
  if (texture->CTIsStreamAnimation() && WHState().plugins && WHState().plugins->PLFindPlugin(texture, &plugin) && plugin)
    plugin->PU_RSIRefreshConfig();
  CViewkit& driver = WHDriver();
  // The driver answers a picture it cannot read with its fail-safe texture, so a missing picture
  // is passed over here: a program or document then shows its own icon first.
  const bool mayLoad = texture->CTIsStreamAnimation() || WHIsFileReadable(item->pictureFile);
  if (mayLoad && driver.VVLoadTexture(texture)) return 1;
  texture->CTSetSource(item->target);
  if (item->target[0] && WHIsFileReadable(item->target) && driver.VVLoadTexture(texture)) return 1;
  texture->CTCopyFrom(&failSafeTexture);
  char source[RU_MAX_PATH + 1] = "";
  if (!texture->CTGetSource(source) || !source[0]) {
    // A world without its own fail-safe texture ([DEX]) keeps the media folder's.
    char media[RU_MAX_PATH + 1] = "";
    RSGetMediaDir(media);
    texture->CTSetSource((std::string(media) + "/default.bmp").c_str());
  }
  if (driver.VVLoadTexture(texture)) return 1;
  if (item->pictureFile[0]) {
    WHReport(kMsgTextureMissing, kTypeFatal, item->pictureFile);
    return 0;
  }
  return 1;
}

int CRWorld::WOAddShapeFileToMesh(CRItem* item, float scale, CRLight* light) {
  CRCompText texture;
  texture.CTInitialise();
  RAPItemToTexture(item, &texture);
  if (WHDriver().VVAddFileToMesh(item->meshId, item->currentShape, item->size * scale, light, &texture)) return 1;
  WHReport(kMsgShapeNotAdded, kTypeShown, item->currentShape);
  return 0;
}

int CRWorld::WOBuildItemMesh(CRItem* item, float scale) {
  if (!item) return 0;
  CRLight light;
  light.LHInitialise();
  RAPItemToLight(item, &light);
  return WOAddShapeFileToMesh(item, scale, &light);
}

int CRWorld::WOPrepareItemShape(CRSector* room, CRItem* item, tagHandedStatements* handedOver) {
  if (item->kind == IT_KIND_SIDEKIN || item->kind == IT_KIND_SHAPE) {
    const char* shape = item->kind == IT_KIND_SHAPE ? item->shapeFile : item->currentShape;
    if (RUFileHasEnding(shape, ".rsf")) {
      if (!item->shapeGenerator && !item->ITPrepareShapeGenerator()) return 0;
    } else if (RUFileHasEnding(shape, ".rav")) {
      if (!item->meshBuilder && !item->ITPrepareMeshBuilder()) return 0;
    } else {
      // No shape, or one of a kind the engine does not draw (".obj"): the item is refused, and the
      // refusal names the file, for a load it ends too.
      WHSetInfoMessage(kMsgBadItem, shape[0] ? (std::string(shape) + kShapeNotDrawn).c_str() : kNoShapeFile);
      return 0;
    }
    if (shape != item->currentShape) WHCopyText(item->currentShape, shape);
  }
  // An unreadable shape is reported by the footprint builder; the item stays (as a cube).
  item->ITUpdateFootprint(room ? room->floorFootprint.get() : nullptr);

  if (handedOver && handedOver->statements)
    item->ITAdoptStatements(std::move(handedOver->statements), handedOver->from, handedOver->sha256);
  else if (item->statementFile[0])
    item->statements ? item->ITReplaceStatements(item->statementFile) : item->ITLoadStatements(item->statementFile);
  item->ITWeighStatementFile();
  item->ITCommitPose();
  item->ITSaveHomePose();
  return 1;
}

int CRWorld::WOBuildItemLook(CRSector* room, CRItem* item) {
  ItemLook look(item);
  if (!WOFrameItem(room, item)) {
    WHSetInfoMessage(kMsgNoFrame);
    return 0;
  }
  if (!WOLoadItemTexture(&look.text, item)) return 0;
  // A room's look is taken from its walls, floor and ceiling as they are built.
  if (room && item->ITIsArchitecture()) room->SEWrittenChanged();
  CViewkit& driver = WHDriver();
  switch (item->kind) {
    case IT_KIND_ICON:
      look.text.CTSetTiling(item->tileAcross, item->face.tlv);
      return driver.VVAddUnitCube(item->meshId, &look.text, item->size, &look.light);
    case IT_KIND_WALL: {
      D3DVECTOR outline{0.0f, Length(item->pose.up), Length(item->pose.front)};
      item->panelSize = outline;
      look.text.CTSetTiling(item->tileAcross, item->face.tlv);
      if (!item->pictureFile[0]) return 1;  // a doorway shows nothing
      if (!driver.VVAddBasePanel(item->meshId, &outline, &look.text, &look.panel, 0, &look.light)) return 0;
      if (room) {
        RAPTextureToRoom(&look.text, &room->look, RAP_SURFACE_WALL);
        RAPPanelToRoom(&look.panel, &room->look, RAP_SURFACE_WALL);
      }
      return 1;
    }
    case IT_KIND_FLOOR:
      if (!room) return 0;
      FloorTiling(room, item, &look.text);
      RAPTextureToRoom(&look.text, &room->look, RAP_SURFACE_FLOOR);
      if (item->face.tuv == kOpeningHidden) {
        item->ITRemoveFrame(sceneFrame);
        return 1;
      }
      return driver.VVAddBasePanel(item->meshId, room->floorOutline.get(), &look.text, &look.panel,
                                   item->face.tuv == kOpeningOneSided ? kFaceBoth : kFaceUp, &look.light);
    case IT_KIND_CEILING:
      if (!room) return 0;
      FloorTiling(room, item, &look.text);
      RAPTextureToRoom(&look.text, &room->look, RAP_SURFACE_CEILING);
      if (item->ITIsAlwaysShown()) {
        look.text.CTSetIsSkyFace(1);
        if (!WOSetSky(&look.text)) return 0;
        room->look.sky = 1;
        return 1;
      }
      if (item->face.tuv == kOpeningHidden) {
        item->ITRemoveFrame(sceneFrame);
        return 1;
      }
      return driver.VVAddBasePanel(item->meshId, room->floorOutline.get(), &look.text, &look.panel, kFaceDown,
                                   &look.light);
    case IT_KIND_SIDEKIN:
    case IT_KIND_SHAPE:
      if (WOAddShapeFileToMesh(item, 1.0f, &look.light)) return 1;
      // One unreadable shape must not end the load: the item stays, a cube of its size. The
      // driver may take the fail-safe texture's first frame into it, which the world's block writes.
      WORecordChanged();
      return driver.VVAddUnitCube(item->meshId, &failSafeTexture, item->size, &look.light);
    default:
      return 0;
  }
}

int CRWorld::WOPlaceNewItem(CRSector* room, CItemProp* record, CRItem* item) {
  if (record && record->selected && room) {
    room->SESelectItem(item);
    m_selectedRoom = room;
    m_selectedItem = item;
  }
  item->ITApplyPosition();
  item->ITApplyOrientation();
  if (room && item->collisionMode == IT_COLLISION_NONE) {
    if (item->kind == IT_KIND_CEILING) room->ceilingOpening = 1;
    if (item->kind == IT_KIND_FLOOR) room->floorOpening = 1;
  }
  return 1;
}

int CRWorld::WORegisterGroupItem(CRSector* room, CItemProp*, CRItem* item) {
  if (!room || !item) return 0;
  // (Making the group's whole list again for each member read would take time cubic in them.)
  const int result = item->isGroup ? room->SELinkGroup(item->index)
                     : item->groupParentIndex == -1 ? 1
                                                    : room->SELinkMember(item);
  // No item waits in a room for a group of the id it names: the next item given that id would
  // take it as a member. A world read whole may name the group further on.
  if (item->ITIsChild() && !item->groupParent && !m_readingWhole) WOLeaveGroup(item);
  return result;
}

int CRWorld::WOAddItem(CRSector* room, CItemProp* record) {
  if (!room || !record) return 0;
  // Its block first, before anything is made; its statement rows once it has them.
  if (!WOMayHold(room, 1, 0)) return 0;
  auto item = std::make_unique<CRItem>();
  if (!item->ITInitialise(sceneFrame) || !item->ITCreateParts() || !item->ITSetFromRecord(record)) return 0;
  if (readBuild != -1) item->ITUpgradeTiling(readBuild);
  tagHandedStatements handed = std::exchange(pasteStatements, {});
  const CRDecide* const pasted = handed.statements.get();
  if (!WOPrepareItemShape(room, item.get(), pasted ? &handed : nullptr) ||
      !WOMayHold(room, 1, item->heldCount.Rows(), &item->heldCount.StatementFiles()) ||
      !WOBuildItemLook(room, item.get())) {
    item->ITRemoveFrame(sceneFrame);
    // Statements handed over for a replacement go back to the slot, with their origin: the caller
    // still has the item.
    if (pasted && item->statements.get() == pasted) handed.statements = std::move(item->statements);
    if (handed.statements) pasteStatements = std::move(handed);
    return 0;
  }
  WOPlaceNewItem(room, record, item.get());
  CRItem* added = item.release();
  room->SEAppendItem(added);
  record->itemIndex = added->index;
  return WORegisterGroupItem(room, record, added);
}

int CRWorld::WOPlaceUserInRoom(CRSector* room, CItemProp* record) {
  CRItem* user = WHState().user;
  if (!user || !user->ITSetFromRecord(record)) {
    WHSetInfoMessage(kMsgNotFilled);
    return 0;
  }
  if (user->inputQueue) user->inputQueue->FIClearFIFOCommandPipe();
  user->ITSetToTheUser(userShapeFile);
  WOPrepareItemShape(room, user);
  if (!WOFrameItem(room, user)) return 0;
  int camera = -1;
  CViewkit& driver = WHDriver();
  if (driver.VVGetCameraFrameID(&camera)) user->frameId = camera;
  user->ITApplyPosition();
  user->ITApplyOrientation();
  user->ITApplyZoom();
  if (userStatementFile[0]) user->ITLoadStatements(userStatementFile);
  return room->SEAppendItem(user);
}

int CRWorld::WOPlaceSidekinInRoom(CRSector* room, CItemProp* record) {
  CRItem* sidekin = WHState().sidekin;
  if (!sidekin || !sidekin->ITSetFromRecord(record)) {
    WHSetInfoMessage(kMsgNotFilled);
    return 0;
  }
  if (sidekin->inputQueue) sidekin->inputQueue->FIClearFIFOCommandPipe();
  sidekin->ITSetToSidekin(sidekinShapeFile);
  WOPrepareItemShape(WHState().currentRoom ? WHState().currentRoom : room, sidekin);
  return room->SEAppendItem(sidekin);
}

int CRWorld::WOShowItem(CRSector* room, CRItem* item, int show) {
  if (!item || (show != 0 && show != 1)) return 0;
  if (item->ITIsAlwaysShown()) return 1;
  item->shown = show;
  // A hidden item leaves the scene; shown again it is built anew.
  if (!show) return item->frameId == -1 ? 1 : item->ITRemoveFrame(sceneFrame);
  if (item->frameId != -1) return 1;
  return item->kind == IT_KIND_USER ? 1 : WOBuildItemLook(room, item);
}

int CRWorld::WOFootprintFromVertexList(CRGenList* vertices, CRFootPrint** footprint) {
  if (!vertices || !footprint) return 0;
  auto made = std::make_unique<CRFootPrint>();
  made->FPInitialise();
  D3DVECTOR* v = nullptr;
  for (int ok = vertices->GLFirst(&v); ok; ok = vertices->GLNext(&v))
    if (!made->FPAddVertex(v)) return 0;
  *footprint = made.release();
  return 1;
}

int CRWorld::WOVertexListFromFootprint(CRFootPrint* footprint, CRGenList** vertices) {
  if (!footprint || !vertices) return 0;
  CRGenList* list = nullptr;
  for (int ok = footprint->FPSelectFirstEdge(); ok; ok = footprint->FPSelectNextEdgeNoWrap()) {
    D3DVECTOR v{};
    footprint->FPGetEdgeFromVector(&v);
    if (!RUUpdateVertexList(&list, &v)) return 0;
  }
  *vertices = list;
  return list ? 1 : 0;
}

int CRWorld::WOToggleSidekin() {
  WHEngineState& state = WHState();
  CRItem* sidekin = state.sidekin;
  CRItem* user = state.user;
  if (!sidekin) return 0;
  if (sidekin->frameId != -1) return sidekin->ITRemoveFrame(sceneFrame);
  CRSector* room = state.currentRoom;
  if (!room || !user || !WOBuildItemLook(room, sidekin)) return 0;
  user->ITSetUserFootprint();
  D3DVECTOR at{};
  if (!room->SEPointInFront(user, &at.x, &at.y, &at.z, kSidekinDistance)) {
    sidekin->ITRemoveFrame(sceneFrame);
    return 0;
  }
  // In front of the user, facing the user.
  sidekin->ITSetPosition(at.x, at.y, at.z);
  const D3DVECTOR facing{-user->motionDirection.x, user->motionDirection.y, -user->motionDirection.z};
  sidekin->ITSetDirection(&facing, &user->pose.up);
  sidekin->ITApplyPosition();
  if (!sidekin->ITApplyOrientation()) return 0;
  return sidekin->ITUpdateFootprint(room->floorFootprint.get());
}
