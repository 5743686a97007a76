/*
 * Checks how the text files beside an install kit are written and read: the wizard state in the
 * .DAT file and the install kind in the .TYP file. WizardStateFile writes and rereads the state as
 * numbered lines, while ReadSheetState turns the same lines into a SheetState. The cases cover
 * short files, both line endings, overlong lines and paths that cannot be read.
 */
#include "wizardstate/statefile.h"

#include <gtest/gtest.h>

#include <string>

#include "setupscratch.h"

namespace {

using setup::StateRead;

class StateFile : public SetupScratch {
 protected:
  // The kit's path without an ending; the code under test is given this name and adds .DAT or
  // .TYP.
  std::string Name() const { return (root / "kit" / setup::kInstallName).string(); }
  std::string Dat() const { return Name() + ".DAT"; }
  void WriteDat(const std::string& text) const { Write(Dat(), text); }
};

TEST_F(StateFile, FrontProgramWritesSixLinesAndReadsThemBack) {
  std::filesystem::create_directories(root / "kit");
  setup::WizardStateFile file;
  EXPECT_EQ(file.Write(), 0);  // no name yet
  EXPECT_EQ(file.Read(), 0);
  file.SetFileName(Name());
  file.SetText(2, setup::kFirstPage);
  file.SetText(3, "/home/u/talvo/");
  ASSERT_EQ(file.Write(), 1);
  EXPECT_EQ(Read(Dat()), "\nFIRST PAGE\n/home/u/talvo/\n\n\nSETUP\n");
  file.SetReboot(1);
  ASSERT_EQ(file.Write(), 1);
  // A second object, so the values compared can only have come from the file.
  setup::WizardStateFile back;
  back.SetFileName(Name());
  ASSERT_EQ(back.Read(), 1);
  EXPECT_EQ(back.Text(3), "/home/u/talvo/");
  EXPECT_EQ(back.Reboot(), 1);
  // Replaced by rename: no temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root / "kit"), {}), 1);
}

// The wizard library's reading, line by line.
TEST_F(StateFile, SheetStateCases) {
  const struct {
    const char* text;
    StateRead read;
    bool destination;
    const char* target;
    const char* argument;
  } kCases[] = {
      {"\nFIRST PAGE\n/t/\n/d/\n\nSETUP\n", StateRead::Read, false, "/t/", "SetupWizard"},
      {"\nSET TARGET\r\n/t/\r\n/d/\r\n\r\nREBOOT\r\n", StateRead::Read, true, "/t/", "SetupReboot"},
      // Five lines: the set-up program still gets its mode word.
      {"\nFIRST PAGE\n/t/\n/d/\n\n", StateRead::Read, false, "/t/", "SetupWizard"},
      {"\nFIRST PAGE\n/t/", StateRead::Read, false, "/t/", "SetupWizard"},
      {"", StateRead::Read, false, "", "SetupWizard"},
  };
  for (const auto& c : kCases) {
    WriteDat(c.text);
    setup::SheetState state;
    EXPECT_EQ(setup::ReadSheetState(Dat(), state), c.read) << c.text;
    EXPECT_EQ(state.startAtDestination, c.destination) << c.text;
    EXPECT_EQ(state.target, c.target) << c.text;
    EXPECT_EQ(state.setupArgument, c.argument) << c.text;
  }
}

// A line over 260 characters, or a file that cannot be read, fails: never an empty target.
TEST_F(StateFile, OverLongLinesAndUnreadableFilesFail) {
  WriteDat("\nFIRST PAGE\n/" + std::string(300, 'a') + "/\n/d/\n\nSETUP\n");
  setup::SheetState state;
  // Marks the state, to show that a failed read leaves it untouched.
  state.target = "kept";
  EXPECT_EQ(setup::ReadSheetState(Dat(), state), StateRead::Failed);
  EXPECT_EQ(state.target, "kept");
  setup::WizardStateFile file;
  file.SetFileName(Name());
  EXPECT_EQ(file.Read(), 0);

  // '/' and 259 letters make exactly 260 characters, which must still pass.
  WriteDat("\nFIRST PAGE\n/" + std::string(259, 'a') + "\n");  // 260: the most a line holds
  EXPECT_EQ(setup::ReadSheetState(Dat(), state), StateRead::Read);

  std::filesystem::remove(Dat());
  // Missing is kept apart from Failed because CISUWizard::Prepare goes on without a state file but
  // stops on one it cannot read.
  EXPECT_EQ(setup::ReadSheetState(Dat(), state), StateRead::Missing);
  std::filesystem::create_directories(Dat());  // a folder where the file should be
  EXPECT_EQ(setup::ReadSheetState(Dat(), state), StateRead::Failed);
  EXPECT_FALSE(setup::WriteSheetState(Dat(), state, setup::kFirstPage));
}

TEST_F(StateFile, InstallKindIsExactAndFoundWithoutCase) {
  const struct {
    const char* text;
    int kind;
  } kCases[] = {{"FREEBITS\n", setup::kAddOnPack}, {"MOREBITS\r\nrest", setup::kUpgradePack},
                {"freebits\n", setup::kFullProduct}, {"", setup::kFullProduct}, {"FULL\n", setup::kFullProduct}};
  for (const auto& c : kCases) {
    // The ending is lower case on disk while KitFile is asked for ".TYP", so the file is found
    // only if case is ignored. The word inside must match exactly: "freebits" gives the full
    // product.
    Write(root / "kit" / "ISUtalvo.typ", c.text);
    int kind = 0;
    EXPECT_TRUE(setup::ReadInstallKind(setup::KitFile(Name(), ".TYP"), kind)) << c.text;
    EXPECT_EQ(kind, c.kind) << c.text;
  }
  std::filesystem::remove(root / "kit" / "ISUtalvo.typ");
  int kind = 0;
  // Without the file the answer is false and the kind is that of the full product.
  EXPECT_FALSE(setup::ReadInstallKind(setup::KitFile(Name(), ".TYP"), kind));
  EXPECT_EQ(kind, setup::kFullProduct);
}

}  // namespace
