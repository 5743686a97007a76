#include "recordkit/tagfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../src/fieldtables.h"
#include "corekit/textcipher.h"
#include "corekit/vectormath.h"
#include "testfiles.h"

using rktest::Reading;
using rktest::Written;

namespace {

template <class T>
T* At(void* record, uint32_t offset) {
  return reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}

// Gives every stored field of a record a value of its own, unlike any default; texts carry
// brackets, and the first text is as long as a text field holds.
void FillAll(const recordkit::FieldTable& table, void* record, int seed) {
  bool first = true;
  for (size_t i = 0; i < table.count; ++i) {
    const corekit::TagField& f = table.fields[i];
    if (!f.tag) continue;
    const int v = seed + static_cast<int>(i);
    switch (f.type) {
      case corekit::FieldType::Int:
        *At<int>(record, f.offset) = v;
        break;
      case corekit::FieldType::Long:
        *At<int32_t>(record, f.offset) = -100000 * v;
        break;
      case corekit::FieldType::Float:
        *At<float>(record, f.offset) = static_cast<float>(v) + 0.123456f;
        break;
      case corekit::FieldType::Text: {
        std::string text = "t" + std::to_string(v) + " a]b[c\\d";
        if (first && f.width > 200) text = std::string(f.width - 1u, 'L');
        first = false;
        std::snprintf(At<char>(record, f.offset), f.width, "%s", text.c_str());
        break;
      }
      case corekit::FieldType::Custom:
        break;
    }
  }
}

// The stored fields that differ between two records.
std::vector<std::string> Differences(const recordkit::FieldTable& table, void* a, void* b) {
  std::vector<std::string> out;
  for (size_t i = 0; i < table.count; ++i) {
    const corekit::TagField& f = table.fields[i];
    if (!f.tag) continue;
    bool same = true;
    switch (f.type) {
      case corekit::FieldType::Int:
      case corekit::FieldType::Long:
        same = *At<int32_t>(a, f.offset) == *At<int32_t>(b, f.offset);
        break;
      case corekit::FieldType::Float:
        same = std::abs(*At<float>(a, f.offset) - *At<float>(b, f.offset)) < 1e-5f;
        break;
      case corekit::FieldType::Text:
        same = std::strcmp(At<char>(a, f.offset), At<char>(b, f.offset)) == 0;
        break;
      case corekit::FieldType::Custom:
        break;
    }
    if (!same) out.push_back(f.tag);
  }
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

unsigned int LastError() {
  unsigned int id = 0;
  FFGetError(&id);
  return id;
}

struct Fresh {
  Fresh() {
    item.IPInitialise();
    room.RPInitialise();
    world.WPInitialise();
  }
  CItemProp item;
  CRoomProp room;
  CWorldProp world;
};

int g_items = 0, g_rooms = 0, g_worlds = 0, g_refuseAt = -1;
std::vector<std::string> g_targets;
int CountItem(CItemProp* item) {
  g_targets.push_back(item->target);
  return ++g_items == g_refuseAt ? 0 : 1;
}
int CountRoom(CRoomProp*) { return ++g_rooms, 1; }
int CountWorld(CWorldProp*) { return ++g_worlds, 1; }
void ResetCounts() {
  g_items = g_rooms = g_worlds = 0;
  g_refuseAt = -1;
  g_targets.clear();
}

// A world file of one world, two rooms and three items (two in the first room), whose world
// block says it holds stated items ([ICN]).
std::string SmallWorld(int stated = 0) {
  return Written([stated](FILE* f) {
    Fresh r;
    std::strcpy(r.world.name, "Small");
    r.world.itemCount = stated;
    FFWriteWorldProp(f, &r.world);
    for (int room = 0; room < 2; ++room) {
      CRoomProp rp;
      rp.RPInitialise();
      std::snprintf(rp.name, sizeof rp.name, "Room %d", room);
      FFWriteRoomProp(f, &rp);
      for (int i = 0; i < 2 - room; ++i) {
        CItemProp ip;
        ip.IPInitialise();
        if (i == 0) std::snprintf(ip.target, sizeof ip.target, "target %d", room);
        FFWriteItemProp(f, &ip);
      }
    }
  });
}

}  // namespace

TEST(TagTables, TagsAreUniqueAndCounted) {
  struct Case {
    recordkit::FieldTable table;
    size_t tags;
  };
  for (Case c : {Case{recordkit::ItemFields(), 86}, Case{recordkit::RoomFields(), 108},
                 Case{recordkit::WorldFields(), 36}}) {
    std::set<std::string> tags;
    size_t count = 0;
    for (size_t i = 0; i < c.table.count; ++i) {
      if (!c.table.fields[i].tag) continue;
      ++count;
      tags.insert(c.table.fields[i].tag);
    }
    EXPECT_EQ(count, c.tags);
    EXPECT_EQ(tags.size(), count);
  }
}

TEST(TagFile, FreshItemBlockLayout) {
  Fresh r;
  const std::string text = Written([&](FILE* f) { EXPECT_EQ(FFWriteItemProp(f, &r.item), 1); });
  ASSERT_EQ(text.substr(0, 10), "\r\n[ITEM]\r\n");
  ASSERT_GE(text.size(), 10u);
  EXPECT_EQ(text.substr(text.size() - 10), "\r\n[METI]\r\n");
  for (const std::string& line : Lines(text)) EXPECT_LE(line.size(), 266u) << line;
  EXPECT_EQ(text.find("[LOF]"), std::string::npos);
  EXPECT_EQ(text.find("[SAA]"), std::string::npos);
  EXPECT_NE(text.find("[ITI][2]-1[IPS][2]-1[IGP][2]-1[INA][0][TGT][0]"), std::string::npos);
  EXPECT_EQ(LastError(), 5u);

  // A fresh record comes back fresh: the groups not written keep their defaults.
  CItemProp back;
  back.IPInitialise();
  back.lightOn = 1;  // shows whether the reader touched it
  FILE* f = Reading(text);
  EXPECT_EQ(FFReadTagFile(f, nullptr, nullptr, nullptr, nullptr, &back, nullptr, FF_MODE_ITEM), 1);
  std::fclose(f);
  EXPECT_EQ(back.lightOn, 1);
  back.lightOn = 0;
  EXPECT_TRUE(Differences(recordkit::ItemFields(), &back, &r.item).empty());
}

TEST(TagFile, ConditionalGroupsFollowTheirPlace) {
  Fresh r;
  r.item.lightOn = 1;
  const std::string text = Written([&](FILE* f) { FFWriteItemProp(f, &r.item); });
  std::string flat;
  for (const std::string& line : Lines(text)) flat += line;
  EXPECT_NE(flat.find("[FON][0][LOF][1]1[LCL][8]13684944[LAT][8]0.000000[LUM][9]60.000000"
                      "[LSH][2]-1[LCC][1]1"),
            std::string::npos);

  const std::string room = Written([&](FILE* f) { FFWriteRoomProp(f, &r.room); });
  EXPECT_EQ(room.find("[FVE]"), std::string::npos);
  EXPECT_EQ(room.find("[SAA]"), std::string::npos);
  EXPECT_EQ(room.find("[CST]"), std::string::npos);
  EXPECT_EQ(room.find("[FTS]"), std::string::npos);
  EXPECT_NE(room.find("[CSA][1]0"), std::string::npos);
  EXPECT_NE(room.find("[FSA][1]0"), std::string::npos);
}

TEST(TagFile, PackingBreaksLinesAt266) {
  struct Case {
    size_t targetLength;
    size_t firstLine;
  };
  // [ITI] [IPS] [IGP] make 30 characters and a title of 200 makes 210 more: 240 on the line.
  for (Case c : {Case{21, 240}, Case{17, 266}}) {
    Fresh r;
    std::memset(r.item.title, 'x', 200);
    r.item.title[200] = '\0';
    std::memset(r.item.target, 'y', c.targetLength);
    r.item.target[c.targetLength] = '\0';
    std::vector<std::string> lines =
        Lines(Written([&](FILE* f) { FFWriteItemProp(f, &r.item); }));
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[2].size(), c.firstLine) << c.targetLength;
  }
}

TEST(TagFile, LongValuesComeBackWhole) {
  Fresh r;
  std::memset(r.item.title, 'T', 260);
  r.item.title[260] = '\0';
  std::strcpy(r.item.target, "after");
  const std::string text = Written([&](FILE* f) { FFWriteItemProp(f, &r.item); });
  std::vector<std::string> lines = Lines(text);
  EXPECT_EQ(lines[3], "[INA][260]" + std::string(260, 'T'));  // stands alone on its line

  CItemProp back;
  back.IPInitialise();
  FILE* f = Reading(text);
  EXPECT_EQ(FFReadTagFile(f, nullptr, nullptr, nullptr, nullptr, &back, nullptr, FF_MODE_ITEM), 1);
  std::fclose(f);
  EXPECT_EQ(std::string(back.title), std::string(260, 'T'));
  EXPECT_STREQ(back.target, "after");
  EXPECT_EQ(LastError(), 5006u);
}

TEST(TagFile, RoundTripsByteForByte) {
  // An item, a room with a floor outline and a world with markers, every field set.
  Fresh r;
  FillAll(recordkit::ItemFields(), &r.item, 10);
  FillAll(recordkit::RoomFields(), &r.room, 300);
  FillAll(recordkit::WorldFields(), &r.world, 600);
  for (float x : {0.0f, 8.25f, -3.5f}) {
    D3DVECTOR v{x, 0.0f, x / 3.0f};
    RUUpdateVertexList(&r.room.floorVertices, &v);
  }
  tagMarkerItem m;
  r.world.markers->MLInitMarker(&m);
  for (int i = 0; i < 2; ++i) {
    std::snprintf(m.name, sizeof m.name, "goto: Hall [%d]", i);
    m.indexNumber = i;
    m.position.x = 2.5f * static_cast<float>(i);
    r.world.markers->MLAddMarker(&m);
  }
  auto writeAll = [](Fresh& records) {
    return Written([&](FILE* f) {
      EXPECT_EQ(FFWriteWorldProp(f, &records.world), 1);
      EXPECT_EQ(FFWriteRoomProp(f, &records.room), 1);
      EXPECT_EQ(FFWriteItemProp(f, &records.item), 1);
    });
  };
  const std::string first = writeAll(r);
  EXPECT_NE(first.find("\r\n[LROW]\r\n\r\n[SECT]\r\n"), std::string::npos);
  EXPECT_NE(first.find("[DVA][12]t322 a]b[c\\d[FVE][20]0.0000,0.0000,0.0000[FVE][20]8.2500,"
                       "0.0000,2.7500[FVE][22]-3.5000,0.0000,-1.1667[HSN]"),
            std::string::npos);

  Fresh back;
  for (int mode : {FF_MODE_WORLD, FF_MODE_ROOM, FF_MODE_ITEM}) {
    FILE* f = Reading(first);
    EXPECT_EQ(FFReadTagFile(f, &back.world, nullptr, &back.room, nullptr, &back.item, nullptr, mode),
              1);
    std::fclose(f);
  }
  EXPECT_TRUE(Differences(recordkit::ItemFields(), &back.item, &r.item).empty());
  EXPECT_TRUE(Differences(recordkit::RoomFields(), &back.room, &r.room).empty());
  EXPECT_TRUE(Differences(recordkit::WorldFields(), &back.world, &r.world).empty());
  tagMarkerItem* found = nullptr;
  ASSERT_EQ(back.world.markers->MLFindMarkerByName(&found, "goto: Hall [1]"), 1);
  EXPECT_EQ(found->position.x, 2.5f);
  EXPECT_EQ(writeAll(back), first);
}

// What a block is counted to take without writing it is what writing it takes, over values at
// the edges of their forms and lines packed on either side of their bound.
TEST(TagFile, CountedBytesAreTheBytesWritten) {
  const struct {
    const char* what;
    std::function<void(Fresh&)> set;
  } cases[] = {
      {"fresh records", [](Fresh&) {}},
      {"every field set, a floor outline", [](Fresh& r) {
         FillAll(recordkit::ItemFields(), &r.item, 10);
         FillAll(recordkit::RoomFields(), &r.room, 300);
         for (float x : {0.0f, 8.25f, -3.5f, 1e30f}) {
           D3DVECTOR v{x, 0.0f, x / 3.0f};
           RUUpdateVertexList(&r.room.floorVertices, &v);
         }
       }},
      {"numbers at their ends", [](Fresh& r) {
         r.item.position = {std::numeric_limits<float>::max(), -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
         r.item.recordedSize = std::numeric_limits<int32_t>::min();
         r.item.itemIndex = std::numeric_limits<int>::min();
         r.item.roomIndex = 999999999;
         r.room.position.x = -9.9999999f;
       }},
      {"numbers on either side of a digit more", [](Fresh& r) {
         r.item.position = {-0.0f, std::nextafter(10.0f, 0.0f), -std::nextafter(10.0f, 0.0f)};
         r.item.forward = {10.0f, -10.0f, -1e-9f};
         r.item.up = {99.99999f, 0.9999996f, -9.9999995f};
         r.item.itemIndex = 9;
         r.item.roomIndex = -9;
         r.item.groupIndex = 10;
         r.item.shapeType = -10;
       }},
      {"texts with line breaks and characters of many bytes", [](Fresh& r) {
         std::snprintf(r.item.title, sizeof r.item.title, "%s", "one\r\ntwo \xc3\xa9\xe2\x82\xac");
         std::memset(r.room.name, 'n', sizeof r.room.name - 1);
         r.room.name[sizeof r.room.name - 1] = '\0';
       }},
      {"a line filled to its bound", [](Fresh& r) {
         std::memset(r.item.title, 'x', 200);
         r.item.title[200] = '\0';
         std::memset(r.item.target, 'y', 17);
         r.item.target[17] = '\0';
       }},
      {"a line one past its bound", [](Fresh& r) {
         std::memset(r.item.title, 'x', 200);
         r.item.title[200] = '\0';
         std::memset(r.item.target, 'y', 21);
         r.item.target[21] = '\0';
       }},
      {"a record filled by hand without its terminator", [](Fresh& r) {
         std::memset(r.item.target, 'z', sizeof r.item.target);
       }},
  };
  for (const auto& c : cases) {
    Fresh r;
    c.set(r);
    const std::string item = Written([&](FILE* f) { FFWriteItemProp(f, &r.item); });
    const std::string room = Written([&](FILE* f) { FFWriteRoomProp(f, &r.room); });
    EXPECT_EQ(FFItemPropBytes(&r.item), item.size()) << c.what;
    EXPECT_EQ(FFRoomPropBytes(&r.room), room.size()) << c.what;
  }
  EXPECT_EQ(FFItemPropBytes(nullptr), 0u);
}

TEST(TagFile, ReaderErrorsInAnItemBlock) {
  struct Case {
    const char* line;
    const char* title;
    unsigned int error;
  };
  const Case cases[] = {
      {"[INA][x]", "", 5006},
      {"[INA]5]", "", 5013},
      {"[INA][300]", "", 5012},
      {"[INA][-1]a", "", 5012},
      {"[INA][5", "", 5011},
      {"[ZZZ][3]abc[INA][2]ok", "ok", 5006},  // an unknown tag is passed over in an item
      {"[INA][2]ok junk", "ok", 5014},
      {"[INA][9]short", "short", 5006},
      {"[INA]", "", 5013},
  };
  for (const Case& c : cases) {
    CItemProp item;
    item.IPInitialise();
    FILE* f = Reading(std::string("[ITEM]\n") + c.line + "\n[TGT][1]x\n[METI]\n");
    EXPECT_EQ(FFReadTagFile(f, nullptr, nullptr, nullptr, nullptr, &item, nullptr, FF_MODE_ITEM), 1)
        << c.line;
    std::fclose(f);
    EXPECT_STREQ(item.title, c.title) << c.line;
    EXPECT_STREQ(item.target, "x") << c.line;  // the next line is read
    EXPECT_EQ(LastError(), c.error) << c.line;
  }
}

TEST(TagFile, UnknownTagInAWorldBlockDropsTheRestOfItsLine) {
  Fresh r;
  FILE* f = Reading("[WORL]\r\n[ZZZ][3]abc[NAM][1]x\r\n[MAP][1]1\r\n[LROW]\r\n");
  EXPECT_EQ(FFReadTagFile(f, &r.world, nullptr, nullptr, nullptr, nullptr, nullptr, FF_MODE_WORLD),
            1);
  std::fclose(f);
  EXPECT_EQ(LastError(), 5014u);
  EXPECT_STREQ(r.world.name, "");
  EXPECT_EQ(r.world.mapView, 1);
}

TEST(TagFile, MarkersReadIntoTheWorld) {
  Fresh r;
  FILE* f = Reading(
      "[WORL]\n[NAM][1]w\n[MKJ][5]dummy\n[MKN][1]a\n[MKS][1]4\n[MKO][8]2.000000\n[MKE][5]dummy\n"
      "[MKN][1]b\n[MKE][5]dummy\n[LROW]\n");
  EXPECT_EQ(FFReadTagFile(f, &r.world, nullptr, nullptr, nullptr, nullptr, nullptr, FF_MODE_WORLD),
            1);
  std::fclose(f);
  tagMarkerItem* m = nullptr;
  ASSERT_EQ(r.world.markers->MLSelectFirstMarker(&m), 1);
  EXPECT_STREQ(m->name, "a");
  EXPECT_EQ(m->room, 4);
  ASSERT_EQ(r.world.markers->MLSelectNextMarker(&m), 1);
  EXPECT_STREQ(m->name, "b");  // no [MKJ]: the rest comes from the marker before
  EXPECT_EQ(m->room, 4);
  EXPECT_EQ(m->walkingZoom, 2.0f);
  EXPECT_EQ(r.world.markers->MLSelectNextMarker(&m), 0);
}

TEST(TagFile, ModesAndCallbacks) {
  const std::string world = SmallWorld();
  EXPECT_NE(world.find("\r\n[LROW]\r\n\r\n[SECT]\r\n"), std::string::npos);
  EXPECT_NE(world.find("\r\n[METI]\r\n\r\n[ITEM]\r\n"), std::string::npos);

  Fresh r;
  FILE* f = Reading(world);
  EXPECT_EQ(FFReadTagFile(f, &r.room, nullptr, nullptr, nullptr, FF_MODE_ROOM), 1);
  std::fclose(f);
  EXPECT_STREQ(r.room.name, "Room 0");

  // Every item reaches its callback; world and room blocks are read over.
  ResetCounts();
  CItemProp item;
  item.IPInitialise();
  f = Reading(world);
  EXPECT_EQ(FFReadTagFile(f, nullptr, nullptr, nullptr, nullptr, &item, CountItem, FF_MODE_ALL), 1);
  std::fclose(f);
  EXPECT_EQ(g_items, 3);
  // Records start afresh for every block.
  EXPECT_EQ(g_targets, (std::vector<std::string>{"target 0", "", "target 1"}));

  ResetCounts();
  Fresh all;
  f = Reading(world);
  EXPECT_EQ(FFReadTagFile(f, &all.world, CountWorld, &all.room, CountRoom, &all.item, CountItem,
                          FF_MODE_ALL),
            1);
  std::fclose(f);
  EXPECT_EQ(g_worlds, 1);
  EXPECT_EQ(g_rooms, 2);
  EXPECT_EQ(g_items, 3);
  EXPECT_STREQ(all.world.name, "");  // reset after its block

  ResetCounts();
  g_refuseAt = 2;
  f = Reading(world);
  EXPECT_EQ(FFReadTagFile(f, &all.world, CountWorld, &all.room, CountRoom, &all.item, CountItem,
                          FF_MODE_ALL),
            0);
  std::fclose(f);
  EXPECT_EQ(g_items, 2);
  EXPECT_EQ(g_rooms, 1);
  EXPECT_EQ(LastError(), 5u);
}

// The reader's own form hands each callback the caller's context, so a reader keeps its state in
// an object; a refusing callback stops the read as in the callback form.
TEST(TagFile, CallbacksWithAContext) {
  struct Gathered {
    std::vector<std::string> names;
    int refuseAt = 0;
  };
  recordkit::TagFileCallbacks callbacks;
  callbacks.world = [](void* c, CWorldProp* w) {
    static_cast<Gathered*>(c)->names.push_back(std::string("world ") + w->name);
    return 1;
  };
  callbacks.room = [](void* c, CRoomProp* r) {
    static_cast<Gathered*>(c)->names.push_back(r->name);
    return 1;
  };
  callbacks.item = [](void* c, CItemProp* i) {
    auto* g = static_cast<Gathered*>(c);
    g->names.push_back(i->title);
    return static_cast<int>(g->names.size()) == g->refuseAt ? 0 : 1;
  };
  const std::string world = SmallWorld();
  for (int refuseAt : {0, 4}) {
    Gathered gathered;
    gathered.refuseAt = refuseAt;
    callbacks.context = &gathered;
    Fresh all;
    FILE* f = Reading(world);
    EXPECT_EQ(recordkit::ReadTagFile(f, &all.world, &all.room, &all.item, callbacks, FF_MODE_ALL),
              refuseAt ? 0 : 1);
    std::fclose(f);
    EXPECT_EQ(gathered.names.size(), refuseAt ? 4u : 6u);
    EXPECT_EQ(gathered.names.front().rfind("world ", 0), 0u);
  }
}

// Reading every block, what the reader passed over or missed of a world file is told: a block
// line it could not take (an opener after a stray byte or in lower case, and then the record's
// other lines; a tag after a NUL or a CR, or after an opener on its line; an opener inside a block
// whose closer was lost; a field line whose fields a stray or lost byte at its start made
// unreadable) and item blocks fewer than the world block's [ICN]. Text that holds no tag, a world
// tag not known here, and a count the world does not state, are no damage. The read itself
// answers as it always has.
TEST(TagFile, DamageThatAReadOfEveryBlockPassedOver) {
  const std::string good = SmallWorld(3);
  const size_t world = good.find("[WORL]") + 8;  // the world block's first field line
  const size_t item = good.find("[ITEM]");       // the first item's opener
  const size_t line = good.find("\r\n", item) + 2;  // its first field line
  const size_t after = good.find("[METI]", item) + 8;
  const size_t last = good.rfind("\r\n[ITEM]");  // the boundary before the last item
  const int itemLines = static_cast<int>(std::count(good.begin() + item, good.begin() + after, '\n'));
  auto insert = [&](size_t at, const std::string& text) { return std::string(good).insert(at, text); };
  auto zeros = [&](size_t from, size_t to) { return std::string(good).replace(from, to - from, to - from, '\0'); };
  const struct {
    const char* name;
    std::string text;
    int skipped;  // lines passed over
    int items;    // item blocks read
  } cases[] = {
      {"intact", good, 0, 3},
      {"a NUL before [ITEM]", insert(item, std::string(1, '\0')), itemLines, 2},
      {"Ctrl-Z before [ITEM]", insert(item, "\x1a"), itemLines, 2},
      {"a space before [ITEM]", insert(item, " "), itemLines, 2},
      {"a tab before [ITEM]", insert(item, "\t"), itemLines, 2},
      {"[item] in lower case", std::string(good).replace(item, 6, "[item]"), itemLines, 2},
      {"zeros over a whole record", zeros(item - 2, after), 0, 2},
      {"zeros over a record's end: it runs into the next", zeros(line, after - 2), 1, 2},
      {"a NUL starting a field line", std::string(good).replace(line, 1, 1, '\0'), 1, 3},
      {"a stray byte starting a field line", insert(line, " "), 1, 3},
      {"a field line's first [ lost", std::string(good).erase(line, 1), 1, 3},
      {"a line break lost: a field line behind a CR", std::string(good).erase(line - 1, 1), 1, 3},
      {"a field line joined to its opener", std::string(good).erase(line - 2, 2), 1, 3},
      {"a world tag not known here, alone on its line", insert(world, "[ZZZ][3]abc\r\n"), 0, 3},
      {"a world tag not known here before known ones", insert(world, "[ZZZ][3]abc[NAM][5]Small\r\n"), 1, 3},
      {"text without a tag inside a block", insert(line, "notes [on] this item, a [1.5]\r\n"), 0, 3},
      {"cut at a record boundary", good.substr(0, last), 0, 2},
      {"text without a tag before [ITEM]", insert(item - 2, "\r\nnotes [on] this world, a [1.5]\r\n\x1a"), 0, 3},
      {"an item block more than [ICN] states", insert(last, good.substr(last)), 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh r;
    recordkit::TagFileDamage damage;
    FILE* f = Reading(c.text);
    EXPECT_EQ(recordkit::ReadTagFile(f, &r.world, &r.room, &r.item, {}, FF_MODE_ALL, &damage), 1);
    std::fclose(f);
    EXPECT_EQ(damage.skippedLines, c.skipped);
    EXPECT_EQ(damage.items, c.items);
    EXPECT_EQ(damage.itemsStated, 3);
    EXPECT_EQ(damage.rooms, 2);
    EXPECT_EQ(damage.Damaged(), c.skipped > 0 || c.items != 3);
  }
  // Where the first line passed over stands: the opener a stray byte hid, its line counted from 1.
  recordkit::TagFileDamage damage;
  FILE* f = Reading(std::string(good).insert(item, " "));
  recordkit::ReadTagFile(f, nullptr, nullptr, nullptr, {}, FF_MODE_ALL, &damage);
  std::fclose(f);
  EXPECT_EQ(damage.firstSkippedLine, static_cast<int>(std::count(good.begin(), good.begin() + item, '\n')) + 1);
  EXPECT_EQ(damage.itemsStated, 0) << "no world record to hold the count";

  // A world that states no count (one not written by the engine) is no smaller for a missing
  // block, nor larger for one more.
  const std::string uncounted = SmallWorld();
  for (const std::string& text : {uncounted.substr(0, last), uncounted + uncounted.substr(last)}) {
    f = Reading(text);
    Fresh r;
    recordkit::ReadTagFile(f, &r.world, &r.room, &r.item, {}, FF_MODE_ALL, &damage);
    std::fclose(f);
    EXPECT_NE(damage.items, 3);
    EXPECT_FALSE(damage.Damaged());
  }

  // What the cause says of items fewer or more than stated.
  recordkit::TagFileDamage counted;
  counted.itemsStated = 3;
  counted.items = 2;
  EXPECT_EQ(recordkit::DamageCause(counted), "1 of its 3 items could not be read");
  counted.items = 5;
  EXPECT_EQ(recordkit::DamageCause(counted), "it holds 5 items where it states 3");
  counted.items = 2;
  counted.skippedLines = 6;
  counted.firstSkippedLine = 58;
  EXPECT_EQ(recordkit::DamageCause(counted),
            "6 of its lines could not be read (the first is line 58); 1 of its 3 items could not be read");
}

// Whatever a text value holds (line breaks, a NUL, brackets, tags), a world or group file reads
// back as the records written: a line break is written as a space, a NUL ends the value.
// A world file of the writer's build holds every field of every record, each go-to marker closed
// by its [MKE], its world record first and a room before any item: a whole line lost inside a
// record, a marker left open, a length that runs past its line, a head or a room lost, are damage,
// named with the record and its line. A record out of place goes to no callback. A file of an
// older build (which wrote fewer fields) is read as it always was, as is a file of rooms read as
// anything but a world file. Whatever the build, a number field that holds no number (trailing
// bytes, or nothing), an item of a world file whose [IPS] names no room before it (its room's
// block lost), and a world record without [UBS] that holds fields only builds that write it write
// (its build's line lost), are damage; the writer's own forms of numbers never are.
TEST(TagFile, RecordsHeldInPartOrOutOfPlace) {
  auto whole = [](const char* build) {
    return Written([build](FILE* f) {
      Fresh r;
      std::strcpy(r.world.name, "Whole");
      std::strcpy(r.world.build, build);
      r.world.itemCount = 3;
      r.item.lightOn = 1;  // its light's fields are written after it
      // Numbers as the writer writes them whatever they hold: signs, infinities, not-a-number.
      r.item.lightAttenuation = -std::numeric_limits<float>::infinity();
      r.item.slh = std::numeric_limits<float>::quiet_NaN();
      r.item.shv = std::numeric_limits<float>::max();
      r.item.lightColor = -2147483647 - 1;
      for (const char* name : {"First", "Second"}) {
        tagMarkerItem m;
        r.world.markers->MLInitMarker(&m);
        std::strcpy(m.name, name);
        r.world.markers->MLAddMarker(&m);
      }
      FFWriteWorldProp(f, &r.world);
      for (int room = 0; room < 2; ++room) {
        r.room.roomIndex = r.item.roomIndex = room + 1;
        FFWriteRoomProp(f, &r.room);
        for (int i = 0; i < 2 - room; ++i) FFWriteItemProp(f, &r.item);
      }
    });
  };
  const std::string good = whole("480");
  auto lineOf = [&](size_t at) { return static_cast<int>(std::count(good.begin(), good.begin() + at, '\n')) + 1; };
  // text without the whole line that holds what (its n-th such line, from 0)
  auto without = [](const std::string& text, const std::string& what, int n = 0) {
    size_t at = text.find(what);
    while (n-- > 0) at = text.find(what, at + 1);
    const size_t start = text.rfind('\n', at) + 1;
    return std::string(text).erase(start, text.find('\n', at) + 1 - start);
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    return std::string(good).replace(good.find(from), from.size(), to);
  };
  const size_t item = good.find("[ITEM]");
  const size_t firstMarker = good.find("[MKJ]");
  const size_t lastMarker = good.rfind("[MKJ]");
  const size_t room = good.find("\r\n[SECT]");
  const size_t secondRoom = good.rfind("\r\n[SECT]");
  const size_t world = good.find("[LROW]") + 8;
  const std::string itemLine = good.substr(item + 8, 5);  // the tag that opens an item's first field line
  const struct {
    const char* name;
    std::string text;
    std::string part;  // how the first record held in part or out of place is named; "" for none
    bool skipped;      // a line passed over
    int handed;        // items handed to the callback
    bool worldFile = true;
  } cases[] = {
      {"whole", good, "", false, 3},
      {"an item's field line lost", without(good, itemLine),
       "the item at line " + std::to_string(lineOf(item)) + " lacks " + itemLine, false, 3},
      {"a field line of the world lost", without(good, "[WBG]"), "the world's record lacks [", false, 3},
      {"a marker's field line lost", without(good, "[MKN]"),
       "the go-to marker at line " + std::to_string(lineOf(firstMarker)) + " lacks [MKN]", false, 3},
      {"a marker's [MKE] lost", without(good, "[MKE]"),
       "the go-to marker at line " + std::to_string(lineOf(firstMarker)) + " is not closed by its [MKE]", false, 3},
      {"the last marker's [MKE] lost", without(good, "[MKE]", 1),
       "the go-to marker at line " + std::to_string(lineOf(lastMarker)) + " is not closed by its [MKE]", false, 3},
      {"one byte of [MKE] changed: its value is no number", replaced("[MKE]", "[MKF]"),
       "the go-to marker at line " + std::to_string(lineOf(firstMarker)) + " holds \"dummy\" in [MKF], which is no number", false, 3},
      {"a conditional group's head lost", replaced("[LOF][1]1", ""), "the item at line " + std::to_string(lineOf(item)) + " holds [LCL] while [LOF] is 0", false, 3},
      // The name takes the fields after it, or they are dropped with the rest of the line.
      {"a length one digit longer", replaced("[NAM][5]Whole", "[NAM][50]Whole"), "the world's record holds [WDM] but no [UBS]", true, 3},
      {"a length's ] lost", replaced("[NAM][5]Whole", "[NAM][5Whole"), "the world's record holds [WDM] but no [UBS]", true, 3},
      {"the head lost", good.substr(room), "the room at line 2 stands before the world's record", false, 0},
      {"the rooms lost", good.substr(0, world) + good.substr(item - 2),
       "the item at line " + std::to_string(lineOf(world) + 1) + " stands before any room", false, 1},
      {"an older build's record without a line", without(whole("384"), "[WBG]"), "", false, 3},
      {"a number with a byte after it", replaced("[ICN][1]3", "[ICN][2]3C"),
       "the world's record holds \"3C\" in [ICN], which is no number", false, 3},
      {"an empty number", replaced("[ITI][2]-1", "[ITI][0]"),
       "the item at line " + std::to_string(lineOf(item)) + " holds \"\" in [ITI], which is no number", false, 3},
      {"a float cut to its sign", replaced("[XCO][8]0.000000", "[XCO][1]-"),
       "the item at line " + std::to_string(lineOf(item)) + " holds \"-\" in [XCO], which is no number", false, 3},
      // How the C library writes an infinity or not-a-number, as the writer did before it gave them a sign.
      {"an infinity and a not-a-number without a sign",
       [&] {
         std::string text = replaced("[XCO][8]0.000000", "[XCO][3]inf");
         return text.replace(text.find("[ZCO][8]1.000000"), 16, "[ZCO][3]nan");
       }(),
       "", false, 3},
      {"a float of letters", replaced("[XCO][8]0.000000", "[XCO][3]ink"),
       "the item at line " + std::to_string(lineOf(item)) + " holds \"ink\" in [XCO], which is no number", false, 3},
      {"a float with no digit before its point", replaced("[XCO][8]0.000000", "[XCO][2].5"),
       "the item at line " + std::to_string(lineOf(item)) + " holds \".5\" in [XCO], which is no number", false, 3},
      {"a marker's number with a byte after it", replaced("[MKS][2]-1", "[MKS][3]-1x"),
       "the go-to marker at line " + std::to_string(lineOf(firstMarker)) + " holds \"-1x\" in [MKS], which is no number", false, 3},
      {"the second room's block lost", std::string(good).erase(secondRoom, good.find("\r\n[ITEM]", secondRoom) - secondRoom),
       "the item at line " + std::to_string(lineOf(secondRoom) + 1) + " names room 2, and no room before it has that id", false, 3},
      {"the world's build line lost", without(good, "[UBS]"), "the world's record holds [WDM] but no [UBS]", false, 3},
      {"rooms and items read as no world file", good.substr(room), "", false, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetCounts();
    Fresh r;
    recordkit::TagFileCallbacks callbacks;
    callbacks.item = [](void*, CItemProp* i) { return CountItem(i); };
    recordkit::TagFileDamage damage;
    damage.worldFile = c.worldFile;
    FILE* f = Reading(c.text);
    recordkit::ReadTagFile(f, &r.world, &r.room, &r.item, callbacks, FF_MODE_ALL, &damage);
    std::fclose(f);
    EXPECT_EQ(damage.worldFile, c.worldFile) << "the caller's word stays";
    const std::string cause = recordkit::DamageCause(damage);
    EXPECT_EQ(damage.firstPart.rfind(c.part, 0), 0u) << damage.firstPart;
    EXPECT_EQ(damage.partRecords > 0, !c.part.empty()) << cause;
    EXPECT_EQ(damage.skippedLines > 0, c.skipped) << cause;
    EXPECT_EQ(damage.Damaged(), !c.part.empty() || c.skipped) << cause;
    EXPECT_NE(cause.find(damage.firstPart), std::string::npos) << cause;
    EXPECT_EQ(g_items, c.handed);
  }
  recordkit::TagFileDamage two;
  two.partRecords = 2;
  two.firstPart = "the item at line 80 lacks [XCO]";
  EXPECT_EQ(recordkit::DamageCause(two),
            "the item at line 80 lacks [XCO] (and 1 more of its records are held in part or out of place)");
}

TEST(TagFile, TextValuesNeverAddOrEndRecords) {
  const std::string values[] = {
      "notes\r\n[METI]\r\n[ITEM]\r\n[INA][4]evil\r\n[METI]\r\n",
      "lone CR\r[METI]",
      "lone LF\n[ITEM]\n[TGT][4]evil",
      std::string("a NUL\0\n[METI]\n[ITEM]", 22),
      "] [INA][3]x]",
      std::string(258, 'x') + "\r\n",
      "\r\n[LROW]\r\n\r\n[SECT]\r\n",
  };
  auto wanted = [](std::string v) {
    v.resize(std::strlen(v.c_str()));
    std::replace(v.begin(), v.end(), '\r', ' ');
    std::replace(v.begin(), v.end(), '\n', ' ');
    return v;
  };
  auto fill = [](char* field, const std::string& v) { std::memcpy(field, v.data(), v.size() + 1); };
  for (const bool world : {true, false}) {  // a world file, and a group file of items alone
    SCOPED_TRACE(world ? "world" : "group");
    const std::string text = Written([&](FILE* f) {
      Fresh r;
      fill(r.world.name, values[0]);
      r.world.itemCount = static_cast<int>(std::size(values));
      fill(r.room.name, values[6]);
      if (world) FFWriteWorldProp(f, &r.world);
      if (world) FFWriteRoomProp(f, &r.room);
      for (const std::string& v : values) {
        CItemProp item;
        item.IPInitialise();
        fill(item.title, v);
        fill(item.target, v);
        fill(item.workingFolder, v);
        fill(item.command, v);
        FFWriteItemProp(f, &item);
      }
    });
    std::vector<std::string> read;
    recordkit::TagFileCallbacks callbacks;
    callbacks.context = &read;
    callbacks.item = [](void* c, CItemProp* i) {
      auto* out = static_cast<std::vector<std::string>*>(c);
      for (const char* field : {i->target, i->workingFolder, i->command}) EXPECT_STREQ(field, i->title);
      out->push_back(i->title);
      return 1;
    };
    Fresh r;
    recordkit::TagFileDamage damage;
    FILE* f = Reading(text);
    EXPECT_EQ(recordkit::ReadTagFile(f, &r.world, &r.room, &r.item, callbacks, FF_MODE_ALL, &damage), 1);
    std::fclose(f);
    EXPECT_FALSE(damage.Damaged()) << recordkit::DamageCause(damage);
    EXPECT_EQ(damage.rooms, world ? 1 : 0);
    ASSERT_EQ(read.size(), std::size(values));
    for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i], wanted(values[i])) << i;

    // The first item alone, as a request file is read.
    CItemProp first;
    first.IPInitialise();
    f = Reading(text);
    EXPECT_EQ(FFReadTagFile(f, nullptr, nullptr, nullptr, nullptr, &first, nullptr, FF_MODE_ITEM), 1);
    std::fclose(f);
    EXPECT_EQ(first.title, wanted(values[0]));
  }
}

TEST(TagFile, IncompleteAndEmptyInput) {
  struct Case {
    const char* text;
    int mode;
    int result;
  };
  const Case cases[] = {
      {"[ITEM]\n[INA][1]a\n", FF_MODE_ITEM, 0},  // no closer
      {"", FF_MODE_ALL, 0},
      {"text before\n[ITEM]\n[METI]\ntext after\n", FF_MODE_ITEM, 1},
      {"[ITEM]\n[METI]\n", FF_MODE_ROOM, 0},  // no block of that kind
      {"[ITEM]\n[METI]\n", FF_MODE_ALL, 1},
  };
  for (const Case& c : cases) {
    Fresh r;
    FILE* f = Reading(c.text);
    EXPECT_EQ(FFReadTagFile(f, &r.world, nullptr, &r.room, nullptr, &r.item, nullptr, c.mode),
              c.result)
        << c.text;
    std::fclose(f);
  }
  EXPECT_EQ(FFReadTagFile(nullptr, nullptr, nullptr, nullptr, nullptr, FF_MODE_ALL), 0);
}

TEST(TagFile, LoadAndSaveByPath) {
  rktest::ScratchFolder dir;
  const std::string missing = (dir / "none" / "x.rwq").string();
  Fresh r;
  struct Case {
    int result;
    unsigned int error;
  };
  auto check = [](int result, unsigned int error, const char* what) {
    EXPECT_EQ(result, 0) << what;
    EXPECT_EQ(LastError(), error) << what;
  };
  check(FFLoadWorldProp(missing.c_str(), &r.world), 5053, "load world");
  check(FFLoadRoomProp(missing.c_str(), &r.room), 5000, "load room");
  check(FFLoadItemProp(missing.c_str(), &r.item), 5002, "load item");
  check(FFSaveWorldProp(missing.c_str(), &r.world), 5054, "save world");
  check(FFSaveRoomProp(missing.c_str(), &r.room), 5001, "save room");
  check(FFSaveItemProp(missing.c_str(), &r.item), 5003, "save item");

  // Saving appends a block; a file that holds no item gives 0.
  const std::string path = (dir / "group.riq").string();
  std::strcpy(r.item.title, "one");
  ASSERT_EQ(FFSaveItemProp(path.c_str(), &r.item), 1);
  std::strcpy(r.item.title, "two");
  ASSERT_EQ(FFSaveItemProp(path.c_str(), &r.item), 1);
  const std::string two = rktest::ReadAll(path);
  ResetCounts();
  CItemProp item;
  item.IPInitialise();
  FILE* f = std::fopen(path.c_str(), "rb");
  EXPECT_EQ(FFReadTagFile(f, nullptr, nullptr, &item, CountItem, FF_MODE_ALL), 1);
  std::fclose(f);
  EXPECT_EQ(g_items, 2);
  CItemProp first;
  first.IPInitialise();
  EXPECT_EQ(FFLoadItemProp(path.c_str(), &first), 1);
  EXPECT_STREQ(first.title, "one");
  EXPECT_EQ(FFLoadRoomProp(path.c_str(), &r.room), 0);

  // A save that cannot finish leaves the file as it was and says why.
  EXPECT_EQ(FFSaveItemProp(path.c_str(), nullptr), 0);
  EXPECT_EQ(LastError(), 5003u);
  EXPECT_EQ(rktest::ReadAll(path), two);
  if (getuid() != 0) {
    chmod(dir.path.c_str(), 0500);
    EXPECT_EQ(FFSaveItemProp(path.c_str(), &r.item), 0);
    EXPECT_EQ(LastError(), 5003u);
    chmod(dir.path.c_str(), 0700);
    EXPECT_EQ(rktest::ReadAll(path), two);
  }
}

TEST(TagFile, ReadsAFileWrittenOnWindows) {
  // CR LF lines and backslashes, opened through a path with a backslash in it.
  const std::string path = std::string(TALVO_TEST_DATA) + "\\windows.rwq";
  Fresh r;
  ASSERT_EQ(FFLoadWorldProp(path.c_str(), &r.world), 1);
  EXPECT_STREQ(r.world.name, "Windows World");
  EXPECT_STREQ(r.world.failSafeTexture, "?TALVOHOMEDIR?media\\Default.bmp");
  EXPECT_EQ(r.world.fogColor, 0x802020);
  ASSERT_EQ(FFLoadRoomProp(path.c_str(), &r.room), 1);
  EXPECT_STREQ(r.room.wallTexture, "?TALVORWQDIR?Wall.bmp");
  EXPECT_EQ(r.room.walls, 4);
  ASSERT_NE(r.room.floorVertices, nullptr);
  int vertices = 0;
  D3DVECTOR* v = nullptr;
  for (int more = r.room.floorVertices->GLFirst(&v); more; more = r.room.floorVertices->GLNext(&v))
    ++vertices;
  EXPECT_EQ(vertices, 4);
  ASSERT_EQ(FFLoadItemProp(path.c_str(), &r.item), 1);
  EXPECT_STREQ(r.item.target, "C:\\Program Files\\Editor\\edit.exe");
  EXPECT_STREQ(r.item.workingFolder, "C:\\Documents\\");
  EXPECT_FLOAT_EQ(r.item.position.x, -2.5f);
  EXPECT_EQ(LastError(), 5006u);
}

TEST(TagFile, EncipheredFileReadBackWithItsKey) {
  struct KeyOff {
    ~KeyOff() { FFDecryptOnRead(""); }
  } keyOff;
  rktest::ScratchFolder dir;
  Fresh r;
  std::strcpy(r.world.name, "Hidden World");
  r.world.itemCount = 12;
  std::strcpy(r.item.target, "/home/user/plan.txt");
  const std::string plain = Written([&](FILE* f) {
    FFWriteWorldProp(f, &r.world);
    FFWriteItemProp(f, &r.item);
  });
  std::string key = "a key of ours";
  shy11(key.data());
  std::string secret;
  for (std::string line : Lines(plain)) {
    shy16(line.data(), 0);
    secret += line + "\r\n";
  }
  const std::string path = (dir / "hidden.rwq").string();
  rktest::WriteAll(path, secret);
  EXPECT_EQ(secret.find("Hidden"), std::string::npos);

  FFDecryptOnRead("a key of ours");
  for (int twice = 0; twice < 2; ++twice) {  // each read starts the cipher afresh
    Fresh back;
    ASSERT_EQ(FFLoadWorldProp(path.c_str(), &back.world), 1) << twice;
    EXPECT_STREQ(back.world.name, "Hidden World");
    EXPECT_EQ(back.world.itemCount, 12);
    ASSERT_EQ(FFLoadItemProp(path.c_str(), &back.item), 1);
    EXPECT_STREQ(back.item.target, "/home/user/plan.txt");
  }
  FFDecryptOnRead("other key");
  Fresh wrong;
  EXPECT_EQ(FFLoadWorldProp(path.c_str(), &wrong.world), 0);
  FFDecryptOnRead("");
  EXPECT_EQ(FFLoadWorldProp(path.c_str(), &wrong.world), 0);
  testing::internal::CaptureStderr();
  FFDecryptOnRead("abc");  // refused by the cipher: lines stay as they are
  testing::internal::GetCapturedStderr();
  rktest::WriteAll(path, plain);
  EXPECT_EQ(FFLoadWorldProp(path.c_str(), &wrong.world), 1);
}

TEST(TagFile, ErrorAndComment) {
  char comment[RU_MAX_PATH + 1];
  EXPECT_EQ(FFGetComment(comment), 1);
  EXPECT_GT(std::strlen(comment), 0u);
  FFSetComment("world.rwq");
  EXPECT_EQ(FFGetComment(comment), 1);
  EXPECT_STREQ(comment, "world.rwq");
  FFSetComment("");
  EXPECT_EQ(FFGetComment(comment), 0);
  FFSetError(5012);
  EXPECT_EQ(LastError(), 5012u);
}
