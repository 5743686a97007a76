// A running world never grows past what a load lets in: whatever would come into a world at the
// bound (a paste, a group, a wizard's item or room, a dropped file, statements pasting tick after
// tick) is refused with the cause and the world stays as it was; and a world that a load would
// refuse all the same (a room the engine built walls for, texts grown long, statements) is never
// saved: the old file stays as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "answers.h"
#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "engine.h"
#include "linkbox/linkbox.h"
#include "envkit/installdirs.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordsin.h"
#include "support/enginehome.h"
#include "support/answerfiles.h"
#include "support/groupfiles.h"
#include "support/runningengine.h"
#include "snapshots.h"
#include "support/worldwriter.h"
#include "worldhost/editcalls.h"
#include "worldhost/recording.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/undo.h"
#include "worldhost/wizards.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"
#include "worldnames.h"
#include "worldread.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kWorldFull = corekit::enginemsg::kMsgWorldFull;
constexpr unsigned kNotSaved = corekit::enginemsg::kMsgNotSaved;
// What loading a world of one new room adds to its icons: the room, its four walls, floor and
// ceiling, and the user.
constexpr int kHallBlocks = 8;

// The rooms and items the running world holds: a block each in its file.
int Blocks() {
  int blocks = 0;
  WHState().world->WOCountItems(&blocks);
  for (CRSector* room = WHState().world->WOFirstRoom(); room; room = room->next) ++blocks;
  return blocks;
}

CRItem* Named(const char* name) {
  for (CRSector* room = WHState().world->WOFirstRoom(); room; room = room->next) {
    CRItem* item = nullptr;
    if (room->SEFindItemByName(name, &item) && item) return item;
  }
  return nullptr;
}

std::string Comment(whtest::RunningEngine& engine) {
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  return comment;
}

// A hall (a new room: its walls are built as it loads) of `icons` icons; extra writes the first
// items (ids from 100).
std::string Hall(const fs::path& folder, int icons, const std::function<void(whtest::WorldWriter&)>& extra = {}) {
  const fs::path path = folder / "hall.rwq";
  whtest::WorldWriter writer(path);
  writer.Room("Hall", 80.0f);
  if (extra) extra(writer);
  for (int i = 0; i < icons; ++i)
    writer.Item([i](CItemProp& item) { item.position = {-1.0f - float(i % 70), 1.0f, 1.0f + float(i / 70)}; });
  return path.string();
}

void Name(CItemProp& item, const char* name) { RUSafeStrncpy(item.title, name, RK_TEXT - 1); }

// A group of two ("Set", "Set part", ids 100 and 101) and a lamp, the first items of a hall.
void SetAndLamp(whtest::WorldWriter& w) {
  w.Item([](CItemProp& item) {
    Name(item, "Set");
    item.isg = 1;
  });
  w.Item([](CItemProp& item) {
    Name(item, "Set part");
    item.groupIndex = 100;
  });
  w.Item([](CItemProp& item) { Name(item, "Lamp"); });
}

// A hall that holds, with a lamp and a group of two, `room` blocks fewer than the most a world may.
std::string HallShortOfTheBound(const fs::path& folder, int room) {
  return Hall(folder, corekit::kMostWorldBlocks - kHallBlocks - 3 - room, SetAndLamp);
}

// A group file of a group item and one member ("Pair", "Pair part").
std::string PairFile(const fs::path& folder) {
  const std::string group = (folder / "pair.riq").string();
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(group.c_str(), "wb"), &std::fclose);
  for (int member = 0; member < 2; ++member) {
    CItemProp item;
    item.IPInitialise();
    Name(item, member == 0 ? "Pair" : "Pair part");
    item.isg = member == 0;
    item.groupIndex = member == 0 ? -1 : 2;
    FFWriteItemProp(file.get(), &item);
  }
  return group;
}

// An item that stands for the group file, as a drop or a wizard makes one: named after the file.
int InsertGroup(const std::string& group) {
  CItemProp record;
  record.IPInitialise();
  Name(record, fs::path(group).stem().c_str());
  RUSafeStrncpy(record.shapeFile, group.c_str(), RK_TEXT - 1);
  return RAPAddItemFromRecord(&record);
}

// Texts of an item made as long as a file's field holds them: its block takes a few kilobytes.
void LongTexts(CItemProp& item, char letter) {
  const std::string text(RK_TEXT - 1, letter);
  for (char* field : {item.title, item.target, item.workingFolder, item.command, item.collisionSound,
                      item.selectionSound, item.openingSound, item.deletionSound, item.wsh})
    RUSafeStrncpy(field, text.c_str(), RK_TEXT - 1);
}

// A group file of a group item and `members` members, their texts long.
std::string LargeGroupFile(const fs::path& folder, int members) {
  const std::string group = (folder / "large.riq").string();
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(group.c_str(), "wb"), &std::fclose);
  for (int member = 0; member <= members; ++member) {
    CItemProp item;
    item.IPInitialise();
    LongTexts(item, 'g');
    item.isg = member == 0;
    item.groupIndex = member == 0 ? -1 : 2;
    FFWriteItemProp(file.get(), &item);
  }
  return group;
}

// A text field of an item's record.
using ItemText = char (CItemProp::*)[RK_TEXT];

// Lengthens a text of the item named `name` to `length` through an item answer, a door: whether the
// world took it.
bool AnswerWithText(const char* name, ItemText text, std::size_t length) {
  CRItem* item = Named(name);
  if (!item) return false;
  CItemProp record;
  record.IPInitialise();
  item->ITFillRecord(&record);
  RUSafeStrncpy(record.*text, std::string(length, 'f').c_str(), RK_TEXT - 1);
  return RAPApplyItemAnswer(record) == 1;
}

// A world file's fields in order, each "[TAG]value" (a block's mark as "[TAG]").
std::vector<std::string> Fields(const std::string& file) {
  std::vector<std::string> fields;
  for (std::size_t at = file.find('['); at != std::string::npos; at = file.find('[', at)) {
    const std::size_t tagEnd = file.find(']', at);
    if (tagEnd == std::string::npos) break;
    std::string field = file.substr(at, tagEnd + 1 - at);
    at = tagEnd + 1;
    if (const std::size_t lengthEnd = file.find(']', at); at < file.size() && file[at] == '[' && lengthEnd != std::string::npos) {
      const std::size_t length = std::stoul(file.substr(at + 1, lengthEnd - at - 1));
      field += file.substr(lengthEnd + 1, length);
      at = lengthEnd + 1 + length;
    }
    fields.push_back(field);
  }
  return fields;
}

// What an open sets anew, whatever the world saved said: the world's file name ([RWN], the file
// it was opened from) and the zone ([WDM], that of the room the user enters).
constexpr const char* kSetByAnOpen[] = {"[RWN]", "[WDM]"};

// The first field that two world files write at other lengths, with the name of its block; "" when
// every field of the one is as long as the other's.
std::string FirstFieldOfAnotherLength(const std::string& a, const std::string& b) {
  const std::vector<std::string> first = Fields(a), second = Fields(b);
  const auto setAnew = [](const std::string& field) {
    return std::any_of(std::begin(kSetByAnOpen), std::end(kSetByAnOpen), [&](const char* tag) { return field.starts_with(tag); });
  };
  std::size_t block = 0;  // where the block of the field begins
  for (std::size_t n = 0; n < std::min(first.size(), second.size()); ++n) {
    if (first[n] == "[ITEM]" || first[n] == "[SECT]" || first[n] == "[WORL]") block = n;
    if (first[n].size() == second[n].size() || setAnew(first[n])) continue;
    const auto name = std::find_if(first.begin() + static_cast<std::ptrdiff_t>(block), first.end(),
                                   [](const std::string& field) { return field.starts_with("[INA]") || field.starts_with("[RNA]"); });
    return (name != first.end() ? *name : first[block]) + " writes " + first[n] + ", then " + second[n];
  }
  return first.size() == second.size() ? "" : "another count of fields";
}

// The desktop's timer after a command: a few ticks.
void AFewTicks() {
  for (int tick = 0; tick < 3; ++tick) whtest::DesktopTick();
}

// Items whose texts the doors lengthen until the world stands at the bound: between them they take
// more than an icon's block.
constexpr const char* kFillers[] = {"Filler", "Second filler", "Third filler"};

// The title of the icons of long texts of LoadHallAtTheFileBound.
std::string LongIconTitle() { return std::string(RK_TEXT - 1, 'b'); }

// Fills the running world through its doors until it stands at the bound as they judge it: the
// fillers' texts emptied, an icon of long texts pasted while the world takes it, then the fillers'
// texts lengthened by item answers until one character more is refused. Fewer bytes are left then
// than anything a door brings.
void FillToTheBound(whtest::RunningEngine& engine) {
  const ItemText texts[] = {&CItemProp::target, &CItemProp::workingFolder, &CItemProp::command,
                            &CItemProp::collisionSound, &CItemProp::selectionSound,
                            &CItemProp::openingSound, &CItemProp::deletionSound, &CItemProp::wsh};
  for (const char* name : kFillers)
    for (const ItemText text : texts) ASSERT_TRUE(AnswerWithText(name, text, 0));
  CRItem* icon = Named(LongIconTitle().c_str());
  ASSERT_NE(icon, nullptr);
  ASSERT_TRUE(WHState().world->WOCopy(icon));
  while (RAPRunTimeEdit(3) == 1) {
  }
  for (const char* name : kFillers)
    for (const ItemText text : texts) {
      if (AnswerWithText(name, text, RK_TEXT - 1)) continue;
      // The longest text the doors take: one character more is refused.
      std::size_t taken = 0, refused = RK_TEXT - 1;
      while (refused - taken > 1) {
        const std::size_t length = (taken + refused) / 2;
        (AnswerWithText(name, text, length) ? taken : refused) = length;
      }
      ASSERT_TRUE(AnswerWithText(name, text, taken));
      engine.Info().RISetInfoMessage(corekit::kNoError);
      return;
    }
  FAIL() << "the doors took every text at its longest: the world is not at the bound";
}

// Loads into engine a hall whose file, as its save writes it, stands a few kilobytes below the
// bound (the lamp and the group of HallShortOfTheBound, icons of long texts standing in one place,
// the fillers and what extra writes), then fills it to the bound through the doors.
void LoadHallAtTheFileBound(whtest::RunningEngine& engine, const fs::path& folder,
                            const std::function<void(whtest::WorldWriter&)>& extra = {}) {
  constexpr std::uint64_t kMost = corekit::kMostWorldFileBytes;
  constexpr std::uint64_t kLeft = 5000;  // for the doors to fill
  const auto written = [&](int icons) {
    const std::string world = Hall(folder, 0, [icons, &extra](whtest::WorldWriter& w) {
      SetAndLamp(w);
      if (extra) extra(w);
      for (const char* filler : kFillers) w.Item([filler](CItemProp& item) { Name(item, filler); });
      for (int i = 0; i < icons; ++i)
        w.Item([i](CItemProp& item) {
          LongTexts(item, 'b');
          item.itemIndex = 10000 + i;  // each block as long as the next
        });
    });
    RAPTerminate();
    EXPECT_EQ(engine.Start(), 1);
    EXPECT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    return WHWrittenWorldBytes();
  };
  const std::uint64_t bare = written(0), each = (written(100) - bare) / 100;
  const std::uint64_t bytes = written(static_cast<int>((kMost - bare - kLeft) / each));
  ASSERT_LE(bytes, kMost - kLeft);
  FillToTheBound(engine);
}

// Selects a wall of the current room, as the user does before splitting it.
bool SelectAWall() {
  CRItem* wall = nullptr;
  return WHState().currentRoom->SEFindItemOfKind(IT_KIND_WALL, &wall) && wall &&
         WHState().world->WOSelect(WHState().currentRoom, wall);
}

int Markers() {
  int count = 0;
  char name[RU_MAX_PATH + 1] = "";
  for (int more = WHState().world->WOFirstMarkerName(name); more; more = WHState().world->WONextMarkerName(name)) ++count;
  return count;
}

std::string FileTooLarge() {
  return "the world's file would be larger than " + std::to_string(corekit::kMostWorldFileBytes >> 20) + " MiB";
}

std::string TooManyBlocks() {
  return "the world would hold more than " + std::to_string(corekit::kMostWorldBlocks) + " rooms and items";
}

}  // namespace

// At the bound, each way into the world is refused with the cause; nothing comes in, nothing goes.
TEST(GrowthBounds, AWorldAtTheBoundTakesNothingMore) {
  const fs::path folder = whtest::FreshFolder("atthebound");
  const std::string world = HallShortOfTheBound(folder, 0);
  const std::string group = PairFile(folder);
  const std::string dropped = whtest::WriteFile(folder / "note.txt", "a note");

  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  ASSERT_EQ(Blocks(), corekit::kMostWorldBlocks);
  CRWorld* hall = WHState().world;
  const struct {
    const char* what;
    std::function<bool()> refused;
  } cases[] = {
      {"a paste", [&] { return hall->WOCopy(Named("Lamp")) && RAPRunTimeEdit(3) == 2; }},
      {"a group's paste", [&] { return hall->WOCopy(Named("Set")) && RAPRunTimeEdit(3) == 2; }},
      {"a group file", [&] { return InsertGroup(group) == 2; }},
      {"a wizard's new item", [&] {
         CItemProp record;
         record.IPInitialise();
         Name(record, "Wizard's");
         return RAPApplyItemAnswer(record) == 2;
       }},
      {"a wizard's new room", [&] {
         CRoomProp record;
         record.RPInitialise();
         record.RPSeedProperties(whtest::MediaFolder().c_str());
         RUSafeStrncpy(record.name, "Annex", RK_ROOMNAME - 1);
         const bool refused = RAPAddRoomFromRecord(&record) == 2;
         record.RPTerminate();
         return refused;
       }},
      {"a dropped file", [&] { return RAPNewItem(dropped.c_str()) == 2; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    engine.Info().RISetInfoMessage(corekit::kNoError);
    int items = 0;
    hall->WOCountItems(&items);
    EXPECT_TRUE(c.refused());
    EXPECT_EQ(Blocks(), corekit::kMostWorldBlocks);
    int after = 0;
    hall->WOCountItems(&after);
    EXPECT_EQ(after, items);
    EXPECT_EQ(engine.InfoMessage(), kWorldFull);
    EXPECT_EQ(Comment(engine), TooManyBlocks());
  }
}

// With room for one block more, a group of two comes in whole or not at all: pasted or read from
// its file, nothing of it stays; and a cut group that has no room to come back stays on the
// clipboard for an undo once it has.
TEST(GrowthBounds, AGroupComesInWholeOrNotAtAll) {
  const fs::path folder = whtest::FreshFolder("wholegroups");
  const std::string group = PairFile(folder);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(HallShortOfTheBound(folder, 1)), 1) << engine.InfoMessage();
  CRWorld* hall = WHState().world;
  const int blocks = Blocks();
  ASSERT_EQ(blocks, corekit::kMostWorldBlocks - 1);

  ASSERT_TRUE(hall->WOCopy(Named("Set")));
  EXPECT_EQ(RAPRunTimeEdit(3), 2);
  EXPECT_EQ(InsertGroup(group), 2);
  EXPECT_EQ(Blocks(), blocks);
  EXPECT_EQ(Named("Pair"), nullptr);
  EXPECT_EQ(Comment(engine), TooManyBlocks());

  // The cut makes room for two more; two files dropped meanwhile take it.
  ASSERT_TRUE(hall->WOCut(WHState().currentRoom, Named("Set")));
  for (const char* name : {"a.txt", "b.txt"}) ASSERT_EQ(RAPNewItem(whtest::WriteFile(folder / name, "").c_str()), 1);
  ASSERT_EQ(Blocks(), blocks);
  EXPECT_EQ(RAPRunTimeEdit(5), 2);
  EXPECT_EQ(Named("Set"), nullptr);
  EXPECT_EQ(RAPIsRunTimeEditAvailable(5), 1);
  CRItem* dropped = Named("b");
  ASSERT_NE(dropped, nullptr);
  WHState().currentRoom->SEDeleteItem(dropped);
  EXPECT_EQ(RAPRunTimeEdit(5), 1);
  EXPECT_NE(Named("Set"), nullptr);
  EXPECT_NE(Named("Set part"), nullptr);
  EXPECT_EQ(Blocks(), corekit::kMostWorldBlocks);
}

// Statement rows count as blocks do: a paste whose statements would take the world's items past
// the rows a load reads is refused; once an item holds fewer rows, the paste comes in.
TEST(GrowthBounds, StatementRowsCountAsItemsComeAndGo) {
  const fs::path folder = whtest::FreshFolder("pastedrows");
  std::string quarter;  // a row more than a quarter of the bound
  for (long i = 0; i <= corekit::kMostLoadStatementRows / 4; ++i) quarter += "ON select NULL\r\n";
  const std::string big = whtest::WriteFile(folder / "big.rvc", quarter);
  const std::string small = whtest::WriteFile(folder / "small.rvc", "ON select STOP\r\n");
  const std::string world = Hall(folder, 0, [&](whtest::WorldWriter& w) {
    for (const char* name : {"One", "Two", "Three"})
      w.Item([&](CItemProp& item) {
        Name(item, name);
        RUSafeStrncpy(item.statementFile, big.c_str(), RK_TEXT - 1);
      });
  });
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  CRWorld* hall = WHState().world;
  const int blocks = Blocks();
  ASSERT_TRUE(hall->WOCopy(Named("One")));
  EXPECT_EQ(RAPRunTimeEdit(3), 2);
  EXPECT_EQ(Blocks(), blocks);
  EXPECT_EQ(engine.InfoMessage(), kWorldFull);
  EXPECT_EQ(Comment(engine), "the world's items would hold more than " +
                                 std::to_string(corekit::kMostLoadStatementRows) + " statement rows");

  ASSERT_TRUE(Named("Two")->ITReplaceStatements(small.c_str()));
  EXPECT_EQ(RAPRunTimeEdit(3), 1);
  EXPECT_EQ(Blocks(), blocks + 1);
  EXPECT_EQ(RAPRunTimeEdit(3), 2);
}

// One item whose recording copies and pastes it, tick after tick, doubles the world every two
// ticks: it stops at the bound, is told once (not at every paste), and what it made saves and
// loads again.
TEST(GrowthBounds, CopyAndPasteFromARecordingStopAtTheBound) {
  const fs::path folder = whtest::FreshFolder("copypaste");
  std::string pairs;
  for (int i = 0; i < 50; ++i) pairs += "[CM][2]48[MG][1]0[TX][0][RP][1]0\r\n[CM][2]90[MG][1]0[TX][0][RP][1]0\r\n";
  const std::string recording = whtest::WriteFile(folder / "pairs.rkp", pairs);
  const std::string statements =
      whtest::WriteFile(folder / "copier.rvc", "AT MAAAAAAAAAAAAAAAA PLAYBACK " + recording + "\r\n");
  constexpr int kRoomLeft = 45;  // fewer than the copies 6 doublings make
  const auto copier = [&](whtest::WorldWriter& w) {
    w.Item([&](CItemProp& item) {
      Name(item, "Copier");
      RUSafeStrncpy(item.statementFile, statements.c_str(), RK_TEXT - 1);
    });
  };
  const std::string world = Hall(folder, corekit::kMostWorldBlocks - kHallBlocks - 1 - kRoomLeft, copier);
  whtest::RunningEngine engine(64, 48, "Mock");
  const std::string log = (folder / "TalvoErr.txt").string();
  engine.Info().RISetLogFileName(log.c_str());
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  ASSERT_NE(Named("Copier")->statements, nullptr);
  for (int tick = 0; tick < 20; ++tick) RAPRunWorld();
  EXPECT_EQ(Blocks(), corekit::kMostWorldBlocks);
  EXPECT_EQ(engine.InfoMessage(), kWorldFull);
  const std::string cause =
      "the world would hold more than " + std::to_string(corekit::kMostWorldBlocks) + " rooms and items";
  const std::string logged = fs::exists(log) ? whtest::ReadFile(log) : "";
  std::size_t told = 0;
  for (std::size_t at = logged.find(cause); at != std::string::npos; at = logged.find(cause, at + 1)) ++told;
  EXPECT_EQ(told, 1u);

  const std::string saved = (folder / "grown.rwq").string();
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1) << Comment(engine);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(saved), 1) << Comment(engine);
  EXPECT_EQ(Blocks(), corekit::kMostWorldBlocks);
}

// A world that its next load would refuse is not saved, whether by the Save command or the save at
// shutdown: the cause is said and the old file stays byte for byte.
TEST(GrowthBounds, ASaveThatALoadWouldRefuseLeavesTheOldFile) {
  const fs::path folder = whtest::FreshFolder("refusedsave");
  const struct {
    const char* what;
    int icons;
    std::function<void()> grow;
    std::string cause;
  } cases[] = {
      // The file lists a new room: the walls, floor and ceiling built for it take the world past.
      {"more rooms and items", corekit::kMostWorldBlocks - 2, [] {},
       "it would hold more than " + std::to_string(corekit::kMostWorldBlocks) + " rooms and items"},
      // Texts a wizard's answers made as long as they may be.
      {"more bytes", 4000, [] {
         const std::string longText(250, 'x');
         for (CRItem* item = WHState().currentRoom->items; item; item = item->next)
           for (char* text : {item->name, item->target, item->workingFolder, item->command, item->fileType,
                              item->pictureFile, item->collisionSound, item->selectSound, item->openSound,
                              item->deleteSound, item->wsh, item->zoneList, item->shapeFile, item->selectedShape})
             RUSafeStrncpy(text, longText.c_str(), IT_TEXT - 1);
       },
       "it would be larger than " + std::to_string(corekit::kMostWorldFileBytes >> 20) + " MiB"},
      // Statements given past what a load reads.
      {"more statement rows", 1, [&] {
         auto table = std::make_unique<CRDecide>();
         table->DEInitialise();
         std::string text;
         for (long i = 0; i <= corekit::kMostLoadStatementRows; ++i) text += "ON select STOP\r\n";
         const std::string big = whtest::WriteFile(folder / "big.rvc", text);
         std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(big.c_str(), "rb"), &std::fclose);
         table->DELoadFromFile(file.get());
         WHState().currentRoom->items->statements = std::move(table);
       },
       "its items would hold more than " + std::to_string(corekit::kMostLoadStatementRows) + " statement rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string world = Hall(folder, c.icons);
    const std::string before = whtest::ReadFile(world);
    whtest::RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << Comment(engine);
    c.grow();
    int result = -1;
    EXPECT_EQ(RAPFileSave(&result), 2);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(engine.InfoMessage(), kNotSaved);
    EXPECT_EQ(Comment(engine), world + ": " + c.cause);
    EXPECT_TRUE(whtest::ReadFile(world) == before);
    EXPECT_EQ(whtest::SaveFilesIn(fs::path(world).parent_path()), std::vector<std::string>{});
  }
}

// A group file read again and again (dropped on the window time after time, say) grows the world:
// each read is taken while the world's file, as its save writes it, stays within what a load reads;
// the read that would take it past is refused with the cause and adds nothing, and the world is
// saved as ever.
TEST(GrowthBounds, AGroupFileReadAgainAndAgainStopsWhereTheWorldsFileWouldPassTheBound) {
  const fs::path folder = whtest::FreshFolder("growinggroup");
  const std::string world = Hall(folder, 0);
  const std::string group = LargeGroupFile(folder, 1900);  // about 6 MB
  ASSERT_GT(fs::file_size(group) * 3, corekit::kMostWorldFileBytes);
  ASSERT_LT(fs::file_size(group) * 2, corekit::kMostWorldFileBytes - (1u << 20));
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  const whtest::GroupDoor drop = whtest::GroupDoors(folder).front();
  for (int read = 1; read <= 2; ++read) ASSERT_EQ(drop.bring(group), 1) << read << ": " << Comment(engine);
  const int blocks = Blocks();
  EXPECT_EQ(drop.bring(group), 2);
  EXPECT_EQ(Blocks(), blocks);
  EXPECT_EQ(engine.InfoMessage(), kWorldFull);
  EXPECT_EQ(Comment(engine), FileTooLarge());
  ASSERT_EQ(RAPSaveWorld(world.c_str()), 1) << Comment(engine);
  EXPECT_LE(fs::file_size(world), corekit::kMostWorldFileBytes);
}

// A world whose file, as its save writes it, is a few hundred bytes short of what a load reads
// takes nothing through any door, a room's or the world's settings among them: each is refused
// with the cause, nothing comes in and nothing of the world changes, and the world is saved as
// ever.
TEST(GrowthBounds, AWorldAtTheFileBoundTakesNothingMore) {
  const fs::path folder = whtest::FreshFolder("atthefilebound");
  const std::string dropped = whtest::WriteFile(folder / "note.txt", "a note");
  const std::string group = PairFile(folder);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_NO_FATAL_FAILURE(LoadHallAtTheFileBound(engine, folder));
  CRWorld* hall = WHState().world;
  const std::uint64_t before = WHWrittenWorldBytes();
  struct Case {
    std::string what;
    std::function<bool()> refused;
  };
  std::vector<Case> cases = {
      {"a paste", [&] { return hall->WOCopy(Named("Lamp")) && RAPRunTimeEdit(3) == 2; }},
      {"a group's paste", [&] { return hall->WOCopy(Named("Set")) && RAPRunTimeEdit(3) == 2; }},
      {"a wizard's new item", [&] {
         CItemProp record;
         record.IPInitialise();
         Name(record, "Wizard's");
         return RAPApplyItemAnswer(record) == 2;
       }},
      {"a wizard's answer giving an item long texts", [&] {
         CItemProp record;
         record.IPInitialise();
         Named("Lamp")->ITFillRecord(&record);
         LongTexts(record, 'l');
         return RAPApplyItemAnswer(record) == 2 && Named("Lamp") != nullptr;
       }},
      {"a dropped file", [&] { return RAPNewItem(dropped.c_str()) == 2; }},
      // A room's settings and the world's are written at their length.
      {"a room's answer of long texts", [&] {
         CRoomProp record;
         record.RPInitialise();
         WHState().currentRoom->SEFillRecord(&record);
         RUSafeStrncpy(record.name, std::string(RK_ROOMNAME - 1, 'n').c_str(), RK_ROOMNAME - 1);
         for (char* text : {record.hitSound, record.moveSound, record.backgroundSound, record.doorStatements})
           RUSafeStrncpy(text, std::string(250, 's').c_str(), RK_TEXT - 1);
         return whtest::ApplyRoomAnswer(folder, record) == 2 && std::string(WHState().currentRoom->name) == "Hall";
       }},
      {"a room's answer of zones, which every item writes", [&] {
         CRoomProp record;
         record.RPInitialise();
         WHState().currentRoom->SEFillRecord(&record);
         RUSafeStrncpy(record.dimensions, "1,2,3,4,5,6,7,8,9,", RK_TEXT - 1);
         return whtest::ApplyRoomAnswer(folder, record) == 2 && !WHState().currentRoom->zoneList[0];
       }},
      {"the world's answer of long texts", [&] {
         CWorldProp record;
         record.WPInitialise();
         hall->WOFillRecord(&record);
         for (char* text : {record.name, record.font, record.userStatements})
           RUSafeStrncpy(text, std::string(250, 'w').c_str(), RK_TEXT - 1);
         return whtest::ApplyWorldAnswer(folder, record) == 2 && !hall->worldName[0];
       }},
      // The desktop's commands that are no door: each would add to the world's file.
      {"Split left/right", [&] { return SelectAWall() && RAPSplitCurrentWall(2, 1) == 2; }},
      {"Split up/down", [&] { return SelectAWall() && RAPSplitCurrentWall(1, 2) == 2; }},
      {"Add marker", [&] {
         const int markers = Markers();
         return RAPSetMarker() == 2 && Markers() == markers;
       }},
  };
  for (const whtest::GroupDoor& door : whtest::GroupDoors(folder))
    if (std::string(door.what) != "another group file naming it")  // read within a door's read, not a door itself
      cases.push_back({std::string("a group file through ") + door.what, [&group, door] { return door.bring(group) == 2; }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine.Info().RISetInfoMessage(corekit::kNoError);
    const int blocks = Blocks();
    EXPECT_TRUE(c.refused());
    EXPECT_EQ(Blocks(), blocks);
    EXPECT_EQ(WHWrittenWorldBytes(), before);
    EXPECT_EQ(engine.InfoMessage(), kWorldFull);
    EXPECT_EQ(Comment(engine), FileTooLarge());
  }
  const std::string saved = (folder / "saved.rwq").string();
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1) << Comment(engine);
  EXPECT_LE(fs::file_size(saved), corekit::kMostWorldFileBytes);
}

namespace {

// A loose item of the current room, the nth of them (wrapping): neither a figure nor the room's own.
CRItem* LooseItem(std::size_t n) {
  std::vector<CRItem*> loose;
  for (CRItem* item = WHState().currentRoom->items; item; item = item->next)
    if (!item->ITIsTheUser() && !item->ITIsSidekin() && !item->ITIsArchitecture()) loose.push_back(item);
  return loose.empty() ? nullptr : loose[n % loose.size()];
}

}  // namespace

// A world its doors filled to the bound runs on as ever: the user walks about, a statement gives
// the fog and the lights their longest numbers, and each time the world saves, within the bound.
TEST(GrowthBounds, NoTickTakesAWorldAtTheBoundPastIt) {
  const fs::path folder = whtest::FreshFolder("ticksatthebound");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_NO_FATAL_FAILURE(LoadHallAtTheFileBound(engine, folder));
  const std::string saved = (folder / "saved.rwq").string();
  CRItem* user = WHState().user;
  for (int step = 0; step < 60; ++step) {
    user->inputQueue->FIPushFIFOCommand(step % 20 == 19 ? CMD_TURNLEFT : CMD_FORWARD, step % 20 == 19 ? 0.3f : 1.0f);
    RAPRunWorld();
  }
  EXPECT_EQ(RAPSaveWorld(saved.c_str()), 1) << "after the walk: " << Comment(engine);
  user->inputQueue->FIPushFIFOCommand(CMD_FOG, -1.0f, "2147483647,-3.4e38,-3.4e38,-2147483648", 0);
  RAPRunWorld();
  EXPECT_EQ(RAPSaveWorld(saved.c_str()), 1) << "after the fog: " << Comment(engine);
  EXPECT_LE(fs::file_size(saved), corekit::kMostWorldFileBytes);
}

// Items that climb by their statements, and give the fog and the lights new numbers as they go, in
// a world its doors filled to the bound: a move no command commits is no save's, and neither are
// the clearances its footprint takes on the way, so tick after tick the world stays within the
// bound as it weighs it, its numbers grown longer or not. The climbers' clearances took it past.
TEST(GrowthBounds, ItemsTheirStatementsMoveTakeAWorldAtTheBoundNoFurther) {
  const fs::path folder = whtest::FreshFolder("climbersatthebound");
  const std::string climb = whtest::WriteFile(folder / "climb.rvc", "ON ping MOVE UP BY 0.7\r\nON ping FOG +1,5.5,40.25,255\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_NO_FATAL_FAILURE(LoadHallAtTheFileBound(engine, folder, [&](whtest::WorldWriter& w) {
    for (int i = 0; i < 4; ++i)
      w.Item([&, i](CItemProp& item) {
        Name(item, "Climber");
        item.position = {-20.0f - 5.0f * static_cast<float>(i), 1.0f, 30.0f};  // clear of the icons
        RUSafeStrncpy(item.statementFile, climb.c_str(), RK_TEXT - 1);
      });
  }));
  std::vector<CRItem*> climbers;
  for (CRItem* item = WHState().currentRoom->items; item; item = item->next)
    if (std::string(item->name) == "Climber") climbers.push_back(item);
  ASSERT_EQ(climbers.size(), 4u);
  for (int tick = 0; tick < 20; ++tick) {
    for (CRItem* climber : climbers) climber->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
    RAPRunWorld();
    const std::uint64_t bytes = WHBoundWorldBytes();
    ASSERT_LE(bytes, corekit::kMostWorldFileBytes)
        << "tick " << tick << ": " << bytes - corekit::kMostWorldFileBytes << " bytes past the bound";
  }
  EXPECT_GT(climbers.front()->pose.position.y, 10.0f) << "the climbers' numbers grew no longer";
  const std::string saved = (folder / "saved.rwq").string();
  EXPECT_EQ(RAPSaveWorld(saved.c_str()), 1) << Comment(engine);
}

namespace {

// Takes the segments of the given tags out of a world file's text: what a writer that leaves out
// fields at their defaults writes.
std::string WithoutSegments(std::string text, std::initializer_list<const char*> tags) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const bool tagged = text.compare(at, 1, "[") == 0 && at + 6 < text.size() && text[at + 4] == ']' &&
                        text[at + 5] == '[' &&
                        std::any_of(tags.begin(), tags.end(), [&](const char* tag) { return text.compare(at, 5, tag) == 0; });
    if (!tagged) {
      out += text[at++];
      continue;
    }
    const std::size_t close = text.find(']', at + 6);
    at = close + 1 + std::stoul(text.substr(at + 6, close - at - 6));
  }
  return out;
}

}  // namespace

// A world file a little under the bound, written by another program that leaves out fields at
// their defaults, which this program writes: the load says that the world as it would be saved is
// past the bound and about how many items to remove; once they are gone it saves.
TEST(GrowthBounds, ALoadSaysWhenTheWorldAsSavedWouldBePastTheBoundAndWhatToRemove) {
  const fs::path folder = whtest::FreshFolder("pastasloaded");
  const auto write = [&](int icons) {
    const std::string world = Hall(folder, 0, [icons](whtest::WorldWriter& w) {
      for (int i = 0; i < icons; ++i) w.Item([](CItemProp& item) { LongTexts(item, 'e'); });
    });
    // An older build's file: no build stated, and the items' later fields left out.
    const std::string text = WithoutSegments(whtest::ReadFile(world), {"[UBR]", "[UBS]", "[UBF]", "[WDM]", "[PRY]",
        "[MPE]", "[WCG]", "[VRB]", "[VRL]", "[MPS]", "[MPT]", "[NSI]", "[TUV]", "[BRD]", "[BWD]", "[WSE]"});
    whtest::WriteFile(world, text);
    return std::pair{world, static_cast<std::uint64_t>(text.size())};
  };
  const std::uint64_t bare = write(0).second, each = (write(100).second - bare + 99) / 100;
  int icons = static_cast<int>((corekit::kMostWorldFileBytes - bare) / each);
  auto [world, size] = write(icons);
  // Ids of more digits take a little more: as many icons fewer as that took.
  for (; size > corekit::kMostWorldFileBytes; std::tie(world, size) = write(icons))
    icons -= static_cast<int>((size - corekit::kMostWorldFileBytes) / each) + 1;

  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << Comment(engine);
  std::string told;
  for (const std::string& notice : engine.Notices())
    if (notice.find("remove about ") != std::string::npos) told = notice;
  ASSERT_FALSE(told.empty()) << "the load said nothing of the bound";
  EXPECT_EQ(told.rfind(world + ": ", 0), 0u) << told;
  EXPECT_NE(told.find("16 MiB"), std::string::npos) << told;
  const int remove = std::stoi(told.substr(told.find("remove about ") + 13));
  EXPECT_GT(remove, 0);
  EXPECT_LT(remove, icons / 10) << told;
  EXPECT_EQ(RAPSaveWorld(world.c_str()), 2);
  for (int i = 0; i < remove; ++i) {
    CRItem* icon = nullptr;
    ASSERT_TRUE(WHState().currentRoom->SEFindItemByName(std::string(RK_TEXT - 1, 'e').c_str(), &icon) && icon);
    WHState().currentRoom->SEDeleteItem(icon);
  }
  EXPECT_EQ(RAPSaveWorld(world.c_str()), 1) << Comment(engine);
  EXPECT_LE(fs::file_size(world), corekit::kMostWorldFileBytes);
}

// A world whose file, as this program writes it, is within what a load reads, but past the bound as
// the bound weighs it (with room kept for what a running world changes): the load says it cannot be
// saved and about how many items to remove, and so it is. File > Save, as the desktop saves, and a
// save under another name refuse it in the load's words and figure, and the file stays as it was;
// once as many items are gone as the load said, it saves. File > Save wrote it, the figure above
// the file by the room kept.
namespace {

// What the notices since the engine started said of the bound (that the world cannot be saved
// until part of it is removed), each.
std::vector<std::string> ToldOfTheBound(whtest::RunningEngine& engine) {
  std::vector<std::string> told;
  for (const std::string& notice : engine.Notices())
    if (notice.find("remove about ") != std::string::npos) told.push_back(notice);
  return told;
}

// Loads into engine world, a file in folder whose world, as this program writes it, is within what
// a load reads, but past the bound as the bound weighs it (with room kept for what a running world
// changes): the hall at the file bound with a title a little longer than the doors let it be, as a
// file of the user's may hold it. *told: what its load said of the bound.
void LoadWorldPastTheBound(whtest::RunningEngine& engine, const fs::path& folder, const std::string& world,
                           std::string* told) {
  ASSERT_NO_FATAL_FAILURE(LoadHallAtTheFileBound(engine, folder));
  CRItem* filler = Named(kFillers[0]);
  RUSafeStrncpy(filler->name, "Filler, a little longer than the doors let it be", IT_TEXT - 1);
  filler->ITWrittenChanged();
  ASSERT_EQ(WHSaveWorldAside(world.c_str()), 1) << Comment(engine);
  ASSERT_LE(fs::file_size(world), corekit::kMostWorldFileBytes);

  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << Comment(engine);
  ASSERT_GT(WHBoundWorldBytes(), corekit::kMostWorldFileBytes);
  const std::vector<std::string> said = ToldOfTheBound(engine);
  ASSERT_FALSE(said.empty()) << "the load said nothing of the bound";
  *told = said.back();
  ASSERT_EQ(told->rfind(world + ": ", 0), 0u) << *told;
}

}  // namespace

TEST(GrowthBounds, AWorldItsLoadSaysCannotBeSavedIsNotSavedAndTheSaveSaysSoInTheLoadsFigure) {
  const fs::path folder = whtest::FreshFolder("pastasweighed");
  const std::string world = (folder / "past.rwq").string(), elsewhere = (folder / "elsewhere.rwq").string();
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  std::string told;
  ASSERT_NO_FATAL_FAILURE(LoadWorldPastTheBound(engine, folder, world, &told));
  const std::string before = whtest::ReadFile(world);
  EXPECT_NE(told.find(" needs " + std::to_string(WHBoundWorldBytes()) + " bytes"), std::string::npos) << told;
  EXPECT_EQ(RAPWorldFitsNoFile(), 1);
  int out = -1;
  EXPECT_EQ(RAPFileSave(&out), 2);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(engine.InfoMessage(), kNotSaved);
  EXPECT_EQ(Comment(engine), told);
  EXPECT_EQ(RAPSaveWorld(elsewhere.c_str()), 2);
  EXPECT_EQ(Comment(engine), elsewhere + told.substr(world.size()));
  EXPECT_FALSE(fs::exists(elsewhere));
  EXPECT_TRUE(whtest::ReadFile(world) == before);

  const int remove = std::stoi(told.substr(told.find("remove about ") + 13));
  for (int i = 0; i < remove; ++i) {
    CRItem* icon = Named(LongIconTitle().c_str());
    ASSERT_NE(icon, nullptr);
    WHState().currentRoom->SEDeleteItem(icon);
  }
  EXPECT_EQ(RAPWorldFitsNoFile(), 0);
  EXPECT_EQ(RAPSaveWorld(world.c_str()), 1) << Comment(engine);
}

// File > Save As of a world no file takes as it stands, and File > Save of such a world without a
// file of its own, which asks where through the same box: no box opens that could only refuse each
// file chosen. Save As says at once why and what to remove, in a notice, in the words and the figure
// of the save's refusal (naming the world's file, as its load did); the save leaves the same for its
// caller to tell, naming the world for one without a file. Once the world fits, the box opens.
TEST(GrowthBounds, NoSaveAsBoxOpensForAWorldNoFileTakesAndItSaysWhatToRemove) {
  const fs::path folder = whtest::FreshFolder("pastnobox");
  const std::string world = (folder / "past.rwq").string();
  // The channel the box would answer through, and a stand-in for the box, which the headless host
  // records as started.
  struct Channel {
    Channel() {
      SMOpen(("worldhost-pastnobox-" + std::to_string(getpid())).c_str());
      SMReserveMaster();
      SMFreeAllSlots();
    }
    ~Channel() {
      SMReleaseMaster();
      SMClose();
    }
  } channel;
  const fs::path box = whtest::Home() / "bin" / "storepanel";
  whtest::WriteFile(box, "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(box.c_str(), 0755), 0);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  std::string told;
  ASSERT_NO_FATAL_FAILURE(LoadWorldPastTheBound(engine, folder, world, &told));
  const std::size_t helpers = engine.Host().StartedHelpers().size();
  const std::size_t notices = engine.Notices().size();

  EXPECT_EQ(WIZFileSaveAs(), 0);
  EXPECT_EQ(engine.Host().StartedHelpers().size(), helpers) << "the Save As box opened";
  ASSERT_EQ(engine.Notices().size(), notices + 1) << "nothing was said";
  EXPECT_EQ(engine.Notices().back(), told);

  WHSetWorldName("");  // as a new world has no file
  int out = -1;
  EXPECT_EQ(RAPFileSave(&out), 2);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(engine.Host().StartedHelpers().size(), helpers) << "the Save As box opened";
  EXPECT_EQ(engine.InfoMessage(), kNotSaved);
  EXPECT_EQ(Comment(engine), "the world" + told.substr(world.size()));

  const int remove = std::stoi(told.substr(told.find("remove about ") + 13));
  for (int i = 0; i < remove; ++i) WHState().currentRoom->SEDeleteItem(Named(LongIconTitle().c_str()));
  ASSERT_EQ(RAPWorldFitsNoFile(), 0);
  EXPECT_EQ(RAPFileSave(&out), 1);
  EXPECT_EQ(out, 2) << Comment(engine);
  EXPECT_EQ(engine.Host().StartedHelpers().size(), helpers + 1) << "no Save As box opened";
  engine.Host().EndHelpers();
  RAPProcessPickup();  // the box's slot and request file go
}

// A world its load said cannot be saved, reloaded from a copy of its own that the session wrote
// (after a change of display, an undo, a room the wizard's answer could not add, or a load that
// failed, the world then coming back as it ran): the same world runs on, past the bound as before,
// and nothing more is said of it; the load had said it naming the file a temporary copy, which the
// user never saw. A load of the world's file itself (a statement's LOAD) says it again, naming that.
TEST(GrowthBounds, AReloadOfAWorldPastTheBoundFromItsOwnCopyNamesNoTemporaryFile) {
  const fs::path folder = whtest::FreshFolder("pastreloaded");
  const std::string world = (folder / "past.rwq").string();
  const std::string broken = whtest::WriteFile(folder / "broken.rwq", "[WORL]\r\n[MAP][9999999999]0\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  std::string told;
  ASSERT_NO_FATAL_FAILURE(LoadWorldPastTheBound(engine, folder, world, &told));
  ASSERT_EQ(RAPReloadForDisplayChange(), 0) << "the first look learns the screen";
  struct Case {
    const char* what;
    std::function<bool()> reload;
    bool tells;  // the bound told again, naming the world's file
  };
  const Case cases[] = {
      {"a change of display",
       [&] {
         engine.Host().SetScreenMode(64, 48, engine.Display().RDGetMostRecentBPP() == 16 ? 32 : 16);
         engine.Host().ScriptAnswers({RH_ANSWER_OK});
         return RAPReloadForDisplayChange() == 1;
       },
       false},
      {"an undo",
       [] {
         char undo[RU_MAX_PATH + 1] = "";
         return RSGetProcessRUDName(undo) && WHSaveWorldAside(undo) == 1 && RAPAddRUDFile(undo) == 1 &&
                RAPPerformSectorUndo(1) == 1;
       },
       false},
      {"a new room the world does not take",
       [&] {
         CRoomProp room;
         room.RPInitialise();
         room.RPCopyFrom(&WHSnap().room);
         room.roomIndex = -1;
         int rooms = 0;
         for (CRSector* r = WHState().world->WOFirstRoom(); r; r = r->next) ++rooms;
         whtest::ApplyRoomAnswer(folder, room, "NEWSPACESMITH");
         for (CRSector* r = WHState().world->WOFirstRoom(); r; r = r->next) --rooms;
         return rooms == 0;
       },
       false},
      {"a load that fails", [&] { return RAPReloadThroughTemp(broken.c_str(), 0) == 1; }, false},
      {"a LOAD of the world's file", [&] { return RAPReloadThroughTemp(world.c_str(), 0) == 1; }, true},
  };
  const std::string temp = (fs::path(whtest::Home()) / "temp").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::size_t notices = engine.Notices().size(), toldBefore = ToldOfTheBound(engine).size();
    ASSERT_TRUE(c.reload()) << Comment(engine);
    EXPECT_EQ(WHWorldName(), world);
    EXPECT_EQ(RAPWorldFitsNoFile(), 1);
    const std::vector<std::string> all = engine.Notices();
    for (std::size_t i = notices; i < all.size(); ++i)
      EXPECT_EQ(all[i].find(temp), std::string::npos) << all[i];
    const std::vector<std::string> bound = ToldOfTheBound(engine);
    EXPECT_EQ(bound.size(), toldBefore + (c.tells ? 1 : 0));
    if (c.tells && bound.size() > toldBefore) EXPECT_EQ(bound.back(), told);
  }
}

// Whatever changes a world its doors filled to the bound (doors and commands refused or taken,
// items deleted to make room, the user walking, items moved by their commands and sent to markers,
// statements replaced, the fog and the view changed), the world as saved stays within the bound,
// and a save is never refused for its size.
TEST(GrowthBounds, TheWorldAsSavedStaysWithinTheBoundWhateverChanges) {
  const fs::path folder = whtest::FreshFolder("staysbound");
  // Statements that replace themselves, by turns with a file of a short name and one of a long name.
  const std::string shortName = (folder / "s.rvc").string(), longName = (folder / (std::string(200, 'r') + ".rvc")).string();
  whtest::WriteFile(shortName, "ON ping REPLACE " + longName + "\r\n");
  whtest::WriteFile(longName, "ON ping REPLACE " + shortName + "\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_NO_FATAL_FAILURE(LoadHallAtTheFileBound(engine, folder, [&](whtest::WorldWriter& w) {
    w.Item([&](CItemProp& item) {
      Name(item, "Replacer");
      RUSafeStrncpy(item.statementFile, shortName.c_str(), RK_TEXT - 1);
    });
  }));
  CRWorld* hall = WHState().world;
  std::mt19937 random(20270110);
  const auto pick = [&] { return static_cast<std::size_t>(random()); };
  // Any loose item but those the test keeps: the statements that replace themselves, the fillers.
  const auto loose = [&] {
    CRItem* item = LooseItem(pick());
    const auto kept = [item](const char* name) { return std::string(item->name) == name; };
    return item && !kept("Replacer") && std::none_of(std::begin(kFillers), std::end(kFillers), kept) ? item : nullptr;
  };
  const auto longNumber = [&] { return (pick() % 2 ? "-" : "") + std::to_string(pick() % 100000) + "e" + std::to_string(pick() % 39); };
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"an item deleted", [&] {
         if (CRItem* item = loose()) WHState().currentRoom->SEDeleteItem(item);
       }},
      {"an item copied and pasted", [&] {
         if (CRItem* item = loose()) hall->WOCopy(item) && RAPRunTimeEdit(3);
       }},
      {"an item's answer", [&] {
         if (CRItem* item = loose()) AnswerWithText(item->name, &CItemProp::target, pick() % RK_TEXT);
       }},
      {"the user walking", [&] {
         WHState().user->inputQueue->FIPushFIFOCommand(pick() % 4 ? CMD_FORWARD : CMD_TURNLEFT, 0.1f + static_cast<float>(pick() % 50) / 10.0f);
         RAPRunWorld();
       }},
      {"items moved and zoomed by their commands", [&] {
         for (int n = 0; n < 3; ++n)
           if (CRItem* item = loose(); item && item->inputQueue) {
             const int command = std::vector{CMD_FORWARD, CMD_TURNLEFT, CMD_UP, CMD_ZOOMOUT}[pick() % 4];
             item->inputQueue->FIPushFIFOCommand(command, 0.1f + static_cast<float>(pick() % 10000));
           }
         RAPRunWorld();
       }},
      {"an item sent to a marker", [&] {
         char name[RU_MAX_PATH + 1] = "";
         if (CRItem* item = loose(); item && item->inputQueue && hall->WOFirstMarkerName(name)) {
           item->inputQueue->FIPushFIFOCommand(CMD_GOTO, -1.0f, name, 0);
           RAPRunWorld();
         }
       }},
      {"a marker added far away", [&] {
         CRItem* user = WHState().user;
         const tagItemPose pose = user->pose;
         user->pose.position = {-3.4e38f, -3.4e38f, 3.4e38f};
         RAPSetMarker();
         user->pose = pose;
       }},
      {"a statement's fog and lights", [&] {
         const std::string fog = (pick() % 2 ? "+" : "") + std::to_string(pick() % 100000) + "," + longNumber() + "," +
                                 longNumber() + "," + std::to_string(static_cast<int>(pick()));
         WHState().user->inputQueue->FIPushFIFOCommand(CMD_FOG, -1.0f, fog.c_str(), 0);
         RAPRunWorld();
       }},
      {"statements replaced", [&] {
         if (CRItem* item = Named("Replacer"); item && item->inputQueue) item->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
         RAPRunWorld();
       }},
      {"a wall split", [&] {
         if (SelectAWall()) RAPSplitCurrentWall(pick() % 2 ? 2 : 1, pick() % 2 ? 2 : 1);
       }},
      {"the map view", [&] { RAPSetMapView(pick() % 2 ? 1 : 0); }},
      {"the user in another zone", [&] { hall->WOSetZone(static_cast<int>(pick() % 100000) - 1); }},
      {"the doors fill it to the bound again", [&] { FillToTheBound(engine); }},
  };
  for (int step = 0; step < 120; ++step) {
    const auto& change = changes[pick() % std::size(changes)];
    change.change();
    // As the bound weighs it, what a tick may change at its longest: the file as saved takes no
    // more than that, whatever the ticks to come change.
    ASSERT_LE(WHBoundWorldBytes(), corekit::kMostWorldFileBytes) << "step " << step << ": " << change.what;
    if (step % 30 == 29) ASSERT_EQ(RAPSaveWorld((folder / "saved.rwq").c_str()), 1) << "step " << step << ": " << Comment(engine);
  }
}

// A door weighs what it brings, not the whole world: a dropped file, a pasted icon and a wizard's
// new item each fill the records of their own items (and of the user, who moves), never those of
// the icons that stood there already. (Filling an item's record sets its [WAD], the world's first
// light, as it was then: an icon never filled again keeps what the test gave it.)
TEST(GrowthBounds, ADoorWeighsWhatItBringsNotTheWorld) {
  const fs::path folder = whtest::FreshFolder("doorweight");
  const std::string dropped = whtest::WriteFile(folder / "note.txt", "a note");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(Hall(folder, 1000, SetAndLamp)), 1) << engine.InfoMessage();
  CRWorld* hall = WHState().world;
  constexpr int32_t kNotFilled = 12345;  // no world's first light
  const struct {
    const char* what;
    std::function<bool()> brought;
  } doors[] = {
      {"a dropped file", [&] { return RAPNewItem(dropped.c_str()) == 1; }},
      {"a paste", [&] { return hall->WOCopy(Named("Lamp")) && RAPRunTimeEdit(3) == 1; }},
      {"a wizard's new item", [&] {
         CItemProp record;
         record.IPInitialise();
         Name(record, "Wizard's");
         return RAPApplyItemAnswer(record) == 1;
       }},
  };
  for (const auto& door : doors) {
    SCOPED_TRACE(door.what);
    int items = 0;
    for (CRItem* item = WHState().currentRoom->items; item; item = item->next, ++items) item->worldDynamicLight = kNotFilled;
    ASSERT_TRUE(door.brought());
    int filled = 0;
    for (CRItem* item = WHState().currentRoom->items; item; item = item->next)
      if (item->worldDynamicLight != kNotFilled) ++filled;
    // What came in, the user, and the copied icon: a handful of the 1,000 and more.
    EXPECT_LE(filled, 4) << "of " << items;
  }
}


// The world's bytes, as it keeps them from change to change, are those of its file as a save
// writes it, whatever changed the world: items brought, cut, deleted, pasted back, moved by their
// commands, arranged and recovered (View > Arrange in a row, the three Recover... commands, with
// the ticks after them), their records changed by answers (their sizes too), their statements
// replaced, their zoom, selection and shape; rooms added and changed; the world's record, markers,
// view, zone, fog, lights and name. And the world saved and opened again, after every Arrange and
// now and then, weighs what the session weighed it and saves every field as long as it was saved.
TEST(GrowthBounds, TheWorldsBytesFollowEveryChange) {
  const fs::path folder = whtest::FreshFolder("writtenbytes");
  const std::string group = PairFile(folder);
  const std::string replacement = whtest::WriteFile(folder / "second.rvc", "ON ping NULL\r\n");
  const std::string replacer = whtest::WriteFile(folder / "replacer.rvc", "ON ping REPLACE " + replacement + "\r\n");
  // A small hall of high walls, its icons (programs, which View > Arrange in a row arranges) and
  // groups, and last a group that no slot takes: the Shelf, below the floor, whose huge Book (not
  // as large as the walls are high, so in no other item's way) is in the user's way wherever the
  // Shelf is tried. View > Arrange in a row arranges the items before it and sends it back home.
  const std::string world = (folder / "hall.rwq").string();
  {
    whtest::WorldWriter w(world);
    w.Room("Hall", 16.0f, 4, [](CRoomProp& room) { room.wallHeight = 50.0f; });
    SetAndLamp(w);
    w.Item([&](CItemProp& item) {
      Name(item, "Replacer");
      RUSafeStrncpy(item.statementFile, replacer.c_str(), RK_TEXT - 1);
    });
    const auto program = [](CItemProp& item, float x, float y, float z) {
      RUSafeStrncpy(item.target, "/bin/true", RK_TEXT - 1);
      item.position = {x, y, z};
    };
    for (int i = 0; i < 12; ++i) w.Item([&](CItemProp& item) { program(item, -1.0f - float(i), 1.0f, 1.0f); });
    int shelf = -1;
    w.Item([&](CItemProp& item) {
      Name(item, "Shelf");
      program(item, -4.0f, 0.5f, 7.0f);
      item.isg = 1;
      shelf = item.itemIndex;
    });
    w.Item([&](CItemProp& item) {
      Name(item, "Book");
      program(item, -3.0f, -29.5f, 7.0f);
      item.groupIndex = shelf;
      item.scale = 40.0f;
    });
  }
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  CRWorld* hall = WHState().world;
  std::mt19937 random(20261215);
  const auto pick = [&] { return static_cast<std::size_t>(random()); };
  const auto text = [&](char letter) { return std::string(1 + pick() % 200, letter); };
  // A loose item for a change, never the Shelf or its Book: they stand for every Arrange.
  const auto loose = [&]() -> CRItem* {
    CRItem* item = LooseItem(pick());
    return item && item->name != std::string("Shelf") && item->name != std::string("Book") ? item : nullptr;
  };
  // An item's answer: its record as it stands, changed as the user changes it in its properties.
  const auto answer = [&](const std::function<void(CItemProp&)>& change) {
    CRItem* item = loose();
    if (!item) return;
    CItemProp record;
    record.IPInitialise();
    item->ITFillRecord(&record);
    change(record);
    RAPApplyItemAnswer(record);
  };
  int files = 0;
  const struct {
    const char* what;
    std::function<void()> change;
    bool thenOpened = false;  // the world saved and opened after it, not only now and then
  } changes[] = {
      {"a file dropped", [&] { RAPNewItem(whtest::WriteFile(folder / ("f" + std::to_string(files++) + ".txt"), "").c_str()); }},
      {"a group file", [&] { InsertGroup(group); }},
      {"an item copied and pasted", [&] {
         if (CRItem* item = loose()) hall->WOCopy(item) && RAPRunTimeEdit(3);
       }},
      {"an item cut", [&] {
         if (CRItem* item = loose()) hall->WOCut(WHState().currentRoom, item);
       }},
      {"an undo", [] { RAPRunTimeEdit(5); }},
      {"an item deleted", [&] {
         // As every door deletes one: a group item with its members.
         CRSector* room = WHState().currentRoom;
         if (CRItem* item = loose()) item->ITIsGroup() ? room->SEDeleteGroup(item) : room->SEDeleteItem(item);
       }},
      {"an item's answer", [&] {
         answer([&](CItemProp& record) {
           RUSafeStrncpy(record.title, text('t').c_str(), RK_TEXT - 1);
           RUSafeStrncpy(record.target, text('g').c_str(), RK_TEXT - 1);
           record.position.x -= static_cast<float>(pick() % 4000) / 7.0f;
         });
       }},
      {"an item's answer that resizes it", [&] {
         answer([&](CItemProp& record) { record.scale = 0.25f + static_cast<float>(pick() % 400) / 8.0f; });
       }},
      {"items moved by their commands", [&] {
         for (int n = 0; n < 3; ++n)
           if (CRItem* item = loose(); item && item->inputQueue)
             item->inputQueue->FIPushFIFOCommand(pick() % 3 ? CMD_FORWARD : CMD_TURNLEFT, 0.1f + static_cast<float>(pick() % 90) / 10.0f);
         RAPRunWorld();
       }},
      {"the user walking", [&] {
         WHState().user->inputQueue->FIPushFIFOCommand(CMD_FORWARD, static_cast<float>(pick() % 50) / 10.0f);
         RAPRunWorld();
       }},
      {"statements replaced", [&] {
         if (CRItem* item = Named("Replacer"); item && item->inputQueue) item->inputQueue->FIPushFIFOCommand(CMD_PING, -1.0f);
         RAPRunWorld();
       }},
      {"an item selected and zoomed", [&] {
         if (CRItem* item = loose()) {
           hall->WOSelect(WHState().currentRoom, item);
           pick() % 2 ? item->ITZoomIn(1.0f) : item->ITZoomOut(3.0f);
         }
       }},
      {"the map view", [&] { RAPSetMapView(pick() % 2 ? 1 : 0); }},
      {"a statement's fog and lights", [&] {
         const std::string fog = pick() % 4 ? "+" + std::to_string(pick() % 100000) + "," + std::to_string(pick() % 90) +
                                                  "," + std::to_string(pick() % 900) + "," + std::to_string(pick() % 99999)
                                            : "";
         WHState().user->inputQueue->FIPushFIFOCommand(CMD_FOG, -1.0f, fog.c_str(), 0);
         RAPRunWorld();
       }},
      {"the user in another zone", [&] { hall->WOSetZone(static_cast<int>(pick() % 12) - 1); }},
      {"the world's icon types", [&] { hall->WOSetFileTypeFile(text('i').c_str()); }},
      {"the world's file named anew", [&] {
         WHSetWorldName((folder / (text('n').substr(0, 1 + pick() % 30) + ".rwq")).c_str());
       }},
      {"a marker set and gone to", [&] {
         hall->WOSetMarker(WHState().currentRoom, WHState().user);
         char name[RU_MAX_PATH + 1] = "";
         if (CRItem* item = loose(); item && hall->WOFirstMarkerName(name))
           hall->WOGoToMarker(name, WHState().currentRoom, item);
       }},
      {"a room's answer", [&] {
         CRoomProp record;
         record.RPInitialise();
         WHState().currentRoom->SEFillRecord(&record);
         RUSafeStrncpy(record.name, text('r').substr(0, RK_ROOMNAME - 1).c_str(), RK_ROOMNAME - 1);
         RUSafeStrncpy(record.hitSound, text('h').c_str(), RK_TEXT - 1);
         RUSafeStrncpy(record.dimensions, pick() % 2 ? "1,2," : "", RK_TEXT - 1);
         record.bon = static_cast<int>(pick() % 2);
         record.sky = pick() % 2 ? 1 : -1;
         whtest::ApplyRoomAnswer(folder, record);
       }},
      {"the world's answer", [&] {
         CWorldProp record;
         record.WPInitialise();
         hall->WOFillRecord(&record);
         RUSafeStrncpy(record.name, text('w').c_str(), RK_TEXT - 1);
         record.sunDynamic = static_cast<int>(pick() % 3) - 1;
         RUSafeStrncpy(record.savedAs, pick() % 2 ? "" : ("w" + text('x').substr(0, 40) + ".rwq").c_str(), RK_TEXT - 1);
         whtest::ApplyWorldAnswer(folder, record);
       }},
      {"a new room", [&] {
         CRoomProp record;
         record.RPInitialise();
         record.RPSeedProperties(whtest::MediaFolder().c_str());
         RUSafeStrncpy(record.name, text('a').substr(0, 20).c_str(), RK_ROOMNAME - 1);
         record.position = {100.0f * static_cast<float>(1 + pick() % 9), 0.0f, 0.0f};
         RAPAddRoomFromRecord(&record);
         record.RPTerminate();
       }},
      {"View > Arrange in a row", [] { RAPArrangeStepped(); AFewTicks(); }, true},
      {"Recover doors", [] { RAPArrangeRecover(0); AFewTicks(); }, true},
      {"Recover icons", [] { RAPArrangeRecover(1); AFewTicks(); }, true},
      {"Recover features", [] { RAPArrangeRecover(2); AFewTicks(); }, true},
      {"a wall split", [&] {
         CRItem* wall = nullptr;
         if (WHState().currentRoom->SEFindItemOfKind(IT_KIND_WALL, &wall) && wall) {
           hall->WOSelect(WHState().currentRoom, wall);
           hall->WOSplitSelectedWall(2, 1);
         }
       }},
  };
  constexpr int kStepsBetweenOpens = 10;
  const std::string reopened = (folder / "reopened.rwq").string(), again = (folder / "again.rwq").string();
  for (int step = 0; step < 200; ++step) {
    const auto& change = changes[pick() % std::size(changes)];
    change.change();
    ASSERT_EQ(hall->WOBoundBytes(), WHBoundWorldBytes()) << "step " << step << ": " << change.what;
    // Now and then the world saved is opened: its load weighs it as the session did, field by
    // field. A save that refuses the world (an item its load would refuse) leaves nothing to open.
    if (!change.thenOpened && step % kStepsBetweenOpens != kStepsBetweenOpens - 1) continue;
    const std::uint64_t weighed = hall->WOBoundBytes();
    if (RAPSaveWorld(reopened.c_str()) != 1) continue;
    ASSERT_EQ(RAPReloadThroughTemp(reopened.c_str(), 0), 1) << "step " << step << ": " << engine.Comment();
    hall = WHState().world;
    EXPECT_EQ(hall->WOBoundBytes(), weighed) << "opened after step " << step << ": " << change.what;
    ASSERT_EQ(RAPSaveWorld(again.c_str()), 1) << "step " << step << ": " << engine.Comment();
    ASSERT_EQ(FirstFieldOfAnotherLength(whtest::ReadFile(reopened), whtest::ReadFile(again)), "") << "opened after step " << step << ": " << change.what;
  }
}

// What the world keeps of its bytes lives as long as the world: worlds of other names, other item
// counts (of another number of digits) and other zones, loaded one after another many times in one
// process and each given a paste, are each weighed as their own save writes them.
TEST(GrowthBounds, TheWorldsBytesHoldFromLoadToLoadInOneProcess) {
  const fs::path folder = whtest::FreshFolder("bytesfromloadtoload");
  fs::create_directories(folder / "small");
  fs::create_directories(folder / "a world of a longer name");
  const std::string small = Hall(folder / "small", 5, SetAndLamp);
  const std::string large = Hall(folder / "a world of a longer name", 120, [](whtest::WorldWriter& w) {
    SetAndLamp(w);
    w.Item([](CItemProp& item) { RUSafeStrncpy(item.dimensions, "1,2,", RK_TEXT - 1); });
  });
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  // The large world, the small one, and the small one again: loaded over the world that runs, then
  // reloaded (a world of its own, after the last one ended).
  for (int load = 0; load < 60; ++load) {
    const std::string& world = load % 3 ? small : large;
    ASSERT_EQ(load % 3 == 2 ? RAPReLoadWorld() : engine.Load(world), 1) << engine.InfoMessage();
    CRWorld* hall = WHState().world;
    ASSERT_EQ(hall->WOBoundBytes(), WHBoundWorldBytes()) << "load " << load << " of " << world;
    ASSERT_TRUE(hall->WOCopy(Named("Lamp")) && RAPRunTimeEdit(3) == 1);
    ASSERT_EQ(hall->WOBoundBytes(), WHBoundWorldBytes()) << "a paste after load " << load << " of " << world;
  }
}
