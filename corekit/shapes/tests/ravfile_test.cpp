#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/ravbuilder.h"
#include "ravshapes.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

class RAVFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = systest::MakeScratchFolder("talvo_rav");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const char* name) const { return (dir / name).string(); }
  std::string Write(const char* name, const std::string& text) const {
    std::ofstream(Path(name), std::ios::binary) << text;
    return Path(name);
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Stores mesh under name in the folder; returns the name as the store left it.
  std::string Store(CRAVBuilder& mesh, const char* name, int* result) {
    char buf[RU_MAX_PATH + 1];
    std::snprintf(buf, sizeof buf, "%s", Path(name).c_str());
    *result = mesh.VBStore2RAVFile(buf);
    return buf;
  }

  fs::path dir;
};

CRAVBaseTriangle* First(CRAVBuilder& mesh) {
  CRAVBaseTriangle* t = nullptr;
  return mesh.VBGetFirstTriangle(&t) ? t : nullptr;
}

TEST_F(RAVFile, StoreAndLoadGiveBackEveryStoredField) {
  Builder mesh;
  CRAVBaseTriangle t;
  t.VTInitialise();
  t.VTGetMemory();
  t.vertex[RAV_A] = {-1.5f, 2.25f, 3.125f};
  t.vertex[RAV_B] = {4, 5, 6};
  t.vertex[RAV_C] = {7, 8, 9.5f};
  t.placed[RAV_A] = {1, 1, 1};
  t.texture[RAV_B] = {0.25f, 0.75f, 1};
  t.vertexId[RAV_A] = 0;
  t.vertexId[RAV_B] = 2147483647;
  t.colour = 0x00FF8000;
  t.parameterised = 1;
  CRCompText& s = *t.surface;
  s.CTSetSource("?TALVORWQDIR?wall.bmp");
  s.CTSetIconIndex("3");
  s.CTSetIsDecalOrLight(1);
  s.CTSetIsStreamInterface(1);
  s.CTSetStreamChannelID(4);
  s.CTSetIsSampledAnimation(1);
  s.CTSetSampledAnimType(2);
  s.CTSetSampledAnimDirection(0.5f);
  s.CTSetSampledAnimDelay(30);
  s.CTSetSampledAnimDistance(2);
  s.CTSetSampledAnimWidth(3);
  s.CTSetSampledAnimHeight(4);
  s.CTSetTiling(3, 5);
  s.CTSetIsTransparency(1);
  s.CTSetTransparencyColor(0xFFFFFFFF);
  mesh.VBAddCopyTriangle(&t);
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 5, 6, 7);

  int result = 0;
  const std::string name = Store(mesh, "cube", &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(name, Path("cube.rav"));  // the ending is added in the caller's buffer
  const std::string text = Read(name);
  EXPECT_EQ(text.rfind("[TG]\r\n[VAX][9]-1.500000\r\n", 0), 0u);
  EXPECT_NE(text.find("[ALC][2]-1\r\n"), std::string::npos);
  EXPECT_NE(text.find("[COL][8]16744448\r\n"), std::string::npos);
  EXPECT_EQ(text.find("\n\n"), std::string::npos);

  Builder back;
  ASSERT_EQ(back.VBLoadFrom3DFile(name.c_str()), 1);
  int32_t n = 0;
  back.VBGetNumTriangles(&n);
  EXPECT_EQ(n, 2);
  char file[RU_MAX_PATH + 1];
  ASSERT_EQ(back.VBGetFileName(file), 1);
  EXPECT_EQ(file, name);
  CRAVBaseTriangle* u = First(back);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(u->vertex[c].x, t.vertex[c].x);
    EXPECT_EQ(u->vertex[c].z, t.vertex[c].z);
    EXPECT_EQ(u->texture[c].y, t.texture[c].y);
    EXPECT_EQ(u->vertexId[c], t.vertexId[c]);
    EXPECT_EQ(u->placed[c].x, 0.0f);  // not stored
  }
  EXPECT_EQ(u->colour, 0x00FF8000);
  EXPECT_EQ(u->parameterised, 1);
  EXPECT_EQ(Source(u), "?TALVORWQDIR?wall.bmp");
  CRCompText& r = *u->surface;
  char icon[RU_MAX_PATH + 1];
  r.CTGetIconIndex(icon);
  EXPECT_STREQ(icon, "3");
  int i = 0, j = 0;
  float f = 0;
  uint32_t colour = 0;
  r.CTGetStreamChannelID(&i);
  EXPECT_EQ(i, 4);
  r.CTGetSampledAnimDelay(&i);
  EXPECT_EQ(i, 30);
  r.CTGetSampledAnimHeight(&f);
  EXPECT_EQ(f, 4.0f);
  r.CTGetTiling(&i, &j);
  EXPECT_EQ(i, 3);
  EXPECT_EQ(j, 5);
  r.CTGetTransparencyColor(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(back.VBGetFileName(file), 1);

  // A second file appends; the name is the last one's.
  const std::string other = Store(back, "other.rav", &result);
  ASSERT_EQ(back.VBLoadFrom3DFile(other.c_str()), 1);
  back.VBGetNumTriangles(&n);
  EXPECT_EQ(n, 4);
  back.VBGetFileName(file);
  EXPECT_EQ(file, other);
}

// Faces that share surface records keep every face's own values through building, storing and
// loading: surfaces in turn, more of them than a new face is compared with, and values that only
// their bits tell apart (a direction of -0.0 is written "-0.000000").
TEST_F(RAVFile, EveryFaceKeepsItsOwnSurfaceWhereFacesShareRecords) {
  std::vector<CRCompText> surfaces(14);
  for (size_t i = 0; i < surfaces.size(); ++i) {
    CRCompText& s = surfaces[i];
    s.CTInitialise();
    s.CTSetSource(i % 2 ? "wall.bmp" : "");
    if (i >= 4) s.CTSetIconIndex(std::to_string(i).c_str());
  }
  surfaces[2].CTSetSampledAnimDirection(-0.0f);
  surfaces[2].CTSetSource("");
  const std::vector<int> order = {0, 0, 1, 0, 2, 0, 1, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 1, 4, 2};
  Builder mesh;
  CRAVBaseTriangle t;
  t.VTInitialise();
  t.VTGetMemory();
  for (int i : order) {
    t.VTCopyFrom(&surfaces[i]);
    ASSERT_EQ(mesh.VBAddCopyTriangle(&t), 1);
  }
  auto expectAlike = [&](CRAVBuilder& m, const char* what) {
    const std::vector<CRAVBaseTriangle*> faces = Walk(m);
    ASSERT_EQ(faces.size(), order.size()) << what;
    for (size_t f = 0; f < faces.size(); ++f)
      EXPECT_TRUE(faces[f]->surface->CTIsIdenticalTo(&surfaces[order[f]])) << what << " face " << f;
  };
  expectAlike(mesh, "built");
  int result = 0;
  const std::string name = Store(mesh, "shared.rav", &result);
  ASSERT_EQ(result, 1);
  EXPECT_NE(Read(name).find("[SAD][9]-0.000000\r\n"), std::string::npos);
  Builder back;
  ASSERT_EQ(back.VBLoadFrom3DFile(name.c_str()), 1);
  expectAlike(back, "loaded");
}

TEST_F(RAVFile, ReadsLineFeedFilesAndGivesMissingFieldsTheirDefaults) {
  const std::string name = Write("bare.rav",
                                 "remark before any block\n[TG]\n[VBY][3]1.0\n[VCX][1]1\n"
                                 "[---][3]xyz\n[XYZ][1]9\n[AAA][1]7\n[COL]broken\n[GT]\n"
                                 "[TG]\n[VAX][1]5\n");  // an unfinished block is dropped
  Builder mesh;
  ASSERT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 1);
  int32_t n = 0;
  mesh.VBGetNumTriangles(&n);
  EXPECT_EQ(n, 1);
  CRAVBaseTriangle* t = First(mesh);
  EXPECT_EQ(t->vertex[RAV_B].y, 1.0f);
  EXPECT_EQ(t->vertex[RAV_C].x, 1.0f);
  EXPECT_EQ(t->vertexId[RAV_A], 7);
  EXPECT_EQ(t->vertexId[RAV_B], -1);
  EXPECT_EQ(t->colour, 0xFFFFFF);
  EXPECT_EQ(t->normal.z, 1.0f);  // computed on load
  int across = 0, down = 0;
  uint32_t colour = 0;
  t->surface->CTGetTiling(&across, &down);
  t->surface->CTGetTransparencyColor(&colour);
  EXPECT_EQ(across * 10 + down, 11);
  EXPECT_EQ(colour, 0xD0D0D0u);
}

TEST_F(RAVFile, ParameterisedFacesTakeTheBuildersTexture) {
  const std::string name =
      Write("par.rav", "[TG]\r\n[FNM][5]a.bmp\r\n[PAR][1]1\r\n[GT]\r\n"
                       "[TG]\r\n[FNM][5]b.bmp\r\n[PAR][1]0\r\n[GT]\r\n");
  Builder plain;
  ASSERT_EQ(plain.VBLoadFrom3DFile(name.c_str()), 1);
  EXPECT_EQ(Source(First(plain)), "a.bmp");

  Builder mesh;
  CRCompText item;
  item.CTInitialise();
  item.CTSetSource("item.bmp");
  item.CTSetTiling(4, 4);
  ASSERT_EQ(mesh.VBSetParameterisedTexture(&item), 1);
  ASSERT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 1);
  CRAVBaseTriangle* t = First(mesh);
  EXPECT_EQ(Source(t), "item.bmp");
  int across = 0, down = 0;
  t->surface->CTGetTiling(&across, &down);
  EXPECT_EQ(across, 4);
  mesh.VBGetNextTriangle(&t);
  EXPECT_EQ(Source(t), "b.bmp");
}

TEST_F(RAVFile, BlockMarkersAreRecognisedByTheirBeginning) {
  for (const char* text : {"[TG] \r\n[VAX][1]2\r\n[GT] \r\n", "[TG] first face\r\n[VAX][1]2\r\n[GT]end\r\n",
                           "[TG]\t\n[VAX][1]2\n[GT]\t\n"}) {
    SCOPED_TRACE(text);
    const std::string name = Write("marked.rav", text);
    Builder mesh;
    AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    ASSERT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 1);
    const std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1]->vertex[RAV_A].x, 2.0f);
  }
}

TEST_F(RAVFile, ValuesOutsideTheirUsualRangeReadAsTheyStand) {
  const std::string name = Write("wide.rav",
                                 "[TG]\r\n[AAA][2]-2\r\n[BBB][10]4294967296\r\n[CCC][11]-4294967296\r\n"
                                 "[TLE][1]0\r\n[TLV][2]-3\r\n[RSN][2]-5\r\n[ALC][10]4294967296\r\n[GT]\r\n"
                                 "[TG]\r\n[AAA][3] 12\r\n[ALC][11]-2147483649\r\n[GT]\r\n");
  Builder mesh;
  ASSERT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 1);
  const std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0]->vertexId[RAV_A], -2);
  EXPECT_EQ(faces[0]->vertexId[RAV_B], INT32_MAX);  // held to 32 bits
  EXPECT_EQ(faces[0]->vertexId[RAV_C], INT32_MIN);
  int across = 1, down = 1, channel = 0;
  uint32_t colour = 0;
  faces[0]->surface->CTGetTiling(&across, &down);
  faces[0]->surface->CTGetStreamChannelID(&channel);
  faces[0]->surface->CTGetTransparencyColor(&colour);
  EXPECT_EQ(across, 0);
  EXPECT_EQ(down, -3);
  EXPECT_EQ(channel, -5);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(faces[1]->vertexId[RAV_A], 12);  // read as atol reads it
  faces[1]->surface->CTGetTransparencyColor(&colour);
  EXPECT_EQ(colour, 0x80000000u);
}

TEST_F(RAVFile, BrokenFilesFailAndKeepTheMesh) {
  const std::string before = Write("before.rav", "[TG]\r\n[VAX][1]3\r\n[GT]\r\n");
  const struct {
    const char* what;
    const char* text;
  } cases[] = {
      {"no block", "[VAX][1]1\r\n"},
      {"no end", "[TG]\r\n[VAX][1]1\r\n"},
      {"coordinate not a number", "[TG]\r\n[VAY][4]-nan\r\n[GT]\r\n"},
      {"endless coordinate", "[TG]\r\n[VAX][1]1\r\n[GT]\r\n[TG]\r\n[SXC][4]+inf\r\n[GT]\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = Write("broken.rav", c.text);
    Builder mesh;
    ASSERT_EQ(mesh.VBLoadFrom3DFile(before.c_str()), 1);
    EXPECT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 0);
    const std::vector<CRAVBaseTriangle*> faces = Walk(mesh);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->vertex[RAV_A].x, 3.0f);
    int32_t n = 0;
    mesh.VBGetNumTriangles(&n);
    EXPECT_EQ(n, 1);
    char file[RU_MAX_PATH + 1] = "";
    ASSERT_EQ(mesh.VBGetFileName(file), 1);
    EXPECT_EQ(file, before);
  }
}

TEST_F(RAVFile, UnusableNamesLeaveTheBuilderAlone) {
  Write("mesh.txt", "[TG]\r\n[GT]\r\n");
  for (const std::string& name : {std::string(), Path("mesh.txt"), Path("missing.rav"),
                                  dir.string()}) {
    Builder mesh;
    AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
    EXPECT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 0) << name;
    int32_t n = 0;
    EXPECT_EQ(mesh.VBGetNumTriangles(&n), 1);
  }
}

TEST_F(RAVFile, StoreRefusesAnEmptyMeshAndKeepsTheFile) {
  const std::string name = Write("keep.rav", "[TG]\r\n[GT]\r\n");
  chmod(name.c_str(), 0640);
  Builder empty;
  int result = 1;
  Store(empty, "keep.rav", &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Read(name), "[TG]\r\n[GT]\r\n");

  Builder mesh;
  AddFace(mesh, {0, 0, 0}, {0, 1, 0}, {1, 0, 0});
  Store(mesh, "keep.rav", &result);
  EXPECT_EQ(result, 1);
  struct stat st;
  ASSERT_EQ(stat(name.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // replaced, permissions kept
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  char nowhere[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(mesh.VBStore2RAVFile(nowhere), 0);
  std::snprintf(nowhere, sizeof nowhere, "%s", Path("no/such/folder/x.rav").c_str());
  EXPECT_EQ(mesh.VBStore2RAVFile(nowhere), 0);
}

TEST_F(RAVFile, TokensAreFoundPutInAndExpanded) {
  const std::string folder = dir.string() + "/";
  const std::string name = Write(
      "tok.rav", "[TG]\r\n[FNM][17]C:\\pics\\wall.bmp\r\n[GT]\r\n[TG]\r\n[GT]\r\n");
  EXPECT_EQ(RUIsRAVFileNormalised(name.c_str()), 0);
  ASSERT_EQ(RUConvertRAVToRelative(name.c_str()), 1);
  EXPECT_EQ(RUIsRAVFileNormalised(name.c_str()), 1);
  Builder mesh;
  ASSERT_EQ(mesh.VBLoadFrom3DFile(name.c_str()), 1);
  EXPECT_EQ(Source(First(mesh)), "?TALVORWQDIR?wall.bmp");
  ASSERT_EQ(mesh.VBDeRelativize(), 1);
  EXPECT_EQ(Source(First(mesh)), folder + "wall.bmp");

  // Every source already carries a token: nothing to do, the file stays as it is.
  Write("all.rav", "[TG]\r\n[FNM][18]?TALVORWQDIR?a.bmp\r\n[GT]\r\n");
  const std::string before = Read(Path("all.rav"));
  EXPECT_EQ(RUConvertRAVToRelative(Path("all.rav").c_str()), 0);
  EXPECT_EQ(Read(Path("all.rav")), before);
  EXPECT_EQ(RUConvertRAVToRelative(Path("wall.bmp").c_str()), 1);
  EXPECT_EQ(RUConvertRAVToRelative(RU_TOKEN_WORLDDIR "x.rav"), 1);

  // A world's mesh keeps its tokens on disk; a copy in the menu temporary folder is expanded.
  ASSERT_EQ(RUDeRelativiseRAV("D:\\w\\", Path("all.rav").c_str()), 1);
  EXPECT_EQ(Read(Path("all.rav")), before);
  fs::create_directories(dir / "menutemp");
  fs::copy_file(Path("all.rav"), Path("menutemp/all.rav"));
  RMUSetMenuBase(Path("cd").c_str());
  RUSetMenuTempDir(Path("menutemp").c_str());
  EXPECT_EQ(RUDeRelativiseRAV("D:\\w\\", Path("menutemp/all.rav").c_str()), 1);
  RMUSetMenuBase("");
  RUSetMenuTempDir("");
  Builder expanded;
  ASSERT_EQ(expanded.VBLoadFrom3DFile(Path("menutemp/all.rav").c_str()), 1);
  EXPECT_EQ(Source(First(expanded)), "D:\\w\\a.bmp");
  EXPECT_EQ(RUDeRelativiseRAV("D:\\w\\", Path("menutemp/all.rav").c_str()), 0);  // nothing left
}

TEST_F(RAVFile, CopyPartsBringsFacesFilesAndListFrames) {
  // The faces name a picture and a texture list in other folders; the list names its frames.
  fs::create_directories(dir / "pics");
  fs::create_directories(dir / "anims");
  fs::create_directories(dir / "out");
  Write("pics/wall.bmp", "W");
  Write("anims/f1.bmp", "1");
  Write("anims/f2.bmp", "2");
  const std::string list = Write("anims/run.anb", "# frames\r\n" + Path("anims/f1.bmp") + "|0\r\n" +
                                                      Path("anims/f2.bmp") + "|1\r\n");
  const std::string listBefore = Read(list);
  const std::string wall = Path("pics/wall.bmp");
  const std::string mesh = Write(
      "out/m.rav", "[TG]\r\n[FNM][" + std::to_string(wall.size()) + "]" + wall + "\r\n[GT]\r\n" +
                       "[TG]\r\n[FNM][" + std::to_string(list.size()) + "]" + list + "\r\n[GT]\r\n" +
                       "[TG]\r\n[FNM][18]?TALVORWQDIR?x.bmp\r\n[GT]\r\n");
  const std::string out = Path("out/");
  ASSERT_EQ(RUCopyRAVFileParts(mesh.c_str(), out.c_str()), 1);

  Builder copied;
  ASSERT_EQ(copied.VBLoadFrom3DFile(mesh.c_str()), 1);
  CRAVBaseTriangle* t = nullptr;
  std::vector<std::string> sources;
  for (int r = copied.VBGetFirstTriangle(&t); r; r = copied.VBGetNextTriangle(&t)) sources.push_back(Source(t));
  EXPECT_EQ(sources, (std::vector<std::string>{out + "wall.bmp", out + "run.anb", "?TALVORWQDIR?x.bmp"}));
  EXPECT_EQ(Read(out + "wall.bmp"), "W");
  EXPECT_EQ(Read(out + "f2.bmp"), "2");
  EXPECT_EQ(Read(out + "run.anb"), "# frames\r\n" + out + "f1.bmp|0\r\n" + out + "f2.bmp|1\r\n");
  EXPECT_EQ(Read(list), listBefore);  // the list in its own folder stays as it was

  // A face whose file is missing fails the job; its source is kept, the others are stored.
  const std::string broken = Write("out/b.rav", "[TG]\r\n[FNM][11]C:\\gone.bmp\r\n[GT]\r\n[TG]\r\n[FNM][" +
                                                    std::to_string(wall.size()) + "]" + wall + "\r\n[GT]\r\n");
  EXPECT_EQ(RUCopyRAVFileParts(broken.c_str(), out.c_str()), 0);
  Builder half;
  ASSERT_EQ(half.VBLoadFrom3DFile(broken.c_str()), 1);
  EXPECT_EQ(Source(First(half)), "C:\\gone.bmp");
  EXPECT_EQ(RUCopyRAVFileParts(Path("out/wall.txt").c_str(), out.c_str()), 1);  // no mesh
}

}  // namespace
