// The stencil view: the mouse on the drawing area, the pop-up menu, the view's settings and
// commands.
#include <sys/stat.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "commands.h"
#include "corekit/registry.h"
#include "editorfixture.h"

namespace outlinepad::testing {
namespace {

using platform::ui::Driver;

class ViewTest : public EditorTest {};

TEST_F(ViewTest, ACreateClickByTheFirstVertexSwitchesToDragAndOtherClicksAdd) {
  ASSERT_NE(Start(), nullptr);
  ASSERT_EQ(Doc().state.mode, Mode::Create);
  EXPECT_EQ(Frame().PaneText(kPaneMode), "CREATE");
  Click({0.17f, 0});  // outside the pick radius of vertex 1 at the origin
  Click({1, 1});
  EXPECT_EQ(Doc().Vertices(), (std::vector<StencilPoint>{{0, 0}, {0.17f, 0}, {1, 1}}));
  EXPECT_EQ(Doc().state.selected, 3);  // while creating, the last vertex
  EXPECT_EQ(Frame().PaneText(kPaneCoordinates), "x=1.00,y=1.00");
  EXPECT_TRUE(Doc().state.modified);
  Click({0, -0.15f});
  EXPECT_EQ(Doc().state.mode, Mode::Drag);
  EXPECT_EQ(Doc().state.selected, 1);
  EXPECT_EQ(Doc().VertexCount(), 3);
  EXPECT_EQ(Frame().PaneText(kPaneMode), "DRAG");
}

TEST_F(ViewTest, ADragStopsAtTheLimitAndLeavesTheVertexInside) {
  ASSERT_NE(Start({WriteShape("d.rsf", {{3, 0}, {0, 1}, {0, -1}})}), nullptr);
  Press(ToLogical({3, 0}));
  EXPECT_EQ(Doc().state.selected, 1);
  MoveTo(ToLogical({3.5f, 0.5f}));
  MoveTo(ToLogical({3.94f, 0.5f}));
  EXPECT_EQ(Frame().PaneText(kPaneCoordinates), "x=3.94,y=0.50");
  MoveTo(ToLogical({3.95f, 0.5f}));  // the drag ends here
  MoveTo(ToLogical({2, 2}));
  Release(ToLogical({2, 2}));
  EXPECT_EQ(Doc().Vertices().front(), (StencilPoint{3.94f, 0.5f}));
  EXPECT_TRUE(Doc().state.modified);
  // A click away from every vertex drops the selection.
  Click({-2, -2});
  EXPECT_EQ(Doc().state.selected, -1);
  EXPECT_EQ(Frame().PaneText(kPaneCoordinates), "");
}

TEST_F(ViewTest, ClicksOutsideTheDrawingAreaDoNothing) {
  ASSERT_NE(Start(), nullptr);
  View().setFixedSize(900, 900);  // as if the area were shown larger
  Press(QPoint(850, 400));
  Press(QPoint(400, 820), Qt::RightButton);
  EXPECT_EQ(Doc().VertexCount(), 1);
  EXPECT_FALSE(Doc().state.modified);
}

TEST_F(ViewTest, DeleteIsOffAtThreeVerticesInTheMenuAndThePopupMenu) {
  ASSERT_NE(Start({WriteShape("t.rsf", {{1, 0}, {-1, -1}, {-1, 1}})}), nullptr);
  Click({1, 0}, Qt::RightButton);
  ASSERT_EQ(Doc().state.selected, 1);
  EXPECT_FALSE(Frame().Action(kCmdDeleteVertex)->isEnabled());
  EXPECT_TRUE(Frame().Action(kCmdAddVertex)->isEnabled());
  QMenu* popup = View().PopupMenu();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->objectName(), "130");
  QAction* off = popup->findChild<QAction*>("32806");
  ASSERT_NE(off, nullptr);
  EXPECT_FALSE(off->isEnabled());
  popup->close();
  EXPECT_FALSE(Frame().Command(kCmdDeleteVertex));
  EXPECT_EQ(Doc().VertexCount(), 3);
  // With a fourth vertex the pop-up menu is 129 with the frame's own Delete.
  Frame().Command(kCmdAddVertex);
  Click({1, 0}, Qt::RightButton);
  ASSERT_NE(View().PopupMenu(), nullptr);
  EXPECT_EQ(View().PopupMenu()->objectName(), "129");
  EXPECT_TRUE(View().PopupMenu()->actions().contains(Frame().Action(kCmdDeleteVertex)));
  EXPECT_TRUE(Frame().Action(kCmdDeleteVertex)->isEnabled());
  View().PopupMenu()->close();
}

TEST_F(ViewTest, VertexThreeThenDelRemovesVertexThreeAlsoAfterASave) {
  const std::string path = WriteShape("q.rsf", {{0, 0}, {2, 0}, {2, 2}, {1, 3}, {0, 2}});
  ASSERT_NE(Start({path}), nullptr);
  Click({2, 2});
  ASSERT_EQ(Doc().state.selected, 3);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Doc().Vertices(), (std::vector<StencilPoint>{{0, 0}, {2, 0}, {1, 3}, {0, 2}}));
  Frame().Command(kCmdSave);  // the save walks the outline
  EXPECT_EQ(ReadShape(path), Doc().Vertices());
  Click({1, 3});
  ASSERT_EQ(Doc().state.selected, 3);
  Frame().Command(kCmdSave);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Doc().Vertices(), (std::vector<StencilPoint>{{0, 0}, {2, 0}, {0, 2}}));
}

TEST_F(ViewTest, PropertiesMoveTheVertexToTheTypedCoordinates) {
  ASSERT_NE(Start({WriteShape("p.rsf", {{1, 0}, {-1, -1}, {-1, 1}})}), nullptr);
  Click({-1, 1});
  runs.Then([](Driver& d) {
    EXPECT_EQ(d.Title(), "Stencil Vertex Properties");
    EXPECT_EQ(d.Text(1002), "3");
    d.Type(1000, "4.5");  // refused: -4 to 4
    d.Click(platform::ui::IDOK);
    d.Type(1000, "-4");
    d.Type(1001, "3.99");
    d.Click(platform::ui::IDOK);
  });
  ASSERT_TRUE(Frame().Command(kCmdProperties));
  EXPECT_EQ(Doc().Vertices().back(), (StencilPoint{-4, 3.99f}));
  EXPECT_EQ(Frame().PaneText(kPaneCoordinates), "x=-4.00,y=3.99");
}

TEST_F(ViewTest, TessellationOfCrossedEdgesShowsWhyAndStaysInItsMode) {
  ASSERT_NE(Start({WriteShape("b.rsf", {{0, 0}, {1, 1}, {1, 0}, {0, 1}})}), nullptr);
  seams.prompter.shown.clear();
  Frame().Command(kCmdTessellation);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Failed To Generate Tessellation"});
  EXPECT_EQ(Doc().state.mode, Mode::Drag);
  EXPECT_EQ(Frame().PaneText(kPaneMode), "DRAG");
}

TEST_F(ViewTest, TheTessellationViewTakesNoClicks) {
  ASSERT_NE(Start({WriteShape("s.rsf", {{0, 0}, {1, 0}, {1, 1}, {0, 1}})}), nullptr);
  Frame().Command(kCmdTessellation);
  ASSERT_EQ(Doc().state.mode, Mode::Tessellation);
  EXPECT_EQ(Frame().PaneText(kPaneMode), "");
  EXPECT_FALSE(View().grab().isNull());  // draws the triangles
  Click({0, 0});
  Click({0.5f, 0.5f});
  EXPECT_EQ(Doc().VertexCount(), 4);
  EXPECT_EQ(Doc().state.selected, -1);
  Frame().Command(kCmdTessellation);
  EXPECT_EQ(Doc().state.mode, Mode::Drag);
  EXPECT_FALSE(Doc().state.modified);
}

TEST_F(ViewTest, SettingsDefaultToBackgroundAndGridOn) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_TRUE(View().BackgroundOn());
  EXPECT_TRUE(View().GridOn());
  EXPECT_TRUE(Frame().Action(kCmdBackground)->isChecked());
  EXPECT_TRUE(Frame().Action(kCmdGrid)->isChecked());
  EXPECT_NE(View().BackgroundPicture().find("/_default_stencil_background.bmp"), std::string::npos);
  EXPECT_EQ(View().GridColour(), 0xC0C0C0u);
  Frame().Command(kCmdGrid);
  EXPECT_EQ(Setting("Grid"), "0");
  EXPECT_FALSE(Frame().Action(kCmdGrid)->isChecked());
  // The install ships that picture: a new user traces over it straight away (grid off: paper shows).
  const QImage shown = View().grab().toImage();
  EXPECT_TRUE(View().BackgroundLoaded()) << View().BackgroundPicture();
  EXPECT_EQ(shown.pixelColor(200, 60), QColor(250, 248, 240));  // paper, off every guide
}

TEST_F(ViewTest, ABackgroundChosenWhileOffIsStoredAndSwitchedOn) {
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, "Background", "0");
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, "Grid", "x");  // not a number: on
  ASSERT_NE(Start(), nullptr);
  ASSERT_FALSE(View().BackgroundOn());
  EXPECT_TRUE(View().GridOn());
  const std::string picture = dir / "trace.bmp";
  WriteBmp(picture, 8, 0, 200, 0);
  seams.files.Answer(picture);
  Frame().Command(kCmdSelectBackground);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].title, "Browse for a background picture to trace points over");
  EXPECT_EQ(seams.files.asked[0].filters[0].description, "Bitmap files (*.bmp)");
  EXPECT_EQ(Setting("Background"), "1");
  EXPECT_EQ(Setting("Texture"), picture);
  EXPECT_TRUE(Frame().Action(kCmdBackground)->isChecked());
  const QImage shown = View().grab().toImage();
  EXPECT_TRUE(View().BackgroundLoaded());
  EXPECT_EQ(shown.pixelColor(405, 15), QColor(0, 200, 0));
}

TEST_F(ViewTest, ABackgroundThatCannotBeReadPaintsNothing) {
  const std::string notPicture = dir / "fifo.bmp";
  ASSERT_EQ(mkfifo(notPicture.c_str(), 0600), 0);  // reading it would block
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, "Texture", notPicture.c_str());
  RUSetRegText(HKEY_CURRENT_USER, kSettingsKey, "Grid", "0");
  ASSERT_NE(Start(), nullptr);
  const QImage shown = View().grab().toImage();
  EXPECT_FALSE(View().BackgroundLoaded());
  EXPECT_EQ(shown.pixelColor(405, 15), View().palette().color(QPalette::Base));
}

TEST_F(ViewTest, GridAndLineColoursComeFromTheColourDialog) {
  ASSERT_NE(Start({WriteShape("c.rsf", {{1, 0}, {-1, -1}, {-1, 1}})}), nullptr);
  seams.colours.answers = {0x0000FF, std::nullopt};
  Frame().Command(kCmdGridColour);
  EXPECT_EQ(View().GridColour(), 0x0000FFu);
  Frame().Command(kCmdLineColour);  // cancelled
  EXPECT_EQ(Doc().lineColour, 0u);
  EXPECT_EQ(seams.colours.asked, (std::vector<uint32_t>{0xC0C0C0, 0}));
}

}  // namespace
}  // namespace outlinepad::testing
