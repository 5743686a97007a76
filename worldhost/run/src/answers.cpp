// The appliers of helper answers, one per task word. An answer is the request file rewritten by
// the helper; the pickup deletes it afterwards, whatever happened here.
#include "answers.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <optional>
#include <string>

#include "corekit/errorids.h"
#include "corekit/filetypes.h"
#include "corekit/recordedinput.h"
#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "corekit/splash.h"
#include "doorbound.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "film.h"
#include "helperstate.h"
#include "inputitem.h"
#include "envkit/filetypelist.h"
#include "pagekit/pagekit.h"
#include "recordkit/gather.h"
#include "platform/sys/paths.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "report.h"
#include "snapshots.h"
#include "texts.h"
#include "wizrequests.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/messages.h"
#include "worldhost/recordrules.h"
#include "worldhost/sector.h"
#include "worldhost/undo.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"
#include "worldnames.h"
#include "worldread.h"

using namespace corekit::enginemsg;

namespace {

enum { kTypeNone = 0, kTypeFatal = 8 };
constexpr int kApplied = 1, kFailed = 2;
constexpr float kIconSize = 0.75f;  // of gathered icons

// The slide list that a slide editor's answer fills; the engine only keeps it.
struct SlideList {
  std::list<CPagekit> slides;
  char version[PK_VERSION_SIZE] = "";
  char title[PK_TEXT_SIZE] = "", text[PK_TEXT_SIZE] = "", fourth[PK_TEXT_SIZE] = "";
};

SlideList& Slides() {
  static SlideList list;
  return list;
}

std::string LastElement(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Whether the answer's record holds a text longer than its field: then refused, with message
// `refused` naming `who` and the text.
bool RefusedAsCut(const recordkit::TagFileDamage& damage, unsigned int refused, const char* who) {
  if (!damage.longTextTag) return false;
  WHSetInfoMessage(refused, (std::string(who) + ": " + WHLongTextFault(damage.longTextTag, damage.longTextMost)).c_str());
  return true;
}

// Reads the answer's record (initialised by the caller) as the helper wrote it; false with the
// property library's error as the message, or with message `refused` naming `who` when a text is
// longer than its field: kept in part it would name another file, or another room, and past the
// longest value the reader takes it is dropped with the rest of its line.
template <class Record>
bool ReadAnswer(const WHHelperRequest& request, Record& record,
                int (*load)(const char*, Record*, recordkit::TagFileDamage*), unsigned int refused, const char* who) {
  FFSetError(kMsgNone);
  recordkit::TagFileDamage damage;
  if (!load(request.file.c_str(), &record, &damage)) {
    unsigned int id = kMsgNone;
    FFGetError(&id);
    WHSetInfoMessage(id);
    return false;
  }
  return !RefusedAsCut(damage, refused, who);
}

bool ReadItem(const WHHelperRequest& request, CItemProp& record) {
  record.IPInitialise();
  return ReadAnswer(request, record, &recordkit::LoadItemProp, kMsgBadItem, "an item");
}

bool ReadRoom(const WHHelperRequest& request, CRoomProp& record) {
  return ReadAnswer(request, record, &recordkit::LoadRoomProp, kMsgBadRoom, "a room");
}

// A file chosen by a helper: an absolute path with the ending the request asked for. Anything
// else is refused before any file is touched.
bool TargetFits(const std::string& target, const char* ending) {
  if (target.empty() || target.front() != '/' || !RUFileHasEnding(target.c_str(), ending)) {
    WHSetInfoMessage(kMsgCannotOpen);
    return false;
  }
  return true;
}

// A world file an answer names by a relative name lies beside the running world's file, or, for a
// world without one (a new world), in the user's documents folder, where Save As offers a new
// world: never in the folder the engine's process happens to work in.
std::string BesideTheWorld(const std::string& name) {
  if (name.empty() || name.front() == '/') return name;
  const std::string world = WHWorldName();
  if (WHIsNamedWorld(world.c_str()) && WHIsWorldFileName(world.c_str()) && world.front() == '/')
    return world.substr(0, world.find_last_of('/') + 1) + name;
  return WHUserFile(platform::sys::ShellFolder::Documents, name.c_str());
}

CRSector* RoomWithId(int id) {
  CRSector* room = nullptr;
  if (CRWorld* world = WHState().world) world->WOFindRoom(id, &room);
  return room;
}

}  // namespace

int RAPApplyItemAnswer(CItemProp& record) {
  CRWorld* world = WHState().world;
  if (!world || (!RoomWithId(record.roomIndex) && !WHState().currentRoom)) return kFailed;
  // The selection goes to what came in; an answer that brings nothing in leaves it as it was. The
  // item selected may have gone with the add: it is looked up, never followed.
  CRSector* selectedRoom = nullptr;
  CRItem* selected = nullptr;
  world->WOGetSelection(&selectedRoom, &selected);
  WHDoor door;
  if (RAPAddItemFromRecord(&record) != 1 || !door.Passed()) return kFailed;
  if (selected && selectedRoom && selectedRoom->SEHoldsItem(selected)) selectedRoom->SEDeselectItem(selected);
  world->WOClearSelection();
  // The record names what came in, where it came in: a group read from a file lands in a room of
  // its own choosing.
  CRSector* room = RoomWithId(record.roomIndex);
  CRItem* item = nullptr;
  if (room && room->SEFindItem(record.itemIndex, &item) && item) {
    world->WOSelect(room, item);
    return kApplied;
  }
  return kFailed;
}

namespace {

int ItemWithFont(const WHHelperRequest& request) {
  CRWorld* world = WHState().world;
  CItemProp record;
  if (!world || !ReadItem(request, record)) return kFailed;
  record.runtimeFlag = 0;
  // The world's title-tip font and icon types come with the item, through its door: an answer the
  // world's file cannot take leaves them as they were.
  const std::string fontBefore = world->fontFile, tipFontBefore = WHHelpers().titleTipFont;
  const std::string typesBefore = world->fileTypeFile;
  if (record.roomIndex != -1) {
    WHCopyText(world->fontFile, record.font);
    world->WORecordChanged();
    WHCopyText(WHHelpers().titleTipFont, record.font);
    WHCopyText(record.font, "");
  }
  world->WOSetFileTypeFile(record.iconTypeFile);
  if (record.centreOfGravity) world->WOSetFocusPoint(&record.position);
  if (RAPApplyItemAnswer(record) != kApplied) {
    WHCopyText(world->fontFile, fontBefore.c_str());
    WHCopyText(WHHelpers().titleTipFont, tipFontBefore.c_str());
    world->WOSetFileTypeFile(typesBefore.c_str());
    return kFailed;
  }
  return kApplied;
}

int RoomSettings(const WHHelperRequest& request) {
  CRWorld* world = WHState().world;
  CRoomProp record;
  record.RPInitialise();
  const int result = world && ReadRoom(request, record) && world->WOUpdateRoom(&record) == 1
                         ? kApplied
                         : kFailed;
  record.RPTerminate();
  return result;
}

int WorldSettings(const WHHelperRequest& request) {
  CRWorld* world = WHState().world;
  if (!world) return kFailed;
  CWorldProp record;
  record.WPInitialise();
  if (!FFLoadWorldProp(request.file.c_str(), &record)) {
    record.WPTerminate();
    return kFailed;
  }
  record.mapView = world->WOIsMapView();  // the world keeps its own map view
  // The world's record as it stands: what an answer its file cannot take leaves.
  CWorldProp before;
  before.WPInitialise();
  world->WOFillRecord(&before);
  const std::optional<tagStatementFileWeight> statementsBefore = world->heldCount.OwnStatementFile();
  const long rowsBefore = world->heldCount.OwnRows();
  const std::string nameBefore = WHWorldName();
  const WHWeighedWhole whole;
  world->WOTakeRecord(&record);
  // An answer without a file name leaves the world's name as it was.
  if (record.savedAs[0]) WHSetWorldName(BesideTheWorld(record.savedAs).c_str());
  if (!WHWorldFitsItsFile()) {
    world->WORestoreRecord(&before);
    world->heldCount.SetStatementFile(statementsBefore);
    world->heldCount.SetRows(rowsBefore);
    WHSetWorldName(nameBefore.c_str());
    return kFailed;
  }
  world->WOShowRecord();
  if (CRSplash* splash = WHState().splash) splash->SPSetMax(record.itemCount);
  world->WOApplyMapView(0);
  world->WOFillRecord(&WHSnap().world);
  RAPDropFileTypes();
  RAPLoadFileTypes();
  record.WPTerminate();
  return kApplied;
}

int Controls(const WHHelperRequest& request) {
  if (WorldSettings(request) != kApplied) return kFailed;
  WHState().world->WOReadTravelDistance();
  return kApplied;
}

// The joining wall named by the answer must be the wall list this request wrote.
bool JoinFileIsOurs(const WHHelperRequest& request, const CRoomProp& answer) {
  return answer.joinMode != 2 || (!request.wallList.empty() && request.wallList == answer.joinFile);
}

int NewRoom(const WHHelperRequest& request) {
  const std::string remembered = WHWorldName();
  const char* file = request.file.c_str();
  // The new room's record, as the reading of the answer into the world below takes it; one that
  // cannot be read at all is that reading's to refuse.
  CRoomProp answer;
  answer.RPInitialise();
  recordkit::TagFileDamage damage;
  const bool read = RUIsFileReadable(file) && recordkit::LoadRoomProp(file, &answer, &damage);
  const bool ours = !read || JoinFileIsOurs(request, answer);
  answer.RPTerminate();
  if (read && RefusedAsCut(damage, kMsgBadRoom, "a room")) return kFailed;
  if (!RUIsFileReadable(file) || !ours) {
    WHSetInfoMessage(kMsgFileUnreadable);
    return kFailed;
  }
  char undo[RU_MAX_PATH + 1] = "";
  if (!RSGetProcessRUDName(undo)) {
    WHSetInfoMessage(kMsgNoTempName);
    return kFailed;
  }
  if (WHSaveWorldAside(undo) != 1) {
    unlink(undo);
    return kFailed;
  }
  WHSetWorldName(file);
  if (CRDisplay* display = WHState().display) {
    display->RDClearOldSectorIDs();
    display->RDClearNewSectorIDs();
    display->RDClearJoinSectorIDs();
  }
  RAPSeedSplash(LastElement(request.file).c_str(), 1);
  int result = kFailed;
  CRSector* added = nullptr;
  if (WHReadIntoWorld(file)) {
    // The answer file stood in for the world while its record was read. The join's door shapes
    // belong to the world: they go beside it (or into its data folder), never beside the answer
    // in this run's temporary folder, which the next start clears away.
    WHSetWorldName(remembered.c_str());
    WHState().world->WOFinishJoin(&added);
    // A room the world's file cannot take as well goes again with the undo file, as any that
    // could not be joined.
    if (added && !WHWorldFitsItsFile()) added = nullptr;
  }
  if (added && (!added->gatherFolder[0] || WIZGatherIcons(added->gatherFolder, added->id))) {
    RAPAddRUDFile(undo);
    result = kApplied;
  } else {
    // Back to the world as it was before the answer.
    WHShowPendingFailure();
    RAPTerminate();
    RAPInit();
    WHSetInfoType(kTypeFatal);
    WHSetInfoMessage(kMsgNone);
    if (WHLoadOwnCopy(undo) == 1) {
      unlink(undo);
      WHSetInfoType(kTypeNone);
      result = kApplied;
    }
  }
  WHSetWorldName(remembered.c_str());
  return result;
}

// A whole new world from the answer file; the undo files go only once it loaded.
int NewWorld(const char* file, int withFigures) {
  bool loaded = false;
  WHReloadThroughTemp(file, withFigures, &loaded);
  if (!loaded) return kFailed;
  if (withFigures) {
    WHState().world->animationClickDelay = 0;
    WHState().world->WORecordChanged();
  }
  RAPTerminateRUD();
  RAPSendBPPMesg(1);
  return kApplied;
}

int DesktopWorld(const WHHelperRequest& request) { return NewWorld(request.file.c_str(), 1); }

int Slides(const WHHelperRequest& request) {
  CRoomProp record;
  record.RPInitialise();
  if (FFLoadRoomProp(request.file.c_str(), &record)) {
    SlideList& list = Slides();
    list.slides.clear();
    LXReadPresentationFromFile(record.folder, &list.slides, list.version, list.title, list.text, list.fourth);
  }
  record.RPTerminate();
  // The answer is read before its file goes: the reload takes the same file.
  return NewWorld(request.file.c_str(), 1);
}

int RunFile(const WHHelperRequest& request) {
  CItemProp record;
  if (!WHState().world || !ReadItem(request, record)) return kFailed;
  return WHState().world->WORunFile(record.target) ? kApplied : kFailed;
}

int OpenWorld(const WHHelperRequest& request) {
  CItemProp record;
  if (!ReadItem(request, record) || !TargetFits(record.target, ".rwq")) return kFailed;
  return NewWorld(record.target, 0);
}

int PlayBack(const WHHelperRequest& request) {
  CItemProp record;
  if (!ReadItem(request, record) || !TargetFits(record.target, ".rkp")) return kFailed;
  return WHPlayRecording(record.target) ? kApplied : kFailed;
}

int SaveAs(const WHHelperRequest& request) {
  CItemProp record;
  if (!ReadItem(request, record)) return kFailed;
  const std::string target = BesideTheWorld(record.target);
  if (!TargetFits(target, ".rwq")) return kFailed;
  // The world takes its new name before the save, so that the file names itself ([RWN]) rather
  // than the world's earlier file, or nothing for a world never saved; a failed save keeps the old.
  const std::string before = WHWorldName();
  WHSetWorldName(target.c_str());
  if (RAPSaveWorldWithImage(target.c_str()) == 1) return kApplied;
  WHSetWorldName(before.c_str());
  // The user chose the file: the box asks again at once, saying why it did not take the world
  // (read-only, a full disk), so that the world can still be kept in another file. The box says it
  // in its own window: a notice would be a window of its own beside the box, which a window manager
  // may stack over it. The error log has the failure all the same; a notice tells it only where
  // the box cannot ask again.
  constexpr int kTypeShown = 2;
  unsigned int failure = 0;
  char cause[CTalvoInfo::kMostComment + 1] = "";
  std::string text;
  CTalvoInfo* const info = WHState().info;
  if (info) {
    WHKeepPendingFailure(kTypeShown);  // its entry in the error log
    info->RIGetInfoMessage(&failure);
    info->RIGetComment(cause);
    info->RIGetInfoText(text);
  }
  if (WHAskAgainWhereToSave(text, cause) == 1 || !info) return kFailed;
  WHSetInfoType(0);  // pending again without a second entry
  WHSetInfoMessage(failure, cause);
  WHSetInfoType(kTypeShown);
  RAPCheckError();
  return kFailed;
}

int ExportGroup(const WHHelperRequest& request) {
  CItemProp record;
  if (!ReadItem(request, record) || !TargetFits(record.target, ".riq")) return kFailed;
  CRSector* room = RoomWithId(record.roomIndex);
  CRItem* group = nullptr;
  if (!room || !room->SEFindItem(record.itemIndex, &group) || !group) return kFailed;
  // The group file replaces the target only once it was written whole.
  return room->SEExportGroup(group, record.target) ? kApplied : kFailed;
}

// The input recording's name is handed out once to its save answer; while none is waiting the
// chosen file stays as it was.
int KeepRecording(const WHHelperRequest& request) {
  CItemProp record;
  if (!ReadItem(request, record) || !TargetFits(record.target, ".rkp")) return kFailed;
  return WHKeepLastRecording(record.target) ? kApplied : kFailed;
}

int FilmSettings(const WHHelperRequest& request) {
  CItemProp record;
  if (!ReadItem(request, record) || !TargetFits(record.target, ".avi")) return kFailed;
  return WHStartFilmFromAnswer(record);
}

int Gathered(const WHHelperRequest& request);

struct Applier {
  const char* task;
  int (*apply)(const WHHelperRequest&);
};

constexpr Applier kAppliers[] = {
    {"GLYPHSMITH", ItemWithFont},  {"NEWSPACESMITH", NewRoom},      {"THISSPACESMITH", RoomSettings},
    {"REALMSMITH", WorldSettings}, {"CONTRLDIALOG", Controls},      {"GATHERDIALOG", Gathered},
    {"DESKTOPWIZ", DesktopWorld},  {"SLIDEWIZ", Slides},            {"FILEOPENRUN", RunFile},
    {"OPENDIALOG", OpenWorld},     {"PLABAKDIALOG", PlayBack},      {"SAVEDIALOG", SaveAs},
    {"GROUPDIALOG", ExportGroup},  {"RECORDDIALOG", KeepRecording}, {"AVIFILMDIALOG", FilmSettings},
};

// One gathered entry as an icon at the place given.
bool AddGathered(const CIconharvest& gather, int roomId, const D3DVECTOR& position, const D3DVECTOR& front,
                 const D3DVECTOR& up) {
  CItemProp record;
  record.IPInitialise();
  gather.GAGetFileAndPath(record.target);
  gather.GAGetDirectory(record.workingFolder);
  gather.GAGetTitle(record.title);
  gather.GAGetIconFilePath(record.textureFile);
  gather.GAGetIconIndex(record.iconIndex);
  for (char* text : {record.target, record.title})
    if (!text[0]) std::strcpy(text, " ");
  record.position = position;
  record.forward = front;
  record.up = up;
  record.scale = kIconSize;
  record.roomIndex = roomId;
  if (CRFileTypeList* types = WHState().fileTypes) {
    types->FLMatchFillItemProp(&record);
    if (record.shapeFile[0] && !RUIsFileReadable(record.shapeFile)) record.shapeFile[0] = '\0';
  }
  if (RAPAddItemCounted(&record) != 1) return false;
  CRItem* item = nullptr;
  if (CRSector* room = RoomWithId(roomId); room && room->SEFindItem(record.itemIndex, &item) && item) {
    item->ITCommitPose();
    item->ITSaveHomePose();
  }
  return true;
}

// The icons a gathering helper found, as items of the room they were gathered for, each on the
// next free place of the room's arrangement; entries beyond the last place are dropped.
int Gathered(const WHHelperRequest& request) {
  CIconharvest gather;
  gather.GAInitialise();
  int roomId = -1;
  if (!gather.GASetDataFileName(request.file.c_str()) || !gather.GASelectFirst() ||
      !gather.GAGetTargetSectorID(&roomId))
    return kFailed;
  CRSector* room = RoomWithId(roomId);
  D3DVECTOR position{}, front{}, up{};
  constexpr int kFirstSlot = 1;
  if (!room || RAPFindPlace(room, kIconSize, &position, &front, &up, kFirstSlot) != 1) return kFailed;
  RAPSeedSplash(LastElement(request.file).c_str(), 0);
  // The icons that came in stay only where the world's file can take them all.
  WHDoor door;
  bool whole = true;
  do {
    whole = AddGathered(gather, roomId, position, front, up);
  } while (whole && gather.GASelectNext() && RAPFindNextPlace(room, kIconSize, &position, &front, &up) == 1);
  return door.Passed() && whole ? kApplied : kFailed;
}

}  // namespace

int WHApplyAnswer(const WHHelperRequest& request) {
  for (const Applier& applier : kAppliers)
    if (request.task == applier.task) return applier.apply(request);
  return kApplied;
}
