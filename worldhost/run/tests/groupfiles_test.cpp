// Group files (".riq") coming into a running world: whatever way one comes in (a drop or New Icon,
// a helper's item answer, a paste, another group file naming it), it adds a group and its members
// and nothing else. A file that would change what the world holds otherwise is refused as damaged
// with the file named, and a refused or failed read leaves the world as it was: the world saved
// afterwards is the world saved before, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "answers.h"
#include "clipboard.h"
#include "commands.h"
#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "recordsin.h"
#include "support/enginehome.h"
#include "support/glsession.h"
#include "support/groupfiles.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace fs = std::filesystem;

namespace {

using whtest::GroupFile;
constexpr int kDocuments = 100, kHome = 101, kShelf = 102;

// A room with the user, "Documents" and "Home" (ids 100, 101) and the group "Shelf" (102) with
// its member "Book"; the world is named "Mine".
class GroupFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = whtest::FreshFolder("groupfiles");
    whtest::WorldWriter writer(folder / "world.rwq", [](CWorldProp& w) { std::strcpy(w.name, "Mine"); });
    writer.Room("Room", 8.0f);
    writer.Item([](CItemProp& i) { Named(i, "Documents", -2.0f, 6.0f); });
    writer.Item([](CItemProp& i) { Named(i, "Home", -6.0f, 6.0f); });
    writer.Item([](CItemProp& i) {
      Named(i, "Shelf", -4.0f, 7.0f);
      i.isg = 1;
    });
    writer.Item([](CItemProp& i) {
      Named(i, "Book", -3.0f, 7.0f);
      i.groupIndex = kShelf;
    });
    writer.Close();
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load((folder / "world.rwq").string()), 1) << engine.InfoMessage();
    world = WHState().world;
    room = WHState().currentRoom;
    own = (folder / "shelf.riq").string();
    ASSERT_EQ(room->SEExportGroup(Item("Shelf"), own.c_str()), 1);
    const fs::path saved = folder / "before.rwq";
    ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1) << engine.InfoMessage();
    before = whtest::ReadFile(saved);
  }

  static void Named(CItemProp& record, const char* title, float x, float z) {
    std::strcpy(record.title, title);
    std::strcpy(record.target, "/bin/true");
    record.position = {x, 1.0f, z};
  }
  CRItem* Item(const char* name) {
    CRItem* item = nullptr;
    return room->SEFindItemByName(name, &item) ? item : nullptr;
  }
  int Count() {
    int n = 0;
    world->WOCountItems(&n);
    return n;
  }
  // How the running world as a save writes it differs from the world saved before anything was
  // read; "" when it does not.
  std::string Changed() {
    const fs::path path = folder / "saved.rwq";
    EXPECT_EQ(RAPSaveWorld(path.c_str()), 1) << engine.InfoMessage();
    return whtest::FirstDifference(whtest::ReadFile(path), before);
  }
  // The world loaded again from its file.
  void Reload() {
    ASSERT_EQ(RAPReLoadWorld(), 1) << engine.InfoMessage();
    world = WHState().world;
    room = WHState().currentRoom;
  }
  std::string Comment() {
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    return comment;
  }
  static int AddStandFor(const std::string& file) {
    CItemProp stand = whtest::StandFor(file);
    return RAPAddItemFromRecord(&stand);
  }
  fs::path At(const std::string& name) const { return folder / name; }
  // Every way a group file comes in, and a helper's answer giving "Documents" the file.
  std::vector<whtest::GroupDoor> Ways() {
    std::vector<whtest::GroupDoor> ways = whtest::GroupDoors(folder);
    ways.push_back({"a helper's answer giving an item of the world a group file", [this](const std::string& file) {
                      CItemProp answer = whtest::StandFor(file, "Documents");
                      Item("Documents")->ITFillRecord(&answer);
                      RUSafeStrncpy(answer.shapeFile, file.c_str(), RK_TEXT - 1);
                      return RAPApplyItemAnswer(answer);
                    }});
    return ways;
  }

  fs::path folder;
  whtest::RunningEngine engine{64, 48, "Mock"};
  CRWorld* world = nullptr;
  CRSector* room = nullptr;
  std::string own;     // the shelf's group file, as the system writes it
  std::string before;  // the world saved before anything was read
};

TEST_F(GroupFiles, AFileThatWouldChangeTheWorldIsRefusedAndTheWorldStaysAsItWas) {
  const std::string kDamaged = ": the group file is damaged: ";
  struct Case {
    const char* what;
    std::function<std::string(const fs::path&)> write;
    std::string cause;  // after the file's name; "" when the reader's own error says it
  };
  const std::vector<Case> cases = {
      {"an item record with an item's id",
       [](const fs::path& p) {
         return GroupFile(p).Group("G").Item("Replaced", [](CItemProp& r) {
           r.itemIndex = kDocuments;
           std::strcpy(r.target, "/bin/sh");
         }).Close();
       },
       kDamaged + "its item record \"Replaced\" names item 100 of the world"},
      {"an item standing for another group file, with an item's ids",
       [this](const fs::path& p) {
         return GroupFile(p).Group("G").Item("Nested", [this](CItemProp& r) {
           RUSafeStrncpy(r.shapeFile, own.c_str(), RK_TEXT - 1);
           r.itemIndex = kHome;
           r.roomIndex = room->id;
         }).Close();
       },
       kDamaged + "its item record \"Nested\" names item 101 of the world"},
      {"a world block",
       [this](const fs::path& p) {
         return GroupFile(p).Group("G").World([this](CWorldProp& w) {
           std::strcpy(w.name, "Hijacked");
           RUSafeStrncpy(w.userStatements, (folder / "x.rvc").c_str(), RK_TEXT - 1);
         }).Close();
       },
       kDamaged + "it holds a world block"},
      {"a room block", [](const fs::path& p) { return GroupFile(p).Group("G").Room("Annexe").Close(); },
       kDamaged + "it holds a room block"},
      {"a group item naming a room",
       [this](const fs::path& p) {
         return GroupFile(p).Item("G", [this](CItemProp& r) {
           r.isg = 1;
           r.roomIndex = room->id;
         }).Close();
       },
       kDamaged + "its item record \"G\" names room " + std::to_string(room->id) + " of the world"},
      {"a member of a group of the world",
       [](const fs::path& p) {
         return GroupFile(p).Group("G").Item("Joiner", [](CItemProp& r) { r.groupIndex = kShelf; }).Close();
       },
       kDamaged + "its item record \"Joiner\" names item 102 of the world as its group"},
      {"the user", [](const fs::path& p) { return GroupFile(p).Group("G").Item("Me", [](CItemProp& r) { r.itemIndex = 0; }).Close(); },
       kDamaged + "its item record \"Me\" names item 0 of the world"},
      {"a line passed over", [](const fs::path& p) { return GroupFile(p).Group("G").Text("x[INA][4]Lost\r\n").Close(); },
       kDamaged},
      {"a file cut in its last block, after a loose item",
       [](const fs::path& p) { return GroupFile(p).Group("G").Item("Loose").Item("Cut").Cut(8); }, ""},
      {"no group item, only loose items", [](const fs::path& p) { return GroupFile(p).Item("Loose").Close(); },
       ": it holds no group item"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = c.write(At("hostile" + std::to_string(n++) + ".riq"));
    EXPECT_EQ(AddStandFor(file), 2);
    if (!c.cause.empty()) EXPECT_EQ(Comment().rfind(file + c.cause, 0), 0u) << Comment();
    EXPECT_EQ(Changed(), "");
    Reload();
  }
  // The system's own group file still comes in.
  const int items = Count();
  ASSERT_EQ(AddStandFor(own), 1) << Comment();
  EXPECT_EQ(Count(), items + 2);
}

// A file of more items than a world may hold is refused at the bound; none of what it had added
// by then stays.
TEST_F(GroupFiles, AFileOverTheBoundLeavesNoneOfItsItems) {
  GroupFile file(At("big.riq"));
  file.Group("G");
  for (int i = 0; i < corekit::kMostWorldBlocks; ++i) file.Item("Loose");
  const std::string big = file.Close();
  EXPECT_EQ(AddStandFor(big), 2);
  EXPECT_EQ(Item("Loose"), nullptr);
  EXPECT_EQ(Changed(), "");
}

// Every way a group file comes in reads it the same way: the system's own file brings its group
// (and the way's caller learns of the group item), a hostile one is refused and nothing changes.
TEST_F(GroupFiles, EveryWayInTakesTheGroupAndRefusesTheSame) {
  const std::string hostile = GroupFile(At("hostile.riq")).Group("G").World([](CWorldProp& w) {
    std::strcpy(w.name, "Hijacked");
  }).Close();
  for (const whtest::GroupDoor& way : Ways()) {
    SCOPED_TRACE(way.what);
    EXPECT_EQ(way.bring(hostile), 2);
    EXPECT_EQ(engine.InfoType(), 2) << "the refusal is told";
    EXPECT_EQ(Comment(), hostile + ": the group file is damaged: it holds a world block");
    EXPECT_EQ(Changed(), "");

    const int items = Count();
    ASSERT_EQ(way.bring(own), 1) << Comment();
    // The group item and its member came in; an item the way's record named went.
    CRItem* group = nullptr;
    for (CRItem* item = room->items; item; item = item->next)
      if (item->isGroup && item != Item("Shelf") && std::strcmp(item->name, "Outer") != 0) group = item;
    ASSERT_NE(group, nullptr);
    CRItem* member = nullptr;
    EXPECT_EQ(group->ITFirstChild(&member), 1);
    if (RAPIsAnythingSelected()) {
      CRItem* selected = nullptr;
      world->WOGetSelection(nullptr, &selected);
      EXPECT_EQ(selected, group) << "an answer selects what came in";
    }
    EXPECT_GE(Count(), items + 1);
    Reload();
  }
}

// The group files this system writes hold ordinary items: a wall, floor or ceiling panel would give
// the room it lands in its picture, its opening or its sky. Whichever way such a file comes in it
// is refused, also when a damaged line at its end would have refused it only after the panel was
// in, and the world saved afterwards is the world saved before.
TEST_F(GroupFiles, APanelOfARoomIsRefusedAtEveryWayIn) {
  const std::string red = whtest::WriteFile(At("red.bmp"), whtest::SolidBmp(0xC03020));
  constexpr int kWall = 1, kFloor = 2, kCeiling = 3;
  constexpr int kOpen = 0;  // [FPD]: no collision, the room's opening
  constexpr int kSky = 2;   // [FUN]: a ceiling always shown, the sky
  struct Case {
    const char* what;
    int kind;
    std::function<void(CItemProp&)> fill;
    const char* after = "";  // what follows the panel in the file
  };
  const std::vector<Case> cases = {
      {"a wall panel of another picture", kWall, {}},
      {"an open floor", kFloor, [](CItemProp& r) { r.footprintDetail = kOpen; }},
      {"an open ceiling", kCeiling, [](CItemProp& r) { r.footprintDetail = kOpen; }},
      {"a ceiling that is the sky", kCeiling, [](CItemProp& r) { r.function = kSky; }},
      {"a wall panel before a damaged line at the end", kWall, {}, "x[INA][4]Lost\r\n"},
  };
  const char* kPanels[] = {"", "wall panel", "floor", "ceiling"};
  int n = 0;
  for (const Case& c : cases) {
    for (const whtest::GroupDoor& way : Ways()) {
      SCOPED_TRACE(std::string(c.what) + ", " + way.what);
      const std::string file = GroupFile(At("panel" + std::to_string(n++) + ".riq"))
                                   .Group("G")
                                   .Item("Panel",
                                         [&](CItemProp& r) {
                                           r.shapeType = c.kind;
                                           r.groupIndex = whtest::kGroupMember;
                                           RUSafeStrncpy(r.textureFile, red.c_str(), RK_TEXT - 1);
                                           if (c.fill) c.fill(r);
                                         })
                                   .Text(c.after)
                                   .Close();
      EXPECT_EQ(way.bring(file), 2);
      EXPECT_EQ(Comment(), file + ": the group file is damaged: its item record \"Panel\" is a room's " +
                               kPanels[c.kind]);
      if (const std::string changed = Changed(); !changed.empty()) {
        ADD_FAILURE() << changed;
        Reload();
      }
    }
  }
}

// What no group file of the system holds is refused, at every way in, before any of the file is
// placed, and the refusal names the file and what it holds: an item of a kind no item of a world
// is made as (the figures' kinds among them), two records that give themselves one id, and a
// record that joins the group of an id a record before it gave itself.
TEST_F(GroupFiles, AFileOfOddKindsOrClashingIdsIsRefusedNamingWhy) {
  const std::string kDamaged = ": the group file is damaged: ";
  struct Case {
    std::string what;
    std::function<GroupFile&(GroupFile&)> fill;
    std::string cause;
  };
  std::vector<Case> cases;
  for (const int kind : {4, 5, 6, 7, 8, 10, -1, 255})
    cases.push_back({"kind " + std::to_string(kind),
                     [kind](GroupFile& f) -> GroupFile& {
                       return f.Item("Odd", [kind](CItemProp& r) {
                         r.shapeType = kind;
                         r.groupIndex = whtest::kGroupMember;
                       });
                     },
                     kDamaged + "its item record \"Odd\" is of kind " + std::to_string(kind) +
                         " ([SPT]), which no item of a group file is"});
  const auto id500 = [](CItemProp& r) { r.itemIndex = 500; };
  cases.push_back({"two records of id 500",
                   [&](GroupFile& f) -> GroupFile& { return f.Item("First", id500).Item("Second", id500); },
                   kDamaged + "its item records \"First\" and \"Second\" both have the id 500"});
  cases.push_back({"a record naming the id of one before it as its group",
                   [&](GroupFile& f) -> GroupFile& {
                     return f.Item("Own", id500).Item("Joiner", [](CItemProp& r) { r.groupIndex = 500; });
                   },
                   kDamaged + "its item record \"Joiner\" names item 500 as its group, the id its item record "
                              "\"Own\" has"});
  int n = 0;
  for (const Case& c : cases) {
    for (const whtest::GroupDoor& way : Ways()) {
      SCOPED_TRACE(c.what + ", " + way.what);
      GroupFile group(At("odd" + std::to_string(n++) + ".riq"));
      const std::string file = c.fill(group.Group("G")).Close();
      EXPECT_EQ(way.bring(file), 2);
      EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::kErrWorldLoad));
      EXPECT_EQ(Comment(), file + c.cause);
      if (const std::string changed = Changed(); !changed.empty()) {
        ADD_FAILURE() << changed;
        Reload();
      }
    }
  }
  // Refused whole before any of it was taken: no item was made for it.
  const uint64_t since = CRItem::ITNextSerial();
  EXPECT_EQ(AddStandFor(GroupFile(At("clash.riq")).Group("G").Item("A", id500).Item("B", id500).Close()), 2);
  EXPECT_EQ(CRItem::ITNextSerial(), since);
}

// A world file may give a wall a group, whose group file then leaves the wall out: it is the
// room's, and the file the system writes comes in again.
TEST_F(GroupFiles, TheSystemsGroupFileLeavesTheRoomsPanelsOut) {
  CRItem* wall = nullptr;
  ASSERT_EQ(room->SEFindItemOfKind(IT_KIND_WALL, &wall), 1);
  wall->groupParentIndex = kShelf;
  ASSERT_EQ(room->SELinkMember(wall), 1);
  const std::string file = At("walled.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Shelf"), file.c_str()), 1);
  const int items = Count();
  ASSERT_EQ(AddStandFor(file), 1) << Comment();
  EXPECT_EQ(Count(), items + 2) << "the shelf and its book";
}

// An undone cut hands the cut item's statements over to the item that comes back; when that item
// stands for a group file, the group comes in instead, and none of its items takes them.
TEST_F(GroupFiles, StatementsHandedOverForAnItemStandingForAGroupFileGoToNoneOfTheGroup) {
  const std::string statements = whtest::WriteFile(At("stop.rvc"), "ON select STOP\r\n");
  room->SEExecute(Item("Documents"), CMD_REPLACE, -1.0f, statements.c_str(), 0);
  ASSERT_NE(Item("Documents")->statements, nullptr);
  ASSERT_EQ(world->WORunTimeEdit(2, room, Item("Documents")), 1);  // the copy holds its statements
  whtest::CopyStandFor(own);
  WHSetClipState(WHClipboardRecord(), WO_CLIP_CUT, 1);
  const uint64_t since = CRItem::ITNextSerial();
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1) << Comment();
  int came = 0;
  for (CRItem* item = room->items; item; item = item->next) {
    if (item->serial < since) continue;
    ++came;
    EXPECT_EQ(item->statements, nullptr) << item->name;
  }
  EXPECT_EQ(came, 2) << "the shelf and its book";
}

// Undoing the paste of an item that stood for a group file takes the whole group out again.
TEST_F(GroupFiles, UndoOfAPastedGroupFileTakesTheGroupOut) {
  whtest::CopyStandFor(own);
  const int items = Count();
  ASSERT_EQ(world->WORunTimeEdit(3, nullptr, nullptr), 1) << Comment();
  EXPECT_EQ(Count(), items + 2);
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  EXPECT_EQ(Changed(), "");
}

}  // namespace
