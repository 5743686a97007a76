#include "worlddata.h"

#include <cstdio>
#include <filesystem>
#include <functional>

#include "contenthash.h"
#include "corekit/limits.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktop.h"
#include "platform/sys/folders.h"
#include "worldhost/display.h"

namespace {

constexpr std::size_t kKeyDigits = 16;  // of the SHA-256 of the world file's path

// The key earlier builds used: the library's string hash, which no release promises to keep.
// Only looked for, so that a folder made by one of them stays the world's folder.
std::string LegacyKey(const std::string& file) {
  char key[16];
  std::snprintf(key, sizeof key, "%08zx", std::hash<std::string>{}(file) & 0xFFFFFFFFu);
  return key;
}

}  // namespace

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
  const std::filesystem::path base = std::filesystem::path(data) / std::filesystem::path(file).stem();
  const std::string stem = base.string() + "-";
  const std::filesystem::path own = stem + WHSha256(file.data(), file.size()).substr(0, kKeyDigits);
  std::error_code ignored, failed;
  // The saved world names its files in a folder an earlier build made: that folder stays in use.
  if (!std::filesystem::is_directory(own, ignored)) {
    const std::filesystem::path legacy = stem + LegacyKey(file);
    if (std::filesystem::is_directory(legacy, ignored)) return legacy.string();
  }
  std::filesystem::create_directories(own, failed);
  return failed ? std::string() : own.string();
}

bool WHLiesUnder(const std::filesystem::path& path, const std::filesystem::path& root) {
  if (root.empty()) return false;
  std::error_code failed;
  const std::filesystem::path p = std::filesystem::weakly_canonical(path, failed);
  if (failed) return false;
  const std::filesystem::path r = std::filesystem::weakly_canonical(root, failed);
  if (failed) return false;
  auto pi = p.begin();
  for (auto ri = r.begin(); ri != r.end(); ++ri, ++pi) {
    if (ri->empty()) continue;  // a trailing separator
    if (pi == p.end() || *pi != *ri) return false;
  }
  return true;
}

bool WHIsInInstall(const std::filesystem::path& path) {
  char home[RU_MAX_PATH + 1] = "";
  if (RSGetTALVOHome(home) && home[0] && WHLiesUnder(path, home)) return true;
  return WHLiesUnder(path, platform::sys::InstallFolder());
}
