// The polygon toolkit off screen on the OpenGL driver (EGL, no display), on a cube of 12
// triangles: picking with control and a click at a triangle's projected point, deleting, painting,
// a triangle's properties, and saving under a new name.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "meshtrim_rpc/toolkit.h"
#include "platform/sys/desktop.h"
#include "platform/ui/harness.h"
#include "ravshapes.h"
#include "rpccommon/converterloader.h"
#include "rpctest.h"
#include "toolkitview.h"
#include "viewkit/viewkit.h"

using namespace platform::ui;

namespace {

enum : int {
  kPreview = 1030, kOpen = 1042, kSaveAs = 1020, kZoom = 1011, kColourChoose = 1029, kColourApply = 1028,
  kTextureApply = 1032, kDelete = 1047, kProperties = 1048, kRender = 1041, kColourOnly = 1049, kWrapApply = 1035,
  kSpherical = 1038, kResize = 1026,
};

// Each test queues scripts in runs and answers in seams, then calls RunPolygonToolkit, during
// which the scripts drive the open sheet. The saved files are examined after it returns. The
// source is a fresh cube of 12 triangles in the scratch folder.
class Toolkit : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // RunPolygonToolkit returns at once without an application, and the scripts would then never
    // run.
    OffscreenApplication();
    Builder cube;
    AddCube(cube, 1.0f);
    cubePath = Path("cube.rav");
    std::vector<char> name(cubePath.begin(), cubePath.end());
    name.push_back('\0');
    ASSERT_EQ(cube.VBStore2RAVFile(name.data()), 1);
  }
  void TearDown() override {
    // A test could pass without its checks if its dialog never opened. Leftover scripts, and
    // dialogs that had no script, therefore count as failures.
    EXPECT_EQ(runs.Left(), 0u) << "a scripted dialog never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    ScratchFolder::TearDown();
  }

  static CRToolkitView& View(Driver& d) { return *dynamic_cast<CRToolkitView*>(d.Find(kPreview)); }

  // The window point where a model point shows: the editor draws the mesh mirrored in x at the
  // scene's origin, and the driver's world-to-screen operation gives its place in the frame.
  static QPoint Projected(CRToolkitView& view, D3DVECTOR model) {
    // The mirroring turns the model point (-1/3, -1/3, -1) into the world point (1/3, -1/3, -1).
    D3DVECTOR world{-model.x, model.y, model.z};
    D3DRMVECTOR4D screen{};
    EXPECT_EQ(view.Renderer()->VVTransform(&screen, &world), 1);
    const QImage& frame = view.Frame();
    const double ratio = view.devicePixelRatioF();
    // Dividing by w gives the perspective. Frame rows count downwards, hence the minus for y, and
    // dividing by the ratio turns frame pixels into widget points, the reverse of FramePoint.
    return QPoint(static_cast<int>((frame.width() / 2.0 + 3.4 * screen.x / screen.w) / ratio),
                  static_cast<int>((frame.height() / 2.0 - 3.4 * screen.y / screen.w) / ratio));
  }

  // Sends the events straight to the view, so no real pointer is needed. The view picks on the
  // press; the release just completes the click.
  static void Click(CRToolkitView& view, QPoint at, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), view.mapToGlobal(QPointF(at)), button, button,
                      modifiers);
    QApplication::sendEvent(&view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), view.mapToGlobal(QPointF(at)), button,
                        Qt::NoButton, modifiers);
    QApplication::sendEvent(&view, &release);
  }

  // The first selected triangle (the mesh's first without a selection), through the editor.
  static bool First(CRToolkitView& view, CRAVBaseTriangle& t) {
    // The record needs its memory before the editor is asked to fill it. Only an answer of 1
    // counts as a triangle found.
    t.VTInitialise();
    t.VTGetMemory();
    tagRGenericRequest r{};
    r.request = 15;
    r.object = &t;
    return view.Request(r) == 1;
  }

  // The front side's lower triangle, facing the camera: its middle point.
  static D3DVECTOR FrontMiddle() { return {-1.0f / 3, -1.0f / 3, -1.0f}; }

  std::string cubePath;
  TestSeams seams;
  ScriptedRuns runs;
};

TEST_F(Toolkit, APickedTriangleIsDeletedSavedUnderANewNameAndReloaded) {
  // Declared outside the script because its vertex ids are compared with the saved mesh after the
  // sheet has closed.
  CRAVBaseTriangle picked;
  runs.Then([&](Driver& d) {
    CRToolkitView& view = View(d);
    ASSERT_TRUE(view.IsSetUp());
    ASSERT_FALSE(view.Frame().isNull()) << "the first frame is shown";
    const QPoint at = Projected(view, FrontMiddle());
    // A click without control must select nothing, so the editor still answers with the mesh's
    // first triangle.
    Click(view, at, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(First(view, picked));
    EXPECT_EQ(picked.vertexId[0], 0) << "without a selection the first triangle";
    Click(view, at, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_TRUE(First(view, picked));
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(picked.vertex[k].z, -1.0f) << "a triangle of the front side";
    d.Click(kDelete);

    // Answers are queued before the click that asks for them. This one has no extension, and the
    // mesh still ends up in fewer.rav.
    seams.files.Answer(Path("fewer"));
    d.Click(kSaveAs);
    EXPECT_EQ(seams.files.asked.back().mode, FileRequest::Mode::Save);
    // Without a destination yet the new mesh is offered in the user's folder, not the install's.
    EXPECT_EQ(std::filesystem::path(seams.files.asked.back().initial),
              std::filesystem::path(platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents)) / "sample.rav");
    // The same name again: the final name (with ".rav") exists, and No keeps it.
    seams.prompter.Answer(IDNO);
    seams.files.Answer(Path("fewer"));
    d.Click(kDelete);  // nothing selected any more: nothing goes
    d.Click(kSaveAs);
    ASSERT_EQ(seams.prompter.shown.size(), 1u);
    EXPECT_EQ(seams.prompter.shown[0].text, Path("fewer.rav") + "\nalready exists. Do you want to replace it?");

    // Opens the file just saved, to show that the toolkit can read its own output.
    seams.files.Answer(Path("fewer.rav"));
    d.Click(kOpen);
    CRAVBaseTriangle first;
    EXPECT_TRUE(First(view, first));
    d.Click(IDOK);
  });
  RunPolygonToolkit(cubePath.c_str(), "");
  LoadedMesh fewer(Path("fewer.rav"));
  ASSERT_TRUE(fewer.loaded);
  // One of the 12 triangles was deleted, and the second delete had no selection to act on, so 11
  // remain.
  EXPECT_EQ(fewer.faces.size(), 11u);
  for (CRAVBaseTriangle* t : fewer.faces)
    EXPECT_FALSE(std::equal(t->vertexId, t->vertexId + 3, picked.vertexId)) << "the picked triangle is gone";
  EXPECT_EQ(LoadedMesh(cubePath).faces.size(), 12u) << "the source is not touched";
}

// Choosing a colour and applying it are separate steps. The file is written by the save button
// itself, so cancelling the sheet afterwards does not take it back.
TEST_F(Toolkit, ColourWithoutASelectionPaintsEveryTriangle) {
  seams.colours.answers.push_back(0x00123456);
  runs.Then([&](Driver& d) {
    d.Click(kColourChoose);
    d.Click(kColourApply);
    seams.files.Answer(Path("painted.rav"));
    d.Click(kSaveAs);
    d.Click(IDCANCEL);
  });
  RunPolygonToolkit(cubePath.c_str(), "");
  // The chooser is opened once and starts from the page's default colour.
  EXPECT_EQ(seams.colours.asked, std::vector<uint32_t>{0x0A0A0A});
  LoadedMesh painted(Path("painted.rav"));
  ASSERT_EQ(painted.faces.size(), 12u);
  for (CRAVBaseTriangle* t : painted.faces) EXPECT_EQ(t->colour, 0x00123456);
}

TEST_F(Toolkit, TrianglePropertiesSurviveSaveAndReload) {
  // The second script runs inside the first: the click on properties opens the triangle dialog,
  // and saving goes on only after that dialog has closed.
  runs.Then([&](Driver& d) {
        CRToolkitView& view = View(d);
        Click(view, Projected(view, FrontMiddle()), Qt::LeftButton, Qt::ControlModifier);
        d.Click(kProperties);
        seams.files.Answer(Path("changed.rav"));
        d.Click(kSaveAs);
        d.Click(IDOK);
      })
      .Then([&](Driver& d) {
        // Control 1052 is the z of vertex A, which is -1 on the front side.
        EXPECT_EQ(d.Text(1052), "-1");
        EXPECT_FALSE(d.Type(1073, "7")) << "vertex ids are read only";
        EXPECT_TRUE(d.Checked(1071)) << "no texture: coloured";
        // One above the range, so OK must leave the dialog open for the corrected values that
        // follow.
        d.Type(1066, "256");
        d.Click(IDOK);
        ASSERT_TRUE(d.IsOpen()) << "a colour byte is 0 to 255";
        d.Type(1066, "255");
        d.Type(1068, "16");
        d.Type(1052, "-1.5");
        // Unticks the colour box. While it is ticked, OK would not store the texture path typed
        // next.
        d.Click(1071);
        d.Type(1065, "/t/brick.bmp");
        d.Click(IDOK);
      });
  RunPolygonToolkit(cubePath.c_str(), "");
  LoadedMesh changed(Path("changed.rav"));
  ASSERT_EQ(changed.faces.size(), 12u);
  int found = 0;
  for (CRAVBaseTriangle* t : changed.faces) {
    if (t->colour != 0x10FFFF) continue;  // red 255, green as it was (255), blue 16
    ++found;
    EXPECT_FLOAT_EQ(t->vertex[0].z, -1.5f);
    char source[RU_MAX_PATH + 1] = "";
    ASSERT_TRUE(t->surface && t->surface->CTGetSource(source));
    EXPECT_STREQ(source, "/t/brick.bmp");
  }
  // Exactly one triangle carries the new colour, so the edit reached the picked triangle and no
  // other.
  EXPECT_EQ(found, 1);
}

TEST_F(Toolkit, ControlsFollowTheModesAndNeedAMesh) {
  runs.Then([&](Driver& d) {
    CRToolkitView& view = View(d);
    EXPECT_FALSE(d.Enabled(kSaveAs)) << "no mesh yet";
    EXPECT_FALSE(d.Enabled(kProperties));
    for (int idle : {kSpherical, kResize}) EXPECT_FALSE(d.Enabled(idle)) << idle;
    // The slider's upper end: 100 / 50 x 1.1 = 2.2.
    d.Slide(kZoom, 100);
    EXPECT_FLOAT_EQ(view.ZoomFactor(), 2.2f);

    // No texture has been chosen yet, so applying one brings up a message and nothing else. It is
    // the first of the two messages counted at the end.
    d.Click(kTextureApply);
    ASSERT_EQ(seams.prompter.shown.size(), 1u);
    EXPECT_EQ(seams.prompter.shown[0].title, "Apply texture");

    seams.files.Answer(cubePath);
    d.Click(kOpen);
    EXPECT_TRUE(d.Enabled(kSaveAs));
    EXPECT_FALSE(d.Enabled(kColourOnly));
    d.Click(kRender);
    EXPECT_EQ(d.Text(kRender), "edit");
    EXPECT_TRUE(d.Enabled(kColourOnly));
    EXPECT_FALSE(d.Enabled(kColourApply));
    EXPECT_FALSE(d.Enabled(kWrapApply));
    // Leaves the button on "color only" before going back to edit mode, so that the later check
    // shows the choice is reset when render mode starts again.
    d.Click(kColourOnly);
    EXPECT_EQ(d.Text(kColourOnly), "color only");
    d.Click(kRender);
    EXPECT_FALSE(d.Enabled(kColourOnly));
    EXPECT_TRUE(d.Enabled(kColourApply));
    d.Click(kRender);
    EXPECT_EQ(d.Text(kColourOnly), "text+color") << "render mode starts with texture and colour";
    d.Click(kRender);

    // A mesh is loaded at this point, so the test shows that a failed load also gives up the one
    // before.
    seams.files.Answer(Path("absent.rav"));
    d.Click(kOpen);
    EXPECT_FALSE(d.Enabled(kSaveAs)) << "a failed load leaves no mesh";
    d.Click(IDCANCEL);
  });
  RunPolygonToolkit("", "");
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  EXPECT_EQ(seams.prompter.shown[1].text, "The mesh could not be loaded from\n" + Path("absent.rav"));
}

// The plug-in's configuration opens the toolkit on its source; the names do not change.
TEST_F(Toolkit, ThePluginConfigurationOpensTheToolkit) {
  CRConverterLoader loader;
  ASSERT_EQ(loader.CLLoad("meshtrim_rpc.dll"), 1);
  // The table belongs to the loaded plug-in, so it is used only before CLUnload.
  const RPCOperationTable& rpc = *loader.CLTable();
  ASSERT_EQ(rpc.RPCInitialise(loader.CLLoadedPath().c_str()), 1);
  EXPECT_EQ(rpc.RPCIsConfigDialogAvailable(), 1);
  ASSERT_EQ(rpc.RPCSetSourceFilename(cubePath.c_str()), 1);
  ASSERT_EQ(rpc.RPCSetDestinationFilename(Path("out.rav").c_str()), 1);
  // The script must be queued before RPCLaunchConfigDialog, which returns only after the sheet has
  // closed.
  runs.Then([&](Driver& d) {
    EXPECT_EQ(d.Title(), "RAV polygon toolkit");
    EXPECT_TRUE(View(d).IsSetUp());
    EXPECT_TRUE(d.Enabled(kSaveAs)) << "the source is loaded";
    d.Click(IDCANCEL);
  });
  EXPECT_EQ(rpc.RPCLaunchConfigDialog(), 1);
  char name[RPC_TEXT_SIZE] = "";
  ASSERT_EQ(rpc.RPCGetSourceFilename(name), 1);
  // Cancelling the sheet leaves the configured source name as it was set.
  EXPECT_EQ(name, cubePath);
  loader.CLUnload();
}

// Dragging with the left button walks the camera forward, so the mesh grows in the view; "reset view"
// puts it back. A texture applied without a selection goes on every triangle.
TEST_F(Toolkit, DraggingWalksAndATextureGoesOnEveryTriangle) {
  const std::string brick = Path("brick.bmp");
  Write("brick.bmp", "BM");
  runs.Then([&](Driver& d) {
    CRToolkitView& view = View(d);
    const QPoint centre(view.width() / 2, view.height() / 2);
    // A corner of the front side lies away from the middle of the view, so its distance from the
    // centre grows as the camera comes nearer.
    const QPoint before = Projected(view, {-1, -1, -1});
    // The first move only sets the anchor. The second is 40 pixels higher and walks 40 / 20 = 2
    // units, taking the camera from z = -10 to z = -8.
    for (QPoint at : {centre, centre - QPoint(0, 40)}) {
      QMouseEvent move(QEvent::MouseMove, QPointF(at), view.mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                       Qt::NoModifier);
      QApplication::sendEvent(&view, &move);
    }
    const QPoint after = Projected(view, {-1, -1, -1});
    EXPECT_GT((after - centre).manhattanLength(), (before - centre).manhattanLength()) << "nearer, so larger";
    d.Click(1012);
    // Exact equality holds because the reset restores the starting position, direction and zoom
    // instead of walking back.
    EXPECT_EQ(Projected(view, {-1, -1, -1}), before);

    seams.files.Answer(brick);
    // This button asks for the texture file and takes the answer queued above; the next click puts
    // it on the mesh.
    d.Click(1033);
    d.Click(kTextureApply);
    EXPECT_EQ(seams.prompter.shown.back().text, "OK. Do not forget a wrap.");
    seams.files.Answer(Path("brick.rav"));
    d.Click(kSaveAs);
    d.Click(IDOK);
  });
  RunPolygonToolkit(cubePath.c_str(), "");
  LoadedMesh textured(Path("brick.rav"));
  ASSERT_EQ(textured.faces.size(), 12u);
  for (CRAVBaseTriangle* t : textured.faces) {
    char source[RU_MAX_PATH + 1] = "";
    ASSERT_TRUE(t->surface && t->surface->CTGetSource(source));
    // Only the stored path is compared, so two bytes are enough content for the texture file.
    EXPECT_EQ(source, brick);
  }
}

}  // namespace
