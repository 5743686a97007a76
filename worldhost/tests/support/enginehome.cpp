#include "support/enginehome.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "contenthash.h"
#include "envkit/installdirs.h"
#include "scratchfolder.h"

namespace whtest {

namespace {

std::filesystem::path Scratch() {
  static const std::filesystem::path scratch = systest::MakeScratchFolder("talvo_worldhost");
  return scratch;
}

class Environment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("TALVO_USER_SETTINGS", (Scratch() / "user.db").c_str(), 1);
    setenv("TALVO_MACHINE_SETTINGS", (Scratch() / "machine.db").c_str(), 1);
    // What the engine keeps for a world (door shapes of the build tree's default world, which lies
    // in the install) goes to the scratch folder, not the user's own data folder.
    setenv("XDG_DATA_HOME", (Scratch() / "data").c_str(), 1);
    const auto home = Scratch() / "home";
    for (const char* sub : {"bin", "media", "temp", "worlds"})
      std::filesystem::create_directories(home / sub);
    RSSetTALVOHome((home.string() + "/").c_str());
  }
  void TearDown() override { systest::RemoveScratchFolder(Scratch()); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

const std::filesystem::path& Home() {
  static const std::filesystem::path home = Scratch() / "home";
  return home;
}

std::filesystem::path MediaFolder() { return Home() / "media"; }

std::filesystem::path FreshFolder(const std::string& name) {
  const auto path = Scratch() / name;
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

std::string WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::vector<std::string> SaveFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".wsv") names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string ShipFile(const std::string& name, const std::string& bytes) {
  const std::string path = WriteFile(Home() / "worlds" / name, bytes);
  std::ofstream(Home() / "worlds" / "shipped.sha256", std::ios::binary | std::ios::app)
      << WHSha256(bytes.data(), bytes.size()) << "  " << name << "\n";
  return path;
}

}  // namespace whtest
