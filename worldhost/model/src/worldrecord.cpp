// CRWorld: copying the world property record into the world and back, and expanding the world
// folder's token in the world's own paths.
#include <string>

#include "corekit/markers.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/registry.h"
#include "corekit/statementnorm.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "mapfigure.h"
#include "recordkit/worldprop.h"
#include "statementread.h"
#include "texts.h"
#include "userstatements.h"
#include "viewkit/viewkit.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/world.h"
#include "worldnames.h"

namespace {

void LightsFromRecord(CRWorld& world, const CWorldProp& record) {
  CRLight& main = world.mainLight;
  main.LHSetDynamicLight(record.sunDynamic);
  main.LHSetMobileLight(record.sunMobile);
  main.LHSetGlobalLight(record.sunGlobal);
  main.LHSetLightColor(static_cast<uint32_t>(record.sunColor));
  main.LHSetLightAttenuation(record.sunAttenuation);
  main.LHSetUpDownAngle(record.sunUpDown);
  main.LHSetLeftRightAngle(record.sunLeftRight);
  main.LHSetForwardsBackwardsAngle(record.sunForwardsBackwards);
  world.secondLight.LHSetDynamicLight(record.ambientShown);
  world.secondLight.LHSetLightColor(static_cast<uint32_t>(record.ambientColor));
  CRFog& fog = world.fog;
  fog.FGSetFogEnabled(record.fogOn);
  fog.FGSetFogColor(static_cast<uint32_t>(record.fogColor));
  fog.FGSetFogStartDistance(record.fogStart);
  fog.FGSetFogAttenuation(record.fogAttenuation);
  fog.FGSetClipDistanceWithFog(record.fogClipDistance);
  fog.FGSetBackgroundColor(static_cast<uint32_t>(record.background));
}

void LightsToRecord(CRWorld& world, CWorldProp& record) {
  CRLight& main = world.mainLight;
  uint32_t colour = 0;
  record.sunDynamic = main.LHIsDynamicLight();
  record.sunMobile = main.LHIsMobileLight();
  record.sunGlobal = main.LHIsGlobalLight();
  main.LHGetLightColor(&colour);
  record.sunColor = static_cast<int32_t>(colour);
  main.LHGetLightAttenuation(&record.sunAttenuation);
  main.LHGetUpDownAngle(&record.sunUpDown);
  main.LHGetLeftRightAngle(&record.sunLeftRight);
  main.LHGetForwardsBackwardsAngle(&record.sunForwardsBackwards);
  record.ambientShown = world.secondLight.LHIsDynamicLight();
  world.secondLight.LHGetLightColor(&colour);
  record.ambientColor = static_cast<int32_t>(colour);
  CRFog& fog = world.fog;
  record.fogOn = fog.FGIsFogEnabled();
  fog.FGGetFogColor(&colour);
  record.fogColor = static_cast<int32_t>(colour);
  fog.FGGetFogStartDistance(&record.fogStart);
  fog.FGGetFogAttenuation(&record.fogAttenuation);
  fog.FGGetClipDistanceWithFog(&record.fogClipDistance);
  fog.FGGetBackgroundColor(&colour);
  record.background = static_cast<int32_t>(colour);
}

// The fields that go across as they are, either way.
void CopyPlainFields(CRWorld& world, CWorldProp& record, bool toRecord) {
  WHCopyField(world.worldName, record.name, toRecord);
  WHCopyField(world.fileTypeFile, record.iconTypeFile, toRecord);
  WHCopyField(world.fontFile, record.font, toRecord);
  WHCopyField(world.backFaces, record.backFaces, toRecord);
  WHCopyField(world.defaultTextureFile, record.failSafeTexture, toRecord);
  WHCopyField(world.defaultIconIndex, record.failSafeIcon, toRecord);
  WHCopyField(world.animationClickDelay, record.animationDelay, toRecord);
  WHCopyField(world.wireframe, record.wireFrame, toRecord);
  WHCopyField(world.userShapeFile, record.userShape, toRecord);
  WHCopyField(world.userStatementFile, record.userStatements, toRecord);
}

void CopyMarkers(CRMarkerList* to, CRMarkerList* from) {
  if (to) to->MLCreateListFromList(from);
}

}  // namespace

int CRWorld::WOSetFromRecord(CWorldProp* record) { return WOTakeRecord(record) && WOShowRecord() ? 1 : 0; }

int CRWorld::WOTakeRecord(CWorldProp* record) {
  if (!record) return 0;
  const std::string userStatementsBefore = userStatementFile, sidekinBefore = sidekinShapeFile;
  WORestoreRecord(record);
  // A record without the Sidekin's shape leaves it as it was.
  if (!record->sidekinShape[0]) WHCopyText(sidekinShapeFile, sidekinBefore.c_str());
  unsigned int delay = 0;
  if (RUGetRegAnimationClickDelay(&delay)) animationClickDelay = static_cast<int>(delay);

  char worldFile[RU_MAX_PATH + 1];
  const CRDisplay* display = WHState().display;
  if (display && display->RDGetRWQFile(worldFile, sizeof worldFile) && WHIsNamedWorld(worldFile))
    WOExpandPathTokens(worldFile);

  // The user's statements count as a load of the world reads them; past the bound the user keeps
  // those the world gave it before.
  if (!WOMayNameOwnStatements(userStatementFile)) WHCopyText(userStatementFile, userStatementsBefore.c_str());

  failSafeTexture.CTSetSource(defaultTextureFile);
  WORecordChanged();
  return 1;
}

int CRWorld::WORestoreRecord(CWorldProp* record) {
  if (!record) return 0;
  m_mapView = record->mapView;
  CopyPlainFields(*this, *record, false);
  WHCopyText(sidekinShapeFile, record->sidekinShape);
  LightsFromRecord(*this, *record);
  failSafeTexture.CTSetSource(defaultTextureFile);
  failSafeTexture.CTSetIconIndex(defaultIconIndex);
  m_zone = record->wdm;
  CopyMarkers(markers.get(), record->markers);
  WORecordChanged();
  WOSharedListsChanged();  // whether the first light is dynamic
  return 1;
}

int CRWorld::WOShowRecord() {
  if (WHHasDriver()) {
    WHDriver().VVSetBackFaces(backFaces);
    WHDriver().VVSetAmbience(&mainLight, &secondLight, &fog, wireframe);
  }
  if (CRItem* user = WHState().user) {
    user->ITSetToTheUser(userShapeFile);
    // The statements a world gives the user run only in a trusted world (worldhost/trust.h).
    if (WHState().worldTrusted || !userStatementFile[0]) WHGiveUserWorldStatements(userStatementFile);
  }
  if (CRItem* sidekin = WHState().sidekin) sidekin->ITSetToSidekin(sidekinShapeFile);

  if (m_mapView) WHShowUserInMapView(*this);
  // A Sidekin in the scene is placed again in front of the user, with its new shape.
  if (CRItem* sidekin = WHState().sidekin; sidekin && sidekin->frameId != -1) {
    WOToggleSidekin();
    WOToggleSidekin();
  }
  return 1;
}

int CRWorld::WOFillRecord(CWorldProp* record) {
  if (!record) return 0;
  record->mapView = m_mapView;
  WOCountItems(&record->itemCount);
  // The fail-safe texture may have been changed on its own; it is what the world now shows.
  char source[RU_MAX_PATH + 1] = "", icon[RU_MAX_ICONINDEX + 1] = "";
  if (failSafeTexture.CTGetSource(source)) WHCopyText(defaultTextureFile, source);
  if (failSafeTexture.CTGetIconIndex(icon)) WHCopyText(defaultIconIndex, icon);
  CopyPlainFields(*this, *record, true);
  WHCopyText(record->sidekinShape, sidekinShapeFile);
  LightsToRecord(*this, *record);
  record->wdm = m_zone;
  CopyMarkers(record->markers, markers.get());
  return 1;
}

int CRWorld::WOExpandPathTokens(const char* worldFile) {
  if (!worldFile || !*worldFile) return 0;
  char folder[RU_MAX_PATH + 1];
  if (!RUGetPathFromFile(folder, worldFile)) return 0;
  for (char* path : {fileTypeFile, fontFile, defaultTextureFile, userShapeFile})
    RUSubstitute4Variable(path, RU_TOKEN_WORLDDIR, folder);
  // Shapes, meshes and statements keep their tokens on disk; their readers are told the folder.
  RUDeRelativiseRSF(folder, userShapeFile);
  RUDeRelativiseRAV(folder, userShapeFile);
  RUSubstitute4Variable(userStatementFile, RU_TOKEN_WORLDDIR, folder);
  RUReMapDeRelativiseRCV(userStatementFile);
  RUDeRelativiseRCV(userStatementFile, folder);
  RUSubstitute4Variable(sidekinShapeFile, RU_TOKEN_WORLDDIR, folder);
  RUDeRelativiseRSF(folder, sidekinShapeFile);
  RUDeRelativiseRAV(folder, sidekinShapeFile);
  WORecordChanged();
  return 1;
}
