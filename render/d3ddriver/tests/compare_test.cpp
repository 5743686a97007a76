// The same scenes in both drivers: where the two agree, the probes agree; the documented
// differences are checked directly on this driver.
#include <cmath>

#include "dxstate.h"
#include "dxtest.h"

namespace dxtest {
namespace {


// A panel 3 high from z = 1 to z = 5 at x = 2, facing +x, and the camera looking at it; the
// texture's left half lies towards z = 1.
int FacingPanel(Driver& d, CRCompText* texture) {
  // The frame is the panel's corner, not its middle: a height of 3 from y = -1.5 and a length of 4
  // from z = 1 put the centre at (2, 0, 3). The camera at (6, 0, 3) looks straight at it, so
  // probes at z = 1.5 and z = 4.5 fall well inside the left and right halves.
  int mesh = -1;
  d.AddFrame(2, -1.5f, 1, &mesh);
  D3DVECTOR outline{0, 3, 4};  // as the world engine gives it: along +z, facing +x
  CRCompPanel flat;
  flat.CPInitialise();
  EXPECT_EQ(d->VVAddBasePanelVector(mesh, &outline, texture, &flat, 0, nullptr), 1);
  d.Look(6, 0, 3, {-1, 0, 0});
  return mesh;
}

// Each depth encodes one picture, red on the left and green on the right, and shows it in each
// driver in turn. The first driver is destroyed at the end of its pass, before the next one opens.
TEST(Compare, BothDriversShowTheSameColoursForEachPictureDepth) {
  struct Depth {
    const char* name;
    int bits;
    std::vector<uint32_t> masks;
  };
  const Depth depths[] = {{"4-bit", 4, {}},  {"8-bit", 8, {}},
                          {"16-bit 5-5-5", 16, {}}, {"16-bit 5-6-5", 16, {0xF800, 0x7E0, 0x1F}},
                          {"24-bit", 24, {}}, {"32-bit", 32, {}}};
  for (const Depth& depth : depths) {
    SCOPED_TRACE(depth.name);
    // First index: 0 for this driver, 1 for gldriver. Second index: 0 for the probe in the red
    // half, 1 for the green.
    uint32_t seen[2][2] = {};
    for (int which = 0; which < 2; ++which) {
      Driver d(which ? "gldriver.dll" : nullptr);
      ASSERT_TRUE(d.Open());
      d.Unlit();
      pktest::BmpLayout layout;
      layout.width = layout.height = 16;
      layout.bits = depth.bits;
      if (!depth.masks.empty()) {
        layout.compression = BI_BITFIELDS;
        layout.masks = depth.masks;
      }
      // Table entries are blue, green, red, reserved, so index 0 is red and index 1 is green.
      if (depth.bits <= 8) layout.table = {{0, 0, 255, 0}, {0, 255, 0, 0}};
      // At 16 pixels wide a row takes 8, 16, 32, 48 or 64 bytes, already a multiple of 4 as BMP
      // rows must be, so none needs padding. All rows are equal, so their order in the file does
      // not matter.
      for (int y = 0; y < 16; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < 16; ++x) {
          const bool red = x < 8;
          switch (depth.bits) {
            case 4:
              // Two pixels share a byte, the left one in the high half, so only even x adds a
              // byte: x = 6 gives 0x00 and x = 8 gives 0x11. The colour edge lies on an even x, so
              // no byte mixes the two.
              if (x % 2 == 0) row.push_back(uint8_t((red ? 0 : 1) << 4 | (x + 1 < 8 ? 0 : 1)));
              break;
            case 8: row.push_back(red ? 0 : 1); break;
            case 16: {
              // Without masks 16 bits mean 5-5-5, where full red is 31 << 10 = 0x7C00; with the
              // 5-6-5 masks it is 31 << 11 = 0xF800. The low byte is stored first.
              const uint16_t v = depth.masks.empty() ? (red ? 0x7C00 : 0x03E0) : (red ? 0xF800 : 0x07E0);
              row.insert(row.end(), {uint8_t(v), uint8_t(v >> 8)});
              break;
            }
            default:
              row.insert(row.end(), {0, uint8_t(red ? 0 : 255), uint8_t(red ? 255 : 0)});
              if (depth.bits == 32) row.push_back(0);
          }
        }
        layout.rows.push_back(row);
      }
      CRCompText t = d.Loaded(d.dir.Write("depth.bmp", pktest::MakeBMP(layout)));
      FacingPanel(d, &t);
      ASSERT_EQ(d.Render(), 1) << d.Comment();
      seen[which][0] = d.At(D3DVECTOR{2, 0, 1.5f});
      seen[which][1] = d.At(D3DVECTOR{2, 0, 4.5f});
    }
    EXPECT_TRUE(Near(seen[0][0], seen[1][0], 10)) << std::hex << seen[1][0];
    EXPECT_TRUE(Near(seen[0][1], seen[1][1], 10)) << std::hex << seen[1][1];
    // Agreement alone would also hold if both drivers showed only background. The two halves
    // together must give 0xFFFF00, which the background's 0x1A1A66 does not.
    EXPECT_TRUE(Near(seen[0][0] | seen[0][1], kRed | kGreen, 10));
  }
}

TEST(Compare, BothDriversShowTheRoomAlike) {
  // In order: the cube's near face, the two halves of the wall, the floor, and a point above the
  // cube that shows background. The camera stays at the origin looking along +z, where the
  // constructor put it.
  const D3DVECTOR probes[] = {{0, 0, 5}, {-2, 0, 4.5f}, {-2, 0, 7.5f}, {2.5f, -2, 8}, {-0.5f, 2, 5}};
  std::vector<uint32_t> seen[2];
  for (int which = 0; which < 2; ++which) {
    Driver d(which ? "gldriver.dll" : nullptr);
    ASSERT_TRUE(d.Open());
    d.Unlit();
    CRCompText red = d.Loaded(d.Texture("red.bmp", kRed, kRed));
    CRCompText wall = d.Loaded(d.Texture("wall.bmp", kGreen, kBlue));
    int mesh = -1;
    d.AddFrame(0, 0, 6, &mesh);
    d->VVAddUnitCube(mesh, &red, 2.0f, nullptr);
    d.AddFrame(-2, -1.5f, 4, &mesh);
    D3DVECTOR outline{0, 3, 4};
    CRCompPanel flat;
    flat.CPInitialise();
    d->VVAddBasePanelVector(mesh, &outline, &wall, &flat, 0, nullptr);
    d.AddFrame(0, -2, 0, &mesh);
    CRFootPrint floor;
    floor.FPInitialise();
    for (auto [x, z] : {std::pair{-4, 2}, {4, 2}, {4, 10}, {-4, 10}}) floor.FPAddVertex(float(x), 0, float(z));
    d->VVAddBasePanelFootPrint(mesh, &floor, &red, &flat, 1, nullptr);
    ASSERT_EQ(d.Render(), 1);
    for (const D3DVECTOR& p : probes) seen[which].push_back(d.At(p));
  }
  for (size_t i = 0; i < seen[0].size(); ++i) EXPECT_TRUE(Near(seen[0][i], seen[1][i])) << i;
}

TEST(Compare, TheKeyColourOfARedRecordMakesRedTexelsTransparent) {
  Driver d;
  ASSERT_TRUE(d.Open());
  d.Unlit();
  // The record is filled by hand because Loaded() would load the picture before the key colour is
  // set.
  CRCompText t;
  t.CTInitialise();
  t.CTSetSource(d.Texture("keyed.bmp", kRed, kGreen).c_str());
  t.CTSetIsTransparency(1);
  t.CTSetTransparencyColor(0x000000FF);  // red, as the record holds colours
  ASSERT_EQ(d->VVLoadTexture(&t), 1);
  FacingPanel(d, &t);
  ASSERT_EQ(d.Render(), 1);
  // Nothing stands behind the panel, so the background shows through the keyed half.
  EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 0, 1.5f}), kClear));
  EXPECT_TRUE(Near(d.At(D3DVECTOR{2, 0, 4.5f}), kGreen));
}

TEST(Lights, TwelveLitItemsEachLightTheirOwnPanel) {
  Driver d;
  ASSERT_TRUE(d.Open());
  CRLight scene, ambient;
  scene.LHInitialise();
  ambient.LHInitialise();
  scene.LHSetDynamicLight(1);
  CRFog fog;
  fog.FGInitialise();
  ASSERT_EQ(d->VVSetAmbience(&scene, &ambient, &fog, 0), 1);
  CRCompText white = d.Loaded(d.Texture("white.bmp", 0xFFFFFF, 0xFFFFFF));
  CRLight lamp;
  lamp.LHInitialise();
  lamp.LHSetDynamicLight(1);
  lamp.LHSetLightItemVisible(1);
  lamp.LHSetLuminosity(120);  // cones wide enough to take in a panel's corners
  // Twelve panels in a row at z = 8, each with a lamp item 1 in front of it facing it.
  std::vector<float> columns;
  // The lamps stand at z = 7 and the cubes' near faces at z = 8. A face's corners are 0.5 across
  // and 0.5 up from the axis, about 35 degrees off it at that distance, and the cone has to reach
  // them.
  for (int i = 0; i < 12; ++i) {
    const float x = -5.5f + i;
    int lampMesh = -1;
    const int lampFrame = d.AddFrame(x, 0, 7, &lampMesh);
    D3DVECTOR forward{0, 0, 1}, up{0, 1, 0};
    d->VVSetOrientation(lampFrame, &forward, &up);
    // The lamp's own cube is tiny so that it hides no probe: seen from z = -4, the line to (0.5,
    // 0, 8) passes the lamp 0.04 to the side, against a half edge of 0.005.
    ASSERT_EQ(d->VVAddUnitCube(lampMesh, &white, 0.01f, &lamp), 1);
    columns.push_back(x);
    // The lit surface: the near face of a cube, at z = 8.
    int panelMesh = -1;
    d.AddFrame(x, 0, 8.5f, &panelMesh);
    d->VVAddUnitCube(panelMesh, &white, 1.0f, nullptr);
  }
  d.Look(0, 0, -4, {0, 0, 1});
  ASSERT_EQ(d.Render(), 1);
  for (float x : columns) EXPECT_GT(int(d.At(D3DVECTOR{x, 0, 8}) >> 16), 150) << x;
}

}  // namespace
}  // namespace dxtest
