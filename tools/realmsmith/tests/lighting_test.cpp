// The lighting page, its light and fog dialogs and the sun-position control: what the dialogs
// show and hand back, fog and background kept equal, the place of the sun kept exactly unless the
// dot was dragged, and the control's pixels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPalette>
#include <cstring>
#include <vector>

#include "lighting.h"
#include "platform/ui/qtcolour.h"
#include "suncontrol.h"
#include "worldfixture.h"

using namespace platform::ui;
using namespace testsupport;
using namespace realmsmith;

namespace {

// Index from 0, so five clicks on Next from the first page reach the lighting page, page 6.
constexpr int kLightingPage = 5;

// Moves the pointer to (x, y) over the control, with or without the left button.
void MoveTo(QWidget& control, int x, int y, bool leftButton = true) {
  const QPointF at(x, y);
  // A move has no button of its own, so the held button goes into the second button argument, the
  // one mouseMoveEvent tests.
  QMouseEvent move(QEvent::MouseMove, at, control.mapToGlobal(at), Qt::NoButton,
                   leftButton ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
  // Delivered before the call returns, so the dot can be checked straight away.
  QCoreApplication::sendEvent(&control, &move);
}

// Reads the swatch from its palette's window colour and turns it back into the form the record
// uses, with red in the lowest byte.
uint32_t SwatchColour(Driver& d, int id) { return ToColorRef(d.Find(id)->palette().color(QPalette::Window)); }

CRMultiControl* SunControl(Driver& d) { return dynamic_cast<CRMultiControl*>(d.Find(CRWSetupLight::kPlace)); }

// Walks to the lighting page, runs what the test does there, then finishes.
ScriptedRuns::Script OnLightingPage(std::function<void(Driver&)> there) {
  // The script runs later, inside Run, so the callable is captured by value. A failed ASSERT
  // leaves only this script, skipping both the test's part and Finish.
  return [there](Driver& d) {
    for (int i = 0; i < kLightingPage; ++i) d.Click(ID_WIZNEXT);
    ASSERT_EQ(d.AsSheet()->ActiveIndex(), kLightingPage);
    there(d);
    while (d.AsSheet()->ActiveIndex() < 7) d.Click(ID_WIZNEXT);
    d.Click(ID_WIZFINISH);
  };
}

// With a radius of 48 the dot lies at x = 48 + 48 * nx and y = 48 - 48 * ny, so (0.5, -0.5) gives
// (72, 72). The results are whole pixels, which is why the numbers read back match the ones put
// in.
TEST(SunControl, TheStoredPlaceGivesTheDotAtTheFirstPaint) {
  OffscreenApplication();
  struct Case {
    float nx, ny;
    QPoint dot;
  } cases[] = {
      {0.0f, 0.0f, {48, 48}}, {1.0f, 1.0f, {96, 0}}, {-1.0f, -1.0f, {0, 96}}, {0.5f, -0.5f, {72, 72}},
  };
  for (const Case& c : cases) {
    CRMultiControl control;
    control.MCSetNx(c.nx);
    control.MCSetNy(c.ny);
    EXPECT_EQ(control.Dot(), QPoint(-1, -1)) << "not placed before the first paint";
    // grab() renders the widget without showing it, which runs paintEvent and places the dot.
    control.grab();
    EXPECT_EQ(control.Dot(), c.dot) << c.nx << "," << c.ny;
    EXPECT_FLOAT_EQ(control.MCGetNx(), c.nx);
    EXPECT_FLOAT_EQ(control.MCGetNy(), c.ny);
    EXPECT_FALSE(control.MCWasDragged());
  }
  // At the edge, the next drag keeps the dot 4 pixels inside.
  CRMultiControl control;
  control.MCSetNx(1.0f);
  control.MCSetNy(1.0f);
  control.grab();
  // The first move only records the pointer; the second moves by nothing but still clamps, taking
  // the dot from (96, 0) to (92, 4).
  MoveTo(control, 50, 50);
  MoveTo(control, 50, 50);
  EXPECT_EQ(control.Dot(), QPoint(92, 4));
}

// The expected values follow integer division: 3 / 2 is 1 and -3 / 2 is -1. Three moves of 1 add
// nothing, as each move is halved alone and 1 / 2 is 0. A step of -200 asks for 48 - 100, which
// clamps to 4.
TEST(SunControl, DraggingMovesTheDotByHalfThePointersMovement) {
  OffscreenApplication();
  struct Case {
    const char* name;
    std::vector<int> moves;  // pointer steps to the right after the first move
    int dx;                  // where the dot ends, from the centre
  } cases[] = {
      {"one move of 10", {10}, 5},        {"one move of 3", {3}, 1},        {"three moves of 1", {1, 1, 1}, 0},
      {"one move of -3", {-3}, -1},       {"two moves of 10", {10, 10}, 10}, {"far left", {-200}, 4 - 48},
      {"far right", {200}, 92 - 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CRMultiControl control;
    control.grab();
    int x = 30;
    MoveTo(control, x, 30);  // the first move only starts the drag
    EXPECT_EQ(control.Dot(), QPoint(48, 48));
    for (int step : c.moves) MoveTo(control, x += step, 30);
    EXPECT_EQ(control.Dot(), QPoint(48 + c.dx, 48));
    // A drag too small to shift the dot does not count as one.
    EXPECT_EQ(control.MCWasDragged(), c.dx != 0);
  }

  // A move without the button ends the drag: the next move with it only starts a new one.
  CRMultiControl control;
  control.grab();
  MoveTo(control, 10, 10);
  // (10, 20) halved is (5, 10), added to (48, 48).
  MoveTo(control, 20, 30);
  EXPECT_EQ(control.Dot(), QPoint(53, 58));
  MoveTo(control, 40, 40, false);
  // The button was up in between, so this move starts afresh at (60, 60); the jump from (20, 30)
  // does not reach the dot.
  MoveTo(control, 60, 60);
  EXPECT_EQ(control.Dot(), QPoint(53, 58));
  MoveTo(control, 50, 70);
  EXPECT_EQ(control.Dot(), QPoint(48, 63));
  EXPECT_FLOAT_EQ(control.MCGetNy(), -15.0f / 48.0f) << "up is positive";
}

// Red is the low byte and blue the third: 0x00112233 shows red 0x33 and blue 0x11. The shift by 16
// needs no mask because the top byte is 0 in all four values.
TEST(ColourSeam, AWindowsColourValueSurvivesTheWayThroughQt) {
  for (uint32_t colour : {0x00112233u, 0x00000000u, 0x00FFFFFFu, 0x0000FF00u}) {
    const QColor shown = ToQColor(colour);
    EXPECT_EQ(shown.red(), static_cast<int>(colour & 0xFF));
    EXPECT_EQ(shown.blue(), static_cast<int>(colour >> 16));
    EXPECT_EQ(ToColorRef(shown), colour);
  }
}

// The first script's click on the setup button opens the dialog, and the second script then drives
// it until OK. The place -0.7 and 0.3 does not fall on whole pixels, so a value recomputed from
// the dot would show up as different.
TEST_F(RealmsmithTest, TheLightDialogShowsTheWorldsLightAndOKWithoutADragKeepsThePlaceExactly) {
  WorldRecord world;
  FillDistinct(world.record);  // WLT 1, LON 3, LSH 4, WLL -0.7, WLU 0.3
  // Not above 0, so the dialog opens inverted, and OK writes the plain value -1.0 checked below.
  world.record.sunForwardsBackwards = 0.0f;
  world.record.ambientShown = 0;
  Post(world.record);
  runs.Then(OnLightingPage([](Driver& d) {
    EXPECT_TRUE(d.Checked(CRWLighting::kDynamic));
    EXPECT_TRUE(d.Click(CRWLighting::kSetupLighting));
  }));
  runs.Then([this](Driver& d) {
    EXPECT_EQ(d.Title(), "Setup lighting [page 6a]");
    EXPECT_TRUE(d.Checked(CRWSetupLight::kSunOn));
    EXPECT_TRUE(d.Checked(CRWSetupLight::kInverted)) << "WLF 0.0 is not above 0";
    EXPECT_FALSE(d.Checked(CRWSetupLight::kAmbientOn));
    EXPECT_TRUE(d.Enabled(CRWSetupLight::kSunColour));
    EXPECT_FALSE(d.Enabled(CRWSetupLight::kAmbientColour));
    EXPECT_EQ(SwatchColour(d, CRWSetupLight::kSunSwatch), 0x00112233u);
    EXPECT_EQ(SwatchColour(d, CRWSetupLight::kAmbientSwatch), 0x00445566u);
    // The colour chooser gets the record's value and hands its own back unchanged.
    seams.colours.answers = {0x00112233u};
    EXPECT_TRUE(d.Click(CRWSetupLight::kSunColour));
    ASSERT_EQ(seams.colours.asked, std::vector<uint32_t>{0x00112233u});
    // Painted (the dot has a pixel place now) but not dragged.
    SunControl(d)->grab();
    // -0.7 gives 14.4 and 0.3 gives 33.6, both cut to whole pixels: (14, 33).
    EXPECT_EQ(SunControl(d)->Dot(), QPoint(static_cast<int>(48 - 48 * 0.7f), static_cast<int>(48 - 48 * 0.3f)));
    d.Click(IDOK);
  });
  realmsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CWorldProp back;
  Load(back);
  // Compared byte for byte: pixel 14 would read back as -34 / 48, about -0.708, instead of the
  // stored -0.7.
  EXPECT_EQ(std::memcmp(&back.sunLeftRight, &world.record.sunLeftRight, sizeof(float)), 0);
  EXPECT_EQ(std::memcmp(&back.sunUpDown, &world.record.sunUpDown, sizeof(float)), 0);
  EXPECT_EQ(back.sunForwardsBackwards, -1.0f);
  EXPECT_EQ(back.sunGlobal, 1);
  EXPECT_EQ(back.ambientShown, 0);
  EXPECT_EQ(back.sunColor, 0x00112233);
  EXPECT_EQ(back.ambientColor, 0x00445566);
  EXPECT_EQ(back.sunMobile, 7) << "WLM carried unchanged";
  EXPECT_EQ(back.fogAttenuation, 0.625f) << "FGN carried unchanged";
}

TEST_F(RealmsmithTest, ADraggedSunGoesBackAsItsPixelPlaceAndCancelChangesNothing) {
  WorldRecord world;
  world.record.sunDynamic = 1;
  world.record.sunGlobal = 0;
  Post(world.record);
  runs.Then(OnLightingPage([](Driver& d) {
    // Each click opens one dialog and returns when that is closed: the first is cancelled, the
    // second ends with OK.
    d.Click(CRWLighting::kSetupLighting);
    d.Click(CRWLighting::kSetupLighting);
  }));
  runs.Then([](Driver& d) {
    EXPECT_FALSE(d.Enabled(CRWSetupLight::kSunColour)) << "the sun is off";
    EXPECT_FALSE(d.Enabled(CRWSetupLight::kInverted));
    EXPECT_TRUE(d.Click(CRWSetupLight::kSunOn));
    EXPECT_TRUE(d.Enabled(CRWSetupLight::kSunColour));
    EXPECT_TRUE(d.Click(CRWSetupLight::kInverted));
    CRMultiControl& sun = *SunControl(d);
    sun.grab();
    MoveTo(sun, 10, 10);
    MoveTo(sun, 30, -10);  // 10 right, 10 up
    d.Click(IDCANCEL);
  });
  runs.Then([](Driver& d) {
    EXPECT_FALSE(d.Checked(CRWSetupLight::kSunOn)) << "the cancelled dialog changed nothing";
    d.Click(CRWSetupLight::kSunOn);
    CRMultiControl& sun = *SunControl(d);
    sun.grab();
    EXPECT_EQ(sun.Dot(), QPoint(48, 48));
    MoveTo(sun, 10, 10);
    MoveTo(sun, 30, -10);
    EXPECT_EQ(sun.Dot(), QPoint(58, 38));
    d.Click(IDOK);
  });
  realmsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CWorldProp back;
  Load(back);
  // The dot at (58, 38) reads as (58 - 48) / 48 and (48 - 38) / 48, about 0.208 each.
  EXPECT_NEAR(back.sunLeftRight, 10.0f / 48.0f, 1e-6) << "as the record writes a number";
  EXPECT_NEAR(back.sunUpDown, 10.0f / 48.0f, 1e-6);
  EXPECT_EQ(back.sunGlobal, 1);
  EXPECT_EQ(back.sunForwardsBackwards, 1.0f) << "WLF 1.0 opens not inverted";
}

TEST_F(RealmsmithTest, FogAndBackgroundKeepOneColour) {
  WorldRecord world;
  // Two different colours show which one wins: the background's, until a new one is chosen for the
  // fog.
  world.record.background = 0x00AABBCC;
  world.record.fogColor = 0x00778899;
  world.record.fogStart = 5.0f;
  world.record.fogClipDistance = 50.0f;
  Post(world.record);
  runs.Then(OnLightingPage([this](Driver& d) {
    EXPECT_FALSE(d.Enabled(CRWLighting::kSetupFog));
    EXPECT_TRUE(d.Enabled(CRWLighting::kBackground));
    EXPECT_EQ(SwatchColour(d, CRWLighting::kBackgroundSwatch), 0x00AABBCCu);
    // Fog on: the fog takes the background's colour, and the background can no longer be set alone.
    EXPECT_TRUE(d.Click(CRWLighting::kFog));
    EXPECT_TRUE(d.Enabled(CRWLighting::kSetupFog));
    EXPECT_FALSE(d.Enabled(CRWLighting::kBackground));
    // Set before the click, because the fog dialog opens and asks for its colour while that click
    // is still being handled.
    seams.colours.answers = {0x00010203u};
    EXPECT_TRUE(d.Click(CRWLighting::kSetupFog));
    EXPECT_EQ(SwatchColour(d, CRWLighting::kBackgroundSwatch), 0x00010203u) << "the fog's colour is the background";
  }));
  runs.Then([this](Driver& d) {
    EXPECT_EQ(d.Title(), "Setup fog [page 6b]");
    EXPECT_EQ(SwatchColour(d, CRWSetupFog::kSwatch), 0x00AABBCCu);
    d.Click(CRWSetupFog::kColour);
    EXPECT_EQ(seams.colours.asked.back(), 0x00AABBCCu);
    EXPECT_EQ(SwatchColour(d, CRWSetupFog::kSwatch), 0x00010203u);
    struct Case {
      const char* start;
      const char* end;
      bool taken;
    } cases[] = {{"200", "100", false}, {"0", "1000.5", false}, {"-1", "10", false}, {"100", "100", true}};
    // Start above end, an end of 1000.5 and a negative start are each refused with one message,
    // and the dialog stays open. Equal distances are accepted and close it, so that case must come
    // last.
    for (const Case& c : cases) {
      const size_t shown = seams.prompter.shown.size();
      d.Type(CRWSetupFog::kStart, c.start);
      d.Type(CRWSetupFog::kEnd, c.end);
      d.Click(IDOK);
      EXPECT_EQ(d.IsOpen(), !c.taken) << c.start << " to " << c.end;
      if (!c.taken) ASSERT_EQ(seams.prompter.shown.size(), shown + 1);
    }
    // The first message belongs to 200 to 100, the first pair tried.
    EXPECT_EQ(seams.prompter.shown.front().text, "Start distance must be less than End distance.");
    EXPECT_EQ(seams.prompter.shown.front().title, "Setup fog");
  });
  realmsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CWorldProp back;
  Load(back);
  EXPECT_EQ(back.fogOn, 1);
  EXPECT_EQ(back.fogColor, 0x00010203);
  EXPECT_EQ(back.background, 0x00010203);
  EXPECT_EQ(back.fogStart, 100.0f);
  EXPECT_EQ(back.fogClipDistance, 100.0f);
}

TEST_F(RealmsmithTest, TheChecksOfTheLightingPageGoBackAndGreyTheirButtons) {
  WorldRecord world;
  FillDistinct(world.record);  // WLT 1, FGA 0, WIR 1
  world.record.fogOn = 2;      // anything but 1 shows unchecked
  Post(world.record);
  runs.Then(OnLightingPage([this](Driver& d) {
    EXPECT_TRUE(d.Enabled(CRWLighting::kSetupLighting));
    EXPECT_FALSE(d.Checked(CRWLighting::kFog));
    EXPECT_TRUE(d.Checked(CRWLighting::kWireFrame));
    d.Click(CRWLighting::kDynamic);
    EXPECT_FALSE(d.Enabled(CRWLighting::kSetupLighting));
    d.Click(CRWLighting::kWireFrame);
    // Answers are used in order: the first, empty, stands for a cancelled chooser, which leaves
    // the swatch alone.
    seams.colours.answers = {std::nullopt, 0x00030201u};
    d.Click(CRWLighting::kBackground);  // cancelled
    EXPECT_EQ(SwatchColour(d, CRWLighting::kBackgroundSwatch), 0x00AABBCCu);
    d.Click(CRWLighting::kBackground);
    EXPECT_EQ(SwatchColour(d, CRWLighting::kBackgroundSwatch), 0x00030201u);
    // Back and forth: the page shows what it was left with.
    d.Click(ID_WIZBACK);
    d.Click(ID_WIZNEXT);
    EXPECT_FALSE(d.Checked(CRWLighting::kDynamic));
    EXPECT_FALSE(d.Checked(CRWLighting::kWireFrame));
  }));
  realmsmith::Run({request});
  ASSERT_EQ(master.Answer(), "SLAVEFINISH");
  CWorldProp back;
  Load(back);
  EXPECT_EQ(back.sunDynamic, 0);
  EXPECT_EQ(back.wireFrame, 0);
  // Loaded as 2 and shown unchecked, it goes back as 0.
  EXPECT_EQ(back.fogOn, 0);
  EXPECT_EQ(back.background, 0x00030201);
  EXPECT_EQ(back.fogColor, 0x00778899) << "fog stays off: its colour is kept";
}

}  // namespace
