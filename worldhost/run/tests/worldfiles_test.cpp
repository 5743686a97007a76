// World files: the default world loads and renders, saving round trips, bad worlds fail with the
// right message and leave an engine that starts again, one-room worlds for folders and special
// names, and the room and item builds that a world file drives.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "corekit/contentbounds.h"
#include "corekit/footprint.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "fileowners.h"
#include "engine.h"
#include "linkbox/linkbox.h"
#include "platform/sys/replacefile.h"
#include "platform/sys/savetarget.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "recordsin.h"
#include "helperstate.h"
#include "recordkit/itemprop.h"
#include "support/enginehome.h"
#include "support/glsession.h"
#include "support/mockdriver.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/viewpoint.h"
#include "worldhost/world.h"
#include "worldhost/worldfiles.h"

namespace {

namespace fs = std::filesystem;
using whtest::RunningEngine;
using whtest::WorldWriter;

struct Rgb {
  int r, g, b;
};
Rgb Split(uint32_t c) { return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)}; }

bool IsSky(uint32_t c) {
  const Rgb p = Split(c);
  return c != 0xFFFFFFFF && p.b > 150 && p.b > p.r + 40 && p.b > p.g + 20;
}
bool IsWood(uint32_t c) {  // the floor's brown planks
  const Rgb p = Split(c);
  return c != 0xFFFFFFFF && p.r > p.g + 15 && p.g > p.b && p.r < 200 && p.r > 50;
}
bool IsPlaster(uint32_t c) {  // the hall's beige walls
  const Rgb p = Split(c);
  return c != 0xFFFFFFFF && p.r > 140 && p.r >= p.g && p.g > p.b + 15;
}
bool IsGrass(uint32_t c) {
  const Rgb p = Split(c);
  return c != 0xFFFFFFFF && p.g > p.r + 30 && p.g > p.b + 30;
}
bool IsFailSafe(uint32_t c) {  // magenta or black squares
  const Rgb p = Split(c);
  return c != 0xFFFFFFFF && ((p.r > 120 && p.b > 120 && p.g < 80) || (p.r < 40 && p.g < 40 && p.b < 40));
}

CRSector* CurrentRoom() { return WHState().currentRoom; }

CRItem* ItemNamed(CRSector* room, const char* title) {
  CRItem* item = nullptr;
  return room && room->SEFindItemByName(title, &item) ? item : nullptr;
}

// A group file of a group item "Part 0" and its members "Part 1" ...
fs::path GroupFile(const fs::path& folder, int parts) {
  const fs::path group = folder / "group.riq";
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(group.c_str(), "wb"), &std::fclose);
  for (int i = 0; i < parts; ++i) {
    CItemProp item;
    item.IPInitialise();
    std::snprintf(item.title, sizeof item.title, "Part %d", i);
    item.scale = 0.5f;
    item.position = {-6.0f + float(i % 8), 1.0f, 6.0f - float(i / 8) * 0.01f};
    item.forward = {0, 0, -1};
    item.up = {0, 1, 0};
    item.isg = i == 0;
    item.groupIndex = i == 0 ? -1 : 2;
    FFWriteItemProp(file.get(), &item);
  }
  return group;
}

// What the tag reader alone makes of a world file, read to its end: its error, and what it
// passed over or missed.
struct ReaderView {
  unsigned int error = 5;
  recordkit::TagFileDamage damage;
};
ReaderView ReadByTheReader(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  CWorldProp w;
  CRoomProp r;
  CItemProp i;
  w.WPInitialise();
  r.RPInitialise();
  i.IPInitialise();
  ReaderView view;
  FFSetError(5);
  recordkit::ReadTagFile(file.get(), &w, &r, &i, {}, FF_MODE_ALL, &view.damage);
  FFGetError(&view.error);
  return view;
}
recordkit::TagFileDamage DamageOf(const std::string& path) { return ReadByTheReader(path).damage; }

// ------------------------------------------------------------------------------ the default world

TEST(DefaultWorld, RendersWallsFloorAndSky) {
  RunningEngine engine(320, 240);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1) << engine.InfoMessage();
  int items = 0;
  WHState().world->WOCountItems(&items);
  EXPECT_EQ(items, 37);
  ASSERT_TRUE(engine.Render());
  // From the hall's door, looking into the study: the hall's wall beside the doorway and its floor.
  EXPECT_TRUE(IsPlaster(engine.At(-10.5f, 2.0f, 12.0f))) << std::hex << engine.At(-10.5f, 2.0f, 12.0f);
  EXPECT_TRUE(IsWood(engine.At(-6.0f, 0.0f, 8.0f))) << std::hex << engine.At(-6.0f, 0.0f, 8.0f);
  // In the garden, above the hedge: the sky; below: the grass.
  ASSERT_EQ(RAPViewRoom(3), 1);
  ASSERT_TRUE(engine.Render());
  EXPECT_TRUE(IsSky(engine.At(16.0f, 14.0f, 40.0f))) << std::hex << engine.At(16.0f, 14.0f, 40.0f);
  EXPECT_TRUE(IsGrass(engine.At(8.0f, 0.0f, 11.5f))) << std::hex << engine.At(8.0f, 0.0f, 11.5f);
  // The map view shows the rooms from above: the hall's planks and the garden's grass.
  ASSERT_EQ(RAPSetMapView(1), 1);
  ASSERT_TRUE(engine.Render());
  EXPECT_TRUE(IsWood(engine.At(-6.0f, 0.0f, 6.0f))) << std::hex << engine.At(-6.0f, 0.0f, 6.0f);
  EXPECT_TRUE(IsGrass(engine.At(4.0f, 0.0f, 4.0f))) << std::hex << engine.At(4.0f, 0.0f, 4.0f);
}

TEST(DefaultWorld, IsLoadedWhenNoWorldIsNamed) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  const fs::path worlds = whtest::Home() / "worlds" / "TALVO480";
  fs::create_directories(worlds);
  fs::copy_file(whtest::DefaultWorld(), worlds / "desktop480.rwq", fs::copy_options::overwrite_existing);
  EXPECT_EQ(RAPLoadWorld(), 1) << engine.InfoMessage();
  char name[RU_MAX_PATH + 1] = "";
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ((worlds / "desktop480.rwq").string(), fs::path(name).lexically_normal().string());
  fs::remove(worlds / "desktop480.rwq");
}

// The user's desktop world that cannot be loaded is named with what is wrong: one that is not there
// says so, one that is there is one that could not be read.
TEST(DefaultWorld, TheUsersDesktopWorldThatIsNotThereIsSaidToBeMissing) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  const fs::path folder = whtest::Home() / "ownworlds";
  fs::create_directories(folder);
  whtest::WriteFile(folder / "notes.txt", "not a world");
  const struct {
    fs::path world;
    unsigned int message;
  } cases[] = {{folder / "gone.rwq", 1004u}, {folder / "notes.txt", 1002u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.world.string());
    ASSERT_EQ(RSSetUserDesktop(c.world.c_str()), 1);
    EXPECT_EQ(RAPLoadWorld(), 2);
    EXPECT_EQ(engine.InfoMessage(), c.message);
  }
  RSSetUserDesktop("");
}

// A world without a file of its own (here the blank world) builds its room from the install's
// seed record, as the room wizard's first page does: its surfaces, door and sounds are files the
// install ships, and the room shows them, never the fail-safe texture.
TEST(DefaultWorld, ARoomFromTheSeedRecordShowsTheInstallsOwnSurfaces) {
  RunningEngine engine(320, 240);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load("_blank_"), 1) << engine.InfoMessage();
  CRoomProp room;
  room.RPInitialise();
  ASSERT_NE(CurrentRoom(), nullptr);
  ASSERT_EQ(CurrentRoom()->SEFillRecord(&room), 1);
  for (const char* file : {room.wallTexture, room.floorTexture, room.ceilingTexture, room.doorTexture,
                           room.hitSound, room.moveSound}) {
    EXPECT_NE(std::string(file).find("media"), std::string::npos) << file;
    EXPECT_EQ(RUIsFileReadable(file), 1) << file;
  }
  room.RPTerminate();
  ASSERT_TRUE(engine.Render());
  const CRHeadlessHost::Frame& frame = engine.Host().LastFrame();
  const auto failSafe = std::count_if(frame.pixels.begin(), frame.pixels.end(), [](uint32_t c) {
    const Rgb p = Split(c & 0xFFFFFF);
    return p.r > 120 && p.b > 120 && p.g < 80;  // the fail-safe's magenta squares
  });
  EXPECT_EQ(failSafe, 0);
}

// -------------------------------------------------------------------------------------- saving

TEST(WorldFiles, SaveLoadSaveIsByteIdentical) {
  const fs::path folder = whtest::FreshFolder("saveloadsave");
  const std::string saved = (folder / "copy.rwq").string();
  {
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
    ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
  }
  std::string first, second;
  for (std::string* bytes : {&first, &second}) {
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(saved), 1) << engine.InfoMessage();
    ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
    *bytes = whtest::ReadFile(saved);
  }
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(first, second);
  EXPECT_EQ(whtest::SaveFilesIn(fs::path(saved).parent_path()), std::vector<std::string>{});
}

// A world saved while the writer put infinities and not-a-number down as the C library writes them
// ("inf", "-inf", "nan", "-nan") loads as it always did: the number reader takes a value without a
// sign or digit first as 0, and one with a sign as what it says.
TEST(WorldFiles, InfinitiesAndNotANumberAsTheCLibraryWritesThemLoad) {
  const fs::path folder = whtest::FreshFolder("cinfinities");
  const fs::path path = folder / "old.rwq";
  WorldWriter writer(path);
  writer.Room();
  writer.Item([](CItemProp& i) {
    std::strcpy(i.title, "Lamp");
    i.lightOn = 1;
  });
  writer.Close();
  std::string text = whtest::ReadFile(path);
  const auto put = [&text](const std::string& tag, const std::string& value) {
    const std::size_t at = text.find(tag);
    ASSERT_NE(at, std::string::npos) << tag;
    const std::size_t valueAt = text.find(']', at + 5) + 1;
    const std::size_t end = valueAt + std::stoul(text.substr(at + 6, valueAt - at - 7));
    text.replace(at, end - at, tag + "[" + std::to_string(value.size()) + "]" + value);
  };
  put("[XCO]", "inf");
  put("[LAT]", "-inf");
  put("[SLH]", "nan");
  put("[SHV]", "-nan");
  whtest::WriteFile(path, text);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(path.string()), 1) << engine.InfoMessage();
  CRItem* lamp = nullptr;
  ASSERT_EQ(WHState().currentRoom->SEFindItemByName("Lamp", &lamp), 1);
  EXPECT_EQ(lamp->pose.position.x, 0.0f);
}

// The shipped default world and every world the engine saves state how many items they hold
// ([ICN]), the item blocks that follow: a load takes fewer as damage.
TEST(WorldFiles, TheDefaultWorldAndEverySavedWorldStateTheItemsTheyHold) {
  const recordkit::TagFileDamage shipped = DamageOf(whtest::DefaultWorld());
  EXPECT_FALSE(shipped.Damaged());
  EXPECT_EQ(shipped.itemsStated, 37);
  EXPECT_EQ(shipped.items, 37);

  const fs::path folder = whtest::FreshFolder("statedcount");
  const std::string saved = (folder / "copy.rwq").string();
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  // A group comes in as its item and members, and an item goes.
  ASSERT_EQ(RAPReadGroupFile(GroupFile(folder, 3).c_str()), 1) << engine.InfoMessage();
  CRItem* gone = ItemNamed(CurrentRoom(), "Part 2");
  ASSERT_NE(gone, nullptr);
  ASSERT_EQ(CurrentRoom()->SEDeleteItem(gone), 1);
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
  const recordkit::TagFileDamage written = DamageOf(saved);
  EXPECT_FALSE(written.Damaged());
  EXPECT_EQ(written.itemsStated, 39);
  EXPECT_EQ(written.items, 39);
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(saved), 1) << engine.InfoMessage();
}

// An item whose texts hold line breaks and records' tags is saved and read back as the one item it
// is, its line breaks as spaces; the world keeps its count of items.
TEST(WorldFiles, AnItemsTextsCannotAddRecordsToTheSavedWorld) {
  const fs::path folder = whtest::FreshFolder("injected");
  const std::string saved = (folder / "injected.rwq").string();
  const std::string injected = "notes\r\n[METI]\r\n[ITEM]\r\n[INA][4]evil\r\n[METI]\r\n";
  const std::string lone = "lone\n[ITEM]\n[INA][4]evil\r[METI]";
  auto asSaved = [](std::string text) {
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  };
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  int items = 0;
  WHState().world->WOCountItems(&items);
  // An item of the current room that the file holds (walls are made by their room).
  const std::string file = whtest::ReadFile(whtest::DefaultWorld());
  CRItem* item = CurrentRoom()->items;
  while (item && (!item->name[0] || file.find(std::string("]") + item->name + "[") == std::string::npos))
    item = item->next;
  ASSERT_NE(item, nullptr);
  RUSafeStrncpy(item->name, injected.c_str(), IT_TEXT - 1);
  RUSafeStrncpy(item->target, lone.c_str(), IT_TEXT - 1);
  RUSafeStrncpy(item->command, injected.c_str(), IT_TEXT - 1);
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
  const recordkit::TagFileDamage written = DamageOf(saved);
  EXPECT_FALSE(written.Damaged()) << recordkit::DamageCause(written);
  EXPECT_EQ(written.items, items);

  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(saved), 1) << engine.InfoMessage();
  int back = 0;
  WHState().world->WOCountItems(&back);
  EXPECT_EQ(back, items);
  EXPECT_EQ(ItemNamed(CurrentRoom(), "evil"), nullptr);
  CRItem* read = ItemNamed(CurrentRoom(), asSaved(injected).c_str());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->target, asSaved(lone));
  EXPECT_EQ(read->command, asSaved(injected));
}

// Paths the world names through a token are saved expanded, each one clean path of this system.
TEST(WorldFiles, SavedPathsAreCleanPathsOfThisSystem) {
  const fs::path folder = whtest::FreshFolder("cleanpaths");
  const std::string saved = (folder / "copy.rwq").string();
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  ASSERT_EQ(RAPSaveWorld(saved.c_str()), 1);
  const std::string text = whtest::ReadFile(saved);
  const std::string worldFolder = fs::path(whtest::DefaultWorld()).parent_path().string();
  EXPECT_NE(text.find(worldFolder + "/wall.bmp"), std::string::npos);
  EXPECT_NE(text.find("/x-terminal-emulator"), std::string::npos);
  EXPECT_EQ(text.find("\\x-terminal-emulator"), std::string::npos);
  EXPECT_EQ(text.find("/\\"), std::string::npos) << "no separators of both kinds";
  EXPECT_EQ(text.find("?TALVORWQDIR?"), std::string::npos);
}

// An item's target that is a symbolic link is saved as the link the user made, never as what it
// pointed at on the day of the load: the next load and save keep it too.
TEST(WorldFiles, LinkTargetsSurviveLoadAndSave) {
  const fs::path folder = whtest::FreshFolder("linktargets");
  const std::string program = whtest::WriteFile(folder / "program-1.2", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  fs::create_directories(folder / "Projects-2026");
  const struct {
    const char* name;
    fs::path to;  // what the link points at
  } links[] = {
      {"program", program},
      {"folder", folder / "Projects-2026"},
      {"alternative", folder / "program"},  // a link to the link above
      {"dangling", folder / "gone"},
  };
  for (const auto& link : links) fs::create_symlink(link.to, folder / link.name);
  WorldWriter writer(folder / "w.rwq");
  writer.Room("Room", 20.0f);
  float x = -1.0f;
  for (const auto& link : links)
    writer.Item([&](CItemProp& item) {
      RUSafeStrncpy(item.title, link.name, RK_TEXT - 1);
      RUSafeStrncpy(item.target, (folder / link.name).c_str(), RK_TEXT - 1);
      item.position = {x--, 1.4f, 5};
    });
  writer.Close();
  std::string world = (folder / "w.rwq").string();
  for (const char* saved : {"first.rwq", "second.rwq"}) {
    SCOPED_TRACE(saved);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world), 1) << engine.InfoMessage();
    for (const auto& link : links) {
      const CRItem* item = ItemNamed(CurrentRoom(), link.name);
      ASSERT_NE(item, nullptr) << link.name;
      EXPECT_EQ(std::string(item->target), (folder / link.name).string()) << link.name;
    }
    world = (folder / saved).string();
    ASSERT_EQ(RAPSaveWorld(world.c_str()), 1);
    const std::string text = whtest::ReadFile(world);
    for (const auto& link : links)
      EXPECT_NE(text.find((folder / link.name).string() + "["), std::string::npos) << link.name;
    EXPECT_EQ(text.find("program-1.2"), std::string::npos);
    EXPECT_EQ(text.find("Projects-2026"), std::string::npos);
  }
}

// A save's new file takes a name nobody can take in advance: nothing another user, a link or a
// folder puts beside the world, nor a save still running, blocks the next save or is touched by it.
// What a killed save left (its own new file, or at the one name earlier versions' saves used a whole
// world such a save left, older than the world) goes; a file of the user's under a name of a save's
// form (one a killed save had swapped out of the world's place, the user's own at the earlier name,
// half a world there, which no load takes, or a world there newer than the world, which may hold
// changes the world lacks) is none known as a save's, and stays.
TEST(WorldFiles, NothingBesideTheWorldBlocksASaveAndAKilledSavesLeftoverGoes) {
  const fs::path folder = whtest::FreshFolder("blockedsave");
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const std::string expected = [&] {
    const std::string reference = (folder / "reference.rwq").string();
    EXPECT_EQ(RAPSaveWorld(reference.c_str()), 1);
    return whtest::ReadFile(reference);
  }();
  fs::remove(folder / "reference.rwq");
  const auto past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // A save's new file as the save makes it, in the world's folder: its name.
  platform::sys::SaveTarget plan;
  plan.mode = 0644;
  const auto makeTemp = [&](std::string* temp) {
    const auto place = platform::sys::HeldFolder::Open(folder.string());
    return place ? platform::sys::OpenSaveTemp(*place, "w.rwq", ".wsv", plan, temp) : -1;
  };
  enum class Beside { KilledSave, KilledEarlierSave, EarlierName, UsersFile, RunningSave, Link, Folder, OthersFile };
  const struct {
    const char* what;
    Beside beside;
    bool goes;                 // the save removes it
    std::string bytes = "";    // at the earlier name
    bool newerThanWorld = false;
  } cases[] = {{"a killed save's new file", Beside::KilledSave, true},
               {"an earlier save's \"w.rwq.wsv\", killed", Beside::KilledEarlierSave, true},
               {"the user's own \"w.rwq.wsv\"", Beside::EarlierName, false, "the user's notes"},
               {"half a world at \"w.rwq.wsv\"", Beside::EarlierName, false, "\r\n[WORL]\r\n[MAP][1]0[IC"},
               {"an earlier save's \"w.rwq.wsv\" newer than the world", Beside::KilledEarlierSave, false, "", true},
               {"the user's backup at a save's name", Beside::UsersFile, false},
               {"a save still running", Beside::RunningSave, false},
               {"a link at \"w.rwq.wsv\"", Beside::Link, false},
               {"a folder at \"w.rwq.wsv\"", Beside::Folder, false},
               {"another user's empty \"w.rwq.wsv\"", Beside::OthersFile, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.beside == Beside::OthersFile && geteuid() != 0) continue;  // said by the skip below
    const std::string target = whtest::WriteFile(folder / "w.rwq", "the old world");
    const std::string aside = whtest::WriteFile(folder / "aside", "not the world's");
    std::string temp = "w.rwq.wsv";
    int held = -1;
    switch (c.beside) {
      case Beside::KilledSave: {
        // A save that had made its file and written part of it when it was killed.
        int names[2];
        ASSERT_EQ(pipe(names), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
          std::string made;
          const int fd = makeTemp(&made);
          if (fd < 0 || write(fd, "[WOR", 4) != 4 || write(names[1], made.data(), made.size()) < 0) _exit(1);
          raise(SIGKILL);
        }
        close(names[1]);
        char name[256] = "";
        const ssize_t n = read(names[0], name, sizeof name - 1);
        close(names[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_GT(n, 0);
        temp.assign(name, static_cast<size_t>(n));
        ASSERT_EQ(whtest::ReadFile(folder / temp), "[WOR");
        break;
      }
      case Beside::KilledEarlierSave: whtest::WriteFile(folder / temp, expected); break;
      case Beside::EarlierName: whtest::WriteFile(folder / temp, c.bytes); break;
      case Beside::UsersFile:
        temp = "w.rwq.Ab12Cd.wsv";
        whtest::WriteFile(folder / temp, "a backup of the world");
        break;
      case Beside::RunningSave:
        held = makeTemp(&temp);
        ASSERT_GE(held, 0);
        break;
      case Beside::Link: fs::create_symlink(aside, folder / temp); break;
      case Beside::Folder: fs::create_directory(folder / temp); break;
      case Beside::OthersFile:
        whtest::WriteFile(folder / temp, "");
        ASSERT_EQ(chown((folder / temp).c_str(), systest::kNobody, systest::kNobody), 0);
        break;
    }
    // Left there long before this save, as a killed save's file is by the time the user saves again,
    // and, but where said, before the world was saved last.
    if (c.beside != Beside::Link) fs::last_write_time(folder / temp, past);
    if (c.newerThanWorld) fs::last_write_time(target, past - std::chrono::hours(1));
    engine.Info().RISetInfoMessage(5);
    EXPECT_EQ(RAPSaveWorld(target.c_str()), 1) << engine.Comment();
    EXPECT_EQ(whtest::ReadFile(target), expected);
    EXPECT_EQ(whtest::SaveFilesIn(folder), c.goes ? std::vector<std::string>{} : std::vector<std::string>{temp});
    EXPECT_EQ(whtest::ReadFile(aside), "not the world's");
    if (held >= 0) close(held);
    fs::remove_all(folder / temp);
  }
  if (geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
}

// A save that fills the disk (a file size limit, in a child process) fails with its own cause in
// the comment, naming the world file (not the temporary beside it), whatever an earlier report
// left there; the old world stays and the half-written temporary goes.
TEST(WorldFiles, ASaveOnAFullDiskSaysSo) {
  const fs::path folder = whtest::FreshFolder("fullsave");
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const std::string target = whtest::WriteFile(folder / "w.rwq", "the old world");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    engine.Info().RISetComment("totem.rsf");
    const int saved = RAPSaveWorld(target.c_str());
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    const bool told = saved == 2 && engine.InfoMessage() == 86u &&
                      std::string(comment) == target + ": " + std::strerror(EFBIG);
    _exit(told && whtest::ReadFile(target) == "the old world" && whtest::SaveFilesIn(folder).empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(WorldFiles, TheImageIsNamedAfterTheWorld) {
  const fs::path folder = whtest::FreshFolder("withimage");
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const struct {
    const char* name;
    const char* image;
  } cases[] = {{"a.rwq", "a.bmp"}, {"b.RWQ", "b.bmp"}, {"plain", "plain.bmp"}};
  for (const auto& c : cases) {
    EXPECT_EQ(RAPSaveWorldWithImage((folder / c.name).c_str()), 1) << c.name;
    EXPECT_TRUE(fs::exists(folder / c.image)) << c.name;
  }
}

// A link planted at the image's name is not the world's picture: it stays, what it names stays as
// it was, and the user hears why the picture was not written.
TEST(WorldFiles, TheImageNeverReplacesNorWritesThroughALinkAtItsName) {
  const fs::path folder = whtest::FreshFolder("imagelink");
  const std::string victim = whtest::WriteFile(whtest::FreshFolder("imagelink-victim") / "notes.txt", "the user's notes");
  fs::create_symlink(victim, folder / "world.bmp");
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  ASSERT_EQ(RAPSaveWorldWithImage((folder / "world.rwq").c_str()), 1);
  EXPECT_TRUE(whtest::ReadFile(victim) == "the user's notes") << "the file the link named was written";
  EXPECT_TRUE(fs::is_symlink(folder / "world.bmp"));
  ASSERT_EQ(engine.Notices().size(), 1u);
  EXPECT_EQ(engine.Notices()[0], (folder / "world.bmp").string() + ": not this world's picture; it stays as it is");
}

// A save (and the picture beside it) keeps what the user set on the world file: its permission
// bits and group; a world marked read-only is not replaced, and says so; a link of the user's own
// leads the save to the file it names and stays a link; another user's link is not followed.
TEST(WorldFiles, ASaveKeepsTheWorldFilesModeGroupAndLink) {
  const fs::path folder = whtest::FreshFolder("savemodes");
  const fs::path worlds = folder / "worlds", links = folder / "links";
  fs::create_directories(worlds);
  fs::create_directories(links);
  RunningEngine engine(64, 48);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const std::optional<gid_t> second = systest::SecondGroup();
  enum class Link { None, Own, Others };
  const struct {
    const char* name;
    mode_t bits;
    std::optional<gid_t> group;
    Link link;
    const char* refusal;  // the comment's cause after the file's name; none: the save succeeds
  } cases[] = {
      {"private", 0600, {}, Link::None, nullptr},
      {"team", 0640, second, Link::None, nullptr},
      {"locked", 0444, {}, Link::None, ": the file is read-only"},
      {"linked", 0600, {}, Link::Own, nullptr},
      {"others", 0600, {}, Link::Others, ": the link belongs to another user and is not followed"},
  };
  const mode_t mask = umask(022);
  bool skipped = false;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string world = whtest::WriteFile(worlds / (std::string(c.name) + ".rwq"), "the old world");
    ASSERT_EQ(chmod(world.c_str(), c.bits), 0);
    gid_t group = getegid();
    if (c.group && chown(world.c_str(), uid_t(-1), *c.group) == 0) group = *c.group;
    std::string named = world;
    if (c.link != Link::None) {
      named = (links / (std::string(c.name) + ".rwq")).string();
      fs::create_symlink(world, named);
      if (c.link == Link::Others && !systest::GiveLinkToAnotherUser(named)) {
        skipped = true;
        continue;
      }
    }
    engine.Info().RISetInfoMessage(5);
    EXPECT_EQ(RAPSaveWorldWithImage(named.c_str()), c.refusal ? 2 : 1);
    EXPECT_EQ(fs::is_symlink(named), c.link != Link::None);
    const fs::path image = worlds / (std::string(c.name) + ".bmp");
    if (c.refusal) {
      EXPECT_EQ(engine.InfoMessage(), 86u);
      char comment[RU_MAX_PATH + 1] = "";
      engine.Info().RIGetComment(comment);
      EXPECT_EQ(std::string(comment), named + c.refusal);
      EXPECT_EQ(whtest::ReadFile(world), "the old world");
      EXPECT_FALSE(fs::exists(image));
    } else {
      EXPECT_NE(whtest::ReadFile(world), "the old world");
      EXPECT_FALSE(fs::exists(links / (std::string(c.name) + ".bmp")));
      for (const std::string& file : {world, image.string()}) {
        const systest::FileMode now = systest::ModeOf(file);
        EXPECT_EQ(now.bits, c.bits) << file << std::oct << " " << now.bits;
        EXPECT_EQ(now.group, group) << file;
      }
    }
    for (const auto& entry : fs::directory_iterator(worlds))
      EXPECT_EQ(entry.path().string().find(".wsv"), std::string::npos) << "left behind: " << entry.path();
  }
  umask(mask);
  if (skipped) GTEST_SKIP() << "only root can make a link that belongs to another user";
  if (!second) GTEST_SKIP() << "the user has no second group: a group other than their own was not tried";
}

// The texts of the notices the engine showed since it started, in order.
std::vector<std::string> NoticeTexts(RunningEngine& engine) {
  std::vector<std::string> texts;
  for (const auto& started : engine.Host().StartedPrograms())
    if (started.argv.size() == 2 && fs::path(started.argv[0]).filename() == "noticebox")
      texts.push_back(whtest::ReadFile(started.argv[1]));
  return texts;
}

// A picture that cannot be written beside the world (one marked read-only, a folder or a pipe at its
// name) leaves the world saved: the save answers 1, the world file is replaced and the world marked
// saved, and the user hears at once that the picture was not written, which and why.
TEST(WorldFiles, APictureThatCannotBeWrittenLeavesTheWorldSavedAndSaysWhy) {
  enum class At { kReadOnly, kFolder, kPipe };
  const struct {
    const char* name;
    At at;
    const char* why;
  } cases[] = {
      {"a picture marked read-only", At::kReadOnly, ": the file is read-only"},
      {"a folder", At::kFolder, ": not a plain file"},
      {"a pipe", At::kPipe, ": not a plain file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = whtest::FreshFolder("picturenotwritten");
    const fs::path world = folder / "w.rwq", picture = folder / "w.bmp";
    fs::copy_file(whtest::DefaultWorld(), world);
    // The world's own picture, beside it when it loads, marked read-only.
    if (c.at == At::kReadOnly) {
      whtest::WriteFile(picture, "an old picture");
      ASSERT_EQ(chmod(picture.c_str(), 0444), 0);
    }
    RunningEngine engine(64, 48);
    ASSERT_EQ(engine.Info().RILoadInfoSheets(TALVO_BINARY_DIR "/bin/Talvo.ifs"), 1);
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(world.string()), 1);
    switch (c.at) {
      case At::kReadOnly: break;
      case At::kFolder: fs::create_directory(picture); break;
      case At::kPipe: ASSERT_EQ(mkfifo(picture.c_str(), 0600), 0); break;
    }
    struct stat was {};
    ASSERT_EQ(stat(world.c_str(), &was), 0);
    WHState().world->WOSetChanged(1);
    int out = -1;
    EXPECT_EQ(RAPFileSave(&out), 1);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(WHState().world->WOIsChanged(), 0);
    struct stat now {};
    ASSERT_EQ(stat(world.c_str(), &now), 0);
    EXPECT_NE(now.st_ino, was.st_ino) << "the world file was not replaced";
    const std::vector<std::string> notices = NoticeTexts(engine);
    ASSERT_FALSE(notices.empty()) << "nothing was said";
    EXPECT_NE(notices.back().find("The world was saved, but its picture could not be written."), std::string::npos)
        << notices.back();
    EXPECT_NE(notices.back().find(picture.string() + c.why), std::string::npos) << notices.back();
    EXPECT_EQ(engine.InfoType(), 0);
  }
}

TEST(WorldFiles, MakeDefaultWithoutAWorldNameFails) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(RAPFileMakeDefault(), 2);
  EXPECT_EQ(engine.InfoMessage(), 1001u);
  char desktop[RU_MAX_PATH + 1] = "";
  EXPECT_EQ(RSGetUserDesktop(desktop), 0);
}

// ---------------------------------------------------------------------------------- bad worlds

// The tag reader's own error for a file.
unsigned int ReaderError(const std::string& path) { return ReadByTheReader(path).error; }

// A world of one room whose record says it has a floor outline of its own ([CUF] 1) and gives no
// corners for it.
std::string OwnFloorWithoutCorners(const fs::path& folder) {
  const fs::path path = folder / "ownfloor.rwq";
  {
    WorldWriter w(path);
    w.Room("Hall");
  }
  std::string text = whtest::ReadFile(path);
  const std::size_t at = text.find("[CUF][1]0");
  if (at == std::string::npos) return "";
  text[at + 8] = '1';
  return whtest::WriteFile(path, text);
}

// The default world, its end a hole just past the most a world file is read to.
std::string PastTheBound(const fs::path& folder, const std::string& good) {
  const std::string path = whtest::WriteFile(folder / "large.rwq", good);
  fs::resize_file(path, corekit::kMostWorldFileBytes + 1);
  return path;
}

// The default world with its bytes from..to (a record, say) changed to text.
std::string Changed(const std::string& good, std::size_t from, std::size_t to, const std::string& text) {
  return std::string(good).replace(from, to - from, text);
}

TEST(WorldFiles, BadWorldsFailAndTheEngineStartsAgain) {
  const fs::path folder = whtest::FreshFolder("badworlds");
  const std::string good = whtest::ReadFile(whtest::DefaultWorld());
  // Damage that leaves whole blocks to read: what the reader passed over, or the items fewer
  // than the world block's [ICN] says, is named with the file.
  const std::size_t item = good.find("[ITEM]"), itemEnd = good.find("[METI]", item) + 8;
  const std::size_t worldEnd = good.find("[LROW]") + 8;
  const std::string damaged = ": the file is damaged: ";
  std::vector<std::pair<std::string, std::string>> damages;  // a world and what its entry says
  auto damage = [&](const char* name, const std::string& bytes, const std::string& said) {
    const std::string path = whtest::WriteFile(folder / name, bytes);
    damages.emplace_back(path, path + said);
  };
  damage("nul.rwq", Changed(good, item, item, std::string(1, '\0')), damaged);
  damage("ctrlz.rwq", Changed(good, item, item, "\x1a"), damaged);
  damage("space.rwq", Changed(good, item, item, " "), damaged);
  damage("tab.rwq", Changed(good, item, item, "\t"), damaged);
  damage("lowercase.rwq", Changed(good, item, item + 6, "[item]"), damaged);
  damage("zeros.rwq", Changed(good, item - 2, itemEnd, std::string(itemEnd - item + 2, '\0')),
         damaged + "1 of its 37 items could not be read");
  damage("zerosrunon.rwq", Changed(good, item + 8, itemEnd - 2, std::string(itemEnd - item - 10, '\0')), damaged);
  damage("boundary.rwq", good.substr(0, good.rfind("\r\n[ITEM]")), damaged + "1 of its 37 items could not be read");
  damage("worldonly.rwq", good.substr(0, worldEnd), damaged + "37 of its 37 items could not be read");
  damage("moreitems.rwq", Changed(good, itemEnd, itemEnd, good.substr(item, itemEnd - item)),
         damaged + "it holds 38 items where it states 37");
  // A stray byte before the world block's first field line: its count goes with the line.
  damage("fieldline.rwq", Changed(good, good.find("[MAP]"), good.find("[MAP]"), " "),
         damaged + "1 of its lines could not be read (the first is line 3)");
  // A length that runs past its line's end, which took the rest of the line with it.
  damage("overlong.rwq", Changed(good, good.find("[UUF][22]"), good.find("[UUF][22]") + 9, "[UUF][220]"),
         damaged + "1 of its lines could not be read (the first is line 3)");
  // Records held in part or out of place, named with their line.
  auto lineOf = [&](const std::string& text, std::size_t at) {
    return std::to_string(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n') + 1);
  };
  const std::string headless = good.substr(good.find("\r\n[SECT]"));
  damage("headless.rwq", headless, damaged + "the room at line 2 stands before the world's record");
  const std::string roomless = good.substr(0, worldEnd) + good.substr(item - 2, itemEnd - item + 2);
  damage("roomless.rwq", roomless, damaged + "the item at line " + lineOf(roomless, roomless.find("[ITEM]")) + " stands before any room");
  const std::size_t marker = good.find("[MKE]");
  damage("markeropen.rwq", Changed(good, marker, marker + 5, "[MKF]"),
         damaged + "the go-to marker at line " + lineOf(good, good.find("[MKJ]")) + " holds \"dummy\" in [MKF], which is no number");
  const std::size_t itemLine = good.find("\r\n", item + 8) + 2;  // an item's second field line
  damage("linelost.rwq", Changed(good, itemLine, good.find("\r\n", itemLine) + 2, ""),
         damaged + "the item at line " + lineOf(good, item) + " lacks " + good.substr(itemLine, 5));
  // A room's block lost whole: the items after it name a room the file does not hold. The first
  // room's leaves its items before any room.
  for (std::size_t room = good.find("\r\n[SECT]", good.find("[TCES]")); room != std::string::npos;
       room = good.find("\r\n[SECT]", room + 1)) {
    const std::string roomLost = std::string(good).erase(room, good.find("\r\n[ITEM]", room) - room);
    const std::string id = good.substr(good.find("[RIX][1]", room) + 8, 1);
    const std::size_t title = roomLost.find("[INA][", room);
    const std::size_t titleAt = roomLost.find(']', title + 6) + 1;
    damage(("roomlost" + id + ".rwq").c_str(), roomLost,
           damaged + "the item \"" + roomLost.substr(titleAt, std::stoul(roomLost.substr(title + 6)) ) + "\" at line " +
               lineOf(roomLost, roomLost.find("[ITEM]", room)) + " names room " + id + ", and no room before it has that id");
  }
  // The world record's first field line lost: with its build ([UBS]) went its item count.
  const std::size_t buildLine = good.find("[MAP]");
  damage("buildlost.rwq", Changed(good, buildLine, good.find("\r\n", buildLine) + 2, ""),
         damaged + "the world's record holds [WDM] but no [UBS]");
  // A number that a cut across segments left with a byte after it.
  damage("numberjunk.rwq", Changed(good, good.find("[WBG][8]"), good.find("[WBG][8]") + 16, "[WBG][8]1419170C"),
         damaged + "the world's record holds \"1419170C\" in [WBG], which is no number");
  const std::string uncounted = Changed(good.substr(0, worldEnd), good.find("[ICN]"), good.find("[SNO]"), "[ICN][1]0");
  damage("noroom.rwq", uncounted, ": it holds no room");
  const std::string garbage = whtest::WriteFile(folder / "garbage.rwq", "[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02");
  const std::string cut = whtest::WriteFile(folder / "cut.rwq", good.substr(0, good.find("[TCES]") - 40));
  // Cut after rooms and items were added, each of which reset the info type.
  const std::string cutLater = whtest::WriteFile(folder / "cutlater.rwq", good.substr(0, good.size() / 2));
  const std::string large = PastTheBound(folder, good);
  struct Case {
    std::string name;
    unsigned int message;
    std::string cause = "";  // what the error log's entry names: the world, unless said here
  };
  const Case cases[] = {
      {(folder / "missing.rwq").string(), 1001},
      {whtest::WriteFile(folder / "world.txt", good), 1001},
      {"C:", 1001},
      {garbage, ReaderError(garbage)},
      {cut, ReaderError(cut)},
      {cutLater, ReaderError(cutLater)},
      {large, 1000, large + ": File too large"},
      {OwnFloorWithoutCorners(folder), 75, "The room \"Hall\" has a floor outline of its own ([CUF] 1) without its corners."},
  };
  RunningEngine engine(64, 48, "Mock");
  const std::string log = (folder / "TalvoErr.txt").string();
  engine.Info().RISetLogFileName(log.c_str());
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const auto& [path, said] : damages) all.push_back({path, 5053, said});
  for (const auto& c : all) {
    ASSERT_EQ(engine.Start(), 1) << c.name;
    engine.Info().RISetComment("an earlier failure");
    const std::size_t logged = fs::exists(log) ? fs::file_size(log) : 0;
    EXPECT_EQ(engine.Load(c.name), 2) << c.name;
    EXPECT_EQ(engine.InfoMessage(), c.message) << c.name;
    EXPECT_NE(c.message, 5u) << c.name;
    EXPECT_EQ(engine.InfoType(), 8) << c.name;
    // The error log's entry names this world, not what an earlier report left.
    const std::string entry = whtest::ReadFile(log).substr(logged);
    EXPECT_NE(entry.find("COMMENT"), std::string::npos) << entry;
    EXPECT_NE(entry.find(c.cause.empty() ? c.name : c.cause), std::string::npos) << entry;
    EXPECT_EQ(entry.find("an earlier failure"), std::string::npos) << entry;
    RAPTerminate();
    ASSERT_EQ(engine.Start(), 1) << c.name;
    EXPECT_EQ(engine.Load(whtest::DefaultWorld()), 1) << c.name;
    RAPTerminate();
  }
}

// The default world cut at the end of any line before its last record's closer holds less than
// it says: none of these cuts loads, whether the cut falls inside a block or between two.
TEST(WorldFiles, NoCutOfTheDefaultWorldLoads) {
  const fs::path folder = whtest::FreshFolder("cuts");
  const std::string good = whtest::ReadFile(whtest::DefaultWorld());
  const std::string cut = (folder / "cut.rwq").string();
  RunningEngine engine(64, 48, "Mock");
  std::vector<std::size_t> loaded;
  int cuts = 0;
  for (std::size_t end = good.find('\n'); end < good.rfind("[METI]"); end = good.find('\n', end + 1), ++cuts) {
    whtest::WriteFile(cut, good.substr(0, end + 1));
    ASSERT_EQ(engine.Start(), 1);
    if (engine.Load(cut) != 2) loaded.push_back(end + 1);
    RAPTerminate();
  }
  EXPECT_GT(cuts, 100);
  EXPECT_TRUE(loaded.empty()) << loaded.size() << " of " << cuts << " cuts loaded, the first " << loaded.front()
                              << " bytes long";
}

// Loads of changed copies of a world, each in an engine started afresh.
class MutantLoads {
 public:
  explicit MutantLoads(const fs::path& folder)
      : world((folder / "world.rwq").string()), saved((folder / "saved.rwq").string()) {}
  // What a load of a world file holding bytes saves; empty when it does not load.
  std::string Saved(const std::string& bytes) {
    whtest::WriteFile(world, bytes);
    EXPECT_EQ(engine.Start(), 1);
    std::string written;
    if (engine.Load(world) == 1 && RAPSaveWorld(saved.c_str()) == 1) written = whtest::ReadFile(saved);
    RAPTerminate();
    return written;
  }

 private:
  const std::string world, saved;
  RunningEngine engine{64, 48, "Mock"};
};

// The default world with any one of its lines lost, or cut at the start of any line (its head
// lost), either loads as the original does, saved byte for byte the same, or does not load. The
// world record's first field line holds the build number ([UBS]); a record without it that holds
// fields only builds with one write lost that line, and is no older build's.
TEST(WorldFiles, NoLineLostAndNoHeadLostLoadsAWorldChanged) {
  const fs::path folder = whtest::FreshFolder("linelost");
  const std::string good = whtest::ReadFile(whtest::DefaultWorld());
  MutantLoads loads(folder);
  const std::string original = loads.Saved(good);
  ASSERT_FALSE(original.empty());
  std::vector<std::string> changed;
  int lines = 0;
  for (std::size_t start = 0; start < good.size(); start = good.find('\n', start) + 1, ++lines) {
    const std::size_t end = good.find('\n', start) + 1;
    const std::string line = good.substr(start, good.find('\r', start) - start);
    for (const std::string& bytes : {std::string(good).erase(start, end - start), good.substr(end)}) {
      const std::string written = loads.Saved(bytes);
      if (!written.empty() && written != original)
        changed.push_back((bytes.size() == good.size() - (end - start) ? "lost: " : "head lost up to: ") + line.substr(0, 24));
    }
  }
  EXPECT_EQ(lines, 324);
  const auto heads = std::count_if(changed.begin(), changed.end(), [](const std::string& c) { return c[0] == 'h'; });
  EXPECT_EQ(changed, std::vector<std::string>{})
      << changed.size() - heads << " of " << lines << " lines lost and " << heads << " of " << lines << " heads lost loaded changed";
}

// One byte more or less at the start of any line of the default world's first records (the world
// block with its markers, the first room, the first item): a stray byte, a lost first byte, a lost
// line break that leaves the line behind a CR. Each changed world either loads as the original
// does, saved byte for byte the same, or does not load.
TEST(WorldFiles, AByteMoreOrLessAtALineStartNeverLoadsAWorldWithFieldsMissing) {
  const fs::path folder = whtest::FreshFolder("linestarts");
  const std::string good = whtest::ReadFile(whtest::DefaultWorld());
  MutantLoads loads(folder);
  const std::string original = loads.Saved(good);
  ASSERT_FALSE(original.empty());
  std::vector<std::string> changed;
  const std::size_t end = good.find("[ITEM]", good.find("[METI]"));
  for (std::size_t start = good.find('\n') + 1; start < end; start = good.find('\n', start) + 1) {
    const struct {
      const char* what;
      std::string bytes;
    } mutations[] = {
        {"a space before", std::string(good).insert(start, " ")},
        {"the first byte lost of", std::string(good).erase(start, 1)},
        {"the line break lost before", std::string(good).erase(start - 1, 1)},
    };
    for (const auto& m : mutations) {
      const std::string written = loads.Saved(m.bytes);
      if (!written.empty() && written != original)
        changed.push_back(std::string(m.what) + " \"" + good.substr(start, good.find('\r', start) - start).substr(0, 24) + "\"");
    }
  }
  EXPECT_TRUE(changed.empty()) << changed.size() << " loaded changed, the first: " << changed.front();
}

// A world file that lists a figure again (mutated, or made by hand) loads with the first one; the
// others are left out and said once.
TEST(WorldFiles, AFigureListedTwiceIsLeftOutAndTheLoadGoesOn) {
  const fs::path folder = whtest::FreshFolder("twofigures");
  auto user = [](CItemProp& item) { item.IPSetToTheUser(8.0f); };
  auto sidekin = [](CItemProp& item) { item.IPSetToSidekin(8.0f); };
  // An item whose id a flipped bit made the user's (20 to 00).
  auto floorAsUser = [](CItemProp& item) {
    item.itemIndex = 0;
    std::strcpy(item.title, "[Hall] Floor");
  };
  const struct {
    const char* name;
    std::function<void(WorldWriter&)> write;
    const char* leftOut;  // what the notice names
  } cases[] = {
      {"the user twice", [&](WorldWriter& w) { w.Item(user); }, " You, The User \""},
      {"the user in a second room", [&](WorldWriter& w) { w.Room("Second"); }, " You, The User \""},
      {"the Sidekin twice", [&](WorldWriter& w) { w.Item(sidekin); w.Item(sidekin); w.Item(sidekin); }, " Sidekin \" and 1 more"},
      {"both, among items", [&](WorldWriter& w) { w.Item(sidekin); w.Item(user); w.Item(sidekin); w.Item(user); },
       " You, The User \" and 2 more"},
      {"an item whose id reads as the user's", [&](WorldWriter& w) { w.Item(floorAsUser); },
       "[Hall] Floor\"; standing: \" You, The User \"."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / "twice.rwq";
    {
      WorldWriter w(path);
      w.Room();
      w.Item([](CItemProp&) {});
      c.write(w);
      w.Item([](CItemProp&) {});
    }
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(path.string()), 1) << engine.InfoMessage();
    EXPECT_EQ(engine.InfoMessage(), 76u);
    EXPECT_EQ(engine.InfoType(), 2);
    // The notice names what the world lost: the record left out, by its title.
    char comment[RU_MAX_PATH + 1] = "";
    engine.Info().RIGetComment(comment);
    EXPECT_NE(std::string(comment).find("Left out: \"" + std::string(c.leftOut)), std::string::npos) << comment;
    int users = 0, sidekins = 0, things = 0;
    for (CRSector* room = WHState().world->WOFirstRoom(); room; room = room->next)
      for (CRItem* item = room->items; item; item = item->next) {
        users += item == WHState().user;
        sidekins += item == WHState().sidekin;
        things += std::string(item->name) == "Thing";
      }
    EXPECT_EQ(users, 1);
    EXPECT_LE(sidekins, 1);
    EXPECT_EQ(things, 2) << "the items after the figure load too";
    // The same refusal reaches a record that comes later, from a helper or a paste.
    CItemProp again;
    again.IPInitialise();
    again.IPSetToTheUser(8.0f);
    EXPECT_EQ(RAPAddItemToRoom(&again), 2);
    EXPECT_EQ(engine.InfoMessage(), 76u);
  }
}

TEST(WorldFiles, UpperCaseEndingIsAWorldFile) {
  const fs::path folder = whtest::FreshFolder("uppercase");
  fs::copy_file(whtest::DefaultWorld(), folder / "WORLD.RWQ");
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load((folder / "WORLD.RWQ").string()), 1) << engine.InfoMessage();
}

// A world that fails to load (File > Open of a damaged file) is shown and written to the error
// log with its name; the previous world comes back.
TEST(WorldFiles, AFailedReloadRestoresThePreviousWorld) {
  const fs::path folder = whtest::FreshFolder("reload");
  const std::string broken = whtest::WriteFile(folder / "broken.rwq", "[WORL]\r\n[NAM][3]abc\r\n");
  RunningEngine engine(64, 48, "Mock");
  const std::string log = (folder / "TalvoErr.txt").string();
  engine.Info().RISetLogFileName(log.c_str());
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  const std::size_t logged = fs::exists(log) ? fs::file_size(log) : 0;
  EXPECT_EQ(RAPReloadThroughTemp(broken.c_str(), 0), 1);
  const std::string entry = fs::exists(log) ? whtest::ReadFile(log).substr(logged) : "";
  EXPECT_NE(entry.find("COMMENT: " + broken), std::string::npos) << entry;
  char name[RU_MAX_PATH + 1] = "";
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(whtest::DefaultWorld(), name);
  int items = 0;
  WHState().world->WOCountItems(&items);
  EXPECT_EQ(items, 37);
  // A world file that loads becomes the world name.
  const std::string copy = (folder / "copy.rwq").string();
  fs::copy_file(whtest::DefaultWorld(), copy);
  EXPECT_EQ(RAPReloadThroughTemp(copy.c_str(), 0), 1);
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(copy, name);
  // A file gone: said at once (message 77), naming it, and the world runs on.
  const std::string missing = (folder / "missing.rwq").string();
  const std::size_t shown = engine.Notices().size();
  EXPECT_EQ(RAPReloadThroughTemp(missing.c_str(), 0), 2);
  const std::vector<std::string> notices = engine.Notices();
  ASSERT_EQ(notices.size(), shown + 1);
  EXPECT_EQ(notices.back(), missing);
  engine.Display().RDGetRWQFile(name, sizeof name);
  EXPECT_EQ(copy, name);
}

// File > Reload of a world whose file was written over since it loaded (garbage, half a world) or
// removed: the load's failure is shown in a notice naming the file, and the world that ran runs on
// under its name, with what the session changed and did not save (a go-to marker); nothing is
// fatal. The reload once closed the world first, and ended the program with it.
TEST(WorldFiles, AReloadOfAFileThatCannotLoadKeepsTheRunningWorldAndSaysWhy) {
  const fs::path folder = whtest::FreshFolder("filereload");
  const std::string world = (folder / "hall.rwq").string();
  fs::copy_file(whtest::DefaultWorld(), world);
  const std::string bytes = whtest::ReadFile(world);
  const struct {
    const char* name;
    std::optional<std::string> written;  // none: the file removed
  } cases[] = {
      {"garbage", std::string("[WORL]\r\n[MAP][9999999999]0\r\n\x01\x02")},
      {"half a world", bytes.substr(0, bytes.size() / 2)},
      {"removed", std::nullopt},
  };
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1);
  const auto markers = [] {
    char name[RU_MAX_PATH + 1] = "";
    int count = 0;
    for (int found = RAPGetFirstMarkerName(name); found; found = RAPGetNextMarkerName(name)) ++count;
    return count;
  };
  const int saved = markers();
  ASSERT_EQ(RAPSetMarker(), 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.written)
      whtest::WriteFile(world, *c.written);
    else
      fs::remove(world);
    const std::size_t shown = engine.Notices().size();
    EXPECT_EQ(RAPReLoadWorld(), 2);
    EXPECT_EQ(engine.InfoType(), 0) << engine.InfoMessage() << " " << engine.Comment();
    ASSERT_NE(WHState().world, nullptr);
    char name[RU_MAX_PATH + 1] = "";
    engine.Display().RDGetRWQFile(name, sizeof name);
    EXPECT_EQ(name, world);
    EXPECT_EQ(markers(), saved + 1) << "the world that ran, with its marker";
    const std::vector<std::string> notices = engine.Notices();
    ASSERT_EQ(notices.size(), shown + 1);
    EXPECT_EQ(notices.back(), world);
  }
  // A file that loads is the world again, as it was saved.
  whtest::WriteFile(world, bytes);
  EXPECT_EQ(RAPReLoadWorld(), 1);
  EXPECT_EQ(markers(), saved);
  // Where neither the file nor the world's save can load (the render driver chosen meanwhile does
  // not start), the reload is fatal, and the world as it ran is kept for the user.
  ASSERT_EQ(RAPSetMarker(), 1);
  RAPSetGLibrary("No such library", 99);
  EXPECT_EQ(RAPReLoadWorld(), 2);
  RAPSetGLibrary("Mock", 99);
  EXPECT_EQ(engine.InfoType(), 8);
  const std::string kept = (folder / "hall as it ran.rwq").string();
  ASSERT_TRUE(fs::is_regular_file(kept));
  EXPECT_EQ(whtest::ReadFile(world), bytes) << "the world's file as it was";
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(kept), 1);
  EXPECT_EQ(markers(), saved + 1) << "the world as it ran, with its marker";
}

// A reload that closed the world and could then neither load the file asked for nor go back (the
// render driver chosen meanwhile does not start) ends the program. The world as it ran, which the
// reload's temporary save alone holds, was deleted with that file; it is kept beside the world's
// file under a name of its own, given first in the message, and loads as the world it held. The
// message says that the world's own file lacks what changed, and why the driver did not start, in
// words: the graphics driver asked for is not installed.
TEST(WorldFiles, AReloadThatCannotGoBackKeepsTheWorldAsItRanForTheUser) {
  const fs::path folder = whtest::FreshFolder("reloadnoway");
  const std::string world = (folder / "hall.rwq").string();
  fs::copy_file(whtest::DefaultWorld(), world);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(world), 1);
  RUSafeStrncpy(WHState().world->worldName, "as it ran", RU_MAX_PATH);
  RAPSetGLibrary("No such library", 99);
  EXPECT_EQ(RAPReloadThroughTemp(world.c_str(), 0), 2);
  RAPSetGLibrary("Mock", 99);
  EXPECT_EQ(engine.InfoType(), 8);
  const fs::path kept = folder / "hall as it ran.rwq";
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  const std::string said = "The world as it ran is saved in " + kept.string() +
                           ". hall.rwq lacks what changed since it was last saved. The graphics driver \"No such "
                           "library\" the program asks for is not installed.";
  EXPECT_EQ(comment, said.substr(0, CTalvoInfo::kMostComment));  // a long TMPDIR cuts the end
  ASSERT_TRUE(fs::is_regular_file(kept));
  EXPECT_EQ(whtest::ReadFile(world), whtest::ReadFile(whtest::DefaultWorld())) << "the world's file as it was";
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(kept.string()), 1) << engine.InfoMessage();
  EXPECT_STREQ(WHState().world->worldName, "as it ran");
}

// ----------------------------------------------------------------- one-room worlds for folders

class FolderWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    SMOpen("worldhost-folder-test");
    SMReserveMaster();
    SMFreeAllSlots();
    // A stand-in for the icon-gathering helper; the headless host records its start.
    whtest::WriteFile(whtest::Home() / "bin" / "iconharvest", "#!/bin/sh\nexit 0\n");
    chmod((whtest::Home() / "bin" / "iconharvest").c_str(), 0755);
  }
  void TearDown() override {
    SMReleaseMaster();
    SMClose();
  }
};

TEST_F(FolderWorld, AFolderStartsTheGatheringHelper) {
  const fs::path shown = whtest::FreshFolder("shownfolder");
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(shown.string()), 1) << engine.InfoMessage();
  ASSERT_NE(CurrentRoom(), nullptr);
  EXPECT_NE(WHState().user, nullptr);
  ASSERT_EQ(engine.Host().StartedHelpers().size(), 1u);
  const auto& started = engine.Host().StartedHelpers()[0];
  ASSERT_EQ(started.argv.size(), 2u);
  EXPECT_EQ(fs::path(started.argv[0]).filename(), "iconharvest");
  // The request waits in the channel under its task word, its record beside it.
  EXPECT_EQ(SMTakeRequest(started.argv[1].c_str()), 1);
  CRoomProp record;
  record.RPInitialise();
  ASSERT_EQ(FFLoadRoomProp(started.argv[1].c_str(), &record), 1);
  EXPECT_EQ(shown.string(), record.folder);
  EXPECT_EQ(record.roomIndex, CurrentRoom()->id);
  EXPECT_EQ(record.joinMode, 0);
}

TEST_F(FolderWorld, SpecialNames) {
  const struct {
    const char* name;
    bool gathers;
    const char* nameAfter;
  } cases[] = {{"_desktop_", true, "_desktop_"},
               {"_control_panel_", false, "_control_panel_"},
               {"_printers_", false, "_printers_"},
               {"_blank_", false, ""}};
  for (const auto& c : cases) {
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(c.name), 1) << c.name;
    EXPECT_EQ(engine.Host().StartedHelpers().size(), c.gathers ? 1u : 0u) << c.name;
    char name[RU_MAX_PATH + 1] = "";
    engine.Display().RDGetRWQFile(name, sizeof name);
    EXPECT_STREQ(name, c.nameAfter) << c.name;
    SMFreeAllSlots();
  }
}

TEST_F(FolderWorld, AHelperThatCannotStartFailsTheLoad) {
  RunningEngine engine(64, 48, "Mock");
  engine.Host().RefuseStarts(true);
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(whtest::FreshFolder("refused").string()), 2);
}

// ------------------------------------------------------------------------ rooms and items built

TEST(RoomGeometry, ANewFourSidedRoom) {
  const fs::path folder = whtest::FreshFolder("foursided");
  WorldWriter writer(folder / "room.rwq");
  writer.Room("Cell", 8.0f);
  writer.Close();
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load((folder / "room.rwq").string()), 1) << engine.InfoMessage();
  CRSector* room = CurrentRoom();
  ASSERT_NE(room, nullptr);
  EXPECT_GE(room->id, 1000);  // a new room gets an id of the engine's
  // The outline in room coordinates.
  const D3DVECTOR expected[] = {{0, 0, 0}, {-8, 0, 0}, {-8, 0, 8}, {0, 0, 8}};
  int n = 0;
  for (int ok = room->floorOutline->FPSelectFirstEdge(); ok; ok = room->floorOutline->FPSelectNextEdgeNoWrap(), ++n) {
    D3DVECTOR from{};
    room->floorOutline->FPGetEdgeFromVector(&from);
    ASSERT_LT(n, 4);
    EXPECT_NEAR(from.x, expected[n].x, 1e-4);
    EXPECT_NEAR(from.z, expected[n].z, 1e-4);
  }
  EXPECT_EQ(n, 4);
  int walls = 0, floors = 0, ceilings = 0;
  for (CRItem* item = room->items; item; item = item->next) {
    if (item->kind == IT_KIND_WALL) {
      ++walls;
      const std::string name = item->name;
      EXPECT_EQ(name.substr(0, 6), "[Cell]");
      EXPECT_EQ(name.back(), char('0' + walls)) << name;
    }
    if (item->kind == IT_KIND_FLOOR) ++floors;
    if (item->kind == IT_KIND_CEILING) {
      ++ceilings;
      EXPECT_FLOAT_EQ(item->pose.position.y, room->height);
    }
  }
  EXPECT_EQ(walls, 4);
  EXPECT_EQ(floors, 1);
  EXPECT_EQ(ceilings, 1);
}

TEST(RoomGeometry, ARoomBelowAFloorDoorSitsLowerAndOpensItsCeiling) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  CRSector* hall = nullptr;
  ASSERT_TRUE(WHState().world->WOFindRoom(1, &hall));
  CRItem* hallFloor = nullptr;
  ASSERT_TRUE(hall->SEFindItemOfKind(IT_KIND_FLOOR, &hallFloor));
  const std::string grey = whtest::WriteFile(whtest::FreshFolder("cellar") / "grey.bmp", whtest::SolidBmp(0x808080));
  CRoomProp cellar;
  cellar.RPInitialise();
  RUSafeStrncpy(cellar.name, "Cellar", RK_ROOMNAME - 1);
  for (char* t : {cellar.wallTexture, cellar.floorTexture, cellar.ceilingTexture}) RUSafeStrncpy(t, grey.c_str(), RK_TEXT - 1);
  cellar.walls = 4;
  cellar.wallLength = 12.0f;
  cellar.wallHeight = 3.0f;
  cellar.pit = 2;
  cellar.parentRoom = 1;
  cellar.parentDoor = hallFloor->index;
  ASSERT_EQ(WHState().world->WOAddRoom(&cellar), 1);
  CRSector* room = nullptr;
  ASSERT_TRUE(WHState().world->WOFindRoom(cellar.roomIndex, &room));
  EXPECT_GE(room->id, 1000);
  EXPECT_FLOAT_EQ(room->position.y, -3.0f);
  EXPECT_TRUE(room->ceilingOpening);
  EXPECT_TRUE(hall->floorOpening);
  CRItem* ceiling = nullptr;
  ASSERT_TRUE(room->SEFindCeiling(&ceiling));
  EXPECT_EQ(ceiling->frameId, -1);  // not drawn
  EXPECT_EQ(hallFloor->frameId, -1);
  int parentRoom = 0, parentDoor = 0, newRoom = 0, joining = 0;
  engine.Display().RDRetrieveNewSectorIDs(&parentRoom, &parentDoor, &newRoom, &joining);
  EXPECT_EQ(parentRoom, 1);
  EXPECT_EQ(parentDoor, hallFloor->index);
  EXPECT_EQ(newRoom, room->id);
  EXPECT_EQ(joining, ceiling->index);
}

TEST(RoomGeometry, ARoomFromAWorldFileMakesNoArchitecture) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  CRSector* hall = nullptr;
  ASSERT_TRUE(WHState().world->WOFindRoom(1, &hall));
  int count = 0;
  hall->SECountItems(&count);
  EXPECT_EQ(count, 17);  // as written: 10 wall pieces, floor, ceiling, 3 icons, the two figures
}

TEST(ItemLook, TheSidekinComesAndGoesInFrontOfTheUser) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  CRItem* sidekin = WHState().sidekin;
  CRItem* user = WHState().user;
  ASSERT_EQ(sidekin->frameId, -1);
  ASSERT_EQ(WHState().world->WOToggleSidekin(), 1);
  EXPECT_NE(sidekin->frameId, -1);
  const D3DVECTOR& u = user->pose.position;
  EXPECT_NEAR(sidekin->pose.position.x, u.x + 5.4f * user->motionDirection.x, 1e-3);
  EXPECT_NEAR(sidekin->pose.position.z, u.z + 5.4f * user->motionDirection.z, 1e-3);
  EXPECT_NEAR(sidekin->pose.front.z, -user->motionDirection.z, 1e-3);
  ASSERT_EQ(WHState().world->WOToggleSidekin(), 1);
  EXPECT_EQ(sidekin->frameId, -1);
}

TEST(WorldRecordRead, TheMapViewShowsTheUsersFigureAndTheSidekinComesBackInFrontOfTheUser) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  CRWorld* world = WHState().world;
  CRItem* user = WHState().user;
  CRItem* sidekin = WHState().sidekin;
  ASSERT_EQ(world->WOToggleSidekin(), 1);
  user->pose.position.x += 3.0f;  // the user walked on; the Sidekin stayed behind
  CWorldProp record;
  record.WPInitialise();
  world->WOFillRecord(&record);
  record.mapView = 1;
  ASSERT_EQ(WHState().mapFigureFrame, -1);
  ASSERT_EQ(world->WOSetFromRecord(&record), 1);
  EXPECT_NE(WHState().mapFigureFrame, -1) << "the user's figure drawn for the view from above";
  EXPECT_EQ(engine.InfoMessage(), 5u);
  EXPECT_NE(sidekin->frameId, -1);
  const D3DVECTOR& u = user->pose.position;
  EXPECT_NEAR(sidekin->pose.position.x, u.x + 5.4f * user->motionDirection.x, 1e-3);
  EXPECT_NEAR(sidekin->pose.position.z, u.z + 5.4f * user->motionDirection.z, 1e-3);
}

TEST(ItemLook, MissingPicturesFallBackToTheTargetThenTheFailSafeTexture) {
  const fs::path folder = whtest::FreshFolder("fallbacks");
  const std::string red = whtest::WriteFile(folder / "red.bmp", whtest::SolidBmp(0xFF0000));
  WorldWriter writer(folder / "w.rwq");
  writer.Room("Room", 8.0f);
  writer.Item([&](CItemProp& item) {
    RUSafeStrncpy(item.title, "Targeted", RK_TEXT - 1);
    RUSafeStrncpy(item.textureFile, (folder / "gone.bmp").c_str(), RK_TEXT - 1);
    RUSafeStrncpy(item.target, red.c_str(), RK_TEXT - 1);
    item.position = {-6, 1.4f, 5};
  });
  writer.Item([&](CItemProp& item) {
    RUSafeStrncpy(item.title, "Lost", RK_TEXT - 1);
    RUSafeStrncpy(item.textureFile, (folder / "gone.bmp").c_str(), RK_TEXT - 1);
    item.position = {-2, 1.4f, 5};
  });
  writer.Close();
  RunningEngine engine(320, 240);
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load((folder / "w.rwq").string()), 1) << engine.InfoMessage();
  ASSERT_TRUE(engine.Render());
  const Rgb targeted = Split(engine.At(-6, 1.4f, 4.5f));
  EXPECT_GT(targeted.r, 120);
  EXPECT_LT(targeted.g, 60);
  EXPECT_LT(targeted.b, 60);
  bool failSafe = false;  // somewhere on the face: a magenta or black square
  for (float dx : {-0.3f, 0.0f, 0.3f})
    for (float dy : {-0.3f, 0.0f, 0.3f}) failSafe = failSafe || IsFailSafe(engine.At(-2 + dx, 1.4f + dy, 4.5f));
  EXPECT_TRUE(failSafe);
}

// A world file of one room and a row of icons, each with its picture and target.
struct IconFiles {
  std::string picture, target;
};
fs::path IconRowWorld(const fs::path& folder, const std::vector<IconFiles>& icons) {
  WorldWriter writer(folder / "w.rwq");
  writer.Room("Room", 40.0f);
  for (size_t i = 0; i < icons.size(); ++i)
    writer.Item([&](CItemProp& item) {
      RUSafeStrncpy(item.textureFile, icons[i].picture.c_str(), RK_TEXT - 1);
      RUSafeStrncpy(item.target, icons[i].target.c_str(), RK_TEXT - 1);
      item.position = {-1.0f - static_cast<float>(i), 1.4f, 5};
    });
  return folder / "w.rwq";
}

// What the last `count` texture loads of a load of the world asked the mock driver for.
std::vector<std::string> LoadedTextures(RunningEngine& engine, const fs::path& world, size_t count) {
  std::vector<std::string>& textures = whtest::LoadedMockDriver().textures;
  textures.clear();
  if (engine.Load(world.string()) != 1 || textures.size() < count) return {};
  return {textures.end() - static_cast<std::ptrdiff_t>(count), textures.end()};
}

// Icons that share pictures and targets, found or missing: each asks the driver for what a load
// of it alone would (its picture, else its target, else the fail-safe texture), whatever the icons
// before it asked for the same files.
TEST(ItemLook, SharedPicturesAndTargetsLoadAsEachIconAlone) {
  const fs::path folder = whtest::FreshFolder("sharedpictures");
  const std::string red = whtest::WriteFile(folder / "red.bmp", whtest::SolidBmp(0xFF0000));
  const std::string blue = whtest::WriteFile(folder / "blue.bmp", whtest::SolidBmp(0x0000FF));
  const std::string gone = (folder / "gone.bmp").string();
  const std::string lost = (folder / "lost.bmp").string();
  fs::create_directories(folder / "room.bmp");
  const std::string room = (folder / "room.bmp").string();
  const std::string failSafe = "fail-safe";
  const std::vector<std::pair<IconFiles, std::string>> icons = {  // the files, what shows
      {{red, ""}, red},         {{red, blue}, red},       {{gone, blue}, blue},   {{gone, ""}, failSafe},
      {{gone, lost}, failSafe}, {{blue, ""}, blue},       {{lost, red}, red},     {{room, blue}, blue},
      {{room, ""}, failSafe},   {{red, ""}, red},         {{gone, blue}, blue},   {{lost, lost}, failSafe},
  };
  std::vector<IconFiles> files;
  for (const auto& icon : icons) files.push_back(icon.first);
  const fs::path world = IconRowWorld(folder, files);
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  const std::vector<std::string> shown = LoadedTextures(engine, world, icons.size());
  ASSERT_EQ(shown.size(), icons.size()) << engine.InfoMessage();
  const std::string& theFailSafe = shown[3];
  EXPECT_NE(theFailSafe, gone);
  for (size_t i = 0; i < icons.size(); ++i) {
    SCOPED_TRACE("icon " + std::to_string(i));
    EXPECT_EQ(shown[i], icons[i].second == failSafe ? theFailSafe : icons[i].second);
  }
}

// A load asks the file system about each picture once: a picture removed after the first of the
// icons sharing it was built is still the one the rest ask the driver for.
std::string g_removeAfterLoad;
void RemoveOnceLoaded(int ordinal) {
  std::vector<std::string>& textures = whtest::LoadedMockDriver().textures;
  if (ordinal != 22 || g_removeAfterLoad.empty() || textures.empty() || textures.back() != g_removeAfterLoad) return;
  fs::remove(g_removeAfterLoad);
  g_removeAfterLoad.clear();
}

TEST(ItemLook, ALoadChecksEachPictureOnce) {
  const fs::path folder = whtest::FreshFolder("picturesonce");
  const std::string red = whtest::WriteFile(folder / "red.bmp", whtest::SolidBmp(0xFF0000));
  const std::string blue = whtest::WriteFile(folder / "blue.bmp", whtest::SolidBmp(0x0000FF));
  constexpr size_t kIcons = 4;
  const fs::path world = IconRowWorld(folder, std::vector<IconFiles>(kIcons, {red, blue}));
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  g_removeAfterLoad = red;
  whtest::LoadedMockDriver().onCall = &RemoveOnceLoaded;
  const std::vector<std::string> during = LoadedTextures(engine, world, kIcons);
  whtest::LoadedMockDriver().onCall = nullptr;
  ASSERT_FALSE(fs::exists(red)) << "the picture was removed during the load";
  EXPECT_EQ(during, std::vector<std::string>(kIcons, red)) << engine.InfoMessage();
  // The next load sees the file system as it is.
  EXPECT_EQ(LoadedTextures(engine, world, kIcons), std::vector<std::string>(kIcons, blue)) << engine.InfoMessage();
}

TEST(ItemLook, AShapeOfAnotherKindIsNotAdded) {
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
  CItemProp record;
  record.IPInitialise();
  RUSafeStrncpy(record.title, "Model", RK_TEXT - 1);
  record.shapeType = IT_KIND_SHAPE;
  RUSafeStrncpy(record.shapeFile, "/tmp/model.obj", RK_TEXT - 1);
  record.scale = 1.0f;
  int before = 0, after = 0;
  CurrentRoom()->SECountItems(&before);
  EXPECT_EQ(WHState().world->WOAddItem(CurrentRoom(), &record), 0);
  CurrentRoom()->SECountItems(&after);
  EXPECT_EQ(after, before);
  // The refusal says why, naming the file: a world it ends would otherwise show an empty box.
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_EQ(engine.InfoMessage(), 76u);  // "The item record is not valid."
  EXPECT_STREQ(comment, "/tmp/model.obj: a shape is drawn from a .rsf or .rav file only");
}

// One unreadable shape in a downloaded world must not end the load: the item stays, drawn as a cube.
TEST(ItemLook, AWorldWithAnUnreadableShapeLoadsWithACubeInItsPlace) {
  const fs::path folder = whtest::FreshFolder("brokenshape");
  const std::string shape = whtest::WriteFile(folder / "broken.rsf", "not a shape");
  WorldWriter writer(folder / "broken.rwq");
  writer.Room("Hall");
  writer.Item([&](CItemProp& item) {
    RUSafeStrncpy(item.title, "Broken", RK_TEXT - 1);
    item.shapeType = IT_KIND_SHAPE;
    RUSafeStrncpy(item.shapeFile, shape.c_str(), RK_TEXT - 1);
    item.position = {-3.0f, 1.0f, 3.0f};
  });
  writer.Item([](CItemProp& item) { item.position = {-5.0f, 1.0f, 5.0f}; });
  writer.Close();
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  ASSERT_EQ(engine.Load((folder / "broken.rwq").string()), 1) << engine.InfoMessage();
  EXPECT_NE(engine.InfoType(), 8);
  const CRItem* broken = ItemNamed(CurrentRoom(), "Broken");
  ASSERT_NE(broken, nullptr);
  EXPECT_NE(broken->frameId, -1);
  EXPECT_NE(broken->footprint, nullptr);
  EXPECT_NE(ItemNamed(CurrentRoom(), "Thing"), nullptr);  // the items after it were read too
}

// Each load counts its own rooms and items towards the bound: a world reopened again and again in
// one process loads each time, however many blocks the loads before it read together.
TEST(ItemLook, AWorldOfFiveThousandItemsLoadsAgainAndAgain) {
  const fs::path folder = whtest::FreshFolder("bigworld");
  WorldWriter writer(folder / "big.rwq");
  writer.Room("Hall", 80.0f);
  for (int i = 0; i < 5000; ++i)
    writer.Item([i](CItemProp& item) { item.position = {-1.0f - float(i % 70), 1.0f, 1.0f + float(i / 70)}; });
  writer.Close();
  RunningEngine engine(64, 48, "Mock");
  constexpr int kLoads = 3;  // more blocks together than one world may hold
  for (int load = 1; load <= kLoads; ++load) {
    RAPTerminate();
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load((folder / "big.rwq").string()), 1) << "load " << load << ": " << engine.InfoMessage();
    int items = 0;
    WHState().world->WOCountItems(&items);
    EXPECT_EQ(items, 5000 + 6 + 1);  // the icons, the room's walls, floor and ceiling, the user
  }
}

// A world of more rooms and items than any real one holds is refused with that cause, however
// small each block is in the file, before it takes the memory of all of them.
TEST(ItemLook, AWorldOfMoreRoomsAndItemsThanAnyRealOneIsRefused) {
  const fs::path folder = whtest::FreshFolder("hugeworld");
  const fs::path path = folder / "huge.rwq";
  WorldWriter writer(path);
  writer.Room("Hall", 80.0f);
  for (int i = 0; i < corekit::kMostWorldBlocks; ++i)
    writer.Item([i](CItemProp& item) { item.position = {-1.0f - float(i % 70), 1.0f, 1.0f + float(i / 70)}; });
  writer.Close();
  RunningEngine engine(64, 48, "Mock");
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(path.string()), 2);
  EXPECT_EQ(engine.InfoMessage(), 5053u);
  char comment[RU_MAX_PATH + 1] = "";
  engine.Info().RIGetComment(comment);
  EXPECT_EQ(std::string(comment), path.string() + ": it holds more than " + std::to_string(corekit::kMostWorldBlocks) +
                                      " rooms and items");
  // The default world comes in its place, as a desktop does for a world it was given at start.
  RAPTerminate();
  ASSERT_EQ(engine.Start(), 1);
  EXPECT_EQ(engine.Load(whtest::DefaultWorld()), 1) << engine.InfoMessage();
}

// A group file's items come into one room as the group item and its members, each with the
// smallest id free in the room; a group of thousands as a few.
TEST(ItemLook, AGroupFileYieldsTheParentAndItsMembersInOneRoom) {
  for (const int parts : {3, 6000}) {
    SCOPED_TRACE(parts);
    const fs::path group = GroupFile(whtest::FreshFolder("groupfile"), parts);
    RunningEngine engine(64, 48, "Mock");
    ASSERT_EQ(engine.Start(), 1);
    ASSERT_EQ(engine.Load(whtest::DefaultWorld()), 1);
    const auto ids = [] {
      std::vector<int> held;
      for (CRItem* item = CurrentRoom()->items; item; item = item->next) held.push_back(item->index);
      return held;
    };
    const std::vector<int> before = ids();
    ASSERT_EQ(RAPReadGroupFile(group.c_str()), 1) << engine.InfoMessage();
    CRItem* parent = ItemNamed(CurrentRoom(), "Part 0");
    ASSERT_NE(parent, nullptr);
    EXPECT_TRUE(parent->isGroup);
    // The parts in the order they were read, with the ids they should have: the smallest ones from
    // 1000 that no item of the room held.
    std::vector<int> expected;
    for (int id = 1000; static_cast<int>(expected.size()) < parts; ++id)
      if (std::find(before.begin(), before.end(), id) == before.end()) expected.push_back(id);
    std::vector<int> given;
    int members = 0;
    for (CRItem* item = CurrentRoom()->items; item; item = item->next) {
      if (std::strncmp(item->name, "Part ", 5) != 0) continue;
      given.push_back(item->index);
      if (item == parent) continue;
      ++members;
      EXPECT_EQ(item->groupParentIndex, parent->index) << item->name;
      EXPECT_EQ(item->groupParent, parent) << item->name;
    }
    EXPECT_EQ(members, parts - 1);
    EXPECT_EQ(given, expected);
    int children = 0;
    CRItem* child = nullptr;
    for (int more = parent->ITFirstChild(&child); more; more = parent->ITNextChild(&child)) ++children;
    EXPECT_EQ(children, parts - 1);
  }
}

// ---------------------------------------------------------------------- the launch size check

TEST(ProgramSize, RecordedForWhatTheLauncherRuns) {
  const fs::path folder = whtest::FreshFolder("programsize");
  const std::string script = whtest::WriteFile(folder / "tool", "#!/bin/sh\necho hi\n");
  const std::string text = whtest::WriteFile(folder / "notes", "plain words\n");
  const std::string elf = fs::read_symlink("/proc/self/exe").string();
  const struct {
    std::string target;
    int32_t expect;
  } cases[] = {{script, int32_t(fs::file_size(script))},
               {elf, int32_t(fs::file_size(elf))},
               {text, -1},
               {(folder / "missing").string(), -1}};
  for (const auto& c : cases) {
    CItemProp record;
    record.IPInitialise();
    record.recordedSize = -1;
    RUSafeStrncpy(record.target, c.target.c_str(), RK_TEXT - 1);
    RAPRecordProgramSize(&record);
    EXPECT_EQ(record.recordedSize, c.expect) << c.target;
  }
}

}  // namespace
