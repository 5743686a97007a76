// formsmith against a fake engine on a real channel: the extruded path on a stencil made by the
// core library, the converter path through import3ds_rpc.dll, paths switched on the way, and
// Cancel or an unusable request leaving the request file alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "common/iconextra.h"
#include "corekit/ravbuilder.h"
#include "corekit/vgen.h"
#include "envkit/installdirs.h"
#include "requestfixture.h"
#include "formsmith.h"
#include "pages.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "rpccommon/converterloader.h"
#include "shapenames.h"
#include "sizelimit.h"

using namespace platform::ui;
using namespace testsupport;

namespace {

// Only the converter test reads this model, and it skips itself when the file is absent, so the
// other tests don't depend on it.
const std::string kModel = "/usr/share/assimp/models/3DS/RotatingCube.3DS";

// Template ids of the pages, and what is found only on each.
constexpr int kStencilButton = 1001, kFileEdit = 1002, kWrapEdit = 1009, kFrontEdit = 1007, kBackEdit = 1020,
              kTurnEdit = 1026, kPluginsButton = 1027;

// Each row holds one path and what the three naming functions make of it. An empty string means
// there is no such name: a path without an ending has neither a .rav name nor a converter.
TEST(ShapeNames, EndingsActOnTheFileNameWithoutCase) {
  struct Case {
    const char* path;
    const char* newShape;
    const char* rav;
    const char* converter;
  } cases[] = {
      {"/m/cube", "/m/cube.rsf", "", ""},
      {"/home/u/.local/cube", "/home/u/.local/cube.rsf", "", ""},
      {"/home/u/.local/cube.3DS", "/home/u/.local/cube.3DS", "/home/u/.local/cube.rav", "import3ds_rpc.dll"},
      {"C:\\m.x\\ship.X", "C:\\m.x\\ship.X", "C:\\m.x\\ship.rav", "importx_rpc.dll"},
      {"/m/old.RAV", "/m/old.RAV", "/m/old.rav", "meshtrim_rpc.dll"},
      {"/m/a.b.rsf", "/m/a.b.rsf", "/m/a.b.rav", ""},
      {"/m/odd.obj", "/m/odd.obj", "/m/odd.rav", ""},
  };
  for (const Case& c : cases) {
    // A dot in a folder name is no ending: "/home/u/.local/cube" becomes
    // "/home/u/.local/cube.rsf". A name that has an ending already, even an unknown one such as
    // ".obj", comes back unchanged.
    EXPECT_EQ(formsmith::NewShapeName(c.path), c.newShape) << c.path;
    // Only the last ending is replaced, so "/m/a.b.rsf" gives "/m/a.b.rav". The new ending is in
    // lower case, which turns "/m/old.RAV" into "/m/old.rav".
    EXPECT_EQ(formsmith::RavNameFor(c.path), c.rav) << c.path;
    EXPECT_EQ(formsmith::ConverterFor(c.path), c.converter) << c.path;
  }
  EXPECT_TRUE(formsmith::HasEnding("/m/A.RSF", ".rsf"));
  // Here ".rsf" is the name of a folder and the file is "cube", so the ending must not match.
  EXPECT_FALSE(formsmith::HasEnding("/m/.rsf/cube", ".rsf"));
}

// The tests share one order: post a request, queue the scripts that act as the user, call Run,
// then compare the engine's answer, the files on disk and what the seams recorded. The scripts
// must be queued before Run, because they drive the windows it opens.
class FormsmithTest : public RequestFixture {
 protected:
  void SetUp() override {
    UseSettingsIn(folder);
    Start("Rt0007.tmp");
  }

  // Expectations inside a script are checked only if that script runs, so a script left over must
  // not go unnoticed.
  void TearDown() override { ExpectScriptsSpent(); }

  // Posts an item that names the given shape; an empty string stands for an item without one. The
  // scale of 2.5 is there to show later that fields the wizard does not edit survive.
  void Post(const std::string& shape) {
    CItemProp item;
    item.IPInitialise();
    std::strcpy(item.title, "Shape");
    // The copy is bounded by the field and always terminated; a path longer than the field would
    // arrive cut short.
    std::snprintf(item.shapeFile, sizeof item.shapeFile, "%s", shape.c_str());
    item.scale = 2.5f;
    RequestFixture::Post(item, "GLYPHSMITH");
  }

  // A square stencil of the core library's, with the wrap and front textures given (none unless
  // told).
  std::string Stencil(const std::string& name, const char* wrap = "", const char* front = "") {
    CRVGen shape;
    shape.RVInitialise();
    // Four corners of a square with sides of length 2 around the origin, in order along its edge.
    // Only the first names std::pair; the others take their type from it.
    for (auto [x, y] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
      D3DVECTOR p{x, y, 0};
      shape.RVAddSeedVertex(&p);
    }
    shape.RVSetWrapSurfaceTexture(wrap);
    shape.RVSetFrontPlaneTexture(front);
    const std::string path = folder / name;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns a string.
    EXPECT_EQ(shape.RVSave(path.c_str()), 1);
    return path;
  }

  // The install's bin with a stencil editor in it; false when the install folder was fixed
  // earlier in this process.
  bool InstallWithStencilEditor() {
    // Must come before anything else in the process fixes the install folder. A refusal makes the
    // calling test skip, not fail.
    if (!RSSetTALVOHome((folder.Path() + "/").c_str())) return false;
    mkdir((folder / "bin").c_str(), 0700);
    WriteAll(folder / "bin/outlinepad", "#!/bin/sh\n");
    char bin[RU_MAX_PATH + 1] = "";
    // rfind with position 0 is a prefix test: the bin folder reported must lie inside this test's
    // folder, or the wizard would look for the editor elsewhere.
    return RSGetBinDir(bin) && std::string(bin).rfind(folder.Path(), 0) == 0;
  }
};

TEST_F(FormsmithTest, ExtrudedPathEditsTheStencilAndStoresTheTurnInRadians) {
  if (!InstallWithStencilEditor()) GTEST_SKIP() << "the install folder was read before this test";
  // The space in the name is deliberate: the check of the launcher's arguments below then shows
  // that the path reaches the editor as one argument.
  const std::string rsf = Stencil("my shape.rsf");
  Post(rsf);
  runs.Then([&](Driver& d) {
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.Text(kFileEdit), rsf);
    d.Click(ID_WIZNEXT);
    // A failed ASSERT in a script leaves only the lambda; the test body goes on after Run.
    ASSERT_TRUE(d.Click(kStencilButton));
    d.Click(ID_WIZNEXT);
    ASSERT_TRUE(d.Find(kWrapEdit)) << "the stencil loads";
    d.Type(kWrapEdit, "/t/wrap.bmp");
    d.Click(ID_WIZNEXT);
    d.Type(kFrontEdit, "/t/front.bmp");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.Text(kTurnEdit), "20");
    // 46 and 45 lie on either side of the largest turn accepted, so the pair pins the limit
    // itself.
    d.Type(kTurnEdit, "46");
    d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Find(kTurnEdit)) << "46 degrees is refused";
    d.Type(kTurnEdit, "45");
    d.Click(ID_WIZNEXT);
    EXPECT_FALSE(d.Find(kTurnEdit));
    d.Click(ID_WIZFINISH);
  });
  formsmith::Run({request});
  // An ASSERT, since the item read back below is the wizard's result only if it finished.
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  EXPECT_STREQ(Answer().shapeFile, rsf.c_str());
  EXPECT_FLOAT_EQ(Answer().scale, 2.5f) << "other fields pass through";

  ASSERT_EQ(seams.launcher.started.size(), 1u);
  EXPECT_EQ(seams.launcher.started[0].program, folder / "bin/outlinepad");
  EXPECT_EQ(seams.launcher.started[0].args, std::vector<std::string>{rsf});
  EXPECT_EQ(seams.launcher.started[0].folder, folder / "bin/");

  CRVGen saved;
  saved.RVInitialise();
  // A fresh object reads the file back, so the checks below see what was saved and not what the
  // wizard held in memory.
  ASSERT_EQ(saved.RVRestore(rsf.c_str()), 1);
  float radians = 0;
  saved.RVGetDeltaRotation(&radians);
  // The page takes degrees and the file holds radians: 45 / 57.2958 is about 0.7854, a quarter of
  // pi.
  EXPECT_NEAR(radians, 45 / 57.29577951308232, 1e-6);
  char text[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(saved.RVGetWrapSurfaceTexture(text));
  EXPECT_STREQ(text, "/t/wrap.bmp");
  // The buffer still holds the wrap texture here, so the result has to be checked before the text
  // is compared.
  ASSERT_TRUE(saved.RVGetFrontPlaneTexture(text));
  EXPECT_STREQ(text, "/t/front.bmp");
}

TEST_F(FormsmithTest, AMissingStencilEditorIsToldAndAnEmptyStencilIsRefused) {
  if (!InstallWithStencilEditor()) GTEST_SKIP() << "the install folder was read before this test";
  // Takes away the editor alone; the install folder stays valid, so the launch is what fails.
  std::remove((folder / "bin/outlinepad").c_str());
  const std::string rsf = folder / "new.rsf";
  Post("");
  runs.Then([&](Driver& d) {
    d.Click(ID_WIZNEXT);
    d.Type(kFileEdit, "");
    d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Find(kFileEdit)) << "a name is needed";
    // New File without an ending gets ".rsf" and leads to the stencil page.
    seams.files.Answer(folder / "new");
    d.Click(1003);
    EXPECT_EQ(d.Text(kFileEdit), rsf);
    d.Click(ID_WIZNEXT);
    d.Click(kStencilButton);
    d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Find(kStencilButton)) << "the new stencil has no vertices";
    d.Click(IDCANCEL);
  });
  formsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_TRUE(seams.launcher.started.empty());
  EXPECT_TRUE(Exists(rsf)) << "the stencil file is made for the editor";
  std::vector<std::string> titles;
  for (const auto& shown : seams.prompter.shown) titles.push_back(shown.title);
  // In order: Next with an empty name, the stencil button without an editor, and Next with a
  // stencil that has no vertices.
  EXPECT_EQ(titles, (std::vector<std::string>{"Missing Filename", "Launching Stencil Editor", "Valid Stencil Needed"}));
}

TEST_F(FormsmithTest, ConverterPathNamesTheRavMadeByTheThreeDSPlugin) {
  if (!std::filesystem::exists(kModel)) GTEST_SKIP() << kModel << " is not installed";
  const std::string source = folder / "cube.3ds";
  // The .rav is made beside its source, so the model is copied to keep the output out of the
  // system's folder.
  std::filesystem::copy_file(kModel, source);
  Post("");
  // Two scripts, one for each window. The first drives the wizard; its click on the plug-ins
  // button opens the converter dialog, which the second script works and closes before the first
  // goes on.
  runs.Then([&](Driver& d) {
        d.Click(ID_WIZNEXT);
        d.Type(kFileEdit, source);
        d.Click(ID_WIZNEXT);
        ASSERT_TRUE(d.Find(kPluginsButton));
        d.Click(ID_WIZNEXT);
        EXPECT_TRUE(d.Find(kPluginsButton)) << "no .rav yet";
        d.Click(1041);
        EXPECT_EQ(seams.launcher.opened, std::vector<std::string>{formsmith::kPluginPageAddress});
        d.Click(kPluginsButton);
        d.Click(ID_WIZNEXT);
        EXPECT_FALSE(d.Find(kPluginsButton));
        d.Click(ID_WIZBACK);
        EXPECT_TRUE(d.Find(kPluginsButton)) << "Back returns the way the user came";
        d.Click(ID_WIZNEXT);
        d.Click(ID_WIZFINISH);
      })
      .Then([&](Driver& d) {
        // The dialog comes filled in from the file name: the plug-in for ".3ds", the source, and a
        // destination with the ending changed to ".rav".
        EXPECT_EQ(d.Text(1032), CRConverterLoader::CLFolder() + "/import3ds_rpc.dll");
        EXPECT_EQ(d.Text(1029), source);
        EXPECT_EQ(d.Text(1028), folder / "cube.rav");
        EXPECT_FALSE(d.Text(1034).empty()) << "the plug-in's description";
        d.Click(1037);
        d.Click(IDOK);
      });
  formsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  EXPECT_EQ(Answer().shapeFile, folder / "cube.rav");
  CRAVBuilder mesh;
  mesh.VBInitialise();
  // Loading the mesh with the core library proves more than that a file exists; 1 means success.
  EXPECT_EQ(mesh.VBLoadFrom3DFile((folder / "cube.rav").c_str()), 1);
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].title, "RAV File Conversion") << "Next before the .rav was made";
}

TEST_F(FormsmithTest, SwitchingToAnExistingRavLeavesItUntouched) {
  const std::string rsf = Stencil("stencil.rsf");
  const std::string rav = folder / "mesh.rav";
  // This text is no mesh, so the .rav could not be made again by chance with the same content.
  WriteAll(rav, "converted earlier");
  WriteAll(folder / "notes.txt", "x");
  Post(rsf);
  runs.Then([&](Driver& d) {
    d.Click(ID_WIZNEXT);
    d.Click(ID_WIZNEXT);
    d.Click(ID_WIZNEXT);  // the stencil is loaded
    ASSERT_TRUE(d.Find(kWrapEdit));
    d.Click(ID_WIZBACK);
    EXPECT_TRUE(d.Find(kWrapEdit)) << "Back needs two textures";
    d.Type(kWrapEdit, "/t/wrap.bmp");
    d.Click(ID_WIZNEXT);
    d.Type(kFrontEdit, "/t/front.bmp");
    // Three steps back: from the front texture to the wrap page, then the stencil page, then the
    // file page.
    for (int page = 0; page < 3; ++page) d.Click(ID_WIZBACK);
    ASSERT_TRUE(d.Find(kFileEdit));
    d.Type(kFileEdit, rav);
    d.Click(ID_WIZNEXT);
    // The new ending switches the path: the file page now leads to the converter instead of the
    // stencil.
    ASSERT_TRUE(d.Find(kPluginsButton));
    d.Click(ID_WIZNEXT);
    d.Click(ID_WIZFINISH);
  });
  formsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  EXPECT_EQ(Answer().shapeFile, rav);
  EXPECT_EQ(ReadAll(rav), "converted earlier");
}

TEST_F(FormsmithTest, CancelAndUnusableRequestsLeaveTheFileAlone) {
  Post(Stencil("a.rsf"));
  // Taken after Post and before Run, so it holds exactly what the engine wrote.
  const std::string before = ReadAll(request);
  runs.Then([](Driver& d) {
    d.Click(ID_WIZNEXT);
    d.Type(kFileEdit, "/elsewhere/b.rsf");
    d.Click(IDCANCEL);
  });
  formsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), before);

  WriteAll(request, "[ROOM]\nnot an item\n");
  // The file was overwritten directly, so the request must be announced again. No script is queued
  // for this run, as no wizard is expected to open.
  ASSERT_TRUE(master.Post(request, "GLYPHSMITH"));
  formsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), "[ROOM]\nnot an item\n");
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
}

// The texture options of a surface: Cancel changes nothing, OK puts the tilings into the shape,
// which the texture page saves once two textures are set; Cancelling the wizard then keeps that save.
TEST_F(FormsmithTest, SmartOptionsGoIntoTheShapeAndItsSaveOnTheWay) {
  const std::string rsf = Stencil("smart.rsf");
  Post(rsf);
  // Each click on 1023 opens the options dialog once. The second script answers the first click
  // and cancels a tiling of 3; the third answers the second click and accepts 4.
  runs.Then([&](Driver& d) {
        for (int page = 0; page < 3; ++page) d.Click(ID_WIZNEXT);
        d.Type(kWrapEdit, "/t/wrap.bmp");
        d.Click(1023);
        d.Click(1023);
        d.Click(ID_WIZNEXT);
        d.Type(kFrontEdit, "/t/front.bmp");
        d.Click(ID_WIZNEXT);
        EXPECT_TRUE(d.Find(kTurnEdit));
        d.Click(IDCANCEL);
      })
      .Then([](Driver& d) {
        // The default box has to be cleared first, so that the tiling field takes text.
        d.Click(CIconExtra::kDefaultTilingLR);
        EXPECT_TRUE(d.Type(CIconExtra::kTilingLR, "3"));
        d.Click(IDCANCEL);
      })
      .Then([](Driver& d) {
        EXPECT_TRUE(d.Checked(CIconExtra::kDefaultTilingLR)) << "the tiling is still the default";
        d.Click(CIconExtra::kDefaultTilingLR);
        EXPECT_TRUE(d.Type(CIconExtra::kTilingLR, "4"));
        d.Click(IDOK);
      });
  formsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  CRVGen saved;
  saved.RVInitialise();
  ASSERT_EQ(saved.RVRestore(rsf.c_str()), 1);
  int across = 0;
  saved.RVGetWrapTiling(&across);
  // 4 is the accepted value; 3 would mean that the cancelled dialog had leaked into the shape.
  EXPECT_EQ(across, 4);
  char text[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(saved.RVGetWrapSurfaceTexture(text));
  EXPECT_STREQ(text, "/t/wrap.bmp");
}

// A world's shape names its textures with the world token: the pages show them as clean paths
// of their folder, and a texture left as shown is stored as it was, token and all.
TEST_F(FormsmithTest, TokenTexturesShowExpandedAndStayStoredAsTheyWere) {
  // One token is followed by a backslash and the other by the name itself; both must show as a
  // plain path with a single separator.
  const std::string rsf = Stencil("totem.rsf", "?TALVORWQDIR?\\totem.bmp", "?TALVORWQDIR?front.bmp");
  Post(rsf);
  runs.Then([&](Driver& d) {
    for (int page = 0; page < 3; ++page) d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.Text(kWrapEdit), folder / "totem.bmp");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.Text(kFrontEdit), folder / "front.bmp");
    // Only the back texture is edited, so the saved file shows an edited text and two untouched
    // ones side by side.
    d.Type(kBackEdit, "/t/back.bmp");
    d.Click(ID_WIZNEXT);
    EXPECT_TRUE(d.Find(kTurnEdit));
    d.Click(IDCANCEL);
  });
  formsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  CRVGen saved;
  saved.RVInitialise();
  ASSERT_EQ(saved.RVRestore(rsf.c_str()), 1);
  char text[RU_MAX_PATH + 1] = "";
  ASSERT_TRUE(saved.RVGetWrapSurfaceTexture(text));
  EXPECT_STREQ(text, "?TALVORWQDIR?\\totem.bmp");
  ASSERT_TRUE(saved.RVGetFrontPlaneTexture(text));
  EXPECT_STREQ(text, "?TALVORWQDIR?front.bmp");
  ASSERT_TRUE(saved.RVGetBackPlaneTexture(text));
  EXPECT_STREQ(text, "/t/back.bmp");
}

// Back from the wrap page keeps the texts in the shape and writes no file: a shape file of an
// earlier version keeps its bytes, version and all.
TEST_F(FormsmithTest, BackFromTheWrapPageLeavesTheShapeFileAsItWas) {
  // Both textures are given from the start, because Back from the wrap page is refused while they
  // are missing.
  const std::string rsf = Stencil("old.rsf", "/t/wrap.bmp", "/t/front.bmp");
  std::string text = ReadAll(rsf);
  // The search starts at the section's mark, so an earlier "480" is not taken for the version. If
  // the mark is missing, the search starts past the end and finds nothing, which the ASSERT
  // catches.
  const size_t version = text.find("480", text.find("[BVR]"));
  ASSERT_NE(version, std::string::npos);
  // replace changes text in place, so text holds the "400" bytes that the final comparison
  // expects.
  WriteAll(rsf, text.replace(version, 3, "400"));
  Post(rsf);
  runs.Then([&](Driver& d) {
    for (int page = 0; page < 3; ++page) d.Click(ID_WIZNEXT);
    ASSERT_TRUE(d.Find(kWrapEdit)) << "the stencil loads";
    d.Type(kWrapEdit, "/t/other.bmp");
    d.Click(ID_WIZBACK);
    EXPECT_FALSE(d.Find(kWrapEdit)) << "Back goes back";
    d.Click(IDCANCEL);
  });
  formsmith::Run({request});
  EXPECT_EQ(ReadAll(rsf), text);
}

// A shape saved past the file size limit, on the near-and-far page's Next or at Finish: the box
// names the file and why, the wizard stays on its page, the shape file keeps its bytes and no
// temporary stays in its folder; the engine hears a cancel.
TEST_F(FormsmithTest, ASavePastTheFileSizeLimitIsToldAndStaysOnThePage) {
  // A folder of its own, so that the listing at the end shows the shape and any leftover
  // temporary, but not the request file.
  std::filesystem::create_directory(folder / "world");
  const std::string rsf = Stencil("world/s.rsf", "/t/wrap.bmp", "/t/front.bmp");
  const std::string bytes = ReadAll(rsf);  // what every save on the way writes again
  const std::string told = "The shape could not be saved to\n" + rsf + ": " + std::strerror(EFBIG) +
                           "\nCheck that the file and its folder can be written.";
  const struct {
    const char* how;
    bool atFinish;
    int page;  // the page it stays on
  } cases[] = {{"page 5's Next", false, 5}, {"Finish", true, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Post(rsf);
    // The size limit is set in the child, so it does not hold for the parent's own writes, such as
    // the next case's Post. The parent cannot see the child's prompts either, so they come back as
    // text.
    const ChildEnd end = InChildProgram([&] {
      std::string said;
      runs.Then([&](Driver& d) {
        // Four steps lead from page 1 to page 5; the Finish case takes two more to page 7.
        for (int page = 0; page < 4; ++page) d.Click(ID_WIZNEXT);
        if (c.atFinish) {
          d.Click(ID_WIZNEXT);
          d.Click(ID_WIZNEXT);
        }
        // Set as late as possible: the pages before this one save on the way, and those saves must
        // succeed.
        LimitFileSize(64);
        d.Click(c.atFinish ? ID_WIZFINISH : ID_WIZNEXT);
        // ActiveIndex counts from 0 and the pages from 1. It is read before Cancel, while the
        // sheet still shows where it stayed.
        said = "page " + std::to_string(d.AsSheet()->ActiveIndex() + 1);
        if (d.IsOpen()) d.Click(IDCANCEL);
      });
      formsmith::Run({request});
      for (const auto& box : seams.prompter.shown) said += "|" + box.title + "|" + box.text;
      return said;
    });
    // Writing past the limit raises SIGXFSZ, which ends a program by default; the error EFBIG is
    // seen only if the signal does not kill it.
    ASSERT_FALSE(end.killed) << "signal " << end.signal;
    // The whole text is compared, so a second box or another page would fail as well.
    EXPECT_EQ(end.said, "page " + std::to_string(c.page) + "|Shape Wizard|" + told);
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
    EXPECT_EQ(ReadAll(rsf), bytes);
    EXPECT_EQ(Names(folder / "world"), std::vector<std::string>{"s.rsf"});
  }
}

// A shape that cannot be saved at Finish is told, and the wizard stays open.
TEST_F(FormsmithTest, AFailedSaveAtFinishIsToldAndStays) {
  std::filesystem::create_directory(folder / "gone");
  const std::string rsf = Stencil("gone/s.rsf");
  Post(rsf);
  runs.Then([&](Driver& d) {
    for (int page = 0; page < 3; ++page) d.Click(ID_WIZNEXT);
    d.Type(kWrapEdit, "/t/wrap.bmp");
    d.Click(ID_WIZNEXT);
    d.Type(kFrontEdit, "/t/front.bmp");
    d.Click(ID_WIZNEXT);
    d.Click(ID_WIZNEXT);
    // Removed only on the last page, because the saves on the way there need the folder.
    std::filesystem::remove_all(folder / "gone");
    d.Click(ID_WIZFINISH);
    EXPECT_TRUE(d.IsOpen());
    d.Click(IDCANCEL);
  });
  formsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  // Exactly one box: the saves before the folder went raised none.
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_NE(seams.prompter.shown[0].text.find("could not be saved"), std::string::npos);
}

}  // namespace
