// Opening and saving shape files: what is kept, where Save writes and when it asks first.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "commands.h"
#include "corekit/vgen.h"
#include "editorfixture.h"
#include "platform/sys/desktop.h"
#include "sizelimit.h"

namespace outlinepad::testing {
namespace {

using platform::ui::Driver;
using platform::ui::IDNO;
using platform::ui::IDYES;
using testsupport::ReadAll;
using testsupport::WriteAll;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // getline cuts at the line feed only, so a carriage return stays on its line and a change of
  // line ending shows up as a changed line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class FileTest : public EditorTest {
 protected:
  // A new stencil drawn into a triangle by clicks.
  void DrawTriangle() {
    // A new stencil already has one vertex, so two clicks make the triangle. The boxes shown at
    // the start are dropped so that tests count only their own.
    ASSERT_NE(Start(), nullptr);
    Click({2, 0});
    Click({0, 2});
    ASSERT_EQ(Doc().VertexCount(), 3);
    seams.prompter.shown.clear();
  }
};

TEST_F(FileTest, ADraggedVertexIsAllASaveChangesInAShapeWithTexturesAndSteps) {
  const std::string path = dir / "shape.rsf";
  {
    // The shape is given textures, tilings, steps and an icon index that the editor test never
    // touches, so that a save which lost or reset one of them would show as a further changed
    // line. The block ends before the editor opens the file.
    CRVGen shape;
    shape.RVInitialise();
    for (StencilPoint p : {StencilPoint{1, 0}, {0, 1}, {-1, 0}, {0, -1}}) {
      const D3DVECTOR v{p.x, p.y, 0};
      shape.RVAddSeedVertex(&v);
    }
    shape.RVSetNormalDirection(1);
    shape.RVSetDeltaTranslation(7.5f);
    shape.RVSetDeltaRotation(0.25f);
    shape.RVSetFrontPlaneTexture("/textures/front.bmp");
    shape.RVSetBackPlaneTexture("/textures/back.bmp");
    shape.RVSetWrapSurfaceTexture("/textures/wrap.bmp");
    shape.RVSetFrontTiling(3);
    shape.RVSetWrapTilingVertical(4);
    shape.RVSetBackIconIndex("2");
    const D3DVECTOR up{0, 0, 1}, turn{0, 1, 0};
    shape.RVAddInstruction(1, &up, 2.5f);
    shape.RVAddInstruction(3, &turn, 0.5f);
    ASSERT_TRUE(shape.RVSave(path.c_str()));
    shape.RVTerminate();
  }
  const std::vector<std::string> before = Lines(ReadAll(path));
  ASSERT_NE(Start({path}), nullptr);
  // The press must land on the second vertex to pick it up; the drag then changes both of its
  // coordinates.
  Press(ToLogical({0, 1}));
  MoveTo(ToLogical({0.5f, 1.5f}));
  Release(ToLogical({0.5f, 1.5f}));
  ASSERT_TRUE(Frame().Command(kCmdSave));
  EXPECT_FALSE(Doc().state.modified);
  const std::vector<std::string> after = Lines(ReadAll(path));
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < before.size(); ++i)
    if (after[i] != before[i]) changed.push_back(after[i]);
  // The file keeps a vertex's x and y on separate lines, so moving one vertex in both directions
  // changes exactly two lines and leaves the line count alone.
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].substr(0, 5), "[SEX]");
  EXPECT_EQ(changed[1].substr(0, 5), "[SEY]");
  EXPECT_EQ(ReadShape(path), (std::vector<StencilPoint>{{1, 0}, {0.5f, 1.5f}, {-1, 0}, {0, -1}}));
}

TEST_F(FileTest, SaveAsAddsTheEndingBeforeAskingToReplaceAFile) {
  DrawTriangle();
  const std::string target = dir / "tri.rsf";
  WriteAll(target, "old");
  // One answer for each of the two Save As commands below; the first is turned down at the replace
  // question, the second accepted.
  seams.files.Answer(dir / "tri").Answer(dir / "tri");
  seams.prompter.Answer(IDNO);
  Frame().Command(kCmdSaveAs);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].title, "Save as a Talvo Shape File");
  // A new stencil is offered in the user's folder, not the install's.
  EXPECT_EQ(seams.files.asked[0].initial, platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents));
  EXPECT_EQ(seams.files.asked[0].filters[0].description, "Talvo Shape File (*.RSF)");
  // The file dialog would look for "tri", which does not exist, and stay silent. The editor has to
  // ask itself, once the ending has made the name "tri.rsf".
  EXPECT_FALSE(seams.files.asked[0].promptOverwrite);
  ASSERT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(seams.prompter.shown[0].text, target + " already exists.\nDo you want to replace it?");
  EXPECT_EQ(ReadAll(target), "old");
  // Declining must not adopt the chosen name either, or a later Save would go to the file the user
  // wanted kept.
  EXPECT_TRUE(Doc().state.fileName.empty());
  seams.prompter.Answer(IDYES);
  Frame().Command(kCmdSaveAs);
  EXPECT_EQ(ReadShape(target).size(), 3u);
  EXPECT_EQ(Doc().state.fileName, target);
  EXPECT_EQ(Frame().windowTitle().toStdString(), "tri.rsf - Talvo 2D Stencil Editor");
  EXPECT_FALSE(Doc().state.modified);
  // An ending in capitals is an ending.
  seams.files.Answer(dir / "UP.RSF");
  Frame().Command(kCmdSaveAs);
  // Had the ending been compared with its capitals, the name would have become "UP.RSF.rsf".
  EXPECT_EQ(Doc().state.fileName, dir / "UP.RSF");
}

TEST_F(FileTest, LongPathsAreRefusedAndAFailedWriteSaysSo) {
  DrawTriangle();
  std::string longName = dir.Path();
  while (longName.size() < 270) longName += "/" + std::string(40, 'a');
  // The folders are really created, so the length is the only reason left to refuse this path.
  // Each is added as a name of 40 characters plus a slash until the path has at least 270.
  std::filesystem::create_directories(longName);
  longName += "/x.rsf";
  const std::string unwritable = dir / "no-such-folder/x.rsf";
  seams.files.Answer(longName).Answer(unwritable);
  Frame().Command(kCmdSaveAs);
  Frame().Command(kCmdSaveAs);
  ASSERT_EQ(seams.prompter.shown.size(), 2u);
  // rfind with position 0 matches only at the start of the text, so this checks how the message
  // begins.
  EXPECT_EQ(seams.prompter.shown[0].text.rfind("This path is longer than 260 characters", 0), 0u);
  EXPECT_EQ(seams.prompter.shown[1].title, "Cannot save the stencil");
  EXPECT_NE(seams.prompter.shown[1].text.find(unwritable), std::string::npos);
  EXPECT_FALSE(testsupport::Exists(longName));
  // Neither failure may leave its path behind as the stencil's file name or clear the modified
  // flag.
  EXPECT_TRUE(Doc().state.fileName.empty());
  EXPECT_TRUE(Doc().state.modified);
}

// A save past the file size limit is told, naming the file and why; the stencil stays modified,
// the file keeps its bytes and no temporary stays beside it.
TEST_F(FileTest, ASavePastTheFileSizeLimitIsToldAndLosesNothing) {
  DrawTriangle();
  const std::string path = dir / "tri.rsf", other = dir / "other.rsf";
  seams.files.Answer(path);
  // This first save runs without a limit and gives the stencil its file name, which the plain Save
  // case depends on.
  ASSERT_TRUE(Frame().Command(kCmdSaveAs));
  // A fourth vertex makes the stencil differ from its file, so there is something to lose.
  Click({-2, -2});
  ASSERT_TRUE(Doc().state.modified);
  const std::string saved = ReadAll(path);
  // The folder's listing is compared afterwards, which catches a leftover temporary as well as a
  // half-written "other.rsf".
  const std::vector<std::string> before = testsupport::Names(dir.Path());
  const struct {
    const char* how;
    int command;
    std::string written;
  } cases[] = {{"Save", kCmdSave, path}, {"Save As", kCmdSaveAs, other}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const testsupport::ChildEnd end = testsupport::UnderFileSizeLimit(64, [&] {
      // Only Save As uses this answer; Save writes to the name the stencil already has.
      seams.files.Answer(other);
      Frame().Command(c.command);
      std::string said = Doc().state.modified ? "modified" : "saved";
      for (const auto& box : seams.prompter.shown) said += "|" + box.title + "|" + box.text;
      // The lambda's findings travel back as one text, with the modified state first and then each
      // box's title and message.
      return said;
    });
    ASSERT_FALSE(end.killed) << "signal " << end.signal;
    EXPECT_EQ(end.said, "modified|Cannot save the stencil|The stencil could not be written to\n" + c.written + ": " +
                            std::strerror(EFBIG));
    EXPECT_EQ(ReadAll(path), saved);
    EXPECT_EQ(testsupport::Names(dir.Path()), before);
  }
}

TEST_F(FileTest, NewForgetsTheFileSoSaveCannotOverwriteIt) {
  const std::string a = WriteShape("a.rsf", {{1, 0}, {-1, -1}, {-1, 1}});
  const std::string before = ReadAll(a);
  ASSERT_NE(Start(), nullptr);
  seams.files.Answer(a);
  Frame().Command(kCmdOpen);
  ASSERT_EQ(Doc().state.fileName, a);
  EXPECT_EQ(Frame().PaneText(kPaneMode), "DRAG");
  // The flip marks the stencil as modified; without it New would have no reason to ask.
  Frame().Command(kCmdFlipVertical);
  seams.prompter.Answer(IDNO);  // the save question before New
  Frame().Command(kCmdNew);
  EXPECT_TRUE(Doc().state.fileName.empty());
  EXPECT_EQ(Frame().PaneText(kPaneMode), "CREATE");
  // Two clicks bring the new stencil to three vertices, since one with a single vertex would be
  // refused before any file is asked for.
  Click({2, 0});
  Click({0, 2});
  Key(Qt::Key_S, Qt::ControlModifier);  // Save becomes Save As, which is cancelled
  EXPECT_EQ(seams.files.asked.back().mode, platform::ui::FileRequest::Mode::Save);
  EXPECT_EQ(ReadAll(a), before);
}

TEST_F(FileTest, AYesThatDoesNotSaveKeepsTheStencilOnNewAndOpen) {
  DrawTriangle();
  // No file answer is queued, so each Yes leads to a Save As that ends without a name. New and
  // Open must then stop, or the drawing the user asked to keep would be gone.
  seams.prompter.Answer(IDYES).Answer(IDYES);  // Save As is cancelled both times
  Frame().Command(kCmdNew);
  EXPECT_EQ(Doc().VertexCount(), 3);
  Frame().Command(kCmdOpen);
  EXPECT_EQ(Doc().VertexCount(), 3);
  EXPECT_TRUE(Doc().state.modified);
  ASSERT_EQ(seams.files.asked.size(), 2u);  // two Save As, no Open
  for (const auto& asked : seams.files.asked) EXPECT_EQ(asked.mode, platform::ui::FileRequest::Mode::Save);
}

TEST_F(FileTest, AfterAnUnrecognisedFileTheFirstSaveOntoItAsks) {
  const std::string junk = dir / "junk.rsf";
  WriteAll(junk, "not a shape\r\nat all\r\n");
  ASSERT_NE(Start({junk}), nullptr);
  // The unreadable file is reported first, and the editor then carries on as with a new stencil.
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Talvo 2D Stencil Editor - ERROR", "Creating a new stencil"}));
  EXPECT_EQ(Doc().state.mode, Mode::Create);
  EXPECT_FALSE(Doc().state.modified);
  Click({2, 0});
  Click({0, 2});
  seams.prompter.shown.clear();
  // The stencil holds the junk file's name but none of its content, so a silent Save would destroy
  // something the user never saw in the editor.
  seams.prompter.Answer(IDNO);
  Frame().Command(kCmdSave);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Replace the file?"});
  EXPECT_EQ(ReadAll(junk), "not a shape\r\nat all\r\n");
  seams.prompter.Answer(IDYES);
  Frame().Command(kCmdSave);
  EXPECT_EQ(ReadShape(junk).size(), 3u);
  // Once the file has been written by the editor its content is the stencil's own, and later saves
  // go through without a question.
  seams.prompter.shown.clear();
  Frame().Command(kCmdFlipVertical);
  Frame().Command(kCmdSave);
  EXPECT_TRUE(seams.prompter.shown.empty());
}

TEST_F(FileTest, OpenUsesTheBrowserAndTakesUnrecognisedFilesAsNewStencils) {
  ASSERT_NE(Start(), nullptr);
  const std::string junk = dir / "junk.rsf";
  WriteAll(junk, "x\r\ny\r\n");
  // The first Open is cancelled, the second picks the junk file.
  seams.files.Answer(std::nullopt).Answer(junk);
  Frame().Command(kCmdOpen);
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].title, "Choose a Shape File to Edit");
  EXPECT_EQ(seams.files.asked[0].filters[0].description, "Talvo Shape Files (*.rsf)");
  EXPECT_EQ(seams.files.asked[0].filters[0].patterns, "*.rsf");
  EXPECT_TRUE(seams.files.asked[0].initial.ends_with("media"));  // no file yet: the media folder
  seams.prompter.shown.clear();
  Frame().Command(kCmdOpen);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Talvo 2D Stencil Editor - ERROR", "Creating a new stencil"}));
  // The name is kept although the content was not recognised, so a later Save is aimed at this
  // file.
  EXPECT_EQ(Doc().state.fileName, junk);
}

}  // namespace
}  // namespace outlinepad::testing
