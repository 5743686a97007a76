// The clipboard: cut, copy, paste and undo of items and groups in a running world, the edits'
// availability, group files, composing groups, and the host's edit calls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "snapshots.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldfixture.h"
#include "support/worldwriter.h"
#include "worldhost/editcalls.h"
#include "worldhost/itemcalls.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;

constexpr float kNear = 1e-3f;

float Distance(const D3DVECTOR& a, const D3DVECTOR& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A group file of an item of scale 1 for each title, each as fill leaves it.
void WriteGroupFile(const fs::path& path, const std::vector<std::string>& titles,
                    const std::function<void(CItemProp&)>& fill = {}) {
  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
  ASSERT_TRUE(out);
  for (const std::string& title : titles) {
    CItemProp record;
    record.IPInitialise();
    RUSafeStrncpy(record.title, title.c_str(), RK_TEXT - 1);
    record.scale = 1.0f;
    if (fill) fill(record);
    ASSERT_EQ(FFWriteItemProp(out.get(), &record), 1);
  }
}

// A square room 8 long with the user at (-4, 1.4, 1) looking along +z; a lamp, a plain box, and a
// shelf (a group item) with a book and a vase as its members.
class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = whtest::FreshFolder("clipboard");
    whtest::WorldWriter writer(folder / "world.rwq");
    writer.Room("Room", 8.0f);
    writer.Item([](CItemProp& i) { Named(i, "Lamp", -2.0f, 1.0f, 6.0f); });
    writer.Item([](CItemProp& i) { Named(i, "Box", -6.0f, 1.0f, 6.0f); });
    writer.Item([](CItemProp& i) {
      Named(i, "Shelf", -4.0f, 1.0f, 7.0f);
      i.isg = 1;
    });
    writer.Item([](CItemProp& i) {
      Named(i, "Book", -3.0f, 1.0f, 7.0f);
      i.groupIndex = 102;
    });
    writer.Item([](CItemProp& i) {
      Named(i, "Vase", -4.0f, 2.0f, 6.5f);
      i.groupIndex = 102;
    });
    writer.Close();
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load((folder / "world.rwq").string()), 1) << engine.InfoMessage();
    world = WHState().world;
    room = WHState().currentRoom;
    ASSERT_NE(Item("Lamp"), nullptr);
    ASSERT_NE(Item("Shelf"), nullptr);
  }

  static void Named(CItemProp& record, const char* title, float x, float y, float z) {
    std::strcpy(record.title, title);
    std::strcpy(record.target, "/bin/true");
    record.position = {x, y, z};
  }
  CRItem* Item(const char* name) {
    CRItem* item = nullptr;
    return room->SEFindItemByName(name, &item) ? item : nullptr;
  }
  std::string RoomNames() {
    std::string names;
    for (CRItem* item = room->items; item; item = item->next) names += std::string(item->name) + ";";
    return names;
  }
  int Count() {
    int n = 0;
    room->SECountItems(&n);
    return n;
  }
  CRItem* OfKind(int kind) {
    CRItem* item = nullptr;
    return room->SEFindItemOfKind(kind, &item) ? item : nullptr;
  }
  static std::vector<CRItem*> Members(CRItem* group) {
    std::vector<CRItem*> members;
    CRItem* child = nullptr;
    for (int more = group->ITFirstChild(&child); more; more = group->ITNextChild(&child)) members.push_back(child);
    return members;
  }
  // Adds an item that stands for the group file, as a drop of the file does: the file is read.
  static int AddStandFor(const char* title, const std::string& file) {
    CItemProp stand;
    stand.IPInitialise();
    RUSafeStrncpy(stand.title, title, RK_TEXT - 1);
    RUSafeStrncpy(stand.shapeFile, file.c_str(), RK_TEXT - 1);
    stand.scale = 1.0f;
    return RAPAddItemFromRecord(&stand);
  }
  static int State() { return WHSnap().clipboard.spare[0]; }
  static int Counter() { return WHSnap().clipboard.spare[1]; }
  int ListState() {
    const std::vector<tagClipEntry>* list = world->WOGetClipboardList();
    return list && !list->empty() ? list->front().record->spare[0] : -1;
  }

  fs::path folder;
  whtest::RunningEngine engine{64, 48, "Mock"};
  CRWorld* world = nullptr;
  CRSector* room = nullptr;
};

TEST_F(Clipboard, EachPasteNamesTheCopyAfterTheOneBefore) {
  ASSERT_EQ(world->WORunTimeEdit(2, room, Item("Lamp")), 1);
  EXPECT_EQ(State(), WO_CLIP_COPIED);
  EXPECT_EQ(Counter(), 1);
  const char* names[] = {"Copy 1 of: Lamp", "Copy 2 of: Copy 1 of: Lamp", "Copy 3 of: Copy 2 of: Copy 1 of: Lamp"};
  for (const char* name : names) {
    ASSERT_EQ(world->WORunTimeEdit(3, nullptr, nullptr), 1) << name;
    CRItem* pasted = Item(name);
    ASSERT_NE(pasted, nullptr) << name;
    EXPECT_EQ(State(), WO_CLIP_PASTED);
    CRItem* selected = nullptr;
    world->WOGetSelection(nullptr, &selected);
    EXPECT_EQ(selected, pasted) << "the new copy is selected";
    // Before the user (at z 1, looking along +z): its size and 2.4 further, facing the user.
    EXPECT_NEAR(pasted->pose.position.z, 1.0f + 1.0f + 2.4f, kNear);
    EXPECT_NEAR(pasted->pose.front.z, -1.0f, kNear);
  }
  EXPECT_NE(Item("Lamp"), nullptr) << "the original stays";
  EXPECT_EQ(Counter(), 4);

  // The counter starts again at 1 after 9999.
  WHSnap().clipboard.spare[1] = 9999;
  ASSERT_EQ(world->WORunTimeEdit(3, nullptr, nullptr), 1);
  EXPECT_EQ(std::string(WHSnap().clipboard.title).rfind("Copy 9999 of: Copy 3 of:", 0), 0u) << WHSnap().clipboard.title;
  EXPECT_EQ(Counter(), 1);
}

// A copy keeps 228 bytes of a long name, cut before a character that would not fit whole: an item
// and a group alike.
TEST_F(Clipboard, ACopysNameIsCutOnACharacterBoundary) {
  const struct {
    const char* original;
    const char* lead;  // 2 bytes, then 3-byte letters: byte 228 falls inside one
  } cases[] = {{"Lamp", "Ä"}, {"Shelf", "Ö"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.original);
    std::string longName = c.lead, kept = c.lead;
    for (int i = 0; i < 85; ++i) longName += "語";
    for (int i = 0; i < 75; ++i) kept += "語";  // 227 bytes
    CRItem* item = Item(c.original);
    ASSERT_NE(item, nullptr);
    ASSERT_LT(longName.size(), sizeof item->name);
    std::strcpy(item->name, longName.c_str());
    ASSERT_EQ(world->WORunTimeEdit(2, room, item), 1);
    ASSERT_EQ(world->WORunTimeEdit(3, nullptr, nullptr), 1);
    EXPECT_NE(Item(("Copy 1 of: " + kept).c_str()), nullptr) << RoomNames();
  }
}

TEST_F(Clipboard, CutThenUndoBringsTheItemBackAndPasteIsNoLongerAvailable) {
  CRItem* lamp = Item("Lamp");
  const D3DVECTOR at = lamp->pose.position;
  const int id = lamp->index, before = Count();
  ASSERT_EQ(world->WOSelect(room, lamp), 1);
  ASSERT_EQ(world->WORunTimeEdit(1, nullptr, nullptr), 1);
  EXPECT_EQ(Item("Lamp"), nullptr);
  EXPECT_EQ(Count(), before - 1);
  EXPECT_EQ(world->WOIsAnythingSelected(), 0);
  EXPECT_EQ(State(), WO_CLIP_CUT);
  EXPECT_EQ(world->WOIsEditAvailable(3), 1);
  EXPECT_EQ(world->WOIsEditAvailable(5), 1);

  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  lamp = Item("Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(lamp->index, id);
  EXPECT_LT(Distance(lamp->pose.position, at), kNear) << "back where it was";
  EXPECT_EQ(State(), WO_CLIP_RESTORED);
  EXPECT_EQ(world->WOIsEditAvailable(3), 0);
  EXPECT_EQ(world->WOIsEditAvailable(5), 0);
  EXPECT_EQ(RAPRunTimeEdit(3), 2);
  EXPECT_EQ(Count(), before);
}

TEST_F(Clipboard, EditAvailabilityBySelectionAndClipboardState) {
  CRItem* fixed = Item("Box");
  fixed->ITSetFunction(IT_FUNCTION_FIXED);
  struct Selection {
    const char* what;
    CRItem* item;
    int cutCopyDelete;
  };
  const Selection selections[] = {
      {"nothing", nullptr, 0}, {"lamp", Item("Lamp"), 1}, {"wall", OfKind(IT_KIND_WALL), 0}, {"fixed", fixed, 0}};
  for (const Selection& s : selections) {
    world->WOClearSelection();
    if (s.item) ASSERT_EQ(world->WOSelect(room, s.item), 1) << s.what;
    for (unsigned type : {1u, 2u, 4u}) EXPECT_EQ(world->WOIsEditAvailable(type), s.cutCopyDelete) << s.what << " " << type;
    for (unsigned type : {0u, 6u, 99u}) EXPECT_EQ(world->WOIsEditAvailable(type), 0) << s.what << " " << type;
  }
  struct Clip {
    int state, paste, undo;
  };
  const Clip clips[] = {{WO_CLIP_EMPTY, 0, 0},   {WO_CLIP_CUT, 1, 1},      {WO_CLIP_COPIED, 1, 0},
                        {WO_CLIP_DELETED, 1, 1}, {WO_CLIP_RESTORED, 0, 0}, {WO_CLIP_PASTED, 1, 0}};
  for (const Clip& c : clips) {
    WHSnap().clipboard.spare[0] = c.state;
    EXPECT_EQ(world->WOIsEditAvailable(3), c.paste) << c.state;
    EXPECT_EQ(world->WOIsEditAvailable(5), c.undo) << c.state << (c.state == 3 ? " (nothing was pasted)" : "");
  }
  // A group in the list: copied, it can be pasted but not undone.
  WHSnap().clipboard.spare[0] = WO_CLIP_EMPTY;
  ASSERT_EQ(world->WOCopy(Item("Shelf")), 1);
  EXPECT_EQ(world->WOIsEditAvailable(3), 1);
  EXPECT_EQ(world->WOIsEditAvailable(5), 0);
}

TEST_F(Clipboard, WallsFloorsCeilingsAndTheSidekinCannotBeCut) {
  ASSERT_EQ(RAPAddSidekin(), 1);
  const int before = Count();
  for (CRItem* item : {OfKind(IT_KIND_WALL), OfKind(IT_KIND_FLOOR), OfKind(IT_KIND_CEILING), WHState().sidekin}) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(world->WOCut(room, item), 0) << item->kind;
    EXPECT_EQ(world->WOCopy(item), 0) << item->kind;
    EXPECT_EQ(room->SEHoldsItem(item), 1) << item->kind;
  }
  EXPECT_EQ(Count(), before);
  EXPECT_EQ(State(), WO_CLIP_EMPTY);
  EXPECT_EQ(world->WOCut(room, Item("Book")), 0) << "a member alone";
}

TEST_F(Clipboard, UndoOfAPasteDeletesThePastedItemAndNoOtherThatTookItsId) {
  ASSERT_EQ(world->WOCopy(Item("Lamp")), 1);
  ASSERT_EQ(world->WOPasteItem(), 1);
  CRItem* pasted = Item("Copy 1 of: Lamp");
  ASSERT_NE(pasted, nullptr);
  const int before = Count();
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  EXPECT_EQ(Item("Copy 1 of: Lamp"), nullptr);
  EXPECT_EQ(Count(), before - 1);
  EXPECT_EQ(State(), WO_CLIP_CUT);

  // Pasted again, then deleted some other way; a new item takes the freed id.
  ASSERT_EQ(world->WOPasteItem(), 1);
  pasted = Item("Copy 2 of: Copy 1 of: Lamp");
  ASSERT_NE(pasted, nullptr);
  const int id = pasted->index;
  ASSERT_EQ(room->SEDeleteItem(pasted), 1);
  ASSERT_EQ(RAPNewItem((folder / "notes.txt").c_str()), 1);
  CRItem* notes = Item("notes");
  ASSERT_NE(notes, nullptr);
  ASSERT_EQ(notes->index, id);
  EXPECT_EQ(world->WOIsEditAvailable(5), 0);
  EXPECT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 0);
  EXPECT_EQ(Item("notes"), notes);
}

TEST_F(Clipboard, UndoOfACutGivesTheItemANewIdWhenItsOwnWasTaken) {
  ASSERT_EQ(world->WOCopy(Item("Lamp")), 1);
  ASSERT_EQ(world->WOPasteItem(), 1);
  CRItem* copy = Item("Copy 1 of: Lamp");
  ASSERT_NE(copy, nullptr);
  const int id = copy->index;
  ASSERT_EQ(world->WOCut(room, copy), 1);
  ASSERT_EQ(RAPNewItem((folder / "notes.txt").c_str()), 1);
  ASSERT_EQ(Item("notes")->index, id);
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  ASSERT_NE(Item("notes"), nullptr);
  ASSERT_NE(Item("Copy 1 of: Lamp"), nullptr);
  EXPECT_NE(Item("Copy 1 of: Lamp")->index, id);
}

TEST_F(Clipboard, GroupsAreCopiedPastedCutAndRestoredWithTheirMembers) {
  CRItem* shelf = Item("Shelf");
  ASSERT_EQ(Members(shelf).size(), 2u);
  const float bookFromShelf = Distance(Item("Book")->pose.position, shelf->pose.position);
  const int before = Count();

  ASSERT_EQ(world->WORunTimeEdit(2, room, shelf), 1);
  ASSERT_NE(world->WOGetClipboardList(), nullptr);
  EXPECT_EQ(world->WOGetClipboardList()->size(), 3u);
  EXPECT_EQ(ListState(), WO_CLIP_COPIED);
  ASSERT_EQ(world->WORunTimeEdit(3, nullptr, nullptr), 1);
  EXPECT_EQ(Count(), before + 3);
  EXPECT_EQ(Item("Shelf"), shelf) << "the original stays as it was";
  EXPECT_EQ(Members(shelf).size(), 2u);
  CRItem* copy = Item("Copy 1 of: Shelf");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ITIsGroup(), 1);
  const std::vector<CRItem*> members = Members(copy);
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0]->groupParent, copy);
  EXPECT_STREQ(members[0]->name, "Book");
  EXPECT_NEAR(Distance(members[0]->pose.position, copy->pose.position), bookFromShelf, kNear) << "members keep their places";
  EXPECT_NEAR(copy->pose.position.z, 1.0f + 1.0f + 2.4f, kNear) << "before the user";
  EXPECT_EQ(ListState(), WO_CLIP_PASTED);

  // Undo of the paste cuts the new group again.
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  EXPECT_EQ(Item("Copy 1 of: Shelf"), nullptr);
  EXPECT_EQ(Count(), before);

  // A cut group goes with its members and comes back with them.
  ASSERT_EQ(world->WORunTimeEdit(1, room, shelf), 1);
  EXPECT_EQ(Count(), before - 3);
  EXPECT_EQ(Item("Book"), nullptr);
  EXPECT_EQ(ListState(), WO_CLIP_CUT);
  EXPECT_EQ(State(), WO_CLIP_EMPTY);
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  EXPECT_EQ(Count(), before);
  shelf = Item("Shelf");
  ASSERT_NE(shelf, nullptr);
  ASSERT_EQ(Members(shelf).size(), 2u);
  EXPECT_EQ(Item("Book")->groupParent, shelf);
  EXPECT_EQ(world->WOHasClipboardList(), 0);
}

TEST_F(Clipboard, AGroupFileRoundTrip) {
  CRItem* shelf = Item("Shelf");
  const std::string file = (folder / "shelf.riq").string();
  whtest::WriteFile(file, "an older group");
  ASSERT_EQ(room->SEExportGroup(shelf, file.c_str()), 1);
  EXPECT_EQ(room->SEExportGroup(Item("Lamp"), file.c_str()), 0) << "no group";
  EXPECT_EQ(room->SEExportGroup(shelf, ""), 0);

  // The group item at the origin facing +z, members relative to it; no ids.
  std::vector<CItemProp> records(3);
  std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
  for (CItemProp& record : records) {
    record.IPInitialise();
    ASSERT_EQ(FFReadTagFile(in.get(), nullptr, nullptr, &record, nullptr, FF_MODE_ITEM), 1);
  }
  EXPECT_LT(Distance(records[0].position, {0, 0, 0}), kNear);
  EXPECT_LT(Distance(records[0].forward, {0, 0, 1}), kNear);
  EXPECT_EQ(records[0].isg, 1);
  for (const CItemProp& record : records) {
    EXPECT_EQ(record.itemIndex, -1);
    EXPECT_EQ(record.roomIndex, -1);
  }
  EXPECT_EQ(records[1].groupIndex, 2);
  EXPECT_STREQ(records[1].title, "Book");
  // The shelf faces -z: the book at x + 1 is at -1 across in the shelf's own frame.
  EXPECT_LT(Distance(records[1].position, {-1, 0, 0}), kNear) << records[1].position.x;

  // Read back through an item that stands for the file: the group is built at its place.
  const int before = Count();
  ASSERT_EQ(AddStandFor("Shelf again", file), 1) << engine.InfoMessage();
  EXPECT_EQ(Count(), before + 3);
  CRItem* again = Item("Shelf again");
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(Members(again).size(), 2u);
  CRItem* book = Members(again)[0];
  EXPECT_NEAR(again->pose.position.z, 1.0f + 1.0f + 2.4f, kNear);
  EXPECT_NEAR(Distance(book->pose.position, again->pose.position), 1.0f, kNear);
  // Facing the user (-z), the book stands at x + 1 of the group, as it did of the shelf.
  EXPECT_NEAR(book->pose.position.x - again->pose.position.x, 1.0f, kNear);
}

// A group file may hold an item that stands for another group file: that file is read inside the
// first one's read, which then goes on with the items after it.
TEST_F(Clipboard, AGroupFileNamingAnotherIsReadToItsEnd) {
  const std::string inner = (folder / "shelf.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Shelf"), inner.c_str()), 1);
  const std::string outer = (folder / "outer.riq").string();
  WriteGroupFile(outer, {"Shelf inside", "After it"}, [&](CItemProp& record) {
    if (std::strcmp(record.title, "Shelf inside") == 0) RUSafeStrncpy(record.shapeFile, inner.c_str(), RK_TEXT - 1);
  });
  ASSERT_EQ(RAPReadGroupFile(outer.c_str()), 1) << engine.InfoMessage();
  EXPECT_NE(Item("After it"), nullptr);
}

// Group files nested three deep, each holding a group: every group is placed where the item that
// stands for its file stood, and a member read after a nested file still joins its own group.
TEST_F(Clipboard, GroupFilesNestedInGroupFilesEachPlaceTheirGroup) {
  const std::string c = (folder / "c.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Shelf"), c.c_str()), 1);
  constexpr int kMember = 2;  // [IGP] of a member in a group file
  // A group parent, a member, an item standing for the next file, a member after it.
  auto write = [](const std::string& file, const std::string& group, const std::string& next) {
    WriteGroupFile(file, {group, group + " first", "Stand for " + next, group + " after"}, [&](CItemProp& record) {
      const std::string title = record.title;
      record.isg = title == group;
      if (title == group + " first" || title == group + " after") record.groupIndex = kMember;
      if (title == "Stand for " + next) RUSafeStrncpy(record.shapeFile, next.c_str(), RK_TEXT - 1);
    });
  };
  const std::string b = (folder / "b.riq").string(), a = (folder / "a.riq").string();
  write(b, "B", c);
  write(a, "A", b);
  ASSERT_EQ(AddStandFor("Stand for a", a), 1) << engine.InfoMessage();
  // Each group takes the title of the item that stood for its file.
  for (const auto& [group, members] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"Stand for a", {"A first", "A after"}},
           {"Stand for " + b, {"B first", "B after"}},
           {"Stand for " + c, {"Book", "Vase"}}}) {
    SCOPED_TRACE(group);
    CRItem* parent = Item(group.c_str());
    ASSERT_NE(parent, nullptr);
    std::vector<std::string> names;
    for (CRItem* member : Members(parent)) names.push_back(member->name);
    EXPECT_EQ(names, members);
  }
}

// Paths in a group file are relative to its own folder: a member read after a nested file takes
// them from the outer file's folder again, never the world's.
TEST_F(Clipboard, AMemberAfterANestedGroupFileTakesItsPathsFromItsOwnFile) {
  fs::create_directories(folder / "outer");
  fs::create_directories(folder / "inner");
  const std::string outer = (folder / "outer" / "a.riq").string(), inner = (folder / "inner" / "b.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Shelf"), inner.c_str()), 1);
  WriteGroupFile(outer, {"A", "Stand for b", "A after"}, [&](CItemProp& record) {
    const std::string title = record.title;
    record.isg = title == "A";
    if (title == "Stand for b") RUSafeStrncpy(record.shapeFile, inner.c_str(), RK_TEXT - 1);
    if (title == "A after") {
      record.groupIndex = 2;  // [IGP] of a member in a group file
      std::strcpy(record.openingSound, "?TALVORWQDIR?on.wav");
    }
  });
  ASSERT_EQ(AddStandFor("Stand for a", outer), 1) << engine.InfoMessage();
  ASSERT_NE(Item("A after"), nullptr);
  EXPECT_EQ(std::string(Item("A after")->openSound), (folder / "outer" / "on.wav").string());
  char groupFile[RD_TEXT] = "";
  EXPECT_EQ(WHState().display->RDGetRiQFile(groupFile, sizeof groupFile), 0) << "the outermost read leaves none: " << groupFile;
}

// A group file that holds no group item has nothing to place: refused, with the file named.
TEST_F(Clipboard, AGroupFileWithoutAGroupIsRefusedByName) {
  const std::string file = (folder / "loose.riq").string();
  WriteGroupFile(file, {"Loose"});
  EXPECT_EQ(AddStandFor("Stand", file), 2);
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_EQ(engine.InfoMessage(), 76u);  // "The item record is not valid."
  EXPECT_EQ(std::string(comment), file + ": it holds no group item");
}

// A group saved before any member joined it comes back from its file as it went: a group item
// alone, placed where the item that stood for the file stood.
TEST_F(Clipboard, AGroupFileOfAGroupWithoutMembersBringsItPlaced) {
  ASSERT_EQ(world->WOConvertToGroup(room, Item("Lamp")), 1);
  const std::string file = (folder / "lamp.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Lamp"), file.c_str()), 1);
  const int before = Count();
  ASSERT_EQ(AddStandFor("Lamp again", file), 1) << engine.InfoMessage();
  EXPECT_EQ(Count(), before + 1);
  CRItem* again = Item("Lamp again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->ITIsGroup(), 1);
  EXPECT_NEAR(again->pose.position.z, 1.0f + 1.0f + 2.4f, kNear);
  EXPECT_LT(Distance(again->committedPose.position, again->pose.position), kNear);
}

// Many items may stand for one large group file, which is read again for each: the files read
// within one read are held together to the bound of one file, and the next read starts afresh.
TEST_F(Clipboard, TheGroupFilesOfOneReadShareTheBoundOfOneFile) {
  const std::string big = (folder / "big.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Shelf"), big.c_str()), 1);
  {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(big.c_str(), "ab"), &std::fclose);
    const std::string lines(corekit::kMostWorldFileBytes / 3, '\n');
    ASSERT_EQ(std::fwrite(lines.data(), 1, lines.size(), out.get()), lines.size());
  }
  auto standsFor = [this, &big](const char* name, int stands) {
    const std::string file = (folder / name).string();
    std::vector<std::string> titles;
    for (int i = 0; i < stands; ++i) titles.push_back("Stand " + std::to_string(i));
    WriteGroupFile(file, titles, [&](CItemProp& record) { RUSafeStrncpy(record.shapeFile, big.c_str(), RK_TEXT - 1); });
    return file;
  };
  EXPECT_EQ(RAPReadGroupFile(standsFor("three.riq", 3).c_str()), 2);
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::kErrWorldLoad));
  EXPECT_EQ(std::string(comment), big + ": the group files read with it hold more than 16 MiB between them");
  EXPECT_EQ(Item("Stand 0"), nullptr) << "a read refused takes out what it had added";
  EXPECT_EQ(Item("Stand 2"), nullptr);
  EXPECT_EQ(RAPReadGroupFile(standsFor("one.riq", 1).c_str()), 1) << engine.InfoMessage();
}

// A group file of a group item with a member and an item that stands for the group file at
// `names` (the group item "Leaf" and its member without).
void WriteGroupNaming(const fs::path& path, const fs::path& names) {
  constexpr int kMember = 2;  // [IGP] of a member in a group file
  const bool leaf = names.empty();
  WriteGroupFile(path, leaf ? std::vector<std::string>{"Leaf", "Part"} : std::vector<std::string>{"Group", "Part", "Inner"},
                 [&](CItemProp& record) {
                   const std::string title = record.title;
                   record.isg = title == "Leaf" || title == "Group";
                   if (title == "Part") record.groupIndex = kMember;
                   if (title == "Inner") RUSafeStrncpy(record.shapeFile, names.c_str(), RK_TEXT - 1);
                 });
}

// Group files that name each other in a ring, however the name is spelt, or that nest deeper than
// a world may hold, are refused with the file and the cause; the world goes on as it was.
TEST_F(Clipboard, GroupFilesThatComeBackToThemselvesOrNestTooDeeplyAreRefused) {
  const auto at = [this](const std::string& name) { return folder / name; };
  fs::create_symlink(at("a.riq"), at("alias.riq"));
  const std::string kRing = "it names itself, directly or through other group files";
  const std::string kDeep = "group files are nested in it more than " + std::to_string(corekit::kMostNestedReads) + " deep";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // each group file and the one it names
    std::string refused, cause;                              // none: the chain is read to its leaf
  };
  std::vector<Case> cases = {
      {"itself", {{"a.riq", "a.riq"}}, "a.riq", kRing},
      {"a ring of two", {{"a.riq", "b.riq"}, {"b.riq", "a.riq"}}, "a.riq", kRing},
      {"a ring through a link", {{"a.riq", "b.riq"}, {"b.riq", "alias.riq"}}, "alias.riq", kRing},
  };
  Case deep{"a chain one deeper than the bound", {}, "", kDeep}, deepest{"a chain as deep as the bound", {}, "", ""};
  for (int i = 0; i <= corekit::kMostNestedReads; ++i) {
    const std::string name = "c" + std::to_string(i) + ".riq", inner = "c" + std::to_string(i + 1) + ".riq";
    deep.files.push_back({name, i < corekit::kMostNestedReads ? inner : ""});
    if (i < corekit::kMostNestedReads) deepest.files.push_back({name, i + 1 < corekit::kMostNestedReads ? inner : ""});
  }
  deep.refused = "c" + std::to_string(corekit::kMostNestedReads) + ".riq";
  cases.push_back(deep);
  cases.push_back(deepest);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [file, names] : c.files) WriteGroupNaming(at(file), names.empty() ? fs::path() : at(names));
    const int before = Count();
    const int result = RAPReadGroupFile(at(c.files.front().first).c_str());
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    if (c.refused.empty()) {
      // Read down to its leaf: each file's group item and member came in (the item standing for
      // the next file became that file's group item).
      EXPECT_EQ(result, 1) << comment;
      EXPECT_EQ(Count(), before + 2 * static_cast<int>(c.files.size()));
      continue;
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::kErrWorldLoad));
    EXPECT_EQ(std::string(comment), at(c.refused).string() + ": " + c.cause);
    EXPECT_EQ(Count(), before) << "what the read had added goes again";
    ASSERT_NE(Item("Lamp"), nullptr);
  }
  // The engine reads group files as before.
  const std::string shelf = at("shelf.riq").string();
  ASSERT_EQ(room->SEExportGroup(Item("Shelf"), shelf.c_str()), 1);
  EXPECT_EQ(RAPReadGroupFile(shelf.c_str()), 1) << engine.InfoMessage();
}

TEST_F(Clipboard, ComposingAGroupAndTakingItApart) {
  CRItem* lamp = Item("Lamp");
  CRItem* box = Item("Box");
  CRItem* wall = OfKind(IT_KIND_WALL);
  EXPECT_EQ(world->WOIsConvertibleToGroup(lamp), 1);
  EXPECT_EQ(world->WOIsConvertibleToGroup(wall), 0);
  EXPECT_EQ(world->WOIsConvertibleToChild(room, box), 0) << "no current group";
  ASSERT_EQ(world->WOConvertToGroup(room, lamp), 1);
  EXPECT_EQ(world->WOIsAnyGroupCurrent(), 1);
  EXPECT_EQ(world->WOIsGroupAt(lamp), 1);
  EXPECT_EQ(world->WOIsConvertibleToGroup(box), 0) << "a group is current";
  EXPECT_EQ(world->WOIsGroupDroppable(lamp), 1) << "no members yet";
  EXPECT_EQ(world->WOIsConvertibleToChild(room, box), 1);
  ASSERT_EQ(world->WOConvertToChild(room, box), 1);
  EXPECT_EQ(world->WOIsChildAt(box), 1);
  EXPECT_EQ(world->WOIsChildDroppable(box), 1);
  EXPECT_EQ(world->WOIsGroupDroppable(lamp), 0);
  EXPECT_EQ(world->WOIsConvertibleToChild(room, Item("Book")), 0) << "already a member";
  // Made a member anyway, the group item would delete itself with its members.
  for (CRItem* refused : {lamp, Item("Book"), Item("Shelf"), wall})
    EXPECT_EQ(world->WOConvertToChild(room, refused), 0) << refused->name;
  EXPECT_EQ(Members(lamp), std::vector<CRItem*>{box});
  EXPECT_EQ(world->WOIsChildDroppable(Item("Book")), 0) << "of another group";

  // Another group becomes current through its member; the lamp keeps its member and its flag.
  EXPECT_EQ(world->WOIsGroupSelectable(Item("Book")), 1);
  ASSERT_EQ(world->WOSelectGroupAt(Item("Book")), 1);
  CRItem* current = nullptr;
  ASSERT_EQ(world->WOGetCurrentGroup(&current), 1);
  EXPECT_EQ(current, Item("Shelf"));
  EXPECT_EQ(world->WOIsGroupSelectable(Item("Shelf")), 0);
  EXPECT_EQ(lamp->ITIsGroup(), 1);

  ASSERT_EQ(world->WOSelectGroupAt(lamp), 1);
  ASSERT_EQ(world->WODropChild(room, box), 1);
  EXPECT_EQ(box->ITIsChild(), 0);
  EXPECT_EQ(world->WOIsGroupDroppable(lamp), 1);
  // A current group left without members is no group once another becomes current; a group with
  // members is not taken apart, and stays current.
  world->WOSetCurrentGroup(Item("Shelf"));
  EXPECT_EQ(lamp->ITIsGroup(), 0);
  EXPECT_EQ(world->WODropGroup(room, Item("Shelf")), 0);
  EXPECT_EQ(Item("Shelf")->ITIsGroup(), 1);
  EXPECT_EQ(world->WOIsAnyGroupCurrent(), 1);
  EXPECT_EQ(world->WODeselectGroup(), 1);
  EXPECT_EQ(world->WOIsAnyGroupCurrent(), 0);

  EXPECT_EQ(world->WOHasShapeAt(lamp), 0);
  EXPECT_EQ(world->WOHasStatementsAt(room, lamp), 0);
  lamp->ITSetPosition(-1.0f, 1.0f, 6.0f);
  ASSERT_EQ(world->WOStorePositionAt(room, lamp), 1);
  EXPECT_NEAR(lamp->committedPose.position.x, -1.0f, kNear);
}

// However an item goes, the world forgets it as the selection and as the current group.
TEST_F(Clipboard, ADeletedItemIsNeitherSelectedNorTheCurrentGroup) {
  CRItem* lamp = Item("Lamp");
  ASSERT_EQ(world->WOConvertToGroup(room, lamp), 1);
  ASSERT_EQ(world->WOSelect(room, lamp), 1);
  ASSERT_EQ(room->SEDeleteItem(lamp), 1);
  EXPECT_EQ(world->WOGetSelection(nullptr, nullptr), 0);
  EXPECT_EQ(world->WOGetCurrentGroup(nullptr), 0);
  EXPECT_EQ(world->WOIsConvertibleToGroup(Item("Box")), 1) << "no group is current any more";
}

// The host's edit calls: what they need and what they answer at the edges.
TEST_F(Clipboard, HostEditCalls) {
  const int before = Count();
  EXPECT_EQ(RAPRunTimeEdit(1), 1) << "nothing selected: nothing happens";
  EXPECT_EQ(Count(), before);
  EXPECT_EQ(RAPRunTimeEdit(9), 2);
  EXPECT_EQ(RAPRunTimeEdit(3), 2) << "an empty clipboard";
  EXPECT_EQ(RAPIsRunTimeEditAvailable(1), 0);
  EXPECT_EQ(RAPIsRunTimeEditAvailable(-1), 0);
  EXPECT_EQ(RAPAreThereEscapees(1), 0);
  EXPECT_EQ(RAPArrangeRecover(0), 2) << "no fixed item to put back";

  // Cut by the host goes to the selected item's statements as an edit input, and the room's run
  // carries it out.
  ASSERT_EQ(world->WOSelect(room, Item("Lamp")), 1);
  EXPECT_EQ(RAPIsRunTimeEditAvailable(1), 1);
  ASSERT_EQ(RAPRunTimeEdit(1), 1);
  room->SERunItems(nullptr, 0);
  EXPECT_EQ(Item("Lamp"), nullptr);
  EXPECT_EQ(RAPIsRunTimeEditAvailable(3), 1);
  EXPECT_EQ(RAPRunTimeEdit(5), 1);
  EXPECT_NE(Item("Lamp"), nullptr);

  // Without a world the actions answer 2 and the questions 0.
  CRWorld* running = WHState().world;
  WHState().world = nullptr;
  EXPECT_EQ(RAPRunTimeEdit(3), 2);
  EXPECT_EQ(RAPIsRunTimeEditAvailable(3), 0);
  EXPECT_EQ(RAPArrangeStepped(), 2);
  EXPECT_EQ(RAPArrangeRecover(1), 2);
  EXPECT_EQ(RAPAreThereEscapees(2), 0);
  WHState().world = running;
}

// The compose calls act on the item the driver picks at the clicked location.
TEST(ComposeCalls, ActOnTheItemAtTheClickedLocation) {
  whtest::WorldFixture fx;
  CRSector* room = fx.Room(0);
  CRDisplay& display = fx.Scope().Display();
  auto item = [&](int frame) {
    CRItem* made = fx.AddBox(room, 4, 4, 5, 5, 1.0f);
    made->frameId = frame;
    return made;
  };
  CRItem* lamp = item(1500);
  CRItem* box = item(1501);
  auto clickOn = [&](CRItem* at) { fx.Driver().State().pickFrames = {at ? at->frameId : 9999}; };

  // Nothing clicked yet: questions 0, actions 2.
  clickOn(lamp);
  EXPECT_EQ(RAPIsItemConvertibleToParent(), 0);
  EXPECT_EQ(RAPConvertToParent(), 2);
  display.RDStoreClickedCursorLoc(10, 10);

  struct Step {
    CRItem* at;
    int (*call)();
    int answer;
    const char* what;
  };
  const Step steps[] = {
      {lamp, &RAPIsItemConvertibleToParent, 1, "a loose item can become a group"},
      {lamp, &RAPIsItemConvertibleToChild, 0, "no group is current"},
      {lamp, &RAPConvertToParent, 1, "the lamp is the current group"},
      {nullptr, &RAPIsAnyGroupCurrent, 1, ""},
      {lamp, &RAPIsItemParent, 1, ""},
      {lamp, &RAPIsParentDroppable, 1, "no members yet"},
      {box, &RAPIsItemConvertibleToChild, 1, ""},
      {box, &RAPConvertToChild, 1, "the box joins the lamp"},
      {box, &RAPIsItemChild, 1, ""},
      {box, &RAPIsChildDroppable, 1, ""},
      {lamp, &RAPIsParentDroppable, 0, "it has a member"},
      {box, &RAPIsGroupSelectable, 0, "its group is current"},
      {box, &RAPHasOXEL, 0, ""},
      {box, &RAPHasShapeFile, 0, ""},
      {box, &RAPStoreThisPosition, 1, ""},
      {nullptr, &RAPDeselectCurrentGroup, 1, ""},
      {box, &RAPIsGroupSelectable, 1, "its group is no longer current"},
      {box, &RAPSelectThisGroup, 1, "through its member"},
      {box, &RAPDropAsChild, 1, ""},
      {lamp, &RAPDropAsParent, 1, ""},
      {nullptr, &RAPIsAnyGroupCurrent, 0, ""},
      {lamp, &RAPIsItemParent, 0, ""},
      {nullptr, &RAPIsItemParent, 0, "nothing there"},
      {nullptr, &RAPDropAsChild, 2, "nothing there"},
  };
  int n = 0;
  for (const Step& step : steps) {
    clickOn(step.at);
    EXPECT_EQ(step.call(), step.answer) << "step " << n << ": " << step.what;
    ++n;
  }
  EXPECT_EQ(fx.World().WOGetCurrentGroup(nullptr), 0);
  EXPECT_EQ(box->groupParent, nullptr);
}

// Replacing an item from a record: a replacement that cannot be added leaves the item as it was.
TEST_F(Clipboard, AFailedReplacementLeavesTheItemInPlace) {
  struct Case {
    const char* name;
    std::function<void(CItemProp&)> spoil;
  };
  const Case cases[] = {
      {"a record that is not viable", [](CItemProp& r) { r.scale = 0; }},
      {"a shape the engine does not draw", [](CItemProp& r) { std::strcpy(r.shapeFile, "chair.obj"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRItem* lamp = Item("Lamp");
    ASSERT_NE(lamp, nullptr);
    const std::string before = RoomNames();
    const int id = lamp->index, frame = lamp->frameId;
    CItemProp record;
    record.IPInitialise();
    ASSERT_EQ(lamp->ITFillRecord(&record), 1);
    std::strcpy(record.title, "Lamp 2");
    c.spoil(record);
    EXPECT_EQ(RAPPutItemFromRecord(&record), 2);
    EXPECT_EQ(Item("Lamp"), lamp) << "the very item stays";
    EXPECT_EQ(Item("Lamp 2"), nullptr);
    EXPECT_EQ(RoomNames(), before) << "in its place in the room";
    EXPECT_EQ(lamp->index, id);
    EXPECT_EQ(lamp->frameId, frame) << "still in the scene";
  }
}

TEST_F(Clipboard, AFailedReplacementOfTheUserKeepsTheUserInTheRoom) {
  CRItem* user = WHState().user;
  ASSERT_TRUE(room->SEHoldsItem(user));
  CItemProp record;
  record.IPInitialise();
  ASSERT_EQ(user->ITFillRecord(&record), 1);
  record.scale = 0;  // not viable
  EXPECT_EQ(RAPPutItemFromRecord(&record), 2);
  EXPECT_TRUE(room->SEHoldsItem(user));
}

TEST_F(Clipboard, AReplacementTakesTheItemsIdAndTheOldItemGoes) {
  CRItem* lamp = Item("Lamp");
  const int id = lamp->index;
  CItemProp record;
  record.IPInitialise();
  ASSERT_EQ(lamp->ITFillRecord(&record), 1);
  std::strcpy(record.title, "Lamp 2");
  ASSERT_EQ(RAPPutItemFromRecord(&record), 1) << engine.InfoMessage();
  EXPECT_EQ(Item("Lamp"), nullptr);
  CRItem* replacement = Item("Lamp 2");
  ASSERT_NE(replacement, nullptr);
  EXPECT_EQ(replacement->index, id);
}

}  // namespace

namespace {

// An item's statements carry their running state through a cut and its undo, and through a
// replacement that keeps the statement file; a changed file starts them afresh.
TEST_F(Clipboard, StatementsKeepTheirRunningStateThroughCutUndoAndReplacement) {
  const std::string rvc = whtest::WriteFile(folder / "lamp.rvc", "ON select MOVE AUTOLEVEL\r\n");
  const std::string other = whtest::WriteFile(folder / "other.rvc", "ON select MOVE AUTOLEVEL\r\n");
  auto comment = [](CRItem* item) {
    char text[DE_MAX_COMMENT + 1] = "";
    if (item && item->statements) item->statements->DEGetComment(text);
    return std::string(text);
  };
  auto running = [&]() {
    CRItem* lamp = Item("Lamp");
    EXPECT_EQ(lamp->ITReplaceStatements(rvc.c_str()), 1);
    lamp->statements->DESetComment("half way");  // stands for the state the statements reached
    return lamp;
  };

  CRItem* lamp = running();
  const D3DVECTOR at = lamp->pose.position;
  ASSERT_EQ(world->WOSelect(room, lamp), 1);
  ASSERT_EQ(world->WORunTimeEdit(1, nullptr, nullptr), 1);
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  lamp = Item("Lamp");
  ASSERT_NE(lamp, nullptr);
  EXPECT_EQ(comment(lamp), "half way") << "the undo brings back the running statements";
  EXPECT_LT(Distance(lamp->pose.position, at), kNear);
  EXPECT_LT(Distance(lamp->committedPose.position, at), kNear) << "and saves it where it stands";

  const struct {
    const char* why;
    const std::string* file;
    bool kept;
  } cases[] = {{"same statement file", &rvc, true}, {"another statement file", &other, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    lamp = running();
    CItemProp record;
    record.IPInitialise();
    ASSERT_EQ(lamp->ITFillRecord(&record), 1);
    std::strcpy(record.statementFile, c.file->c_str());
    ASSERT_EQ(RAPPutItemFromRecord(&record), 1) << engine.InfoMessage();
    EXPECT_EQ(comment(Item("Lamp")) == "half way", c.kept);
  }
}

}  // namespace
