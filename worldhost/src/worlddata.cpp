#include "worlddata.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "engine.h"
#include "platform/sys/desktop.h"
#include "worldhost/display.h"

std::string WHWorldFilePath() {
  const CRDisplay* display = WHState().display;
  char world[RD_TEXT] = "";
  if (!display || !display->RDGetRWQFile(world, sizeof world)) return {};
  std::string file = world;
  for (char& c : file)
    if (c == '\\') c = '/';
  return file;
}

std::string WHWorldDataFolder() {
  const std::string file = WHWorldFilePath();
  if (file.empty()) return {};
  const std::string data = platform::sys::ShellFolderPath(platform::sys::ShellFolder::WorldData);
  if (data.empty()) return {};
  char key[16];
  std::snprintf(key, sizeof key, "%08zx", std::hash<std::string>{}(file) & 0xFFFFFFFFu);
  const std::filesystem::path own =
      std::filesystem::path(data) / (std::filesystem::path(file).stem().string() + "-" + key);
  std::error_code failed;
  std::filesystem::create_directories(own, failed);
  return failed ? std::string() : own.string();
}
