// The frame and the application: the command line, the commands' states, the panes and closing.
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include "commandline.h"
#include "common/about.h"
#include "commands.h"
#include "editorfixture.h"

namespace outlinepad::testing {
namespace {

using platform::ui::Driver;
using platform::ui::IDNO;
using platform::ui::IDYES;
using testsupport::ReadAll;
using testsupport::WriteAll;

class FrameTest : public EditorTest {};

TEST(CommandLineTest, TheFileOrAPrintSwitchWithItAndNothingElse) {
  using Print = CommandLine::Print;
  struct Case {
    std::vector<std::string> args;
    std::string file;
    Print print;
    std::string printer;
  };
  const Case cases[] = {
      {{}, "", Print::None, ""},
      {{"/w/a.rsf"}, "/w/a.rsf", Print::None, ""},
      {{"./-a.rsf"}, "./-a.rsf", Print::None, ""},
      {{"-p", "/w/a.rsf"}, "/w/a.rsf", Print::Default, ""},
      {{"-P", "a.rsf"}, "a.rsf", Print::Default, ""},
      {{"-pt", "Office Laser", "/w/a.rsf"}, "/w/a.rsf", Print::Named, "Office Laser"},
  };
  for (const Case& c : cases) {
    const std::optional<CommandLine> line = ParseCommandLine(c.args);
    ASSERT_TRUE(line) << c.file;
    EXPECT_EQ(line->file, c.file);
    EXPECT_EQ(line->print, c.print);
    EXPECT_EQ(line->printer, c.printer);
  }
  // Another switch, a second file, a print switch without what it prints: no command line of the
  // editor's.
  const std::vector<std::vector<std::string>> refused = {
      {"-dde", "/w/a.rsf"}, {"/w/a.rsf", "/w/b.rsf"}, {"-pt"}, {"-pt", "Office Laser"}, {"-p"},
      {"-p", "-pt", "Office Laser", "/w/a.rsf"}, {"-Embedding", "-Automation"}, {"-"}};
  for (const auto& args : refused) EXPECT_EQ(ParseCommandLine(args), std::nullopt) << args.front();
}

TEST_F(FrameTest, AnEmptyFileOffersTheTemplatesAndGivesTheCircleMarkedModified) {
  const std::string empty = dir / "new.rsf";
  WriteAll(empty, "");
  runs.Then([](Driver& d) {
    EXPECT_EQ(d.Title(), "Stencil Editor - Select a Template");
    EXPECT_EQ(d.Text(1002), "Circle");
    d.Click(platform::ui::IDOK);
  });
  ASSERT_NE(Start({empty}), nullptr);
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_EQ(Doc().VertexCount(), 16);
  EXPECT_EQ(Doc().state.mode, Mode::Drag);
  EXPECT_TRUE(Doc().state.modified);
  EXPECT_EQ(Frame().windowTitle().toStdString(), "new.rsf - Talvo 2D Stencil Editor");
  // Save writes the circle into the file the shape wizard handed over.
  ASSERT_TRUE(Frame().Command(kCmdSave));
  EXPECT_EQ(ReadShape(empty).size(), 16u);
}

TEST_F(FrameTest, WithAFileFromTheCommandLineOpenSaveAsAndNewAreOff) {
  ASSERT_NE(Start(), nullptr);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Creating a new stencil"});
  for (int id : {kCmdOpen, kCmdSaveAs, kCmdNew, kCmdSave}) EXPECT_TRUE(Frame().Action(id)->isEnabled()) << id;
  EXPECT_EQ(Frame().PaneText(kPaneMode), "CREATE");
  ASSERT_NE(Start({WriteShape("f.rsf", {{1, 0}, {-1, -1}, {-1, 1}})}), nullptr);
  for (int id : {kCmdOpen, kCmdSaveAs, kCmdNew}) EXPECT_FALSE(Frame().Action(id)->isEnabled()) << id;
  EXPECT_TRUE(Frame().Action(kCmdSave)->isEnabled());
  EXPECT_FALSE(Frame().Action(kCmdUndo)->isEnabled());
  EXPECT_EQ(Frame().PaneText(kPaneMode), "DRAG");
  EXPECT_EQ(Frame().statusBar()->findChild<QLabel*>("102")->text(), "DRAG");
  EXPECT_FALSE(Frame().Command(kCmdNew));
}

TEST_F(FrameTest, AFileThatCannotBeOpenedEndsTheStart) {
  EXPECT_EQ(Start({dir / "missing.rsf"}), nullptr);
  EXPECT_EQ(app->EndCode(), 1);
  EXPECT_EQ(Titles(), std::vector<std::string>{"Talvo 2D Stencil Editor"});
}

TEST_F(FrameTest, ClosingAChangedStencil) {
  struct Case {
    const char* what;
    bool fromCommandLine;
    std::vector<StencilPoint> outline;
    std::vector<int> answers;
    bool closes;
    bool written;
    std::vector<std::string> titles;
  };
  const std::vector<StencilPoint> triangle = {{1, 0}, {-1, -1}, {-1, 1}};
  const std::vector<StencilPoint> bowtie = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
  const Case cases[] = {
      {"yes saves to the file", true, triangle, {IDYES}, true, true, {"Save Stencil Changes?"}},
      {"yes, then Save As cancelled", false, triangle, {IDYES}, false, false, {"Save Stencil Changes?"}},
      {"no", true, triangle, {IDNO}, true, false, {"Save Stencil Changes?"}},
      {"crossed edges, kept", true, bowtie, {IDNO}, false, false, {"Cannot save an invalid stencil"}},
      {"crossed edges, dropped", true, bowtie, {IDYES}, true, false, {"Cannot save an invalid stencil"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WriteShape("c.rsf", c.outline);
    const std::string before = ReadAll(path);
    if (c.fromCommandLine) {
      ASSERT_NE(Start({path}), nullptr);
    } else {
      ASSERT_NE(Start(), nullptr);
      seams.files.Answer(path);
      Frame().Command(kCmdOpen);
    }
    Frame().Command(kCmdFlipHorizontal);
    seams.prompter.shown.clear();
    for (int answer : c.answers) seams.prompter.Answer(answer);
    EXPECT_EQ(Frame().close(), c.closes);
    EXPECT_EQ(Titles(), c.titles);
    EXPECT_EQ(ReadAll(path) != before, c.written);
    seams.prompter.answers.clear();
  }
}

TEST_F(FrameTest, OneActionPerCommandInTheMenusAndOnTheToolbar) {
  ASSERT_NE(Start(), nullptr);
  QStringList menus;
  for (QAction* menu : Frame().menuBar()->actions()) menus << menu->text();
  EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&View", "&Help"}));
  auto* toolbar = Frame().findChild<QToolBar*>("59392");
  ASSERT_NE(toolbar, nullptr);
  QStringList buttons;
  for (QAction* action : toolbar->actions()) buttons << (action->isSeparator() ? "-" : action->objectName());
  EXPECT_EQ(buttons.join(' ').toStdString(),
            "57600 32775 32776 - 32771 32773 32772 - 32786 32774 32807 32792 32789 - 32795 32796 32797 32798 32803 - "
            "57670");
  for (QAction* action : toolbar->actions())
    if (!action->isSeparator()) EXPECT_FALSE(action->icon().isNull()) << action->objectName().toStdString();
  EXPECT_EQ(Frame().Action(kCmdAddVertex)->statusTip(), "Add a new vertex after the selected vertex");
  EXPECT_EQ(Frame().Action(kCmdCenter)->toolTip(), "Center");
  Frame().Command(kCmdToolbar);
  EXPECT_TRUE(toolbar->isHidden());
  EXPECT_FALSE(Frame().Action(kCmdToolbar)->isChecked());
  Frame().Command(kCmdStatusBar);
  EXPECT_TRUE(Frame().statusBar()->isHidden());
}

TEST_F(FrameTest, HelpOpensTheOnlinePagesOrSaysHelpIsMissing) {
  ASSERT_NE(Start(), nullptr);
  seams.prompter.shown.clear();
  Frame().Command(kCmdHelp);
  if (seams.launcher.opened.empty()) {
    EXPECT_EQ(Titles(), std::vector<std::string>{"Help for Talvo 2D Stencil Editor"});
  } else {
    EXPECT_NE(seams.launcher.opened[0].find("/bin/help/index.html"), std::string::npos);
  }
  runs.Then([](Driver& d) {
    EXPECT_EQ(d.Text(common::AboutBox::kVersionField), common::kVersionText);
    d.Click(platform::ui::IDOK);
  });
  Frame().Command(kCmdAbout);
  EXPECT_EQ(runs.Left(), 0u);
}

}  // namespace
}  // namespace outlinepad::testing
