#include "envkit/normbuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "corekit/guihooks.h"
#include "corekit/pathtokens.h"
#include "corekit/ravbuilder.h"
#include "corekit/statementtable.h"
#include "corekit/texthelp.h"
#include "corekit/vgen.h"
#include "envkit/filetype.h"
#include "envkit/filetypelist.h"
#include "envkit/saversettings.h"
#include "installhome.h"
#include "recordkit/tagfile.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> g_messages;
std::vector<std::string> g_asked;
int g_answer = 0;

void RecordMessage(const char* caption, const char* text) { g_messages.push_back(std::string(caption) + "|" + text); }
const RUGuiHooks kHeadless = {.showMessage = RecordMessage};

int Confirm(const char* path) {
  g_asked.push_back(path);
  return g_answer;
}

template <size_t N>
void Set(char (&field)[N], const std::string& text) {
  ASSERT_LT(text.size(), N);
  std::memcpy(field, text.c_str(), text.size() + 1);
}

class NormBuilder : public InstallHomeTest {
 protected:
  void SetUp() override {
    InstallHomeTest::SetUp();
    RUSetGuiHooks(&kHeadless);
    g_messages.clear();
    g_asked.clear();
    g_answer = 0;
    builder.NBInitialise();
    builder.NBSetListHeadPointer(nullptr);
    builder.NBSetWorldPointer(nullptr);
    builder.NBSetItemCount(0);
    builder.NBSetConfirmCallback(Confirm);
  }
  void TearDown() override {
    builder.NBDeleteAllTheList();
    RUSetGuiHooks(nullptr);
    InstallHomeTest::TearDown();
  }
  std::string Log() const { return Read(homeText + "temp/Normaliz.txt"); }
  std::string Src(const std::string& name) const { return Path("src/" + name); }
  std::string Media(const std::string& name) const { return homeText + "media/" + name; }

  // Every file under the folders, with its content.
  std::map<std::string, std::string> Snapshot(const std::vector<fs::path>& folders) const {
    std::map<std::string, std::string> files;
    for (const fs::path& folder : folders)
      for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[entry.path().string()] = Read(entry.path().string());
    return files;
  }

  // A world in src/ whose files lie in src/, src/parts/ and the install folder's media: a shape
  // with its texture, a mesh whose face shows a texture list, a statement file, a sound list,
  // the file-type list, the screen-saver pointer and settings files, picture and description.
  std::string MakeWorld() {
    Write("src/floor.bmp", "BM-floor");
    Write("src/notes.txt", "notes");
    Write("src/world.bmp", "BM-picture");
    Write("src/world.txt", "about");
    Write("src/world.nss", Src("world.rss") + "\r\n");
    Write("src/world.rss", "[WOR][" + std::to_string(Src("world.rwq").size()) + "]" + Src("world.rwq") + "\r\n");
    Write("src/parts/t.bmp", "BM-t");
    Write("src/parts/ding.wav", "RIFF");
    Write("src/parts/music.rsl", Src("parts/ding.wav") + "\r\n");
    Write("src/parts/door.rvc", "ON open PLAY \"" + Src("parts/ding.wav") + "\"\r\nON select LOAD \"" +
                                    Src("parts/s.rsf") + "\"\r\n");
    CRVGen shape;
    shape.RVInitialise();
    for (D3DVECTOR v : {D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 1, 0}, D3DVECTOR{0, 1, 0}})
      shape.RVAddSeedVertex(&v);
    shape.RVSetFrontPlaneTexture(Src("parts/t.bmp").c_str());
    EXPECT_EQ(shape.RVSave(Src("parts/s.rsf").c_str()), 1);
    const std::string anim = Media("anim.anb");
    Write("src/parts/m.rav", "[TG]\r\n[FNM][" + std::to_string(anim.size()) + "]" + anim + "\r\n[GT]\r\n");
    WriteAt(Media("wall.bmp"), "BM-wall");
    WriteAt(Media("icon.bmp"), "BM-icon");
    WriteAt(Media("f1.bmp"), "BM-1");
    WriteAt(Media("f2.bmp"), "BM-2");
    WriteAt(anim, "# frames\r\n" + Media("f1.bmp") + "|0\r\n" + Media("f2.bmp") + "|1\r\n");
    WriteAt(homeText + "worlds/TALVO.rft",
            "[FTLS]\r\n[TYP][4]Text\r\n[END][4].txt\r\n[TXT][" + std::to_string(Media("icon.bmp").size()) + "]" +
                Media("icon.bmp") + "\r\n[SLTF]\r\n");
    WriteAt(homeText + "worlds/InputRecording1.rkp", "recording");

    const std::string file = Src("world.rwq");
    CWorldProp world;
    world.WPInitialise();
    Set(world.name, "Three folders");
    Set(world.userShape, Src("parts/s.rsf"));
    Set(world.failSafeTexture, Media("wall.bmp"));
    EXPECT_EQ(FFSaveWorldProp(file.c_str(), &world), 1);
    CRoomProp room;
    room.RPInitialise();
    Set(room.name, "Hall");
    Set(room.folder, Path("src") + "/");
    Set(room.ceilingTexture, anim);
    Set(room.floorTexture, Src("floor.bmp"));
    Set(room.doorStatements, Src("parts/door.rvc"));
    Set(room.hitSound, Src("parts/ding.wav"));
    Set(room.backgroundSound, Src("parts/music.rsl"));
    EXPECT_EQ(FFSaveRoomProp(file.c_str(), &room), 1);
    CItemProp item;
    item.IPInitialise();
    Set(item.title, "Notes");
    Set(item.target, Src("notes.txt"));
    Set(item.shapeFile, Src("parts/m.rav"));
    Set(item.textureFile, Src("parts/t.bmp"));
    Set(item.selectionSound, Src("parts/ding.wav"));
    EXPECT_EQ(FFSaveItemProp(file.c_str(), &item), 1);
    return file;
  }

  // The whole run as the normaliser program drives it.
  int Normalise(const std::string& world, const std::string& target) {
    builder.NBSetTargetDirectory(target.c_str());
    if (!builder.NBLoadFile(world.c_str())) return -1;
    fs::create_directories(target);
    if (!builder.NBCopyList()) return -2;
    if (!builder.NBRelativize()) return -3;
    if (!builder.NBSaveWorld()) return -4;
    return 1;
  }

  CRNormBuilder builder;
};

// A stored path must carry the world token and name a file that exists once expanded.
void ExpectToken(const std::string& reference, const char* stored) {
  SCOPED_TRACE(stored);
  char path[RU_MAX_PATH + 1];
  RUSafeStrncpy(path, stored, RU_MAX_PATH);
  EXPECT_EQ(std::strncmp(path, RU_TOKEN_WORLDDIR, std::strlen(RU_TOKEN_WORLDDIR)), 0);
  ASSERT_EQ(RUDeRelativiseFileName(reference.c_str(), path), 1);
  EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

std::vector<CWorldProp*> g_worlds;
std::vector<CRoomProp*> g_rooms;
std::vector<CItemProp*> g_items;

TEST_F(NormBuilder, WorldInThreeFoldersIsNormalisedAndMoves) {
  const std::string world = MakeWorld();
  const auto before = Snapshot({root / "src", home / "media", home / "worlds"});
  int count = -1;
  const std::string out = Path("out") + "/";
  ASSERT_EQ(builder.NBSetTargetDirectory(out.c_str()), 1);
  ASSERT_EQ(builder.NBLoadFile(world.c_str()), 1);
  builder.NBGetItemCount(&count);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(Normalise(world, out), 1);
  EXPECT_TRUE(g_asked.empty());  // nothing lies outside the world's and the install folder
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(Snapshot({root / "src", home / "media", home / "worlds"}), before);

  // The log lists each copy (nested ones too) and each rewritten reference.
  const std::string log = Log();
  for (const std::string& copied :
       {Src("parts/s.rsf"), Src("parts/t.bmp"), Media("wall.bmp"), Media("anim.anb"), Media("f1.bmp"),
        Media("f2.bmp"), Src("floor.bmp"), Src("parts/door.rvc"), Src("parts/ding.wav"), Src("parts/music.rsl"),
        Src("notes.txt"), Src("parts/m.rav"), Src("world.bmp"), Src("world.nss"), Src("world.rss"),
        Src("world.txt"), homeText + "worlds/TALVO.rft", Media("icon.bmp"), homeText + "worlds/InputRecording1.rkp"})
    EXPECT_NE(log.find("        Copying: " + copied + "\r\n"), std::string::npos) << copied;
  EXPECT_NE(log.find("   Adding ROOM: Hall\r\n"), std::string::npos);
  EXPECT_NE(log.find("   Adding ITEM: Notes\r\n"), std::string::npos);
  EXPECT_NE(log.find(out + "floor.bmp -> ?TALVORWQDIR?floor.bmp\r\n"), std::string::npos);

  // Moved elsewhere, the world reads back and every expanded path exists.
  const fs::path moved = root / "elsewhere" / "moved";
  fs::create_directories(moved.parent_path());
  fs::rename(Path("out"), moved);
  const std::string file = (moved / "world.rwq").string();
  FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  CWorldProp w;
  CRoomProp r;
  CItemProp i;
  w.WPInitialise();
  r.RPInitialise();
  i.IPInitialise();
  auto keepWorld = [](CWorldProp* p) { auto* c = new CWorldProp; c->WPInitialise(); c->WPCopyFrom(p); g_worlds.push_back(c); return 1; };
  auto keepRoom = [](CRoomProp* p) { auto* c = new CRoomProp; c->RPInitialise(); c->RPCopyFrom(p); g_rooms.push_back(c); return 1; };
  auto keepItem = [](CItemProp* p) { auto* c = new CItemProp; c->IPInitialise(); c->IPCopyFrom(p); g_items.push_back(c); return 1; };
  ASSERT_EQ(FFReadTagFile(f, &w, keepWorld, &r, keepRoom, &i, keepItem, FF_MODE_ALL), 1);
  std::fclose(f);
  ASSERT_EQ(g_worlds.size(), 1u);
  ASSERT_EQ(g_rooms.size(), 1u);
  ASSERT_EQ(g_items.size(), 1u);
  const CWorldProp& wp = *g_worlds[0];
  const CRoomProp& rp = *g_rooms[0];
  const CItemProp& ip = *g_items[0];
  for (const char* stored : {wp.iconTypeFile, wp.userShape, wp.failSafeTexture, rp.ceilingTexture,
                             rp.floorTexture, rp.doorStatements, rp.hitSound, rp.backgroundSound, ip.target,
                             ip.shapeFile, ip.textureFile, ip.selectionSound})
    ExpectToken(file, stored);
  EXPECT_EQ(std::string(rp.folder), Path("src") + "/");  // a folder of the machine the room shows

  // And so do the paths inside the files it names.
  const std::string dir = moved.string() + "/";
  for (const std::string& line : {Read(dir + "anim.anb"), Read(dir + "music.rsl")}) {
    std::istringstream lines(line);
    std::string entry;
    while (std::getline(lines, entry)) {
      if (entry.empty() || entry[0] == '#') continue;
      entry = entry.substr(0, entry.find_first_of("|\r"));
      ExpectToken(dir + "anim.anb", entry.c_str());
    }
  }
  CRVGen shape;
  shape.RVInitialise();
  ASSERT_EQ(shape.RVRestoreDeRelativise((dir + "s.rsf").c_str()), 1);
  char text[RU_MAX_PATH + 1];
  shape.RVGetFrontPlaneTexture(text);
  EXPECT_EQ(std::string(text), dir + "t.bmp");
  CRAVBuilder mesh;
  mesh.VBInitialise();
  ASSERT_EQ(mesh.VBLoadFrom3DFile((dir + "m.rav").c_str()), 1);
  ASSERT_EQ(mesh.VBDeRelativize(), 1);
  CRAVBaseTriangle* face = nullptr;
  ASSERT_EQ(mesh.VBGetFirstTriangle(&face), 1);
  face->surface->CTGetSource(text);
  EXPECT_EQ(std::string(text), dir + "anim.anb");
  CRDecide statements;
  statements.DEInitialise();
  ASSERT_EQ(statements.DELoadFromFile((dir + "door.rvc").c_str()), 1);
  CRActionRow* row = nullptr;
  for (int more = statements.DESelectFirstActionRow(&row); more; more = statements.DESelectNextActionRow(&row)) {
    ASSERT_EQ(row->ARGetTextData(text), 1);
    ExpectToken(dir + "door.rvc", text);
  }
  CRFileTypeList types;
  types.FLInitialise();
  types.FLSetDeRelativiseOnLoad(1);
  ASSERT_EQ(types.FLLoadFileTypeList((dir + "TALVO.rft").c_str()), 1);
  CRFileType* type = nullptr;
  ASSERT_EQ(types.FLFindFileType("Text", &type), 1);
  ASSERT_EQ(type->FTGetTexture(text), 1);
  EXPECT_EQ(std::string(text), dir + "icon.bmp");
  EXPECT_EQ(Read(dir + "world.nss"), "?TALVORWQDIR?world.rss\r\n");
  SSSetup setup;
  SSLoadSetupFile((dir + "world.rss").c_str(), &setup);
  EXPECT_EQ(std::string(setup.world), dir + "world.rwq");
  EXPECT_EQ(std::string(setup.journeyFile), dir + "InputRecording1.rkp");  // the default, copied
  EXPECT_TRUE(fs::is_regular_file(setup.journeyFile));
  EXPECT_EQ(Read(dir + "world.bmp"), "BM-picture");
  EXPECT_EQ(Read(dir + "world.txt"), "about");

  for (auto* p : g_worlds) delete p;
  for (auto* p : g_rooms) delete p;
  for (auto* p : g_items) delete p;
}

TEST_F(NormBuilder, TheSourceFolderIsNeverTheTarget) {
  const std::string world = MakeWorld();
  const auto before = Snapshot({root / "src", home / "media"});
  for (const std::string& target : {Path("src"), Path("src") + "/", Path("src/parts/..")}) {
    SCOPED_TRACE(target);
    builder.NBSetTargetDirectory(target.c_str());
    ASSERT_EQ(builder.NBLoadFile(world.c_str()), 1);
    EXPECT_EQ(builder.NBCopyList(), 0);
    EXPECT_EQ(builder.NBRelativize(), 0);
    EXPECT_EQ(builder.NBSaveWorld(), 0);
    CTheList* head = nullptr;
    builder.NBGetListHeadPointer(&head);
    EXPECT_EQ(builder.NBSaveWorld(Path("src").c_str(), head), 0);
    EXPECT_EQ(builder.NBConvertNSSToRelative(Src("world.nss").c_str()), 0);
    EXPECT_EQ(builder.NBConvertRSSToRelative(Src("world.rss").c_str()), 0);
  }
  EXPECT_NE(Log().find("ERROR: the target folder is the source's own folder."), std::string::npos);
  builder.NBSetTargetDirectory("");
  EXPECT_EQ(builder.NBCopyList(), 0);
  EXPECT_EQ(Snapshot({root / "src", home / "media"}), before);
}

// A world that names no file-type list takes the install's when there is one, and copies none
// when the install has none.
TEST_F(NormBuilder, AWorldWithoutAFileTypeListNeedsNoneInTheInstall) {
  Write("plain/hall.bmp", "BM-hall");
  const std::string file = Path("plain/plain.rwq");
  CWorldProp world;
  world.WPInitialise();
  ASSERT_EQ(FFSaveWorldProp(file.c_str(), &world), 1);
  CRoomProp room;
  room.RPInitialise();
  Set(room.wallTexture, Path("plain/hall.bmp"));
  ASSERT_EQ(FFSaveRoomProp(file.c_str(), &room), 1);
  fs::remove(home / "worlds/TALVO.rft");
  EXPECT_EQ(Normalise(file, Path("plain_1") + "/"), 1);
  EXPECT_TRUE(fs::is_regular_file(Path("plain_1/hall.bmp")));
  EXPECT_FALSE(fs::exists(Path("plain_1/TALVO.rft")));
  builder.NBDeleteAllTheList();

  WriteAt(homeText + "worlds/TALVO.rft", "[FTLS]\r\n[SLTF]\r\n");
  EXPECT_EQ(Normalise(file, Path("plain_2") + "/"), 1);
  EXPECT_TRUE(fs::is_regular_file(Path("plain_2/TALVO.rft")));
}

// Files inside the world's folder are named with the world token, by the world file and by the
// files it names (as the default world's totem names its texture): each is gathered, and the copy
// shows it from its new folder.
TEST_F(NormBuilder, FilesNamedWithTheWorldTokenInsideFilesAreGathered) {
  const std::string token = RU_TOKEN_WORLDDIR "\\";
  for (const char* name : {"totem.bmp", "frame.bmp", "mesh.bmp", "knock.wav", "tune.wav"})
    Write(std::string("tok/") + name, name);
  CRVGen shape;
  shape.RVInitialise();
  for (D3DVECTOR v : {D3DVECTOR{0, 0, 0}, D3DVECTOR{1, 0, 0}, D3DVECTOR{1, 1, 0}})
    shape.RVAddSeedVertex(&v);
  shape.RVSetFrontPlaneTexture((token + "totem.bmp").c_str());
  ASSERT_EQ(shape.RVSave(Path("tok/totem.rsf").c_str()), 1);
  Write("tok/mesh.rav", "[TG]\r\n[FNM][" + std::to_string(token.size() + 8) + "]" + token + "mesh.bmp\r\n[GT]\r\n");
  Write("tok/walls.anb", token + "frame.bmp|0\r\n");
  Write("tok/tunes.rsl", token + "tune.wav\r\n");
  Write("tok/door.rvc", "ON open PLAY \"" + token + "knock.wav\"\r\n");

  const std::string file = Path("tok/tok.rwq");
  CWorldProp world;
  world.WPInitialise();
  Set(world.sidekinShape, token + "mesh.rav");
  ASSERT_EQ(FFSaveWorldProp(file.c_str(), &world), 1);
  CRoomProp room;
  room.RPInitialise();
  Set(room.wallTexture, token + "walls.anb");
  Set(room.doorStatements, token + "door.rvc");
  Set(room.backgroundSound, token + "tunes.rsl");
  ASSERT_EQ(FFSaveRoomProp(file.c_str(), &room), 1);
  CItemProp item;
  item.IPInitialise();
  Set(item.title, "Totem");
  Set(item.shapeFile, token + "totem.rsf");
  ASSERT_EQ(FFSaveItemProp(file.c_str(), &item), 1);

  const std::string out = Path("tok_1") + "/";
  ASSERT_EQ(Normalise(file, out), 1);
  for (const char* name : {"totem.bmp", "frame.bmp", "mesh.bmp", "knock.wav", "tune.wav"})
    EXPECT_EQ(Read(out + name), name) << name;
  CRVGen copy;
  copy.RVInitialise();
  ASSERT_EQ(copy.RVRestoreDeRelativise((out + "totem.rsf").c_str()), 1);
  char text[RU_MAX_PATH + 1];
  copy.RVGetFrontPlaneTexture(text);
  EXPECT_EQ(std::string(text), out + "totem.bmp");
}

TEST_F(NormBuilder, FilesFromOutsideAreCopiedOnlyWhenConfirmed) {
  // The floor texture lies outside, and so does a frame of a list in the world's folder.
  const std::string world = MakeWorld();
  Write("private/secret.bmp", "secret");
  Write("private/frame.bmp", "frame");
  Write("src/walls.anb", Path("private/frame.bmp") + "|0\r\n");
  CRoomProp room;
  room.RPInitialise();
  Set(room.name, "Outer");
  Set(room.floorTexture, Path("private/secret.bmp"));
  Set(room.wallTexture, Src("walls.anb"));
  ASSERT_EQ(FFSaveRoomProp(world.c_str(), &room), 1);
  const auto before = Snapshot({root / "src", root / "private"});

  ASSERT_EQ(Normalise(world, Path("no") + "/"), -2);  // declined: the copying stage fails
  EXPECT_EQ(g_asked, std::vector<std::string>{Path("private/secret.bmp")});
  EXPECT_FALSE(fs::exists(Path("no/secret.bmp")));
  const std::string log = Log();
  EXPECT_NE(log.find("Outside the world's folder and the install folder: " + Path("private/secret.bmp")),
            std::string::npos);
  EXPECT_NE(log.find("        Not copied: " + Path("private/secret.bmp") + "\r\n"), std::string::npos);

  g_asked.clear();
  g_answer = 1;
  builder.NBDeleteAllTheList();
  ASSERT_EQ(Normalise(world, Path("yes") + "/"), 1);
  EXPECT_EQ(g_asked, (std::vector<std::string>{Path("private/secret.bmp"), Path("private/frame.bmp")}));
  EXPECT_EQ(Read(Path("yes/secret.bmp")), "secret");
  EXPECT_EQ(Read(Path("yes/walls.anb")), "?TALVORWQDIR?frame.bmp|0\r\n");
  EXPECT_EQ(Snapshot({root / "src", root / "private"}), before);
}

TEST_F(NormBuilder, NothingIsWrittenAfterAFailedCopyNorOutsideTheTarget) {
  // The floor texture is missing, or is a link to a file outside that the user declines: the room's
  // sound list and statement file stay named where they lie in the source.
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "declined link" : "missing texture");
    for (const char* folder : {"src", "private", "out"}) fs::remove_all(root / folder);
    const std::string world = MakeWorld();
    fs::remove(Src("floor.bmp"));
    if (link) {
      Write("private/floor.bmp", "BM-private");
      fs::create_symlink(Path("private/floor.bmp"), Src("floor.bmp"));
    }
    const auto before = Snapshot({root / "src", home / "media", home / "worlds"});
    const std::string out = Path("out") + "/";
    EXPECT_EQ(Normalise(world, out), -2);
    EXPECT_EQ(builder.NBRelativize(), 0);
    EXPECT_EQ(builder.NBSaveWorld(), 0);
    EXPECT_EQ(Snapshot({root / "src", home / "media", home / "worlds"}), before);
    EXPECT_FALSE(fs::exists(out + "world.rwq"));
    builder.NBDeleteAllTheList();
  }
  EXPECT_NE(Log().find("        ERROR: a copy failed; nothing more is written.\r\n"), std::string::npos);

  // A caller that leaves out the copying stage: the records still name the source's files (and the
  // install folder's file-type list), none of which may be rewritten.
  for (const char* folder : {"src", "private", "out"}) fs::remove_all(root / folder);
  const std::string world = MakeWorld();
  const auto before = Snapshot({root / "src", home / "media", home / "worlds"});
  builder.NBSetTargetDirectory((Path("out") + "/").c_str());
  ASSERT_EQ(builder.NBLoadFile(world.c_str()), 1);
  fs::create_directories(Path("out"));
  EXPECT_EQ(builder.NBRelativize(), 0);
  CTheList* head = nullptr;
  builder.NBGetListHeadPointer(&head);
  EXPECT_EQ(builder.NBRevRoom(head->room), 0);
  EXPECT_EQ(builder.NBConvertRSSToRelative(Src("world.rss").c_str()), 0);
  EXPECT_EQ(builder.NBConvertNSSToRelative(Src("world.nss").c_str()), 0);
  EXPECT_EQ(Snapshot({root / "src", home / "media", home / "worlds"}), before);
}

TEST_F(NormBuilder, DotsInANameAreResolvedBeforeCopying) {
  Write("src/floor.bmp", "BM-floor");
  fs::create_directories(Path("src/sub"));
  const std::string out = Path("out") + "/";
  fs::create_directories(out);
  builder.NBSetSourceFile(Src("w.rwq").c_str());
  builder.NBSetTargetDirectory(out.c_str());
  const struct {
    std::string name;
    int result;
    std::string copy;
    std::vector<std::string> asked;
  } cases[] = {
      {Src("sub/.."), 0, out + "src", {}},                         // the world's folder: no file
      {Src(".."), 0, out + root.filename().string(), {root.string()}},  // a folder from outside
      {Src("sub/../floor.bmp"), 1, out + "floor.bmp", {}},
      {Src("./sub/./../floor.bmp"), 1, out + "floor.bmp", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_asked.clear();
    char copy[RU_MAX_PATH + 1] = "";
    EXPECT_EQ(builder.NBCopyToTarget(c.name.c_str(), out.c_str(), copy), c.result);
    EXPECT_EQ(std::string(copy), c.copy);
    EXPECT_EQ(g_asked, c.asked);
  }
  EXPECT_EQ(Read(out + "floor.bmp"), "BM-floor");
}

TEST_F(NormBuilder, ItemsRunNoPluginAndWarnOnceForTheirTarget) {
  // A stream surface: the plug-in is not loaded to name its files (no such plug-in is even
  // installed here, so loading it would fail the item).
  WriteAt(homeText + "plugins/film_rsi.dll", "not code");
  Write("src/a.wav", "RIFF");
  const std::string out = Path("out") + "/";
  fs::create_directories(out);
  builder.NBSetSourceFile(Src("w.rwq").c_str());
  builder.NBSetTargetDirectory(out.c_str());
  CItemProp item;
  item.IPInitialise();
  Set(item.textureFile, homeText + "plugins/film_rsi.dll");
  Set(item.target, Src("gone.doc"));
  Set(item.openingSound, Src("a.wav"));
  EXPECT_EQ(builder.NBCopyItem(&item), 1);
  EXPECT_NE(Log().find("Stream plug-in not run, its files not gathered: " + homeText + "plugins/film_rsi.dll"),
            std::string::npos);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], "Normalizer: WARNING|WARNING: target file not copied\n<" + Src("gone.doc") +
                               ">\nIf you need this file please copy it to the target folder by hand.");
  EXPECT_EQ(Read(out + "a.wav"), "RIFF");
  EXPECT_EQ(std::string(item.openingSound), out + "a.wav");
}

// A world file whose records the reader passed over (a stray byte before an item's opener), or
// whose head was lost (its world record), is not loaded, so no copy of it is written without them;
// the log names the file and what is missing.
TEST_F(NormBuilder, ADamagedWorldIsNotLoaded) {
  const std::string world = MakeWorld();
  const std::string good = Read(world);
  for (const std::string& bytes :
       {std::string(good).insert(good.find("[ITEM]"), "\x1a"), good.substr(good.find("[SECT]"))}) {
    WriteAt(world, bytes);
    builder.NBSetTargetDirectory((Path("out") + "/").c_str());
    const std::size_t logged = Log().size();  // the log is appended to
    EXPECT_EQ(builder.NBLoadFile(world.c_str()), 0);
    EXPECT_NE(Log().find("ERROR: " + world + ": the file is damaged: ", logged), std::string::npos) << Log();
  }
}

TEST_F(NormBuilder, EdgesOfLoadingSavingAndTheLog) {
  // A world file without rooms or items is not saved.
  CWorldProp world;
  world.WPInitialise();
  Set(world.name, "Empty");
  const std::string file = Src("empty.rwq");
  fs::create_directories(root / "src");
  ASSERT_EQ(FFSaveWorldProp(file.c_str(), &world), 1);
  builder.NBSetTargetDirectory(Path("out").c_str());
  ASSERT_EQ(builder.NBLoadFile(file.c_str()), 1);
  EXPECT_EQ(builder.NBCopyList(), 0);
  EXPECT_EQ(builder.NBSaveWorld(), 0);
  EXPECT_EQ(builder.NBLoadFile(Src("missing.rwq").c_str()), 0);

  // An empty element is an error wherever it is met.
  fs::create_directories(Path("out"));
  CTheList empty;
  empty.TLInitialise();
  EXPECT_EQ(builder.NBCopyList(&empty), 0);
  EXPECT_EQ(builder.NBSaveWorld(Path("out").c_str(), &empty), 0);
  EXPECT_FALSE(fs::exists(Path("out/empty.rwq")));
  EXPECT_NE(Log().find("        ERROR: <Empty List Element>\r\n"), std::string::npos);

  // The log is appended to.
  const std::string log = Log();
  ASSERT_EQ(RSAppendNormaliserLog("one\n", 1), 1);
  ASSERT_EQ(RSAppendNormaliserLog("two\n", 1), 1);
  EXPECT_EQ(Log(), log + "one\r\ntwo\r\n");
}

// Each builder gathers into its own world, list and count; the reader's callback form gathers only
// while a builder's load reads.
TEST_F(NormBuilder, EachBuilderKeepsWhatItLoaded) {
  const std::string world = MakeWorld();
  ASSERT_EQ(builder.NBLoadFile(world.c_str()), 1);
  CRNormBuilder other;
  other.NBInitialise();
  CItemProp item;
  item.IPInitialise();
  Set(item.title, "Alone");
  const std::string group = Src("alone.riq");
  ASSERT_EQ(FFSaveItemProp(group.c_str(), &item), 1);
  ASSERT_EQ(other.NBLoadFile(group.c_str()), 1);

  int count = 0, otherCount = 0;
  CTheList* head = nullptr;
  CTheList* otherHead = nullptr;
  builder.NBGetItemCount(&count);
  other.NBGetItemCount(&otherCount);
  builder.NBGetListHeadPointer(&head);
  other.NBGetListHeadPointer(&otherHead);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(otherCount, 1);
  ASSERT_TRUE(otherHead && otherHead->item);
  EXPECT_STREQ(otherHead->item->title, "Alone");
  EXPECT_EQ(otherHead->next, nullptr);
  EXPECT_NE(head, otherHead);
  other.NBDeleteAllTheList();

  EXPECT_EQ(GItemFunc(&item), 0);  // no load in progress: nothing to gather into
}

TEST_F(NormBuilder, GroupFileNormalisedWhileAWorldIsLoaded) {
  const std::string world = MakeWorld();
  ASSERT_EQ(builder.NBLoadFile(world.c_str()), 1);
  CTheList* head = nullptr;
  CWorldProp* loaded = nullptr;
  builder.NBGetListHeadPointer(&head);
  builder.NBGetWorldPointer(&loaded);

  CItemProp item;
  item.IPInitialise();
  Set(item.title, "Grouped");
  Set(item.openingSound, Src("parts/ding.wav"));
  const std::string group = Src("parts/group.riq");
  ASSERT_EQ(FFSaveItemProp(group.c_str(), &item), 1);
  const std::string before = Read(group);
  const std::string out = Path("out") + "/";
  ASSERT_EQ(NUNormaliseRIQFile(group.c_str(), out.c_str()), 1);
  CItemProp back;
  back.IPInitialise();
  ASSERT_EQ(FFLoadItemProp((out + "group.riq").c_str(), &back), 1);
  EXPECT_STREQ(back.openingSound, "?TALVORWQDIR?ding.wav");
  EXPECT_EQ(Read(out + "ding.wav"), "RIFF");
  EXPECT_EQ(Read(group), before);
  // The run in progress keeps its world and list.
  CTheList* headAfter = nullptr;
  CWorldProp* loadedAfter = nullptr;
  builder.NBGetListHeadPointer(&headAfter);
  builder.NBGetWorldPointer(&loadedAfter);
  EXPECT_EQ(headAfter, head);
  EXPECT_EQ(loadedAfter, loaded);
  // Into its own folder it is refused.
  EXPECT_EQ(NUNormaliseRIQFile(group.c_str(), Path("src/parts/").c_str()), 0);
  EXPECT_EQ(Read(group), before);
  EXPECT_EQ(NUNormaliseRIQFile(Src("none.riq").c_str(), out.c_str()), 0);
}

}  // namespace
