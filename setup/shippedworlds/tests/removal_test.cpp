// The package's removal of its worlds (installworlds remove, which dpkg -r runs as root), as the
// administrator meets it: what it takes beside a shipped world, what stays, and what it says of
// each.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "scratchfolder.h"
#include "shippedworlds/shippedworlds.h"

namespace fs = std::filesystem;

namespace {

using std::chrono::seconds;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A whole world file, as a save writes one.
std::string AWorld() { return ReadAll(WORLD_FILE); }

// The worlds as an install leaves them: each written and recorded in the folder's record.
void Install(const fs::path& worlds, const std::vector<std::string>& names) {
  std::string record;
  for (const std::string& name : names) {
    WriteAll(worlds / name, AWorld());
    record += setup::FileDigest(worlds / name) + "  " + name + "\n";
  }
  WriteAll(worlds / setup::kShippedWorldList, record);
}

// installworlds remove as dpkg runs it, with HOME at home and nothing else naming the settings: what
// it said.
std::string Removal(const fs::path& worlds, const fs::path& home) {
  const fs::path said = worlds.parent_path() / "removal.txt";
  const std::string command = "env -u TALVO_USER_SETTINGS -u XDG_CONFIG_HOME HOME='" + home.string() + "' '" +
                              INSTALLWORLDS + "' remove '" + worlds.string() + "' >'" + said.string() + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadAll(said);
  return ReadAll(said);
}

// Whether the removal said the line.
bool Says(const std::string& said, const std::string& line) {
  return ("\n" + said).find("\n-- " + line + "\n") != std::string::npos;
}

// Beside each shipped world the removal takes what a save left unfinished only where it knows it so:
// at "<world>.wsv", the name earlier versions' saves wrote their new file under, a whole world
// older than the world beside it. Anything else there (root's own file, half a world, which no load
// takes, a world newer than the one beside it, which may hold root's last changes), and what a keep
// of the world's "~" copy cut short left, which no save marks, stays and is named.
TEST(InstallWorldsRemove, BesideAWorldOnlyWhatASaveLeftGoesAndAnythingElseIsNamed) {
  const systest::ScratchFolder scratch("installworlds_unfinished");
  const fs::path worlds = scratch.path() / "worlds";
  const auto now = fs::file_time_type::clock::now();
  const std::string world = AWorld();
  const struct {
    const char* name;   // the world, in a folder of its own
    std::string beside;  // the name beside it, after the world's
    std::string bytes;
    seconds age;  // before now; the world's is 10 s
    bool goes;
  } cases[] = {
      {"earlier", ".wsv", world, seconds(20), true},
      {"rootsown", ".wsv", "root's own notes", seconds(20), false},
      {"newer", ".wsv", world, seconds(5), false},
      {"half", ".wsv", world.substr(0, world.size() / 2), seconds(20), false},
      {"keep", "~.talvo-keep.Ab12Cd", world, seconds(20), false},
  };
  std::vector<std::string> names;
  for (const auto& c : cases) names.push_back(std::string(c.name) + "/" + c.name + ".rwq");
  Install(worlds, names);
  const auto besideOf = [&](const auto& c) {
    const std::string leaf = std::string(c.name) + ".rwq" + c.beside;
    return worlds / c.name / (c.beside.starts_with("~.") ? "." + leaf : leaf);
  };
  for (const auto& c : cases) {
    fs::last_write_time(worlds / c.name / (std::string(c.name) + ".rwq"), now - seconds(10));
    WriteAll(besideOf(c), c.bytes);
    fs::last_write_time(besideOf(c), now - c.age);
  }
  const std::string said = Removal(worlds, scratch.path() / "home");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = besideOf(c);
    EXPECT_FALSE(fs::exists(worlds / c.name / (std::string(c.name) + ".rwq")));
    EXPECT_EQ(fs::exists(file), !c.goes);
    EXPECT_TRUE(ReadAll(file) == (c.goes ? std::string() : c.bytes)) << "changed: " << file;
    const std::string kept =
        "Kept " + file.string() + ", not known as what a save of " + c.name + ".rwq left unfinished";
    EXPECT_EQ(Says(said, kept), !c.goes) << said;
  }
}

}  // namespace
