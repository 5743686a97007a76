// What a world's items name counts once for the whole read: a statement file many items name is
// read once and each item runs its own copy of the rows, and the rows all the items of a read hold
// are bounded, so that a world naming one large file from every item is refused with the cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "answers.h"
#include "helperstate.h"
#include "commands.h"
#include "corekit/commandfifo.h"
#include "corekit/contentbounds.h"
#include "corekit/errorids.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "recordsin.h"
#include "statementread.h"
#include "support/enginehome.h"
#include "support/mockdriver.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/itemcalls.h"
#include "worldhost/lifecycle.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/undo.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"
#include "worldread.h"

namespace fs = std::filesystem;

namespace {

// A world of items "Thing <i>", the i-th naming the i-th statement file; its path.
std::string WorldNaming(const fs::path& folder, const std::vector<std::string>& statements) {
  const fs::path path = folder / "world.rwq";
  whtest::WorldWriter writer(path);
  writer.Room("Hall", 40.0f);
  for (std::size_t i = 0; i < statements.size(); ++i)
    writer.Item([&](CItemProp& item) {
      std::snprintf(item.title, sizeof item.title, "Thing %zu", i);
      std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements[i].c_str());
      item.position = {-1.0f - static_cast<float>(i), 1.0f, 2.0f};
    });
  return path.string();
}

// A world of `items` items, each "Thing <i>" naming the one statement file; its path.
std::string WorldNaming(const fs::path& folder, const std::string& statements, int items) {
  return WorldNaming(folder, std::vector<std::string>(static_cast<std::size_t>(items), statements));
}

CRItem* Named(const std::string& name) {
  CRItem* item = nullptr;
  return WHState().currentRoom && WHState().currentRoom->SEFindItemByName(name.c_str(), &item) ? item : nullptr;
}

// The run state of each row of the item's statements, and the iterations still due.
std::vector<std::string> RowStates(CRItem* item) {
  std::vector<std::string> states;
  CRActionRow* row = nullptr;
  for (int more = item->statements->DESelectFirstActionRow(&row); more && row;
       more = item->statements->DESelectNextActionRow(&row)) {
    char state[RU_MAX_PATH + 1] = "";
    int iterations = 0;
    row->ARGetRunState(state);
    row->ARGetIterations(&iterations);
    states.push_back(std::string(state) + "/" + std::to_string(iterations));
  }
  return states;
}

// A statement file of a row more than a quarter of the rows a world's items may hold; its path.
std::string QuarterOfTheRowBound(const fs::path& path) {
  std::string text;
  for (long i = 0; i <= corekit::kMostLoadStatementRows / 4; ++i) text += "ON select NULL\r\n";
  return whtest::WriteFile(path, text);
}

// The world, loaded in the engine started again, is refused as a load is: message 5053, the world
// and the cause in the comment.
void ExpectRefused(whtest::RunningEngine& engine, const std::string& world, const std::string& cause) {
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(world), 2);
  EXPECT_EQ(engine.InfoMessage(), 5053u);
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_EQ(std::string(comment), world + ": " + cause);
}

// A statement file of one row and comment lines up to the largest statement file; its path.
std::string LargestStatementFile(const fs::path& path, const std::string& row = "ON select NULL\r\n") {
  std::string text = row;
  const std::string comment = "# a comment counts for its bytes\r\n";
  while (text.size() + comment.size() <= corekit::kMostStatementFileBytes) text += comment;
  text.append(corekit::kMostStatementFileBytes - text.size(), '#');
  return whtest::WriteFile(path, text);
}

// The bytes this process has read from files so far.
long long BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  for (std::string key; io >> key;) {
    long long value = 0;
    io >> value;
    if (key == "rchar:") return value;
  }
  return -1;
}

// Loads the world in the started engine; the bytes this process read from files meanwhile.
void LoadCountingReads(whtest::RunningEngine& engine, const std::string& world, long long* read) {
  const long long before = BytesReadSoFar();
  ASSERT_GE(before, 0) << "the process's read count is not to be had";
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  *read = BytesReadSoFar() - before;
}

}  // namespace

TEST(LoadBounds, ItemsNamingOneStatementFileEachRunTheirOwnRows) {
  const fs::path folder = whtest::FreshFolder("sharedstatements");
  const std::string statements =
      whtest::WriteFile(folder / "spin.rvc", "ON select MOVE TURNLEFT BY 0.1 FOR 3\r\nON deselect STOP\r\n");
  const std::string world = WorldNaming(folder, statements, 3);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
  std::vector<CRItem*> items;
  for (int i = 0; i < 3; ++i) {
    items.push_back(Named("Thing " + std::to_string(i)));
    ASSERT_NE(items.back(), nullptr);
    ASSERT_NE(items.back()->statements, nullptr);
    // Each has rows as read from the file (a FOR gives its count due), and the hash of its bytes.
    EXPECT_EQ(RowStates(items.back()), (std::vector<std::string>{"idle/3", "idle/0"}));
    EXPECT_EQ(items.back()->statementsSha256, items.front()->statementsSha256);
  }
  EXPECT_NE(items[0]->statements.get(), items[1]->statements.get());
  EXPECT_NE(items[1]->statements.get(), items[2]->statements.get());

  // Selecting one runs its rows alone.
  items[1]->inputQueue->FIPushFIFOCommand(CMD_SELECT, -1.0f);
  WHState().currentRoom->SERunItems(items[1], 0);
  EXPECT_NE(RowStates(items[1]), RowStates(items[0]));
  EXPECT_EQ(RowStates(items[0]), RowStates(items[2]));
  EXPECT_EQ(RowStates(items[0]), (std::vector<std::string>{"idle/3", "idle/0"}));
}

// Each item would hold its own copy of the file's rows: a world whose items would hold more rows
// than the bound is refused, naming the world and the cause; one within it loads.
TEST(LoadBounds, AWorldWhoseItemsHoldTooManyStatementRowsIsRefusedWithTheCause) {
  const fs::path folder = whtest::FreshFolder("manyrows");
  const std::string statements = QuarterOfTheRowBound(folder / "rows.rvc");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(WorldNaming(folder, statements, 3)), 1) << engine.InfoMessage();

  ExpectRefused(engine, WorldNaming(folder, statements, 4),
                "the statements its items name hold more than " + std::to_string(corekit::kMostLoadStatementRows) +
                    " rows (" + statements + " is one file too many)");
}

// A REPLACE at run time copies the file's rows into its item as a load would: once the world's
// items would hold more rows than a load lets in, the REPLACE is refused, the file and the cause
// are said, and the item runs on with the statements it had (its file is what the save writes).
TEST(LoadBounds, AReplaceThatWouldTakeTheWorldPastTheRowBoundIsRefused) {
  const fs::path folder = whtest::FreshFolder("replacedrows");
  const std::string big = QuarterOfTheRowBound(folder / "big.rvc");
  const std::string small = whtest::WriteFile(folder / "small.rvc", "ON select STOP\r\n");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(WorldNaming(folder, small, 4)), 1) << engine.InfoMessage();
  CRSector* room = WHState().currentRoom;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    CRItem* item = Named("Thing " + std::to_string(i));
    ASSERT_NE(item, nullptr);
    room->SEExecute(item, CMD_REPLACE, -1.0f, big.c_str(), 0);
    if (i < 3) {
      ASSERT_NE(item->statements, nullptr);
      continue;
    }
    ASSERT_NE(item->statements, nullptr);
    EXPECT_EQ(WHStatementRows(item->statements.get()), 1);
    EXPECT_EQ(std::string(item->statementFile), small);
    EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::enginemsg::kMsgStatementRowsRefused));
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    EXPECT_EQ(std::string(comment), big + ": the world's items would hold more than " +
                                        std::to_string(corekit::kMostLoadStatementRows) + " statement rows");
  }
  EXPECT_NE(Named("Thing 0")->statements, nullptr);
  // What the world holds, its save writes and the next load takes back.
  const std::string saved = (folder / "saved.rwq").string();
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(saved), 1) << engine.InfoMessage();
}

// A statement file is read once for a load whatever names lead to it (other spellings, a link, a
// hard link in another folder), and its bytes count once towards the load's bound: more items
// naming the largest statement file than the bound holds of such files load, each with its rows.
TEST(LoadBounds, ItemsNamingOneStatementFileUnderManyNamesReadItOnce) {
  const fs::path folder = whtest::FreshFolder("spelledstatements");
  fs::create_directories(folder / "d");
  fs::create_directories(folder / "other");
  const std::string file = LargestStatementFile(folder / "rows.rvc");
  fs::create_symlink(file, folder / "link.rvc");
  fs::create_hard_link(file, folder / "other" / "hard.rvc");
  std::vector<std::string> names{file, (folder / "link.rvc").string(), (folder / "other" / "hard.rvc").string()};
  constexpr int kSpellings = 20;
  for (int i = 0; i < kSpellings; ++i) {
    std::string name = folder.string() + "/.";
    for (int up = 0; up < i; ++up) name += "/d/..";
    names.push_back(name + "/rows.rvc");
  }
  ASSERT_GT(names.size() * corekit::kMostStatementFileBytes, corekit::kMostLoadStatementBytes);
  const std::string world = WorldNaming(folder, names);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  long long read = 0;
  ASSERT_NO_FATAL_FAILURE(LoadCountingReads(engine, world, &read));
  EXPECT_LT(read, static_cast<long long>(2 * corekit::kMostStatementFileBytes)) << "read " << read << " bytes";
  std::vector<CRDecide*> tables;
  for (std::size_t i = 0; i < names.size(); ++i) {
    CRItem* item = Named("Thing " + std::to_string(i));
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->statements, nullptr) << names[i];
    EXPECT_EQ(RowStates(item), std::vector<std::string>{"idle/0"}) << names[i];
    tables.push_back(item->statements.get());
  }
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(std::unique(tables.begin(), tables.end()), tables.end()) << "each item holds its own rows";
}

// A file is known by its inode only while it lives: a file deleted during a load leaves its inode
// to the next file made (at once, on most file systems), and that one is read for itself, never
// taken for the file read before.
TEST(LoadBounds, AFileMadeInTheInodeOfOneDeletedDuringTheLoadIsReadForItself) {
  const fs::path folder = whtest::FreshFolder("reusedinode");
  const std::string first =
      whtest::WriteFile(folder / "first.rvc", "ON select STOP\r\nON ping NULL\r\nON deselect STOP\r\n");
  WHStatementReadScope load;
  const WHStatementFile read = WHReadStatements(first.c_str());
  ASSERT_NE(read.table, nullptr);
  fs::remove(first);
  const std::string second = whtest::WriteFile(folder / "second.rvc", "ON select NULL\r\n");
  const WHStatementFile next = WHReadStatements(second.c_str());
  ASSERT_NE(next.table, nullptr);
  EXPECT_EQ(WHStatementRows(next.table.get()), 1);
  EXPECT_NE(next.sha256, read.sha256);
}

// The statement files one load reads hold their bytes between them, comment lines too: a world
// whose items name one file more than the bound holds of the largest is refused, naming that file.
TEST(LoadBounds, TheStatementFilesOfALoadHoldOneBoundOfBytesBetweenThem) {
  const fs::path folder = whtest::FreshFolder("statementbytes");
  constexpr auto kFiles = corekit::kMostLoadStatementBytes / corekit::kMostStatementFileBytes;
  std::vector<std::string> files;
  for (std::uint64_t i = 0; i <= kFiles; ++i)
    files.push_back(LargestStatementFile(folder / ("rows" + std::to_string(i) + ".rvc")));
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(WorldNaming(folder, std::vector<std::string>(files.begin(), files.end() - 1))), 1)
      << engine.InfoMessage();

  ExpectRefused(engine, WorldNaming(folder, files),
                "the statement files its items name hold more than " +
                    std::to_string(corekit::kMostLoadStatementBytes) + " bytes (" + files.back() +
                    " is one file too many)");
}

// The files a world's REPLACE rows lead to are read for the world's trust once it is loaded, within
// the bounds of a load: a world whose one item starts a chain of REPLACEs through twice as many of
// the largest statement files as a load's bound of bytes holds loads without all of them read.
TEST(LoadBounds, TheFilesAWorldsReplaceRowsLeadToAreReadWithinTheBoundsOfALoad) {
  const fs::path folder = whtest::FreshFolder("replacechain");
  constexpr auto kFiles = 2 * corekit::kMostLoadStatementBytes / corekit::kMostStatementFileBytes;
  const auto chain = [&](std::uint64_t i) { return (folder / ("chain" + std::to_string(i) + ".rvc")).string(); };
  for (std::uint64_t i = 0; i < kFiles; ++i) LargestStatementFile(chain(i), "ON ping REPLACE " + chain(i + 1) + "\r\n");
  const std::string world = WorldNaming(folder, chain(0), 1);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  long long read = 0;
  ASSERT_NO_FATAL_FAILURE(LoadCountingReads(engine, world, &read));
  // Beside the bound's worth: the item's own file, and the file found past the bound as it was read.
  EXPECT_LT(read, static_cast<long long>(corekit::kMostLoadStatementBytes + 3 * corekit::kMostStatementFileBytes))
      << "read " << read << " bytes";
}

// The world keeps the count of the rows its items hold as they change, in place of counting them
// at each REPLACE, and so of its rooms and items (a block each), room by room, and of the bytes of
// the statement files they name: after each change to the world's rooms, items and statements
// they are what a walk of the world finds.
TEST(LoadBounds, TheWorldsCountOfStatementRowsFollowsEveryChange) {
  const fs::path folder = whtest::FreshFolder("rowcount");
  const std::string three = whtest::WriteFile(folder / "three.rvc", "ON select STOP\r\nON ping NULL\r\nON deselect STOP\r\n");
  const std::string five = whtest::WriteFile(
      folder / "five.rvc", "ON select STOP\r\nON ping NULL\r\nON ping NULL\r\nON ping NULL\r\nON deselect STOP\r\n");
  const std::string world = (folder / "world.rwq").string();
  {
    whtest::WorldWriter writer(world);
    writer.Room("Hall", 40.0f);
    for (int i = 0; i < 4; ++i)
      writer.Item([&](CItemProp& item) {
        std::snprintf(item.title, sizeof item.title, "Thing %d", i);
        std::snprintf(item.statementFile, sizeof item.statementFile, "%s", three.c_str());
        item.position = {-1.0f - static_cast<float>(i), 1.0f, 2.0f};
      });
    writer.Room("Side", 8.0f);
  }
  whtest::RunningEngine engine(64, 48, "Mock");
  const auto counted = [] {
    long rows = 0;
    for (CRSector* room = WHState().world->WOFirstRoom(); room; room = room->next)
      for (CRItem* item = room->items; item; item = item->next)
        // The user counts as a load of the world's save gives it statements: the figure's own and
        // the world's [UEF], neither of them here.
        if (item->statements && !item->ITIsTheUser()) rows += WHStatementRows(item->statements.get());
    return rows;
  };
  CRWorld* w = nullptr;
  const auto expectBlocksCounted = [&] {
    long blocks = 0;
    for (CRSector* room = w->WOFirstRoom(); room; room = room->next) {
      long inRoom = 1;
      for (CRItem* item = room->items; item; item = item->next) ++inRoom;
      EXPECT_EQ(room->heldCount.Held().blocks, inRoom) << room->name;
      blocks += inRoom;
    }
    EXPECT_EQ(w->heldCount.Held().blocks, blocks);
  };
  CRSector* hall = nullptr;
  const struct {
    const char* change;
    std::function<void()> make;
  } changes[] = {
      {"a load", [&] {
         ASSERT_EQ(engine.Start(), 1);
         ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
         w = WHState().world;
         hall = WHState().currentRoom;
       }},
      {"a REPLACE", [&] { hall->SEExecute(Named("Thing 0"), CMD_REPLACE, -1.0f, five.c_str(), 0); }},
      {"a REPLACE of a file that cannot be read",
       [&] { hall->SEExecute(Named("Thing 3"), CMD_REPLACE, -1.0f, (folder / "none.rvc").c_str(), 0); }},
      {"a cut", [&] { ASSERT_EQ(w->WORunTimeEdit(1, hall, Named("Thing 1")), 1); }},
      {"its undo", [&] { ASSERT_EQ(w->WORunTimeEdit(5, nullptr, nullptr), 1); }},
      {"a copy and a paste", [&] {
         ASSERT_EQ(w->WORunTimeEdit(2, hall, Named("Thing 2")), 1);
         ASSERT_EQ(w->WORunTimeEdit(3, nullptr, nullptr), 1);
       }},
      {"a deletion", [&] { ASSERT_EQ(hall->SEDeleteItem(Named("Thing 2")), 1); }},
      {"a move into another room", [&] {
         ASSERT_NE(hall->next, nullptr);
         ASSERT_EQ(w->WOMoveItemToRoom(hall, Named("Thing 0"), hall->next->id), 1);
       }},
      {"a helper's answer", [&] {
         CItemProp item;
         item.IPInitialise();
         std::snprintf(item.title, sizeof item.title, "Answered");
         std::snprintf(item.statementFile, sizeof item.statementFile, "%s", five.c_str());
         item.scale = 0.5f;
         ASSERT_EQ(RAPApplyItemAnswer(item), 1);
       }},
      {"the user's statements", [&] { ASSERT_EQ(RAPAddOXEL2User(three.c_str()), 1); }},
      {"a room added and one removed", [&] {
         CRoomProp record;
         record.RPInitialise();
         record.RPSeedProperties(whtest::MediaFolder().c_str());
         std::snprintf(record.name, sizeof record.name, "Annex");
         ASSERT_EQ(RAPAddRoomFromRecord(&record), 1);
         record.RPTerminate();
         ASSERT_EQ(w->WORemoveRoom(hall->next), 1);
       }},
      {"a world closed and loaded again", [&] {
         RAPTerminate();
         ASSERT_EQ(engine.Start(), 1);
         ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
         w = WHState().world;
         hall = WHState().currentRoom;
       }},
  };
  for (const auto& c : changes) {
    SCOPED_TRACE(c.change);
    c.make();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->heldCount.Rows(), counted());
    expectBlocksCounted();
    // The statement files a load of it reads, each once: the items' own (the user's, the
    // figure's) and the user's [UEF].
    CRStatementFileTally files;
    for (CRSector* room = w->WOFirstRoom(); room; room = room->next)
      for (CRItem* item = room->items; item; item = item->next)
        if (const auto file = item->heldCount.OwnStatementFile()) files.Add(*file);
    if (const auto file = WHWeighStatementFile(w->userStatementFile)) files.Add(*file);
    EXPECT_EQ(w->heldCount.Held().statementBytes, files.Bytes());
    EXPECT_GT(files.Bytes(), 0u);
  }
  EXPECT_GT(w->heldCount.Rows(), 0);
}

namespace {

// A group file (as the system writes one) of a group item and one member for each statement file,
// each naming its file; its path.
std::string GroupNaming(const fs::path& path, const std::vector<std::string>& statements) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  for (std::size_t member = 0; member <= statements.size(); ++member) {
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.title, sizeof item.title, "%s %zu", path.stem().c_str(), member);
    item.isg = member == 0;
    item.groupIndex = member == 0 ? -1 : 2;
    if (member > 0) std::snprintf(item.statementFile, sizeof item.statementFile, "%s", statements[member - 1].c_str());
    FFWriteItemProp(file.get(), &item);
  }
  return path.string();
}

// That many of the largest statement files, "<stem><i>.rvc"; their paths.
std::vector<std::string> LargestStatementFiles(const fs::path& folder, const std::string& stem, int count) {
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) files.push_back(LargestStatementFile(folder / (stem + std::to_string(i) + ".rvc")));
  return files;
}

std::string Comment(whtest::RunningEngine& engine) {
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  return comment;
}

// The running world saved and loaded again in the engine started afresh.
void ExpectSavedAndLoadedAgain(whtest::RunningEngine& engine, const fs::path& folder) {
  const std::string saved = (folder / "saved.rwq").string();
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1) << Comment(engine);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(saved), 1) << engine.InfoMessage() << " " << Comment(engine);
}

const std::string kBytesFull =
    "the world would name statement files of more than " + std::to_string(corekit::kMostLoadStatementBytes) + " bytes";

}  // namespace

// The statement files the running world names hold a load's bound of bytes between them, each file
// once: a group file whose statement files would take the world past it is refused with the cause,
// though each read alone keeps within a load's bound, and the world still saves and loads again.
TEST(LoadBounds, GroupsReadIntoTheWorldHoldItsBoundOfStatementBytes) {
  const fs::path folder = whtest::FreshFolder("groupbytes");
  constexpr int kNine = 9;
  const std::vector<std::string> firstFiles = LargestStatementFiles(folder, "first", kNine);
  const std::string first = GroupNaming(folder / "first.riq", firstFiles);
  const std::string second = GroupNaming(folder / "second.riq", LargestStatementFiles(folder, "second", kNine));
  const std::string again = GroupNaming(folder / "again.riq", firstFiles);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(WorldNaming(folder, std::vector<std::string>{})), 1) << engine.InfoMessage();
  const auto insert = [](const std::string& group) {
    CItemProp record;
    record.IPInitialise();
    std::snprintf(record.shapeFile, sizeof record.shapeFile, "%s", group.c_str());
    std::snprintf(record.title, sizeof record.title, "Group");
    return RAPAddItemFromRecord(&record);
  };
  ASSERT_EQ(insert(first), 1) << Comment(engine);
  const std::uint64_t held = WHState().world->heldCount.Held().statementBytes;
  EXPECT_EQ(held, kNine * corekit::kMostStatementFileBytes);
  EXPECT_EQ(insert(second), 2);
  EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::enginemsg::kMsgWorldFull));
  EXPECT_EQ(Comment(engine), kBytesFull);
  EXPECT_EQ(WHState().world->heldCount.Held().statementBytes, held);
  // Files the world names already weigh nothing more.
  EXPECT_EQ(insert(again), 1) << Comment(engine);
  EXPECT_EQ(WHState().world->heldCount.Held().statementBytes, held);
  ExpectSavedAndLoadedAgain(engine, folder);
}

// Items that REPLACE their statements with files of their own take the world's statement files up
// to the bound and no further: the REPLACE past it is refused with the file and the cause, the item
// runs on with what it had, and the world saves and loads again.
TEST(LoadBounds, AReplaceThatWouldTakeTheWorldPastTheBoundOfStatementBytesIsRefused) {
  const fs::path folder = whtest::FreshFolder("replacedbytes");
  constexpr int kItems = 20;
  const std::string small = whtest::WriteFile(folder / "small.rvc", "ON select STOP\r\n");
  const std::vector<std::string> large = LargestStatementFiles(folder, "own", kItems);
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(WorldNaming(folder, small, kItems)), 1) << engine.InfoMessage();
  int refused = 0;
  for (int i = 0; i < kItems; ++i) {
    SCOPED_TRACE(i);
    CRItem* item = Named("Thing " + std::to_string(i));
    ASSERT_NE(item, nullptr);
    engine.Info().RISetInfoMessage(corekit::kNoError);
    WHState().currentRoom->SEExecute(item, CMD_REPLACE, -1.0f, large[i].c_str(), 0);
    if (std::string(item->statementFile) == large[i]) continue;
    ++refused;
    EXPECT_EQ(std::string(item->statementFile), small);
    ASSERT_NE(item->statements, nullptr);
    EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::enginemsg::kMsgWorldFull));
    EXPECT_EQ(Comment(engine), large[i] + ": " + kBytesFull);
  }
  // Sixteen files of the largest size are the bound; the small file takes a few bytes of it.
  EXPECT_EQ(refused, kItems - static_cast<int>(corekit::kMostLoadStatementBytes / corekit::kMostStatementFileBytes) + 1);
  EXPECT_LE(WHState().world->heldCount.Held().statementBytes, corekit::kMostLoadStatementBytes);
  ExpectSavedAndLoadedAgain(engine, folder);
}

// The user's statements that a world's record gives it count with the world's: a world answer
// whose [UEF] would take the world past the bound leaves the user's statements as they were.
TEST(LoadBounds, TheUsersStatementFileCountsWithTheWorlds) {
  const fs::path folder = whtest::FreshFolder("userbytes");
  constexpr auto kFiles = corekit::kMostLoadStatementBytes / corekit::kMostStatementFileBytes;
  const std::vector<std::string> large = LargestStatementFiles(folder, "item", static_cast<int>(kFiles));
  const std::string mine = LargestStatementFile(folder / "mine.rvc");
  whtest::RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(WorldNaming(folder, large)), 1) << engine.InfoMessage();
  CRWorld* world = WHState().world;
  CWorldProp record;
  record.WPInitialise();
  world->WOFillRecord(&record);
  std::snprintf(record.userStatements, sizeof record.userStatements, "%s", mine.c_str());
  world->WOSetFromRecord(&record);
  EXPECT_STREQ(world->userStatementFile, "");
  EXPECT_EQ(Comment(engine), kBytesFull);
  // One of the items' files is the user's too: it weighs nothing more.
  std::snprintf(record.userStatements, sizeof record.userStatements, "%s", large[0].c_str());
  world->WOSetFromRecord(&record);
  EXPECT_EQ(std::string(world->userStatementFile), large[0]);
  record.WPTerminate();
  ExpectSavedAndLoadedAgain(engine, folder);
}

namespace {

// A statement file of that many rows; its path.
std::string RowsFile(const fs::path& path, long rows) {
  std::string text;
  for (long i = 0; i < rows; ++i) text += "ON select NULL\r\n";
  return whtest::WriteFile(path, text);
}

}  // namespace

// The user's statement file that a world answer sets ([UEF]) counts with the world's as a load of
// it reads it, its rows as its bytes: through either answer, a file that would take the world's
// rows past the bound is refused with the cause and the world names the one it named before; one
// that fits is taken, and the world saves and loads again.
TEST(LoadBounds, TheUsersStatementFileThatAnAnswerSetsCountsItsRows) {
  const fs::path folder = whtest::FreshFolder("userrows");
  constexpr long kItemRows = corekit::kMostLoadStatementRows - 10;
  const std::string quarter = RowsFile(folder / "quarter.rvc", kItemRows / 4);
  const std::string rest = RowsFile(folder / "rest.rvc", kItemRows - 3 * (kItemRows / 4));
  const std::string twenty = RowsFile(folder / "twenty.rvc", 20);
  const std::string ten = RowsFile(folder / "ten.rvc", 10);
  const std::string world = WorldNaming(folder, std::vector<std::string>{quarter, quarter, quarter, rest});
  const std::string kRowsFull = "the world's items would hold more than " +
                                std::to_string(corekit::kMostLoadStatementRows) + " statement rows";
  for (const char* task : {"REALMSMITH", "CONTRLDIALOG"}) {
    SCOPED_TRACE(task);
    whtest::RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    const auto answer = [&](const std::string& userStatements) {
      CWorldProp record;
      record.WPInitialise();
      WHState().world->WOFillRecord(&record);
      std::snprintf(record.userStatements, sizeof record.userStatements, "%s", userStatements.c_str());
      const std::string file = (folder / "answer.rwq").string();
      std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "wb"), &std::fclose);
      ASSERT_TRUE(out && FFWriteWorldProp(out.get(), &record));
      out.reset();
      record.WPTerminate();
      engine.Info().RISetInfoMessage(corekit::kNoError);
      WHHelperRequest request;
      request.file = file;
      request.task = task;
      ASSERT_EQ(WHApplyAnswer(request), 1) << engine.InfoMessage();
    };
    answer(twenty);
    EXPECT_STREQ(WHState().world->userStatementFile, "");
    EXPECT_EQ(engine.InfoMessage(), static_cast<unsigned>(corekit::enginemsg::kMsgWorldFull));
    EXPECT_EQ(Comment(engine), kRowsFull);
    answer(ten);
    EXPECT_EQ(std::string(WHState().world->userStatementFile), ten);
    EXPECT_EQ(WHState().world->heldCount.Rows(), corekit::kMostLoadStatementRows);
    ExpectSavedAndLoadedAgain(engine, folder);
    EXPECT_EQ(std::string(WHState().world->userStatementFile), ten);
    RAPTerminate();
  }
}

namespace {

// A running world (on the mock driver) whose items name statement files a largest file short of
// what a load reads, and two small ones that grow() takes past that bound; the session has cut an
// item since the world was loaded (the cut leaves the files the world names as they were).
struct WorldThatCanGrow {
  explicit WorldThatCanGrow(const std::string& name) : folder(whtest::FreshFolder(name)) {
    constexpr int kLargest = static_cast<int>(corekit::kMostLoadStatementBytes / corekit::kMostStatementFileBytes) - 1;
    std::vector<std::string> files = LargestStatementFiles(folder, "large", kLargest);
    for (const char* small : {"grows0.rvc", "grows1.rvc"}) grows.push_back(whtest::WriteFile(folder / small, "ON select STOP\r\n"));
    files.insert(files.end(), grows.begin(), grows.end());
    files.push_back(files.front());
    items = files.size();
    cut = "Thing " + std::to_string(items - 1);
    world = WorldNaming(folder, files);
  }
  // Starts the engine on the world and cuts the item.
  void Run() {
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    ASSERT_EQ(WHState().world->WORunTimeEdit(1, WHState().currentRoom, Named(cut)), 1);
    ASSERT_EQ(Named(cut), nullptr);
  }
  void Grow() const {
    for (const std::string& file : grows) LargestStatementFile(file);
  }
  // The world runs as it ran: the cut item gone, every other one there with its statements.
  void ExpectRunningAsItRan() {
    EXPECT_NE(engine.InfoType(), 8) << Comment(engine);
    ASSERT_NE(WHState().currentRoom, nullptr);
    EXPECT_EQ(Named(cut), nullptr);
    for (std::size_t i = 0; i < items - 1; ++i) {
      const CRItem* item = Named("Thing " + std::to_string(i));
      EXPECT_TRUE(item && item->statements) << "Thing " << i << ": " << Comment(engine);
    }
    char name[RD_TEXT] = "";
    engine.Display().RDGetRWQFile(name, sizeof name);
    EXPECT_EQ(std::string(name), world);
  }

  fs::path folder;
  std::vector<std::string> grows;
  std::size_t items = 0;  // "Thing 0" ... the last, which the session cut
  std::string cut, world;
  whtest::RunningEngine engine{64, 48, "Mock"};
};

// The world whose statement files the driver's end grows: the end of the world a reload closes,
// after the reload weighed them and before it loads them again.
const WorldThatCanGrow* g_growAtTheEnd = nullptr;

void GrowAtTheEnd(int ordinal) {
  constexpr int kDriverEnd = 2;
  if (ordinal != kDriverEnd || !g_growAtTheEnd) return;
  g_growAtTheEnd->Grow();
  g_growAtTheEnd = nullptr;
}

// Runs reload() with the world's statement files growing as it closes the world; its answer.
int ReloadGrowing(const WorldThatCanGrow& world, const std::function<int()>& reload) {
  g_growAtTheEnd = &world;
  whtest::LoadedMockDriver().onCall = &GrowAtTheEnd;
  const int answer = reload();
  if (WHState().world) whtest::LoadedMockDriver().onCall = nullptr;
  EXPECT_EQ(g_growAtTheEnd, nullptr) << "the files grew as the world closed";
  g_growAtTheEnd = nullptr;
  return answer;
}

}  // namespace

// The reload a display change makes loads the world from its own save: when the statement files it
// names have grown on disk since the world weighed them, so that the load would refuse it, the
// reload is refused before the world is closed, said with the world's name and the cause, and the
// world runs on with what the session changed and never saved (here a cut item).
TEST(LoadBounds, AReloadThroughTheWorldsOwnSaveThatWouldFailLeavesTheWorldRunning) {
  WorldThatCanGrow grown("reloadfails");
  grown.Run();
  const CRWorld* running = WHState().world;
  grown.Grow();

  EXPECT_EQ(WHReloadThroughOwnSave(), 0);
  EXPECT_EQ(WHState().world, running);
  EXPECT_EQ(grown.engine.InfoType(), 2);
  grown.ExpectRunningAsItRan();
  const std::string comment = Comment(grown.engine);
  EXPECT_EQ(comment.find(grown.world + ": the statement files its items name hold more than "), 0u) << comment;
  EXPECT_EQ(comment.find(fs::path(whtest::Home()) / "temp"), std::string::npos) << comment;
}

// The reload a display change makes weighs the statement files the world names, then closes the
// world and loads its own save. Statement files that grow in between (here as the driver ends),
// past what a load reads, once had that load refuse the world, and the program ended. The load
// takes the files as they were weighed: the world runs on, reloaded under its name, with what the
// session changed and never saved.
TEST(LoadBounds, StatementFilesGrowingWhileADisplayChangeReloadsLeaveTheWorldRunning) {
  WorldThatCanGrow grown("reloadrace");
  grown.Run();
  ASSERT_EQ(RAPReloadForDisplayChange(), 0) << "the first look learns the screen";
  grown.engine.Host().SetScreenMode(64, 48, 16);
  grown.engine.Host().ScriptAnswers({RH_ANSWER_OK});
  EXPECT_EQ(ReloadGrowing(grown, [] { return RAPReloadForDisplayChange(); }), 1) << Comment(grown.engine);
  grown.ExpectRunningAsItRan();
}

// An undo reloads the world from an undo file, and goes back to the world's own save when that
// load fails. Here it fails because the statement files grew as the world closed; the way back
// once read them grown as well and ended the program, the session lost. It takes them as they were
// weighed: nothing is undone, and the world runs on as it ran.
TEST(LoadBounds, AnUndoRefusedForStatementFilesGrownMeanwhileGoesBackToTheWorldAsItRan) {
  WorldThatCanGrow grown("undorace");
  grown.Run();
  char undo[RU_MAX_PATH + 1] = "";
  ASSERT_EQ(RSGetProcessRUDName(undo), 1);
  ASSERT_EQ(RAPSaveWorld(undo), 1);
  ASSERT_EQ(RAPAddRUDFile(undo), 1);
  EXPECT_EQ(ReloadGrowing(grown, [] { return RAPPerformSectorUndo(1); }), 2) << "nothing undone";
  grown.ExpectRunningAsItRan();
}

// A world names the files of its folder by "?TALVORWQDIR?", and the engine holds each path in 260
// characters: a path that fills them loads, one a character longer is refused with the cause (the
// engine would hold it cut, naming another file), and the world file is left as it was.
TEST(LoadBounds, AWorldWhosePathsInItsFolderWouldBeTooLongIsRefused) {
  const fs::path folder = whtest::FreshFolder("folderpaths");
  const std::string within = folder.string() + "/";
  for (const std::size_t length : {std::size_t{260}, std::size_t{261}}) {
    SCOPED_TRACE(length);
    const fs::path world = folder / ("w" + std::to_string(length) + ".rwq");
    {
      whtest::WorldWriter writer(world);
      writer.Room("Hall", 8.0f);
      writer.Item([&](CItemProp& item) {
        const std::string name = "?TALVORWQDIR?\\" + std::string(length - within.size(), 'n');
        std::snprintf(item.target, sizeof item.target, "%s", name.c_str());
      });
    }
    const std::string before = whtest::ReadFile(world);
    whtest::RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    if (length <= RU_MAX_PATH) {
      EXPECT_EQ(engine.Load(world.string()), 1) << engine.InfoMessage();
      continue;
    }
    EXPECT_EQ(engine.Load(world.string()), 2);
    char comment[4096] = "";
    engine.Info().RIGetComment(comment);
    EXPECT_EQ(std::string(comment),
              world.string() + ": the files it names in its own folder would have paths longer than the 260 "
                               "characters TALVO takes ([TGT] \"?TALVORWQDIR?\\" + std::string(46, 'n') + "...\")");
    EXPECT_EQ(whtest::ReadFile(world), before);
  }
}
