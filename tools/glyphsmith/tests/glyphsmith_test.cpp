// glyphsmith against a fake engine on a real channel: the item goes out and comes back through
// the eight pages, Cancel and unusable requests leave the request file alone, and the field rules
// grey what the item's kind may not change.
#include <gtest/gtest.h>

#include <QLabel>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/plugcom.h"
#include "requestfixture.h"
#include "glyphsmith.h"
#include "pages.h"
#include "platform/ui/harness.h"
#include "recordkit/tagfile.h"
#include "wizard.h"

using namespace platform::ui;
using namespace testsupport;
using glyphsmith::MayChange;

namespace {

// Each test posts an item as a request, scripts the windows that will open, calls Run, and then
// reads both the reply to the master and the request file, which carries the answer.
class GlyphsmithTest : public RequestFixture {
 protected:
  void SetUp() override {
    UseSettingsIn(folder);
    Start("Rt0003.tmp");
  }

  void TearDown() override { ExpectScriptsSpent(); }

  // Fixes the addressee, so the tests pass only the item; the base version has to be named in full
  // because this one hides it.
  void Post(const CItemProp& item) { RequestFixture::Post(item, "GLYPHSMITH"); }

  // Walks from the first page to the last, letting each page do something on its way.
  static ScriptedRuns::Script WalkAndFinish(std::function<void(Driver&, int page)> onPage = {}) {
    // The callback is captured by value because the script runs later, inside Run, after this
    // function has returned. It is called before the click, so it sees the page with that index on
    // show: pages 0 to 6 are left with Next and page 7 with Finish.
    return [onPage](Driver& d) {
      for (int page = 0; page < 8; ++page) {
        if (onPage) onPage(d, page);
        d.Click(page < 7 ? ID_WIZNEXT : ID_WIZFINISH);
      }
    };
  }

  // The values are chosen to differ from those of a new item, such as scale 2.5 against 1, and
  // from each other, such as tiling 3 across and 4 down. A field that is dropped, reset or swapped
  // on its way through the pages then shows up in the answer.
  static CItemProp Item(int kind) {
    CItemProp item;
    item.IPInitialise();
    std::strcpy(item.title, "Notes");
    std::strcpy(item.target, "/home/u/notes.txt");
    std::strcpy(item.workingFolder, "/home/u/");
    std::strcpy(item.shapeFile, "/media/box.rsf");
    std::strcpy(item.textureFile, "/media/wood.bmp");
    std::strcpy(item.worldDimensions, "1,2");
    std::strcpy(item.roomDimensions, "2");
    std::strcpy(item.dimensions, "2,3");
    std::strcpy(item.statementFile, "/media/door.rvc");
    std::strcpy(item.collisionSound, "/media/bump.wav");
    item.shapeType = kind;
    item.scale = 2.5f;
    item.footprintDetail = 2;
    item.recordedSize = 4096;
    item.sizeCheck = 1;
    item.runWhileAway = 0;
    item.lightSpread = 30.0f;
    item.lightColor = 0x00112233;
    item.tileAcross = 3;
    item.tileDown = 4;
    item.worldDynamicLight = 1;
    item.tuv = 2;
    return item;
  }
};

// Calls the rule function directly, without a wizard. Code 6 shows both conditions at work: kind 0
// with "a.rsf" gives 1, the same kind with "a.RIQ" gives 0 because the ending is matched in
// capitals too, and kind 1 gives 0 whatever the shape. The last row has codes without a rule,
// which must answer 0.
TEST(GlyphsmithRules, FieldRulesByKindAndShape) {
  struct Case {
    int code;
    int kind;
    const char* shape;
    int expected;
  } cases[] = {
      {0, 0, "", 1},        {0, 1, "a.RAV", 1},  {0, 0, "a.rsf", 0},  {0, 9, "a.riq", 0},
      {1, 0, "", 0},        {1, 3, "a.rsf", 1},
      {2, 0, "a.rsf", 1},   {2, 9, "", 1},       {2, 1, "", 0},       {2, 2, "", 0},    {2, 3, "", 0},
      {4, 0, "", 1},        {4, 1, "", 0},       {5, 9, ".rav", 1},   {5, 3, "", 0},
      {6, 0, "a.rsf", 1},   {6, 9, "a.riq", 0},  {6, 0, "a.RIQ", 0},  {6, 1, "a.rsf", 0},
      {7, 0, "", 1},        {7, 1, "", 1},       {7, 2, "", 0},       {7, 3, "", 0},    {7, 9, ".rav", 1},
      {8, 1, "", 1},        {8, 0, "", 0},       {8, 2, "", 0},
      {3, 0, "", 0},        {9, 0, "", 0},       {-1, 0, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MayChange(c.code, c.kind, c.shape), c.expected)
        << "code " << c.code << " kind " << c.kind << " shape " << c.shape;
}

// An existing item is walked through untouched, so any difference is one the wizard made by
// itself. The item starts with force reload 1 and "run while away" 5, values the wizard is
// expected to change to 0 and 1.
TEST_F(GlyphsmithTest, FinishWithoutChangesHandsTheItemBackFieldByField) {
  CItemProp item = Item(9);
  item.function = 1;
  item.forceReload = 1;
  item.runWhileAway = 5;
  Post(item);
  runs.Then(WalkAndFinish([](Driver& d, int page) {
    if (page == 1) {
      EXPECT_EQ(d.Text(1036), "Notes");
      EXPECT_EQ(d.Text(1050), "/home/u/notes.txt");
    }
    if (page == 3) EXPECT_EQ(d.Text(1068), "2.5");
  }));
  glyphsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CItemProp back = Answer();
  // What the wizard normalises: force reload off, "run while away" to 0 or 1.
  item.forceReload = 0;
  // The page holds only the opposite flag, pause when inactive: 5 becomes pause 0, and pause 0 is
  // written back as 1.
  item.runWhileAway = 1;
  CItemProp expected;
  expected.IPInitialise();
  // The expected item makes the same trip as the answer, saved, loaded and saved again. Anything
  // the file format itself changes, such as the digits of a float, then happens on both sides, and
  // the two files can be compared as text.
  ASSERT_TRUE(FFSaveItemProp((folder / "expected").c_str(), &item));
  ASSERT_TRUE(FFLoadItemProp((folder / "expected").c_str(), &expected));
  std::remove((folder / "expected").c_str());
  ASSERT_TRUE(FFSaveItemProp((folder / "expected").c_str(), &expected));
  std::remove((folder / "got").c_str());
  ASSERT_TRUE(FFSaveItemProp((folder / "got").c_str(), &back));
  EXPECT_EQ(ReadAll(folder / "got"), ReadAll(folder / "expected"));
}

// The first round has no request file and the second has one of zero length; both mean a new item
// and not an error. The title is the one thing typed, because the page demands it, so the other
// values checked are the defaults.
TEST_F(GlyphsmithTest, MissingOrEmptyRequestStartsANewItem) {
  for (bool empty : {false, true}) {
    std::remove(request.c_str());
    if (empty) WriteAll(request, "");
    ASSERT_TRUE(master.Post(request, "GLYPHSMITH"));
    runs.Then(WalkAndFinish([](Driver& d, int page) {
      if (page == 1) {
        EXPECT_EQ(d.Text(1036), "");
        d.Type(1036, "Fresh");
      }
      if (page == 3) EXPECT_EQ(d.Text(1068), "1");
    }));
    glyphsmith::Run({request});
    ASSERT_EQ(master.Answer(), "SLAVEFINISH");
    CItemProp back = Answer();
    EXPECT_STREQ(back.title, "Fresh");
    EXPECT_STREQ(back.target, "");
    EXPECT_FLOAT_EQ(back.scale, 1.0f);
    EXPECT_EQ(back.footprintDetail, 1);
    // A new item starts without the door set, and a function of -1 must stay as it is instead of
    // becoming 0.
    EXPECT_EQ(back.function, -1);
    EXPECT_EQ(back.runWhileAway, 0);
    EXPECT_EQ(back.tileAcross, 1);
  }
}

TEST_F(GlyphsmithTest, CancelAndUnusableRequestsLeaveTheFileAlone) {
  Post(Item(0));
  const std::string before = ReadAll(request);
  // The typed title reaches the page but not the record, since pages are copied back only after
  // Finish.
  runs.Then([](Driver& d) {
    d.Click(ID_WIZNEXT);
    d.Type(1036, "Changed");
    d.Click(IDCANCEL);
  });
  glyphsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), before);

  // Not empty and no item: a message, cancelled, never rewritten, no wizard.
  WriteAll(request, "[ROOM]\nnot an item\n");
  ASSERT_TRUE(master.Post(request, "GLYPHSMITH"));
  glyphsmith::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), "[ROOM]\nnot an item\n");
  // The count covers both runs: the cancelled wizard must not have prompted at all, and the
  // unusable request must have prompted once.
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
  EXPECT_EQ(runs.Unscripted().size(), 0u);
}

TEST_F(GlyphsmithTest, AnAnswerThatCannotBeWrittenCancels) {
  // The request's folder disappears under the wizard: nothing can be renamed over the file.
  TempFolder gone;
  const std::string path = gone / "Rt0009.tmp";
  CItemProp item = Item(0);
  ASSERT_TRUE(FFSaveItemProp(path.c_str(), &item));
  ASSERT_TRUE(master.Post(path, "GLYPHSMITH"));
  runs.Then([&](Driver& d) {
    std::remove(path.c_str());
    // A folder can be removed only when it is empty, so the request goes first, and the assertion
    // also catches any other file the wizard might have left beside it.
    ASSERT_EQ(rmdir(gone.Path().c_str()), 0);
    // The user finishes normally here; the cancel reply comes from the failed write, so that the
    // master doesn't read an answer that isn't there.
    for (int page = 0; page < 7; ++page) d.Click(ID_WIZNEXT);
    d.Click(ID_WIZFINISH);
  });
  glyphsmith::Run({path});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  ASSERT_FALSE(seams.prompter.shown.empty());
  EXPECT_NE(seams.prompter.shown.back().text.find("cannot be written"), std::string::npos);
}

// Everything happens on page 1. First an empty title blocks Next, then browsing to a desktop entry
// supplies the title from its Name line and the working folder from its location. The target now
// differs from the old one, so the recorded size goes from 4096 to -1, while the size check
// setting stays 1.
TEST_F(GlyphsmithTest, TitleIsRequiredAndANewTargetForgetsTheRecordedSize) {
  CItemProp item = Item(0);
  Post(item);
  runs.Then(WalkAndFinish([this](Driver& d, int page) {
    if (page != 1) return;
    d.Type(1036, "");
    d.Click(ID_WIZNEXT);
    EXPECT_EQ(d.AsSheet()->ActiveIndex(), 1) << "an empty title keeps the user on the page";
    ASSERT_FALSE(seams.prompter.shown.empty());
    EXPECT_EQ(seams.prompter.shown.back().text, "You must give your icon at least a Title");
    d.Type(1036, "");
    // The file dialog's answer and the file itself must be in place before the click, because the
    // click opens the dialog and reads the chosen file before it returns.
    seams.files.Answer(folder / "tool.desktop");
    WriteAll(folder / "tool.desktop", "[Desktop Entry]\nType=Application\nName=My Tool\nExec=tool\n");
    d.Click(1051);
    EXPECT_EQ(d.Text(1036), "My Tool");
    EXPECT_EQ(d.Text(1118), folder.Path() + "/");
  }));
  glyphsmith::Run({request});
  CItemProp back = Answer();
  EXPECT_STREQ(back.title, "My Tool");
  EXPECT_EQ(back.target, folder / "tool.desktop");
  EXPECT_EQ(back.recordedSize, -1);
  EXPECT_EQ(back.sizeCheck, 1);
}

// Plugin on the target page: the chosen stream plug-in becomes the target with its channel and
// command; the icon type no longer applies.
TEST_F(GlyphsmithTest, PluginTakesTheStreamPluginWithItsChannelAndCommand) {
  // The target is later compared as a string, so links and relative parts in the build folder's
  // path are resolved first.
  const std::string stream =
      std::filesystem::canonical(TALVO_BINARY_DIR).string() + "/plugins/teststream_rsi.dll";
  CItemProp item = Item(0);
  std::strcpy(item.target, stream.c_str());
  std::strcpy(item.iconType, "Text");
  Post(item);
  runs.Then(WalkAndFinish([](Driver& d, int page) {
    if (page == 1) d.Click(1091);
  }));
  // This second script drives the dialog that the click on 1091 opens. It runs while the first
  // script is still inside that click, and the walk goes on once OK has closed the dialog.
  runs.Then([](Driver& c) {
    c.DoubleClick(CRPlugCom::kChannels, 1);
    c.Select(CRPlugCom::kCommands, 1);
    c.Click(CRPlugCom::kSelectCommand);
    c.Click(IDOK);
  });
  glyphsmith::Run({request});
  CItemProp back = Answer();
  EXPECT_EQ(back.target, stream);
  EXPECT_EQ(back.workingFolder, std::filesystem::path(stream).parent_path().string() + "/");
  EXPECT_EQ(back.streamItemChannel, 1);
  // Row 1 of the command list has to be handed over as the command's identifier, not as its row
  // number.
  EXPECT_EQ(back.streamCommand, CRPlugCom::kEnablePlugins);
  EXPECT_STREQ(back.iconType, "");
}

// Walks each kind through the pages and cancels. The floor and ceiling rows are grey throughout,
// while a wall keeps its footprint button and its sounds. The shape is "/media/box.rsf" in each
// case, so the scale field is never grey because of a ".riq" ending, only because of the kind.
TEST_F(GlyphsmithTest, PagesGreyWhatTheKindMayNotChange) {
  struct Case {
    int kind;
    bool target, shape, footprint, scale, light, sounds;
  } cases[] = {
      {0, true, true, true, true, true, true},
      {1, false, false, true, false, false, true},
      {2, false, false, false, false, false, false},
      {3, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    CItemProp item = Item(c.kind);
    item.lightOn = 1;
    Post(item);
    runs.Then([&c](Driver& d) {
      d.Click(ID_WIZNEXT);
      EXPECT_EQ(d.Enabled(1050), c.target) << c.kind;
      EXPECT_EQ(d.Enabled(1090), c.target) << c.kind;
      d.Click(ID_WIZNEXT);
      EXPECT_EQ(d.Enabled(1074), c.shape) << c.kind;
      EXPECT_EQ(d.Enabled(1121), c.footprint) << c.kind;
      d.Click(ID_WIZNEXT);
      EXPECT_EQ(d.Enabled(1068), c.scale) << c.kind;
      d.Click(ID_WIZNEXT);
      EXPECT_EQ(d.Enabled(1133), c.light) << c.kind;
      d.Click(ID_WIZNEXT);
      d.Click(ID_WIZNEXT);
      EXPECT_EQ(d.Enabled(1076), c.sounds) << c.kind;
      EXPECT_EQ(d.Enabled(1083), c.sounds) << c.kind;
      // This button stays available for all four kinds, unlike the sound fields beside it.
      EXPECT_TRUE(d.Enabled(1003));
      d.Click(IDCANCEL);
    });
    glyphsmith::Run({request});
    EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  }
}

// The light page's note on the world's lighting is read whole, never cut at the page's edge.
TEST_F(GlyphsmithTest, TheLightPagesNoteShowsWhole) {
  Post(Item(0));  // dynamic world lighting on: the longer note
  runs.Then([](Driver& d) {
    for (int page = 0; page < 4; ++page) d.Click(ID_WIZNEXT);
    // The measurements below need the final layout, so pending layout work has to be done first.
    d.Settle();
    QWidget* note = d.Find(1140);
    ASSERT_NE(note, nullptr);
    const QString text = QString::fromStdString(d.Text(1140));
    EXPECT_EQ(text, "Dynamic lighting is ON for this world (change via World Wizard)");
    const auto* label = qobject_cast<QLabel*>(note);
    // A wrapping label must be at least as tall as the lines its width forces. Another kind of
    // widget is measured as a single line, whose text has to fit between its margins.
    const bool whole = label ? label->height() >= label->heightForWidth(label->width())
                             : note->fontMetrics().horizontalAdvance(text) <= note->contentsRect().width();
    EXPECT_TRUE(whole) << "width " << note->width();
    d.Click(IDCANCEL);
  });
  glyphsmith::Run({request});
}

// Kind 0 starts as a door (function 1) and kind 3 as sky (function 2). Clearing the check must
// bring either back to -1; leaving the old number would keep the item a door or sky after the user
// had turned it off.
TEST_F(GlyphsmithTest, DoorAndSkyOffClearTheFunction) {
  struct Case {
    int kind, function;
    int expected;
  } cases[] = {{0, 1, -1}, {3, 2, -1}};
  for (const Case& c : cases) {
    CItemProp item = Item(c.kind);
    item.function = c.function;
    // Without a shape the texture may be changed; the ".rsf" shape that Item sets would make
    // MayChange refuse it.
    std::strcpy(item.shapeFile, "");
    Post(item);
    seams.colours.answers.clear();
    // Button 1003 exists on both pages and opens a different dialog on each, so the page number
    // decides which script below gets the dialog.
    runs.Then(WalkAndFinish([&c](Driver& d, int page) {
      if (c.kind == 0 && page == 6) d.Click(1003);  // advanced behaviour: the door check
      if (c.kind == 3 && page == 5) d.Click(1003);  // texture options: the sky check
    }));
    if (c.kind == 0) {
      runs.Then([](Driver& d) {
        EXPECT_TRUE(d.Checked(1083));
        d.Click(1083);
        d.Click(IDOK);
      });
    } else {
      runs.Then([](Driver& d) {
        d.Click(1012);  // the sky box of the texture options
        d.Click(IDOK);
      });
    }
    glyphsmith::Run({request});
    ASSERT_EQ(master.Answer(), "SLAVEFINISH");
    EXPECT_EQ(Answer().function, c.expected) << c.kind;
  }
}

}  // namespace

namespace {

// The tilings start at 0 and the options dialog is only confirmed. Kinds 0 and 9 come back with 1
// in both directions, while the floor and ceiling keep their 0. Choosing an ".ico" sets the icon
// index to "0", and a bitmap leaves it empty, in capitals as well.
TEST_F(GlyphsmithTest, TextureTilingsAndIconIndex) {
  struct Case {
    int kind;
    const char* texture;
    int tiling;              // after the texture options' OK, both ways
    const char* iconIndex;   // after browsing for the texture
  } cases[] = {{2, "floor.bmp", 0, ""}, {3, "sky.ico", 0, "0"}, {0, "box.ico", 1, "0"}, {9, "wood.BMP", 1, ""}};
  for (const Case& c : cases) {
    CItemProp item = Item(c.kind);
    std::strcpy(item.shapeFile, "");
    item.tileAcross = 0;
    item.tileDown = 0;
    Post(item);
    seams.files.Answer(folder / c.texture);
    runs.Then(WalkAndFinish([](Driver& d, int page) {
      if (page != 5) return;
      // Browsing comes first so that the options open with the new texture already chosen; both
      // windows are done before the walk moves on.
      d.Click(1052);
      d.Click(1003);
    }));
    runs.Then([](Driver& d) { d.Click(IDOK); });
    glyphsmith::Run({request});
    ASSERT_EQ(master.Answer(), "SLAVEFINISH");
    CItemProp back = Answer();
    EXPECT_EQ(back.textureFile, folder / c.texture);
    EXPECT_STREQ(back.iconIndex, c.iconIndex) << c.texture;
    EXPECT_EQ(back.tileAcross, c.tiling) << c.kind;
    EXPECT_EQ(back.tileDown, c.tiling) << c.kind;
  }
}

}  // namespace
