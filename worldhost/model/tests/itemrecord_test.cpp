// An item copied to and from its property record: what each field becomes, including the fields
// the copy changes on purpose.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "corekit/footprint.h"
#include "corekit/lightfog.h"
#include "engine.h"
#include "recordkit/itemprop.h"
#include "support/enginehome.h"
#include "worldhost/display.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace {

// The three poses differ in position and front, so a copied value shows which of them it came
// from.
constexpr tagItemPose kMoved = {{1, 2, 3}, {0, 0, -1}, {0, 1, 0}};
constexpr tagItemPose kCommitted = {{4, 5, 6}, {1, 0, 0}, {0, 1, 0}};
constexpr tagItemPose kHome = {{7, 8, 9}, {-1, 0, 0}, {0, 1, 0}};

class ItemRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    world.WOInitialise();
    WHState().world = &world;
    display.RDInitialise();
    WHState().display = &display;
    // Both rooms list zone 2, so that joining the zones of the world has a duplicate to deal with.
    for (auto [room, zones] : {std::pair{&roomA, "1,2"}, {&roomB, "2,3"}}) {
      room->SESetDefaults(-1);
      std::strcpy(room->zoneList, zones);
      world.WOAppendRoom(room);
    }
    item.ITInitialise(-1);
    // Creates the footprint, which Distinct and the clearance checks reach through the item.
    ASSERT_EQ(item.ITCreateParts(), 1);
    record.IPInitialise();
  }
  void TearDown() override {
    // World and display are members of the fixture, so the shared pointers are cleared before they
    // go.
    WHState().world = nullptr;
    WHState().display = nullptr;
  }

  // An item with a value of its own in each field.
  void Distinct() {
    item.index = 1005;
    item.roomIndex = 4;
    item.groupParentIndex = 1001;
    std::strcpy(item.name, "Lamp");
    std::strcpy(item.target, "/usr/bin/lamp");
    std::strcpy(item.workingFolder, "/usr/bin/");
    std::strcpy(item.command, "-x");
    std::strcpy(item.fileType, "Program");
    item.pose = kMoved;
    item.committedPose = kCommitted;
    item.committedClearance = {2.0f, -0.5f, 1};
    item.homePose = kHome;
    // Three different zooms, because two of them change places in the record.
    item.zoom = 0.5f;
    item.walkingZoom = 0.7f;
    item.mapZoom = 1.9f;
    std::strcpy(item.statementFile, "/w/lamp.rvc");
    std::strcpy(item.pictureFile, "/w/lamp.bmp");
    std::strcpy(item.iconIndex, "3");
    std::strcpy(item.shapeFile, "/w/lamp.rsf");
    std::strcpy(item.currentShape, "/w/lamp-lit.rsf");
    std::strcpy(item.selectedShape, "/w/lamp-lit.rsf");
    std::strcpy(item.openSound, "/w/on.wav");
    item.kind = IT_KIND_SHAPE;
    item.function = 1;
    item.collisionMode = 2;
    item.alwaysActive = 0;
    item.tileAcross = 3;
    item.size = 2.5f;
    item.selected = 1;
    item.isGroup = 1;
    item.panelSize = {2, 3, 0};
    // Unlike the committed 2.0 and -0.5, so the record shows which clearance was read.
    item.footprint->FPSetClearance(3.0f, 1.0f);  // where it has moved since
    item.footprint->FPSetType(2);
    item.face.lof = 1;
    item.face.lcl = 0x112233;
    item.face.tlv = 4;
    item.face.tuv = 2;
    item.face.shv = 0.25f;
    std::strcpy(item.zoneList, "2");
    item.map.wcg = 1;
    item.map.vrl = 4096;
    item.nsi = 6;
  }

  CRWorld world;
  CRSector roomA, roomB;
  CRDisplay display;
  CRItem item;
  CItemProp record;
};

TEST_F(ItemRecord, FillingTheRecordGivesEachTagItsValue) {
  Distinct();
  CRLight light;
  light.LHInitialise();
  light.LHSetDynamicLight(1);
  world.WOSetFirstLight(&light);
  ASSERT_EQ(item.ITFillRecord(&record), 1);

  EXPECT_EQ(record.itemIndex, 1005);                       // [ITI]
  EXPECT_EQ(record.groupIndex, 1001);                      // [IGP]
  EXPECT_STREQ(record.iconType, "Program");                // [FTY]
  EXPECT_EQ(record.position.x, 4.0f);                      // [XCO] committed, not current
  EXPECT_EQ(record.forward.x, 1.0f);                       // [FFX]
  // The third view's position carries the panel size, here (2, 3, 0).
  EXPECT_EQ(record.views[2].position.y, 3.0f);             // run-time panel size
  EXPECT_EQ(record.zoom, 0.5f);                            // [UZO]
  // The two zooms cross over here and cross back in ITSetFromRecord, so a round trip returns each
  // to its own field. Changing one side alone would swap them on loading.
  EXPECT_EQ(record.walkingZoom, 1.9f);                     // [SZO] the map view's
  EXPECT_EQ(record.mapZoom, 0.7f);                         // [MZO] the walking view's
  EXPECT_STREQ(record.shapeFile, "/w/lamp.rsf");           // [XFL]
  EXPECT_STREQ(record.shapeInUse, "/w/lamp-lit.rsf");      // run-time current shape
  // The item's kind, IT_KIND_SHAPE, is what comes out as 9.
  EXPECT_EQ(record.shapeType, 9);                          // [SPT]
  EXPECT_EQ(record.footprintDetail, 2);                    // [FPD]
  EXPECT_EQ(record.runWhileAway, 0);                       // [ALA]
  EXPECT_EQ(record.scale, 2.5f);                           // [DSF]
  EXPECT_EQ(record.selected, 1);                           // [SEL]
  // From committedClearance; the footprint itself stands at 3.0 by now.
  EXPECT_EQ(record.topClearance, 2.0f);                    // [UCL] the footprint's where committed
  EXPECT_EQ(record.bottomClearance, -0.5f);                // [DCL]
  EXPECT_EQ(record.footprintType, 2);                      // [FPT]
  EXPECT_EQ(record.lightColor, 0x112233);                  // [LCL]
  EXPECT_EQ(record.tileDown, 4);                           // [TLV]
  EXPECT_EQ(record.shv, 0.25f);                            // [SHV]
  EXPECT_EQ(record.tuv, 2);                                // [TUV]
  EXPECT_STREQ(record.dimensions, "2");                    // [BID]
  // "1,2" and "2,3" are joined with zone 2 listed once and a comma after each zone, the last
  // included.
  EXPECT_STREQ(record.worldDimensions, "1,2,3,");          // [BWD] every room's zones
  EXPECT_EQ(record.centreOfGravity, 1);                    // [WCG]
  EXPECT_EQ(record.recordedSize, 4096);                    // [VRL]
  EXPECT_EQ(record.worldDynamicLight, 1);                  // [WAD] the world's first light
  EXPECT_EQ(record.nsi, 6);                                // [NSI]

  // A world without a first light gives 0. This also drops the pointer to a light that is local to
  // the test.
  world.WOSetFirstLight(nullptr);
  item.ITFillRecord(&record);
  EXPECT_EQ(record.worldDynamicLight, 0);
}

TEST_F(ItemRecord, TheUserIsSavedWhereItStandsOthersWhereTheyLastSettled) {
  Distinct();
  item.ITFillRecordPose(&record);
  EXPECT_EQ(record.position.x, kCommitted.position.x);
  EXPECT_EQ(record.topClearance, 2.0f);
  // As the user, the same item is recorded from its current pose, and its clearance from the
  // footprint: 3.0 instead of the committed 2.0. Position and clearance must come from the same
  // moment, so they switch together.
  item.index = 0;
  item.ITFillRecordPose(&record);
  EXPECT_EQ(record.position.x, kMoved.position.x);
  EXPECT_EQ(record.forward.z, -1.0f);
  EXPECT_EQ(record.topClearance, 3.0f);
}

TEST_F(ItemRecord, ReadingBackChangesWhatTheCopyChangesOnPurpose) {
  Distinct();
  ASSERT_EQ(item.ITFillRecord(&record), 1);
  CRItem back;
  back.ITInitialise(-1);
  // The clearance in the record is written to the footprint, so the parts are made before the
  // record is read.
  ASSERT_EQ(back.ITCreateParts(), 1);
  ASSERT_EQ(back.ITSetFromRecord(&record), 1);

  EXPECT_EQ(back.selected, 0);  // a selection is never read
  // The record also holds lamp-lit.rsf as the shape in use, but since the selection is dropped the
  // item goes back to its plain shape.
  EXPECT_STREQ(back.currentShape, "/w/lamp.rsf");  // not from the clipboard: [XFL]
  EXPECT_EQ(back.pose.position.x, kCommitted.position.x);
  EXPECT_EQ(back.zoom, 0.5f);
  EXPECT_EQ(back.mapZoom, 1.9f);
  EXPECT_EQ(back.walkingZoom, 0.7f);
  EXPECT_EQ(back.size, 2.5f);
  EXPECT_EQ(back.panelSize.y, 3.0f);
  float top = 0, bottom = 0;
  back.footprint->FPGetClearance(&top, &bottom);
  EXPECT_EQ(top, 2.0f);
  EXPECT_EQ(bottom, -0.5f);
  // The clearance goes to the footprint and to the committed copy, so the two agree after a load.
  EXPECT_EQ(back.committedClearance.top, 2.0f);
  EXPECT_EQ(back.face.lcl, 0x112233);
  EXPECT_EQ(back.face.tuv, 2);
  EXPECT_EQ(back.map.vrl, 4096);
  EXPECT_EQ(back.worldDynamicLight, record.worldDynamicLight);

  // Through the clipboard the current shape comes along.
  record.spare[0] = 1;
  back.ITSetFromRecord(&record);
  EXPECT_STREQ(back.currentShape, "/w/lamp-lit.rsf");
}

TEST_F(ItemRecord, TheKindFollowsTheShapeFile) {
  // A shape file makes the kind 9 whatever type was recorded. Without one a recorded 9 falls back
  // to 0, while other types stay: 3 remains 3.
  const struct {
    int spt;
    const char* xfl;
    int kind;
  } cases[] = {{9, "", 0}, {0, "/w/a.rsf", 9}, {3, "/w/a.rsf", 9}, {3, "", 3}, {0, "", 0}};
  for (const auto& c : cases) {
    record.shapeType = c.spt;
    std::strcpy(record.shapeFile, c.xfl);
    std::strcpy(record.target, "/w");  // an existing folder wants no icon lookup here
    std::strcpy(record.textureFile, "/w/a.bmp");
    item.ITSetFromRecord(&record);
    EXPECT_EQ(item.kind, c.kind) << c.spt << " " << c.xfl;
  }
}

TEST_F(ItemRecord, PathsExpandAgainstTheGroupFileElseTheWorldFile) {
  std::strcpy(record.openingSound, "?TALVORWQDIR?on.wav");
  std::strcpy(record.textureFile, "?TALVORWQDIR?a.bmp");
  display.RDSetRWQFile("/worlds/garden/garden.rwq");
  // The token becomes the folder of the world file with its final slash, "/worlds/garden/". The
  // record keeps the token, which is why the second read below can expand it differently.
  item.ITSetFromRecord(&record);
  EXPECT_STREQ(item.openSound, "/worlds/garden/on.wav");
  // The world file is still set, so this shows that the group file wins when both are there.
  display.RDSetRiQFile("/groups/chairs/chairs.riq");
  item.ITSetFromRecord(&record);
  EXPECT_STREQ(item.openSound, "/groups/chairs/on.wav");
  EXPECT_STREQ(item.pictureFile, "/groups/chairs/a.bmp");
}

TEST_F(ItemRecord, AGroupHandsItsZonesToItsChildren) {
  CRItem child;
  child.ITInitialise(-1);
  // Linked before the record is read, since the zones are handed on during that read.
  item.ITAddChild(&child);
  record.isg = 1;
  std::strcpy(record.dimensions, "4,6");
  std::strcpy(record.textureFile, "/w/a.bmp");
  item.ITSetFromRecord(&record);
  // The child got the group's zones without a record of its own being read.
  EXPECT_STREQ(child.zoneList, "4,6");
}

TEST_F(ItemRecord, AMissingRecordIsReported) {
  // A null record gives 0 in both directions.
  EXPECT_EQ(item.ITFillRecord(nullptr), 0);
  EXPECT_EQ(item.ITSetFromRecord(nullptr), 0);
}

}  // namespace
