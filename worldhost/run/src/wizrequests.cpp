// Requests to the helper programs. Every request goes the same way: a new request file in this
// process's temp folder gets the record, then the request is posted in the channel under its task
// word, then the helper starts with the file's path as its one argument. A failure on the way
// takes back what was done (the slot, the pending count, the files): ten failures never block the
// channel.
#include "wizrequests.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "corekit/errorids.h"
#include "corekit/filetypes.h"
#include "corekit/registry.h"
#include "corekit/talvoinfo.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "helperstate.h"
#include "linkbox/linkbox.h"
#include "platform/sys/desktop.h"
#include "platform/sys/filefailure.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "recordkit/tagfile.h"
#include "report.h"
#include "saveplace.h"
#include "snapshots.h"
#include "texts.h"
#include "worldhost/hosttable.h"
#include "worldhost/messages.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worlddata.h"
#include "worldnames.h"
#include "worldread.h"

using namespace corekit::enginemsg;
using platform::sys::ShellFolder;

// The name offered for a file the user makes; root's files in the install would also stop the
// package's removal.
std::string WHUserFile(ShellFolder folder, const char* name) {
  const std::string path = platform::sys::ShellFolderPath(folder);
  return path.empty() ? std::string(name) : path + "/" + name;
}

namespace {

enum { kTypeShown = 2 };
enum { kStringWizardName = 1 };
enum { kKindOpenAnyFile = 1, kKindEditItem = 2 };
enum { kSpanWall = 1, kSpanFloor = 2, kSpanCeiling = 3 };

enum class Record { Room, World, Item };

struct Program {
  const char* task;
  const char* name;  // in the install's bin
  Record record;
};

constexpr Program kDesktopWizard{"DESKTOPWIZ", "spacesmith", Record::Room};
constexpr Program kSlideWizard{"SLIDEWIZ", "slidepad", Record::Room};
constexpr Program kRealmsmith{"REALMSMITH", "realmsmith", Record::World};
constexpr Program kControls{"CONTRLDIALOG", "controlprefs", Record::World};
constexpr Program kThisSpacesmith{"THISSPACESMITH", "spacesmith", Record::Room};
constexpr Program kNewSpacesmith{"NEWSPACESMITH", "spacesmith", Record::Room};
constexpr Program kGather{"GATHERDIALOG", "iconharvest", Record::Room};
constexpr Program kGlyphsmith{"GLYPHSMITH", "glyphsmith", Record::Item};
constexpr Program kFastpad{"GLYPHSMITH", "fastpad", Record::Item};
constexpr Program kShapeWizard{"GLYPHSMITH", "formsmith", Record::Item};
constexpr Program kOpenAnyFile{"FILEOPENRUN", "pickpanel", Record::Item};
constexpr Program kOpenWorld{"OPENDIALOG", "pickpanel", Record::Item};
constexpr Program kPlayBack{"PLABAKDIALOG", "pickpanel", Record::Item};
constexpr Program kSaveAs{"SAVEDIALOG", "storepanel", Record::Item};
constexpr Program kExportGroup{"GROUPDIALOG", "storepanel", Record::Item};
constexpr Program kRecording{"RECORDDIALOG", "storepanel", Record::Item};
constexpr Program kFilm{"AVIFILMDIALOG", "filmprefs", Record::Item};

// Writes the request into the file named; false when it could not be written.
using Writer = std::function<bool(const char* file)>;

bool MenuBaseSet() {
  char base[RU_MAX_PATH + 1];
  return RMUGetMenuBase(base) != 0;
}

std::string Folder(int (*get)(char*)) {
  char folder[RU_MAX_PATH + 1] = "";
  if (!get(folder)) return {};
  std::string text = folder;
  if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
  return text;
}

constexpr char kTempFolderNamed[] = "TALVO's temp folder";  // where request files are written
constexpr char kRecordingName[] = "InputRecording1.rkp";
constexpr char kNewWorldName[] = "World1.rwq";
constexpr char kWorldEnding[] = ".rwq";

// Who tells a request's failure: item requests show it at once, unless their caller tells it itself.
enum class Told { kAtOnce, kByCaller };

// cause: what the system said, as the failure's comment (the error log's entry and the box carry it).
int Fail(const Program& program, unsigned int message, const std::string& cause = {}, Told told = Told::kAtOnce) {
  if (cause.empty())
    WHReport(message, kTypeShown);
  else
    WHReport(message, kTypeShown, cause.c_str());
  // Item requests come from menus and pointer actions with no one to read the result: they show
  // their failure at once.
  if (program.record == Record::Item && told == Told::kAtOnce) WHShowFailureAtOnce(cause);
  return 0;
}

void DeleteFile(const std::string& path) {
  if (!path.empty()) unlink(platform::sys::NativePath(path).c_str());
}

// The common request: write, post, start. wallList is a further file of the request, deleted
// with it when the request fails.
int Send(const Program& program, const Writer& write, const std::string& wallList = {}, Told told = Told::kAtOnce) {
  WHSetInfoType(kTypeShown);
  WHSetInfoMessage(kMsgNone);
  const std::string bin = Folder(RSGetBinDir);
  if (bin.empty()) {
    WHDeleteWallList(wallList);
    return Fail(program, kMsgNoBinFolder, {}, told);
  }
  char file[RU_MAX_PATH + 1] = "";
  if (!RSGetProcessTempName(file)) {
    WHDeleteWallList(wallList);
    return Fail(program, kMsgNoHelperTempFile, {}, told);
  }
  errno = 0;
  if (!write(file)) {
    // Why, before the clean-up's calls change errno: a temp folder that is full, or that takes no
    // new files, is named as such.
    const std::string cause = errno ? platform::sys::NewFileFailure(file, errno, kTempFolderNamed) : std::string();
    DeleteFile(file);
    WHDeleteWallList(wallList);
    return Fail(program, program.record == Record::Item ? kMsgItemNotWritten : kMsgRecordNotWritten, cause, told);
  }
  if (!SMPostRequest(file, program.task)) {
    DeleteFile(file);
    WHDeleteWallList(wallList);
    return Fail(program, kMsgChannelFull, {}, told);
  }
  SMAddPending();
  SMFlush();
  WHHelperRequest request{file, program.task, 0, false, wallList};
  // The host is asked even for a program that is not there: where the folder keeps every program
  // of it from starting (others may add names to it), the host says so, as for any of its programs.
  const std::string path = bin + program.name;
  const char* argv[] = {path.c_str(), file, nullptr};
  const RHHostTable& host = RHGetHostTable();
  request.handle = host.startHelper(host.context, argv, bin.c_str());
  if (request.handle <= 0) {
    WHWithdrawRequest(request);
    const WHNotStarted why = WHWhyNotStarted(path, program.name);
    return Fail(program, why.message, why.comment, told);
  }
  WHHelpers().requests.push_back(request);
  WHReport(kMsgNone, 0);  // started: nothing is left pending for the caller's check to show
  return 1;
}

// The world name when it names a world file, else "".
std::string WorldFileName() {
  const std::string name = WHWorldName();
  return WHIsWorldFileName(name.c_str()) ? name : std::string();
}

CRSector* RoomWithId(int id) {
  CRSector* room = nullptr;
  if (CRWorld* world = WHState().world) world->WOFindRoom(id, &room);
  return room;
}

// The desktop and slide wizards start from the current room as a desktop room. Their answer is
// the one room of a new world: a room not built yet (the engine makes the walls, floor and
// ceiling of a room without an id), behind no door.
int DesktopRequest(const Program& program) {
  return Send(program, [](const char* file) {
    CRoomProp record;
    record.RPInitialise();
    record.RPCopyFrom(&WHSnap().room);
    record.RPSeedDesktop();
    record.roomIndex = record.parentRoom = record.parentDoor = -1;
    record.joinMode = 0;
    record.pit = 1;
    record.ownFloor = 0;
    record.wzy = 0;
    WHCopyText(record.name, (WHLoadString(kStringWizardName) + " 1").c_str());
    record.menuBase = MenuBaseSet() ? 1 : 0;
    const bool written = FFSaveRoomProp(file, &record) == 1;
    record.RPTerminate();
    return written;
  });
}

// The realm and controls requests: the running world with its file name.
int WorldRequest(const Program& program, bool markMenuBase) {
  return Send(program, [markMenuBase](const char* file) {
    CWorldProp record;
    record.WPInitialise();
    record.WPCopyFrom(&WHSnap().world);
    WHCopyText(record.savedAs, WorldFileName().c_str());
    const bool menuBase = MenuBaseSet();
    if (markMenuBase) record.wdm = menuBase ? 1 : 0;
    record.menuBase = menuBase ? 1 : 0;
    const bool written = FFSaveWorldProp(file, &record) == 1;
    record.WPTerminate();
    return written;
  });
}

// The item requests on a fresh record that only proposes a path in [TGT].
// prepare: fills the rest of the record (nothing by default).
int PathRequest(const Program& program, const std::string& proposed, Told told = Told::kAtOnce,
                const std::function<void(CItemProp&)>& prepare = {}) {
  return Send(
      program,
      [&](const char* file) {
        CItemProp record;
        record.IPInitialise();
        WHCopyText(record.target, proposed.c_str());
        if (prepare) prepare(record);
        const bool written = FFSaveItemProp(file, &record) == 1;
        record.IPTerminate();
        return written;
      },
      {}, told);
}

// The item requests on a copy of the selected item, [TGT] proposed.
int SelectedItemRequest(const Program& program, const std::string& proposed, bool markMenuBase,
                        const std::function<void(CItemProp&)>& prepare = {}) {
  return Send(program, [&](const char* file) {
    CItemProp record;
    record.IPInitialise();
    record.IPCopyFrom(&WHSnap().selected);
    WHCopyText(record.target, proposed.c_str());
    if (markMenuBase) record.menuBase = MenuBaseSet() ? 1 : 0;
    if (prepare) prepare(record);
    const bool written = FFSaveItemProp(file, &record) == 1;
    record.IPTerminate();
    return written;
  });
}

// The walls of other rooms that meet or face the selected wall, for the new room to join,
// written into the file path names; false when no wall is listed (the file is gone then).
bool WriteWallList(CItemProp* wall, char* path) {
  CRWorld* world = WHState().world;
  return world && world->WOWriteWallList(wall, path) == 1;
}

// The record of the room to make behind the selected item, prepared by the item's kind (a door
// in a wall, an opening in the floor or the ceiling); false when the item's room does not exist.
bool PrepareNewRoom(CRoomProp& record, const std::string& wallList) {
  CItemProp& selected = WHSnap().selected;
  CRSector* doorRoom = RoomWithId(selected.roomIndex);
  CRWorld* world = WHState().world;
  if (!doorRoom || !world) return false;
  record.RPCopyFrom(&WHSnap().room);
  switch (selected.shapeType) {
    case kSpanWall:
      record.RPMakeChildOf(&selected);
      record.pit = 1;
      WHCopyText(record.dimensions, doorRoom->zoneList);
      break;
    case kSpanFloor:
    case kSpanCeiling:
      doorRoom->SEFillRecord(&record);
      record.parentRoom = selected.roomIndex;
      record.parentDoor = selected.itemIndex;
      record.pit = selected.shapeType;
      record.roomIndex = -1;
      record.nextItemNumber = 1;
      if (selected.shapeType == kSpanCeiling) record.position.y += record.wallHeight;
      break;
    default:
      break;
  }
  WHCopyText(record.joinFile, wallList.c_str());
  record.joinMode = wallList.empty() ? 0 : 1;
  record.ownFloor = 0;
  record.wzy = 1;
  int rooms = 0;
  for (CRSector* room = world->WOFirstRoom(); room; room = room->next) ++rooms;
  char name[RK_ROOMNAME + 16];
  std::snprintf(name, sizeof name, "%s %d", WHLoadString(kStringWizardName).c_str(), rooms + 1);
  WHCopyText(record.name, name);
  WHCopyText(record.folder, "");
  record.menuBase = MenuBaseSet() ? 1 : 0;
  return true;
}

// Optional commands: programs of the desktop environment that the engine opens for the user, each
// from a table in the settings store (values "1", "2", ...) or, when its key is missing, from a
// stock table, trying the commands in order.
struct OptionalCommand {
  const char* key;
  std::vector<const char*> stock;
  unsigned int noneInstalled;  // the message when no command of the table is installed
};

const OptionalCommand kDisplaySettings{
    "Software\\talvo3d\\Talvo\\DisplaySettings",
    {"gnome-control-center display", "systemsettings kcm_kscreen", "xfce4-display-settings",
     "lxqt-config-monitor", "arandr"},
    kMsgNoSettingsProgram};
const OptionalCommand kVolumeControl{
    "Software\\talvo3d\\Talvo\\VolumeControl",
    {"pavucontrol", "pavucontrol-qt", "gnome-control-center sound", "systemsettings kcm_pulseaudio",
     "mate-volume-control"},
    kMsgNoVolumeControl};

// Starts the first installed command of the table: 1 with nothing pending; 0 with the message
// pending (type 2) when none is installed, its comment the programs looked for, or when it could not
// be started, its comment the program.
int StartOptionalCommand(const OptionalCommand& table) {
  std::vector<std::string> commands;
  if (RUIsRegKeyReadable(HKEY_CURRENT_USER, table.key)) {
    char value[RU_MAX_PATH + 1];
    for (int n = 1; RUGetRegText(HKEY_CURRENT_USER, table.key, std::to_string(n).c_str(), value); ++n)
      commands.emplace_back(value);
  } else {
    commands.assign(table.stock.begin(), table.stock.end());
  }
  std::vector<std::string> lookedFor;
  for (const std::string& command : commands) {
    std::vector<std::string> args = platform::sys::SplitArguments(command);
    if (args.empty()) continue;
    const std::string program = platform::sys::FindProgram(args.front());
    if (program.empty()) {
      lookedFor.push_back(args.front());
      continue;
    }
    args.front() = program;
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const RHHostTable& host = RHGetHostTable();
    if (host.startProgram(host.context, argv.data(), nullptr)) {
      WHReport(kMsgNone, 0);
      return 1;
    }
    WHReport(kMsgCannotStart, kTypeShown, program.c_str());
    return 0;
  }
  WHReport(table.noneInstalled, kTypeShown, WHNoneInstalled(lookedFor).c_str());
  return 0;
}

}  // namespace

int WIZDesktopWizard() { return DesktopRequest(kDesktopWizard); }

int WIZSlideWizard() { return DesktopRequest(kSlideWizard); }

int WIZThisRealmsmith() { return WorldRequest(kRealmsmith, false); }

int WIZSetupControls() { return WorldRequest(kControls, true); }

int WIZThisSpacesmith(int flag) {
  return Send(kThisSpacesmith, [flag](const char* file) {
    CRoomProp record;
    record.RPInitialise();
    CRSector* room = flag ? nullptr : RoomWithId(WHSnap().selected.roomIndex);
    if (room)
      room->SEFillRecord(&record);
    else
      record.RPCopyFrom(&WHSnap().room);
    record.joinMode = 0;
    record.wzy = 2;
    WHCopyText(record.folder, "");
    record.menuBase = MenuBaseSet() ? 1 : 0;
    const bool written = FFSaveRoomProp(file, &record) == 1;
    record.RPTerminate();
    return written;
  });
}

int WIZNewSpacesmith() {
  // The wall list is a file of the engine's own naming: only that file is read back with the
  // answer. Without a wall to meet, no list goes with the request.
  char wallList[RU_MAX_PATH + 1] = "";
  CItemProp& selected = WHSnap().selected;
  if (RoomWithId(selected.roomIndex) && RSGetProcessTempName(wallList) && !WriteWallList(&selected, wallList))
    wallList[0] = '\0';  // the world deleted the empty list
  const std::string list = wallList;
  return Send(
      kNewSpacesmith,
      [&list](const char* file) {
        CRoomProp record;
        record.RPInitialise();
        const bool written = PrepareNewRoom(record, list) && FFSaveRoomProp(file, &record) == 1;
        record.RPTerminate();
        return written;
      },
      list);
}

int WIZGatherIcons(const char* folder, int roomId) {
  if (!folder) return 0;
  const std::string shown = folder;
  return Send(kGather, [&shown, roomId](const char* file) {
    CRoomProp record;
    record.RPInitialise();
    record.RPCopyFrom(&WHSnap().room);
    record.joinMode = 0;
    WHCopyText(record.folder, shown.c_str());
    record.roomIndex = roomId;
    const bool written = FFSaveRoomProp(file, &record) == 1;
    record.RPTerminate();
    return written;
  });
}

int WIZGlyphsmith(int kind) {
  const bool edit = kind == kKindEditItem || kind == 5;
  CItemProp& selected = WHSnap().selected;
  WHCopyText(selected.iconTypeFile, "");
  WHCopyText(selected.font, WHHelpers().titleTipFont);
  if (CRSector* room = RoomWithId(selected.roomIndex)) WHCopyText(selected.roomDimensions, room->zoneList);
  selected.menuBase = MenuBaseSet() ? 1 : 0;
  // A new item: the helper gets an empty request file and makes the record itself.
  const int result = Send(kind == 5 ? kFastpad : kGlyphsmith,
                          [edit, &selected](const char* file) { return !edit || FFSaveItemProp(file, &selected) == 1; });
  WHCopyText(selected.iconTypeFile, "");
  return result;
}

int WIZShapeWizard() {
  CItemProp& selected = WHSnap().selected;
  WHCopyText(selected.font, WHHelpers().titleTipFont);
  selected.menuBase = MenuBaseSet() ? 1 : 0;
  return Send(kShapeWizard, [&selected](const char* file) { return FFSaveItemProp(file, &selected) == 1; });
}

int WIZFileOpen(int kind) {
  if (kind == kKindOpenAnyFile) return PathRequest(kOpenAnyFile, Folder(RSGetProgramFilesDir) + "*.*");
  const std::string name = WorldFileName();
  return PathRequest(kOpenWorld, !name.empty() && WHIsNamedWorld(name.c_str()) ? name
                                                                                : Folder(RSGetWorldDir) + kNewWorldName);
}

namespace {

// Whether a save of the world takes it at a native path, by the rules the save follows there.
bool TakesTheWorld(const std::string& native) { return WHJudgeSavePlace(native) == WHSavePlace::kTakes; }

constexpr int kMostFreeNumber = 99;  // "<stem> 2.rwq" to "<stem> 99.rwq" are tried for a free name

// The world's file name in the user's documents folder where nothing stands at it yet and a save
// takes the world there: the name itself, else "<stem> 2.rwq", "<stem> 3.rwq" and on; "" where none
// does (or none fits the request's record). The box then opens on a name that takes the world as it
// is, with no question.
std::string FreeInDocuments(const std::string& fileName) {
  const std::size_t stem = fileName.size() - (sizeof kWorldEnding - 1);
  for (int n = 1; n <= kMostFreeNumber; ++n) {
    const std::string name =
        n == 1 ? fileName : fileName.substr(0, stem) + " " + std::to_string(n) + fileName.substr(stem);
    const std::string path = WHUserFile(ShellFolder::Documents, name.c_str());
    if (path.size() >= RK_TEXT) return "";
    if (platform::sys::KindOf(path) == platform::sys::PathKind::Missing && TakesTheWorld(platform::sys::NativePath(path)))
      return path;
  }
  return "";
}

// Save As offers the world's own file; a world without one is offered as a new world in the user's
// documents folder. A world of the install (the default world, which users cannot write and an
// upgrade replaces), one whose own file a save would not take (marked read-only, its folder deleted
// or replaced since the load, a folder that refuses new files, a file in its place that can be
// neither replaced nor kept beside it) or one whose path is longer than the request's record holds
// is offered in the documents folder under its own file name, or the first free name after it
// ("<stem> 2.rwq") that a save takes, or as a new world where none is: the box never starts on a
// file the save would refuse, nor on a name cut short.
std::string SaveAsOffer() {
  const std::string name = WorldFileName();
  const std::string newWorld = WHUserFile(ShellFolder::Documents, kNewWorldName);
  if (name.empty()) return newWorld;
  const std::string native = platform::sys::NativePath(name);
  if (name.size() < RK_TEXT && !WHIsInInstall(native) && TakesTheWorld(native)) return name;
  const std::string mine = FreeInDocuments(name.substr(name.find_last_of("/\\") + 1));
  return !mine.empty() ? mine : newWorld;
}

// The Save As box, which opens only where a file can take the world: for a world no file takes as
// it stands it could only refuse each file chosen. Its save's refusal is said instead, why and what
// to remove (message 86), in a notice as a refused save is, unless the caller tells it.
int SaveAsRequest(Told told) {
  const std::string refusal = WHWhyNoFileTakesTheWorld();
  if (refusal.empty()) return PathRequest(kSaveAs, SaveAsOffer(), told);
  WHReport(kMsgNotSaved, kTypeShown, refusal.c_str());
  if (told == Told::kAtOnce) RAPCheckError();
  return 0;
}

}  // namespace

int WIZFileSaveAs() { return SaveAsRequest(Told::kAtOnce); }

int WHRequestSaveAs() { return SaveAsRequest(Told::kByCaller); }

int WHAskAgainWhereToSave(const std::string& failure, const std::string& cause) {
  return PathRequest(kSaveAs, SaveAsOffer(), Told::kAtOnce, [&](CItemProp& record) {
    WHCopyText(record.title, failure.c_str());
    WHCopyText(record.command, cause.c_str());
  });
}

int WIZExportGroup() { return SelectedItemRequest(kExportGroup, WHUserFile(ShellFolder::Documents, "Group1.riq"), true); }

int WHRequestPlayBackFile() { return PathRequest(kPlayBack, WHUserFile(ShellFolder::Documents, kRecordingName)); }

int WHRequestRecordingFile() {
  return SelectedItemRequest(kRecording, WHUserFile(ShellFolder::Documents, kRecordingName), false);
}

int WHRequestFilmSettings(const WHFilmRequest& settings) {
  const std::string file =
      settings.file && *settings.file ? settings.file : WHUserFile(ShellFolder::Films, "FilmFootage.avi");
  return SelectedItemRequest(kFilm, file, false, [&settings](CItemProp& record) {
    record.shapeType = settings.frameLimit;
    record.wtp = settings.width;
    record.tileAcross = settings.height;
    record.forceReload = settings.tickInterval;
    record.worldDynamicLight = settings.sourceWidth;
    record.nsi = settings.sourceHeight;
    record.function = settings.framesPerFile;
    record.footprintDetail = settings.skip;
    record.runWhileAway = settings.last;
    record.decalOrLight = settings.dropCached;
    record.streamInterface = settings.background;
  });
}

int WIZLaunchProperties() { return StartOptionalCommand(kDisplaySettings); }

int WIZLaunchVolumeControl() { return StartOptionalCommand(kVolumeControl); }
