#include "worldhost/surfaces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "corekit/comptext.h"
#include "corekit/lightfog.h"
#include "corekit/panels.h"
#include "recordkit/itemprop.h"
#include "worldhost/item.h"

namespace {

// A description with every value set apart from its default.
void FillText(CRCompText& t, int sky) {
  t.CTInitialise();
  t.CTSetSource("/w/pic.bmp");
  t.CTSetTexture("/w/pic.bmp|0");
  t.CTSetIconIndex("3");
  t.CTSetIsSkyFace(sky);
  t.CTSetIsDecalOrLight(1);
  t.CTSetIsStreamInterface(1);
  t.CTSetStreamChannelID(4);
  t.CTSetIsTransparency(1);
  t.CTSetTransparencyColor(0x00112233);
  t.CTSetTiling(5, 6);
  t.CTSetIsSampledAnimation(1);
  t.CTSetSampledAnimType(2);
  t.CTSetSampledAnimDirection(0.5f);
  t.CTSetSampledAnimDelay(7);
  t.CTSetSampledAnimDistance(0.25f);
  t.CTSetSampledAnimWidth(2.0f);
  t.CTSetSampledAnimHeight(3.0f);
}

// The values FillText sets, read back from any description.
void ExpectFilled(CRCompText& t, const char* texture) {
  char text[RU_MAX_PATH + 1];
  int i = 0, j = 0;
  float f = 0;
  uint32_t colour = 0;
  t.CTGetSource(text);
  EXPECT_STREQ(text, "/w/pic.bmp");
  t.CTGetTexture(text);
  EXPECT_STREQ(text, texture);
  t.CTGetIconIndex(text);
  EXPECT_STREQ(text, "3");
  t.CTGetIsDecalOrLight(&i);
  EXPECT_EQ(i, 1);
  t.CTGetIsStreamInterface(&i);
  EXPECT_EQ(i, 1);
  t.CTGetStreamChannelID(&i);
  EXPECT_EQ(i, 4);
  t.CTGetIsTransparency(&i);
  EXPECT_EQ(i, 1);
  t.CTGetTransparencyColor(&colour);
  EXPECT_EQ(colour, 0x00112233u);
  t.CTGetTiling(&i, &j);
  EXPECT_EQ(i * 10 + j, 56);
  t.CTGetIsSampledAnimation(&i);
  EXPECT_EQ(i, 1);
  t.CTGetSampledAnimType(&i);
  EXPECT_EQ(i, 2);
  t.CTGetSampledAnimDirection(&f);
  EXPECT_FLOAT_EQ(f, 0.5f);
  t.CTGetSampledAnimDelay(&i);
  EXPECT_EQ(i, 7);
  t.CTGetSampledAnimDistance(&f);
  EXPECT_FLOAT_EQ(f, 0.25f);
  t.CTGetSampledAnimWidth(&f);
  EXPECT_FLOAT_EQ(f, 2.0f);
  t.CTGetSampledAnimHeight(&f);
  EXPECT_FLOAT_EQ(f, 3.0f);
}

class SurfacesTest : public ::testing::Test {
 protected:
  void SetUp() override { item.ITInitialise(-1); }
  CRItem item;
};

TEST_F(SurfacesTest, ItemSurfaceGoesThroughADescriptionAndBack) {
  CRCompText in, out;
  FillText(in, 0);
  item.function = IT_FUNCTION_ALWAYS_SHOWN;
  ASSERT_EQ(RAPTextureToItem(&in, &item), 1);
  EXPECT_EQ(item.function, IT_FUNCTION_ALWAYS_SHOWN) << "no sky face leaves [FUN] 2 alone";
  EXPECT_STREQ(item.pictureFile, "/w/pic.bmp") << "the item keeps the source";
  EXPECT_EQ(item.tileAcross, 5);
  EXPECT_EQ(item.face.tlv, 6);

  out.CTInitialise();
  ASSERT_EQ(RAPItemToTexture(&item, &out), 1);
  ExpectFilled(out, "/w/pic.bmp");  // source and texture are both [PIF]
  int sky = 0;
  out.CTGetIsSkyFace(&sky);
  EXPECT_EQ(sky, 1) << "[FUN] 2 is a sky face";

  item.function = 1;
  FillText(in, 1);
  RAPTextureToItem(&in, &item);
  EXPECT_EQ(item.function, IT_FUNCTION_ALWAYS_SHOWN) << "a sky face makes [FUN] 2";
}

TEST_F(SurfacesTest, RecordGetsTheTextureNameAsItsPicture) {
  CRCompText in;
  FillText(in, 0);
  CItemProp record;
  record.IPInitialise();
  record.function = -1;
  ASSERT_EQ(RAPTextureToItemRecord(&in, &record), 1);
  EXPECT_STREQ(record.textureFile, "/w/pic.bmp|0");
  EXPECT_STREQ(record.iconIndex, "3");
  EXPECT_EQ(record.function, -1);
  EXPECT_EQ(record.tileAcross * 10 + record.tileDown, 56);
  EXPECT_EQ(record.streamChannel, 4);
  EXPECT_EQ(record.sampledDelay, 7);
  EXPECT_FLOAT_EQ(record.sampledHeight, 3.0f);
  EXPECT_EQ(record.transparentColor, 0x00112233);
}

TEST_F(SurfacesTest, RoomSurfacesByNumberWithTheSkyOnlyOnTheCeiling) {
  tagRoomLook room;
  ASSERT_EQ(RAPInitRoomLook(&room), 1);
  EXPECT_EQ(room.face[RAP_SURFACE_WALL].tileAcross, 1);
  EXPECT_EQ(room.face[RAP_SURFACE_FLOOR].tileDown, 0);
  EXPECT_EQ(room.face[RAP_SURFACE_CEILING].channel, -1);
  EXPECT_EQ(room.sky, -1);
  EXPECT_EQ(room.wallPanel.multiplier, 1);

  CRCompText in, out;
  for (int surface : {RAP_SURFACE_CEILING, RAP_SURFACE_WALL, RAP_SURFACE_FLOOR}) {
    SCOPED_TRACE(surface);
    room.sky = -1;
    FillText(in, 1);
    ASSERT_EQ(RAPTextureToRoom(&in, &room, surface), 1);
    EXPECT_EQ(room.sky, surface == RAP_SURFACE_CEILING ? 1 : -1);
    out.CTInitialise();
    ASSERT_EQ(RAPRoomToTexture(&room, &out, surface), 1);
    ExpectFilled(out, "/w/pic.bmp");
    int sky = 0;
    out.CTGetIsSkyFace(&sky);
    EXPECT_EQ(sky, surface == RAP_SURFACE_CEILING ? 1 : 0);
  }
  EXPECT_EQ(RAPRoomToTexture(&room, &out, 3), 0);
  EXPECT_EQ(RAPTextureToRoom(&in, &room, -1), 0);
}

TEST_F(SurfacesTest, PanelsAndLights) {
  item.map.mpe = 5;
  item.map.mps = 2;
  item.map.mpx = 0.5f;
  item.map.mpy = 0.25f;
  item.map.mpz = 0.1f;
  item.map.mpt = 3;
  CRCompPanel panel;
  panel.CPInitialise();
  ASSERT_EQ(RAPItemToPanel(&item, &panel), 1);
  CItemProp record;
  record.IPInitialise();
  ASSERT_EQ(RAPPanelToItemRecord(&panel, &record), 1);
  EXPECT_EQ(record.panelEnabled, 1) << "any enabled value is stored as 1";
  EXPECT_EQ(record.panelMissingFace, 2);
  EXPECT_FLOAT_EQ(record.panelAcross, 0.5f);
  EXPECT_FLOAT_EQ(record.panelUp, 0.25f);
  EXPECT_FLOAT_EQ(record.panelDepth, 0.1f);
  EXPECT_EQ(record.panelMultiplier, 3);

  tagRoomLook room;
  RAPInitRoomLook(&room);
  ASSERT_EQ(RAPPanelToRoom(&panel, &room, RAP_SURFACE_FLOOR), 1);
  EXPECT_EQ(room.wallPanel.enabled, 0) << "only the walls have a panel shape";
  ASSERT_EQ(RAPPanelToRoom(&panel, &room, RAP_SURFACE_WALL), 1);
  EXPECT_EQ(room.wallPanel.missingFace, 2);
  CRCompPanel back;
  back.CPInitialise();
  ASSERT_EQ(RAPRoomToPanel(&room, &back, RAP_SURFACE_WALL), 1);
  int multiplier = 0;
  back.CPGetTriangleMultiplier(&multiplier);
  EXPECT_EQ(multiplier, 3);
  EXPECT_EQ(RAPRoomToPanel(&room, &back, 4), 0);

  item.face.lof = 1;
  item.face.lcl = 0x00405060;
  item.face.lat = 0.3f;
  item.face.lum = 45.0f;
  item.face.lsh = 2;
  item.face.lcc = 0;
  CRLight light;
  light.LHInitialise();
  ASSERT_EQ(RAPItemToLight(&item, &light), 1);
  uint32_t colour = 0;
  float value = 0;
  int shape = 0;
  EXPECT_EQ(light.LHIsDynamicLight(), 1);
  light.LHGetLightColor(&colour);
  EXPECT_EQ(colour, 0x00405060u);
  light.LHGetLightAttenuation(&value);
  EXPECT_FLOAT_EQ(value, 0.3f);
  light.LHGetLuminosity(&value);
  EXPECT_FLOAT_EQ(value, 45.0f);
  light.LHGetSourceShape(&shape);
  EXPECT_EQ(shape, 2);
  EXPECT_EQ(light.LHIsLightItemVisible(), 0);
}

TEST(SurfaceGeometry, PanelCornersStandLevelOnTheBase) {
  const D3DVECTOR base = {1, 2, 3}, side = {4, 9, -2};  // the side's y is ignored
  D3DVECTOR c[4];
  ASSERT_EQ(RAPPanelCorners(&base, &side, 1.5f, &c[0], &c[1], &c[2], &c[3]), 1);
  const D3DVECTOR expected[4] = {{1, 3.5f, 3}, {5, 3.5f, 1}, {5, 2, 1}, {1, 2, 3}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(c[k].x, expected[k].x) << k;
    EXPECT_FLOAT_EQ(c[k].y, expected[k].y) << k;
    EXPECT_FLOAT_EQ(c[k].z, expected[k].z) << k;
  }
}

TEST(SurfaceGeometry, PointsOnACircle) {
  D3DVECTOR p = {0, 7, 0};
  ASSERT_EQ(RAPPointOnCircle(&p, 0, 8, 2.0f), 1);
  EXPECT_FLOAT_EQ(p.x, -2.0f);
  EXPECT_NEAR(p.z, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.y, 7.0f) << "y is left as it is";
  ASSERT_EQ(RAPPointOnCircle(&p, 1, 4, 2.0f), 1);
  EXPECT_NEAR(p.x, 0.0f, 1e-6);
  EXPECT_FLOAT_EQ(p.z, 2.0f);
  EXPECT_EQ(RAPPointOnCircle(&p, 1, 0, 2.0f), 0) << "no outline without sides";
  EXPECT_FLOAT_EQ(p.z, 2.0f);
}

TEST(SurfaceGeometry, NewPanelAndTextureComeInitialised) {
  CRCompPanel* panel = nullptr;
  CRCompText* text = nullptr;
  ASSERT_EQ(RAPNewPanelAndTexture(&panel, &text), 1);
  std::unique_ptr<CRCompPanel> ownPanel(panel);
  std::unique_ptr<CRCompText> ownText(text);
  int multiplier = 0, across = 0, down = 0;
  panel->CPGetTriangleMultiplier(&multiplier);
  text->CTGetTiling(&across, &down);
  EXPECT_EQ(multiplier, 1);
  EXPECT_EQ(across * 10 + down, 11);
}

}  // namespace
