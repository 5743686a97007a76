// Shape files: writing, reading, bringing old files up to date, broken files, path tokens.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "corekit/pathtokens.h"
#include "vgen_fixture.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Spit(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

// Seed blocks of a triangle, LF line ends.
const char kTriangleSeed[] =
    "[SED]\n[SEX][8]0.000000\n[SEY][8]0.000000\n[SEZ][8]0.000000\n[DES]\n"
    "[SED]\n[SEX][8]1.000000\n[SEY][8]0.000000\n[SEZ][8]0.000000\n[DES]\n"
    "[SED]\n[SEX][8]0.000000\n[SEY][8]1.000000\n[SEZ][8]0.000000\n[DES]\n";

class ShapeFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = systest::MakeScratchFolder("talvo_rsf");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir, fs::perms::all, fs::perm_options::add, ec);
    fs::remove_all(dir, ec);
  }
  std::string Path(const char* name) const { return (dir / name).string(); }
  // The files in the folder: no temporary file may be left behind.
  size_t FileCount() const {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
  }

  fs::path dir;
};

// A shape that uses every field of the file.
void Fill(Shape& s) {
  for (const auto& [x, y] : kLShape) s.Add(x, y, 0.25f);
  s.Instruct(RVI_EXTRUDE, 2.5f);
  s.Instruct(RVI_ROTATE, 0.5f, {0, 1, 0});
  s->RVSetNormalDirection(1);
  s->RVSetDeltaTranslation(12.5f);
  s->RVSetDeltaRotation(0.25f);
  s->RVSetFrontPlaneTexture("?TALVORWQDIR?front.bmp");
  s->RVSetWrapSurfaceTexture("C:\\pics\\wrap.anb");
  s->RVSetFrontTiling(2);
  s->RVSetFrontTilingVertical(5);
  s->RVSetWrapTilingVertical(3);
  s->RVSetBackIconIndex("7");
  s->back->CTSetIsTransparency(1);
  s->back->CTSetTransparencyColor(0xFFFFFFF0u);  // written as a negative number
  s->wrap->CTSetSampledAnimDirection(-1.5f);
  s->front->CTSetStreamChannelID(4);
}

}  // namespace

TEST_F(ShapeFile, WrittenReadAndWrittenAgainUnchanged) {
  Shape s;
  Fill(s);
  ASSERT_EQ(s->RVSave(Path("a.rsf").c_str()), 1);
  const std::string a = Slurp(dir / "a.rsf");
  EXPECT_EQ(a.rfind("[VGEN]\r\n[NRM][1]1\r\n[DTA][9]12.500000\r\n", 0), 0u);
  EXPECT_NE(a.find("\r\n[BVR][3]480\r\n"), std::string::npos);
  EXPECT_NE(a.find("\r\n[CLC][3]-16\r\n"), std::string::npos);
  EXPECT_NE(a.find("\r\n[BPT][0]\r\n"), std::string::npos);
  EXPECT_EQ(a.substr(a.size() - 8), "[NEGV]\r\n");
  EXPECT_EQ(a.find('\n', 0), a.find("\r\n", 0) + 1);

  Shape r;
  ASSERT_EQ(r->RVRestore(Path("a.rsf").c_str()), 1);
  EXPECT_EQ(Slurp(dir / "a.rsf"), a);  // a current file is not written back
  ASSERT_EQ(r->RVSave(Path("b.rsf").c_str()), 1);
  EXPECT_EQ(Slurp(dir / "b.rsf"), a);
  EXPECT_EQ(FileCount(), 2u);

  int n = 0;
  r->RVGetFrontTilingVertical(&n);
  EXPECT_EQ(n, 5);  // the vertical tilings of a new shape survive its first reading
  uint32_t colour = 0;
  r->back->CTGetTransparencyColor(&colour);
  EXPECT_EQ(colour, 0xFFFFFFF0u);
  r->RVGetVersion(&n);
  EXPECT_EQ(n, 480);
  // A read shape has its seed footprint, but no tessellation or generated planes yet.
  D3DRMBOX* box = nullptr;
  EXPECT_EQ(r->RVGetSeedFaceBox(&box), 1);
  EXPECT_EQ(r->tessellation, nullptr);
  EXPECT_EQ(r->genPlanes, nullptr);

  // Read with LF line ends alone: the same shape.
  std::string lf = a;
  for (size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
  Spit(dir / "lf.rsf", lf);
  Shape l;
  ASSERT_EQ(l->RVRestore(Path("lf.rsf").c_str()), 1);
  ASSERT_EQ(l->RVSave(Path("c.rsf").c_str()), 1);
  EXPECT_EQ(Slurp(dir / "c.rsf"), a);
}

TEST_F(ShapeFile, OldVersionsAreBroughtUpToDateInMemoryAndWrittenOnlyBySaving) {
  const struct {
    const char* version;  // the [BVR] line, or none
    bool old;
  } cases[] = {{"", true},
               {"[BVR][3]384\n", true},
               {"[BVR][3]424\n", true},
               {"[BVR][3]425\n", false},
               {"[BVR][3]480\n", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string text = std::string(c.version) + "[STI][1]4\n[FTL][1]9\n" + kTriangleSeed;
    Spit(dir / "old.rsf", text);
    // Reading, with or without expanding the paths, never writes the user's file.
    for (const auto read : {&CRVGen::RVRestore, &CRVGen::RVRestoreDeRelativise}) {
      Shape s;
      ASSERT_EQ((s.v.*read)(Path("old.rsf").c_str()), 1);
      int down = 0, version = 0;
      s->RVGetWrapTilingVertical(&down);
      s->RVGetVersion(&version);
      EXPECT_EQ(down, c.old ? 4 : 9);
      EXPECT_EQ(version, 480);
      EXPECT_EQ(Slurp(dir / "old.rsf"), text);
    }
    EXPECT_EQ(FileCount(), 1u);
    // Saving writes the current form, which reads back the same.
    Shape s;
    ASSERT_EQ(s->RVRestore(Path("old.rsf").c_str()), 1);
    ASSERT_EQ(s->RVSave(Path("old.rsf").c_str()), 1);
    const std::string now = Slurp(dir / "old.rsf");
    EXPECT_NE(now.find("[BVR][3]480\r\n"), std::string::npos);
    EXPECT_NE(now.find(c.old ? "[FTL][1]4\r\n" : "[FTL][1]9\r\n"), std::string::npos);
    Shape again;
    ASSERT_EQ(again->RVRestore(Path("old.rsf").c_str()), 1);
    int down = 0;
    again->RVGetWrapTilingVertical(&down);
    EXPECT_EQ(down, c.old ? 4 : 9);
  }
}

TEST_F(ShapeFile, BrokenAndOddFiles) {
  const struct {
    const char* name;
    std::string text;
    int result;
    int vertices;
  } cases[] = {
      {"no seed", "[VGEN]\n[NRM][1]0\n[NEGV]\n", 0, 0},
      {"code in a seed block", std::string("[SED]\n[CMD][1]3\n[DES]\n") + kTriangleSeed, 0, 4},
      {"unknown lines are ignored", std::string("junk\n[XYZ][1]1\n\n") + kTriangleSeed, 1, 3},
      {"no frame lines, lines after the end", std::string("[NEGV]\n") + kTriangleSeed, 1, 3},
      {"top-level close ends the reading",
       std::string(kTriangleSeed) + "[DES]\n[SED]\n[CMD][1]3\n[DES]\n", 1, 3},
      {"one vertex has no footprint", "[SED]\n[SEX][1]1\n[DES]\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Spit(dir / "x.rsf", c.text);
    Shape s;
    EXPECT_EQ(s->RVRestore(Path("x.rsf").c_str()), c.result);
    int n = 0;
    s->RVGetNumVertices(&n);
    EXPECT_EQ(n, c.vertices);
  }

  // A file that cannot be read leaves an emptied shape with its defaults.
  Shape s(kUnitSquare);
  s->RVSetVersion(480);
  EXPECT_EQ(s->RVRestore(Path("missing.rsf").c_str()), 0);
  EXPECT_EQ(s->RVRestore(""), 0);
  int version = 0;
  s->RVGetVersion(&version);
  EXPECT_EQ(version, 384);
  EXPECT_EQ(s->seedPlane, nullptr);
}

TEST_F(ShapeFile, FieldValues) {
  Spit(dir / "v.rsf", std::string("[BVR][3]480\n[SAD][3]abc\n[SAW][4]2.5x\n[FPT][0]\n[ALC][2]-1\n"
                                  "[FIC][3]abc\n[NRM][3]xyz\n") +
                          kTriangleSeed +
                          "[INS]\n[IVX][1]1\n[SNI]\n[INS]\n[CMD][1]5\n[IMG][3]0.5\n[SNI]\n");
  Shape s;
  s->RVSetFrontPlaneTexture("stale.bmp");
  ASSERT_EQ(s->RVRestore(Path("v.rsf").c_str()), 1);
  float f = -1;
  s->front->CTGetSampledAnimDirection(&f);
  EXPECT_FLOAT_EQ(f, 0.0f);
  s->front->CTGetSampledAnimWidth(&f);
  EXPECT_FLOAT_EQ(f, 2.5f);
  char text[RU_MAX_PATH + 1];
  EXPECT_EQ(s->RVGetFrontPlaneTexture(text), 0);
  uint32_t colour = 0;
  s->front->CTGetTransparencyColor(&colour);
  EXPECT_EQ(colour, 0xFFFFFFFFu);
  EXPECT_EQ(s->RVGetFrontIconIndex(text), 1);
  EXPECT_STREQ(text, "abc");
  int n = -1;
  EXPECT_EQ(s->RVGetNormalDirection(&n), 1);
  EXPECT_EQ(n, 0);

  // Missing values take the block's starting ones: code -1 (a copy) and magnitude 1.
  int code = 0;
  D3DVECTOR v;
  float m = 0;
  ASSERT_EQ(s->RVGetFirstInstruction(&code, &v, &m), 1);
  EXPECT_EQ(code, -1);
  EXPECT_FLOAT_EQ(m, 1.0f);
  ExpectVec(v, {1, 0, 0});
  ASSERT_EQ(s->RVGetNextInstruction(&code, &v, &m), 1);
  EXPECT_EQ(code, 5);
  EXPECT_FLOAT_EQ(m, 0.5f);
  ExpectVec(v, {0, 0, 0});
}

TEST_F(ShapeFile, SavingReplacesTheFileWhole) {
  Shape s(kUnitSquare);
  EXPECT_EQ(s->RVSave(""), 0);
  EXPECT_EQ(s->RVSave(Path("no/such/folder/a.rsf").c_str()), 0);
  EXPECT_EQ(FileCount(), 0u);

  Spit(dir / "a.rsf", "old");
  chmod(Path("a.rsf").c_str(), 0640);
  ASSERT_EQ(s->RVSave(Path("a.rsf").c_str()), 1);
  EXPECT_NE(Slurp(dir / "a.rsf"), "old");
  EXPECT_EQ(fs::status(dir / "a.rsf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FileCount(), 1u);

  // A read-only file stays as it is.
  Spit(dir / "ro.rsf", "kept");
  chmod(Path("ro.rsf").c_str(), 0444);
  if (access(Path("ro.rsf").c_str(), W_OK) != 0) {  // root may write anyway
    EXPECT_EQ(s->RVSave(Path("ro.rsf").c_str()), 0);
    EXPECT_EQ(Slurp(dir / "ro.rsf"), "kept");
  }
  // A stored path with backslashes and another case names the same file.
  ASSERT_EQ(s->RVSave((dir.string() + "\\A.RSF").c_str()), 1);
  EXPECT_EQ(FileCount(), 2u);
}

TEST_F(ShapeFile, TexturePathTokens) {
  // Expanded against the shape file's folder; the file keeps its tokens.
  const std::string stored = std::string("[FPT][22]?TALVORWQDIR?front.bmp\n[BPT][10]/abs/b.bmp\n"
                                          "[FST][22]?TALVORWQDIR?sub\\w.bmp\n") +
                              kTriangleSeed;
  Spit(dir / "t.rsf", stored);
  Shape s;
  ASSERT_EQ(s->RVRestoreDeRelativise(Path("t.rsf").c_str()), 1);
  char text[RU_MAX_PATH + 1];
  s->RVGetFrontPlaneTexture(text);
  EXPECT_EQ(std::string(text), dir.string() + "/front.bmp");
  s->RVGetBackPlaneTexture(text);
  EXPECT_STREQ(text, "/abs/b.bmp");
  s->RVGetWrapSurfaceTexture(text);
  EXPECT_EQ(std::string(text), dir.string() + "/sub/w.bmp");
  EXPECT_EQ(Slurp(dir / "t.rsf"), stored) << "reading never writes";
  EXPECT_EQ(RUIsRSFFileNormalised(Path("t.rsf").c_str()), 1);

  // Tokenising: the world-folder token in place of the folder of each picture that exists; a
  // missing picture keeps the path it was stored with.
  fs::create_directories(dir / "pics");
  Spit(dir / "pics" / "front.bmp", "BM");
  Shape a;
  for (const auto& [x, y] : kUnitSquare) a.Add(x, y);
  a->RVSetFrontPlaneTexture(Path("pics/front.bmp").c_str());
  a->RVSetBackPlaneTexture(Path("pics/gone.bmp").c_str());
  a->RVSetWrapSurfaceTexture("?TALVORWQDIR?w.bmp");
  ASSERT_EQ(a->RVSave(Path("n.rsf").c_str()), 1);
  EXPECT_EQ(RUConvertRSFToRelative(Path("n.rsf").c_str()), 1);
  Shape b;
  ASSERT_EQ(b->RVRestore(Path("n.rsf").c_str()), 1);
  b->RVGetFrontPlaneTexture(text);
  EXPECT_STREQ(text, "?TALVORWQDIR?front.bmp");
  b->RVGetBackPlaneTexture(text);
  EXPECT_EQ(std::string(text), Path("pics/gone.bmp"));
  b->RVGetWrapSurfaceTexture(text);
  EXPECT_STREQ(text, "?TALVORWQDIR?w.bmp");
  const std::string once = Slurp(dir / "n.rsf");
  EXPECT_EQ(RUConvertRSFToRelative(Path("n.rsf").c_str()), 1);  // already tokenised: the same
  EXPECT_EQ(Slurp(dir / "n.rsf"), once);

  // Files that are no shape files, or cannot be read.
  Spit(dir / "pic.bmp", "BM");
  EXPECT_EQ(RUConvertRSFToRelative(Path("pic.bmp").c_str()), 1);
  EXPECT_EQ(Slurp(dir / "pic.bmp"), "BM");
  EXPECT_EQ(RUConvertRSFToRelative("?TALVORWQDIR?x.rsf"), 1);
  EXPECT_EQ(RUConvertRSFToRelative(Path("gone.rsf").c_str()), 0);
  EXPECT_EQ(RUCopyRSFFileParts(Path("pic.bmp").c_str(), Path("").c_str()), 1);
  EXPECT_EQ(RUCopyRSFFileParts(Path("gone.rsf").c_str(), Path("").c_str()), 0);
  EXPECT_EQ(RUIsRSFFileNormalised(Path("gone.rsf").c_str()), 0);

  // A shape without textures is not normalised, and has nothing to copy.
  Shape plain(kUnitSquare);
  ASSERT_EQ(plain->RVSave(Path("plain.rsf").c_str()), 1);
  EXPECT_EQ(RUIsRSFFileNormalised(Path("plain.rsf").c_str()), 0);
  EXPECT_EQ(RUCopyRSFFileParts(Path("plain.rsf").c_str(), (dir.string() + "/").c_str()), 1);
}

// A world saved into another folder names its shapes by their full paths; the token inside such a
// shape still stands for the shape's own folder, where its texture lies. A shape in the world's
// folder (or below it) takes the world's folder.
TEST_F(ShapeFile, TheTokenInsideAShapeNamedFromAnotherFolderStandsForTheShapesFolder) {
  fs::create_directories(dir / "world" / "shapes");
  fs::create_directories(dir / "saved");
  const struct {
    const char* shape;
    const char* worldFolder;
    const char* texture;  // where the front texture is looked for
  } cases[] = {
      {"world/a.rsf", "saved/", "world/front.bmp"},
      {"world/b.rsf", "world/", "world/front.bmp"},
      {"world/shapes/c.rsf", "world/", "world/front.bmp"},
  };
  for (const auto& c : cases) {
    Shape s(kUnitSquare);
    s->RVSetFrontPlaneTexture("?TALVORWQDIR?front.bmp");
    ASSERT_EQ(s->RVSave(Path(c.shape).c_str()), 1);
    const std::string folder = Path(c.worldFolder);
    RUDeRelativiseRSF(folder.c_str(), Path(c.shape).c_str());
    Shape read;
    ASSERT_EQ(read->RVRestoreDeRelativise(Path(c.shape).c_str()), 1);
    char text[RU_MAX_PATH + 1];
    read->RVGetFrontPlaneTexture(text);
    EXPECT_EQ(fs::path(text).lexically_normal(), fs::path(Path(c.texture)).lexically_normal()) << c.shape;
    RUForgetTokenFolder(Path(c.shape).c_str());
  }
}

TEST_F(ShapeFile, CopyPartsBringsTheTextureAndExpandingKeepsTheWorldsFile) {
  // The shape lies in the target already; its front texture is a picture in another folder.
  fs::create_directories(dir / "pics");
  fs::create_directories(dir / "out");
  Spit(dir / "pics" / "front.bmp", "BM-front");
  Shape s(kUnitSquare);
  s->RVSetFrontPlaneTexture(Path("pics/front.bmp").c_str());
  ASSERT_EQ(s->RVSave(Path("out/s.rsf").c_str()), 1);
  const std::string out = Path("out") + "/";
  ASSERT_EQ(RUCopyRSFFileParts(Path("out/s.rsf").c_str(), out.c_str()), 1);
  EXPECT_EQ(Slurp(dir / "out" / "front.bmp"), "BM-front");
  Shape copied;
  ASSERT_EQ(copied->RVRestore(Path("out/s.rsf").c_str()), 1);
  char text[RU_MAX_PATH + 1];
  copied->RVGetFrontPlaneTexture(text);
  EXPECT_EQ(std::string(text), out + "front.bmp");

  // Tokenised, then expanded: the world's own file keeps its tokens.
  ASSERT_EQ(RUConvertRSFToRelative(Path("out/s.rsf").c_str()), 1);
  const std::string tokenised = Slurp(dir / "out" / "s.rsf");
  EXPECT_NE(tokenised.find("?TALVORWQDIR?front.bmp"), std::string::npos);
  EXPECT_EQ(RUDeRelativiseRSF(out.c_str(), Path("out/s.rsf").c_str()), 1);
  EXPECT_EQ(Slurp(dir / "out" / "s.rsf"), tokenised);
  EXPECT_EQ(RUDeRelativiseRSF(out.c_str(), Path("plain.rsf").c_str()), 0);  // cannot be read
  EXPECT_EQ(RUDeRelativiseRSF(out.c_str(), Path("out/front.bmp").c_str()), 1);  // no shape

  // Without a menu base nothing is re-mapped.
  char path[RU_MAX_PATH + 1];
  std::snprintf(path, sizeof path, "%s", Path("out/s.rsf").c_str());
  EXPECT_EQ(RUReMapDeRelativiseRSF(path), 0);
  EXPECT_EQ(std::string(path), Path("out/s.rsf"));
}
