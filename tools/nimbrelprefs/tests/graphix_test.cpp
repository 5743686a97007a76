// The "Graphix" and "Options" pages: lists that show their fields by the start of their text, the
// driver choice of a palette screen, the display modes, the delay slider and the two boxes.
#include <cstring>
#include <tuple>

#include "envkit/driverlist.h"
#include "fixture.h"

using namespace platform::ui;
using namespace testsupport;

namespace nimbrelprefs::test {
namespace {

class Graphix : public PrefsTest {
 protected:
  void SetUp() override {
    PrefsTest::SetUp();
    UseWorld(folder / "hall.rwq");
    ASSERT_EQ(RSSetStockRGXEntries(), 1);  // "OpenGL", "DirectX"
  }
  // The sheet on the Graphix page, on a screen of depth bits with these modes.
  Driver& OpenGraphix(int depth = 24, std::vector<std::string> modes = {}) {
    Make();
    auto& page = PageAt<CANXGraphix>(kGraphixTab);
    page.colourDepth = [depth](const QWidget&) { return depth; };
    page.displayModes = [modes] { return modes; };
    return Show(kGraphixTab);
  }
};

TEST_F(Graphix, ListsShowTheSetupAndTakeTheChoice) {
  std::strcpy(setup->record.textureResolution, "0");
  std::strcpy(setup->record.skyResolution, "1");
  std::strcpy(setup->record.displayMode, "1024x768 24 bit");
  auto& d = OpenGraphix(24, {"1024x768 24 bit", "800x600 24 bit", "1024x768 24 bit"});
  EXPECT_EQ(d.Text(CANXGraphix::kBackground), "800x600");
  EXPECT_EQ(d.Text(CANXGraphix::kImages), "auto");
  EXPECT_EQ(d.Text(CANXGraphix::kSky), "128") << "the first entry after the first that begins with 1";
  EXPECT_EQ(d.Text(CANXGraphix::kDriver), "OpenGL");
  ASSERT_EQ(d.Count(CANXGraphix::kDisplayMode), 3);
  EXPECT_EQ(d.ItemText(CANXGraphix::kDisplayMode, 0), "Current display");
  EXPECT_EQ(d.CurSel(CANXGraphix::kDisplayMode), 1);

  ASSERT_TRUE(d.Select(CANXGraphix::kImages, 3));
  EXPECT_STREQ(setup->record.textureResolution, "128");
  ASSERT_TRUE(d.Select(CANXGraphix::kImages, 0));
  EXPECT_STREQ(setup->record.textureResolution, "0");
  ASSERT_TRUE(d.Select(CANXGraphix::kBackground, 4));
  EXPECT_STREQ(setup->record.renderSize, "640x480");
  ASSERT_TRUE(d.Select(CANXGraphix::kDriver, 1));
  EXPECT_STREQ(setup->record.renderDriver, "DirectX");
  ASSERT_TRUE(d.Select(CANXGraphix::kDisplayMode, 0));
  EXPECT_STREQ(setup->record.displayMode, "Current display");
  ASSERT_TRUE(d.Click(CANXGraphix::kAcceleration));
  EXPECT_STREQ(setup->record.hardware, "YES");
  ASSERT_TRUE(d.Click(CANXGraphix::kAcceleration));
  EXPECT_STREQ(setup->record.hardware, "NO");

  ASSERT_TRUE(d.SelectPage(kOptionsTab));
  ASSERT_TRUE(d.SelectPage(kGraphixTab));
  EXPECT_EQ(d.Text(CANXGraphix::kImages), "auto") << "\"0\" shows as auto again";
  EXPECT_EQ(d.Text(CANXGraphix::kDriver), "DirectX");
}

// A palette screen renders with OpenGL, but the setup keeps its driver; an unknown display mode
// shows nothing chosen and is kept.
TEST_F(Graphix, WhatThisScreenCannotShowIsKept) {
  std::strcpy(setup->record.renderDriver, "DirectX");
  std::strcpy(setup->record.displayMode, "3000x2000 32 bit");
  auto& d = OpenGraphix(8, {"800x600 24 bit"});
  EXPECT_EQ(d.Text(CANXGraphix::kDriver), "OpenGL");
  EXPECT_EQ(d.CurSel(CANXGraphix::kDisplayMode), -1);
  d.Click(IDOK);
  const std::string saved = ReadAll(folder / "hall.rss");
  EXPECT_NE(saved.find("[GFX][7]DirectX"), std::string::npos);
  EXPECT_NE(saved.find("[DMO][16]3000x2000 32 bit"), std::string::npos);
}

using Options = PrefsTest;

TEST_F(Options, TheDelaySliderAndItsLabel) {
  struct Case {
    const char* stored;
    int position;
    const char* label;
  } cases[] = {
      {"100", 80, "fast [100 ms]"}, {"0", 100, "fast [0 ms]"},     {"450", 10, "fast [450 ms]"},
      {"1000", 9, "fast [1000 ms]"}, {"9000", 1, "fast [9000 ms]"}, {"600", 10, "fast [600 ms]"},
      {"20000", 1, "fast [20000 ms]"}, {"75ms", 85, "fast [75 ms]"},
  };
  for (const Case& c : cases) {
    std::strcpy(setup->record.stepInterval, c.stored);
    auto& d = Open(kOptionsTab);
    EXPECT_EQ(d.AsSheet()->ActivePage()->TemplateId(), CANXOptions::kTemplate);
    auto& page = PageAt<CANXOptions>(kOptionsTab);
    EXPECT_EQ(page.Pos(CANXOptions::kSlider), c.position) << c.stored;
    EXPECT_EQ(d.Text(CANXOptions::kDelayLabel), c.label) << c.stored;
    EXPECT_STREQ(setup->record.stepInterval, c.stored) << "kept until the slider moves";
  }
  auto& d = Open(kOptionsTab);
  for (auto [position, delay] : {std::pair{100, "0"}, {80, "100"}, {10, "450"}, {9, "1000"}, {1, "9000"}}) {
    ASSERT_TRUE(d.Slide(CANXOptions::kSlider, position));
    EXPECT_STREQ(setup->record.stepInterval, delay) << position;
  }
  EXPECT_EQ(d.Text(CANXOptions::kDelayLabel), "fast [9000 ms]");
}

TEST_F(Options, SoundAndStaticPreview) {
  auto& d = Open(kOptionsTab);
  EXPECT_FALSE(d.Checked(CANXOptions::kSound)) << "the default setup is muted";
  EXPECT_TRUE(d.Checked(CANXOptions::kStaticPreview));
  for (auto [box, first, second, field] :
       {std::tuple{CANXOptions::kSound, "NO", "YES", setup->record.soundOff},
        {CANXOptions::kStaticPreview, "DYNAMIC", "STATIC", setup->record.previewKind}}) {
    ASSERT_TRUE(d.Click(box));
    EXPECT_STREQ(field, first) << box;
    ASSERT_TRUE(d.Click(box));
    EXPECT_STREQ(field, second) << box;
  }
}

}  // namespace
}  // namespace nimbrelprefs::test
