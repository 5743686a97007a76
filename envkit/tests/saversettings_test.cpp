#include "envkit/saversettings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../corekit/tests/desktopenv.h"
#include "../../corekit/tests/scratch.h"
#include "corekit/registry.h"
#include "envkit/installdirs.h"
#include "envkit/shortcuts.h"
#include "platform/sys/desktopentry.h"
#include "installhome.h"
#include "scratchfolder.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The install folder is kept for the life of a process, so every test of a process uses the same
// one (the same as the other envkit tests), made fresh and empty.
class SaverTest : public ScratchTest {
 protected:
  void SetUp() override {
    DesktopEnv::Get();
    ScratchTest::SetUp();
    home = InstallFolder();
    fs::create_directories(home / "bin");
    fs::create_directories(home / "worlds" / "TALVO480");
    homeText = home.string() + "/";
    ASSERT_EQ(RSSetTALVOHome(homeText.c_str()), 1);
  }
  void TearDown() override {
    systest::EmptyScratchFolder(home);
    ScratchTest::TearDown();
  }
  static std::string UseWorld(const char* saver) {
    char world[261];
    const std::string key = std::string("Software\\") + saver + "\\Screensaver\\Settings";
    return RUGetRegText(HKEY_CURRENT_USER, key.c_str(), "UseWorld", world) ? world : "missing";
  }
  // Defaults, and every field that has none filled, so that each tag is written.
  static SSSetup Full(const std::string& world) {
    SSSetup s;
    SSClearSetup(&s);
    SSSetDefaultSetup(&s);
    std::strcpy(s.welcomePageText, "Welcome to the islands");
    std::strcpy(s.world, world.c_str());
    std::strcpy(s.address, "https://example.org/islands");
    std::strcpy(s.aboutText, "Islands 1.0");
    std::strcpy(s.graphicsExtra, "extra");
    std::strcpy(s.optionsText, "options");
    std::strcpy(s.previewKind, "DYNAMIC");
    return s;
  }
  std::string Standard() const { return homeText + "worlds/TALVO480/desktop480.rwq"; }
  fs::path home;
  std::string homeText;
};

TEST_F(SaverTest, DefaultsFillOnlyTheFieldsThatHaveOne) {
  SSSetup s;
  ASSERT_EQ(SSClearSetup(&s), 1);
  std::strcpy(s.world, "/w/keep.rwq");
  ASSERT_EQ(SSSetDefaultSetup(&s), 1);
  EXPECT_STREQ(s.world, "/w/keep.rwq");
  EXPECT_STREQ(s.settingsFile, "");
  EXPECT_STREQ(s.welcomePageText, "");
  EXPECT_STREQ(s.previewKind, "STATIC");
  EXPECT_STREQ(s.title, "Nimbrel Screensaver setup");
  EXPECT_STREQ(s.journeyType, "PREDEFINED");
  EXPECT_STREQ(s.journeyFile, (homeText + "worlds/InputRecording1.rkp").c_str());
  EXPECT_STREQ(s.stepInterval, "100");
  EXPECT_STREQ(s.journeyRepeat, "-1");
  EXPECT_STREQ(s.renderSize, "800x600");
  EXPECT_STREQ(s.displayMode, "Current display");
  EXPECT_STREQ(s.textureResolution, "auto");
  EXPECT_STREQ(s.renderDriver, "OpenGL");
  EXPECT_STREQ(s.hardware, "NO");
  EXPECT_STREQ(s.soundOff, "YES");
  EXPECT_STREQ(s.showExport, "YES");
  EXPECT_STREQ(s.secondLinkLabel, "get more 3D worlds...");
  EXPECT_EQ(std::strncmp(s.firstLink, "https://", 8), 0);
  EXPECT_EQ(SSClearSetup(nullptr), 0);
  EXPECT_EQ(SSSetDefaultSetup(nullptr), 0);
}

TEST_F(SaverTest, SettingsFileRoundTrip) {
  const SSSetup written = Full("/w/islands.rwq");
  const std::string path = Path("islands.rss");
  ASSERT_EQ(SSWriteSetupFile(&written, path.c_str()), 1);
  const std::string text = Read(path);
  EXPECT_EQ(text.rfind("[PRE][7]DYNAMIC\r\n[TIT][25]Nimbrel Screensaver setup\r\n", 0), 0u) << text;
  EXPECT_NE(text.find("[WOR][14]/w/islands.rwq\r\n"), std::string::npos);
  EXPECT_EQ(text.find(path), std::string::npos);  // the settings file itself is not written

  SSSetup read;
  ASSERT_EQ(SSLoadSetupFile(path.c_str(), &read), 1);
  EXPECT_EQ(read.settingsFile, path);
  SSSetup expected = written;
  std::strcpy(expected.settingsFile, path.c_str());
  EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0);

  // Empty fields are left out.
  SSSetup sparse;
  SSClearSetup(&sparse);
  std::strcpy(sparse.hardware, "YES");
  ASSERT_EQ(SSWriteSetupFile(&sparse, path.c_str()), 1);
  EXPECT_EQ(Read(path), "[GAC][3]YES\r\n");
  EXPECT_EQ(SSWriteSetupFile(&sparse, ""), 0);
  EXPECT_EQ(SSWriteSetupFile(&sparse, Path("no/such/folder/x.rss").c_str()), 0);
}

TEST_F(SaverTest, ReadingTakesKnownTagsOverWhatTheRecordHolds) {
  const std::string path = Path("worlds/a.rss");
  fs::create_directories(Path("worlds"));
  std::ofstream(path, std::ios::binary) << "[GAC][3]YES\n"
                                           "[ZZZ][2]no\r\n"
                                           "plain text\n"
                                           "[JOC][12]123456789012\r\n"
                                           "[TIT][1]A\n[TIT][1]B\n"
                                           "[WOR][23]?TALVORWQDIR?isle\\a.rwq\n"
                                           "[JFN][9]/j/x.rkp\n"
                                           "[TBL][14]/usr/bin/xterm\n"
                                           "[XWU][21]mailto:me@example.org\n"
                                           "[URL][9]file:///x\n"
                                           "[OSM][";
  SSSetup s;
  ASSERT_EQ(SSLoadSetupFile(path.c_str(), &s), 1);
  EXPECT_STREQ(s.hardware, "YES");
  EXPECT_STREQ(s.stepInterval, "1234567");  // cut to its field
  EXPECT_STREQ(s.title, "B");
  EXPECT_EQ(std::string(s.world), Path("worlds/") + "isle\\a.rwq");  // the token: the file's folder
  EXPECT_STREQ(s.journeyFile, "/j/x.rkp");
  EXPECT_STREQ(s.soundOff, "YES");
  EXPECT_STREQ(s.address, "file:///x");  // carried, never opened

  // Link addresses open with the desktop's default application: only web and mail addresses.
  SSSetup defaults;
  SSClearSetup(&defaults);
  SSSetDefaultSetup(&defaults);
  EXPECT_STREQ(s.firstLink, defaults.firstLink);
  EXPECT_STREQ(s.secondLink, "mailto:me@example.org");
  const char* refused[] = {"file:///home/u/run.sh", "javascript:alert(1)", "C:\\x.exe", "talvotest:x", "httpx://a"};
  for (const char* address : refused) {
    std::ofstream(path, std::ios::binary) << "[TBL][" << std::strlen(address) << "]" << address << "\r\n";
    SSLoadSetupFile(path.c_str(), &s);
    EXPECT_STREQ(s.firstLink, defaults.firstLink) << address;
  }
  std::ofstream(path, std::ios::binary) << "[TBL][18]HTTP://example.org\r\n";
  SSLoadSetupFile(path.c_str(), &s);
  EXPECT_STREQ(s.firstLink, "HTTP://example.org");

  // A file that does not open: the defaults, and the path noted.
  ASSERT_EQ(SSLoadSetupFile(Path("missing.rss").c_str(), &s), 1);
  EXPECT_EQ(std::memcmp(s.title, defaults.title, sizeof s.title), 0);
  EXPECT_EQ(s.settingsFile, Path("missing.rss"));
  EXPECT_EQ(SSReadSetupFile(&s, Path("missing.rss").c_str()), 0);
  EXPECT_EQ(SSReadSetupFile(&s, ""), 0);
}

TEST_F(SaverTest, WorldFolderToken) {
  const struct {
    const char* path;
    std::string reference;
    int result;
    std::string expanded;
  } cases[] = {
      {"/a/b.rss", "/w/x.rwq", 1, "/a/b.rss"},
      {"?TALVORWQDIR?b.rss", "/w/x.rwq", 1, "/w/b.rss"},
      {"?TALVORWQDIR?sub\\b.rss", "C:\\w\\x.rwq", 1, "C:\\w\\sub\\b.rss"},
      {"?TALVORWQDIR?b.rss", "x.rwq", 0, "?TALVORWQDIR?b.rss"},
      {"?TALVORWQDIR?b.rss", "/x.rwq", 0, "?TALVORWQDIR?b.rss"},  // only a separator after the start counts
      {"?TALVORWQDIR?b.rss", "", 0, "?TALVORWQDIR?b.rss"},
      {"?TALVORWQDIR?b.rss", "/" + std::string(255, 'd') + "/x.rwq", 0, "?TALVORWQDIR?b.rss"},
  };
  for (const auto& c : cases) {
    char path[261];
    std::strcpy(path, c.path);
    EXPECT_EQ(SSExpandWorldFolder(path, c.reference.c_str()), c.result) << c.path << " " << c.reference;
    EXPECT_EQ(path, c.expanded);
  }
}

TEST_F(SaverTest, SettingsFileOfAWorld) {
  char file[261] = "untouched";
  EXPECT_EQ(SSGetSetupFileForWorld(".rwq", file), 0);
  EXPECT_STREQ(file, "untouched");
  const std::string world = Path("isle.rwq");
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file), 1);
  EXPECT_EQ(file, Path("isle.rss"));

  std::ofstream(Path("isle.nss"), std::ios::binary) << "?TALVORWQDIR?setups/isle.rss\r\nsecond line\r\n";
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file), 1);
  EXPECT_EQ(file, Path("setups/isle.rss"));
  std::ofstream(Path("isle.nss"), std::ios::binary) << "/elsewhere/isle.rss";
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file), 1);
  EXPECT_STREQ(file, "/elsewhere/isle.rss");

  // A pointer that expands to a name of the longest length a path may have.
  const std::string folder = Path("");
  ASSERT_GE(folder.size(), 14u);  // the line itself stays within 259 characters
  ASSERT_LT(folder.size(), 200u);
  const std::string longest = "?TALVORWQDIR?" + std::string(256 - folder.size(), 's') + ".rss";
  std::ofstream(Path("isle.nss"), std::ios::binary) << longest << "\r\n";
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file), 1);
  EXPECT_EQ(std::strlen(file), 260u);
  EXPECT_EQ(file, folder + longest.substr(13));
}

TEST_F(SaverTest, CurrentWorldAndItsSettings) {
  // Nothing chosen anywhere: the standard world, with the defaults when it has no settings file.
  char saver[261] = "";
  SSSetup s;
  EXPECT_EQ(SSLoadCurrentSetup(saver, &s), 0);
  EXPECT_STREQ(saver, "Nimbrel");
  EXPECT_EQ(s.world, Standard());
  EXPECT_EQ(s.settingsFile, homeText + "worlds/TALVO480/desktop480.rss");
  EXPECT_STREQ(s.renderDriver, "OpenGL");

  // The standard world's settings file is read once it exists.
  std::ofstream(homeText + "worlds/TALVO480/desktop480.rss") << "[GFX][7]DirectX\r\n";
  EXPECT_EQ(SSLoadCurrentSetup(saver, &s), 1);
  EXPECT_STREQ(s.renderDriver, "DirectX");
  EXPECT_EQ(s.world, Standard());

  // Then, each before the last: the user's desktop world, the default saver's, the saver's own.
  char world[261];
  char mine[261] = "My-Saver";
  ASSERT_EQ(RSSetUserDesktop("/u/desk.rwq"), 1);
  ASSERT_EQ(SSGetSetupWorld(mine, world), 1);
  EXPECT_STREQ(world, "/u/desk.rwq");
  char defaultName[8] = "";
  ASSERT_EQ(SSSetSetupWorld("/u/nimbrel.rwq", defaultName), 1);
  EXPECT_STREQ(defaultName, "Nimbrel");
  ASSERT_EQ(SSGetSetupWorld(mine, world), 1);
  EXPECT_STREQ(world, "/u/nimbrel.rwq");
  ASSERT_EQ(SSSetSetupWorld("/u/mine.rwq", mine), 1);
  ASSERT_EQ(SSGetSetupWorld(mine, world), 1);
  EXPECT_STREQ(world, "/u/mine.rwq");
  EXPECT_EQ(UseWorld("Nimbrel"), "/u/nimbrel.rwq");
}

TEST_F(SaverTest, SavingWritesTheFileThePointerAndTheChoice) {
  char saver[261] = "";
  SSSetup s = Full("");
  EXPECT_EQ(SSSaveSetup(saver, Path("a.rss").c_str(), &s), 0);  // no world: nothing written
  EXPECT_FALSE(fs::exists(Path("a.rss")));
  EXPECT_EQ(UseWorld("Nimbrel"), "missing");

  const std::string world = Path("isle.rwq");
  const std::string path = Path("setups/isle.rss");
  fs::create_directories(Path("setups"));
  s = Full(world);
  EXPECT_EQ(SSSaveSetup(saver, "", &s), 0);
  EXPECT_EQ(SSSaveSetup(saver, path.c_str(), nullptr), 0);
  ASSERT_EQ(SSSaveSetup(saver, path.c_str(), &s), 1);
  EXPECT_STREQ(saver, "Nimbrel");
  EXPECT_EQ(Read(Path("isle.nss")), path);
  EXPECT_EQ(UseWorld("Nimbrel"), world);

  // The saved settings come back as the current ones, through the pointer.
  SSSetup loaded;
  ASSERT_EQ(SSLoadCurrentSetup(saver, &loaded), 1);
  std::strcpy(s.settingsFile, path.c_str());
  EXPECT_EQ(std::memcmp(&loaded, &s, sizeof s), 0);

  // Another saver program keeps its own choice, found before the default saver's.
  char other[261] = "Ocean-Dreams";
  s = Full(Path("ocean.rwq"));
  ASSERT_EQ(SSSaveSetup(other, Path("ocean.rss").c_str(), &s), 1);
  EXPECT_EQ(UseWorld("Ocean-Dreams"), Path("ocean.rwq"));
  EXPECT_EQ(UseWorld("Nimbrel"), world);
  ASSERT_EQ(SSLoadCurrentSetup(other, &loaded), 1);
  EXPECT_EQ(loaded.world, Path("ocean.rwq"));

  // A settings file that cannot be written leaves the pointer and the choice alone.
  s = Full(world);
  EXPECT_EQ(SSSaveSetup(saver, Path("no/such/folder/x.rss").c_str(), &s), 0);
  EXPECT_EQ(Read(Path("isle.nss")), path);
}

// A settings file named for the world in the user's own settings comes first: it is where a
// world in a folder the user cannot write keeps its settings. A save beside the world forgets it.
TEST_F(SaverTest, TheUsersPointerComesBeforeTheWorlds) {
  const std::string world = Path("hall.rwq");
  Write("hall.nss", Path("beside.rss"));
  const std::string key = "Software\\Nimbrel\\Screensaver\\Setups";
  ASSERT_EQ(RUSetRegText(HKEY_CURRENT_USER, key.c_str(), world.c_str(), "/mine/hall.rss"), 1);
  char file[261];
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file), 1);
  EXPECT_STREQ(file, "/mine/hall.rss");
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file, "Other"), 1);
  EXPECT_EQ(file, Path("beside.rss")) << "another saver keeps its own pointers";

  char saver[261] = "";
  SSSetup s = Full(world);
  ASSERT_EQ(SSSaveSetup(saver, Path("hall.rss").c_str(), &s), 1);
  ASSERT_EQ(SSGetSetupFileForWorld(world.c_str(), file), 1);
  EXPECT_EQ(file, Path("hall.rss"));
}

// The default world lies in the install, which an ordinary user cannot write: its settings go to
// the user's saver folder and come back from there. Folder modes do not hold for root, so root
// runs the case as "nobody" in a child process.
TEST_F(SaverTest, AWorldTheUserCannotWriteBesideKeepsItsSettingsInTheUsersFolder) {
  const fs::path data = DesktopEnv::Get().root / "data";
  const fs::path savers = data / "talvo3d" / "savers";
  const fs::path locked = root / "locked";
  const fs::path mine = root / "mine";
  fs::create_directories(locked);
  fs::create_directories(savers);
  fs::create_directories(mine);
  const std::string world = (locked / "hall.rwq").string();
  std::ofstream(world) << "world";
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);

  // Each failed step gives its number.
  auto run = [&]() -> int {
    char saver[261] = "";
    SSSetup s = Full(world);
    if (SSSaveSetup(saver, (locked / "hall.rss").c_str(), &s) != 1) return 1;
    if (fs::exists(locked / "hall.rss") || fs::exists(locked / "hall.nss")) return 2;
    if (!fs::exists(savers / "hall.rss")) return 3;
    SSSetup loaded;
    if (SSLoadCurrentSetup(saver, &loaded) != 1) return 4;
    if (loaded.settingsFile != (savers / "hall.rss").string() || loaded.world != world) return 5;
    // A file the user names in a folder of the user's own is kept where it was named.
    if (SSSaveSetup(saver, (mine / "evening.rss").c_str(), &s) != 1) return 6;
    if (SSLoadCurrentSetup(saver, &loaded) != 1 || loaded.settingsFile != (mine / "evening.rss").string()) return 7;
    return 0;
  };
  if (::geteuid() != 0) {
    EXPECT_EQ(run(), 0);
    fs::permissions(locked, fs::perms::owner_all);
    return;
  }
  constexpr uid_t kNobody = 65534;
  const fs::path store = root / "store";
  fs::create_directories(store);
  for (const fs::path& p : {store, mine, data / "talvo3d", savers})
    ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0) << p;
  // The scratch folders are private to the user who made them: "nobody" must pass through them.
  for (const fs::path& p : {root, home, DesktopEnv::Get().root})
    fs::permissions(p, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("TALVO_USER_SETTINGS", (store / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (store / "machine.db").c_str(), 1);
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
    if (RSSetTALVOHome(homeText.c_str()) != 1) ::_exit(91);
    ::_exit(run());
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  for (const fs::path& p : {data / "talvo3d", savers}) ASSERT_EQ(::chown(p.c_str(), 0, 0), 0);
}

TEST_F(SaverTest, InstallingTheSaverProgram) {
  const fs::path savers = DesktopEnv::Get().root / "data" / "talvo3d" / "savers";
  fs::remove(savers / SS_SAVER_FILE);
  EXPECT_EQ(RSInstallScreensaver(), 0);  // the install has no saver program
  std::ofstream(home / "bin" / SS_SAVER_FILE) << "saver";
  EXPECT_EQ(RSIsScreensaverInstalled(), 0);
  ASSERT_EQ(RSInstallScreensaver(), 1);
  EXPECT_EQ(Read((savers / SS_SAVER_FILE).string()), "saver");
  EXPECT_TRUE(fs::is_symlink(savers / SS_SAVER_FILE));
  EXPECT_EQ(RSIsScreensaverInstalled(), 1);

  // The settings program's menu entry names it by its absolute path, and is the system's own link.
  const fs::path entry = DesktopEnv::Get().root / "data" / "applications" / "nimbrelprefs.desktop";
  std::map<std::string, std::string> keys;
  ASSERT_TRUE(platform::sys::ReadDesktopEntry(entry.string(), &keys));
  EXPECT_EQ(keys["Type"], "Application");
  EXPECT_EQ(platform::sys::ProgramOfExec(keys["Exec"]), (home / "bin" / "nimbrelprefs").lexically_normal().string());
  std::vector<std::string> links;
  std::string menu;
  ASSERT_EQ(RSGetSystemLinkFiles(nullptr, &links, &menu), 1);
  EXPECT_NE(std::find(links.begin(), links.end(), entry.string()), links.end());

  ASSERT_EQ(RSUnInstallScreensaver(), 1);
  EXPECT_EQ(RSIsScreensaverInstalled(), 0);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(RSUnInstallScreensaver(), 0);

  ASSERT_EQ(RSSetDefaultScreensaver(), 1);
  EXPECT_EQ(UseWorld("Nimbrel"), Standard());
}

// The fuzz target's seed corpus, so that every build reads it.
TEST(SaverSettingsFuzzCorpus, EveryInputReadsWithoutHarm) {
  size_t inputs = 0;
  for (const auto& entry : fs::directory_iterator(TALVO_FUZZ_CORPUS)) {
    const std::string bytes = Read(entry.path().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0);
    ++inputs;
  }
  EXPECT_GE(inputs, 3u);
}

}  // namespace
