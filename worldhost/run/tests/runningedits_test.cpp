// Edits while the world runs: what the desktop's menus and keys queue to items, groups and members
// is carried out by the tick, whose walks over rooms, groups and the run list go on over what such
// an edit, a statement, a REPLACE or a move leaves of them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "clipboard.h"
#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/genlist.h"
#include "corekit/markers.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "recordkit/worldprop.h"
#include "support/answerfiles.h"
#include "support/enginehome.h"
#include "support/groupfiles.h"
#include "support/mockdriver.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/display.h"
#include "worldhost/editcalls.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/modes.h"
#include "worldhost/pointer.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define RUNNING_EDITS_SANITIZED 1
#endif
#endif

namespace {

namespace fs = std::filesystem;

#ifdef RUNNING_EDITS_SANITIZED
// The seed of the round under way, said when a sanitizer ends the process in it (the test's own
// trace is never printed then).
unsigned g_round = 0;
void SayRound() {
  std::fprintf(stderr, "RunningEdits: the round of seed %u ended the process (TALVO_EDITS_SEED=%u runs it alone)\n",
               g_round, g_round);
}
#endif

enum { kCut = 1, kCopy = 2, kPaste = 3, kDelete = 4, kUndo = 5 };
enum { kSelectNext = 49, kSelectPrevious = 51, kTargetSelected = 56, kTargetUser = 57, kForward = 1, kTurnLeft = 3 };
constexpr int kClickX = 20, kClickY = 20;

// Three rooms, the Hall (with a marker "Here"), where the user stands, the Yard (with "There") and
// the Attic (with "Up"). In the Hall: a lamp that wanders to the Yard when selected and swaps its
// statements (REPLACE) when its menu is opened, a plain box, the shelf (a group item) with a book
// and a vase that has statements, and the rack (a group item with statements) with a cup. In the
// Yard: a crate and the stool (a group item) with three legs. In the Attic: a trunk and the chest
// (a group item, given the stool's id in its room) with a lid.
class RunningEdits : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = whtest::FreshFolder("runningedits");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_NO_FATAL_FAILURE(MakeWorld(folder / "world.rwq"));
  }

  // The statements of the members that a scene gives their own (the Vase's are the calm ones
  // otherwise, the legs have none).
  struct Statements {
    std::string vase, leg2, leg3;
  };
  // Writes the world to path and opens it as the engine wrote it, every item in its room.
  void MakeWorld(const fs::path& path, Statements given = {}) {
    const std::string wander = (folder / "wander.rvc").string(), calm = (folder / "calm.rvc").string();
    const std::string edits = "ON cut CUT\r\nON delete DELETE\r\nON copy COPY\r\n";
    whtest::WriteFile(wander, "ON select GOTO There\r\nON property REPLACE " + calm + "\r\n" + edits);
    whtest::WriteFile(calm, "ON select MOVE FORWARD BY 0.2\r\nON select PING Book\r\nON property REPLACE " + wander +
                                "\r\n" + edits);
    const std::string rack = whtest::WriteFile(folder / "rack.rvc", "ON select GOTO There\r\nON property GOTO Here\r\n" +
                                                                        edits);
    if (given.vase.empty()) given.vase = calm;
    auto statements = [](CItemProp& item, const std::string& file) -> CItemProp& {
      RUSafeStrncpy(item.statementFile, file.c_str(), RK_TEXT - 1);
      return item;
    };
    whtest::WorldWriter writer(path, [](CWorldProp& world) {
      AddMarker(world, "There", kYard);
      AddMarker(world, "Here", kHall);
      AddMarker(world, "Up", kAttic);
    });
    writer.Room("Hall", 8.0f);
    writer.Item([&](CItemProp& i) { statements(Named(i, "Lamp", -2.0f, 6.0f), wander); });
    writer.Item([](CItemProp& i) { Named(i, "Box", -6.0f, 6.0f); });
    writer.Item([](CItemProp& i) { Named(i, "Shelf", -4.0f, 7.0f).isg = 1; });  // 102
    writer.Item([](CItemProp& i) { Named(i, "Book", -3.0f, 7.0f).groupIndex = 102; });
    writer.Item([&](CItemProp& i) {
      CItemProp& vase = Named(i, "Vase", -4.0f, 6.5f);
      vase.groupIndex = 102;
      statements(vase, given.vase);
    });
    writer.Item([&](CItemProp& i) {
      CItemProp& group = Named(i, "Rack", -6.0f, 2.0f);
      group.isg = 1;  // 105
      statements(group, rack);
    });
    writer.Item([](CItemProp& i) { Named(i, "Cup", -5.0f, 2.0f).groupIndex = 105; });
    writer.Room("Yard", 8.0f);
    // Read into the Hall, where the user stands: the engine carries them into the Yard and the
    // Attic, where each takes a new id, and each member its group's.
    const std::vector<const char*> yard = {"Crate", "Stool", "Leg 1", "Leg 2", "Leg 3"};
    writer.Item([](CItemProp& i) { Named(i, "Crate", -2.0f, 6.0f); });
    writer.Item([](CItemProp& i) { Named(i, "Stool", -4.0f, 7.0f).isg = 1; });  // 108
    for (const auto& leg : {std::pair{"Leg 1", std::string()}, {"Leg 2", given.leg2}, {"Leg 3", given.leg3}})
      writer.Item([&](CItemProp& i) { statements(Named(i, leg.first, -3.0f, 6.0f), leg.second).groupIndex = 108; });
    writer.Room("Attic", 8.0f);
    const std::vector<const char*> attic = {"Trunk", "Chest", "Lid"};
    writer.Item([](CItemProp& i) { Named(i, "Trunk", -2.0f, 6.0f); });
    writer.Item([](CItemProp& i) { Named(i, "Chest", -4.0f, 7.0f).isg = 1; });  // 113
    writer.Item([](CItemProp& i) { Named(i, "Lid", -3.0f, 7.0f).groupIndex = 113; });
    writer.Close();
    const std::string file = path.string();
    // Loaded as the desktop's start loads a world, or File > Open over the world that runs.
    const int loaded = WHState().currentRoom ? RAPReloadThroughTemp(file.c_str(), 0) : engine.Load(file);
    ASSERT_EQ(loaded, 1) << engine.InfoMessage() << " " << engine.Comment();
    world = WHState().world;
    for (const auto& [names, room] : {std::pair{yard, kYard}, {attic, kAttic}})
      for (const char* name : names) ASSERT_EQ(world->WOMoveItemToRoom(nullptr, Item(name), room), 1) << name;
    // The world as the engine writes it, every item in its room, is the world each test loads.
    ASSERT_EQ(RAPSaveWorld(file.c_str()), 1);
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1);
    world = WHState().world;
    ASSERT_TRUE(world && WHState().currentRoom);
    ASSERT_STREQ(WHState().currentRoom->name, "Hall");
    for (const auto& [name, room, group] : std::vector<std::tuple<std::string, int, std::string>>{
             {"Lamp", kHall, ""}, {"Shelf", kHall, ""}, {"Book", kHall, "Shelf"}, {"Vase", kHall, "Shelf"},
             {"Rack", kHall, ""}, {"Cup", kHall, "Rack"}, {"Crate", kYard, ""}, {"Stool", kYard, ""},
             {"Leg 1", kYard, "Stool"}, {"Leg 3", kYard, "Stool"}, {"Chest", kAttic, ""}, {"Lid", kAttic, "Chest"}}) {
      ASSERT_NE(Item(name.c_str()), nullptr) << name;
      EXPECT_EQ(Item(name.c_str())->roomIndex, room) << name;
      EXPECT_EQ(GroupOf(name.c_str()), group) << name;
    }
    ASSERT_EQ(Item("Chest")->index, Item("Stool")->index) << "the chest has the stool's id in its room";
    ASSERT_NE(Item("Shelf")->frameId, -1) << "the mock driver gives every item a frame to click";
  }

  static constexpr int kHall = 1000, kYard = 1001, kAttic = 1002;

  // File > Save of the world running from file, and File > Open of it: the world opened weighs what
  // the session weighed the world it saved, and saves (into again) what the session saved.
  void SaveAndOpenAsTheSessionWeighedIt(const fs::path& file, const fs::path& again) {
    const std::uint64_t weighed = world->WOBoundBytes();
    int saved = 0;
    ASSERT_EQ(RAPFileSave(&saved), 1) << engine.Comment();
    const std::string written = whtest::ReadFile(file);
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1) << engine.Comment();
    world = WHState().world;
    EXPECT_EQ(world->WOBoundBytes(), weighed) << "the world as the session weighed it";
    ASSERT_EQ(RAPSaveWorld(again.c_str()), 1) << engine.Comment();
    EXPECT_EQ(whtest::ReadFile(again), written) << "the world opened saves what the session saved";
  }

  static void AddMarker(CWorldProp& world, const char* name, int room, D3DVECTOR at = {-1.0f, 1.4f, 1.0f},
                        D3DVECTOR look = {0.0f, 0.0f, 1.0f}) {
    tagMarkerItem marker;
    world.markers->MLInitMarker(&marker);
    RUSafeStrncpy(marker.name, name, RU_MAX_MARKERNAME);
    marker.room = room;
    marker.position = at;
    marker.direction = look;
    marker.up = {0.0f, 1.0f, 0.0f};
    world.markers->MLAddMarker(&marker);
  }
  static CItemProp& Named(CItemProp& record, const char* title, float x, float z) {
    RUSafeStrncpy(record.title, title, RK_TEXT - 1);
    RUSafeStrncpy(record.target, "/bin/true", RK_TEXT - 1);
    record.position = {x, 1.0f, z};
    return record;
  }

  // The first item of that name in any room.
  CRItem* Item(const char* name) const {
    for (CRSector* room = world->WOFirstRoom(); room; room = room->next) {
      CRItem* item = nullptr;
      if (room->SEFindItemByName(name, &item) && item) return item;
    }
    return nullptr;
  }
  // The name of the group item that holds the first item of that name as its member, or "".
  std::string GroupOf(const char* name) const {
    const CRItem* item = Item(name);
    return item && item->groupParent ? item->groupParent->name : "";
  }
  // The names of the members of the first group item of that name (none without one).
  std::multiset<std::string> MemberNames(const char* group) const {
    std::multiset<std::string> names;
    CRItem* item = Item(group);
    CRItem* child = nullptr;
    for (int more = item ? item->ITFirstChild(&child) : 0; more; more = item->ITNextChild(&child))
      names.insert(child->name);
    return names;
  }
  std::vector<CRItem*> Items() const {
    std::vector<CRItem*> items;
    for (CRSector* room = world->WOFirstRoom(); room; room = room->next)
      for (CRItem* item = room->items; item; item = item->next) items.push_back(item);
    return items;
  }

  // The mouse as the desktop's view hands it over: the driver finds the item's frame under the
  // pointer.
  static void PointAt(const CRItem* item) { whtest::LoadedMockDriver().pickFrames = {item ? item->frameId : -1}; }
  static void Click(const CRItem* item) {
    PointAt(item);
    RAPSelectAtLocation(1, kClickX, kClickY);
    RAPAfterSelectAtLocation(1, kClickX, kClickY);
  }
  static void RightClick(const CRItem* item) {
    PointAt(item);
    int menu = 0;
    RAPPropertyAtLocation(2, kClickX, kClickY, &menu);
    RAPAfterPropertyAtLocation(2, kClickX, kClickY);
  }
  // One tick of the desktop's timer.
  static void Tick() { whtest::DesktopTick(); }
  // How far the user walks on the floor plan, backwards a few steps of kStep through the tick.
  static constexpr float kStep = 0.2f;
  static float StepBack() {
    constexpr int kSteps = 5;
    CRItem* user = WHState().user;
    const D3DVECTOR stood = user->pose.position;
    for (int step = 0; step < kSteps; ++step) {
      user->inputQueue->FIPushFIFOCommand(CMD_BACKWARD, kStep);
      Tick();
    }
    return std::hypot(user->pose.position.x - stood.x, user->pose.position.z - stood.z);
  }

  // The first way in which the world does not hold together, or "": every item in one room's
  // list, as its room knows it; every member naming a group item that holds it, every group's
  // members naming it, and no item naming a group it is not in; the selection, the current group
  // and the run list naming items the rooms hold. Pointers are compared before any is read.
  std::string FirstFault() const {
    std::unordered_set<const CRItem*> live;
    for (CRSector* room = world->WOFirstRoom(); room; room = room->next) {
      std::size_t count = 0;
      for (CRItem* item = room->items; item; item = item->next, ++count) {
        if (!live.insert(item).second) return std::string(item->name) + " is in two lists";
        if (item->roomIndex != room->id) return std::string(item->name) + " names another room";
      }
      if (count != room->linkedItems.size()) return std::string(room->name) + " counts other items than it links";
    }
    for (const CRItem* item : live) {
      if (item->groupParent) {
        if (!live.count(item->groupParent)) return std::string(item->name) + " names a group that is gone";
        if (!item->groupParent->ITListsChild(item))
          return std::string(item->name) + " is not in its group's list";
        if (!item->groupParent->ITIsGroup())
          return std::string(item->name) + " names " + item->groupParent->name + ", which is no group";
        // Its file names its group by the group's id in the room that holds them both.
        if (item->groupParent->roomIndex != item->roomIndex)
          return std::string(item->name) + " is a member of " + item->groupParent->name + " in another room";
        if (item->groupParentIndex != item->groupParent->index)
          return std::string(item->name) + " names group " + std::to_string(item->groupParentIndex) + ", not " +
                 item->groupParent->name + "'s id";
      } else if (const_cast<CRItem*>(item)->ITIsChild()) {
        // The next item given that id in its room would take it as a member.
        return std::string(item->name) + " names group " + std::to_string(item->groupParentIndex) + " and is in none";
      }
      CRItem* member = nullptr;
      for (int more = const_cast<CRItem*>(item)->ITFirstChild(&member); more;
           more = const_cast<CRItem*>(item)->ITNextChild(&member)) {
        if (!live.count(member)) return std::string(item->name) + " lists a member that is gone";
        if (member->groupParent != item) return std::string(item->name) + " lists " + member->name + ", not its member";
      }
    }
    CRSector* selectedRoom = nullptr;
    CRItem* selected = nullptr;
    if (world->WOGetSelection(&selectedRoom, &selected) && !(selectedRoom && selectedRoom->SEHoldsItem(selected)))
      return "the selection is not in its room";
    CRItem* group = nullptr;
    if (world->WOGetCurrentGroup(&group) && !live.count(group)) return "the current group is gone";
    for (const auto& [item, room] : world->WORunList())
      if (!room || !room->SEHoldsItem(item)) return "the run list names an item its room does not hold";
    return "";
  }

  // Who is whose member, as a save writes it: the group's id by the room and id of each member.
  std::map<std::pair<int, int>, int> Memberships() const {
    std::map<std::pair<int, int>, int> members;
    for (CRItem* item : Items())
      if (item->groupParent) members[{item->roomIndex, item->index}] = item->groupParent->index;
    return members;
  }

  // What a cut put on the clipboard (the room, id and name each record was taken with; none while
  // the clipboard holds no cut), and what each item of the world is called, by its serial.
  using Taken = std::vector<std::tuple<int, int, std::string>>;
  Taken CutOnClipboard() const {
    Taken taken;
    auto cut = [](const CItemProp& record) {
      const int state = WHClipState(record);
      return state == WO_CLIP_CUT || state == WO_CLIP_DELETED;
    };
    auto add = [&](const CItemProp& record) { taken.emplace_back(record.roomIndex, record.itemIndex, record.title); };
    if (cut(WHClipboardRecord())) add(WHClipboardRecord());
    const std::vector<tagClipEntry>* list = world->WOGetClipboardList();
    if (list && !list->empty() && cut(*list->front().record))
      for (const tagClipEntry& entry : *list) add(*entry.record);
    return taken;
  }
  std::map<uint64_t, std::string> NamesBySerial() const {
    std::map<uint64_t, std::string> names;
    for (CRItem* item : Items()) names.emplace(item->serial, item->name);
    return names;
  }
  // A cut made since `clipboard` and `present` were taken holds only items it took out of the
  // world, each once, so that Undo (or Paste) brings back no item that is still there.
  std::string FirstItemHeldTwice(const Taken& clipboard, const std::map<uint64_t, std::string>& present) const {
    const Taken now = CutOnClipboard();
    if (now.empty() || now == clipboard) return "";
    std::multiset<std::string> gone;
    const std::map<uint64_t, std::string> after = NamesBySerial();
    for (const auto& [serial, name] : present)
      if (!after.count(serial)) gone.insert(name);
    for (const auto& [room, id, name] : now) {
      const auto found = gone.find(name);
      if (found == gone.end()) return name + " is on the clipboard as cut, and the world still holds it";
      gone.erase(found);
    }
    return "";
  }

  fs::path folder;
  whtest::RunningEngine engine{64, 48, "Mock"};
  CRWorld* world = nullptr;
};

// Edit > Cut and Edit > Delete of a group go to the group item selected and are carried out at the
// next tick: the group goes with its members, and Undo brings them back.
TEST_F(RunningEdits, CutOrDeleteOfAGroupTakesItWithItsMembersAtTheNextTick) {
  for (const int edit : {kCut, kDelete}) {
    SCOPED_TRACE(edit == kCut ? "cut" : "delete");
    Click(Item("Book"));  // a member: the pointer selects its group item
    CRItem* selected = nullptr;
    ASSERT_EQ(world->WOGetSelection(nullptr, &selected), 1);
    ASSERT_EQ(selected, Item("Shelf"));
    ASSERT_EQ(RAPIsRunTimeEditAvailable(edit), 1);
    ASSERT_EQ(RAPRunTimeEdit(edit), 1);
    EXPECT_NE(Item("Shelf"), nullptr) << "queued: nothing happens before the tick";
    Tick();
    for (const char* name : {"Shelf", "Book", "Vase"}) EXPECT_EQ(Item(name), nullptr) << name;
    EXPECT_NE(Item("Lamp"), nullptr) << "the rest of the room stays";
    ASSERT_EQ(RAPRunTimeEdit(kUndo), 1);
    Tick();
    ASSERT_NE(Item("Shelf"), nullptr);
    EXPECT_EQ(MemberNames("Shelf"), (std::multiset<std::string>{"Book", "Vase"}));
  }
}

// A group turned by the keys (the input going to the selected item) turns every member with it in
// the same tick.
TEST_F(RunningEdits, AGroupsMembersAllTurnWithItInTheSameTick) {
  Click(Item("Leg 2"));
  RAPUserInput(kTargetSelected, 0);
  RAPUserInput(kTurnLeft, 0);
  Tick();
  const D3DVECTOR turned = Item("Stool")->pose.front;
  ASSERT_GT(std::fabs(turned.x), 0.01f) << "the group turned";
  for (const char* leg : {"Leg 1", "Leg 2", "Leg 3"}) {
    const D3DVECTOR front = Item(leg)->pose.front;
    EXPECT_NEAR(front.x, turned.x, 1e-4f) << leg;
    EXPECT_NEAR(front.z, turned.z, 1e-4f) << leg;
  }
}

// A member that walked into another room left its group there, and stays, loose, when the group is
// deleted; the run list names the room that holds it, which runs its statements from then on.
TEST_F(RunningEdits, AMemberLeftInAnotherRoomRunsInTheRoomThatHoldsIt) {
  CRSector *hall = nullptr, *yard = nullptr;
  ASSERT_TRUE(world->WOFindRoom(kHall, &hall) && world->WOFindRoom(kYard, &yard));
  ASSERT_EQ(world->WOMoveItemToRoom(hall, Item("Vase"), kYard), 1);
  Click(Item("Book"));
  ASSERT_EQ(RAPRunTimeEdit(kDelete), 1);
  Tick();
  EXPECT_EQ(Item("Shelf"), nullptr);
  CRItem* vase = Item("Vase");
  ASSERT_NE(vase, nullptr);
  EXPECT_EQ(vase->groupParent, nullptr);
  bool listed = false;
  for (const auto& [item, room] : world->WORunList())
    if (item == vase) listed = room == yard;
  EXPECT_TRUE(listed) << "its statements run while the user is away, from the room that holds it";
  EXPECT_EQ(FirstFault(), "");
}

// A member its statements take to another room leaves its group there; a group its statements
// send to another room takes its members along. Edit > Cut or Delete of the group then takes the
// group with the members it holds, in its room, and leaves the member that went away where it
// stands; Undo brings back what went, and Paste after the Cut pastes what went: no item stands
// twice.
TEST_F(RunningEdits, CutOfAGroupTakesTheMembersItsRoomHoldsAndNoMemberThatLeft) {
  struct Case {
    const char* how;
    const char* group;
    int room;                            // where the group stands once its statements ran
    std::multiset<std::string> members;  // what it holds then
    const char* away;                    // the member that went alone, if any
    std::function<void()> select;        // sends them, the group left selected
  };
  const std::vector<Case> cases = {
      {"a member's statements take it to the Yard", "Shelf", kHall, {"Book"}, "Vase", [this] {
         RightClick(Item("Book"));  // the Vase's statements give way to the Lamp's
         Tick();
         Click(Item("Book"));  // the Shelf is selected: the Vase goes to the marker in the Yard
         Tick();
       }},
      {"the group's statements take it to the Yard", "Rack", kYard, {"Cup"}, nullptr, [this] {
         Click(Item("Rack"));
         Tick();
       }},
  };
  auto names = [&] {
    std::multiset<std::string> all;
    for (CRItem* item : Items())
      if (!item->ITIsArchitecture()) all.insert(item->name);
    return all;
  };
  const std::string file = (folder / "world.rwq").string();
  for (const Case& c : cases) {
    for (const int edit : {kCut, kDelete, kPaste}) {
      SCOPED_TRACE(std::string(c.how) + (edit == kCut ? ", cut" : edit == kDelete ? ", delete" : ", cut and paste"));
      ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1);
      world = WHState().world;
      c.select();
      CRItem* selected = nullptr;
      ASSERT_EQ(world->WOGetSelection(nullptr, &selected), 1);
      ASSERT_EQ(selected, Item(c.group));
      EXPECT_EQ(selected->roomIndex, c.room);
      EXPECT_EQ(MemberNames(c.group), c.members);
      for (const std::string& member : c.members) EXPECT_EQ(Item(member.c_str())->roomIndex, selected->roomIndex) << member;
      CRItem* away = c.away ? Item(c.away) : nullptr;
      if (c.away) {
        ASSERT_NE(away, nullptr);
        EXPECT_EQ(away->roomIndex, kYard);
        EXPECT_EQ(GroupOf(c.away), "") << "it left the group as it left the room";
      }
      EXPECT_EQ(FirstFault(), "");
      const std::multiset<std::string> before = names();

      ASSERT_EQ(RAPRunTimeEdit(edit == kDelete ? kDelete : kCut), 1);
      Tick();
      EXPECT_EQ(Item(c.group), nullptr);
      for (const std::string& member : c.members) EXPECT_EQ(Item(member.c_str()), nullptr) << member << " goes with it";
      if (c.away) EXPECT_EQ(Item(c.away), away) << "the member that left stays where it stands";

      // Undo and Paste act at once.
      EXPECT_EQ(RAPRunTimeEdit(edit == kPaste ? kPaste : kUndo), 1);
      EXPECT_EQ(FirstFault(), "");
      std::multiset<std::string> expected = before;
      std::string group = c.group;
      if (edit == kPaste) {
        expected.erase(expected.find(group));
        expected.insert(group = "Copy 1 of: " + group);
      }
      EXPECT_EQ(names(), expected) << "no item twice";
      EXPECT_EQ(MemberNames(group.c_str()), c.members);
    }
  }
}

// Edit > Cut or Delete of an item that passed into another room in the tick that carries the edit
// out (the Box, moved forward by the keys, stands on the Yard's floor, which overlaps the Hall's)
// takes it from the room it then stands in, and Undo brings back that one item.
TEST_F(RunningEdits, CutOfAnItemThatLeftItsRoomInTheSameTickTakesItWhereItStands) {
  const std::string file = (folder / "world.rwq").string();
  for (const int edit : {kCut, kDelete}) {
    SCOPED_TRACE(edit == kCut ? "cut" : "delete");
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1);
    world = WHState().world;
    Click(Item("Box"));
    RAPUserInput(kTargetSelected, 0);
    RAPUserInput(kForward, 0);
    RAPUserInput(kTargetUser, 0);
    Tick();  // the move asks for the way into the Yard, which the next tick takes
    ASSERT_EQ(Item("Box")->roomIndex, kHall);
    ASSERT_EQ(RAPRunTimeEdit(edit), 1);
    Tick();
    EXPECT_EQ(Item("Box"), nullptr);
    ASSERT_EQ(RAPRunTimeEdit(kUndo), 1);
    EXPECT_EQ(FirstFault(), "");
    int boxes = 0;
    for (CRItem* item : Items()) boxes += std::string(item->name) == "Box" ? 1 : 0;
    EXPECT_EQ(boxes, 1);
  }
}

// Convert to parent, from the design menu, makes a group only of an item that is in none and is
// none: a member made a group would take members of its own, which lose their group, and name an
// id the next group given it takes them by, when the group around it goes. Whatever the menu
// offers, a member, a group item and a wall stay as they are.
TEST_F(RunningEdits, ConvertToParentIsRefusedForAMemberAGroupOrAWall) {
  CRItem* wall = nullptr;
  for (CRItem* item : Items())
    if (!wall && item->ITIsWall()) wall = item;
  ASSERT_NE(wall, nullptr);
  for (CRItem* item : {wall, Item("Stool"), Item("Leg 1")}) {
    SCOPED_TRACE(item->name);
    const int wasGroup = item->ITIsGroup();
    RightClick(item);
    EXPECT_EQ(RAPIsItemConvertibleToParent(), 0) << "the menu does not offer it";
    EXPECT_EQ(RAPConvertToParent(), 2);
    EXPECT_EQ(item->ITIsGroup(), wasGroup);
    EXPECT_EQ(RAPIsAnyGroupCurrent(), 0);
    EXPECT_EQ(FirstFault(), "");
  }
  // The Stool cut with its legs comes back with them, each a member and nothing more.
  RAPDeselectCurrentGroup();
  Click(Item("Stool"));
  ASSERT_EQ(RAPRunTimeEdit(kCut), 1);
  Tick();
  ASSERT_EQ(RAPRunTimeEdit(kUndo), 1);
  EXPECT_EQ(MemberNames("Stool"), (std::multiset<std::string>{"Leg 1", "Leg 2", "Leg 3"}));
  EXPECT_EQ(FirstFault(), "");
}

// Drop parent, from the design menu, takes the group item apart only once it has no members:
// a group that still has them, current or not, stays a group with them (the members would name an
// item that is no group), whatever the menu offers. The current group left without members drops.
TEST_F(RunningEdits, DropParentIsRefusedWhileTheGroupHasMembers) {
  RightClick(Item("Shelf"));
  ASSERT_EQ(RAPSelectThisGroup(), 1);
  for (const char* group : {"Shelf", "Stool"}) {  // the current group, and one that is not
    SCOPED_TRACE(group);
    const std::multiset<std::string> before = MemberNames(group);
    RightClick(Item(group));
    EXPECT_EQ(RAPIsParentDroppable(), 0) << "the menu does not offer it";
    EXPECT_EQ(RAPDropAsParent(), 2);
    EXPECT_EQ(Item(group)->ITIsGroup(), 1);
    EXPECT_EQ(MemberNames(group), before);
    EXPECT_EQ(FirstFault(), "");
  }
  CRItem* current = nullptr;
  ASSERT_EQ(world->WOGetCurrentGroup(&current), 1);
  EXPECT_EQ(current, Item("Shelf")) << "the refusal leaves the current group";

  for (const char* member : {"Book", "Vase"}) {
    RightClick(Item(member));
    ASSERT_EQ(RAPDropAsChild(), 1) << member;
  }
  RightClick(Item("Shelf"));
  ASSERT_EQ(RAPIsParentDroppable(), 1);
  EXPECT_EQ(RAPDropAsParent(), 1);
  EXPECT_EQ(Item("Shelf")->ITIsGroup(), 0);
  EXPECT_EQ(RAPIsAnyGroupCurrent(), 0);
  EXPECT_EQ(FirstFault(), "");
}

// Edit > Paste of a group without members (made by Compose, copied before any member joined) puts
// the copy in front of the user and says so: it is drawn, and stays, where it stands.
TEST_F(RunningEdits, PasteOfAGroupWithoutMembersPlacesItAndSucceeds) {
  RightClick(Item("Box"));
  ASSERT_EQ(RAPConvertToParent(), 1);
  Click(Item("Box"));
  ASSERT_EQ(RAPRunTimeEdit(kCopy), 1);
  Tick();
  ASSERT_EQ(RAPIsRunTimeEditAvailable(kPaste), 1);
  EXPECT_EQ(RAPRunTimeEdit(kPaste), 1);
  CRItem* copy = Item("Copy 1 of: Box");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ITIsGroup(), 1);
  EXPECT_TRUE(MemberNames(copy->name).empty());
  const CRItem* user = WHState().user;
  EXPECT_GT(copy->pose.position.z, user->pose.position.z + 2.0f) << "in front of the user";
  auto drawnAt = [&] {  // where the driver last put the copy's frame
    std::string last;
    for (const std::string& call : whtest::LoadedMockDriver().calls)
      if (call.rfind("17 " + std::to_string(copy->frameId) + " ", 0) == 0) last = call;
    float x = NAN, y = NAN, z = NAN;
    std::sscanf(last.c_str(), "17 %*d %f %f %f", &x, &y, &z);
    return D3DVECTOR{x, y, z};
  };
  auto apart = [](const D3DVECTOR& a, const D3DVECTOR& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); };
  for (const char* when : {"pasted", "a tick later"}) {
    SCOPED_TRACE(when);
    EXPECT_LT(apart(drawnAt(), copy->pose.position), 1e-3f) << "drawn where it stands";
    EXPECT_LT(apart(copy->committedPose.position, copy->pose.position), 1e-3f) << "and stays there";
    Tick();
  }
  EXPECT_EQ(FirstFault(), "");
}

// Edit > Cut (or Copy) of a group in the Hall, and Edit > Paste after Go to marker into the
// smaller Garden: the group lands in front of the user with its members about it as they stood.
// Documents, 8 to the right of Home, would stand past the Garden's wall: it stands just inside it,
// moved straight in from that wall, half its size from it, and still Home's member; Notes, which
// fits, keeps its place by Home. Nothing is lost, and a tick leaves each where it stands. A single
// item pasted with the user by the Garden's hedge, which it would land beyond, stands inside it too;
// with the user so near the hedge that it would stand on them, it stands where it leaves them free.
TEST_F(RunningEdits, APastedGroupsMembersStandWithinTheWallsOfTheRoomItIsPastedIn) {
  constexpr int kGarden = 1001;
  const fs::path file = folder / "garden.rwq";
  whtest::WorldWriter writer(file, [](CWorldProp& w) {
    AddMarker(w, "Garden", kGarden);
    AddMarker(w, "Hedge", kGarden, {-3.0f, 1.4f, 3.5f});  // 2.5 before the far wall, looking at it
    AddMarker(w, "Close", kGarden, {-3.0f, 1.4f, 4.6f});  // so near it the user's reach is at it
  });
  writer.Room("Hall", 12.0f);
  writer.Item([](CItemProp& i) { Named(i, "Home", -9.0f, 6.0f).isg = 1; });  // 100
  writer.Item([](CItemProp& i) { Named(i, "Documents", -1.0f, 6.0f).groupIndex = 100; });
  writer.Item([](CItemProp& i) { Named(i, "Notes", -11.0f, 6.0f).groupIndex = 100; });
  writer.Item([](CItemProp& i) { Named(i, "Lamp", -6.0f, 9.0f); });
  writer.Room("Garden", 6.0f);
  writer.Close();
  for (const int edit : {kCut, kCopy}) {
    SCOPED_TRACE(edit == kCut ? "cut" : "copy");
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1) << engine.InfoMessage() << " " << engine.Comment();
    world = WHState().world;
    ASSERT_EQ(MemberNames("Home"), (std::multiset<std::string>{"Documents", "Notes"}));
    Click(Item("Home"));
    ASSERT_EQ(RAPRunTimeEdit(edit), 1);
    Tick();
    ASSERT_EQ(RAPGoToMarker("Garden"), 1);
    Tick();  // the user enters the Garden
    CRSector* garden = WHState().currentRoom;
    ASSERT_STREQ(garden->name, "Garden");
    ASSERT_EQ(RAPRunTimeEdit(kPaste), 1) << engine.InfoMessage() << " " << engine.Comment();

    CRItem* home = Item("Copy 1 of: Home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(MemberNames(home->name), (std::multiset<std::string>{"Documents", "Notes"})) << "the group stays whole";
    CRItem *documents = nullptr, *notes = nullptr;
    CRItem* member = nullptr;
    for (int more = home->ITFirstChild(&member); more; more = home->ITNextChild(&member))
      (std::string(member->name) == "Documents" ? documents : notes) = member;
    ASSERT_TRUE(documents && notes);
    const D3DVECTOR& at = home->pose.position;
    EXPECT_NEAR(notes->pose.position.x - at.x, -2.0f, 1e-3f) << "Notes fits, and keeps its place by Home";
    EXPECT_NEAR(notes->pose.position.z - at.z, 0.0f, 1e-3f);
    EXPECT_NEAR(documents->pose.position.x, garden->boundsMax.x - documents->size / 2.0f, 1e-3f)
        << "Documents, 8 to the right of Home where the wall stands less than 8 away, stands half its size from it";
    EXPECT_NEAR(documents->pose.position.z, at.z, 1e-3f) << "moved straight in";
    for (const char* when : {"pasted", "a tick later"}) {
      SCOPED_TRACE(when);
      for (CRItem* item : {home, documents, notes}) {
        const D3DVECTOR& p = item->pose.position;
        const float half = item->size / 2.0f - 1e-3f;
        EXPECT_EQ(item->roomIndex, kGarden) << item->name;
        EXPECT_EQ(garden->SEIsPointInRoom(&p), 1) << item->name << " at x " << p.x << ", z " << p.z;
        EXPECT_TRUE(p.x - half >= garden->boundsMin.x && p.x + half <= garden->boundsMax.x &&
                    p.z - half >= garden->boundsMin.z && p.z + half <= garden->boundsMax.z)
            << item->name << " at x " << p.x << ", z " << p.z << " stands within the Garden's walls, from x "
            << garden->boundsMin.x << " to " << garden->boundsMax.x << " and z " << garden->boundsMin.z << " to "
            << garden->boundsMax.z;
        EXPECT_LT(std::hypot(item->committedPose.position.x - p.x, item->committedPose.position.z - p.z), 1e-3f)
            << item->name << " stays there";
      }
      Tick();
    }
    std::multiset<std::string> names;
    for (CRItem* item : Items())
      if (!item->ITIsArchitecture() && !item->ITIsTheUser() && !item->ITIsSidekin()) names.insert(item->name);
    std::multiset<std::string> expected = {"Lamp", "Copy 1 of: Home", "Documents", "Notes"};
    if (edit == kCopy) expected.insert({"Home", "Documents", "Notes"});
    EXPECT_EQ(names, expected) << "nothing lost";
    EXPECT_EQ(FirstFault(), "");
  }

  // The Lamp cut from the Hall and pasted with the user at the marker.
  auto pasteLampAt = [&](const char* marker) {
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1);
    world = WHState().world;
    Click(Item("Lamp"));
    ASSERT_EQ(RAPRunTimeEdit(kCut), 1);
    Tick();
    ASSERT_EQ(RAPGoToMarker(marker), 1);
    Tick();
    ASSERT_EQ(RAPRunTimeEdit(kPaste), 1);
  };
  SCOPED_TRACE("a single item by the hedge");
  pasteLampAt("Hedge");
  if (HasFatalFailure()) return;
  const CRItem* lamp = Item("Copy 1 of: Lamp");
  ASSERT_NE(lamp, nullptr);
  CRSector* garden = WHState().currentRoom;
  EXPECT_EQ(lamp->roomIndex, kGarden);
  EXPECT_EQ(garden->SEIsPointInRoom(&lamp->pose.position), 1) << "at z " << lamp->pose.position.z;
  EXPECT_NEAR(lamp->pose.position.z, garden->boundsMax.z - lamp->size / 2.0f, 1e-3f) << "half its size from the hedge";
  EXPECT_NEAR(lamp->pose.position.x, WHState().user->pose.position.x, 1e-3f) << "straight before the user";

  SCOPED_TRACE("again, with the user so near the hedge that the lamp would stand on them");
  pasteLampAt("Close");
  if (HasFatalFailure()) return;
  EXPECT_GT(StepBack(), kStep) << "the user steps back from the hedge";
  EXPECT_EQ(FirstFault(), "");
}

// Design > New icon... finished with the user by the Garden's far hedge, looking at it or into a
// corner, and the other ways a new item comes in there (a file dropped, two dropped at once, a
// group file by each of its ways in, with a member far to the group's side): each new item and
// member stands within the hedge and stays there through a tick, so that no recovery is offered for
// it. A new item the user faces the hedge for stands straight before the user, half its size from
// the hedge. With the user so near the hedge that it would stand on them, a new item (not a group's
// member) stands where it leaves them free: they step back. (The walk that places a drop's further
// files finds no slot in a corner.)
TEST_F(RunningEdits, ANewItemStandsWithinTheWallsOfItsRoomWhicheverWayItComesIn) {
  constexpr int kGarden = 1000;  // the world's one room
  const fs::path file = folder / "garden.rwq";
  whtest::WorldWriter writer(file, [](CWorldProp& w) {
    AddMarker(w, "Hedge", kGarden, {-3.0f, 1.4f, 3.5f});  // 2.5 before the far hedge, looking at it
    AddMarker(w, "Corner", kGarden, {-1.0f, 1.4f, 4.5f}, {0.7071f, 0.0f, 0.7071f});
    AddMarker(w, "Close", kGarden, {-3.0f, 1.4f, 4.6f});  // so near the hedge the user's reach is at it
  });
  writer.Room("Garden", 6.0f);
  writer.Close();
  const std::string wide = whtest::GroupFile(folder / "wide.riq")
                               .Item("Wide", [](CItemProp& r) { r.isg = 1; })
                               .Item("Far", [](CItemProp& r) {
                                 r.groupIndex = whtest::kGroupMember;
                                 r.position = {8.0f, 0.0f, 0.0f};
                               })
                               .Close();
  auto newIcon = [this](const char* target) {
    CItemProp record;  // as the icon wizard answers for a new icon
    record.IPInitialise();
    RUSafeStrncpy(record.title, "New icon", RK_TEXT - 1);
    RUSafeStrncpy(record.target, target, RK_TEXT - 1);
    record.scale = 1.0f;
    return whtest::ApplyItemAnswer(folder, record);
  };
  // Files dropped on the view, as the main window hands them over.
  auto drop = [this](const std::vector<std::string>& names) {
    CRDisplay& display = engine.Display();
    display.RDSetDragLoc(kClickX, kClickY, 0);
    int result = 1;
    for (const std::string& name : names) {
      if (RAPNewItem(whtest::WriteFile(folder / name, "x").c_str()) != 1) result = 2;
      display.RDSetDragLoc(0, 0, 1);
    }
    display.RDSetDragLoc(kClickX, kClickY, 2);
    return result;
  };
  struct Way {
    std::string what;
    std::function<int()> bring;
    bool single = false;  // one item, placed by its own size
    bool inCorner = true;
    bool group = false;  // a group read from a file: its members stand where the group file puts them
  };
  std::vector<Way> ways = {
      {"Design > New icon...", [&] { return newIcon(""); }, true},
      {"Design > New icon... of a program", [&] { return newIcon("/bin/true"); }, true},
      {"a file dropped", [&] { return drop({"notes.txt"}); }, true},
      {"two files dropped at once", [&] { return drop({"notes.txt", "plans.txt"}); }, false, false},
  };
  for (const whtest::GroupDoor& door : whtest::GroupDoors(folder))
    ways.push_back({door.what, [door, wide] { return door.bring(wide); }, false, true, true});

  for (const std::string stand : {"Hedge", "Corner", "Close"}) {
    for (const Way& way : ways) {
      if (stand == "Corner" && !way.inCorner) continue;
      SCOPED_TRACE(way.what + " by the " + stand);
      ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1) << engine.InfoMessage() << " " << engine.Comment();
      world = WHState().world;
      ASSERT_EQ(RAPGoToMarker(stand.c_str()), 1);
      Tick();
      const std::uint64_t since = CRItem::ITNextSerial();
      ASSERT_EQ(way.bring(), 1) << engine.InfoMessage() << " " << engine.Comment();
      std::vector<CRItem*> added;
      for (CRItem* item : Items())
        if (item->serial >= since && !item->ITIsArchitecture()) added.push_back(item);
      ASSERT_FALSE(added.empty());
      CRSector* garden = WHState().currentRoom;
      if (way.single && stand == "Hedge") {
        const CRItem* item = added.front();
        EXPECT_NEAR(item->pose.position.z, garden->boundsMax.z - item->size / 2.0f, 1e-3f) << "half its size from it";
        EXPECT_NEAR(item->pose.position.x, WHState().user->pose.position.x, 1e-3f) << "straight before the user";
      }
      for (const char* when : {"come in", "a tick later"}) {
        SCOPED_TRACE(when);
        for (CRItem* item : added) {
          const D3DVECTOR& p = item->pose.position;
          EXPECT_EQ(item->roomIndex, garden->id) << item->name;
          EXPECT_EQ(garden->SEIsPointInRoom(&p), 1)
              << item->name << " at x " << p.x << ", z " << p.z << " stands within the Garden's walls, from x "
              << garden->boundsMin.x << " to " << garden->boundsMax.x << " and z " << garden->boundsMin.z << " to "
              << garden->boundsMax.z;
          EXPECT_LT(std::hypot(item->committedPose.position.x - p.x, item->committedPose.position.z - p.z), 1e-3f)
              << item->name << " stays there";
        }
        EXPECT_EQ(RAPAreThereEscapees(1), 0) << "Recover icons is offered";
        EXPECT_EQ(RAPAreThereEscapees(2), 0) << "Recover features is offered";
        Tick();
      }
      EXPECT_EQ(FirstFault(), "");
      if (way.group) continue;
      // What came in leaves the user free: a step back from the hedge moves them.
      EXPECT_GT(StepBack(), kStep) << "the user stays held by what came in";
    }
  }
}

// The Shelf's vase, sent to the Yard by its statements, and two of the Stool's legs, sent to the
// Hall and to the Attic (where the Chest has the Stool's id), leave their groups as they leave their
// rooms: File > Save and File > Open keep each in none, and none joins a group an id of its new
// room names. Edit > Delete of the Chest takes its lid and no leg, and Undo brings it back with its
// lid alone. A file an earlier build wrote, whose members name the groups they left, opens with
// those that name no group of their room in none.
TEST_F(RunningEdits, MembersTheirStatementsTakeToAnotherRoomLeaveTheirGroupsThroughASaveAndAnOpen) {
  auto goTo = [&](const std::string& marker) {
    return whtest::WriteFile(folder / (marker + ".rvc"), "ON select GOTO " + marker + "\r\n");
  };
  const Statements wandering{goTo("There"), goTo("Here"), goTo("Up")};
  const std::map<std::string, int> away = {{"Vase", kYard}, {"Leg 2", kHall}, {"Leg 3", kAttic}};
  // A click on each group reaches its members, whose statements take them away in the tick.
  auto send = [&] {
    for (const char* group : {"Shelf", "Stool"}) {
      Click(Item(group));
      Tick();
    }
    for (const auto& [name, room] : away) ASSERT_EQ(Item(name.c_str())->roomIndex, room) << name;
  };
  auto saveAndOpen = [&](const fs::path& file) {
    int saved = 0;
    ASSERT_EQ(RAPFileSave(&saved), 1) << engine.Comment();
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1) << engine.Comment();
    world = WHState().world;
  };
  // Undo brings the Chest back (into the room the user stands in, the Hall) with its members.
  auto deleteAndUndoTheChest = [&](const std::multiset<std::string>& members) {
    Click(Item("Chest"));
    ASSERT_EQ(RAPRunTimeEdit(kDelete), 1);
    Tick();
    EXPECT_EQ(Item("Chest"), nullptr);
    EXPECT_EQ(Item("Lid"), nullptr);
    ASSERT_EQ(RAPRunTimeEdit(kUndo), 1);
    EXPECT_EQ(FirstFault(), "");
    EXPECT_EQ(MemberNames("Chest"), members);
  };

  const fs::path scene = folder / "scene.rwq";
  ASSERT_NO_FATAL_FAILURE(MakeWorld(scene, wandering));
  ASSERT_NO_FATAL_FAILURE(send());
  for (const char* when : {"after the tick", "saved and opened"}) {
    SCOPED_TRACE(when);
    if (std::string(when) != "after the tick") ASSERT_NO_FATAL_FAILURE(saveAndOpen(scene));
    EXPECT_EQ(FirstFault(), "");
    for (const auto& [name, room] : away) {
      EXPECT_EQ(Item(name.c_str())->roomIndex, room) << name;
      EXPECT_EQ(GroupOf(name.c_str()), "") << name;
    }
    EXPECT_EQ(MemberNames("Shelf"), std::multiset<std::string>{"Book"});
    EXPECT_EQ(MemberNames("Stool"), std::multiset<std::string>{"Leg 1"});
    EXPECT_EQ(MemberNames("Chest"), std::multiset<std::string>{"Lid"});
  }
  ASSERT_NO_FATAL_FAILURE(deleteAndUndoTheChest({"Lid"}));
  EXPECT_EQ(Item("Leg 3")->roomIndex, kAttic) << "the Chest's delete took no leg";

  // As an earlier build saved the scene: the members that left name the groups they left, by the
  // ids those have in their own rooms. The Leg in the Attic names the Chest's id there, and is its
  // member as far as the file tells.
  const fs::path earlier = folder / "earlier.rwq";
  ASSERT_NO_FATAL_FAILURE(MakeWorld(earlier, wandering));
  const std::map<std::string, int> left = {{"Vase", Item("Shelf")->index}, {"Leg 2", Item("Stool")->index},
                                           {"Leg 3", Item("Stool")->index}};
  ASSERT_NO_FATAL_FAILURE(send());
  for (const auto& [name, group] : left) Item(name.c_str())->groupParentIndex = group;
  ASSERT_NO_FATAL_FAILURE(saveAndOpen(earlier));
  EXPECT_EQ(FirstFault(), "");
  EXPECT_EQ(GroupOf("Vase"), "");
  EXPECT_EQ(GroupOf("Leg 2"), "");
  EXPECT_EQ(MemberNames("Chest"), (std::multiset<std::string>{"Lid", "Leg 3"}));
  ASSERT_NO_FATAL_FAILURE(deleteAndUndoTheChest({"Lid", "Leg 3"}));
}

// An item's properties, as the item wizard answers them in the file it leaves, change its target
// and leave it where it stands, whether it has statements or none: File > Save and File > Open find
// each there, and the world opened weighs what the session weighed the world it saved.
TEST_F(RunningEdits, AnItemsPropertiesLeaveItWhereItStandsThroughASaveAndAnOpen) {
  const std::vector<const char*> names = {"Lamp", "Box"};  // with statements, and without
  std::map<std::string, D3DVECTOR> places;
  for (const char* name : names) {
    CRItem* item = Item(name);
    places[name] = item->pose.position;
    CItemProp record;
    record.IPInitialise();
    item->ITFillRecord(&record);
    RUSafeStrncpy(record.target, "/bin/false", RK_TEXT - 1);
    ASSERT_EQ(whtest::ApplyItemAnswer(folder, record), 1) << name;
  }
  const std::uint64_t kept = world->WOBoundBytes();
  int saved = 0;
  ASSERT_EQ(RAPFileSave(&saved), 1) << engine.Comment();
  ASSERT_EQ(RAPReloadThroughTemp((folder / "world.rwq").c_str(), 0), 1) << engine.Comment();
  world = WHState().world;
  for (const char* name : names) {
    const CRItem* item = Item(name);
    EXPECT_STREQ(item->target, "/bin/false") << name;
    EXPECT_NEAR(item->pose.position.x, places[name].x, 1e-4f) << name;
    EXPECT_NEAR(item->pose.position.y, places[name].y, 1e-4f) << name;
    EXPECT_NEAR(item->pose.position.z, places[name].z, 1e-4f) << name;
  }
  EXPECT_EQ(world->WOBoundBytes(), kept);
}

// View > Arrange in a row and the Recover... commands, with the ticks after them, leave every item's
// block as its next load writes it: the world opened weighs what the session weighed the world it
// saved, and saves what the session saved. The Shelf, below the floor, tries every slot and finds
// none free (its huge Book is in the user's way at each): it goes back where it stood, with the
// clearances it has there, not those of a slot it tried. The Lamp and the Stone stand outside the
// room for the recoveries.
TEST_F(RunningEdits, ArrangingLeavesTheWorldAsItsNextLoadWeighsIt) {
  const fs::path original = folder / "arranged.rwq", file = folder / "arranging.rwq", again = folder / "again.rwq";
  whtest::WorldWriter writer(original);
  writer.Room("Hall", 8.0f);
  writer.Item([](CItemProp& i) {
    Named(i, "Shelf", -4.0f, 7.0f).isg = 1;  // 100
    i.position.y = -0.5f;
  });
  writer.Item([](CItemProp& i) {
    Named(i, "Book", -3.0f, 7.0f).groupIndex = 100;
    i.position.y = -0.5f;
    i.scale = 40.0f;
  });
  writer.Item([](CItemProp& i) { Named(i, "Lamp", 20.0f, 6.0f); });
  writer.Item([](CItemProp& i) { Named(i, "Stone", 20.0f, 2.0f).target[0] = '\0'; });
  writer.Close();
  const struct {
    const char* what;
    int (*command)();
    bool shelfStays;  // where it stood
  } commands[] = {
      {"View > Arrange in a row", [] { return RAPArrangeStepped(); }, true},
      {"Recover doors", [] { return RAPArrangeRecover(0); }, true},
      {"Recover icons", [] { return RAPArrangeRecover(1); }, false},  // it is outside, below the floor
      {"Recover features", [] { return RAPArrangeRecover(2); }, true},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.what);
    fs::copy_file(original, file, fs::copy_options::overwrite_existing);
    ASSERT_EQ(RAPReloadThroughTemp(file.c_str(), 0), 1) << engine.Comment();
    world = WHState().world;
    const tagItemPose shelf = Item("Shelf")->committedPose;
    command.command();
    for (int tick = 0; tick < 3; ++tick) Tick();
    EXPECT_EQ(std::memcmp(&Item("Shelf")->committedPose, &shelf, sizeof shelf) == 0, command.shelfStays);
    SaveAndOpenAsTheSessionWeighedIt(file, again);
  }
}

// An item's properties that change its size leave its block as its next load writes it: the
// clearances it is saved with are those its footprint has where it stands at its new size, not
// those of the item it replaced. The Lamp, whose statements moved it (a move no save keeps), stands
// committed where it was. The world opened weighs what the session
// weighed the world it saved, and saves what the session saved.
TEST_F(RunningEdits, AnItemsPropertiesThatResizeItLeaveTheWorldAsItsNextLoadWeighsIt) {
  Item("Lamp")->inputQueue->FIPushFIFOCommand(CMD_FORWARD, 3.0f);
  for (int tick = 0; tick < 3; ++tick) Tick();
  ASSERT_NE(std::memcmp(&Item("Lamp")->pose, &Item("Lamp")->committedPose, sizeof(tagItemPose)), 0) << "the Lamp moved";
  const struct {
    const char* name;
    float size;
  } resized[] = {{"Box", 40.0f}, {"Lamp", 7.5f}, {"Crate", 0.25f}};
  for (const auto& [name, size] : resized) {
    CItemProp record;
    record.IPInitialise();
    Item(name)->ITFillRecord(&record);
    record.scale = size;
    ASSERT_EQ(whtest::ApplyItemAnswer(folder, record), 1) << name;
    EXPECT_EQ(Item(name)->size, size) << name;
  }
  world->WOClearSelection();  // the last one answered stays selected, and a load selects nothing
  SaveAndOpenAsTheSessionWeighedIt(folder / "world.rwq", folder / "resized.rwq");
}

// What the desktop's menus, keys and mouse hand the engine, at random, to random items, groups,
// members and walls, with the ticks that carry them out between, and File > Save and File > Open:
// the world holds together after every step, and a cut holds on the clipboard only what it took
// out of the world, so that no item comes back twice. The world opened again holds every member in
// the group it was in, no other, and weighs what the session weighed the world it saved. Each round
// starts from a copy of the world file with its own seed, said on a failure; the environment's
// TALVO_EDITS_SEED runs that one round again.
TEST_F(RunningEdits, RandomEditsBetweenTicksLeaveTheWorldWhole) {
  constexpr unsigned kRounds = 40, kSteps = 120;
  const char* only = std::getenv("TALVO_EDITS_SEED");
  const unsigned first = only ? static_cast<unsigned>(std::strtoul(only, nullptr, 10)) : 115;
  const unsigned rounds = only ? 1 : kRounds;
  const std::string file = (folder / "world.rwq").string();
  CRDisplay& display = engine.Display();
  for (unsigned seed = first; seed < first + rounds; ++seed) {
#ifdef RUNNING_EDITS_SANITIZED
    g_round = seed;
    __sanitizer_set_death_callback(&SayRound);
#endif
    SCOPED_TRACE("seed " + std::to_string(seed) + " (TALVO_EDITS_SEED=" + std::to_string(seed) + " runs it alone)");
    // The round's saves go to a copy of its own, which the next round does not open.
    const fs::path copy = folder / ("round " + std::to_string(seed) + ".rwq");
    fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
    ASSERT_EQ(RAPReloadThroughTemp(copy.c_str(), 0), 1) << "as File > Open loads it";
    world = WHState().world;
    std::mt19937 random(seed);
    auto below = [&](std::size_t n) { return n ? static_cast<std::size_t>(random() % n) : 0; };
    auto anyItem = [&](bool walls) -> CRItem* {
      std::vector<CRItem*> items;
      for (CRItem* item : Items())
        if (!item->ITIsTheUser() && !item->ITIsSidekin() && item->ITIsWall() == walls) items.push_back(item);
      return items.empty() ? nullptr : items[below(items.size())];
    };
    std::string done;
    for (unsigned step = 0; step < kSteps; ++step) {
      const Taken clipboard = CutOnClipboard();
      const std::map<uint64_t, std::string> present = NamesBySerial();
      switch (below(18)) {
        case 0: case 1: done = "click"; Click(anyItem(false)); break;
        case 2: done = "right click"; RightClick(anyItem(false)); break;
        case 3: done = "select next"; RAPUserInput(below(2) ? kSelectNext : kSelectPrevious, 0); break;
        case 4: done = "cut"; RAPRunTimeEdit(kCut); break;
        case 5: done = "delete"; RAPRunTimeEdit(kDelete); break;
        case 6: done = "copy"; RAPRunTimeEdit(kCopy); break;
        case 7: done = "paste"; RAPRunTimeEdit(kPaste); break;
        case 8: done = "undo"; RAPRunTimeEdit(kUndo); break;
        case 9: {  // the compose menu on the item right-clicked
          RightClick(anyItem(false));
          int (*const calls[])() = {&RAPConvertToParent, &RAPConvertToChild, &RAPDropAsChild, &RAPDropAsParent,
                                    &RAPSelectThisGroup, &RAPDeselectCurrentGroup};
          const std::size_t which = below(std::size(calls));
          done = "compose call " + std::to_string(which);
          calls[which]();
          break;
        }
        case 10: done = "compose mode"; RAPSetActionMode(below(2) ? RAP_MODE_COMPOSE : RAP_MODE_NORMAL); break;
        case 11: {  // a wall split in design mode
          done = "split";
          display.RDSetDesignMode(1);
          Click(anyItem(true));
          RAPSplitCurrentWall(below(2) ? 2 : 1, below(2) ? 2 : 1);
          display.RDSetDesignMode(0);
          break;
        }
        case 12: done = "go to marker"; RAPGoToMarker(below(2) ? "Here" : "There"); break;
        case 13: {  // the keys move the selected item
          done = "keys to the selected item";
          RAPUserInput(kTargetSelected, 0);
          RAPUserInput(below(2) ? kTurnLeft : kForward, 0);
          RAPUserInput(kTargetUser, 0);
          break;
        }
        case 14: done = "arrange"; below(2) ? RAPArrangeStepped() : RAPArrangeRecover(static_cast<int>(below(3))); break;
        case 15: {  // the item's property sheet: its wizard's answer, from the file it leaves
          done = "an item's properties";
          CRItem* item = anyItem(false);
          if (!item) break;
          CItemProp record;
          record.IPInitialise();
          item->ITFillRecord(&record);
          RUSafeStrncpy(record.target, std::string(1 + below(200), 't').c_str(), RK_TEXT - 1);
          whtest::ApplyItemAnswer(folder, record);
          break;
        }
        case 16: {
          done = "File > Save, File > Open";
          const std::map<std::pair<int, int>, int> members = Memberships();
          const std::uint64_t kept = world->WOBoundBytes();
          int saved = 0;
          ASSERT_EQ(RAPFileSave(&saved), 1) << "step " << step << ": " << engine.InfoMessage() << " " << engine.Comment();
          ASSERT_EQ(RAPReloadThroughTemp(copy.c_str(), 0), 1) << "step " << step;
          world = WHState().world;
          ASSERT_EQ(FirstFault(), "") << "opened after step " << step;
          ASSERT_EQ(Memberships(), members) << "opened after step " << step << ": every member in its group, no other";
          ASSERT_EQ(world->WOBoundBytes(), kept) << "opened after step " << step << ": the world as the session weighed it";
          break;
        }
        default: done = "ticks"; break;
      }
      for (std::size_t ticks = below(3); ticks > 0; --ticks) Tick();
      std::string fault = FirstFault();
      if (fault.empty()) fault = FirstItemHeldTwice(clipboard, present);
      ASSERT_EQ(fault, "") << "after step " << step << ", " << done;
    }
  }
}

}  // namespace
