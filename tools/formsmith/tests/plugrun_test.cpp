// CRPlugRun on converter plug-ins built for the tests: loads that fail in each way the contract
// allows, plug-ins outside the plugins folder, configuration and generation, and a dialog that
// cannot be ended while a generation runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QKeyEvent>
#include <filesystem>
#include <functional>

#include "fakemaster.h"
#include "platform/sys/desktop.h"
#include "platform/ui/harness.h"
#include "plugrun.h"

using namespace platform::ui;
using namespace testsupport;
using formsmith::CRPlugRun;

namespace {

std::function<void(const std::string&)> g_hook;

}  // namespace

// The fake plug-ins call this while they configure or generate, as the user's events would come.
extern "C" __attribute__((visibility("default"))) void FormsmithTestPluginHook(const char* what) {
  if (g_hook) g_hook(what);
}

namespace {

std::string Fake(const std::string& name) { return CRConverterLoader::CLFolder() + "/formtest_" + name + "_rpc.dll"; }

class PlugRun : public ::testing::Test {
 protected:
  void SetUp() override { dialog.Open(); }
  void TearDown() override { g_hook = nullptr; }

  int Load(const std::string& path) {
    dialog.RRSetPluginFile(path);
    return dialog.RRLoadPlugin();
  }
  std::string LastMessage() const { return seams.prompter.shown.empty() ? "" : seams.prompter.shown.back().text; }

  struct App {
    App() { OffscreenApplication(); }
  } app;  // before the first widget
  TempFolder folder;
  TestSeams seams;
  CRPlugRun dialog;
  Driver d{dialog};
};

TEST_F(PlugRun, LoadsOnlyWholePluginsThatStartAndSaysWhyNot) {
  ASSERT_EQ(Load(Fake("good")), 1);
  EXPECT_EQ(d.Text(1031), RPC_VERSION_TEXT);
  EXPECT_EQ(d.Text(1034), "test converter");
  EXPECT_EQ(d.Text(1032), Fake("good"));
  EXPECT_TRUE(seams.prompter.shown.empty());

  // A copy of a good plug-in elsewhere is refused, naming the plugins folder.
  std::filesystem::copy_file(Fake("good"), folder / "formtest_good_rpc.dll");
  struct Case {
    std::string path;
    std::string why;
  } cases[] = {
      {Fake("partial"), "operations"},  // 13 entries: the 14th ordinal is missing
      {Fake("noinit"), "did not start"},
      {folder / "formtest_good_rpc.dll", CRConverterLoader::CLFolder()},
      {CRConverterLoader::CLFolder() + "/../plugins/formtest_good.dll", "_rpc.dll"},
      {CRConverterLoader::CLFolder() + "/absent_rpc.dll", "absent_rpc.dll"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Load(Fake("good")), 1);
    const size_t shown = seams.prompter.shown.size();
    EXPECT_EQ(Load(c.path), 0) << c.path;
    EXPECT_FALSE(dialog.RRIsLoaded()) << "the plug-in loaded before is gone as well: " << c.path;
    EXPECT_EQ(d.Text(1031), "") << c.path;
    EXPECT_EQ(d.Text(1034), "") << c.path;
    ASSERT_EQ(seams.prompter.shown.size(), shown + 1) << c.path;
    EXPECT_NE(LastMessage().find(c.why), std::string::npos) << LastMessage();
    // Without a plug-in both options say they are missing.
    d.Click(1030);
    EXPECT_EQ(LastMessage(), "There is no configuration\ndialog for this plugin");
    d.Click(1037);
    EXPECT_EQ(LastMessage(), "There is no separate generation option");
  }
}

TEST_F(PlugRun, ConfigurationGivesTheNamesBackOrSaysThereIsNone) {
  ASSERT_EQ(Load(Fake("noconfig")), 1);
  d.Click(1030);
  EXPECT_EQ(LastMessage(), "There is no configuration\ndialog for this plugin");
  ASSERT_EQ(Load(Fake("good")), 1);
  d.Type(1029, "a.3ds");
  d.Click(1030);
  EXPECT_EQ(d.Text(1029), "configured.3ds");
  EXPECT_EQ(d.Text(1028), "configured.rav");
}

TEST_F(PlugRun, NothingEndsTheDialogWhileItGenerates) {
  ASSERT_EQ(Load(Fake("good")), 1);
  d.Type(1029, "model.3ds");
  d.Type(1028, folder / "model.rav");
  std::vector<bool> enabled;
  g_hook = [&](const std::string& what) {
    ASSERT_EQ(what, "generate");
    for (int id : {1033, 1030, 1036, 1035, 1037, ID_HELP, IDOK, IDCANCEL}) enabled.push_back(d.Enabled(id));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
    dialog.close();
    EXPECT_TRUE(dialog.IsOpen()) << "Escape and the close box wait for the generation";
  };
  d.Click(1037);
  EXPECT_EQ(enabled, std::vector<bool>(8, false));
  EXPECT_TRUE(dialog.IsOpen());
  EXPECT_TRUE(d.Enabled(IDOK));
  EXPECT_EQ(ReadAll(folder / "model.rav"), "model.3ds");
  EXPECT_TRUE(seams.prompter.shown.empty());

  g_hook = nullptr;
  ASSERT_EQ(Load(Fake("badgen")), 1);
  d.Click(1037);
  EXPECT_EQ(LastMessage(), "The file could not be read:\nmodel.3ds");
  EXPECT_TRUE(dialog.IsOpen());
  d.Click(IDCANCEL);
  EXPECT_FALSE(dialog.IsOpen());
}

// A generation that fails says why, as far as the host can see: the source it cannot read (a
// missing file, or a damaged one that the DirectX converter cannot read), or the RAV file that
// cannot be written; never the plug-in's version or the disk space when neither is the cause.
TEST_F(PlugRun, AFailedGenerationNamesItsCause) {
  ASSERT_EQ(Load(CRConverterLoader::CLFolder() + "/importx_rpc.dll"), 1);
  const std::string damaged = folder / "damaged.x";
  WriteAll(damaged, "xof 0302txt 0032\nMesh {\n 3;\n 1.0; 2.0\n");
  const std::string shut = folder / "shut";
  std::filesystem::create_directory(shut);
  std::filesystem::permissions(shut, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  const bool root = geteuid() == 0;  // writes anywhere
  const struct {
    std::string source, destination, message;
  } cases[] = {
      {damaged, folder / "damaged.rav",
       "The file could not be read:\n" + damaged + "\nIt is not a file that this plugin converts, or it is damaged."},
      {folder / "missing.x", folder / "missing.rav", "The file could not be read:\n" + folder / "missing.x"},
      {damaged, shut + "/out.rav", "The RAV file could not be written:\n" + shut + "/out.rav"},
  };
  for (const auto& c : cases) {
    if (root && c.destination.rfind(shut, 0) == 0) continue;
    d.Type(1029, c.source);
    d.Type(1028, c.destination);
    d.Click(1037);
    EXPECT_EQ(LastMessage(), c.message) << c.source;
    EXPECT_FALSE(std::filesystem::exists(c.destination)) << c.destination;
  }
  std::filesystem::permissions(shut, std::filesystem::perms::owner_all);
}

TEST_F(PlugRun, ChoosingFilesKeepsTheNamesAndEndsTheMeshInRav) {
  // A new mesh without a name yet is offered in the user's folder, not the install's.
  seams.files.Answer(std::nullopt);
  d.Click(1035);
  EXPECT_EQ(seams.files.asked.back().initial, platform::sys::ShellFolderPath(platform::sys::ShellFolder::Documents));

  d.Type(1029, "/m/ship.x");
  d.Type(1028, "/m/ship.rav");
  seams.files.Answer(Fake("good"));
  d.Click(1033);
  EXPECT_TRUE(dialog.RRIsLoaded());
  EXPECT_EQ(seams.files.asked.back().initial, CRConverterLoader::CLFolder());
  EXPECT_EQ(d.Text(1029), "/m/ship.x");
  EXPECT_EQ(d.Text(1028), "/m/ship.rav");

  seams.files.Answer("/m/boat").Answer("/m/Boat.RAV").Answer("/m/boat.3ds");
  d.Click(1035);
  EXPECT_EQ(d.Text(1028), "/m/boat.rav");
  d.Click(1035);
  EXPECT_EQ(d.Text(1028), "/m/Boat.RAV");
  d.Click(1036);
  EXPECT_EQ(d.Text(1029), "/m/boat.3ds");
  d.Click(IDOK);
  EXPECT_EQ(dialog.RRGetSourceFile(), "/m/boat.3ds");
  EXPECT_EQ(dialog.RRGetDestinationFile(), "/m/Boat.RAV");
  EXPECT_EQ(dialog.RRGetPluginFile(), Fake("good"));

  dialog.RRClear();
  EXPECT_FALSE(dialog.RRIsLoaded()) << "clearing unloads";
  EXPECT_EQ(dialog.RRGetPluginFile(), "");
}

}  // namespace
