// The sheet over one setup: the pages its flags choose, saving once for every shown page, and the
// "Choose" and "World" pages that name the setup file and the world.
#include <cstring>

#include "fixture.h"

using namespace platform::ui;
using namespace testsupport;

namespace nimbrelprefs::test {
namespace {

// A setup file's line: the tag, the value's length, the value.
std::string Line(const char* tag, const std::string& value) {
  return std::string(tag) + "[" + std::to_string(value.size()) + "]" + value + "\r\n";
}

// A picture of 2 x 2 grey pixels, 24 bits.
std::string SmallBitmap() {
  std::string bmp(54 + 16, '\0');
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xff);
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, static_cast<uint32_t>(bmp.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, 2, 4);
  put(22, 2, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, 16, 4);
  for (size_t i = 54; i < bmp.size(); ++i) bmp[i] = static_cast<char>(0x80);
  return bmp;
}

using Sheet = PrefsTest;

TEST_F(Sheet, ThePagesWhoseFlagsReadYesInTheirOrder) {
  Make();
  std::vector<std::string> tabs;
  for (int i = 0; i < sheet->PageCount(); ++i) tabs.push_back(sheet->Page(i)->Caption());
  EXPECT_EQ(tabs, (std::vector<std::string>{"Welcome", "Choose", "World", "Journey", "Options", "Graphix",
                                            "Things to try", "Internet", "Export"}));
  EXPECT_EQ(sheet->windowTitle().toStdString(), "Nimbrel Screensaver setup");
  for (const char* flag : {"NO", "yes", ""}) {
    std::strcpy(setup->record.showExport, flag);
    CAWizard other(*setup);
    ASSERT_EQ(other.PageCount(), 8) << flag;
    EXPECT_EQ(other.Page(7)->Caption(), "Internet");
  }
  std::strcpy(setup->record.showWelcome, "NO");
  std::strcpy(setup->record.showGraphics, "no");
  CAWizard branded(*setup);
  ASSERT_EQ(branded.PageCount(), 6);
  EXPECT_EQ(branded.Page(0)->Caption(), "Choose");
}

// With no own path the setup is named after the world; OK saves it once whatever pages were shown.
TEST_F(Sheet, OkOnTheWorldPageWritesTheSetupThePointerAndTheChoice) {
  const std::string world = folder / "halls/hall.rwq";
  WriteAll(world, "world");
  UseWorld(world);
  auto& d = Open(kWorldTab);
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_NE(ReadAll(folder / "halls/hall.rss").find(Line("[WOR]", world)), std::string::npos);
  EXPECT_EQ(ReadAll(folder / "halls/hall.nss"), folder / "halls/hall.rss");
  EXPECT_EQ(UseWorldOf("Nimbrel"), world);
  EXPECT_TRUE(Boxes().empty());
}

// Nothing can be written (the world's folder is gone, the user's saver folder is no folder): one
// warning for OK after five pages, and the sheet stays open so that nothing is lost.
TEST_F(Sheet, AFailingSaveWarnsOnceAndKeepsTheSheet) {
  const std::string savers = UserData() + "/talvo3d/savers";
  std::filesystem::remove_all(savers);
  WriteAll(savers, "in the way");
  UseWorld(folder / "gone/hall.rwq");
  auto& d = Open(kChooseTab);
  for (int tab : {kWorldTab, kJourneyTab, kOptionsTab, kGraphixTab}) ASSERT_TRUE(d.SelectPage(tab));
  d.Click(IDOK);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Screensaver setup: Cannot save screensaver setup.\nPlease check file permissions and space."}));
  EXPECT_TRUE(d.IsOpen());
  std::filesystem::remove(savers);
  d.Click(IDOK);
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(Exists(savers + "/hall.rss")) << "the world's folder cannot be written: the user's own copy";
  EXPECT_EQ(setup->record.settingsFile, savers + "/hall.rss");
}

// Open reads another setup, its world and journey named relative to it, and refills the pages.
TEST_F(Sheet, OpenReadsASetupAndRefillsThePages) {
  const std::string file = folder / "w/garden.rss";
  WriteAll(file, Line("[WOR]", "?TALVORWQDIR?garden.rwq") + Line("[TYP]", "CUSTOM") +
                     Line("[JFN]", "?TALVORWQDIR?walk.rkp"));
  auto& d = Open(kWorldTab);
  ASSERT_TRUE(d.SelectPage(kJourneyTab));
  ASSERT_TRUE(d.SelectPage(kChooseTab));
  seams.files.Answer(file);
  ASSERT_TRUE(d.Click(CAGeneral::kOpen));
  ASSERT_EQ(seams.files.asked.size(), 1u);
  EXPECT_EQ(seams.files.asked[0].title, "Select and load screensaver setup from file");
  EXPECT_EQ(seams.files.asked[0].filters[0].patterns, "*.rss");
  EXPECT_EQ(d.Text(CAGeneral::kFile), file);
  EXPECT_EQ(setup->record.world, folder / "w/garden.rwq");
  ASSERT_TRUE(d.SelectPage(kWorldTab));
  EXPECT_EQ(d.Text(CANXWorld::kWorld), folder / "w/garden.rwq");
  ASSERT_TRUE(d.SelectPage(kJourneyTab));
  EXPECT_EQ(d.Text(CANXJourney::kFile), folder / "w/walk.rkp");
  EXPECT_TRUE(d.Checked(CANXJourney::kCustom));
  EXPECT_TRUE(d.Enabled(CANXJourney::kRepeat));
}

TEST_F(Sheet, SaveAsGivesTheSetupEndingUnlessTheNameHasIt) {
  UseWorld(folder / "hall.rwq");
  auto& d = Open(kChooseTab);
  for (auto [typed, saved] : {std::pair{"evening", "evening.rss"}, {"NIGHT.RSS", "NIGHT.RSS"}}) {
    seams.files.Answer(folder / typed);
    ASSERT_TRUE(d.Click(CAGeneral::kSaveAs));
    EXPECT_EQ(seams.files.asked.back().mode, FileRequest::Mode::Save);
    EXPECT_EQ(setup->record.settingsFile, folder / saved);
    EXPECT_EQ(d.Text(CAGeneral::kFile), folder / saved);
    EXPECT_TRUE(Exists(folder / saved)) << saved;
  }
  EXPECT_EQ(ReadAll(folder / "hall.nss"), folder / "NIGHT.RSS");
}

TEST_F(Sheet, ChoosingAWorldOffersToNameTheSetupAfterIt) {
  const std::string own = folder / "mine.rss";
  const std::string isle = folder / "isles/isle.rwq";
  WriteAll(isle, "world");
  WriteAll(folder / "isles/isle.bmp", SmallBitmap());
  WriteAll(folder / "isles/isle.txt", "An island.");
  const std::string bare = folder / "bare/rock.rwq";
  WriteAll(bare, "world");
  UseWorld(folder / "hall.rwq");
  std::strcpy(setup->record.settingsFile, own.c_str());
  auto& d = Open(kWorldTab);
  auto& page = PageAt<CANXWorld>(kWorldTab);
  EXPECT_FALSE(d.Enabled(CANXWorld::kDescription));

  // No: the setup keeps its file, takes the world and shows its picture and description.
  seams.files.Answer(isle);
  seams.prompter.Answer(IDNO);
  ASSERT_TRUE(d.Click(CANXWorld::kBrowse));
  EXPECT_EQ(seams.files.asked[0].filters[0].patterns, "*.rwq");
  EXPECT_EQ(setup->record.world, isle);
  EXPECT_EQ(setup->record.settingsFile, own);
  EXPECT_TRUE(page.PictureLoaded());
  EXPECT_TRUE(d.Enabled(CANXWorld::kDescription));
  ASSERT_TRUE(d.Click(CANXWorld::kDescription));
  EXPECT_EQ(seams.launcher.opened, std::vector<std::string>{folder / "isles/isle.txt"});

  // Yes for a world without a setup: its setup's name, no note; no picture leaves the preview empty.
  seams.files.Answer(bare);
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(d.Click(CANXWorld::kBrowse));
  EXPECT_EQ(setup->record.settingsFile, folder / "bare/rock.rss");
  EXPECT_FALSE(page.PictureLoaded());
  EXPECT_FALSE(d.Enabled(CANXWorld::kDescription));

  // Yes for a world that has one: the note, and OK overwrites it.
  WriteAll(folder / "isles/isle.rss", Line("[WOR]", isle));
  seams.files.Answer(isle);
  seams.prompter.Answer(IDYES);
  ASSERT_TRUE(d.Click(CANXWorld::kBrowse));
  EXPECT_EQ(setup->record.settingsFile, folder / "isles/isle.rss");
  ASSERT_EQ(Boxes().size(), 4u);
  EXPECT_EQ(Boxes()[0], "World selected: Adjust the name of the setup save file to match this world?\n      (Recommended)");
  EXPECT_EQ(Boxes()[3].substr(0, 46), "A setup for this world already exists: NOTE: a");
  d.Click(IDOK);
  EXPECT_NE(ReadAll(folder / "isles/isle.rss").find("[TIT]"), std::string::npos);
}

TEST_F(Sheet, TheChoosePagesDescriptionIsTheSetupsElseTheWorlds) {
  UseWorld(folder / "hall.rwq");
  std::strcpy(setup->record.settingsFile, (folder / "evening.rss").c_str());
  WriteAll(folder / "hall.txt", "The hall.");
  auto& d = Open(kChooseTab);
  auto& page = PageAt<CAGeneral>(kChooseTab);
  EXPECT_EQ(page.description, folder / "hall.txt");
  WriteAll(folder / "evening.txt", "An evening.");
  d.Type(CAGeneral::kFile, "typed.rss");  // editing works the description out again
  EXPECT_EQ(page.description, folder / "evening.txt");
  seams.launcher.succeed = false;
  ASSERT_TRUE(d.Click(CAGeneral::kDescription));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Nimbrel Setup: No program on this desktop opens text files. The "
                                               "file is:\n" + (folder / "evening.txt")}));
  d.Click(IDOK);
  EXPECT_EQ(d.Text(CAGeneral::kFile), folder / "evening.rss") << "OK shows the own path again";
}

}  // namespace
}  // namespace nimbrelprefs::test
