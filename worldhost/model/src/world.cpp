/*
 * Holds the state a running world keeps beside its rooms: settings, modes, selection, run list,
 * clipboard slots and its view driver. WOInitialise goes through WOSetDefaults to reach a blank
 * world, and WOTerminate deletes the rooms first and then takes the rest down. Setters that alter
 * what a save would write only mark the weight as stale, through WORecordChanged for the world's
 * own record or WOSharedListsChanged for what the blocks share. WOBoundBytes does the weighing
 * later and gets the rooms' merged zones from WOCollectRoomLists, so a new setter of saved data
 * has to mark its change too.
 */
#include "worldhost/world.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <string>

#include "blockweights.h"
#include "corekit/markers.h"
#include "corekit/registry.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/paths.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/inputmap.h"
#include "worldhost/item.h"
#include "worldhost/location.h"
#include "worldhost/sector.h"

// The count is handed this object's address for its weighing callback, so the world has to stay
// where it was built.
CRWorld::CRWorld() { heldCount.WeighWith(&WHWeighWorldBlock, this); }
CRWorld::~CRWorld() {
  // Rooms left in the list count in nothing once the world is gone.
  for (CRSector* room = m_firstRoom; room; room = room->next) room->heldCount.Leave();
}

namespace {

constexpr const char* kUserShape = "user01.rsf";
constexpr const char* kSidekinShape = "mate01.rsf";

// The media folder's file name into out; empty without a media folder.
template <std::size_t N>
void MediaFile(char (&out)[N], const char* name) {
  // Empty is set first and stays the answer when there is no media folder or the path does not
  // fit. A path of N characters is already too long, since the terminator needs a place: the name
  // is left out whole, not cut short.
  char media[RU_MAX_PATH + 1];
  out[0] = '\0';
  if (!RSGetMediaDir(media)) return;
  std::string path = media;
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  path += name;
  if (path.size() < N) WHCopyText(out, path.c_str());
}

}  // namespace

int CRWorld::WOInitialise() { return WOSetDefaults(); }

int CRWorld::WOSetDefaults() {
  // The rooms leave the count while the list can still be walked; once the head is null they are
  // out of reach. They are not deleted here, which is WODeleteAllRooms' work in WOTerminate.
  for (CRSector* room = m_firstRoom; room; room = room->next) room->heldCount.Leave();
  m_firstRoom = nullptr;
  m_readingWhole = m_askingAgain = 0;
  m_fullSaidAt.reset();
  m_weighedWith.reset();
  m_sharedMayDiffer = true;
  // With no room left on record, the first growth of more than 0 bytes makes TakeRoom weigh the
  // world before it lets anything in.
  m_roomLeft = 0;
  m_doorsOpen = 0;
  m_runList.clear();
  m_running.clear();
  m_hasFocus = false;
  m_focus = {};
  m_firstLight = &mainLight;
  m_zone = -1;
  m_inputTarget = 0;
  m_actionMode = 2;
  m_mapView = 0;
  m_stepPending = 0;
  m_shimmer = 1;
  m_selectedRoom = nullptr;
  m_selectedItem = nullptr;
  m_currentGroup = nullptr;
  m_changed = 0;
  m_inputMap = std::make_unique<CRInputMap>();
  m_driver.reset();

  sceneFrame = -1;
  colourDepth = -1;
  renderRect[0] = renderRect[1] = 0;
  renderRect[2] = 640;
  renderRect[3] = 480;
  resolution = skyResolution = 512;
  renderWidth = 800;
  renderHeight = 600;
  animationClickDelay = 3;
  animationClickCount = 1;
  wireframe = 0;
  backFaces = 1;
  for (char* text : {worldName, fileTypeFile, fontFile, defaultTextureFile, userStatementFile, driverComment})
    text[0] = '\0';
  defaultIconIndex[0] = '\0';
  MediaFile(userShapeFile, kUserShape);
  MediaFile(sidekinShapeFile, kSidekinShape);
  failSafeTexture.CTInitialise();
  skyTexture.CTInitialise();
  mainLight.LHInitialise();
  secondLight.LHInitialise();
  fog.FGInitialise();
  arrangement.CAInitialise();
  markers = std::make_unique<CRMarkerList>();
  markers->MLInitialise();
  // The texts above were written straight into their fields, past the setters that would have
  // marked the record.
  WORecordChanged();
  cutStatements.reset();
  pasteStatements = {};
  m_clipboardList.reset();
  m_pastedSerial = 0;
  travelDistance = 0.5f;
  readBuild = -1;
  return 1;
}

int CRWorld::WOTerminate() {
  WODeleteAllRooms();
  m_firstRoom = nullptr;
  if (m_driver) {
    // The shared pointer is cleared before the driver goes, or WHState would be left pointing at a
    // destroyed one. A driver there that is not this world's is left alone.
    if (WHState().driver == m_driver.get()) WHState().driver = nullptr;
    m_driver.reset();  // unloads the driver
  }
  m_runList.clear();
  m_running.clear();
  if (markers) markers->MLTerminate();
  markers.reset();
  arrangement.CATerminate();
  skyTexture.CTTerminate();
  failSafeTexture.CTTerminate();
  m_inputMap.reset();
  mainLight.LHTerminate();
  secondLight.LHTerminate();
  fog.FGTerminate();
  WOClearClipStatements();
  WOClearClipboardList();
  m_pastedSerial = 0;
  m_selectedRoom = nullptr;
  m_selectedItem = nullptr;
  m_currentGroup = nullptr;
  // Wall lists written for a room wizard whose answer never came.
  for (const std::string& list : m_wallLists) std::remove(platform::sys::NativePath(list.c_str()).c_str());
  m_wallLists.clear();
  return 1;
}

// The clipboard's stores belong to the world: its statement slots and its group list go with it.
int CRWorld::WOClearClipStatements() {
  cutStatements.reset();
  pasteStatements = {};
  return 1;
}

int CRWorld::WOClearClipboardList() {
  m_clipboardList.reset();
  return 1;
}

// Takes ownership: the driver held before is destroyed. Null just drops that one and answers 0.
int CRWorld::WOAdoptDriver(CViewkit* driver) {
  m_driver.reset(driver);
  return driver ? 1 : 0;
}


// m_running answers whether an item runs without a search, and m_runList keeps the order of adding
// with each item's room; both must change together. Adding an item that already runs answers 1 but
// keeps its first room, so moving it to another room needs WORunListRemove first.
int CRWorld::WORunListAdd(CRItem* item, CRSector* room) {
  if (!item || !room) return 0;
  if (!m_running.insert(item).second) return 1;
  m_runList.emplace_back(item, room);
  return 1;
}

int CRWorld::WORunListRemove(CRItem* item) {
  if (!m_running.erase(item)) return 0;
  std::erase_if(m_runList, [item](const auto& entry) { return entry.first == item; });
  return 1;
}

int CRWorld::WORunListHolds(CRItem* item) { return m_running.contains(item) ? 1 : 0; }

// Null takes the focus away; the old point stays in m_focus but WOGetFocusPoint no longer hands it
// out.
int CRWorld::WOSetFocusPoint(const D3DVECTOR* point) {
  m_hasFocus = point != nullptr;
  if (point) m_focus = *point;
  return 1;
}

int CRWorld::WOGetFocusPoint(D3DVECTOR* out) {
  if (!m_hasFocus) return 0;
  if (out) *out = m_focus;
  return 1;
}

// Whether the first light is dynamic is part of what SharedNow compares, so another light can mean
// that every room and item is weighed again.
int CRWorld::WOSetFirstLight(CRLight* light) {
  m_firstLight = light;
  WOSharedListsChanged();
  return 1;
}

int CRWorld::WOIsFirstLightDynamic() {
  return m_firstLight && m_firstLight->LHIsDynamicLight() ? 1 : 0;
}

// -------------------------------------------------------------------------------- small settings

int CRWorld::WOReadTravelDistance() {
  unsigned int distance = 0;
  // The registry holds hundredths: 50 gives 0.5, the same as the default. When the read fails, the
  // present distance stays.
  if (RUGetRegTravelDistance(&distance)) travelDistance = static_cast<float>(distance) / 100.0f;
  return 1;
}

int CRWorld::WOGetTravelDistance(float* out) {
  if (!out) return 0;
  *out = travelDistance;
  return 1;
}

int CRWorld::WOSetFileTypeFile(const char* path) {
  WHCopyText(fileTypeFile, path);
  WORecordChanged();
  return 1;
}

int CRWorld::WOGetFileTypeFile(char* out) { return fileTypeFile[0] ? WHCopyOut(out, WO_TEXT, fileTypeFile) : 0; }

int CRWorld::WOSetReadBuild(int build) {
  readBuild = build;
  return 1;
}

int CRWorld::WOClearReadBuild() { return WOSetReadBuild(-1); }

int CRWorld::WOGetReadBuild(int* out) {
  if (!out) return 0;
  *out = readBuild == -1 ? 0 : readBuild;
  return readBuild == -1 ? 0 : 1;
}

int CRWorld::WOSetZone(int zone) {
  m_zone = zone;  // weighed at its longest: the user goes from zone to zone with no door
  return 1;
}


// ------------------------------------------------------------------------------------------ modes

int CRWorld::WOSetInputTarget(int target) {
  m_inputTarget = target;
  return 1;
}

int CRWorld::WOSetActionMode(int mode) {
  m_actionMode = mode;
  WOForgetGroup();
  return 1;
}

int CRWorld::WOSetMapView(int on) {
  on = on ? 1 : 0;
  CRItem* user = WHState().user;
  if (on != m_mapView) {
    m_mapView = on;  // weighed at its longest, as the user's zooms it swaps
    // The result is held back until the user's zoom has been swapped, so that mode and zoom change
    // together even when applying fails. The swap runs only on a real change, because a repeated
    // call would otherwise swap the zoom back.
    const int applied = WOApplyMapView(0);
    if (user) user->ITSwapZoomForMapView(on);
    if (!applied) return 0;
  }
  m_stepPending = 1;
  return WOMapViewToDriver();
}

int CRWorld::WOClearStepPending() {
  m_stepPending = 0;
  return 1;
}

int CRWorld::WOSetShimmer(int flag) {
  m_shimmer = flag;
  return 1;
}

// -------------------------------------------------------------------------------------- selection

int CRWorld::WOClearSelection() {
  if (!m_selectedItem) return 0;
  // The room is told while both pointers are still set; they are cleared after it.
  if (m_selectedRoom) m_selectedRoom->SEDeselectItem(m_selectedItem);
  m_selectedRoom = nullptr;
  m_selectedItem = nullptr;
  return 1;
}

int CRWorld::WOGetSelection(CRSector** room, CRItem** item) {
  if (!m_selectedItem) return 0;
  if (room) *room = m_selectedRoom;
  if (item) *item = m_selectedItem;
  return 1;
}

int CRWorld::WOForgetGroup() {
  m_currentGroup = nullptr;
  return 1;
}

// ------------------------------------------------------------------------------------ host events

// Back from another window: what the controls or set-up program changed meanwhile is taken up.
int CRWorld::WOOnSetFocus() {
  WOReadTravelDistance();
  return m_inputMap ? m_inputMap->IMLoad() : 1;
}

int CRWorld::WOOnKillFocus() {
  if (m_inputMap) m_inputMap->IMSetMouseLook(0);
  return 1;
}

int CRWorld::WOOnPaletteChanged() { return WHDriver().VVOnPaletteChanged(); }
int CRWorld::WOOnQueryNewPalette() { return WHDriver().VVOnQueryNewPalette(); }
int CRWorld::WOOnSysColorChange() { return WHDriver().VVOnSysColorChange(); }


// The buffer needs RU_MAX_PATH + 1 characters, as SharedNow gives it. Outside a weighing the rooms
// are walked afresh, which SharedNow relies on to notice that a zone list changed.
int CRWorld::WOCollectRoomLists(char* out) {
  if (!out) return 0;
  if (m_weighingBlocks && m_weighedWith) {
    // The rooms' lists merged as they were when the world last compared them (WOBoundBytes).
    const std::string& zones = m_weighedWith->zones;
    std::memcpy(out, zones.c_str(), zones.size() + 1);
    return 1;
  }
  // LOMergeLists adds to what out already holds, so it has to start as an empty string.
  out[0] = '\0';
  for (CRSector* room = m_firstRoom; room; room = room->next)
    CRLocation::LOMergeLists(out, room->zoneList);
  return 1;
}
