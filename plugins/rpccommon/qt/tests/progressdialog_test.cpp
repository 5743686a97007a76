// Dialog 130, the Qt form of the progress window, driven off screen by control id.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include "platform/ui/harness.h"
#include "rpccommon/progressdialog.h"

namespace {

using platform::ui::Driver;
using platform::ui::IDCANCEL;

class ProgressDialog : public ::testing::Test {
 protected:
  void SetUp() override { platform::ui::OffscreenApplication(); }
  static int Bar(Driver& d) { return qobject_cast<QProgressBar*>(d.Find(RPC_PROGRESS_BAR))->value(); }
};

TEST_F(ProgressDialog, ShowsTextAndPositionInItsControls) {
  RPCQtReporter reporter;
  std::unique_ptr<RPCProgress> progress = reporter.OpenProgress("Conversion Progress...");
  ASSERT_NE(progress, nullptr);
  auto& window = static_cast<RPCProgressDialog&>(*progress).Window();
  Driver d(window);
  EXPECT_TRUE(d.IsOpen());
  EXPECT_EQ(d.Title(), "Conversion Progress...");
  EXPECT_EQ(window.TemplateId(), 130);
  EXPECT_EQ(window.windowModality(), Qt::ApplicationModal);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window.pos(), QPoint(screen.width() / 2 - 200, screen.height() / 2 - 50));

  EXPECT_EQ(RPCProgressStep(progress.get(), 1, 2), 1);
  EXPECT_EQ(d.Text(RPC_PROGRESS_TEXT), "Conversion... (may take some minutes)");
  EXPECT_EQ(Bar(d), 50);
  EXPECT_FALSE(d.Type(RPC_PROGRESS_TEXT, "typed"));  // read only
  progress->SetPosition(101);
  EXPECT_EQ(Bar(d), 0);
  EXPECT_EQ(RPCProgressStep(progress.get(), 3, 3), 1);
  EXPECT_EQ(Bar(d), 100);
}

TEST_F(ProgressDialog, CancelClosesTheWindowAndStopsTheWork) {
  RPCQtReporter reporter;
  std::unique_ptr<RPCProgress> progress = reporter.OpenProgress("Converting...");
  Driver d(static_cast<RPCProgressDialog&>(*progress).Window());
  ASSERT_TRUE(d.Click(IDCANCEL));
  EXPECT_TRUE(progress->Cancelled());
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(progress->SetText("more"), 0);
  EXPECT_EQ(progress->SetPosition(10), 0);
}

// A click that waits in the event queue reaches the window at the work's next step, which stops.
TEST_F(ProgressDialog, TheWorkPumpsTheQueueSoCancelGetsThrough) {
  RPCQtReporter reporter;
  std::unique_ptr<RPCProgress> progress = reporter.OpenProgress("Converting...");
  Driver d(static_cast<RPCProgressDialog&>(*progress).Window());
  QTimer::singleShot(0, [&] { d.Click(IDCANCEL); });
  EXPECT_EQ(RPCProgressStep(progress.get(), 0, 10), 0);
}

}  // namespace

#include <QApplication>
#include <filesystem>
#include <unistd.h>

#include "corekit/ravbuilder.h"
#include "rpccommon/converterloader.h"
#include "scratchfolder.h"

namespace {

// The polygon-reduction plug-in, loaded as a host loads it, shows dialog 130 while it works.
TEST_F(ProgressDialog, ThePluginShowsItWhileItWorks) {
  const systest::ScratchFolder scratch("talvo_rpcqt");
  const std::filesystem::path& folder = scratch.path();
  CRAVBuilder mesh;
  mesh.VBInitialise();
  CRAVBaseTriangle t;
  t.VTInitialise();
  t.VTGetMemory();
  t.vertex[1] = {1, 0, 0};
  t.vertex[2] = {0, 1, 0};
  mesh.VBAddCopyTriangle(&t);
  char name[RU_MAX_PATH + 1];
  std::snprintf(name, sizeof name, "%s", (folder / "in.rav").c_str());
  ASSERT_EQ(mesh.VBStore2RAVFile(name), 1);

  CRConverterLoader loader;
  ASSERT_EQ(loader.CLLoad("meshtrim_rpc.dll"), 1);
  const RPCOperationTable* p = loader.CLTable();
  p->RPCInitialise(loader.CLLoadedPath().c_str());
  p->RPCSetSourceFilename(name);
  p->RPCSetDestinationFilename((folder / "out.rav").c_str());
  std::string title;
  QTimer::singleShot(0, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = dynamic_cast<platform::ui::Dialog*>(w);
      if (dialog && dialog->TemplateId() == RPC_PROGRESS_TEMPLATE && dialog->IsOpen()) {
        Driver d(*dialog);
        title = d.Title();
        d.Click(IDCANCEL);
      }
    }
  });
  EXPECT_EQ(p->RPCDoGenerate(), 0);  // cancelled
  EXPECT_EQ(title, "Converting...");
  EXPECT_FALSE(std::filesystem::exists(folder / "out.rav"));
}

}  // namespace
