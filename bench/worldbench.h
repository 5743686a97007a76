// What the world engine's benchmarks share: a scratch folder with private settings, small BMP
// pictures, a world file's first room, and the engine with the headless host and the OpenGL
// driver.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "corekit/talvoinfo.h"
#include "corekit/texthelp.h"
#include "envkit/driverlist.h"
#include "recordkit/itemprop.h"
#include "recordkit/roomprop.h"
#include "recordkit/tagfile.h"
#include "recordkit/worldprop.h"
#include "worldhost/display.h"
#include "worldhost/headlesshost.h"
#include "worldhost/hostobjects.h"
#include "worldhost/lifecycle.h"
#include "worldhost/modes.h"
#include "scratchfolder.h"

namespace worldbench {

// The process's scratch folder, removed when it exits; the settings stores live in it.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path scratch = [] {
    std::filesystem::path path = systest::ProcessScratchFolder("talvo_world_bench");
    setenv("TALVO_USER_SETTINGS", (path / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (path / "machine.db").c_str(), 1);
    return path;
  }();
  return scratch;
}

// A 16 x 16 24-bit BMP of one colour.
inline void WriteBmp(const std::filesystem::path& path, uint32_t colour) {
  std::string out = "BM";
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  put(54 + 16 * 16 * 3, 4), put(0, 4), put(54, 4), put(40, 4), put(16, 4), put(16, 4), put(1, 2), put(24, 2);
  put(0, 4), put(16 * 16 * 3, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  for (int i = 0; i < 256; ++i) put(colour, 3);
  std::ofstream(path, std::ios::binary) << out;
}

// A case's world file: "world.rwq" in its own scratch folder with a grey picture ("grey.bmp")
// beside it. The file is open for writing only when the world is not there from an earlier case.
struct CaseWorld {
  std::filesystem::path path, grey;
  std::unique_ptr<FILE, int (*)(FILE*)> file{nullptr, &std::fclose};
  explicit CaseWorld(const std::string& name) {
    const std::filesystem::path folder = Scratch() / name;
    path = folder / "world.rwq";
    grey = folder / "grey.bmp";
    if (std::filesystem::exists(path)) return;
    std::filesystem::create_directories(folder);
    WriteBmp(grey, 0x808080);
    file.reset(std::fopen(path.c_str(), "wb"));
  }
};

// The world record and one new square room ("Hall", the engine makes its walls, floor and
// ceiling), every surface showing texture.
inline void WriteHall(FILE* file, float side, const std::filesystem::path& texture) {
  CWorldProp world;
  world.WPInitialise();
  FFWriteWorldProp(file, &world);
  CRoomProp room;
  room.RPInitialise();
  RUSafeStrncpy(room.name, "Hall", RK_ROOMNAME - 1);
  room.walls = 4;
  room.wallLength = side;
  for (char* t : {room.wallTexture, room.floorTexture, room.ceilingTexture})
    RUSafeStrncpy(t, texture.c_str(), RK_TEXT - 1);
  FFWriteRoomProp(file, &room);
}

// Icon number i of a world's hall: "Icon i", rows of `row` icons along -x, one picture, and the
// statement file it names (none when empty).
inline void WriteIcon(FILE* file, int i, const std::filesystem::path& picture, int row,
                      const std::string& statements = "") {
  CItemProp item;
  item.IPInitialise();
  item.itemIndex = 100 + i;
  std::snprintf(item.title, sizeof item.title, "Icon %d", i);
  item.scale = 1.0f;
  item.position = {-1.0f - static_cast<float>(i % row), 1.0f, 2.0f + static_cast<float>(i / row)};
  item.forward = {0, 0, -1};
  item.up = {0, 1, 0};
  RUSafeStrncpy(item.textureFile, picture.c_str(), RK_TEXT - 1);
  RUSafeStrncpy(item.statementFile, statements.c_str(), RK_TEXT - 1);
  FFWriteItemProp(file, &item);
}

// The engine with the headless host (320 x 240 unless asked) and the OpenGL driver, started afresh
// for each world.
struct Engine {
  static constexpr int kWidth = 320, kHeight = 240;
  CRHeadlessHost host;
  CTalvoInfo info;
  CRDisplay display;
  explicit Engine(int width = kWidth, int height = kHeight) : host(width, height) {
    Scratch();
    RSSetStockRGXEntries();
    host.SetScreenMode(width, height, 32);
    host.Install();
    display.RDInitialise();
    display.RDSetActiveWin(host.View());
    RAPAttachInfoObject(&info);
    RAPAttachDisplayObject(&display);
    RAPSetGLibrary("OpenGL", 99);
    RAPSetResolution(-1, -1, width, height);
  }
  ~Engine() {
    RAPTerminate();
    RAPDetachDisplayObject();
    RAPDetachInfoObject();
  }
  bool Restart(const std::string& world) {
    RAPTerminate();
    display.RDSetRWQFile(world.c_str());
    return RAPInit() == 1;
  }
};

}  // namespace worldbench
