// CRItem: defaults, parts, statements, selection, groups and the small accessors.
#include "worldhost/item.h"

#include <atomic>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "blockweights.h"
#include "corekit/commandfifo.h"
#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/filetypes.h"
#include "corekit/footprint.h"
#include "corekit/genlist.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/recordedinput.h"
#include "corekit/statementnorm.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "itemhold.h"
#include "engine.h"
#include "statementread.h"
#include "trustcover.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "texts.h"
#include "viewkit/viewkit.h"
#include "worldhost/surfaces.h"
#include "worldhost/world.h"

namespace {

// Used both ways from the item: the footprint gets 1.4 as its top clearance and -1.4 as its bottom
// one.
constexpr float kClearance = 1.4f;
constexpr float kUserStepLength = 0.3f;
constexpr const char* kUserName = " You, The User ";
constexpr const char* kSidekinName = " Sidekin ";
constexpr const char* kUserStatements = "usertst.rvc";

constexpr tagItemPose kDefaultPose = {{0.0f, 1.4f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f}};
constexpr tagItemFace kDefaultFace = {0, 0xD0D0D0, 0.0f, 60.0f, -1, 1,  0, 0,     -1,    0, -1, -1, 0,
                                      -1, 0.0f,    0,    0.0f, 1.0f, 1.0f, 0, 0, 1, -1.0f, -1.0f, 0};
constexpr tagItemMap kDefaultMap = {0, 0, 0, 0.0f, 0.0f, 0.0f, 1, 0, -1};

bool SamePose(const tagItemPose& a, const tagItemPose& b) {
  auto same = [](const D3DVECTOR& u, const D3DVECTOR& v) {
    return u.x == v.x && u.y == v.y && u.z == v.z;
  };
  return same(a.position, b.position) && same(a.front, b.front) && same(a.up, b.up);
}

// Serials start at 1, which leaves 0 for a WHItemHold that holds nothing. They are not reused, so
// a new item at the address of a deleted one can be told apart.
std::atomic<uint64_t> g_nextSerial{1};

uint64_t NextSerial() { return g_nextSerial++; }

template <typename T>
std::unique_ptr<T> Make() {
  // Gives null instead of throwing when memory runs out, so callers must test the result.
  return std::unique_ptr<T>(new (std::nothrow) T);
}

}  // namespace

// The count keeps this address as the owner to weigh, and is marked as waiting to be weighed from
// the start.
CRItem::CRItem() : serial(NextSerial()) { heldCount.WeighWith(&WHWeighItemBlock, this); }

// Reads the next serial without using it up. Items made after the call have this serial or a
// higher one.
uint64_t CRItem::ITNextSerial() { return g_nextSerial.load(); }

CRItem::~CRItem() {
  ITTerminate();
  WHItemHold::ListsChanged();
}

// ------------------------------------------------------------------------------------ life cycle

int CRItem::ITInitialise(int parentFrame) {
  // -1 stands for no index: such an item is neither the user (0) nor the Sidekin (1), and
  // ITIsChild answers 0 for it.
  index = roomIndex = groupParentIndex = -1;
  name[0] = target[0] = workingFolder[0] = command[0] = fileType[0] = '\0';
  pose = kDefaultPose;
  zoom = walkingZoom = mapZoom = 1.1f;
  pictureFile[0] = '\0';
  WHCopyText(iconIndex, "1");
  statementFile[0] = collisionSound[0] = selectSound[0] = openSound[0] = deleteSound[0] = '\0';
  kind = IT_KIND_ICON;
  function = -1;
  wtp = -1;
  collisionMode = IT_COLLISION_OUTLINE;
  alwaysActive = 1;
  tileAcross = 1;
  size = 1.0f;
  wse = 0;
  wsh[0] = '\0';
  face = kDefaultFace;
  worldDynamicLight = -1;
  nsi = 0;
  zoneList[0] = '\0';
  shown = 1;
  map = kDefaultMap;
  motionDirection = {0.0f, 0.0f, 1.0f};
  stepLength = kUserStepLength;
  committedPose = homePose = kDefaultPose;
  committedClearance = {};
  panelSize = {1.0f, 1.0f, 0.0f};
  parentFrameId = parentFrame;
  frameId = meshId = -1;
  next = nullptr;
  groupParent = nullptr;
  shapeFile[0] = selectedShape[0] = currentShape[0] = '\0';
  selected = isGroup = 0;
  moved = arranged = newContact = contactState = 0;
  glideSpeed = 0.0f;
  return 1;
}

// Builds the footprint and the three queues anew, dropping the old ones first. On 0 the parts made
// so far stay, and the missing ones are null.
int CRItem::ITCreateParts() {
  footprint.reset();
  inputQueue.reset();
  outputQueue.reset();
  heldQueue.reset();
  footprint = Make<CRFootPrint>();
  if (!footprint) return 0;
  footprint->FPInitialise();
  footprint->FPSetClearance(kClearance, -kClearance);
  // Taken from the new footprint, so that committing the unchanged pose later is seen as no
  // change.
  committedClearance = ClearanceNow();
  for (auto* queue : {&inputQueue, &outputQueue, &heldQueue}) {
    *queue = Make<CRFIFO>();
    if (!*queue) return 0;
    (*queue)->FIInitialise();
  }
  return 1;
}

int CRItem::ITTerminate() {
  footprint.reset();
  // The statements go before the queues, because the table was given plain pointers to the input
  // and output queues.
  statements.reset();
  inputQueue.reset();
  outputQueue.reset();
  heldQueue.reset();
  shapeGenerator.reset();
  meshBuilder.reset();
  inputRecorder.reset();
  ITDeleteChildList();
  return 1;
}

// Answers 0 when there is no parent frame or no frame of its own. Otherwise the frame id is
// forgotten whatever the driver answers, so a second call does nothing.
int CRItem::ITRemoveFrame(int parentFrame) {
  if (parentFrame == -1 || frameId == -1) return 0;
  WHDriver().VVDeleteMeshBuilder(meshId);
  const int result = WHDriver().VVDeleteChildFrame(parentFrame, frameId);
  frameId = -1;
  return result;
}

// ------------------------------------------------------------------------ the user and the Sidekin

std::string WHUserFigureStatementFile() {
  char media[RU_MAX_PATH + 1];
  if (!RSGetMediaDir(media)) return "";
  std::string path = media;
  // A separator is added only where the folder lacks one, so "media" and "media/" both give
  // "media/usertst.rvc".
  if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
  return path + kUserStatements;
}

int CRItem::ITSetToTheUser(const char* shapePath) {
  ITWrittenChanged();
  // ITIsTheUser looks at this index alone. It must be 0 before the statement file is weighed
  // below, or the item would be weighed by the file it names and not as the user's figure.
  index = 0;
  kind = IT_KIND_USER;
  collisionMode = IT_COLLISION_OUTLINE;
  stepLength = kUserStepLength;
  ITSetSize(1.0f);
  WHCopyText(name, kUserName);
  WHCopyText(currentShape, shapePath);
  const std::string path = WHUserFigureStatementFile();
  // The name, kind and shape are already set when this answers 0; the statement file keeps its
  // earlier value.
  if (path.empty()) return 0;
  // A path that is too long or unreadable leaves the item with no statement file, and the call
  // still answers 1.
  if (path.size() <= RU_MAX_PATH && RUIsFileReadable(path.c_str()))
    WHCopyText(statementFile, path.c_str());
  else
    statementFile[0] = '\0';
  ITWeighStatementFile();
  return 1;
}

int CRItem::ITSetToSidekin(const char* shapePath) {
  ITWrittenChanged();
  index = 1;
  kind = IT_KIND_SIDEKIN;
  WHCopyText(name, kSidekinName);
  WHCopyText(currentShape, shapePath);
  return 1;
}

// ------------------------------------------------------------------------------------ statements

namespace {

// The table goes together with its origin and hash, so that these do not go on describing a table
// that was dropped.
void DropStatements(CRItem& item) {
  item.statements.reset();
  item.statementsFrom.clear();
  item.statementsSha256.clear();
  item.statementsTrusted = 1;
}

// The statements read from path become the item's; 0 when there are none to take.
int TakeStatements(CRItem& item, WHStatementFile read, const char* path) {
  if (!read.table) return 0;
  item.statements = std::move(read.table);
  // The table is new and has not heard of the item's size. Later changes reach it through
  // ITSetSize.
  item.statements->DESetItemScaleFactor(item.size);
  // A table that cannot be joined to both queues is not kept: the item is then left without
  // statements.
  if (!item.ITAttachStatementQueues()) {
    item.statements.reset();
    return 0;
  }
  item.statementsFrom = path;
  item.statementsSha256 = std::move(read.sha256);
  WHCheckLoadedStatements(&item);
  return 1;
}

}  // namespace

int CRItem::ITLoadStatements(const char* path) {
  // Dropped before the read, so a file that cannot be read leaves the item with no statements
  // rather than the old ones.
  DropStatements(*this);
  return TakeStatements(*this, WHReadStatements(path), path);
}

int CRItem::ITAttachStatementQueues() {
  // The tests run from left to right, so no queue is attached unless the table and both queues
  // exist. The item goes on owning the queues.
  return statements && inputQueue && outputQueue &&
                 statements->DEAttachInputFIFO(inputQueue.get()) &&
                 statements->DEAttachOutputFIFO(outputQueue.get())
             ? 1
             : 0;
}

// Takes ownership in any case: when the queues cannot be attached the table is destroyed here and
// the answer is 0. The item's earlier statements are gone by then too.
int CRItem::ITAdoptStatements(std::unique_ptr<CRDecide> handed, const std::string& from, const std::string& sha256) {
  statements = std::move(handed);
  if (!statements) return 0;
  statements->DESetItemScaleFactor(size);
  if (ITAttachStatementQueues()) {
    // Without an origin they came with the item's record: parsed from the file the record names.
    statementsFrom = from.empty() ? std::string(statementFile) : from;
    statementsSha256 = sha256;
    WHCheckLoadedStatements(this);
    return 1;
  }
  statements.reset();
  return 0;
}

int CRItem::ITReplaceStatements(const char* path) {
  if (statements) {
    // The item leaves the run list while it still has its old statements; only then are they
    // dropped.
    if (CRWorld* world = WHState().world) world->WORunListRemove(this);
    statements.reset();
  }
  DropStatements(*this);
  WHCopyText(statementFile, path);
  ITWrittenChanged();
  // Expanded in place, so the item keeps the full path, and keeps it even when the read below
  // fails.
  ITExpandPathTokensFor(statementFile);
  WHStatementFile read = WHReadStatements(statementFile);
  // The read weighed the file as it read it: it is not looked at again.
  if (ITIsTheUser())
    ITWeighStatementFile();
  else
    heldCount.SetStatementFile(read.weight);
  return TakeStatements(*this, std::move(read), statementFile);
}

void CRItem::ITWeighStatementFile() {
  if (!ITIsTheUser()) {
    heldCount.SetStatementFile(WHWeighStatementFile(statementFile));
    return;
  }
  // The user counts as a load of its save makes it: with the figure's own statements, whatever it
  // runs now (the world's [UEF] counts with the world, a film's counts nowhere: no save writes it).
  const tagStatementsWeighed figure = WHWeighStatements(WHUserFigureStatementFile().c_str());
  heldCount.SetStatementFile(figure.file);
  // The user's rows are set here because CRItemStatements leaves them alone when the user's table
  // changes.
  heldCount.SetRows(figure.rows);
}

int CRItem::ITSetSize(float newSize) {
  size = newSize;
  ITWrittenChanged();
  if (statements) statements->DESetItemScaleFactor(newSize);
  return 1;
}

// ------------------------------------------------------------------------------------- selection

int CRItem::ITSelect(int flag) {
  // Pushed while the item still counts as selected, and only when there are statements and a queue
  // to take it. Deselecting an item that is not selected sends nothing.
  if (selected && !flag && statements && inputQueue)
    inputQueue->FIPushFIFOCommand(IT_EVENT_DESELECT, -1.0f);
  bool changed = false;
  // [SEL] is written as its number: the block keeps its length while the number keeps one digit.
  const auto oneDigit = [](int value) { return value >= 0 && value <= 9; };
  // Going from 0 to 1 reports nothing, while 0 to 10 or 1 to -1 does, as the written number
  // changes its length.
  if (!oneDigit(selected) || !oneDigit(flag)) ITWrittenChanged();
  if (selected && !flag) {
    selected = 0;
    // The frame is rebuilt only when the shape really differs. The path is copied directly and not
    // through ITSetCurrentShape, so kind stays as it was.
    if (shapeFile[0] && std::strcmp(shapeFile, currentShape) != 0) {
      WHCopyText(currentShape, shapeFile);
      changed = true;
    }
  } else if (!selected && flag) {
    // The flag is kept as given, not reduced to 1. Selecting an item again with another number
    // keeps the first number.
    selected = flag;
    if (selectedShape[0] && std::strcmp(selectedShape, currentShape) != 0) {
      WHCopyText(currentShape, selectedShape);
      changed = true;
    }
  }
  return changed ? ITBuildFrame() : 1;
}

int CRItem::ITIsSelected() { return selected != 0 ? 1 : 0; }

// ---------------------------------------------------------------------------------------- shapes

int CRItem::ITSetCurrentShape(const char* path) {
  WHCopyText(currentShape, path);
  // Any item but the user and the Sidekin becomes a shape or an icon here, even one that was a
  // wall, floor or ceiling.
  if (!ITIsTheUser() && !ITIsSidekin()) kind = currentShape[0] ? IT_KIND_SHAPE : IT_KIND_ICON;
  ITWrittenChanged();
  return 1;
}

int CRItem::ITGetCurrentShape(char* out) {
  // Without a shape the caller's buffer is left untouched, so the answer must be tested before
  // reading it.
  if (!currentShape[0]) return 0;
  return WHCopyOut(out, IT_LONGTEXT, currentShape);
}

// ---------------------------------------------------------------------------------------- groups

int CRItem::ITSetGroupParent(CRItem* parent) {
  groupParent = parent;
  // A copy of the index at this moment: it does not follow when the parent's index changes later.
  groupParentIndex = parent ? parent->index : -1;
  ITWrittenChanged();
  return 1;
}

int CRItem::ITGetGroupParent(CRItem** out) {
  if (!groupParent) return 0;
  *out = groupParent;
  return 1;
}

int CRItem::ITGetGroupParentIndex(int* out) {
  if (groupParentIndex == -1) return 0;
  *out = groupParentIndex;
  return 1;
}

// ----------------------------------------------------------------------------------------- poses

int CRItem::ITSaveHomePose() {
  // Taken from the committed pose, so a move that is not committed yet does not become home.
  homePose = committedPose;
  return 1;
}

// Compares the numbers exactly, with no tolerance: a pose turned away and back may differ by
// rounding and no longer count as home.
int CRItem::ITIsAtHomePose() { return SamePose(committedPose, homePose) ? 1 : 0; }

// -------------------------------------------------------------------------------------- versions

int CRItem::ITUpgradeTiling(int fileVersion) {
  constexpr int kVerticalTilingVersion = 424;
  // Older files carry one tile number, which then serves the vertical direction too: a file of
  // version 423 with 3 across gets 3 in tlv, while one of version 424 keeps what it read.
  if (fileVersion < kVerticalTilingVersion) face.tlv = tileAcross;
  ITWrittenChanged();
  return 1;
}

// ------------------------------------------------------------------------------------- accessors

int CRItem::ITIsTheUser() { return index == 0 ? 1 : 0; }
int CRItem::ITIsSidekin() { return index == 1 ? 1 : 0; }
// Relies on the kinds from wall to ceiling standing next to each other in the enumeration, with
// nothing else between them.
int CRItem::ITIsArchitecture() { return kind >= IT_KIND_WALL && kind <= IT_KIND_CEILING ? 1 : 0; }
int CRItem::ITIsWall() { return kind == IT_KIND_WALL ? 1 : 0; }
int CRItem::ITIsFloor() { return kind == IT_KIND_FLOOR ? 1 : 0; }
int CRItem::ITIsCeiling() { return kind == IT_KIND_CEILING ? 1 : 0; }
int CRItem::ITHasCurrentShape() { return currentShape[0] ? 1 : 0; }

int CRItem::ITSetFunction(int value) {
  function = value;
  ITWrittenChanged();
  return function;
}

int CRItem::ITIsFixed() { return function == IT_FUNCTION_FIXED ? 1 : 0; }
int CRItem::ITIsAlwaysShown() { return function == IT_FUNCTION_ALWAYS_SHOWN ? 1 : 0; }

int CRItem::ITHasNothingToLaunch() {
  // A target is enough by itself. Without one, the file type must be known and have an executable;
  // a missing type list counts as nothing to launch.
  if (target[0]) return 0;
  if (!fileType[0]) return 1;
  CRFileTypeList* types = WHState().fileTypes;
  CRFileType* type = nullptr;
  char program[RU_MAX_PATH + 1];
  if (!types || !types->FLFindFileType(fileType, &type) || !type) return 1;
  return type->FTGetExecutable(program) ? 0 : 1;
}

int CRItem::ITHasFrame() { return frameId != -1 ? 1 : 0; }

int CRItem::ITSetGroupFlag(int flag) {
  isGroup = flag;
  ITWrittenChanged();
  return isGroup;
}

int CRItem::ITIsGroup() { return isGroup; }
int CRItem::ITIsChild() { return groupParentIndex != -1 ? 1 : 0; }

int CRItem::ITSetArranged(int flag) {
  arranged = flag;
  return arranged;
}

int CRItem::ITIsArranged() { return arranged; }
int CRItem::ITIsAlwaysActive() { return alwaysActive != 0 ? 1 : 0; }

int CRItem::ITSetAlwaysActive(int flag) {
  alwaysActive = flag;
  return alwaysActive;
}

int CRItem::ITHasNoCollision() { return collisionMode == IT_COLLISION_NONE ? 1 : 0; }
int CRItem::ITIsOutlineCollision() { return collisionMode == IT_COLLISION_OUTLINE ? 1 : 0; }
int CRItem::ITIsFaceCollision() { return collisionMode == IT_COLLISION_FACES ? 1 : 0; }

int CRItem::ITSetMoved(int flag) {
  moved = flag;
  return moved;
}

int CRItem::ITHasMoved() { return moved; }

int CRItem::ITSetGlideSpeed(float speed) {
  glideSpeed = speed;
  return 1;
}

float CRItem::ITGetGlideSpeed() { return glideSpeed; }

int CRItem::ITSetContact(int state) {
  // Worked out from the old state, so it must come before contactState is overwritten. A rise
  // counts as new contact (0 to 1, 0 to 2, 1 to 2); staying the same or falling, as from 2 to 1,
  // does not.
  newContact = (contactState == 0 && (state == 1 || state == 2)) || (contactState == 1 && state == 2)
                   ? 1
                   : 0;
  contactState = state;
  return 1;
}

int CRItem::ITIsNewContact() { return newContact; }

// ----------------------------------------------------------------------------------------- frame


int CRItem::ITCheckIntegrity(char* message, FILE* log) {
  // The caller's message buffer must have at least this size, as it is the limit given to each
  // copy.
  constexpr std::size_t kMessage = RU_MAX_PATH + 1;
  if (!log) {
    WHCopyOut(message, kMessage, "ERROR: No file pointer: DeskCheck.txt.");
    return 0;
  }
  // Writing the name also shows whether the log takes output at all, before anything is checked.
  if (std::fprintf(log, "  Item: [%s]\n", name) < 0) {
    WHCopyOut(message, kMessage, "ERROR: Cannot write to logfile: DeskCheck.txt.");
    return 0;
  }
  // An item without a footprint cannot collide or be placed: it fails, and says so.
  if (!footprint) {
    std::fputs("ERROR: Item has no FootPrint.\n", log);
    WHCopyOut(message, kMessage, "ERROR: Item has no FootPrint.");
    return 0;
  }
  const int result = footprint->FPIsUncorrupted();
  if (!result) {
    std::fputs("ERROR: FootPrint is corrupted.\n", log);
    WHCopyOut(message, kMessage, "ERROR: FootPrint is corrupted.");
  }
  if (!shapeGenerator) return result;
  if (!shapeGenerator->RVCheckIntegrity(message, log)) {
    std::fputs("ERROR: Extruder is corrupted.\n", log);
    WHCopyOut(message, kMessage, "ERROR: Extruder is corrupted.");
    return 0;
  }
  return 1;
}

