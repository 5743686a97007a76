/*
 * Writes small picture, shape, world and group files into a test's folder and returns their paths.
 * The shape and group writers first make a BMP through WriteBmp, then store its path in what they
 * save. A failed save of a shape, world or group is recorded as a test failure, yet the path is
 * still returned.
 */
#include "previewfiles.h"

#include <fstream>
#include <sstream>

#include "corekit/vgen.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "corekit/texthelp.h"

namespace previewtest {

std::string WriteBmp(const pktest::TempDir& dir, const std::string& name, int side, uint32_t colour, int edge,
                     uint32_t edgeColour) {
  pktest::BmpLayout layout;
  layout.width = layout.height = side;
  for (int y = 0; y < side; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < side; ++x) {
      // With side 16 and edge 4, columns 12 to 15 take edgeColour; with edge 0 no column does.
      const uint32_t c = x >= side - edge ? edgeColour : colour;
      // The low byte goes first, giving blue, green, red: 0xFF8000 is pushed as 00, 80, FF.
      row.insert(row.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    layout.rows.push_back(row);
  }
  return dir.Write(name, pktest::MakeBMP(layout));
}

std::string WriteSquareShape(const pktest::TempDir& dir, const std::string& name, float side, float depth) {
  const std::string path = dir.Path() + "/" + name;
  CRVGen shape;
  shape.RVInitialise();
  // Half the side on either side of the origin: a side of 2 puts the corners at -1 and 1, in the
  // plane z = 0, which the extrusion leaves along +z.
  const float h = side / 2;
  for (D3DVECTOR v : {D3DVECTOR{-h, -h, 0}, D3DVECTOR{h, -h, 0}, D3DVECTOR{h, h, 0}, D3DVECTOR{-h, h, 0}})
    shape.RVAddSeedVertex(&v);
  D3DVECTOR axis{0, 0, 1};
  shape.RVAddInstruction(RVI_EXTRUDE, &axis, depth);
  // Faces are built only where the shape names a picture for them.
  const std::string skin = WriteBmp(dir, name + ".bmp", 16, 0xFF8000);
  shape.RVSetWrapSurfaceTexture(skin.c_str());
  shape.RVSetFrontPlaneTexture(skin.c_str());
  shape.RVSetBackPlaneTexture(skin.c_str());
  EXPECT_EQ(shape.RVSave(path.c_str()), 1);
  shape.RVTerminate();
  return path;
}

std::string WriteWorld(const pktest::TempDir& dir, const std::string& name, const std::string& wall) {
  const std::string path = dir.Path() + "/" + name;
  CRoomProp room;
  room.RPInitialise();
  RUSafeStrncpy(room.wallTexture, wall.c_str(), RU_MAX_PATH);
  EXPECT_EQ(FFSaveRoomProp(path.c_str(), &room), 1);
  return path;
}

std::string WriteGroup(const pktest::TempDir& dir, const std::string& name, const std::string& shape) {
  const std::string path = dir.Path() + "/" + name;
  CItemProp item;
  item.IPInitialise();
  item.shapeType = shape.empty() ? 0 : 9;
  RUSafeStrncpy(item.shapeFile, shape.c_str(), RU_MAX_PATH);
  // The picture takes its name from the file's, so a shape and a group of the same name in one
  // folder would write the same BMP, the later replacing the earlier.
  const std::string picture = WriteBmp(dir, name + ".bmp", 16, 0x0080FF);
  RUSafeStrncpy(item.textureFile, picture.c_str(), RU_MAX_PATH);
  item.tileAcross = item.tileDown = 1;
  item.position = {0, 0, 0};
  item.forward = {0, 0, 1};
  item.up = {0, 1, 0};
  item.scale = 3;
  EXPECT_EQ(FFSaveItemProp(path.c_str(), &item), 1);
  return path;
}

std::string WriteText(const pktest::TempDir& dir, const std::string& name, const std::string& text) {
  return dir.Write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Searches the process's own memory map, one mapping a line. The whole line is searched, addresses
// and permissions included, so text must be distinctive enough to match only a path.
bool ModuleLoaded(const std::string& text) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace previewtest
