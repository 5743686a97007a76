// Paths stored relative to a world's folder are expanded in memory: the files of a world are
// never rewritten, and the tokens inside a shape stand for the world's folder wherever the shape
// lies in it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include "corekit/pathtokens.h"
#include "corekit/statementrow.h"
#include "corekit/statementtable.h"
#include "corekit/vgen.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "recordkit/itemprop.h"
#include "support/enginehome.h"
#include "support/glsession.h"
#include "worldhost/display.h"
#include "worldhost/item.h"

namespace {

namespace fs = std::filesystem;

std::map<fs::path, std::string> Contents(const fs::path& folder) {
  std::map<fs::path, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) out[entry.path()] = whtest::ReadFile(entry.path());
  return out;
}

void MakeReadOnly(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    fs::permissions(entry.path(), fs::perms::owner_write | fs::perms::group_write |
                                      fs::perms::others_write,
                    fs::perm_options::remove);
  fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

// A square outline 4 high, extruded, every surface showing the texture path as written.
void WriteShape(const fs::path& file, const std::string& texture) {
  CRVGen shape;
  shape.RVInitialise();
  for (auto [x, y] : {std::pair{0, -2}, {2, -2}, {2, 2}, {0, 2}}) {
    const D3DVECTOR p{float(x), float(y), 0};
    shape.RVAddSeedVertex(&p);
  }
  const D3DVECTOR none{0, 0, 0};
  shape.RVAddInstruction(RVI_EXTRUDE, &none, 2.0f);
  shape.RVSetWrapSurfaceTexture(texture.c_str());
  shape.RVSetFrontPlaneTexture(texture.c_str());
  shape.RVSetBackPlaneTexture(texture.c_str());
  fs::create_directories(file.parent_path());
  ASSERT_EQ(shape.RVSave(file.c_str()), 1);
}

TEST(PathTokens, AShapeInASubfolderOfAReadOnlyWorldShowsItsTokenTexture) {
  const fs::path world = whtest::FreshFolder("readonly-world") / "garden";
  whtest::WriteFile(world / "garden.rwq", "[WORLD]\r\n[NAM]Garden[/NAM]\r\n[/WORLD]\r\n");
  whtest::WriteFile(world / "pics" / "red.bmp", whtest::SolidBmp(whtest::kRed));
  // Stored as a normalised world stores them: the token stands for the world's folder, in the
  // shapes and in the texture list one of them names.
  WriteShape(world / "shapes" / "box.rsf", "?TALVORWQDIR?pics\\red.bmp");
  WriteShape(world / "shapes" / "listed.rsf", "?TALVORWQDIR?lists\\red.anb");
  whtest::WriteFile(world / "lists" / "red.anb", "?TALVORWQDIR?pics\\red.bmp|1\r\n");
  const auto before = Contents(world);
  MakeReadOnly(world);

  whtest::GlSession gl;
  ASSERT_TRUE(gl.Open());
  CRDisplay display;
  display.RDInitialise();
  display.RDSetRWQFile((world / "garden.rwq").c_str());
  WHState().display = &display;
  struct Shape {
    const char* file;
    float x;
  } shapes[] = {{"?TALVORWQDIR?shapes\\box.rsf", 0.0f}, {"?TALVORWQDIR?shapes/listed.rsf", 3.0f}};
  std::vector<std::unique_ptr<CRItem>> items;
  for (const Shape& s : shapes) {
    CItemProp record;
    record.IPInitialise();
    std::strcpy(record.title, "box");
    std::strcpy(record.shapeFile, s.file);
    std::strcpy(record.textureFile, "/nowhere/none.bmp");  // an icon of its own: none is looked for
    record.scale = 4.0f;
    record.position = {s.x, 0.0f, 8.0f};
    auto& item = items.emplace_back(std::make_unique<CRItem>());
    item->ITInitialise(gl.RootFrame());
    ASSERT_EQ(item->ITCreateParts(), 1);
    ASSERT_EQ(item->ITSetFromRecord(&record), 1);
    EXPECT_EQ(item->kind, IT_KIND_SHAPE);
    char tokenFolder[RU_MAX_PATH + 1];
    RUGetTokenFolder(tokenFolder, item->currentShape);
    EXPECT_EQ(fs::path(tokenFolder), world / "");
    ASSERT_EQ(item->ITBuildFrame(), 1) << item->currentShape;
  }
  WHState().display = nullptr;

  ASSERT_TRUE(gl.Render());
  // Each shape is drawn mirrored in x, from its position to 2 less.
  EXPECT_EQ(gl.At({-1.0f, 0.0f, 8.0f}), whtest::kRed);
  EXPECT_EQ(gl.At({2.0f, 0.0f, 8.0f}), whtest::kRed);

  EXPECT_EQ(Contents(world), before);
  for (auto& item : items) item->ITRemoveFrame(gl.RootFrame());
}

TEST(PathTokens, StatementRowsExpandInMemoryAgainstTheWorldsFolder) {
  const fs::path world = whtest::FreshFolder("statement-world") / "garden";
  whtest::WriteFile(world / "garden.rwq", "[WORLD]\r\n[/WORLD]\r\n");
  const std::string rows = "ON select PLAY ?TALVORWQDIR?sounds\\ding.wav\r\n";
  whtest::WriteFile(world / "rows" / "lamp.rvc", rows);
  MakeReadOnly(world);

  CRItem item;
  item.ITInitialise(-1);
  ASSERT_EQ(item.ITCreateParts(), 1);
  std::strcpy(item.statementFile, "?TALVORWQDIR?rows/lamp.rvc");
  item.ITExpandPathTokensFor((world / "garden.rwq").c_str());
  ASSERT_EQ(item.ITLoadStatements(item.statementFile), 1);
  CRActionRow* row = nullptr;
  ASSERT_EQ(item.statements->DESelectFirstActionRow(&row), 1);
  char text[RU_MAX_PATH + 1] = "";
  row->ARGetTextData(text);
  EXPECT_EQ(std::string(text), world.string() + "/sounds/ding.wav");
  EXPECT_EQ(whtest::ReadFile(world / "rows" / "lamp.rvc"), rows);
}

// An item's paths come out as clean paths; its command line only in its program, the arguments
// as the world stores them.
TEST(PathTokens, AnItemsCommandLineKeepsItsArguments) {
  RUSetNormalisationVariables("/usr", "/usr/bin", "/opt", "/home/u/.local/share/talvo3d/");
  CRItem item;
  item.ITInitialise(-1);
  std::strcpy(item.target, "?TALVORWQDIR?docs\\notes.txt");
  std::strcpy(item.command, "?WINDOWSSYSDIR?\\grep -e a\\.b f");
  item.ITExpandPathTokensFor("/srv/garden/garden.rwq");
  EXPECT_STREQ(item.target, "/srv/garden/docs/notes.txt");
  EXPECT_STREQ(item.command, "/usr/bin/grep -e a\\.b f");
  RSSetNormalisationVariables();  // this machine's folders again
}

}  // namespace
