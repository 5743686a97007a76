// CRSector: running the room's items. Each item's statements (or, without statements, the item
// itself) turn the commands waiting in its input queue into commands of its output queue, which
// the room executes here: moves and turns, sounds, new statements or shapes, world loads, rooms
// entered, fog and light changes, and what the world does for statements (launching, editing,
// markers). Input, statements, collisions and helper programs all speak the same command codes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "corekit/commandfifo.h"
#include "corekit/contentbounds.h"
#include "corekit/sound.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "corekit/vectormath.h"
#include "corekit/vgen.h"
#include "blockweights.h"
#include "commands.h"
#include "engine.h"
#include "film.h"
#include "itemhold.h"
#include "report.h"
#include "texts.h"
#include "trustcover.h"
#include "viewkit/viewkit.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/trust.h"
#include "worldhost/world.h"

namespace {

constexpr const char* kUserName = " You, The User ";
constexpr float kGlideFloor = 0.03f;  // below this speed a glide stops
constexpr float kPi = std::numbers::pi_v<float>;
constexpr std::int64_t kWhite = 0xFFFFFF;  // a colour: a byte each of red, green and blue

bool EndsWith(const char* text, std::string_view ending) {
  const std::string_view t(text);
  if (t.size() < ending.size()) return false;
  for (std::size_t i = 0; i < ending.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(t[t.size() - ending.size() + i])) != ending[i]) return false;
  return true;
}

bool IsStraightMove(int command) {
  switch (command) {
    case CMD_FORWARD: case CMD_BACKWARD: case CMD_UP: case CMD_DOWN: case CMD_SHIFTLEFT: case CMD_SHIFTRIGHT:
      return true;
    default:
      return false;
  }
}

bool IsTurn(int command) {
  switch (command) {
    case CMD_TURNLEFT: case CMD_TURNRIGHT: case CMD_LOOKUP: case CMD_LOOKDOWN:
    case CMD_TURNUP: case CMD_TURNDOWN: case CMD_ROLLLEFT: case CMD_ROLLRIGHT:
      return true;
    default:
      return false;
  }
}

bool FollowsFloorTurning(int motionMode) { return motionMode == 0 || motionMode == 2; }

D3DVECTOR Scaled(const D3DVECTOR& v, float f) { return {v.x * f, v.y * f, v.z * f}; }

// Statements may start, open, print, end the program or load another world only in a trusted
// world, and only statements its trust covers; a refusal is reported and the world runs on. A
// command a group handed down to its member is the group's as much as the member's: it needs the
// trust of both. A command queued from bytes the trust did not vouch for keeps that mark, whatever
// trust the item's statements have by the time it runs (a REPLACE may have loaded covered ones). A
// screen saver runs while the user is away: there nothing starts, opens, prints or ends the
// program, trusted or not (loading a world stays with the trust).
bool MayLaunch(const CRItem* item, int flags, bool loadsWorld = false) {
  const CRItem* group = (flags & CMD_FLAG_FROM_GROUP) ? item->groupParent : nullptr;
  const bool covered = item->statementsTrusted && (!group || group->statementsTrusted) && !(flags & FIFO_UNVOUCHED);
  if (WHState().worldTrusted && covered && (loadsWorld || !WHState().screensaverMode)) return true;
  WHReport(WH_MSG_UNTRUSTED_COMMAND, 2, "");  // the message says why: no other failure's comment
  return false;
}

// Whether the rows all the world's items hold (each its own copy, the figures' too) are within the
// bound a load keeps: a REPLACE at run time must not take a world past what no load lets in. The
// world keeps the count as its items' statements change, so this costs nothing of the world's size.
// An item's statements with the file they came from, held aside while a REPLACE is weighed: a
// REPLACE that would take the world past what a load reads is refused, and the item runs on with
// what it had (the save writes its old statement file, which the world counted).
struct HeldAside {
  CRItem* item;
  std::string file = item->statementFile;
  std::string from = item->statementsFrom;
  std::string sha256 = item->statementsSha256;
  int32_t trusted = item->statementsTrusted;
  std::unique_ptr<CRDecide> statements = TakeStatements(item);

  static std::unique_ptr<CRDecide> TakeStatements(CRItem* item) {
    if (item->statements)
      if (CRWorld* world = WHState().world) world->WORunListRemove(item);
    return std::move(item->statements);
  }

  void PutBack() {
    WHCopyText(item->statementFile, file.c_str());
    item->ITWrittenChanged();
    item->ITWeighStatementFile();
    item->statements = std::move(statements);
    item->statementsFrom = from;
    item->statementsSha256 = sha256;
    item->statementsTrusted = trusted;
  }
};

// The file and the cause of a refused REPLACE are said.
void SayReplaceRefused(ELoadBound past, const char* file) {
  const std::string cause = std::string(file) + ": " + WHWouldHoldText(past);
  WHReport(past == ELoadBound::kRows ? WH_MSG_STATEMENT_ROWS_REFUSED : corekit::enginemsg::kMsgWorldFull, 2,
           cause.c_str());
}

// An edit a queue asks for, as statements and recordings may tick after tick: once the world is
// full, that is said once, not at each asking.
template <typename Edit>
int AskedAgain(CRWorld& world, Edit edit) {
  world.WOSetAskingAgain(1);
  const int result = edit();
  world.WOSetAskingAgain(0);
  return result;
}

// The fog and light changes of a FOG text: "colour[,start[,clip[,light2]]]" with field 2 also
// the first light's colour; "+n" and "-n" change the fog colour by n; an empty text turns fog off.
void ApplyFogText(const char* text) {
  CRWorld* world = WHState().world;
  if (!world) return;
  CRFog& fog = world->fog;
  fog.FGSetFogEnabled(text[0] ? 1 : 0);
  char field[RU_MAX_PATH + 1] = "";
  auto has = [&](int index) { return RUCutString(text, ',', index, field) && field[0]; };
  std::int64_t colour = 0;
  if (has(0)) {
    const char sign = field[0];
    int value = 0;
    RUSafeATOI(sign == '+' || sign == '-' ? field + 1 : field, &value);
    uint32_t current = 0;
    fog.FGGetFogColor(&current);
    // Reckoned wide enough for any sum, then held to the colours there are: past white stays
    // white, below black stays black.
    colour = sign == '+' ? std::int64_t{current} + value : sign == '-' ? std::int64_t{current} - value : value;
    colour = std::clamp<std::int64_t>(colour, 0, kWhite);
  }
  const bool hasStart = has(1);
  if (hasStart) {
    fog.FGSetFogStartDistance(static_cast<float>(std::atof(field)));
    if (has(2)) fog.FGSetClipDistanceWithFog(static_cast<float>(std::atof(field)));
  }
  fog.FGSetFogColor(static_cast<uint32_t>(colour));
  fog.FGSetBackgroundColor(static_cast<uint32_t>(colour));
  if (has(2)) {
    int light = 0;
    RUSafeATOI(field, &light);
    world->mainLight.LHSetLightColor(static_cast<uint32_t>(light));
  }
  if (has(3)) {
    int light = 0;
    RUSafeATOI(field, &light);
    world->secondLight.LHSetLightColor(static_cast<uint32_t>(light));
  }
  // What a FOG text changes the world's file weighs at its longest already: nothing to weigh again.
  WHDriver().VVSetAmbience(&world->mainLight, &world->secondLight, &fog, 0);
}

}  // namespace

int CRSector::SESetPassValid(int flag) {
  passValid = flag;
  return 1;
}

int CRSector::SESetTerminalSpeed(float speed) {
  terminalSpeed = speed;
  SEWrittenChanged();
  return 1;
}

int CRSector::SESetSpeedFactor(float factor) {
  speedFactor = factor;
  SEWrittenChanged();
  return 1;
}

// ----------------------------------------------------------------------------------- the pass

int CRSector::SERunItems(CRItem* item, int force) {
  passValid = 1;
  const bool single = item != nullptr;
  // What a command may take away (the item, its successor, its group, a member) is held, not
  // pointed at: an item that is gone runs no further command, and a successor that left the room
  // ends the pass.
  for (WHItemHold held(this, single ? item : items); CRItem* current = held.Get();) {
    const WHItemHold successor(this, current->next);
    current->ITSetMoved(0);
    if (SERunStatementsOf(single, current, force) && held.Live()) {
      while (passValid && current->outputQueue) {
        int command = 0, flags = 0;
        float magnitude = 0.0f;
        D3DVECTOR vector{};
        char text[RU_MAX_PATH + 1] = "";
        if (!current->outputQueue->FIPopFIFOCommand(&command, &magnitude, &vector, text, &flags)) break;
        SERouteNamedEvent(command, text);
        CRItem* reference = (flags & CMD_FLAG_FROM_GROUP) && current->groupParent ? current->groupParent : current;
        SESetMotion(command, magnitude, &vector, current, reference);
        SEExecute(current, command, magnitude, text, flags);
        if (!held.Live()) break;  // cut or deleted
        // An item that only commands move commits every accepted step; statements keep theirs. A
        // step the world's file cannot take is not accepted: the item goes back, unless the step
        // took it to another room.
        if (passValid && !SEHasStatements(current) && !current->ITCommitPose() && held.Get())
          current->ITRevertToCommitted(floorFootprint.get());
      }
    }
    if (single || !passValid) break;
    held = successor;
  }
  return 1;
}

int CRSector::SERunStatementsOf(int single, CRItem* item, int force) {
  if (!item) return 0;
  if (force) return SEClockItem(item);
  if (item->ITIsGroup()) {
    if (single || !SERunsOutside(item)) SERunGroup(item);
    return 0;
  }
  if (item->ITIsChild()) return 0;
  if (!single && item->ITRunsWhileAway()) return 0;
  return SEClockItem(item);
}

int CRSector::SEClockItem(CRItem* item) {
  if (!item || !item->shown) return 0;
  CRWorld* world = WHState().world;
  int result = 0;
  const bool passThrough = !item->statements || (world && world->WOIsActionMode(RAP_MODE_COMPOSE)) ||
                           RAPIsOXELPaused();
  if (passThrough) {
    if (item->outputQueue && item->inputQueue) result = item->outputQueue->FIUpdateFIFOFrom(item->inputQueue.get());
  } else {
    // What the statements queue carries the trust they have as they queue it.
    item->statements->DESetVouched(WHState().worldTrusted && item->statementsTrusted ? 1 : 0);
    result = item->statements->DEClock();
    WHCheckPlayedRecordings(item);
  }
  if (item->ITIsGroup() && world) world->WOCopyToChildren(item, CMD_FLAG_FOR_CHILDREN, CMD_FLAG_FROM_GROUP, 1);
  return result;
}

int CRSector::SERunGroup(CRItem* group) {
  if (!group) return 0;
  const WHItemHold held(this, group);
  SERunItems(group, 1);
  if (!held.Live()) return 1;
  // The members as they are once the group ran, each held: a member's run may take any of them,
  // or the group, away. (What the members' runs ask of the group walks its list again.)
  std::vector<WHItemHold> members;
  CRItem* child = nullptr;
  for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child))
    members.emplace_back(group, child);
  for (const WHItemHold& member : members) {
    if (!passValid) break;
    if (CRItem* m = member.Get()) SERunItems(m, 1);
  }
  return 1;
}

// -------------------------------------------------------------------------- routing by name

int CRSector::SERouteNamedEvent(int command, const char* text) {
  switch (command) {
    case 20: case 21: case 22: case 23: case 24: case 26: case 45: case 46: case 48: case 80:
      break;
    default:
      return 0;
  }
  if (!text || !text[0]) return 0;
  if (std::strcmp(text, kUserName) == 0) {
    CRItem* user = WHState().user;
    return user && user->inputQueue ? user->inputQueue->FIPushFIFOCommand(command, -1.0f) : 0;
  }
  return SENotifyItemsByName(command, text);
}

int CRSector::SENotifyItemsByName(int command, const char* itemName) {
  for (CRItem* item = items; item; item = item->next) {
    if (item->ITIsArchitecture() || std::strcmp(item->name, itemName) != 0) continue;
    if (!item->inputQueue) return 0;
    item->inputQueue->FIPushFIFOCommand(command, -1.0f);
  }
  return 1;
}

// ---------------------------------------------------------------------------------- motion

int CRSector::SESetMotion(int command, float magnitude, const D3DVECTOR* vector, CRItem* item,
                          CRItem* reference) {
  if (!item || !reference) return 0;
  float sx = 1.0f, sy = 1.0f;
  if (reference->shapeGenerator) reference->shapeGenerator->RVGetSeedPlaneScale(&sx, &sy);
  const float m = std::max(sx, sy);
  const float across = m > 0.0f ? sx / m : 1.0f, along = m > 0.0f ? sy / m : 1.0f;
  const float size = reference->size;
  const tagItemPose& r = reference->pose;
  auto turnedFront = [&](float angle) {
    D3DVECTOR out{};
    RUVectorRotate(&out, &r.front, &r.up, angle);
    return out;
  };
  switch (command) {
    case CMD_FORWARD: item->motionDirection = r.front; item->stepLength = magnitude * size; break;
    case CMD_BACKWARD: item->motionDirection = Scaled(r.front, -1.0f); item->stepLength = magnitude * size; break;
    case CMD_UP: item->motionDirection = r.up; item->stepLength = magnitude * size * along; break;
    case CMD_DOWN: item->motionDirection = Scaled(r.up, -1.0f); item->stepLength = magnitude * size * along; break;
    case CMD_DRAG: item->motionDirection = *vector; item->stepLength = magnitude; break;
    case CMD_SHIFTLEFT: item->motionDirection = turnedFront(-kPi / 2.0f); item->stepLength = magnitude * size * across; break;
    case CMD_SHIFTRIGHT: item->motionDirection = turnedFront(kPi / 2.0f); item->stepLength = magnitude * size * across; break;
    default:
      if (IsTurn(command)) item->stepLength = magnitude * kPi;
      break;
  }
  RUVectorNormalise(&item->motionDirection);
  if (item->ITIsTheUser()) SEGlide(item, command, &item->stepLength);
  return 1;
}

int CRSector::SEGlide(CRItem* user, int command, float* step) {
  if (!user || !step) return 0;
  if (IsStraightMove(command)) {
    const float s = *step;
    const float t = user->ITGetGlideSpeed() + s;
    float v = t * speedFactor;
    bool decide = true;
    if (v > terminalSpeed) {
      v = terminalSpeed;
    } else if (v < kGlideFloor) {
      user->ITSetGlideSpeed(0.0f);
      *step = t;
      decide = false;
    }
    if (decide) {
      int head = 0;
      float headMagnitude = 0.0f;
      CRFIFO* input = user->inputQueue.get();
      if (!input || !input->FIPeekFIFOCommand(&head, &headMagnitude)) {
        // Nothing else asked for: the walk goes on in the next tick.
        if (input) input->FIPushFIFOCommand(command, 0.0f);
        user->ITSetGlideSpeed(v);
        *step = t;
      } else if (head == command) {
        user->ITSetGlideSpeed(v);
        *step = t;
      } else {
        user->ITSetGlideSpeed(0.0f);
      }
    }
    return 1;
  }
  const bool turnsWithZoom = IsTurn(command) && command != CMD_ROLLLEFT && command != CMD_ROLLRIGHT;
  CRWorld* world = WHState().world;
  if (turnsWithZoom && !(world && world->WOIsMapView())) *step *= user->zoom;
  return 1;
}

// ------------------------------------------------------------------------------- the commands

int CRSector::SEExecute(CRItem* item, int command, float magnitude, const char* text, int flags) {
  CRWorld* world = WHState().world;
  CRItem* user = WHState().user;
  const bool isUser = item->ITIsTheUser();
  switch (command) {
    case CMD_FORWARD: case CMD_BACKWARD: case CMD_UP: case CMD_DOWN: case CMD_DRAG:
    case CMD_SHIFTLEFT: case CMD_SHIFTRIGHT:
    case CMD_TURNLEFT: case CMD_TURNRIGHT: case CMD_TURNUP: case CMD_TURNDOWN:
    case CMD_ROLLLEFT: case CMD_ROLLRIGHT:
      return SEMoveItem(item, command, flags);
    case CMD_LOOKUP: case CMD_LOOKDOWN: {
      const bool look = isUser && FollowsFloorTurning(motionMode);
      const int turn = command == CMD_LOOKUP ? (look ? CMD_LOOKUP : CMD_TURNUP) : (look ? CMD_LOOKDOWN : CMD_TURNDOWN);
      return SEMoveItem(item, turn, flags);
    }
    case CMD_AUTOLEVEL:
      if (item->ITIsGroup()) {
        SERestartGroup(item);
      } else if (!item->ITIsChild() && FollowsFloorTurning(motionMode)) {
        SEMoveItem(item, CMD_AUTOLEVEL, flags);
      }
      if (isUser) item->ITResetZoom();
      return 1;
    case CMD_RUN:
      return world && MayLaunch(item, flags) ? world->WORunFile(text) : 0;
    case CMD_PLAY:
      if (EndsWith(text, ".wav") && RUIsFileReadable(text) && WHState().sound)
        return WHState().sound->SORequestSound(text, 105);
      return 0;
    case CMD_REPLACE:
      if (EndsWith(text, ".rvc")) {
        // Content chose this file: it runs with the world's trust only as the trust covered it
        // (worldhost/trust.h), which the load checks.
        HeldAside before{item};
        // Its file's name, as long as a record's text may be: what the world's file may grow by.
        const CRWorld::Growth growth =
            world ? world->WOGrowthBegins(WHMostGrowthOfText(std::strlen(item->statementFile), IT_TEXT - 1))
                  : CRWorld::Growth{};
        if (item->ITReplaceStatements(text)) {
          ELoadBound past = world ? WHLoadBoundPassed(world->heldCount.Held()) : ELoadBound::kNone;
          if (past == ELoadBound::kNone && world && !world->WOGrowthStays(growth, CRWorld::Said::kByCaller))
            past = ELoadBound::kFileBytes;
          if (past != ELoadBound::kNone) {
            before.PutBack();
            SayReplaceRefused(past, text);
          }
          SEUpdateRunList(item);
        }
        passValid = 0;
        return 1;
      }
      if (EndsWith(text, ".rsf") || EndsWith(text, ".rav")) {
        item->ITSetCurrentShape(text);
        if (item->ITHasFrame()) item->ITRemoveFrame(item->parentFrameId);
        // The build makes the item's frame and draws the shape into it; nothing more to add.
        item->ITBuildFrame();
        return item->ITUpdateFootprint(floorFootprint.get());
      }
      return 0;
    case CMD_LOAD:
      if (EndsWith(text, ".rwq")) return MayLaunch(item, flags, true) ? RAPSetControlTask(0, text) : 0;
      if (std::strcmp(text, "exit") == 0) {
        if (!MayLaunch(item, flags)) return 0;
        WHSetInfoType(9);
        const RHHostTable& host = RHGetHostTable();
        host.requestExit(host.context, 0);
        return 1;
      }
      return 0;
    case CMD_GOTO:
      return world ? world->WOGoToMarker(text, this, item) : 0;
    case CMD_USERGOTO:
      return world && user ? world->WOGoToMarker(text, this, user) : 0;
    case CMD_ZOOMIN:
      item->ITSetMoved(1);
      return item->ITZoomIn(magnitude);
    case CMD_ZOOMOUT:
      item->ITSetMoved(1);
      return item->ITZoomOut(magnitude);
    case CMD_DELETE: case CMD_CUT:
      if (world) world->WORunTimeEdit(1, this, isUser ? nullptr : item);
      passValid = 0;
      return 1;
    case CMD_COPY:
      return world ? world->WORunTimeEdit(2, this, isUser ? nullptr : item) : 0;
    case CMD_ENTER_ROOM: {
      if (!world) return 0;
      const int result = world->WOMoveItemToRoom(this, item, static_cast<int>(magnitude));
      int head = 0;
      float headMagnitude = 0.0f;
      if (item->outputQueue && item->outputQueue->FIPeekFIFOCommand(&head, &headMagnitude) && head == CMD_ENTER_ROOM)
        item->outputQueue->FIPopFIFOCommand();
      return result;
    }
    case CMD_LAUNCH:
      if (!world || !MayLaunch(item, flags)) return 0;
      return isUser ? world->WOLaunchSelected() : world->WOLaunchItem(item);
    case CMD_PRINT:
      if (!world || !MayLaunch(item, flags)) return 0;
      return isUser ? world->WOPrintSelected() : world->WOPrintItem(item);
    case CMD_FOG:
      ApplyFogText(text);
      return 1;
    case CMD_AVISTART:
      return WHStartStatementFilm(text, static_cast<int>(magnitude));
    case CMD_AVISTOP:
      return RAPStopAVIRecording();
    case CMD_PASTE:
      return world ? AskedAgain(*world, [&] { return world->WORunTimeEdit(3, this, nullptr); }) : 0;
    case CMD_UNDO:
      if (world) AskedAgain(*world, [&] { return world->WORunTimeEdit(5, this, nullptr); });
      passValid = 0;
      return 1;
    default:
      // Events (select, launch, collide, ping ...) are for the statements that receive them.
      return 0;
  }
}
