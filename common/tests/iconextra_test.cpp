// The texture options dialog and its sampled-animation set-up, driven off screen by control id:
// how the options open, what each box and button changes, refusals and the colour chooser.
#include <gtest/gtest.h>

#include <QPalette>
#include <ostream>
#include <string>

#include "common/animcom.h"
#include "common/iconextra.h"
#include "platform/ui/harness.h"
#include "platform/ui/qtcolour.h"

namespace {

using platform::ui::Driver;
using platform::ui::IDCANCEL;
using platform::ui::IDOK;
using E = CIconExtra;

// The application object comes before any widget of a fixture.
struct WithApplication {
  // This lives in a base class because C++ builds bases before members: by the time a fixture
  // constructs its dialog member, the application already exists. As a member declared after the
  // dialog it would come too late.
  WithApplication() { platform::ui::OffscreenApplication(); }
};

// Members are built in the order declared and destroyed in reverse, so the seams stand in for the
// desktop's boxes before the options dialog exists and outlive it.
class IconExtraTest : public ::testing::Test, private WithApplication {
 protected:
  void SetUp() override { options.IEInitialise(); }
  platform::ui::TestSeams seams;
  CIconExtra options;
};

// Each variable starts at a value that initialising does not give (-5, 7, "x"), so a getter that
// left its argument untouched would fail here instead of passing by luck.
TEST_F(IconExtraTest, InitialiseGivesEveryOptionAValue) {
  int lr = -5, ud = -5, transparent = -5;
  uint32_t colour = 7;
  char file[261] = "x";
  options.IEGetTilingLR(lr);
  options.IEGetTilingUD(ud);
  options.IEGetIsTransparency(transparent);
  options.IEGetTransparencyColor(colour);
  EXPECT_EQ(lr, 1);
  EXPECT_EQ(ud, 1);
  EXPECT_EQ(transparent, 0);
  EXPECT_EQ(colour, 0u);
  // The text getters return 0 when there is no text to hand over, so callers must test the result
  // before they use the buffer.
  EXPECT_EQ(options.IEGetTextureFile(file), 0);
  EXPECT_EQ(options.IEGetIconIndexText(file), 0);
  EXPECT_TRUE(options.IEIsDefaultTilingUD());
}

// One row of the table below: the first fields are what the test sets before opening, the bools
// are what the controls must then show.
struct Opening {
  const char* name;
  int tilingLR;       // default is 1
  const char* file;   // texture file
  const char* index;  // current index text; default "0"
  int sky;            // -2: no call (no ceiling), else IESetIsSkyFace's argument
  bool lrChecked, lrEditEnabled;
  bool iconChecked, iconBoxEnabled, selectEnabled;
  bool skyEnabled, skyChecked;
  // GoogleTest finds this friend through its argument type and prints the case's name on a
  // failure, not the raw bytes of the struct.
  friend void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }
};

class IconExtraOpening : public IconExtraTest, public ::testing::WithParamInterface<Opening> {};

// All options are set before Open and the controls are read with no click in between, so the
// checks cover only how the dialog translates its stored options.
TEST_P(IconExtraOpening, ShowsTheOptions) {
  const Opening& o = GetParam();
  options.IESetDefaultTilingLR(1);
  options.IESetTilingLR(o.tilingLR);
  options.IESetTextureFile(o.file);
  options.IESetDefaultIconIndex(0);
  options.IESetIconIndexText(o.index);
  // Leaving the call out is not the same as passing 0: with no call the sky box is disabled, with
  // 0 it is enabled but clear.
  if (o.sky != -2) options.IESetIsSkyFace(o.sky);
  options.Open();
  Driver d(options);
  EXPECT_EQ(d.Checked(E::kDefaultTilingLR), o.lrChecked);
  EXPECT_EQ(d.Enabled(E::kTilingLR), o.lrEditEnabled);
  EXPECT_EQ(d.Text(E::kTilingLR), std::to_string(o.tilingLR));
  EXPECT_EQ(d.Text(E::kDefaultIcon), "Use the default icon from this icon-bearing file?");
  EXPECT_EQ(d.Checked(E::kDefaultIcon), o.iconChecked);
  EXPECT_EQ(d.Enabled(E::kDefaultIcon), o.iconBoxEnabled);
  EXPECT_EQ(d.Enabled(E::kSelectIcon), o.selectEnabled);
  EXPECT_EQ(d.Enabled(E::kSky), o.skyEnabled);
  EXPECT_EQ(d.Checked(E::kSky), o.skyChecked);
  // Untouched flags: modulation shown inverted, the set-up buttons off with their boxes.
  EXPECT_TRUE(d.Checked(E::kModulate));
  EXPECT_FALSE(d.Enabled(E::kTransparencyColour));
  EXPECT_FALSE(d.Enabled(E::kSetupStream));
  EXPECT_FALSE(d.Enabled(E::kSetupSampling));
  EXPECT_TRUE(d.Enabled(IDOK));
}

// Two rows traced: tiling 4 against the default 1 clears the tiling box and opens the edit, and a
// .bmp has its icon box clear and disabled although its index "0" equals the default. For
// tool.exe, index 3 against default 0 clears the icon box and enables Select, while sky value 5
// leaves the sky box clear, since of the values tried only 1 ticks it.
INSTANTIATE_TEST_SUITE_P(
    States, IconExtraOpening,
    ::testing::Values(
        Opening{"DefaultTilingNoTextureNoCeiling", 1, "", "", -2, true, false, false, true, true, false, false},
        Opening{"OwnTilingPictureSky", 4, "/m/brick.bmp", "0", 1, false, true, false, false, false, true, true},
        Opening{"ExeAtDefaultIndexNotSky", 1, "/m/tool.EXE", "0", 0, true, false, true, true, false, true, false},
        Opening{"ExeAtOtherIndexNotSky", 2, "/m/tool.exe", "3", 5, false, true, false, true, true, true, false},
        Opening{"CplAtDefaultIndex", 1, "/m/panel.cpl", "0", -2, true, false, true, true, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The UD box goes from own value 7 to the default 3 and locks its edit; the LR box goes the other
// way and takes typed text. Both results are then read back after one OK.
TEST_F(IconExtraTest, TilingBoxesCopyTheDefaultAndRangeIsCheckedOnOK) {
  options.IESetDefaultTilingUD(3);
  options.IESetTilingUD(7);
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(E::kDefaultTilingUD));
  EXPECT_TRUE(d.Checked(E::kDefaultTilingUD));
  EXPECT_FALSE(d.Enabled(E::kTilingUD));
  EXPECT_EQ(d.Text(E::kTilingUD), "3");
  ASSERT_TRUE(d.Click(E::kDefaultTilingLR));  // unchecks: the edit opens
  EXPECT_TRUE(d.Enabled(E::kTilingLR));

  // 513 and 512 lie on either side of the upper limit. The refused value costs one message and
  // leaves the dialog open, so the user can correct it in place.
  ASSERT_TRUE(d.Type(E::kTilingLR, "513"));
  d.Click(IDOK);
  EXPECT_TRUE(options.IsOpen());
  EXPECT_EQ(seams.prompter.shown.size(), 1u);
  ASSERT_TRUE(d.Type(E::kTilingLR, "512"));
  d.Click(IDOK);
  EXPECT_FALSE(options.IsOpen());
  EXPECT_EQ(options.Result(), IDOK);
  int lr = 0, ud = 0;
  options.IEGetTilingLR(lr);
  options.IEGetTilingUD(ud);
  EXPECT_EQ(lr, 512);
  EXPECT_EQ(ud, 3);
}

// The default is given as the text "2" and the current index as the number 2; they must compare
// equal for the icon box to open ticked. Clearing the box is then enough to enable Select, though
// the index itself has not changed.
TEST_F(IconExtraTest, ExeAtDefaultIndexOffersSelectOnlyOnceTheBoxIsCleared) {
  options.IESetTextureFile("/m/tool.exe");
  options.IESetDefaultIconIndexText("2");
  options.IESetIconIndex(2);
  options.Open();
  Driver d(options);
  EXPECT_FALSE(d.Enabled(E::kSelectIcon));
  ASSERT_TRUE(d.Click(E::kDefaultIcon));
  EXPECT_TRUE(d.Enabled(E::kSelectIcon));
  EXPECT_FALSE(d.Checked(E::kDefaultIcon));
}

// Index 4 differs from default 1, so the box opens clear and the click ticks it. That must
// overwrite the 4 with 1, which shows only in the index text read back after OK.
TEST_F(IconExtraTest, CheckingDefaultIconCopiesTheDefaultIndex) {
  options.IESetTextureFile("/m/lib.dll");
  options.IESetDefaultIconIndex(1);
  options.IESetIconIndex(4);
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(E::kDefaultIcon));
  EXPECT_FALSE(d.Enabled(E::kSelectIcon));
  d.Click(IDOK);
  char index[17] = {};
  ASSERT_EQ(options.IEGetIconIndexText(index), 1);
  EXPECT_STREQ(index, "1");
}

// Until IESetIsSkyFace is called the getter returns 0, meaning that the face has no sky setting at
// all. Passing 0 supplies a setting that is off, which the box can then turn on.
TEST_F(IconExtraTest, SkyOnlyForCeilings) {
  int sky = -1;
  EXPECT_EQ(options.IEGetIsSkyFace(sky), 0);
  EXPECT_EQ(options.IEIsSkyFace(), 0);
  options.IESetIsSkyFace(0);
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(E::kSky));
  d.Click(IDOK);
  ASSERT_EQ(options.IEGetIsSkyFace(sky), 1);
  EXPECT_EQ(sky, 1);
  EXPECT_EQ(options.IEIsSkyFace(), 1);
}

// Modulation is stored as its negative, so its box starts ticked and the click clears it, raising
// noModulate to 1. The other three boxes start clear and are ticked, so four clicks give four
// flags of 1 and a sum of 4.
TEST_F(IconExtraTest, FlagBoxesToggleTheirFlagsAndButtons) {
  options.Open();
  Driver d(options);
  for (int box : {E::kModulate, E::kTransparent, E::kStream, E::kSampled}) ASSERT_TRUE(d.Click(box));
  EXPECT_TRUE(d.Enabled(E::kTransparencyColour));
  EXPECT_TRUE(d.Enabled(E::kSetupStream));
  EXPECT_TRUE(d.Enabled(E::kSetupSampling));
  d.Click(IDOK);
  int noModulate = 0, transparent = 0, stream = 0, sampled = 0;
  options.IEGetNoModulate(noModulate);
  options.IEGetIsTransparency(transparent);
  options.IEGetIsStreamInterface(stream);
  options.IEGetIsSampledAnimation(sampled);
  EXPECT_EQ(noModulate + transparent + stream + sampled, 4);
}

TEST_F(IconExtraTest, ChosenColourKeepsItsChannelsAndPaintsTheSwatch) {
  constexpr uint32_t kChosen = 0x00123456;  // blue 0x12, green 0x34, red 0x56
  options.IESetIsTransparency(1);
  options.IESetTransparencyColor(0x000000FF);
  // The answers are used up in order, one for each click on the colour button, so both must be
  // queued before the first click.
  seams.colours.answers.push_back(kChosen);
  seams.colours.answers.push_back(std::nullopt);  // then the user cancels
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(E::kTransparencyColour));
  ASSERT_TRUE(d.Click(E::kTransparencyColour));
  // The second request starts from kChosen, which shows that the first answer was taken at once,
  // before OK. The cancelled request must leave that colour in place.
  ASSERT_EQ(seams.colours.asked.size(), 2u);
  EXPECT_EQ(seams.colours.asked[0], 0x000000FFu);
  EXPECT_EQ(seams.colours.asked[1], kChosen);
  // Red is the lowest byte of the stored colour, while QColor takes red first: 0x00123456 becomes
  // (0x56, 0x34, 0x12). Swapped channels would show here.
  EXPECT_EQ(d.Find(E::kSwatch)->palette().color(QPalette::Window), QColor(0x56, 0x34, 0x12));
  d.Click(IDOK);
  uint32_t colour = 0;
  options.IEGetTransparencyColor(colour);
  EXPECT_EQ(colour, kChosen);
}

// Type, direction and distance come back from the set-up dialog; delay 9 and width 0.5 must
// survive both runs unchanged.
TEST_F(IconExtraTest, SamplingSetupTakesBackThreeValuesOnOKOnly) {
  options.IESetIsSampledAnimation(1);
  options.IESetSampledAnimType(3);
  options.IESetSampledAnimDirection(45.0f);
  options.IESetSampledAnimDistance(0.02f);
  options.IESetSampledAnimDelay(9);
  options.IESetSampledAnimWidth(0.5f);
  // The set-up dialog runs inside the click that opens it, so the test cannot drive it from the
  // next line. Each script queued here drives one such run, in order.
  platform::ui::ScriptedRuns runs;
  runs.Then([](Driver& a) {
    EXPECT_EQ(a.ItemText(CRAnimCom::kType, a.CurSel(CRAnimCom::kType)), "ZigZag");
    a.Type(CRAnimCom::kDirection, "90");
    a.Select(CRAnimCom::kType, 1);
    a.Click(IDCANCEL);
  });
  runs.Then([](Driver& a) {
    a.Select(CRAnimCom::kType, 2);
    a.Type(CRAnimCom::kDirection, "30.5");
    a.Type(CRAnimCom::kDistance, "-0.05");
    a.Click(IDOK);
  });
  options.Open();
  Driver d(options);
  ASSERT_TRUE(d.Click(E::kSetupSampling));
  // The first run edited the direction and type and then cancelled, so the options must still hold
  // 3 and 45.
  int type = 0;
  float angle = 0, step = 0, width = 0;
  options.IEGetSampledAnimType(type);
  options.IEGetSampledAnimDirection(angle);
  EXPECT_EQ(type, 3);
  EXPECT_FLOAT_EQ(angle, 45.0f);

  ASSERT_TRUE(d.Click(E::kSetupSampling));
  // A count of 0 proves that both scripts ran; otherwise the expectations inside them could be
  // skipped unnoticed.
  EXPECT_EQ(runs.Left(), 0u);
  EXPECT_TRUE(runs.LeftOpen().empty());
  d.Click(IDOK);
  int delay = 0;
  options.IEGetSampledAnimType(type);
  options.IEGetSampledAnimDirection(angle);
  options.IEGetSampledAnimDistance(step);
  options.IEGetSampledAnimDelay(delay);
  options.IEGetSampledAnimWidth(width);
  EXPECT_EQ(type, 2);
  EXPECT_FLOAT_EQ(angle, 30.5f);
  EXPECT_FLOAT_EQ(step, -0.05f);
  EXPECT_EQ(delay, 9);
  EXPECT_FLOAT_EQ(width, 0.5f);
}

// Read-only mode blocks only the way to accept: boxes still toggle and enable their buttons.
// Clicking the disabled OK returns false and leaves the dialog open, so Cancel has to end it.
TEST_F(IconExtraTest, ReadOnlyWorksButOnlyCancelCloses) {
  options.IESetReadOnly(1);
  options.Open();
  Driver d(options);
  EXPECT_FALSE(d.Enabled(IDOK));
  EXPECT_TRUE(d.Click(E::kTransparent));
  EXPECT_TRUE(d.Enabled(E::kTransparencyColour));
  EXPECT_FALSE(d.Click(IDOK));
  EXPECT_TRUE(options.IsOpen());
  EXPECT_TRUE(d.Click(IDCANCEL));
  EXPECT_EQ(options.Result(), IDCANCEL);
}

// The values -1 and 5 lie just outside the types 0 to 4. OK then stores the row shown, so an
// unknown type is replaced by 0 and not kept.
TEST(AnimComTest, UnknownTypeOpensOnStraightLineAndReturnsZero) {
  platform::ui::OffscreenApplication();
  for (int type : {-1, 5}) {
    CRAnimCom anim;
    anim.ACSetAnimType(type);
    anim.Open();
    Driver d(anim);
    EXPECT_EQ(d.ItemText(CRAnimCom::kType, d.CurSel(CRAnimCom::kType)), "Straight line");
    d.Click(IDOK);
    int got = -7;
    anim.ACGetAnimType(got);
    EXPECT_EQ(got, 0);
  }
  EXPECT_EQ(CRAnimCom::TypeOfRowText("Squirm"), 4);
  // A text that matches no row gives 0, the same answer as the straight line, so callers cannot
  // tell the two apart.
  EXPECT_EQ(CRAnimCom::TypeOfRowText("Spiral"), 0);
}

TEST(AnimComTest, SteppingDistanceRange) {
  platform::ui::OffscreenApplication();
  platform::ui::TestSeams seams;
  const struct {
    const char* text;
    bool accepted;
  } cases[] = {{"1.5", false}, {"0.01", true}, {"-1.0", true}, {"-1.01", false}};
  for (const auto& c : cases) {
    CRAnimCom anim;
    // Starting from type 4 and picking row 1 makes the type's change visible even in the cases
    // where the distance is refused.
    anim.ACSetAnimType(4);
    anim.Open();
    Driver d(anim);
    d.Select(CRAnimCom::kType, 1);
    d.Type(CRAnimCom::kDistance, c.text);
    d.Click(IDOK);
    EXPECT_EQ(!anim.IsOpen(), c.accepted) << c.text;
    int type = 0;
    anim.ACGetAnimType(type);
    EXPECT_EQ(type, 1) << "the type is taken before the check: " << c.text;
    // A refused distance leaves the dialog open, so it is closed here before anim is destroyed at
    // the end of the pass.
    if (anim.IsOpen()) anim.EndDialog(IDCANCEL);
  }
}

}  // namespace
