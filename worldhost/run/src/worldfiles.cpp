#include "worldhost/worldfiles.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "blockweights.h"
#include "contenthash.h"
#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/filetypes.h"
#include "corekit/footprint.h"
#include "corekit/savedrecord.h"
#include "corekit/sound.h"
#include "corekit/splash.h"
#include "corekit/statementtable.h"
#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "filechecks.h"
#include "folderpaths.h"
#include "keptsession.h"
#include "platform/sys/desktop.h"
#include "platform/sys/filefailure.h"
#include "platform/sys/knownversion.h"
#include "platform/sys/paths.h"
#include "platform/sys/readfile.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"
#include "recordkit/tagfile.h"
#include "recordkit/wholeworld.h"
#include "recordsin.h"
#include "report.h"
#include "saveplace.h"
#include "savestream.h"
#include "snapshots.h"
#include "statementread.h"
#include "texts.h"
#include "trustcover.h"
#include "viewkit/viewkit.h"
#include "wizrequests.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/location.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/recordrules.h"
#include "worldhost/sector.h"
#include "worldhost/trust.h"
#include "worldhost/world.h"
#include "worldnames.h"
#include "worldplace.h"
#include "worldread.h"

using namespace corekit::enginemsg;

namespace {

enum { kTypeShown = 2, kTypeFatal = 8 };
constexpr const char* kBlank = "_blank_";
constexpr const char* kSecondFigures = " lists the user or the Sidekin more than once; the first one stands.";
constexpr std::size_t kMostFigureTitle = 60;
const std::string kSaveEnding(corekit::kWorldSaveEnding);

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

bool Readable(const char* name) { return name && *name && RUIsFileReadable(name); }

std::string WorldName() { return WHWorldName(); }
void SetWorldName(const char* name) { WHSetWorldName(name); }

std::string LastElement(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The item blocks in a world file's bytes, counted as the load reads them: the bar's end for a world
// whose record does not say how many it holds (one written by another program).
int ItemBlocksIn(std::vector<char>& bytes) {
  int blocks = 0;
  recordkit::TagFileCallbacks counter;
  counter.context = &blocks;
  counter.item = [](void* context, CItemProp*) {
    ++*static_cast<int*>(context);
    return 1;
  };
  if (FilePtr file(WHOpenBytes(bytes), &std::fclose); file)
    recordkit::ReadTagFile(file.get(), nullptr, nullptr, nullptr, counter, FF_MODE_ALL);
  return blocks;
}

// The bytes of the file being loaded, while it is parsed.
std::vector<char>* g_loadingBytes = nullptr;

// A world record read by a load: the bar's end is the file's item count, also when the record
// does not say it (then, and only then, the blocks are counted).
int ReadWorldRecord(CWorldProp* record) {
  const int result = RAPWorldRecordRead(record);
  if (CRSplash* splash = WHState().splash; splash && record && record->itemCount < 1 && g_loadingBytes)
    if (const int blocks = ItemBlocksIn(*g_loadingBytes); blocks > 0) splash->SPSetMax(blocks);
  return result;
}

// The three records a read of every block fills, each initialised.
struct BlockRecords {
  CWorldProp world;
  CRoomProp room;
  CItemProp item;
  BlockRecords() {
    world.WPInitialise();
    room.RPInitialise();
    item.IPInitialise();
  }
};

// The rooms and items the read under way has taken, the file it reads and where its items go.
struct BlocksRead {
  const char* path = nullptr;
  FFItemCallback item = nullptr;
  int taken = 0;
  std::uint64_t bytes = 0;  // of its file and of every group file read within the same outer read
} g_blocksRead;

// Whether the read may take one more room or item; past the most a world holds, the read is
// refused with that cause.
bool TakeBlock() {
  const ELoadBound past = WHLoadBoundPassed({++g_blocksRead.taken, 0});
  if (past == ELoadBound::kNone) return true;
  WHSetInfoMessage(corekit::kErrWorldLoad, (std::string(g_blocksRead.path) + ": it holds " + WHLoadBoundText(past)).c_str());
  return false;
}

// The files of the reads under way, the outermost first.
std::vector<platform::sys::FileIdentity> g_filesRead;

// Whether the file may be read inside the reads under way: never a file one of them reads (a group
// file that names itself, or comes back to itself through others), nor past the deepest nesting of
// group files a world may hold. Refused with that cause.
bool MayReadWithin(const char* path, const platform::sys::FileIdentity& file) {
  std::string cause;
  if (std::find(g_filesRead.begin(), g_filesRead.end(), file) != g_filesRead.end())
    cause = "it names itself, directly or through other group files";
  else if (g_filesRead.size() >= corekit::kMostNestedReads)
    cause = "group files are nested in it more than " + std::to_string(corekit::kMostNestedReads) + " deep";
  else
    return true;
  WHSetInfoMessage(corekit::kErrWorldLoad, (std::string(path) + ": " + cause).c_str());
  return false;
}

// Whether the file's bytes may be read with those the reads under way have read: all of them
// together are held to the bound of one file. Refused with that cause.
bool MayTakeBytes(const char* path, std::uint64_t size) {
  if (g_blocksRead.bytes + size <= corekit::kMostWorldFileBytes) return true;
  const std::string cause = std::string(path) + ": the group files read with it hold more than " +
                            std::to_string(corekit::kMostWorldFileBytes >> 20) + " MiB between them";
  WHSetInfoMessage(corekit::kErrWorldLoad, cause.c_str());
  return false;
}

}  // namespace

const char* WHFileBeingRead() { return g_blocksRead.path; }

namespace {

int AddCountedRoom(CRoomProp* record) { return TakeBlock() ? RAPAddRoomFromRecord(record) : 2; }
int AddCountedItem(CItemProp* record) { return TakeBlock() ? g_blocksRead.item(record) : 2; }

// The load's callbacks in the reader's own form; the item callback is the one the read under way
// was given.
recordkit::TagFileCallbacks LoadCallbacks() {
  recordkit::TagFileCallbacks callbacks;
  callbacks.world = [](void*, CWorldProp* record) { return ReadWorldRecord(record); };
  callbacks.room = [](void*, CRoomProp* record) { return AddCountedRoom(record); };
  callbacks.item = [](void*, CItemProp* record) { return AddCountedItem(record); };
  return callbacks;
}

// Refuses the group file being read as damaged, with the file and the cause, told to the user
// (whichever way the file came in, nothing came of it); 2 for the reader.
int RefuseGroupFile(const std::string& cause) {
  WHReport(corekit::kErrWorldLoad, kTypeShown,
           (std::string(g_blocksRead.path) + ": the group file is damaged: " + cause).c_str());
  return 2;
}

// Whether a room of the world holds an item with the id; the user's and the Sidekin's ids always.
bool NamesAnItemHeld(const CItemProp& record, int itemId) {
  if (itemId == -1) return false;
  if (record.IPIsThisTheUser() || record.IPIsThisSidekin()) return true;
  for (CRSector* room = WHState().world ? WHState().world->WOFirstRoom() : nullptr; room; room = room->next)
    if (room->SEFindItem(itemId, nullptr)) return true;
  return false;
}

// Why an item record of a group file would change what the world holds, or "". The group files
// this system writes hold a group item and its members, ordinary items naming no item or room: a
// record that names one of the world's would replace it, remove it or join its group, and a wall,
// floor or ceiling panel would give its room the panel's picture, opening or sky.
std::string WhyRefused(const CItemProp& record) {
  const std::string its = std::string("its item record \"") + record.title + "\" ";
  const auto names = [&its](const std::string& what) { return its + "names " + what + " of the world"; };
  CRSector* room = nullptr;
  if (NamesAnItemHeld(record, record.itemIndex)) return names("item " + std::to_string(record.itemIndex));
  if (record.roomIndex != -1 && WHState().world && WHState().world->WOFindRoom(record.roomIndex, &room))
    return names("room " + std::to_string(record.roomIndex));
  if (record.groupIndex != kMemberOfGroupRead && NamesAnItemHeld(record, record.groupIndex))
    return names("item " + std::to_string(record.groupIndex)) + " as its group";
  if (record.IPIsThisArchitecture()) {
    constexpr const char* kPanels[] = {"wall panel", "floor", "ceiling"};
    return its + "is a room's " + kPanels[record.shapeType - 1];
  }
  // An item is an icon, or a shape when it names a shape file; the figures' kinds are the figures'.
  if (!record.shapeFile[0] && record.shapeType != IT_KIND_ICON && record.shapeType != IT_KIND_SHAPE)
    return its + "is of " + WHItemKindNamed(record) + ", which no item of a group file is";
  // And what no world file may hold either: judged here, before any of the file is placed.
  if (const std::string fault = WHItemRecordFault(record); !fault.empty()) return its + "is refused: " + fault;
  return "";
}

// The ids the records of the group file being judged gave themselves, with their titles.
using FileIds = std::map<int, std::string>;

// Judges a record of the group file; with ids (the whole-file judgement), also against the ids
// the file's records before it gave themselves, which are the world's once those are taken: a
// second item of one id, or a group named by its id, would be refused only then.
int JudgeGroupItem(const CItemProp* record, FileIds* ids = nullptr) {
  if (!record) return 2;
  if (const std::string why = WhyRefused(*record); !why.empty()) return RefuseGroupFile(why);
  if (!ids) return 1;
  const std::string its = std::string("its item record \"") + record->title + "\" ";
  const auto group = ids->find(record->groupIndex);
  if (group != ids->end() && record->groupIndex != kMemberOfGroupRead)
    return RefuseGroupFile(its + "names item " + std::to_string(group->first) +
                           " as its group, the id its item record \"" + group->second + "\" has");
  if (record->itemIndex == -1) return 1;
  const auto [earlier, first] = ids->emplace(record->itemIndex, record->title);
  if (first) return 1;
  return RefuseGroupFile("its item records \"" + earlier->second + "\" and \"" + record->title +
                         "\" both have the id " + std::to_string(record->itemIndex));
}

// A group file is read twice: its records judged all first, and taken only once the whole file
// was judged sound, so that a file refused anywhere has placed nothing.
enum class GroupPass { kJudge, kTake };

// A group file's callbacks: it adds a group and its members, never a world's record or a room.
// Ids the read itself gives out are judged again as the items are taken.
// ids: the judgement's record of the ids the file's records give themselves.
recordkit::TagFileCallbacks GroupCallbacks(GroupPass pass, FileIds* ids = nullptr) {
  recordkit::TagFileCallbacks callbacks;
  callbacks.world = [](void*, CWorldProp*) { return RefuseGroupFile("it holds a world block"); };
  callbacks.room = [](void*, CRoomProp*) { return RefuseGroupFile("it holds a room block"); };
  callbacks.context = ids;
  if (pass == GroupPass::kJudge)
    callbacks.item = [](void* ids, CItemProp* record) { return JudgeGroupItem(record, static_cast<FileIds*>(ids)); };
  else
    callbacks.item = [](void*, CItemProp* record) { return JudgeGroupItem(record) == 1 ? AddCountedItem(record) : 2; };
  return callbacks;
}

// What a read takes in: a world file (its world record, rooms and items; the read finished
// afterwards) or a group file (item records only).
enum class ReadKind { kWorld, kGroup };

// The bytes of the file at path, or of the file opened already as opened (a load's, through the
// world's folder), and which file they came from.
bool ReadFileBytes(const char* path, const WHWorldFileOpened* opened, std::vector<char>* bytes,
               platform::sys::FileIdentity* identity) {
  if (!opened || !opened->place.folder) return WHReadFileBytes(path, bytes, corekit::kMostWorldFileBytes, identity);
  struct stat st {};
  if (opened->fd < 0) {
    errno = opened->error;
    return false;
  }
  if (fstat(opened->fd, &st) != 0) return false;
  *identity = platform::sys::IdentityOf(st);
  return platform::sys::ReadOpenFile(opened->fd, bytes, corekit::kMostWorldFileBytes);
}

// Reads a world or group file through the tag-file reader; 1, or 0 with the reader's error as the
// pending message. The file is read once and parsed from memory, so that what the load parsed is
// what its record (its size and SHA-256, into parsed) describes, whatever happens to the file meanwhile. damage,
// when given, gets what the read passed over or missed; opened, the file opened already in its
// place, which the read takes its bytes from.
int ReadTagFile(const char* path, FFItemCallback itemCallback, ReadKind kind, corekit::SavedRecord* parsed = nullptr,
                recordkit::TagFileDamage* damage = nullptr, const WHWorldFileOpened* opened = nullptr) {
  std::vector<char> bytes;
  platform::sys::FileIdentity identity;
  errno = 0;
  FilePtr file(ReadFileBytes(path, opened, &bytes, &identity) ? WHOpenBytes(bytes) : nullptr, &std::fclose);
  if (!file) {
    WHSetInfoMessage(kMsgCannotOpen, WHFileFailure(path, errno ? errno : EIO).c_str());
    return 0;
  }
  if (!MayReadWithin(path, identity) || !MayTakeBytes(path, bytes.size())) return 0;
  // Paths the engine could hold only cut would name other files: the file is refused, not taken so.
  if (const std::string refusal = WHFolderPathsRefusal(path, bytes); !refusal.empty()) {
    const std::string named = std::string(path) + ": " + refusal;  // the cause comes whole, the path where it fits
    WHSetInfoMessage(corekit::kErrWorldLoad, (named.size() <= CTalvoInfo::kMostComment ? named : refusal).c_str());
    return 0;
  }
  if (parsed) *parsed = corekit::SavedRecordOf(bytes.data(), bytes.size());
  // A group file an item names is read inside the read of its world: the outer read goes on with
  // its own file and callback afterwards, and the rooms and items of both, and their bytes, count
  // towards one bound each. Once the outermost read ends nothing is counted, so the next read
  // counts from nothing.
  struct Loading {
    std::vector<char>* const outerBytes = g_loadingBytes;
    const BlocksRead outer = g_blocksRead;
    Loading(std::vector<char>* bytes, const char* path, FFItemCallback item, const platform::sys::FileIdentity& file) {
      g_loadingBytes = bytes;
      g_blocksRead = {path, item, outer.taken, outer.bytes + bytes->size()};
      g_filesRead.push_back(file);
    }
    ~Loading() {
      g_filesRead.pop_back();
      g_loadingBytes = outerBytes;
      const BlocksRead inner = g_blocksRead;
      g_blocksRead = g_filesRead.empty() ? BlocksRead{} : BlocksRead{outer.path, outer.item, inner.taken, inner.bytes};
    }
  } const loading(&bytes, path, itemCallback, identity);
  const WHFileCheckScope checks;  // the items' pictures are checked once a path
  const WHStatementReadScope statements;  // and their statement files read once, within one bound
  BlockRecords records;
  FFSetError(kMsgNone);
  const bool group = kind == ReadKind::kGroup;
  int result = 1;
  if (group) {
    // A group file is judged whole before any of it is taken: one read in part, or refused after
    // some of its items were placed, would have changed the world on its way.
    recordkit::TagFileDamage groupDamage;
    FileIds ids;
    result = recordkit::ReadTagFile(file.get(), &records.world, &records.room, &records.item,
                                    GroupCallbacks(GroupPass::kJudge, &ids), FF_MODE_ALL, &groupDamage);
    if (result == 1 && groupDamage.Damaged()) {
      RefuseGroupFile(recordkit::DamageCause(groupDamage));
      return 0;
    }
    std::rewind(file.get());
  }
  if (result == 1)
    result = recordkit::ReadTagFile(file.get(), &records.world, &records.room, &records.item,
                                    group ? GroupCallbacks(GroupPass::kTake) : LoadCallbacks(), FF_MODE_ALL, damage);
  if (!statements.Refusal().empty()) {
    WHSetInfoMessage(corekit::kErrWorldLoad, (std::string(path) + ": " + statements.Refusal()).c_str());
    if (WHState().world) WHState().world->WOClearReadBuild();
    return 0;
  }
  if (result == 1) {
    if (!group && WHState().world) WHState().world->WOClearReadBuild();
    return 1;
  }
  unsigned int id = kMsgNone;
  FFGetError(&id);
  if (id != kMsgNone) WHSetInfoMessage(id, path);
  if (WHState().world) WHState().world->WOClearReadBuild();
  return 0;
}

// Figures that the world file being loaded listed again: how many, the first one's title and the
// title of the record that stands as that figure.
struct SecondFigures {
  int count = 0;
  std::string first;
  std::string standing;
  std::string user, sidekin;  // the titles of the records the figures stand as
} g_secondFigures;

// The load's item callback: a figure listed a second time is left out, and said after the load,
// so that the rest of the world still loads.
int AddWorldItem(CItemProp* record) {
  std::string* figure = record->IPIsThisTheUser() ? &g_secondFigures.user
                        : record->IPIsThisSidekin() ? &g_secondFigures.sidekin
                                                    : nullptr;
  if (!WHIsSecondFigure(record)) {
    const int added = RAPAddItemCounted(record);
    if (figure && added == 1) *figure = record->title;
    // Weighed as it is read, while it is at hand: the load weighs no whole world afterwards.
    if (added == 1 && WHState().world) WHState().world->WOWeighAsRead();
    return added;
  }
  if (g_secondFigures.count++ == 0) {
    g_secondFigures.first = record->title;
    g_secondFigures.standing = figure ? *figure : "";
  }
  return 1;
}

// The notice names the world file, the record left out and the one standing in its place (a
// damaged id may have made any item a figure), so that the user knows what the world lost before
// saving it, and the copy of the file that the first save keeps. The titles take what room the
// comment has left.
void ReportSecondFigures(const char* path) {
  if (g_secondFigures.count == 0) return;
  const std::string kept = WHKeptCopyNotice(path);
  const auto said = [&](std::size_t mostTitle) {
    const auto quoted = [mostTitle](const std::string& title) { return "\"" + title.substr(0, mostTitle) + "\""; };
    std::string text = std::string(path) + kSecondFigures + " Left out: " + quoted(g_secondFigures.first);
    if (g_secondFigures.count > 1) text += " and " + std::to_string(g_secondFigures.count - 1) + " more";
    if (g_secondFigures.standing != g_secondFigures.first) text += "; standing: " + quoted(g_secondFigures.standing);
    return text + "." + (kept.empty() ? "" : " " + kept);
  };
  std::size_t mostTitle = kMostFigureTitle;
  while (mostTitle > 1 && said(mostTitle).size() > CTalvoInfo::kMostComment) --mostTitle;
  std::string text = said(mostTitle);
  // A path that leaves no room for the titles: the file and its kept copy come first, then what
  // the notice is about.
  const std::string keptSaid = kept.empty() ? "" : " " + kept;
  if (text.size() > CTalvoInfo::kMostComment) text = std::string(path) + kSecondFigures + keptSaid;
  if (text.size() > CTalvoInfo::kMostComment) text = std::string(path) + keptSaid;
  WHReport(kMsgBadItem, kTypeShown, text.c_str());
}

// Why a world file read whole is refused all the same, or "": a damaged one (lines of its records
// passed over, items fewer than its world block says it holds) or one without a room, like a file
// cut inside a block. A world loaded smaller would be saved smaller, over the file.
std::string NotWhole(const recordkit::TagFileDamage& damage) {
  if (damage.Damaged()) return "the file is damaged: " + recordkit::DamageCause(damage);
  if (damage.rooms == 0) return "it holds no room";
  return "";
}

bool ReadWhole(const char* path, const recordkit::TagFileDamage& damage) {
  const std::string cause = NotWhole(damage);
  if (cause.empty()) return true;
  WHSetInfoMessage(corekit::kErrWorldLoad, (std::string(path) + ": " + cause).c_str());
  return false;
}

// What a load says of a world past the bound as the bound weighs its file (`bytes`: as this program
// saves it, with room kept for what a running world changes), one another program wrote with its
// blocks shorter, and what a save of it says: by how much, and about how many of its items, of the
// bytes its items take on average, to remove before it can be saved. "" for a world within the
// bound.
std::string PastTheBound(const char* path, const CRWorld& world, std::uint64_t bytes) {
  if (bytes <= corekit::kMostWorldFileBytes) return "";
  std::uint64_t itemBytes = 0, items = 0;
  for (const CRSector* room = world.WOFirstRoom(); room; room = room->next) {
    itemBytes += room->heldCount.Bytes() - room->heldCount.OwnBytes();
    for (const CRItem* item = room->items; item; item = item->next) ++items;
  }
  const std::uint64_t over = bytes - corekit::kMostWorldFileBytes;
  const std::uint64_t each = items ? std::max<std::uint64_t>(1, itemBytes / items) : over;
  return std::string(path) + ": with the room a save keeps for what changes as the world runs, its file needs " +
         std::to_string(bytes) + " bytes, " + std::to_string(over) + " more than " +
         std::to_string(corekit::kMostWorldFileBytes >> 20) + " MiB: remove about " +
         std::to_string((over + each - 1) / each) + " of its " + std::to_string(items) + " items before saving it.";
}

// What a load reads: a world file brought in (a start, File > Open, a statement's LOAD), a wizard's
// answer for a new world (a room record read as a world, the figures added after it: it has no
// world record to stand first), or a copy this session wrote of its running world (for a change of
// display, an undo, the way back from a load or a room that failed).
enum class LoadOf { kWorldFile, kAnswerRoom, kOwnCopy };

// Loads a world file into the engine that RAPInit made.
int LoadWorldFile(const char* path, LoadOf of = LoadOf::kWorldFile) {
  const bool answerRoom = of == LoadOf::kAnswerRoom;
  CRWorld* world = WHState().world;
  if (!world) return 2;
  RAPCheckInstallation();
  RAPSeedSplash(LastElement(path).c_str(), 1);
  g_secondFigures = {};
  WHNoteParsedWorld("", "");
  corekit::SavedRecord parsed;
  recordkit::TagFileDamage damage;
  damage.worldFile = !answerRoom;
  // The read holds the file to the load's bounds itself: a room the engine builds walls for, or
  // the figures it adds, may take the world past them once it runs, never the load. What the
  // world's file takes is weighed whole once the world stands, not change by change.
  struct ReadingWhole {
    CRWorld* world;
    explicit ReadingWhole(CRWorld* w) : world(w) { world->WOSetReadingWhole(1); }
    ~ReadingWhole() { world->WOSetReadingWhole(0); }
  };
  std::optional<ReadingWhole> reading(world);
  // A world of the user's is read in its place, the folder held from here on: the session takes
  // its folder and who may read it from what this load read, never from a name looked up again.
  WHWorldFileOpened opened;
  WHOpenWorldFile(path, &opened);
  const int read = ReadTagFile(path, &AddWorldItem, ReadKind::kWorld, &parsed, &damage, &opened);
  if (!read || !ReadWhole(path, damage)) return 2;
  // Every member of its rooms read, what names no group of its room is in none.
  world->WOLeaveGroupsNamedNowhere();
  WHNoteParsedWorld(path, parsed.sha256);
  const WHWhoseFile whose = WHNoteWorldFileRead(path, opened, parsed);
  WHEngineState& state = WHState();
  if (state.display) {
    state.display->RDClearOldSectorIDs();
    state.display->RDClearNewSectorIDs();
    state.display->RDClearJoinSectorIDs();
  }
  CRSector* room = state.currentRoom;
  if (state.sound && room && room->backgroundSounds[0])
    state.sound->SOLoadBackgroundList(room->backgroundSounds, room->soundChance);
  int result = 2;
  if (world->WOStoreAllPositions()) {
    world->WOApplyMapView(0);
    world->WOMapViewToDriver();
    result = 1;
  }
  reading.reset();
  // Its bytes weighed as it came in: a door then weighs only what it brings. A copy of the running
  // world is the world that ran, past the bound as before or not: its load told it, naming its file,
  // and each save tells it again; the copy is a file the user never saw.
  const std::string past = of == LoadOf::kOwnCopy ? "" : PastTheBound(path, *world, world->WOBoundBytes());
  if (room && state.user)
    world->WOEnterRoomVisibility(room, &state.user->pose.position, &state.user->pose.front, 1);
  const CRDisplay* display = state.display;
  RAPSetActionMode(display && display->RDIsDesignMode() ? RAP_MODE_DRIVER_DESIGN_ON : RAP_MODE_DRIVER_DESIGN_OFF);
  // A screen saver saves nothing: whose the file is concerns no save of its.
  if (result == 1 && !whose.said.empty() && !state.screensaverMode) {
    // Shown at once: the notice of the figures below waits for the host.
    WHReport(whose.savesRefused ? kMsgOthersWorldRefused : kMsgAnotherUsersWorld, kTypeShown, whose.said.c_str());
    RAPCheckError();
  }
  // The world runs (its items may be removed), but nothing comes in and no save writes it until it
  // is within the bound; a screen saver saves nothing.
  if (result == 1 && !past.empty() && !state.screensaverMode) {
    WHReport(kMsgWorldPastItsBound, kTypeShown, past.c_str());
    RAPCheckError();
  }
  if (result == 1) ReportSecondFigures(path);
  return result;
}

// The folder a one-room world shows: a folder as it is, "_desktop_" the desktop folder; the other
// special names and a blank world show nothing.
std::string GatherFolderOf(const char* name) {
  if (strcasecmp(name, "_desktop_") == 0) return name;
  if (WHIsSpecialName(name)) return {};
  return name;
}

int LoadFolderWorld(const char* name) {
  if (!WHState().world) return 2;
  RAPSeedSplash(LastElement(name).c_str(), 1);
  CRoomProp record;
  record.RPInitialise();
  char media[RU_MAX_PATH + 1] = "";
  RSGetMediaDir(media);
  record.RPSeedProperties(media);
  WHCopyText(record.folder, GatherFolderOf(name).c_str());
  if (RAPAddRoomFromRecord(&record) != 1) return 2;
  if (RAPAddUser() != 1 || RAPAddSidekin() != 1) return 2;
  CRSector* room = WHState().currentRoom;
  if (room && room->gatherFolder[0] && !WIZGatherIcons(room->gatherFolder, room->id)) return 2;
  return 1;
}

// A world name: a folder world, or a readable world file; anything else 1001. Drive names have
// no folder here.
int LoadNamed(const std::string& name) {
  if (WHIsDriveName(name.c_str())) {
    WHSetInfoMessage(kMsgNotAWorld, name.c_str());
    return 2;
  }
  if (WHIsFolderWorld(name.c_str())) {
    if (strcasecmp(name.c_str(), kBlank) == 0) SetWorldName("");
    return LoadFolderWorld(name.c_str());
  }
  if (WHIsWorldFileName(name.c_str()) && Readable(name.c_str())) return LoadWorldFile(name.c_str());
  WHSetInfoMessage(kMsgNotAWorld, name.c_str());
  return 2;
}

// Why a load would refuse the running world's file, or "": more rooms and items (a block each)
// than a world may hold, more statement rows in its items or more bytes in the statement files it
// names, as the world counts them.
std::string LoadRefusalOfWorld(const CRWorld& world) {
  return WHWouldHoldText(WHLoadBoundPassed(world.heldCount.Held()), "it", "its");
}

// Why no save of the user's, under whatever name (path, as the refusal names it), takes the running
// world as it stands, or "": what a load would refuse of it, or its file past the bound as the
// bound weighs it, in the words and the figure its load told (PastTheBound). Only removing part of
// the world mends either.
std::string SaveRefusalOfWorld(const std::string& path, CRWorld& world) {
  if (const std::string refusal = LoadRefusalOfWorld(world); !refusal.empty()) return path + ": " + refusal;
  return PastTheBound(path.c_str(), world, world.WOBoundBytes());
}

// What a write of the world's file writes: the file a save writes, or the file as the bound weighs
// it, what a tick changes at its longest.
enum class Written { kAsSaved, kAsBound };

// Writes the world block, then each room's block with the blocks of its items. A file larger than
// a load reads stops the write, with tooLarge set.
bool WriteWorld(FILE* file, bool* tooLarge, Written written = Written::kAsSaved) {
  const auto fits = [file, tooLarge] {
    const long bytes = std::ftell(file);
    *tooLarge = bytes > 0 && static_cast<std::uint64_t>(bytes) > corekit::kMostWorldFileBytes;
    return !*tooLarge;
  };
  CRWorld* world = WHState().world;
  CWorldProp worldRecord;
  worldRecord.WPInitialise();
  WHWorldRecordAsSaved(*world, &worldRecord);
  if (written == Written::kAsBound) WHWorldRecordAtItsLongest(&worldRecord);
  if (!FFWriteWorldProp(file, &worldRecord)) return false;
  for (CRSector* room = world->WOFirstRoom(); room; room = room->next) {
    CRoomProp roomRecord;
    roomRecord.RPInitialise();
    WHRoomRecordAsSaved(*world, *room, &roomRecord);
    if (!FFWriteRoomProp(file, &roomRecord) || !fits()) return false;
    for (CRItem* item = room->items; item; item = item->next) {
      CItemProp itemRecord;
      itemRecord.IPInitialise();
      item->ITFillRecord(&itemRecord);
      if (written == Written::kAsBound && item->ITIsTheUser()) WHUserRecordAtItsLongest(&itemRecord);
      if (!FFWriteItemProp(file, &itemRecord) || !fits()) return false;
    }
  }
  return true;
}

// A reload of the running world's own state keeps its trust, and what that trust covered: the
// statements loaded again are checked against it.
void KeepTrust(int trusted) {
  WHState().worldTrusted = trusted;
  WHRecheckStatementTrust();
}

// The pending comment with the world's own name where it names the temporary file that a reload
// of the running world saved it to: that file is nothing the user knows of.
std::string CommentAsTheWorld(const std::string& temp, const std::string& world) {
  std::string comment;
  if (const CTalvoInfo* info = WHState().info) {
    char text[4096] = "";
    if (info->RIGetComment(text)) comment = text;
  }
  const std::string shown = world.empty() ? "the world" : world;
  for (std::size_t at = comment.find(temp); at != std::string::npos; at = comment.find(temp, at + shown.size()))
    comment.replace(at, temp.size(), shown);
  return comment;
}

// The statement files the running world names, read as a load of its save reads them, within one
// bound of rows and bytes: each item's own (the user's, the figure's) and, for the user, the world's
// [UEF]. Why that load would refuse them as they are on disk now (grown since the world weighed
// them), or "". *read takes what was read, for the load of the save to take as it was read.
std::string WeighStatementsNow(CRWorld& world, WHStatementReadScope::FilesRead* read) {
  const WHStatementReadScope weighing;
  for (CRSector* room = world.WOFirstRoom(); room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next) {
      if (item->statementFile[0]) WHReadStatements(item->statementFile);
      if (item->ITIsTheUser() && world.userStatementFile[0]) WHReadStatements(world.userStatementFile);
    }
  *read = weighing.Read();
  return weighing.Refusal();
}

// Loads the running world's own save into the engine that RAPInit made, with the statement files
// as they were weighed before the world closed: none is opened again, so none that grew meanwhile
// can have the load refuse the world.
int LoadOwnSave(const char* save, WHStatementReadScope::FilesRead weighed) {
  const WHStatementReadScope asWeighed(std::move(weighed));
  return LoadWorldFile(save, LoadOf::kOwnCopy);
}

// A reload of the running world that did not load it whole: what it loaded never runs (its next
// save would write that part over the world's file), and the failure ends the run. The save it
// loaded from holds the session's world: it is kept for the user, and the message says where first.
void EndUnloadedReload(const std::string& temp, const std::string& world) {
  const unsigned int message = WHGetInfoMessage();
  const std::string cause = CommentAsTheWorld(temp, world);
  const WHKeptSession kept = WHKeepSession(temp, world);
  if (!kept.path.empty()) unlink(temp.c_str());
  const std::string text = WHKeptSessionText(kept, temp, world) + (cause.empty() ? "" : " " + cause);
  RAPTerminate();
  WHReport(message == kMsgNone ? static_cast<unsigned int>(corekit::kErrWorldLoad) : message, kTypeFatal,
           text.c_str());
}

}  // namespace

int RAPLoadWorld() {
  WHSetInfoType(kTypeFatal);
  int result = 2;
  const std::string name = WorldName();
  std::string desktop;
  if (!name.empty()) {
    result = LoadNamed(name);
  } else if (RSGetUserDesktop(&desktop) && !desktop.empty()) {
    if (WHIsFolderWorld(desktop.c_str()) || (WHIsWorldFileName(desktop.c_str()) && Readable(desktop.c_str()))) {
      SetWorldName(desktop.c_str());
      result = LoadNamed(desktop);
    } else {
      std::error_code ignored;
      const bool there = std::filesystem::exists(platform::sys::NativePath(desktop), ignored);
      WHSetInfoMessage(there ? kMsgDefaultUnreadable : kMsgStartWorldMissing, desktop.c_str());
    }
  } else {
    char path[RU_MAX_PATH + 1] = "";
    if (!RSGetDefaultWorld(path)) {
      WHSetInfoMessage(kMsgNoWorldsFolder, "");
    } else if (Readable(path)) {
      SetWorldName(path);
      result = LoadWorldFile(path);
    } else {
      WHSetInfoMessage(kMsgDefaultUnreadable, path);
    }
  }
  // Every item added resets the info type: a read that fails after some were added (a file cut
  // short) still ends as a failed load does, fatal and with its error-log entry.
  if (result != 1) WHKeepPendingFailure(kTypeFatal);
  if (result == 1) RAPDecideWorldTrust(WorldName().c_str());
  if (result == 1 && WHState().currentRoom) WHRefreshSnapshots();
  return result;
}

namespace {

// The bytes of the file open as fd, as the reading hashed them (what it left read through fd), where
// it still has the version known.
std::optional<corekit::SavedRecord> BytesAsKnown(int fd, const platform::sys::KnownVersion& known,
                                                 corekit::SavedRecordReading& reading) {
  std::optional<corekit::SavedRecord> bytes = reading.Whole(fd, corekit::kMostWorldFileBytes);
  platform::sys::FileVersion now;
  if (!bytes || !platform::sys::VersionOfOpenFile(fd, &now) || !platform::sys::UnwrittenSince(now, known.version))
    return std::nullopt;
  return bytes;
}

// What a load would refuse in the world file read from the stream: the first record refused, named
// with its cause, or the file's own fault; "" for a file the load takes.
std::string RefusalOf(FILE* stream) {
  // Read in large pieces: it is judged line by line and needs no copy of its own (a file past the
  // bound fails the read, as it fails the load).
  constexpr size_t kReadPiece = size_t{1} << 20;
  std::vector<char> piece(kReadPiece);
  FilePtr file(stream, &std::fclose);
  if (!file) return "it: the file cannot be read back";
  std::setvbuf(file.get(), piece.data(), _IOFBF, piece.size());
  // The first record refused, named with its cause; the read stops there.
  struct Judged {
    std::string fault;
  } judged;
  recordkit::TagFileCallbacks callbacks;
  callbacks.context = &judged;
  callbacks.world = [](void*, CWorldProp*) { return 1; };
  callbacks.room = [](void* context, CRoomProp* record) {
    std::string& fault = static_cast<Judged*>(context)->fault;
    if (const std::string cause = WHRoomRecordFault(*record); !cause.empty()) fault = WHRoomNamed(*record) + ": " + cause;
    return fault.empty() ? 1 : 0;
  };
  callbacks.item = [](void* context, CItemProp* record) {
    std::string& fault = static_cast<Judged*>(context)->fault;
    if (const std::string cause = WHItemRecordFault(*record); !cause.empty()) fault = WHItemNamed(*record) + ": " + cause;
    return fault.empty() ? 1 : 0;
  };
  BlockRecords records;
  recordkit::TagFileDamage damage;
  damage.worldFile = true;
  const int read = recordkit::ReadTagFile(file.get(), &records.world, &records.room, &records.item, callbacks, FF_MODE_ALL, &damage);
  if (!judged.fault.empty()) return judged.fault;
  if (read != 1) return "it: the file cannot be read back whole";
  if (const std::string cause = NotWhole(damage); !cause.empty()) return "it: " + cause;
  return "";
}

// Writes the running world over the file; session: a save of the user's world, which the
// session's knowledge of its place decides, and which keeps what it must (the engine's own files
// keep nothing). saved: the save's plan, for the picture beside the world.
int SaveWorldFile(const char* name, bool session, WHWorldSave* saved = nullptr) {
  WHEngineState& state = WHState();
  if (!state.world || !state.currentRoom || !name || !*name) return 2;
  // The folder the name leads to, held from here on, and who the new file lets at it (the file
  // the session found there, when it loaded or saved that name); a world marked read-only, named
  // through another user's link, or whose folder is gone or re-pointed since, is not replaced.
  const std::string native = platform::sys::NativePath(name);
  WHWorldSave save = WHPlanWorldSave(native, session);
  const platform::sys::SaveTarget& plan = save.plan;
  const std::string& target = plan.file;
  if (!plan.Allowed()) {
    WHSetInfoMessage(kMsgNotSaved, plan.Reason().c_str());
    return 2;
  }
  if (!plan.place.folder) {
    WHSetInfoMessage(kMsgNotSaved, WHFileFailure(target, plan.error).c_str());
    return 2;
  }
  const platform::sys::HeldFolder& folder = *plan.place.folder;
  const std::string& leaf = plan.place.leaf;
  // No file that the next load would refuse takes the old one's place; nor does the user's save
  // write a world past the bound, which keeps room for what a running world changes, as every door
  // does: its load said it cannot be saved until part of it is removed, and why.
  if (const std::string refusal =
          session ? SaveRefusalOfWorld(target, *state.world) : LoadRefusalOfWorld(*state.world);
      !refusal.empty()) {
    WHSetInfoMessage(kMsgNotSaved, (session ? refusal : target + ": " + refusal).c_str());
    return 2;
  }
  // A new file of our own beside the target, under a name nobody can take in advance
  // ("<name>.XXXXXX.wsv"), with the world's grant before its first byte; what interrupted saves
  // left beside it goes (at "<name>.wsv", earlier versions' name, a whole world file they left).
  std::string temp;
  const int fd = platform::sys::OpenSaveTemp(folder, leaf, kSaveEnding, plan, &temp, recordkit::HoldsWholeWorld);
  WHSaveStream file(fd);
  const auto dropTemp = [&] { platform::sys::DropNewFile(folder, temp, file.Fd()); };
  if (!file.File()) {
    const int error = errno;
    if (fd >= 0) {
      dropTemp();
      close(fd);
    }
    // The user hears of the world file they saved, or of its folder where that takes no new file.
    WHSetInfoMessage(kMsgNotSaved, platform::sys::NewFileFailure(target, error).c_str());
    return 2;
  }
  errno = 0;
  bool tooLarge = false;
  const bool written =
      WriteWorld(file.File(), &tooLarge) && std::fflush(file.File()) == 0 && fsync(fd) == 0;
  if (tooLarge) {
    dropTemp();
    const std::string cause = "it would be larger than " + std::to_string(corekit::kMostWorldFileBytes >> 20) + " MiB";
    WHSetInfoMessage(kMsgNotSaved, (target + ": " + cause).c_str());
    return 2;
  }
  if (!written) {
    // The world file the user saved, with the system's word on what went wrong (a full disk, a
    // file too large); the half-written ".wsv" goes.
    const int error = errno ? errno : EIO;
    dropTemp();
    WHSetInfoMessage(kMsgNotSaved, WHFileFailure(target, error).c_str());
    return 2;
  }
  // Written whole: from here on the save holds its file read-only, so that no descriptor of its own
  // may write it, and the lease on it as it is put tells of anyone else's writes.
  file.HoldReadOnly();
  const int held = file.Fd();
  // The file as written, known before it has its name: what is written into it later is not the
  // save's.
  platform::sys::KnownVersion asWritten;
  if (!platform::sys::SealOwnFile(held, &asWritten)) {
    const int error = errno;
    dropTemp();
    WHSetInfoMessage(kMsgNotSaved, WHFileFailure(target, error).c_str());
    return 2;
  }
  // A file the next load would refuse never takes the old one's place: what was written is read
  // back through the save's own descriptor of it, as the load reads it, and judged by the load's rules;
  // the user's world is hashed in that same read (the engine's own files need no record).
  corekit::SavedRecordReading reading(session ? corekit::SavedRecordReading::Keep::kBytes
                                             : corekit::SavedRecordReading::Keep::kNo);
  platform::sys::ReadPiece hashed;
  if (session)
    hashed = [&reading](std::uint64_t at, const char* piece, std::size_t size) { reading.Take(at, piece, size); };
  if (const std::string refusal =
          RefusalOf(platform::sys::StreamFromStart(held, corekit::kMostWorldFileBytes, std::move(hashed)));
      !refusal.empty()) {
    dropTemp();
    WHSetInfoMessage(kMsgNotSaved, (target + ": its next load would refuse " + refusal).c_str());
    return 2;
  }
  // Its bytes as the version known holds them, by which the session still knows the file where the
  // file system stamps it anew as it is put in place.
  const std::optional<corekit::SavedRecord> bytes =
      session ? BytesAsKnown(held, asWritten, reading) : std::nullopt;
  // What a load could not read whole survives the save: the file is kept before it is replaced,
  // once the new one is written whole (a save that fails keeps nothing, and needs nothing kept).
  WHKeepBeforeSave(save);
  // The old file is replaced in one step, never deleted first, and only where it is the world's
  // own; renamed while still open, so that its lock tells another save that this ".wsv" is no
  // leftover. Afterwards the name must hold the file written.
  const platform::sys::PutResult put =
      platform::sys::PutInPlace(folder, temp, leaf, held, save.replaces, platform::sys::AtName::kKeepAside, save.keptBeside);
  if (!put.put) {
    platform::sys::DropUnputFile(folder, temp, held, put);
    std::string cause = WHFoundFileCause(save, put);
    if (cause.empty()) cause = WHFileFailure(target, put.error ? put.error : EIO);
    WHSetInfoMessage(kMsgNotSaved, cause.c_str());
    return 2;
  }
  platform::sys::SyncFolder(folder);
  WHNoteSaveReplaced(native, save, held, reading.Kept(), bytes, put);
  file.Close();
  if (saved) *saved = std::move(save);
  return 1;
}

}  // namespace

namespace {

std::uint64_t WorldBytes(Written written) {
  WHByteCounter counter;
  bool pastTheBound = false;
  if (WHState().world && counter.File()) WriteWorld(counter.File(), &pastTheBound, written);
  return counter.Bytes();
}

}  // namespace

std::uint64_t WHWrittenWorldBytes() { return WorldBytes(Written::kAsSaved); }

std::uint64_t WHBoundWorldBytes() { return WorldBytes(Written::kAsBound); }

std::string WHWorldFileRefusal(const char* path) {
  return RefusalOf(path ? platform::sys::OpenRegularFile(path, corekit::kMostWorldFileBytes) : nullptr);
}

int RAPSaveWorld(const char* name) { return SaveWorldFile(name, true); }

int WHSaveWorldAside(const char* file) { return SaveWorldFile(file, false); }

namespace {

// The view as a BMP, in a private file of this process's own that the driver writes: its bytes,
// or "" with why into *why.
bool CaptureView(CRWorld& world, std::vector<char>* bytes, std::string* why) {
  char temp[RU_MAX_PATH + 1] = "";
  if (!RSGetProcessTempName(temp)) {
    *why = "no temporary file could be made for it";
    return false;
  }
  errno = 0;
  const bool captured = world.WOSaveImage(temp, 1) && platform::sys::ReadRegularFile(temp, bytes, platform::sys::kAnySize);
  const int error = errno;
  unlink(temp);
  if (!captured) *why = error ? std::strerror(error) : "the view could not be captured";
  return captured;
}

// The picture of the world saved, beside it in the world's folder held: made as a new file with
// the world's grant (what killed saves left of one going first) and renamed into place over
// nothing or the picture this program wrote there alone, a picture of the user's there kept beside
// it first. False, with why, when it was not written.
bool SaveWorldPicture(CRWorld& world, const WHWorldSave& save, std::string* why) {
  const platform::sys::HeldFolder& folder = *save.plan.place.folder;
  const std::string leaf = WHPictureName(save.plan.place.leaf);
  const std::string image = WHPictureName(save.plan.file);
  WHPictureThere there = WHJudgePicture(save);
  if (*why = there.stays; !why->empty()) return false;
  std::vector<char> bytes;
  if (!CaptureView(world, &bytes, why)) {
    *why = image + ": " + *why;
    return false;
  }
  std::string temp;
  const int fd = platform::sys::OpenReplacementTemp(folder, leaf, save.plan, &temp);
  if (fd < 0) {
    *why = WHFileFailure(image, errno);
    return false;
  }
  bool ok = true;
  for (std::size_t at = 0; ok && at < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + at, bytes.size() - at);
    ok = n > 0 || (n < 0 && errno == EINTR);
    if (n > 0) at += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  // Written whole, it is held read-only from here on, as the world's file is.
  int held = fd;
  if (const int readOnly = ok ? platform::sys::ReadOnlyHold(fd) : -1; readOnly >= 0) {
    close(fd);
    held = readOnly;
  }
  // A picture of the user's at the name is kept before the world's replaces it, or left as it is;
  // a save that wrote no picture keeps nothing.
  std::string notKept;
  const bool keptOrNone = !ok || WHKeepPicture(save, there, &notKept);
  platform::sys::PutResult put;
  if (ok && keptOrNone)
    put = platform::sys::PutInPlace(folder, temp, leaf, held, there.goes, platform::sys::AtName::kLeaveAlone,
                                    there.keptBeside);
  if (put.put) {
    platform::sys::SyncFolder(folder);
    WHNotePictureWritten(save, held, bytes);
  } else {
    const int error = errno;
    platform::sys::DropUnputFile(folder, temp, held, put);
    // Where a file that stood at the picture's name, or came there as the picture was put, is now
    // is said as well.
    const std::string cause = keptOrNone ? WHPictureFoundFileCause(image, there, put) : notKept;
    *why = cause.empty() ? WHFileFailure(image, put.error ? put.error : error ? error : EIO) : cause;
  }
  close(held);
  return put.put;
}

}  // namespace

int RAPSaveWorldWithImage(const char* name) {
  // The world's put and its picture's wait for their turns as one save does, 5 s at most in all.
  const platform::sys::SaveTurnWindow turns;
  WHWorldSave saved;
  if (SaveWorldFile(name, true, &saved) != 1) return 2;
  CRWorld* world = WHState().world;
  if (!world) return 2;
  // The world's save is its file: the world is saved, whatever becomes of its picture.
  world->WOSetChanged(0);
  std::string why;
  if (!SaveWorldPicture(*world, saved, &why)) {
    // Told at once, as the file kept before a save is: the world itself was saved.
    WHReport(kMsgPictureNotWritten, kTypeShown, why.c_str());
    RAPCheckError();
  }
  return 1;
}

int RAPReLoadWorld() {
  const std::string name = WorldName();
  int result = 2;
  if (WHState().world && WHIsNamedWorld(name.c_str()) && WHIsWorldFileName(name.c_str())) {
    // The running world's file is loaded as File > Open loads a file, through a save of the world:
    // a file that cannot be loaded now (written over with garbage or half a world, gone) is said,
    // and the world that ran runs on, unsaved changes and all. The user asked for the reload: a
    // world that now launches is asked about as at its first load.
    bool loaded = false;
    WHReloadThroughTemp(name.c_str(), 0, &loaded, 1);
    result = loaded ? 1 : 2;
    if (WHState().currentRoom) WHRefreshSnapshots();
  } else {
    RAPTerminate();  // 2 only tells that no world ran
    if (RAPInit() != 1) return 2;
    result = RAPLoadWorld();
  }
  RAPSendBPPMesg(1);
  return result;
}

int RAPFileSave(int* out) {
  if (out) *out = -1;
  const std::string name = WorldName();
  if (WHIsNamedWorld(name.c_str()) && WHIsWorldFileName(name.c_str())) {
    const int result = RAPSaveWorldWithImage(name.c_str());
    if (out) *out = result == 1 ? 1 : 0;
    return result;
  }
  // Any other world is saved under a name the Save As helper asks for; none is asked for a world no
  // file takes, whose refusal is left for the caller to tell, as a named world's save leaves it.
  if (const std::string refusal = WHWhyNoFileTakesTheWorld(); !refusal.empty()) {
    WHSetInfoMessage(kMsgNotSaved, refusal.c_str());
    if (out) *out = 0;
    return 2;
  }
  const bool started = WIZFileSaveAs() == 1;
  if (out) *out = started ? 2 : 0;
  return started ? 1 : 2;
}

int RAPFileMakeDefault() {
  const std::string name = WorldName();
  // Without a world name nothing can become the desktop world: a failure, not a silent success.
  if (name.empty()) {
    WHSetInfoMessage(kMsgNotAWorld);
    return 2;
  }
  return RSSetUserDesktop(name.c_str()) ? 1 : 2;
}

int RAPIsCurrentWorldNamed() { return WHIsNamedWorld(WorldName().c_str()) ? 1 : 0; }

namespace {

using Refusal = platform::sys::SaveTarget::Refusal;

// What refuses a save of the named world into its own file, as the session knows its place.
Refusal OwnFileRefusal() {
  const std::string name = WorldName();
  if (!WHIsNamedWorld(name.c_str()) || !WHIsWorldFileName(name.c_str())) return Refusal::kNone;
  return WHPlanWorldSave(platform::sys::NativePath(name), true).plan.refusal;
}

}  // namespace

int RAPWorldFileRefusesSaves() {
  switch (OwnFileRefusal()) {
    case Refusal::kReadOnly:
    case Refusal::kKeptToOwners:
    case Refusal::kOtherFolder:
    case Refusal::kFolderDeleted:
    case Refusal::kFolderMoved: return 1;
    default: return 0;
  }
}

std::string WHWhyNoFileTakesTheWorld() {
  CRWorld* world = WHState().world;
  if (!world) return "";
  const std::string name = WorldName();
  const bool file = WHIsNamedWorld(name.c_str()) && WHIsWorldFileName(name.c_str());
  return SaveRefusalOfWorld(file ? name : "the world", *world);
}

int RAPWorldFitsNoFile() { return WHWhyNoFileTakesTheWorld().empty() ? 0 : 1; }

int RAPWorldFileBeyondMending() {
  const std::string name = WorldName();
  if (!WHIsNamedWorld(name.c_str()) || !WHIsWorldFileName(name.c_str())) return 0;
  return WHJudgeSavePlace(platform::sys::NativePath(name)) == WHSavePlace::kNever ? 1 : 0;
}

int RAPIsDefaultWorldActive() {
  // A world without a name (a new one) is nobody's desktop world, whatever an empty setting says.
  const std::string name = WorldName();
  std::string desktop;
  return !name.empty() && RSGetUserDesktop(&desktop) && name == desktop ? 1 : 0;
}

int RAPReadGroupFile(const char* file) {
  if (!file) return 2;
  // A group comes in whole or not at all: what a read that failed had added goes again.
  const uint64_t since = CRItem::ITNextSerial();
  if (ReadTagFile(file, &RAPAddItemFromRecord, ReadKind::kGroup)) return 1;
  WHDeleteItemsMadeSince(since);
  return 2;
}

int RAPReloadThroughTemp(const char* file, int withFigures) {
  bool loaded = false;
  return WHReloadThroughTemp(file, withFigures, &loaded);
}

int WHReadIntoWorld(const char* path) { return path && ReadTagFile(path, &RAPAddItemCounted, ReadKind::kWorld) ? 1 : 0; }

int WHLoadOwnCopy(const char* path) { return LoadWorldFile(path, LoadOf::kOwnCopy); }

int WHReloadThroughTemp(const char* file, int withFigures, bool* loaded, int mayAsk) {
  *loaded = false;
  WHSetInfoType(kTypeFatal);
  const std::string previous = WorldName();
  // A failure before the world closes leaves it running: said, not fatal.
  const auto runsOn = [] {
    if (WHState().world) WHShowPendingFailure();
    return 2;
  };
  if (!Readable(file)) {
    WHSetInfoMessage(kMsgFileUnreadable, file ? file : "");
    return runsOn();
  }
  char temp[RU_MAX_PATH + 1] = "";
  if (!RSGetProcessTempName(temp)) {
    WHSetInfoMessage(kMsgNoTempName, "");
    return runsOn();
  }
  // The name was made as an empty file of this process's own folder; the save makes its own
  // beside it and renames it over.
  if (WHSaveWorldAside(temp) != 1) {
    unlink(temp);
    return runsOn();
  }
  const std::string given = file;
  const bool undo = RUFileHasEnding(file, ".rud");
  // A room with figures added is a new world from a wizard's answer: it has no name until the user
  // saves it, never that of the answer file, which goes once the answer was applied.
  if (withFigures)
    SetWorldName("");
  else if (!undo)
    SetWorldName(given.c_str());
  // The way back is the save: its load takes the statement files as the world names them now.
  WHStatementReadScope::FilesRead weighed;
  if (CRWorld* world = WHState().world) WeighStatementsNow(*world, &weighed);
  const int trusted = WHState().worldTrusted;
  int result = 2;
  if (RAPTerminate() && RAPInit() == 1) {
    const LoadOf of = withFigures ? LoadOf::kAnswerRoom : undo ? LoadOf::kOwnCopy : LoadOf::kWorldFile;
    if (LoadWorldFile(given.c_str(), of) == 1 && (!withFigures || RAPAddFigures() == 1)) {
      WHState().world->WOApplyMapView(0);
      WHState().world->WOMapViewToDriver();
      // Reloads run from the host's timer: no question here, only what is known already. An
      // undo file is the running world's own state and keeps its trust.
      if (undo)
        KeepTrust(trusted);
      else
        RAPDecideWorldTrust(given.c_str(), mayAsk);
      result = 1;
      *loaded = true;
    } else {
      WHShowPendingFailure();
      RAPTerminate();
      if (RAPInit() == 1) {
        WHSetInfoType(kTypeFatal);
        WHSetInfoMessage(kMsgNone);
        if (LoadOwnSave(temp, std::move(weighed)) == 1) {
          KeepTrust(trusted);
          SetWorldName(previous.c_str());
          WHSetInfoType(0);
          result = 1;
        }
      }
    }
  }
  if (result != 1) {
    // Neither world runs: the save holds the session's, and is the user's now.
    SetWorldName(previous.c_str());
    EndUnloadedReload(temp, previous);
    return 2;
  }
  unlink(temp);
  return result;
}

int WHReloadThroughOwnSave() {
  const std::string name = WorldName();
  // The world closes only for a save that loads: statement files grown on disk since the world
  // weighed them would have the load refuse it, and the session's changes would be lost with it.
  WHStatementReadScope::FilesRead weighed;
  if (CRWorld* world = WHState().world)
    if (const std::string refusal = WeighStatementsNow(*world, &weighed); !refusal.empty()) {
      WHReport(corekit::kErrWorldLoad, kTypeShown, ((name.empty() ? "the world" : name) + ": " + refusal).c_str());
      return 0;
    }
  char temp[RU_MAX_PATH + 1] = "";
  // The name was made as an empty file of this process's own folder; the save makes its own
  // beside it and renames it over.
  if (!RSGetProcessTempName(temp)) {
    WHReport(kMsgNotSaved, kTypeShown, "");
    return 0;
  }
  if (WHSaveWorldAside(temp) != 1) {
    unlink(temp);
    WHReport(kMsgNotSaved, kTypeShown, CommentAsTheWorld(temp, name).c_str());  // with the save's own cause
    return 0;
  }
  const int trusted = WHState().worldTrusted;
  if (RAPTerminate() && RAPInit() == 1 && LoadOwnSave(temp, std::move(weighed)) == 1) {
    KeepTrust(trusted);
    unlink(temp);
    return 1;
  }
  EndUnloadedReload(temp, name);
  return 2;
}
