// The whole program: without an argument on the settings alone, and as the engine's helper for
// "CONTRLDIALOG" against a fake engine on a real channel.
#include "corekit/texthelp.h"
#include "linkbox/linkbox.h"
#include <QApplication>
#include <QKeyEvent>

#include "common/about.h"
#include "controlprefs.h"
#include "envkit/installdirs.h"
#include "corekit/markers.h"
#include "fixture.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"

using namespace platform::ui;
using namespace testsupport;

namespace controlprefs::test {
namespace {

class Program : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(master.Ready());
    request = folder / "Rt0007.tmp";
  }
  void TearDown() override {
    RMUSetMenuBase("");
    EXPECT_EQ(runs.Left(), 0u) << "a scripted sheet never opened";
    EXPECT_TRUE(runs.Unscripted().empty());
    EXPECT_TRUE(runs.LeftOpen().empty());
  }

  // Posts a world of three markers (the second unnamed) with this menu-base flag.
  void Post(int menuBase = 0) {
    CWorldProp world;
    world.WPInitialise();
    std::snprintf(world.name, sizeof world.name, "%s", "Harbour");
    world.menuBase = menuBase;
    for (auto [number, name] : {std::pair{1, "Quay"}, {2, ""}, {3, "Lighthouse"}}) {
      tagMarkerItem m;
      world.markers->MLInitMarker(&m);
      m.indexNumber = number;
      m.room = number;
      std::snprintf(m.name, sizeof m.name, "%s", name);
      world.markers->MLAddMarker(&m);
    }
    ASSERT_EQ(FFSaveWorldProp(request.c_str(), &world), 1);
    posted = ReadAll(request);
    ASSERT_TRUE(master.Post(request, "CONTRLDIALOG"));
  }
  static std::vector<std::string> Names(CWorldProp& world) {
    std::vector<std::string> names;
    tagMarkerItem* m = nullptr;
    for (int more = world.markers->MLSelectFirstMarker(&m); more; more = world.markers->MLSelectNextMarker(&m))
      names.emplace_back(m->name);
    return names;
  }

  FakeMaster master;
  ScriptedRuns runs;
  std::string request;
  std::string posted;
};

TEST_F(Program, WithoutAnArgumentOnlyTheSettings) {
  runs.Then([](Driver& d) {
    EXPECT_EQ(d.Title(), "Setup TALVO Controls");
    EXPECT_EQ(d.AsSheet()->PageCount(), 5);
    EXPECT_EQ(SMFlush(), 0) << "no channel in registry mode";
    ASSERT_TRUE(d.SelectPage(kMarkersTab));
    EXPECT_FALSE(d.Enabled(CRGoTo::kList));
    ASSERT_TRUE(d.SelectPage(kSpeedTab));
    ASSERT_TRUE(d.Slide(CRPerform::kTravelSlider, 60));
    d.Click(IDOK);
  });
  EXPECT_EQ(controlprefs::Run({}), 0);
  EXPECT_EQ(Stored("TravelDistance"), "60");
  EXPECT_EQ(master.Answer(), "");
}

TEST_F(Program, OkHandsBackOneWorldWithTheNewNames) {
  Post();
  runs.Then([](Driver& d) {
    EXPECT_EQ(SMFlush(), 1);
    ASSERT_TRUE(d.SelectPage(kMarkersTab));
    ASSERT_TRUE(d.Select(CRGoTo::kList, 1));
    ASSERT_TRUE(d.Type(CRGoTo::kName, "Beacon"));
    ASSERT_TRUE(d.Click(CRGoTo::kUpdate));
    d.Click(IDOK);
  });
  controlprefs::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");
  CWorldProp back;
  back.WPInitialise();
  ASSERT_EQ(FFLoadWorldProp(request.c_str(), &back), 1);
  EXPECT_STREQ(back.name, "Harbour");
  EXPECT_EQ(Names(back), (std::vector<std::string>{"Quay", "", "Beacon"}));
  // One block: the file is exactly what one world record writes.
  const std::string written = ReadAll(request);
  std::remove(request.c_str());
  ASSERT_EQ(FFSaveWorldProp(request.c_str(), &back), 1);
  EXPECT_EQ(written, ReadAll(request));
}

TEST_F(Program, CancelLeavesTheRequestFileAsItWas) {
  Post();
  runs.Then([](Driver& d) {
    ASSERT_TRUE(d.SelectPage(kMarkersTab));
    ASSERT_TRUE(d.Click(CRGoTo::kDelete));
    d.Click(IDCANCEL);
  });
  controlprefs::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), posted);
}

TEST_F(Program, KeysAppliedBeforeCancelStay) {
  Post();
  runs.Then([](Driver& d) {
    ASSERT_TRUE(d.Click(CRKeyBoard::kPad));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier, "w");
    QApplication::sendEvent(d.Find(CRKeyBoard::kKeyField), &press);
    ASSERT_TRUE(d.Click(ID_APPLY_NOW));
    d.Click(IDCANCEL);
  });
  controlprefs::Run({request});
  EXPECT_EQ(Stored("KeyForward"), "87");
  EXPECT_EQ(master.Answer(), "SLAVECANCEL");
  EXPECT_EQ(ReadAll(request), posted);
}

TEST_F(Program, AnUnreadableRequestIsCancelledAndTheSheetStillRuns) {
  WriteAll(request, "[ITEM]\r\nnot a world\r\n");
  ASSERT_TRUE(master.Post(request, "CONTRLDIALOG"));
  runs.Then([this](Driver& d) {
    EXPECT_EQ(master.Answer(), "SLAVECANCEL") << "answered before the sheet";
    ASSERT_TRUE(d.SelectPage(kMarkersTab));
    EXPECT_EQ(d.Text(CRGoTo::kNote).rfind("NB: To edit GoTo Markers", 0), 0u);
    ASSERT_TRUE(d.SelectPage(kSpeedTab));
    ASSERT_TRUE(d.Slide(CRPerform::kTravelSlider, 20));
    d.Click(IDOK);
  });
  controlprefs::Run({request});
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(ReadAll(request), "[ITEM]\r\nnot a world\r\n");
  EXPECT_EQ(Stored("TravelDistance"), "20");
}

TEST_F(Program, APresentationWorldMovesTheSettingsToThePlayers) {
  Post(1);
  runs.Then([](Driver& d) {
    char base[RU_MAX_PATH + 1] = "";
    EXPECT_EQ(RMUGetMenuBase(base), 1);
    EXPECT_NE(std::string(base), "/");
    d.Click(IDOK);
  });
  controlprefs::Run({request});
  EXPECT_EQ(master.Answer(), "SLAVEFINISH");
  EXPECT_EQ(Stored("KeyForward"), "38");  // read through the redirection while it is set
  RMUSetMenuBase("");
  EXPECT_EQ(Stored("KeyForward"), "missing");  // the desktop's own settings never saw it
}

TEST_F(Program, HelpOpensTheOnlineHelpWhenTheInstallIsKnown) {
  runs.Then([](Driver& d) {
    d.Click(ID_HELP);
    d.Click(IDCANCEL);
  });
  controlprefs::Run({});
  char help[RU_MAX_PATH + 1];
  if (RSGetTALVOHelpFile(help) && RUIsFileReadable(help))
    EXPECT_EQ(seams.launcher.opened, std::vector<std::string>{help});
  else
    EXPECT_TRUE(seams.launcher.opened.empty());
}

}  // namespace
}  // namespace controlprefs::test
