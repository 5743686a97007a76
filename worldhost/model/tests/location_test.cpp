/*
 * Checks how zone lists, kept as text with commas, decide which rooms and items are shown. Two
 * list helpers are tested on their own; the fixture then builds a world of three rooms with one
 * item each and enters them through a location. Entering a room settles the current zone, and the
 * First and Next pairs then enumerate what should be hidden or shown for it. These enumerations
 * report and do not switch anything, so the tests set the shown flags by hand.
 */
#include "worldhost/location.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

TEST(ZoneLists, ReadNumbersBetweenCommas) {
  // Numbers are compared whole, so 1 and 2 are not found inside 12. An empty list does not hold 0,
  // characters ahead of a number are passed over, a minus sign counts, and a comma at the end adds
  // nothing.
  const struct {
    const char* list;
    int number;
    int holds;
  } cases[] = {{"3,12,7", 12, 1}, {"3,12,7", 1, 0}, {"3,12,7", 2, 0},  {"3,12,7", 7, 1},
               {"3, 12", 12, 1},  {"", 0, 0},        {"x5,6", 5, 1},   {"-4,2", -4, 1},
               {"12", 1, 0},      {"3,", 3, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(CRLocation::LOListHasNumber(c.list, c.number), c.holds) << c.list << " " << c.number;
}

TEST(ZoneLists, MergingAppendsWhatIsMissingAndNeverPassesTheField) {
  char list[LO_LIST] = "1,2,5,";
  CRLocation::LOMergeLists(list, "5");
  EXPECT_STREQ(list, "1,2,5,");
  // 7 and 9 are appended, each with its own comma, and 2 is skipped because it is already there.
  CRLocation::LOMergeLists(list, "7,2,9");
  EXPECT_STREQ(list, "1,2,5,7,9,");

  // Once the list reaches 252 characters nothing more is added.
  std::string full(252, '1');
  std::strcpy(list, full.c_str());
  CRLocation::LOMergeLists(list, "3");
  EXPECT_EQ(std::string(list), full);
  // Below 252, a number that would carry the list past 260 characters is left out.
  std::string nearly = std::string(250, '1') + ",";
  std::strcpy(list, nearly.c_str());
  // The list has 251 characters. The ten digits alone would make 261, so that number is dropped,
  // but merging goes on and "4," still fits, giving 253.
  CRLocation::LOMergeLists(list, "1234567890,4");
  EXPECT_EQ(std::string(list), nearly + "4,");
  EXPECT_LE(std::strlen(list), 260u);
}

class Zones : public ::testing::Test {
 protected:
  void SetUp() override {
    world.WOInitialise();
    WHState().world = &world;
    // The three rooms cover a list of several zones, a list of one, and an empty list that ties
    // the room to no zone.
    for (auto [room, zones] : {std::pair{&first, "3,12,7"}, {&second, "5"}, {&open, ""}}) {
      room->SESetDefaults(-1);
      std::strcpy(room->zoneList, zones);
      world.WOAppendRoom(room);
    }
    Item(&first, "3", 0);
    // The lit flag is set on this item alone, so an enumeration of lit items has one possible
    // answer.
    Item(&second, "5", 1);
    Item(&open, "", 0);
  }
  void TearDown() override {
    // The global state would otherwise keep pointing at a world that is destroyed with the
    // fixture, and the sky list would reach into the next test.
    WHState().world = nullptr;
    WHState().skyZoneList[0] = '\0';
  }

  CRItem* Item(CRSector* room, const char* zones, int lit) {
    auto* item = new CRItem;
    item->ITInitialise(-1);
    std::strcpy(item->zoneList, zones);
    item->face.lof = lit;
    room->SEAppendItem(item);
    return item;
  }
  // Every room or item an enumeration answers, as "room" or "room/item" by zone list.
  template <typename First, typename Next>
  std::vector<std::string> Rooms(First first, Next next) {
    std::vector<std::string> out;
    CRSector* room = nullptr;
    // First is called once and Next until it answers 0. The member pointers let one loop serve
    // both the hide and the show pair.
    for (int more = (location.*first)(&room); more; more = (location.*next)(&room))
      out.push_back(room->zoneList);
    return out;
  }
  template <typename First, typename Next>
  std::vector<std::string> Items(First first, Next next) {
    std::vector<std::string> out;
    CRSector* room = nullptr;
    CRItem* item = nullptr;
    for (int more = (location.*first)(&room, &item); more; more = (location.*next)(&room, &item))
      out.push_back(std::string(room->zoneList) + "/" + item->zoneList);
    return out;
  }

  CRWorld world;
  CRSector first, second, open;
  CRLocation location;
};

using V = std::vector<std::string>;

TEST_F(Zones, EnteringARoomMakesItsFirstZoneCurrentAndOthersKeepIt) {
  const struct {
    const char* list;
    // The rows depend on their order, because the location carries its zone from one to the next.
    // After 12 is set, an empty list, a leading 0 and a text without a number leave it at 12,
    // until the last row sets 4.
    int zone;
  } cases[] = {{"12,3", 12}, {"", 12}, {"0,5", 12}, {"abc", 12}, {"4", 4}};
  for (const auto& c : cases) {
    std::strcpy(open.zoneList, c.list);
    location.LOEnterRoom(&open, nullptr, nullptr);
    EXPECT_EQ(location.LOGetZone(), c.zone) << c.list;
    EXPECT_EQ(world.WOGetZone(), c.zone);
  }
  EXPECT_EQ(location.LOGetRoom(), &open);
}

TEST_F(Zones, OtherZonesAreHiddenAndTheirOwnShownAgain) {
  location.LOEnterRoom(&first, nullptr, nullptr);  // zone 3
  // Neither zone 3 nor any other is in the open room's list, yet it is not hidden: an empty list
  // belongs everywhere.
  EXPECT_EQ(Rooms(&CRLocation::LOFirstRoomToHide, &CRLocation::LONextRoomToHide), V{"5"});
  EXPECT_EQ(Items(&CRLocation::LOFirstItemToHide, &CRLocation::LONextItemToHide), V{"5/5"});
  EXPECT_TRUE(Rooms(&CRLocation::LOFirstRoomToShow, &CRLocation::LONextRoomToShow).empty());

  // Marks the room and its item as hidden, as a caller would after the enumeration above.
  // Something still marked as shown is not offered for showing, which is why the list of rooms to
  // show was empty before.
  second.shown = 0;
  second.items->shown = 0;
  location.LOEnterRoom(&second, nullptr, nullptr);  // zone 5
  EXPECT_EQ(Rooms(&CRLocation::LOFirstRoomToShow, &CRLocation::LONextRoomToShow), V{"5"});
  EXPECT_EQ(Items(&CRLocation::LOFirstItemToShow, &CRLocation::LONextItemToShow), V{"5/5"});
  EXPECT_EQ(Rooms(&CRLocation::LOFirstRoomToHide, &CRLocation::LONextRoomToHide), V{"3,12,7"});
  EXPECT_EQ(Items(&CRLocation::LOFirstLitItemInZone, &CRLocation::LONextLitItemInZone), V{"5/5"});
}

TEST_F(Zones, WithoutAZoneNothingIsHiddenAndOnlyTheVeryValueShows) {
  for (int zone : {-1, 0}) {
    world.WOSetZone(zone);
    // The open room names no zone, so entering it takes over the one just set in the world.
    location.LOEnterRoom(&open, nullptr, nullptr);
    ASSERT_EQ(location.LOGetZone(), zone);
    EXPECT_TRUE(Rooms(&CRLocation::LOFirstRoomToHide, &CRLocation::LONextRoomToHide).empty());
    EXPECT_TRUE(Items(&CRLocation::LOFirstItemToHide, &CRLocation::LONextItemToHide).empty());
    EXPECT_EQ(location.LOIsZoneListed(), 1);
  }
  // Zone 0 shows a hidden room only when its list holds 0.
  first.shown = 0;
  // The loop ended with zone 0. Both rooms are now hidden, but just the one whose list holds 0
  // comes back; "3,12,7" stays hidden.
  std::strcpy(second.zoneList, "0");
  second.shown = 0;
  EXPECT_EQ(Rooms(&CRLocation::LOFirstRoomToShow, &CRLocation::LONextRoomToShow), V{"0"});
}

TEST_F(Zones, TheSkyShowsInTheZonesOfTheSkyList) {
  std::strcpy(WHState().skyZoneList, "3,9");
  location.LOEnterRoom(&first, nullptr, nullptr);
  EXPECT_EQ(location.LOIsZoneListed(), 1);
  location.LOEnterRoom(&second, nullptr, nullptr);
  EXPECT_EQ(location.LOIsZoneListed(), 0);
}

TEST_F(Zones, TheWorldCollectsEveryRoomsList) {
  // Left unset on purpose of the check: the collecting call has to start the list itself before it
  // merges "3,12,7", "5" and the empty list.
  char all[LO_LIST];
  world.WOCollectRoomLists(all);
  EXPECT_STREQ(all, "3,12,7,5,");
}

}  // namespace
