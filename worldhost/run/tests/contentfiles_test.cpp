// A world that names a device, a pipe or a folder where a file belongs (an item's statements, the
// user's statements, a REPLACE row's target, a recording, a shape, a mesh, a texture list) loads and
// runs at once: what is no regular file reads as unreadable and holds nothing up. So does one that
// names a file that never ends, or a recording larger than the memory left.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "commands.h"
#include "engine.h"
#include "notafile.h"
#include "support/enginehome.h"
#include "support/runningengine.h"
#include "support/worldwriter.h"
#include "worldhost/item.h"
#include "worldhost/lifecycle.h"
#include "worldhost/recording.h"
#include "worldhost/sector.h"
#include "worldhost/tick.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace {

CRItem* Thing() {
  CRItem* item = nullptr;
  return WHState().currentRoom && WHState().currentRoom->SEFindItemByName("Thing", &item) ? item : nullptr;
}

template <size_t N>
void Put(char (&field)[N], const std::string& text) {
  std::snprintf(field, N, "%s", text.c_str());
}

// A one-room world with the item "Thing", the world and the item as fill leaves them.
std::string WriteWorld(const fs::path& folder, const std::function<void(CWorldProp&)>& world,
                       const std::function<void(CItemProp&)>& item) {
  const fs::path file = folder / "world.rwq";
  whtest::WorldWriter w(file, world);
  w.Room();
  w.Item(item);
  return file.string();
}

// Starts the engine on the world: the load succeeds.
bool Loads(whtest::RunningEngine& engine, const std::string& world) {
  return engine.Start() == 1 && engine.Load(world) == 1 && Thing() != nullptr;
}

struct Place {
  const char* what;
  const char* ending;
  bool byEnding;  // the engine takes the file for one of this kind by its ending alone
  // Loads a world that names path there; true when it loaded and path was taken as unreadable.
  bool (*turnsAway)(const fs::path& folder, const std::string& path);
};

const Place kPlaces[] = {
    {"an item's statements ([RVC])", ".rvc", false,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "Mock");
       const std::string world = WriteWorld(folder, {}, [&](CItemProp& item) { Put(item.statementFile, path); });
       return Loads(engine, world) && !Thing()->statements;
     }},
    {"the user's statements ([UEF])", ".rvc", false,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "Mock");
       const std::string world =
           WriteWorld(folder, [&](CWorldProp& record) { Put(record.userStatements, path); }, [](CItemProp&) {});
       return Loads(engine, world) && WHState().user && !WHState().user->statements;
     }},
    {"a REPLACE row's statements", ".rvc", false,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "Mock");
       if (!Loads(engine, WriteWorld(folder, {}, [](CItemProp&) {}))) return false;
       WHState().currentRoom->SEExecute(Thing(), CMD_REPLACE, -1.0f, path.c_str(), 0);
       return !Thing()->statements;
     }},
    {"a recording played back", ".rkp", false,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "Mock");
       return Loads(engine, WriteWorld(folder, {}, [](CItemProp&) {})) && RAPPlayBack(path.c_str(), 0, 0) == 2;
     }},
    {"an item's shape", ".rsf", true,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "Mock");
       return Loads(engine, WriteWorld(folder, {}, [&](CItemProp& item) { Put(item.shapeFile, path); }));
     }},
    {"an item's mesh", ".rav", true,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "Mock");
       return Loads(engine, WriteWorld(folder, {}, [&](CItemProp& item) { Put(item.shapeFile, path); }));
     }},
    // Texture lists are read by the driver: the real one here.
    {"an item's texture list", ".anb", false,
     [](const fs::path& folder, const std::string& path) {
       whtest::RunningEngine engine(64, 48, "OpenGL");
       return Loads(engine, WriteWorld(folder, {}, [&](CItemProp& item) { Put(item.textureFile, path); })) &&
              engine.Render();
     }},
};

}  // namespace

TEST(ContentFiles, AWorldNamingWhatIsNoFileLoadsAndRunsAtOnce) {
  for (const Place& place : kPlaces) {
    SCOPED_TRACE(place.what);
    const fs::path folder = whtest::FreshFolder(std::string("notafile") + place.ending);
    for (const systest::NotAFile& name : systest::MakeNotFiles(folder, place.ending))
      if (!place.byEnding || name.path.ends_with(place.ending))
        systest::ExpectTurnedAwayPromptly(name, [&] { return place.turnsAway(folder, name.path); });
  }
}

TEST(ContentFiles, AWorldNamingAFileThatNeverEndsLoadsAndRuns) {
  for (const Place& place : kPlaces) {
    // A recording is read whole when its playing reads the first command: the test below.
    if (std::string(place.ending) == ".rkp") continue;
    SCOPED_TRACE(place.what);
    const fs::path folder = whtest::FreshFolder(std::string("endless") + place.ending);
    const systest::NotAFile endless = systest::MakeEndlessFile(folder, place.ending);
    systest::ExpectTurnedAwayPromptly(endless, [&] { return place.turnsAway(folder, endless.path); });
  }
}

// A recording far larger than any real one, played by a row of the world, where the memory left is
// far less than the file: the load and the trust decision go on, the recording is refused when it
// is played, and nothing aborts.
TEST(ContentFiles, AHugeRecordingWhereMemoryIsCappedIsRefusedWithoutAnAbort) {
  const fs::path folder = whtest::FreshFolder("hugerecording");
  const std::string recording = whtest::WriteFile(folder / "huge.rkp", "[CM][1]1[MG][1]0[TX][0][RP][1]0[MX][8]1.000000\r\n");
  fs::resize_file(recording, std::uint64_t{130} << 20);
  const std::string statements = whtest::WriteFile(folder / "player.rvc", "ON select PLAYBACK " + recording + "\r\n");
  const std::string world = WriteWorld(folder, {}, [&](CItemProp& item) { Put(item.statementFile, statements); });
  const auto loadsUnderACap = [&] {
    whtest::RunningEngine engine(64, 48, "Mock");
    if (engine.Start() != 1) return false;
    systest::CapMemoryAtUsePlus(rlim_t{64} << 20);
    if (engine.Load(world) != 1 || !Thing() || !Thing()->statements) return false;
    // The playing starts; the first command read finds the file refused, and the playing ends.
    if (RAPPlayBack(recording.c_str(), 0, 0) != 1) return false;
    RAPCheckForInputPlayback();
    return true;
  };
  EXPECT_EXIT(_exit(loadsUnderACap() ? 0 : 1), testing::ExitedWithCode(0), "");
}
