#include "envkit/shortcuts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <fstream>
#include <string>

#include "../../corekit/tests/desktopenv.h"
#include "../../corekit/tests/scratch.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"

namespace fs = std::filesystem;

namespace {

// The desktop's folders are the same for the whole process (the core library keeps the first
// answer); each test starts with its own links removed.
class ShortcutTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    const DesktopEnv& env = DesktopEnv::Get();
    autostart = env.root / "config" / "autostart";
    apps = env.root / "data" / "applications";
    desk = env.root / "Desk";
    menuFile = env.root / "config" / "menus" / "applications-merged" / "talvo3d.menu";
    directoryFile = env.root / "data" / "desktop-directories" / "talvo3d.directory";
    for (const fs::path& p :
         {autostart, apps / "TALVO", apps / "TALVO Setup and Start.desktop", apps / "talvo3d.desktop", menuFile,
          directoryFile})
      fs::remove_all(p);
    for (const fs::directory_entry& e : fs::directory_iterator(desk)) fs::remove_all(e.path());
    char folder[RU_MAX_PATH + 1];
    ASSERT_EQ(RSGetBinDir(folder), 1);
    bin = folder;
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path autostart, apps, desk, menuFile, directoryFile;
  std::string bin;
};

TEST_F(ShortcutTest, StartUpLinkInTheAutostartFolder) {
  char link[RU_MAX_PATH + 1];
  ASSERT_EQ(RSGetShortcutFile(nullptr, link), 1);
  EXPECT_EQ(fs::path(link), autostart / "TALVO 3D Desktop.desktop");
  EXPECT_EQ(RSIsShortcutInStartUp(nullptr), 0);
  EXPECT_EQ(RSDeleteShortcutFromStartUp(nullptr), 0);

  ASSERT_EQ(RSAddShortcutToStartUp(nullptr), 1);  // makes the autostart folder
  EXPECT_EQ(RSIsShortcutInStartUp(nullptr), 1);
  EXPECT_EQ(Slurp(link), "[Desktop Entry]\nType=Application\nName=TALVO 3D Desktop\nComment=TALVO 3D desktop\n"
                         "Exec=\"" + bin + "/talvo\"\nTerminal=false\n");

  EXPECT_EQ(RSDeleteShortcutFromStartUp(nullptr), 1);
  EXPECT_FALSE(fs::exists(link));
  EXPECT_EQ(RSIsShortcutInStartUp(nullptr), 0);

  // A link that cannot be written is reported.
  fs::remove_all(autostart);
  std::ofstream(autostart) << "not a folder";
  EXPECT_EQ(RSAddShortcutToStartUp(nullptr), 0);

  char built[RU_MAX_PATH + 1];
  ASSERT_EQ(RSConstructShortcutFile(built, RU_MAX_PATH), 1);
  EXPECT_STREQ(built, link);
  EXPECT_EQ(RSConstructShortcutFile(built, 10), 0);  // never handed out cut short
}

TEST_F(ShortcutTest, MenuLinksComeAndGoWithoutTouchingOtherFiles) {
  EXPECT_EQ(RSIsShortcutInStartMenu(nullptr), 0);
  ASSERT_EQ(RSAddShortcutToStartMenu(nullptr), 1);
  ASSERT_EQ(RSAddShortcutToStartMenu(nullptr), 1);  // a second run writes them again
  EXPECT_EQ(RSIsShortcutInStartMenu(nullptr), 1);
  // One entry each, the desktop itself among them, with the program's icon, in the Talvo submenu.
  std::vector<std::string> made;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(apps))
    if (e.is_regular_file()) made.push_back(fs::relative(e.path(), apps).string());
  std::sort(made.begin(), made.end());
  EXPECT_EQ(made, (std::vector<std::string>{"TALVO Setup and Start.desktop", "TALVO/Lumbrix.desktop",
                                            "TALVO/Normalizer.desktop", "talvo-test-url.desktop",
                                            "talvo-test-viewer.desktop", "talvo3d.desktop"}));
  const struct {
    const char* file;
    const char* program;
  } entries[] = {{"TALVO Setup and Start.desktop", "deskprefs"},
                 {"TALVO/Lumbrix.desktop", "lumbrixmaker"},
                 {"TALVO/Normalizer.desktop", "worldpacker"},
                 {"talvo3d.desktop", "talvo"}};
  char media[RU_MAX_PATH + 1];
  ASSERT_EQ(RSGetMediaDir(media), 1);
  for (const auto& entry : entries) {
    const std::string text = Slurp(apps / entry.file);
    EXPECT_NE(text.find("Exec=\"" + bin + "/" + entry.program + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Icon=") + media + "/icons/" + entry.program + ".png\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("X-Talvo;\n"), std::string::npos) << text;
  }
  EXPECT_NE(Slurp(menuFile).find("<Category>X-Talvo</Category>"), std::string::npos);
  EXPECT_NE(Slurp(directoryFile).find("Type=Directory\nName=Talvo\n"), std::string::npos);
  // Every file passes the desktop's own check.
  if (system("command -v desktop-file-validate >/dev/null") == 0) {
    for (const auto& entry : entries) {
      const std::string check = "desktop-file-validate '" + (apps / entry.file).string() + "'";
      EXPECT_EQ(system(check.c_str()), 0) << entry.file;
    }
  }

  std::ofstream(apps / "TALVO" / "mine.desktop") << "[Desktop Entry]\n";
  ASSERT_EQ(RSDeleteShortcutFromStartMenu(nullptr), 1);
  EXPECT_EQ(RSIsShortcutInStartMenu(nullptr), 0);
  std::vector<std::string> left;
  for (const fs::directory_entry& e : fs::directory_iterator(apps / "TALVO")) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"mine.desktop"});
  EXPECT_TRUE(fs::exists(apps / "talvo-test-viewer.desktop"));

  EXPECT_FALSE(fs::exists(apps / "talvo3d.desktop"));
  EXPECT_FALSE(fs::exists(menuFile));
  EXPECT_FALSE(fs::exists(directoryFile));

  fs::remove(apps / "TALVO" / "mine.desktop");
  ASSERT_EQ(RSDeleteShortcutFromStartMenu(nullptr), 1);  // nothing to delete is no error
  EXPECT_FALSE(fs::exists(apps / "TALVO"));

  // The submenu cannot be made: the links in it fail, and so does the whole.
  std::ofstream(apps / "TALVO") << "in the way";
  EXPECT_EQ(RSAddShortcutToStartMenu(nullptr), 0);
  fs::remove(apps / "TALVO");
}

TEST_F(ShortcutTest, LinksReadBackWhatTheyOpen) {
  CRShortcut sh;
  char target[RU_MAX_PATH + 1] = "", description[RU_MAX_PATH + 1] = "kept", icon[RU_MAX_PATH + 1] = "kept",
       index[RU_MAX_PATH + 1] = "kept";
  const std::string link = Path("odd.desktop");
  const std::string odd = Path("my apps/100% \"sure\" $HOME `x` a\\b");
  EXPECT_EQ(sh.SHCreateShortcut(odd.c_str(), link.c_str(), "d"), 0);  // not initialised
  ASSERT_EQ(sh.SHInitialise(), 1);
  ASSERT_EQ(sh.SHCreateShortcut(odd.c_str(), link.c_str(), ""), 1);
  ASSERT_EQ(sh.SHResolve(nullptr, link.c_str(), target, description, icon, index), 1);
  EXPECT_EQ(target, odd);
  EXPECT_STREQ(description, "kept");  // no description, no icon: the outputs stay
  EXPECT_STREQ(icon, "kept");
  EXPECT_EQ(sh.SHCreateShortcut("/bin/x\nExec=/bin/evil", link.c_str(), "d"), 0);

  // A description is any text: escaped in the file, given back as it was.
  for (const char* text : {"two\nlines", "\ttabbed\r\n", " leading blank", "back\\slash [x]=y", "Grüße"}) {
    ASSERT_EQ(sh.SHCreateShortcut(odd.c_str(), link.c_str(), text), 1) << text;
    char d[RU_MAX_PATH + 1] = "";
    ASSERT_EQ(sh.SHResolve(nullptr, link.c_str(), target, d, icon, index), 1) << text;
    EXPECT_STREQ(d, text);
    EXPECT_EQ(target, odd);
  }
  ASSERT_EQ(sh.SHCreateShortcut(odd.c_str(), link.c_str(), "\ttabbed\r\n"), 1);
  EXPECT_NE(Slurp(link).find("\nComment=\\ttabbed\\r\\n\n"), std::string::npos) << Slurp(link);
  EXPECT_EQ(sh.SHCreateShortcut(odd.c_str(), link.c_str(), "\xff"), 0);  // no text a menu can show

  struct Case {
    const char* text;
    int result;
    const char* target;
    const char* description;
    const char* icon;
  } cases[] = {
      {"[Desktop Entry]\nType=Link\nURL=https://example.org/\nComment=Site\nIcon=web-browser\n", 1,
       "https://example.org/", "Site", "web-browser"},
      {"# made by hand\n[Desktop Entry]\nType=Application\nExec = /usr/bin/true %U\nIcon=/i/t.png\n", 1,
       "/usr/bin/true", "", "/i/t.png"},
      {"[Desktop Entry]\nType=Application\nExec=sh -c 'x'\n", 1, "/", "", ""},  // found along $PATH
      {"[Desktop Action new]\nExec=/bin/x\n", 0, "", "", ""},
      {"[Desktop Entry]\nType=Directory\n", 0, "", "", ""},
      {"not a link at all", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    Write("case.desktop", c.text);
    char t[RU_MAX_PATH + 1] = "", d[RU_MAX_PATH + 1] = "", i[RU_MAX_PATH + 1] = "", x[RU_MAX_PATH + 1] = "";
    ASSERT_EQ(sh.SHResolve(nullptr, Path("case.desktop").c_str(), t, d, i, x), c.result) << c.text;
    if (!c.result) continue;
    EXPECT_EQ(std::string(t).substr(0, std::strlen(c.target)), c.target) << c.text;
    EXPECT_STREQ(d, c.description) << c.text;
    EXPECT_STREQ(i, c.icon) << c.text;
    EXPECT_STREQ(x, c.icon[0] ? "0" : "") << c.text;
  }
  EXPECT_EQ(sh.SHResolve(nullptr, Path("missing.desktop").c_str(), target, description, icon, index), 0);
}

TEST_F(ShortcutTest, FolderListings) {
  std::ofstream(desk / "notes.txt") << "x";
  fs::create_directories(desk / "Projects");
  std::ofstream(desk / ".hidden") << "x";
  const fs::path sys = DesktopEnv::Get().root / "sys" / "applications";
  std::ofstream(sys / "talvo-display.desktop") << "[Desktop Entry]\nType=Application\nName=Display\nExec=d\n"
                                                  "Categories=GTK;Settings\n";
  std::ofstream(sys / "talvo-hidden.desktop") << "[Desktop Entry]\nType=Application\nExec=h\nNoDisplay=true\n"
                                                 "Categories=Settings;\n";

  CRFolder folder;
  folder.FOInitialise();
  char out[RU_MAX_PATH + 1];
  EXPECT_EQ(folder.FOGetFirstFolderName(out), 0);
  auto list = [&] {
    std::vector<std::string> names;
    for (int ok = folder.FOGetFirstFolderName(out); ok; ok = folder.FOGetNextFolderName(out))
      names.push_back(fs::path(out).filename());
    return names;
  };
  ASSERT_EQ(folder.FOSetParentFolderName(nullptr, "_desktop_"), 1);
  EXPECT_EQ(list(), (std::vector<std::string>{"Projects", "notes.txt"}));
  EXPECT_EQ(folder.FOSetParentFolderName(nullptr, "_elsewhere_"), 0);  // the listing stays
  EXPECT_EQ(list(), (std::vector<std::string>{"Projects", "notes.txt"}));
  ASSERT_EQ(folder.FOSetParentFolderName(nullptr, 16), 1);
  EXPECT_EQ(list(), (std::vector<std::string>{"notes.txt"}));
  ASSERT_EQ(folder.FOSetParentFolderName(nullptr, "_control_panel_"), 1);
  EXPECT_EQ(list(), (std::vector<std::string>{"talvo-display.desktop"}));
  EXPECT_EQ(folder.FOSetParentFolderName(nullptr, "_printers_"), 0);
  EXPECT_EQ(folder.FOGetFirstFolderName(out), 0);
}

}  // namespace
