/*
 * Runs a peer that acts as master on a channel, and gives tests scratch folders and file helpers.
 * The constructor names the channel and installs that name as this process's source before the
 * peer opens it. Posts and reads then go through the same peer as text commands, answered with "1"
 * first on success.
 */
#include "fakemaster.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "linkbox/linkbox.h"

namespace testsupport {

namespace {

std::string& ChannelName() {
  static std::string name;
  return name;
}

int TestChannelName(char* out, int size) {
  const std::string& name = ChannelName();
  // The terminator needs room too: a size of 10 takes at most nine characters.
  if (name.empty() || static_cast<int>(name.size()) >= size) return 0;
  name.copy(out, name.size());
  out[name.size()] = '\0';
  return 1;
}

}  // namespace

FakeMaster::FakeMaster() {
  static int count = 0;
  // The process id keeps test programs running together apart, the count successive masters in one
  // program: process 812's second gets helpertest-812-2.
  ChannelName() = "helpertest-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  SMSetNameSource(TestChannelName);
  std::string opened = peer_.Call("open " + ChannelName());
  ready_ = (opened == "1" || opened == "2") && peer_.Call("reserve") == "1" && peer_.Call("freeall") == "1";
}

// The name and its source are shared by the whole process, so one master's end clears the source
// for any other still alive.
FakeMaster::~FakeMaster() { SMSetNameSource(nullptr); }

bool FakeMaster::Post(const std::string& path, const std::string& word) {
  return peer_.Call("post " + path + " " + word) == "1";
}

std::string FakeMaster::Answer() {
  std::istringstream answer(peer_.Call("read"));
  std::string ok, text, direction;
  answer >> ok >> text >> direction;
  return ok == "1" ? direction : "";
}

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "talvo-helper-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path. On failure path_ stays
  // empty and the destructor removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

void UseSettingsIn(const TempFolder& folder) {
  setenv("TALVO_USER_SETTINGS", (folder / "user-settings.db").c_str(), 1);
  setenv("TALVO_MACHINE_SETTINGS", (folder / "machine-settings.db").c_str(), 1);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void WriteAll(const std::string& path, const std::string& content) {
  std::error_code ignored;  // a missing folder shows as a missing file
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  std::ofstream(path, std::ios::binary) << content;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace testsupport
