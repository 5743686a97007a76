// What a world holds, a save writes and the next load takes back whole, whichever way the world
// changed: seeded random runs of every door into a world (pastes of items and groups, group files
// the system wrote read back in, cuts and undos, REPLACE, a wizard's item and the world's record,
// dropped files, a recording that copies and pastes, group files of every kind, hostile ones among
// them, at every way a group file comes in, answers of the room, item and world editors with values
// at and past every bound a load holds them to) with, every few steps, a save and a load in an
// engine started afresh, which must take back the same rooms, items and statement files, and whose
// own save writes what the first one did. Additions past a
// load's bounds are refused as they come; the save never is. A group file refused leaves the world
// as a save writes it byte for byte; one taken leaves every room and every item that was there as
// it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "answers.h"
#include "recordkit/roomprop.h"
#include "commands.h"
#include "corekit/contentbounds.h"
#include "engine.h"
#include "recordsin.h"
#include "recordkit/itemprop.h"
#include "recordkit/worldprop.h"
#include "support/answerfiles.h"
#include "support/enginehome.h"
#include "support/glsession.h"
#include "support/groupfiles.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/editcalls.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kSteps = 100;
constexpr int kStepsBetweenSaves = 10;
// Statement files of nearly the largest size: seventeen of them take a world past its bound.
constexpr int kLargeFiles = 30;

constexpr std::size_t kSmallFiles = 4;

// The statement files the runs name: small ones, large ones of comment lines (each of its own
// size), one that cannot be read, and one that copies and pastes its item from a recording.
struct Files {
  std::vector<std::string> statements;
  std::string texts[3];
  std::string picture;  // one the world's rooms do not show
};

Files MakeFiles(const fs::path& folder) {
  Files files;
  files.statements.push_back(whtest::WriteFile(folder / "stop.rvc", "ON select STOP\r\n"));
  files.statements.push_back(whtest::WriteFile(folder / "spin.rvc", "ON select MOVE TURNLEFT BY 0.1 FOR 3\r\n"));
  files.statements.push_back((folder / "none.rvc").string());
  std::string pairs;
  for (int i = 0; i < 3; ++i) pairs += "[CM][2]48[MG][1]0[TX][0][RP][1]0\r\n[CM][2]90[MG][1]0[TX][0][RP][1]0\r\n";
  const std::string recording = whtest::WriteFile(folder / "pairs.rkp", pairs);
  files.statements.push_back(
      whtest::WriteFile(folder / "copier.rvc", "ON select PLAYBACK " + recording + "\r\n"));
  const std::string comment = "# a comment line weighs its bytes\r\n";
  for (int i = 0; i < kLargeFiles; ++i) {
    std::string text = "ON select NULL\r\n";
    const std::uint64_t size = corekit::kMostStatementFileBytes - i * 1024;
    while (text.size() + comment.size() <= size) text += comment;
    files.statements.push_back(whtest::WriteFile(folder / ("large" + std::to_string(i) + ".rvc"), text));
  }
  for (int i = 0; i < 3; ++i)
    files.texts[i] = whtest::WriteFile(folder / ("note" + std::to_string(i) + ".txt"), "a note");
  files.picture = whtest::WriteFile(folder / "red.bmp", whtest::SolidBmp(0xC03020));
  return files;
}

// A hall of a few items, two of them a group.
std::string Hall(const fs::path& folder, const Files& files) {
  const fs::path path = folder / "hall.rwq";
  whtest::WorldWriter writer(path);
  writer.Room("Hall", 60.0f);
  const char* names[] = {"Lamp", "Set", "Set part", "Copier"};
  for (int i = 0; i < 4; ++i)
    writer.Item([&](CItemProp& item) {
      std::snprintf(item.title, sizeof item.title, "%s", names[i]);
      item.isg = i == 1;
      item.groupIndex = i == 2 ? 101 : -1;
      const std::string& statements = files.statements[i == 3 ? 3 : 4 + i];
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements.c_str());
      item.position = {-2.0f - 2.0f * static_cast<float>(i), 1.0f, 3.0f};
    });
  writer.Room("Side", 8.0f);
  return path.string();
}

// What a world holds as its file holds it: each room with its items in order, each item with its
// name and statement file (the figures' statements are the install's), and the user's [UEF].
std::vector<std::string> Holds(const CRWorld& world) {
  std::vector<std::string> holds{std::string("[UEF] ") + world.userStatementFile};
  for (CRSector* room = world.WOFirstRoom(); room; room = room->next) {
    holds.push_back(std::string("room ") + room->name);
    for (CRItem* item = room->items; item; item = item->next) {
      const bool figure = item == WHState().user || item == WHState().sidekin;
      holds.push_back(std::string("  ") + item->name + (figure ? "" : std::string(" : ") + item->statementFile));
    }
  }
  return holds;
}

std::string Described(const tagHeldCount& held) {
  return std::to_string(held.blocks) + " blocks, " + std::to_string(held.rows) + " rows, " +
         std::to_string(held.statementBytes) + " bytes of statement files";
}

class SaveLoadRun {
 public:
  SaveLoadRun(unsigned seed, const fs::path& folder, const Files& files) : random_(seed), folder_(folder), files_(files) {}

  void Run() {
    ASSERT_EQ(engine_.Start(), 1);
    ASSERT_EQ(engine_.Load(Hall(folder_, files_)), 1) << engine_.InfoMessage();
    for (int step = 1; step <= kSteps; ++step) {
      const std::string move = Step();
      trail_ += std::to_string(step) + ": " + move + "\n";
      if (step % kStepsBetweenSaves == 0 || step == kSteps) {
        ASSERT_NO_FATAL_FAILURE(SaveAndLoad()) << trail_;
      }
    }
  }

 private:
  // One change of the world, chosen at random; what it was.
  std::string Step() {
    CRWorld* world = WHState().world;
    CRSector* room = WHState().currentRoom;
    CRItem* item = AnyItem();
    // Mostly the large files, so that runs reach the bound.
    const std::string& statements = files_.statements[Pick(4) == 0 ? Pick(kSmallFiles) : kSmallFiles + Pick(kLargeFiles)];
    // The moves that name statement files come more often, so that runs reach the bound.
    constexpr int kMoves[] = {0, 1, 2, 3, 4, 4, 4, 4, 5, 5, 5, 6, 7, 7, 8, 8, 9, 10, 11, 11, 12, 12, 13, 13, 14};
    switch (kMoves[Pick(std::size(kMoves))]) {
      case 0:
        if (item) world->WORunTimeEdit(2, room, item);
        return "copy " + Name(item) + ", paste: " + std::to_string(RAPRunTimeEdit(3));
      case 1:
        return "paste again: " + std::to_string(RAPRunTimeEdit(3));
      case 2:
        if (!item) return "no cut";
        return "cut " + Name(item) + ": " + std::to_string(world->WORunTimeEdit(1, room, item));
      case 3:
        return "undo: " + std::to_string(RAPRunTimeEdit(5));
      case 4:
        if (!item) return "no REPLACE";
        room->SEExecute(item, CMD_REPLACE, -1.0f, statements.c_str(), 0);
        return "REPLACE " + Name(item) + " with " + statements;
      case 5: {
        CItemProp record;
        record.IPInitialise();
        std::snprintf(record.title, sizeof record.title, "Answer %d", ++made_);
        std::snprintf(record.statementFile, sizeof record.statementFile, "%s", statements.c_str());
        record.scale = 0.5f;
        return "a wizard's item naming " + statements + ": " + std::to_string(RAPApplyItemAnswer(record));
      }
      case 6:
        return "a dropped file: " + std::to_string(RAPNewItem(files_.texts[Pick(3)].c_str()));
      case 7: {
        // A group the system writes to its file, and that file inserted as a new icon.
        CRItem* group = AnyGroup();
        if (!group) return "no group to write";
        const std::string file = (folder_ / ("group" + std::to_string(++made_) + ".riq")).string();
        if (!room->SEExportGroup(group, file.c_str())) return "group not written";
        CItemProp record;
        record.IPInitialise();
        std::snprintf(record.title, sizeof record.title, "Group %d", made_);
        std::snprintf(record.shapeFile, sizeof record.shapeFile, "%s", file.c_str());
        return "group " + Name(group) + " read back: " + std::to_string(RAPAddItemFromRecord(&record));
      }
      case 8: {
        CWorldProp record;
        record.WPInitialise();
        world->WOFillRecord(&record);
        std::snprintf(record.userStatements, sizeof record.userStatements, "%s", statements.c_str());
        world->WOSetFromRecord(&record);
        record.WPTerminate();
        return "the world's record giving the user " + statements;
      }
      case 9:
        for (int tick = 0; tick < 3; ++tick) RAPRunWorld();
        return "three ticks";
      case 11:
        return GroupFileAtAWayIn();
      case 12:
        return RoomAnswerAtABound();
      case 13: {
        // A size at and past the least a file holds above 0.
        constexpr float kSizes[] = {0.0000004f, 0.0000005f, 0.0000006f, 0.000001f, 1e-9f, 0.0f, -1.0f, 1e10f};
        CItemProp record;
        record.IPInitialise();
        std::snprintf(record.title, sizeof record.title, "Answer %d", ++made_);
        record.scale = kSizes[Pick(std::size(kSizes))];
        return "an item answer of size " + std::to_string(record.scale) + ": " + std::to_string(RAPApplyItemAnswer(record));
      }
      case 14:
        return WorldAnswerPastItsRange();
      default:
        if (!item) return "no deletion";
        return "delete " + Name(item) + ": " + std::to_string(world->WORunTimeEdit(4, room, item));
    }
  }

  // The room editor's answer for the current room with one field at or past a bound of the load.
  std::string RoomAnswerAtABound() {
    struct Change {
      const char* what;
      void (*change)(CRoomProp&);
    };
    static const Change kChanges[] = {
        {"walls 256 long", [](CRoomProp& r) { r.wallLength = 256.0f; }},
        {"walls 256.1 long", [](CRoomProp& r) { r.wallLength = 256.1f; }},
        {"walls 0.9999995 long", [](CRoomProp& r) { r.wallLength = 0.9999995f; }},
        {"walls 0.5 long", [](CRoomProp& r) { r.wallLength = 0.5f; }},
        {"walls 256 high", [](CRoomProp& r) { r.wallHeight = 256.0f; }},
        {"walls 256.0001 high", [](CRoomProp& r) { r.wallHeight = 256.0001f; }},
        {"2 walls", [](CRoomProp& r) { r.walls = 2; }},
        {"65 walls", [](CRoomProp& r) { r.walls = 65; }},
        {"64 walls", [](CRoomProp& r) { r.walls = 64; }},
        {"no name", [](CRoomProp& r) { r.name[0] = '\0'; }},
        {"no wall picture", [](CRoomProp& r) { r.wallTexture[0] = '\0'; }},
        {"a join asked", [](CRoomProp& r) { r.joinMode = 2; }},
        {"panels 1e10 across", [](CRoomProp& r) { r.panelAcross = 1e10f; }},
        {"walls tiled 1684285847 times", [](CRoomProp& r) { r.wallTileAcross = 1684285847; }},
        {"floor tiled 0 times", [](CRoomProp& r) { r.floorTileAcross = 0; }},
        {"ceiling tiled 0 times", [](CRoomProp& r) { r.ceilingTileAcross = 0; }},
        {"a sky", [](CRoomProp& r) { r.sky = 1; }},
        {"eyes 1e30 high", [](CRoomProp& r) { r.elh = 1e30f; }},
        {"another name", [](CRoomProp& r) { std::snprintf(r.name, sizeof r.name, "Renamed"); }},
    };
    const Change& change = kChanges[Pick(std::size(kChanges))];
    CRoomProp record;
    record.RPInitialise();
    WHState().currentRoom->SEFillRecord(&record);
    change.change(record);
    const int result = whtest::ApplyRoomAnswer(folder_, record);
    record.RPTerminate();
    return std::string("a room answer of ") + change.what + ": " + std::to_string(result);
  }

  // The world editor's answer with its lights and fog past any sensible range.
  std::string WorldAnswerPastItsRange() {
    CWorldProp record;
    record.WPInitialise();
    WHState().world->WOFillRecord(&record);
    constexpr float kValues[] = {1e10f, -1e10f, 0.0000004f, 1e30f, 360.5f};
    const float value = kValues[Pick(std::size(kValues))];
    record.sunUpDown = record.sunLeftRight = record.sunForwardsBackwards = value;
    record.fogStart = record.fogAttenuation = record.fogClipDistance = record.sunAttenuation = value;
    record.sunColor = record.fogColor = record.background = 1684285847;
    const int result = whtest::ApplyWorldAnswer(folder_, record);
    record.WPTerminate();
    return "a world answer of " + std::to_string(value) + ": " + std::to_string(result);
  }

  // A saved world as a second save must write it again: without its selection flags (an answer
  // selects what came in, a load nothing) and the file it names itself as.
  static std::string AsResaved(std::string saved) {
    saved = whtest::WithoutSelection(std::move(saved));
    if (const std::size_t at = saved.find("[RWN]["); at != std::string::npos) {
      const std::size_t close = saved.find(']', at + 6);
      saved.erase(at, close + 1 - at + std::stoul(saved.substr(at + 6, close - at - 6)));
    }
    return saved;
  }

  void SaveAndLoad() {
    CRWorld* world = WHState().world;
    const std::vector<std::string> held = Holds(*world);
    const tagHeldCount count = world->heldCount.Held();
    EXPECT_LE(count.statementBytes, corekit::kMostLoadStatementBytes);
    const std::string saved = (folder_ / "saved.rwq").string();
    char comment[RU_MAX_PATH + 1] = "";
    ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1) << (engine_.Info().RIGetComment(comment), comment);
    RAPTerminate();
    ASSERT_EQ(engine_.Start(), 1);
    ASSERT_EQ(engine_.Load(saved), 1) << engine_.InfoMessage() << " "
                                      << (engine_.Info().RIGetComment(comment), comment);
    EXPECT_EQ(Holds(*WHState().world), held);
    EXPECT_EQ(Described(WHState().world->heldCount.Held()), Described(count)) << trail_;
    // The world loaded is saved as it was: a second save writes what the first did.
    const std::string again = (folder_ / "again.rwq").string();
    ASSERT_EQ(RAPSaveWorld(again.c_str()), 1) << (engine_.Info().RIGetComment(comment), comment);
    EXPECT_EQ(whtest::FirstDifference(AsResaved(whtest::ReadFile(again)), AsResaved(whtest::ReadFile(saved))), "")
        << trail_;
  }

  // A group file, the system's own or one of a hand or another program, hostile ones among them,
  // at one of the ways a group file comes in. Refused, the world is as a save writes it byte for
  // byte; taken, every room and every item that was there are as they were.
  std::string GroupFileAtAWayIn() {
    // The ways in by turns, so that each run brings files in at every one.
    const std::vector<whtest::GroupDoor> ways = whtest::GroupDoors(folder_);
    const whtest::GroupDoor& way = ways[groupFiles_++ % ways.size()];
    bool hostile = true;
    const std::string file = (folder_ / ("file" + std::to_string(++made_) + ".riq")).string();
    const std::string what = WriteGroupFile(file, &hostile);
    const std::string before = Saved("before.rwq");
    const int result = way.bring(file);
    const std::string after = Saved("after.rwq");
    const std::string move = what + " at " + way.what + ": " + std::to_string(result);
    if (hostile) EXPECT_EQ(result, 2) << trail_ << move;
    if (result == 1)
      EXPECT_EQ(Unkept(after, before), "") << trail_ << move;
    else
      EXPECT_EQ(whtest::FirstDifference(after, before), "") << trail_ << move;
    return move;
  }

  // Writes a group file of a kind chosen at random; what it holds, and whether it is hostile.
  std::string WriteGroupFile(const std::string& file, bool* hostile) {
    CRItem* item = AnyItem();
    CRItem* group = AnyGroup();
    const auto panel = [this](int kind) {
      return [this, kind](CItemProp& r) {
        r.shapeType = kind;
        r.groupIndex = whtest::kGroupMember;
        std::snprintf(r.textureFile, sizeof r.textureFile, "%s", files_.picture.c_str());
        r.footprintDetail = 0;  // no collision: the room's floor or ceiling opening
        r.function = Pick(2) ? 2 : 0;  // a ceiling always shown: the sky
      };
    };
    whtest::GroupFile writer(file);
    switch (Pick(9)) {
      case 0:
        if (!group || !WHState().currentRoom->SEExportGroup(group, file.c_str())) break;
        *hostile = false;
        return "the system's group file of " + Name(group);
      case 1: {
        const int kind = 1 + static_cast<int>(Pick(3));
        writer.Group("G").Item("Panel", panel(kind)).Close();
        return "a group with a panel of kind " + std::to_string(kind);
      }
      case 2: {
        const int kind = 1 + static_cast<int>(Pick(3));
        writer.Group("G").Item("Panel", panel(kind)).Text("x[INA][4]Lost\r\n").Close();
        return "a group with a panel of kind " + std::to_string(kind) + " and a damaged line at its end";
      }
      case 3:
        writer.Group("G").Item("Loose").Text("x[INA][4]Lost\r\n").Close();
        return "a group and a damaged line at its end";
      case 4:
        if (!item) break;
        writer.Group("G").Item("Replacer", [item](CItemProp& r) { r.itemIndex = item->index; }).Close();
        return "a group and a record naming " + Name(item);
      case 5:
        if (!group) break;
        writer.Group("G").Item("Joiner", [group](CItemProp& r) { r.groupIndex = group->index; }).Close();
        return "a group and a member of " + Name(group);
      case 6:
        writer.Group("G").World([](CWorldProp& w) { std::snprintf(w.name, sizeof w.name, "Hijacked"); }).Close();
        return "a group and a world block";
      case 7:
        writer.Group("G").Room("Annexe").Close();
        return "a group and a room block";
      default:
        break;
    }
    writer.Group("G").Item("Loose").Close();
    *hostile = false;
    return "a group and a loose item";
  }

  // The running world as a save writes it, saved into the run's folder under the name.
  std::string Saved(const char* name) {
    const fs::path path = folder_ / name;
    EXPECT_EQ(RAPSaveWorld(path.c_str()), 1) << trail_;
    return whtest::ReadFile(path);
  }

  // What of the rooms and items saved before a save after lost or changed, or "": each room's
  // block the same, and its items the same and first in it. An answer selects what came in, so
  // the selection is not compared.
  static std::string Unkept(const std::string& after, const std::string& before) {
    const std::vector<std::vector<std::string>> was = Rooms(before), is = Rooms(after);
    if (is.size() != was.size()) return "rooms " + std::to_string(was.size()) + " became " + std::to_string(is.size());
    for (std::size_t room = 0; room < was.size(); ++room) {
      if (is[room].size() < was[room].size()) return "room " + std::to_string(room) + " lost items";
      for (std::size_t block = 0; block < was[room].size(); ++block)
        if (is[room][block] != was[room][block])
          return "room " + std::to_string(room) + ", block " + std::to_string(block) + ": " +
                 whtest::FirstDifference(is[room][block], was[room][block]);
    }
    return "";
  }

  // The blocks of a saved world, room by room: the room's own, then its items' in order, each
  // without its selection flag.
  static std::vector<std::vector<std::string>> Rooms(const std::string& saved) {
    std::vector<std::vector<std::string>> rooms;
    std::string* block = nullptr;
    std::istringstream lines(saved);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("[WORL]", 0) == 0) {
        block = nullptr;
      } else if (line.rfind("[SECT]", 0) == 0) {
        rooms.push_back({""});
        block = &rooms.back().back();
      } else if (line.rfind("[ITEM]", 0) == 0 && !rooms.empty()) {
        rooms.back().push_back("");
        block = &rooms.back().back();
      }
      if (!block) continue;
      for (const char* flag : {"[SEL][1]1", "[SEL][1]0"})
        if (const std::size_t at = line.find(flag); at != std::string::npos) line.replace(at, 9, "[SEL]");
      *block += line + "\n";
    }
    return rooms;
  }

  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

  // An item of the current room the edits take: no architecture, no figure.
  CRItem* AnyItem() {
    std::vector<CRItem*> items;
    for (CRItem* item = WHState().currentRoom->items; item; item = item->next)
      if (!item->ITIsArchitecture() && item != WHState().user && item != WHState().sidekin) items.push_back(item);
    return items.empty() ? nullptr : items[Pick(items.size())];
  }

  CRItem* AnyGroup() {
    std::vector<CRItem*> groups;
    for (CRItem* item = WHState().currentRoom->items; item; item = item->next)
      if (item->ITIsGroup()) groups.push_back(item);
    return groups.empty() ? nullptr : groups[Pick(groups.size())];
  }

  static std::string Name(const CRItem* item) { return item ? item->name : "nothing"; }

  std::mt19937 random_;
  fs::path folder_;
  const Files& files_;
  whtest::RunningEngine engine_{64, 48, "Mock"};
  int made_ = 0;
  std::size_t groupFiles_ = 0;  // brought in so far
  std::string trail_;
};

}  // namespace

// Each seed is a run of its own; a seed that once found a door the rule did not hold for stays:
// 3 took the world past the bound of statement bytes through REPLACEs and a wizard's items.
TEST(SaveLoad, WhatAWorldHoldsASaveWritesAndTheNextLoadTakesBack) {
  const Files files = MakeFiles(whtest::FreshFolder("saveloadfiles"));
  for (unsigned seed : {1u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    SaveLoadRun run(seed, whtest::FreshFolder("saveload" + std::to_string(seed)), files);
    ASSERT_NO_FATAL_FAILURE(run.Run());
    RAPTerminate();
  }
}
