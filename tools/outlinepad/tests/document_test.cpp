// The stencil document: templates, vertex operations, outline commands, validity.
#include <cmath>

#include "commands.h"
#include "corekit/vgen.h"
#include "editorfixture.h"
#include "stringtable.h"
#include "templates.h"

namespace outlinepad::testing {
namespace {

using platform::ui::Driver;

// Compares in order, so a rotated but otherwise equal outline fails. The size check returns early,
// which keeps the loop from reading past the shorter vector; failures name vertices from 1, as the
// editor does.
void ExpectNear(const std::vector<StencilPoint>& got, const std::vector<StencilPoint>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-5) << "vertex " << i + 1;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-5) << "vertex " << i + 1;
  }
}

class DocumentTest : public EditorTest {
 protected:
  // The editor on a file holding this outline, in drag mode.
  void OpenOutline(const std::vector<StencilPoint>& outline) {
    // A failed ASSERT returns from this helper only, not from the test that called it.
    ASSERT_NE(Start({WriteShape("s.rsf", outline)}), nullptr);
    ASSERT_EQ(Doc().state.mode, Mode::Drag);
  }
};

TEST_F(DocumentTest, TemplatesByTheNameChosenInTheDialog) {
  struct Case {
    const char* name;
    int code;
    size_t vertices;
    StencilPoint first;
    const char* help;
  };
  const Case cases[] = {
      {"Circle", kTemplateCircle, 16, {1.08f, -1.08f}, "Creating a new stencil"},
      {"Square", kTemplateSquare, 4, {0.5f, -0.5f}, "To modify a stencil"},
      {"Star", kTemplateStar, 16, {1, -1}, "To modify a stencil"},
      {"SemiCircle", kTemplateSemiCircle, 9, {1.5f, 0}, "Creating a new stencil"},
      {"Ellipse", kTemplateEllipse, 16, {1.5f, 0}, "Creating a new stencil"},
      {"Rectangle", kTemplateRectangle, 4, {1, -0.5f}, "Creating a new stencil"},
      {"Triangle", kTemplateTriangle, 3, {1, 0}, "Creating a new stencil"},
  };
  EXPECT_EQ(TemplateNames(), (std::vector<std::string>{"Circle", "Ellipse", "Rectangle", "SemiCircle", "Square",
                                                       "Star", "Triangle"}));
  // "Leaf" has a code but no outline, while "Hexagon" has no code at all; both must end in an
  // empty outline.
  for (const char* other : {"Leaf", "Blank", "Hexagon"}) EXPECT_TRUE(TemplateOutline(TemplateCodeOf(other)).empty());
  ASSERT_NE(Start(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TemplateCodeOf(c.name), c.code);
    // Without this, Titles() below would also return the boxes of the earlier rounds.
    seams.prompter.shown.clear();
    // The dialog's script has to be queued before ChooseTemplate, which returns only when the
    // dialog has been answered.
    runs.Then([&](Driver& d) {
      EXPECT_EQ(d.ItemText(1002, d.CurSel(1002)), "Circle");  // what the dialog opens on
      ASSERT_TRUE(d.Select(1002, d.AsDialog()->FindExact(1002, c.name)));
      d.Click(platform::ui::IDOK);
    });
    Doc().ChooseTemplate();
    const auto points = Doc().Vertices();
    ASSERT_EQ(points.size(), c.vertices);
    EXPECT_EQ(points.front(), c.first);
    EXPECT_EQ(Doc().state.mode, Mode::Drag);
    EXPECT_TRUE(Doc().state.modified);
    EXPECT_EQ(Titles(), std::vector<std::string>{c.help});
  }
  // Cancel: a new stencil, not modified.
  runs.Then([](Driver& d) { d.Click(platform::ui::IDCANCEL); });
  // A cancelled dialog still replaces the last round's triangle: one vertex is left, in create
  // mode and with the modified flag cleared.
  Doc().ChooseTemplate();
  EXPECT_EQ(Doc().VertexCount(), 1);
  EXPECT_EQ(Doc().state.mode, Mode::Create);
  EXPECT_FALSE(Doc().state.modified);
}

TEST_F(DocumentTest, ShiftsMoveTheOutlineAcrossTheAxisUntilItTouches) {
  struct Case {
    float low, high;      // the outline's span on the axis
    float newLow, newHigh;
  };
  // The extreme of larger size goes, the smaller one on a tie.
  const Case cases[] = {{1, 3, -2, 0}, {-3, 1, 0, 4}, {-2, 2, 0, 4}, {0.5f, 0.5f, 0, 0}};
  for (bool vertical : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(vertical ? "vertical " : "horizontal ") + std::to_string(c.low) + ".." +
                   std::to_string(c.high));
      // A triangle spanning low..high on the shifted axis and 0..1 on the other.
      const auto on = [vertical](float along, float across) {
        // The vertical command moves x and the horizontal one y: each is named after the axis the
        // outline is moved across, not after the direction of travel.
        return vertical ? StencilPoint{along, across} : StencilPoint{across, along};
      };
      // Every case starts the editor afresh, so the modified flag checked below can only come from
      // this one shift.
      OpenOutline({on(c.low, 0), on(c.high, 0), on(c.low, 1)});
      Frame().Command(vertical ? kCmdShiftVertical : kCmdShiftHorizontal);
      ExpectNear(Doc().Vertices(), {on(c.newLow, 0), on(c.newHigh, 0), on(c.newLow, 1)});
      EXPECT_TRUE(Doc().state.modified);
    }
  }
}

TEST_F(DocumentTest, FlipsAndCentre) {
  OpenOutline({{1, 1}, {3, 1}, {3, 2}});
  // As with the shifts, the name is that of the mirror axis: a vertical flip negates x, a
  // horizontal one negates y.
  Frame().Command(kCmdFlipVertical);
  ExpectNear(Doc().Vertices(), {{-1, 1}, {-3, 1}, {-3, 2}});
  Frame().Command(kCmdFlipHorizontal);
  ExpectNear(Doc().Vertices(), {{-1, -1}, {-3, -1}, {-3, -2}});
  // Centring uses the middle of the extents, not the mean of the vertices. Here x spans -3..-1 and
  // y spans -2..-1, so the middle is (-2, -1.5) and the first vertex (-1, -1) goes to (1, 0.5).
  // The mean of x would be about -2.33 and would give 1.33 instead.
  Frame().Command(kCmdCenter);
  ExpectNear(Doc().Vertices(), {{1, 0.5f}, {-1, 0.5f}, {-1, -0.5f}});
}

TEST_F(DocumentTest, NearestVertexCountsBelowTheRadiusAndTheEarlierWinsATie) {
  OpenOutline({{0, 0}, {1, 0}, {0.5f, 1}, {1, 0}});
  // Vertex numbers start at 1, and a miss is nullopt rather than 0. A distance of 0.15 is inside
  // the radius, while one equal to it, in the last check, is already outside.
  EXPECT_EQ(Doc().FindNearestVertex({0.15f, 0}, 0.16f), 1);
  EXPECT_EQ(Doc().FindNearestVertex({0.17f, 0}, 0.16f), std::nullopt);
  EXPECT_EQ(Doc().FindNearestVertex({0.9f, 0}, 0.16f), 2);  // vertex 4 lies there too
  EXPECT_EQ(Doc().FindNearestVertex({0.16f, 0}, 0.16f), std::nullopt);
}

TEST_F(DocumentTest, AddVertexInsertsAfterTheSelectedOneInsideTheLimitsOnly) {
  OpenOutline({{-3.9f, 0}, {1, 0}, {1, 1}});
  Select(1);
  // The refused insert must change nothing, the modified flag included.
  Frame().Command(kCmdAddVertex);  // the new x would be -4.06
  EXPECT_EQ(Doc().VertexCount(), 3);
  EXPECT_FALSE(Doc().state.modified);
  Select(2);
  Frame().Command(kCmdAddVertex);
  // The new vertex is the selected one with 0.16 taken from x and added to y: (1, 0) gives (0.84,
  // 0.16). It becomes the selection, so a second insert would follow on from it.
  ExpectNear(Doc().Vertices(), {{-3.9f, 0}, {1, 0}, {0.84f, 0.16f}, {1, 1}});
  EXPECT_EQ(Doc().state.selected, 3);
  EXPECT_TRUE(Doc().state.modified);
}

// The shape's own selection moves with every walk (drawing, tessellation); the editor's vertex is
// selected by its number before each operation.
TEST_F(DocumentTest, VertexOperationsHitTheEditorsVertexAfterWalks) {
  OpenOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Select(2);
  // This walk, the validity check and the paint below each disturb the shape's own selection
  // before the delete, which must still remove vertex 2 at (1, 0).
  Doc().Vertices();
  ASSERT_TRUE(Doc().Stencil()->RVIsValid(3));
  Frame().View().grab();  // a paint walks the outline too
  Frame().Command(kCmdDeleteVertex);
  ExpectNear(Doc().Vertices(), {{0, 0}, {1, 1}, {0, 1}});
  // Set directly, because the numbering has moved up after the delete and the walk that follows
  // must not change which vertex is moved.
  Doc().state.selected = 1;
  Doc().Vertices();
  Doc().MoveSelectedVertex({-1, -1});
  ExpectNear(Doc().Vertices(), {{-1, -1}, {1, 1}, {0, 1}});
}

TEST_F(DocumentTest, ValidityAndSavingRefuseTooFewVerticesAndCrossedEdges) {
  struct Case {
    const char* what;
    std::vector<StencilPoint> outline;  // empty: a new stencil (one vertex at the origin)
    const char* valid;
    const char* saveTitle;
  };
  // In the bowtie the first edge, (0, 0) to (1, 1), and the third, (1, 0) to (0, 1), meet at (0.5,
  // 0.5). A null saveTitle marks the outline that is valid, for which the saving half of the loop
  // is skipped.
  const Case cases[] = {
      {"new stencil", {}, "The stencil is not valid.\nIt must have two or more vertices to be valid.",
       "Stencil Has No Vertices"},
      {"bowtie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, "The stencil is not valid.\nIt cannot have any crossed edges.",
       "Cannot save an invalid stencil"},
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, "OK. Stencil is valid.", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path;
    if (c.outline.empty()) {
      ASSERT_NE(Start(), nullptr);
    } else {
      path = WriteShape("v.rsf", c.outline);
      ASSERT_NE(Start({path}), nullptr);
    }
    const std::string before = path.empty() ? "" : testsupport::ReadAll(path);
    seams.prompter.shown.clear();
    Frame().Command(kCmdIsValid);
    ASSERT_EQ(seams.prompter.shown.size(), 1u);
    EXPECT_EQ(seams.prompter.shown[0].title, "Is Stencil Valid?");
    EXPECT_EQ(seams.prompter.shown[0].text, c.valid);
    if (!c.saveTitle) continue;
    seams.prompter.shown.clear();
    // Set by hand so that the check after the save can show that a refusal leaves the flag
    // standing.
    Doc().state.modified = true;
    Frame().Command(kCmdSave);
    EXPECT_EQ(Titles(), std::vector<std::string>{c.saveTitle});
    // The refusal comes before any file choice, even for the new stencil, which has no file name
    // yet.
    EXPECT_TRUE(seams.files.asked.empty());
    EXPECT_TRUE(Doc().state.modified);
    if (!path.empty()) EXPECT_EQ(testsupport::ReadAll(path), before);
  }
}

TEST_F(DocumentTest, AnOutlineChangeLeavesTheTessellationView) {
  OpenOutline({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  Frame().Command(kCmdTessellation);
  ASSERT_EQ(Doc().state.mode, Mode::Tessellation);
  EXPECT_TRUE(Frame().Action(kCmdTessellation)->isChecked());
  // Any tessellation on view belongs to the outline before the flip, so the command has to drop
  // back to drag mode, and the menu's check mark has to follow the mode.
  Frame().Command(kCmdFlipVertical);
  EXPECT_EQ(Doc().state.mode, Mode::Drag);
  EXPECT_FALSE(Frame().Action(kCmdTessellation)->isChecked());
}

TEST_F(DocumentTest, StencilPointsAndLogicalPoints) {
  // The origin lies at (400, 400), one stencil unit is 100 logical units, and y runs downwards:
  // (1.5, -1.08) gives 400 + 150 and 400 + 108.
  EXPECT_EQ(ToLogical({0, 0}), QPoint(400, 400));
  EXPECT_EQ(ToLogical({1.5f, -1.08f}), QPoint(550, 508));
  EXPECT_EQ(ToLogical({-0.017f, 0.017f}), QPoint(398, 398));  // truncated, not rounded
  EXPECT_EQ(ToStencil(QPoint(415, 385)), (StencilPoint{0.15f, 0.15f}));
}

}  // namespace
}  // namespace outlinepad::testing
