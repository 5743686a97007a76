// Group files (".riq") coming into a running world: whatever way one comes in (a drop or New Icon,
// a helper's item answer, a paste, another group file naming it), it adds a group and its members
// and nothing else. A file that would change what the world holds otherwise is refused as damaged
// with the file named, and a refused or failed read leaves the world as it was: the world saved
// afterwards is the world saved before, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "answers.h"
#include "clipboard.h"
#include "corekit/contentbounds.h"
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
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMember = 2;  // [IGP] of a member in a group file
constexpr int kDocuments = 100, kHome = 101, kShelf = 102;

// A group file written block by block, as a hand or another program might.
class GroupFile {
 public:
  explicit GroupFile(const fs::path& path) : path_(path), file_(std::fopen(path.c_str(), "wb"), &std::fclose) {}
  // An item record titled so, of scale 1 with no ids, as fill leaves it.
  GroupFile& Item(const char* title, const std::function<void(CItemProp&)>& fill = {}) {
    CItemProp record;
    record.IPInitialise();
    RUSafeStrncpy(record.title, title, RK_TEXT - 1);
    record.scale = 1.0f;
    if (fill) fill(record);
    FFWriteItemProp(file_.get(), &record);
    return *this;
  }
  // A group item and one member: what the system itself writes.
  GroupFile& Group(const char* title) {
    Item(title, [](CItemProp& r) { r.isg = 1; });
    return Item((std::string(title) + " part").c_str(), [](CItemProp& r) { r.groupIndex = kMember; });
  }
  GroupFile& World(const std::function<void(CWorldProp&)>& fill) {
    CWorldProp record;
    record.WPInitialise();
    fill(record);
    FFWriteWorldProp(file_.get(), &record);
    return *this;
  }
  // A room the world could build: four walls of the picture the world's rooms have beside it.
  GroupFile& Room(const char* name) {
    CRoomProp record;
    record.RPInitialise();
    RUSafeStrncpy(record.name, name, RK_ROOMNAME - 1);
    record.walls = 4;
    record.wallLength = 8.0f;
    const std::string picture = (path_.parent_path() / "grey.bmp").string();
    for (char* texture : {record.wallTexture, record.floorTexture, record.ceilingTexture})
      RUSafeStrncpy(texture, picture.c_str(), RK_TEXT - 1);
    FFWriteRoomProp(file_.get(), &record);
    record.RPTerminate();
    return *this;
  }
  GroupFile& Text(const std::string& text) {
    std::fputs(text.c_str(), file_.get());
    return *this;
  }
  // The file closed, without its last `bytes` bytes (a file cut short inside its last block).
  std::string Cut(std::uintmax_t bytes) {
    file_.reset();
    fs::resize_file(path_, fs::file_size(path_) - bytes);
    return path_.string();
  }
  std::string Close() {
    file_.reset();
    return path_.string();
  }

 private:
  fs::path path_;
  std::unique_ptr<FILE, int (*)(FILE*)> file_;
};

// The first line where the saved world differs from the one saved before, or "" when it is the
// same.
std::string FirstDifference(const std::string& saved, const std::string& before) {
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < std::min(saved.size(), before.size()) && saved[i] == before[i]; ++i)
    if (saved[i] == '\n') ++line, start = i + 1;
  if (saved == before) return "";
  const auto lineAt = [start](const std::string& text) { return text.substr(start, text.find('\n', start) - start); };
  return "line " + std::to_string(line) + ": \"" + lineAt(before).substr(0, 160) + "\" became \"" +
         lineAt(saved).substr(0, 160) + "\"";
}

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
    return FirstDifference(whtest::ReadFile(path), before);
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
  // A record that stands for the group file, as a drop of the file makes one.
  static CItemProp StandFor(const std::string& file, const char* title = "Stand") {
    CItemProp stand;
    stand.IPInitialise();
    RUSafeStrncpy(stand.title, title, RK_TEXT - 1);
    RUSafeStrncpy(stand.shapeFile, file.c_str(), RK_TEXT - 1);
    stand.scale = 1.0f;
    return stand;
  }
  // The clipboard holding a copied item that stands for the group file.
  static void Copied(const std::string& file) {
    CItemProp& clipboard = WHClipboardRecord();
    const CItemProp stand = StandFor(file);
    clipboard.IPInitialise();
    clipboard.IPCopyFrom(&stand);
    WHSetClipState(clipboard, WO_CLIP_COPIED, 1);
  }
  static int AddStandFor(const std::string& file) {
    CItemProp stand = StandFor(file);
    return RAPAddItemFromRecord(&stand);
  }
  fs::path At(const std::string& name) const { return folder / name; }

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
  struct Way {
    const char* what;
    std::function<int(const std::string&)> bring;  // 1 when the way reports the group in
  };
  const std::vector<Way> ways = {
      {"a drop or New Icon of a file of a group file type",
       [this](const std::string& file) {
         // A file type whose shape is the group file, as one made for that group would be.
         if (!WHState().fileTypes) {
           WHState().fileTypes = new CRFileTypeList;  // the engine's to drop
           WHState().fileTypes->FLInitialise();
           WHState().fileTypes->FLPrepare();
         }
         auto* type = new CRFileType;
         type->FTInitialise();
         type->FTSetFileType("Group");
         type->FTSetFileEnding(".grp");
         type->FTSetUnSelectedShape(file.c_str());
         WHState().fileTypes->FLAddFileType(type);
         const std::string dropped = whtest::WriteFile(At(fs::path(file).stem().string() + ".grp"), "x");
         const int result = RAPNewItem(dropped.c_str());
         // A world block read would have loaded the list again.
         if (WHState().fileTypes) WHState().fileTypes->FLDeleteFileType("Group");
         return result;
       }},
      {"a helper's answer for a new item",
       [](const std::string& file) {
         CItemProp answer = StandFor(file);
         return RAPApplyItemAnswer(answer);
       }},
      {"a helper's answer giving an item of the world a group file",
       [this](const std::string& file) {
         CItemProp answer = StandFor(file, "Documents");
         Item("Documents")->ITFillRecord(&answer);
         RUSafeStrncpy(answer.shapeFile, file.c_str(), RK_TEXT - 1);
         return RAPApplyItemAnswer(answer);
       }},
      {"a paste of an item standing for a group file",
       [this](const std::string& file) {
         Copied(file);
         return world->WOPasteItem() == 1 ? 1 : 2;
       }},
      {"another group file naming it",
       [this](const std::string& file) {
         const std::string outer = GroupFile(At("outer.riq")).Group("Outer").Item("Inner", [&](CItemProp& r) {
           RUSafeStrncpy(r.shapeFile, file.c_str(), RK_TEXT - 1);
         }).Close();
         return AddStandFor(outer);
       }},
  };
  for (const Way& way : ways) {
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

// Undoing the paste of an item that stood for a group file takes the whole group out again.
TEST_F(GroupFiles, UndoOfAPastedGroupFileTakesTheGroupOut) {
  Copied(own);
  const int items = Count();
  ASSERT_EQ(world->WORunTimeEdit(3, nullptr, nullptr), 1) << Comment();
  EXPECT_EQ(Count(), items + 2);
  ASSERT_EQ(world->WORunTimeEdit(5, nullptr, nullptr), 1);
  EXPECT_EQ(Changed(), "");
}

}  // namespace
