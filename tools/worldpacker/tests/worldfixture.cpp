/*
 * Builds a small world on disk under the test install and returns the paths the tests need. The
 * plain files are written first, then the shape, and last the world, room and item records, saved
 * one after another to the same world file. The references between them are stored as full paths,
 * so a normalising run has something to rewrite.
 */
#include "worldfixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "corekit/vgen.h"
#include "recordkit/tagfile.h"
#include "testinstall.h"

namespace worldpacker_test {

using namespace testsupport;

namespace {

// The text must be shorter than the field so that its terminator fits: a char[8] takes 7
// characters. A longer one fails the test and leaves the field as it was, but ends only this
// helper.
template <size_t N>
void Set(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

}  // namespace

FixtureWorld MakeWorld(const std::string& name, const TempFolder& outsideFolder) {
  FixtureWorld w;
  w.folder = TestInstall() / ("worlds/" + name);
  // Target folders of an earlier run, such as castle_1, lie in here too and would shift the
  // numbers the tests expect.
  std::filesystem::remove_all(w.folder);
  w.file = w.folder + "/" + name + ".rwq";
  w.outside = outsideFolder / (name + "-outside.bmp");
  WriteAll(w.folder + "/wall.bmp", "BM-wall");
  WriteAll(w.folder + "/t.bmp", "BM-t");
  WriteAll(w.folder + "/ding.wav", "RIFF");
  WriteAll(w.folder + "/music.rsl", w.folder + "/ding.wav\r\n");
  WriteAll(w.outside, "BM-outside");
  // The install's file-type list, which every world names.
  if (!Exists(TestInstall() / "worlds/TALVO.rft")) WriteAll(TestInstall() / "worlds/TALVO.rft", "[FTLS]\r\n[SLTF]\r\n");
  CRVGen shape;
  shape.RVInitialise();
  for (D3DVECTOR v : {D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 1, 0}, D3DVECTOR{0, 1, 0}})
    shape.RVAddSeedVertex(&v);
  shape.RVSetFrontPlaneTexture((w.folder + "/t.bmp").c_str());
  EXPECT_EQ(shape.RVSave((w.folder + "/s.rsf").c_str()), 1);

  CWorldProp world;
  world.WPInitialise();
  Set(world.name, name);
  EXPECT_EQ(FFSaveWorldProp(w.file.c_str(), &world), 1);
  CRoomProp room;
  room.RPInitialise();
  Set(room.name, "Hall");
  Set(room.folder, w.folder + "/");
  Set(room.wallTexture, w.folder + "/wall.bmp");
  Set(room.backgroundSound, w.folder + "/music.rsl");
  EXPECT_EQ(FFSaveRoomProp(w.file.c_str(), &room), 1);
  CItemProp item;
  item.IPInitialise();
  Set(item.title, "Vase");
  Set(item.shapeFile, w.folder + "/s.rsf");
  Set(item.textureFile, w.outside);
  EXPECT_EQ(FFSaveItemProp(w.file.c_str(), &item), 1);
  return w;
}

}  // namespace worldpacker_test
