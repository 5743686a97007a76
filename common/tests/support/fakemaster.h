// What the helper programs' tests stand on: a fake world engine that posts requests on a real
// channel from another process and reads the answers, a private folder, and settings of the
// test's own.
#pragma once

#include <string>

#include "peer.h"

namespace testsupport {

// A master on a channel of its own name, in another process; this process's helpers meet it there.
class FakeMaster {
 public:
  FakeMaster();
  ~FakeMaster();
  FakeMaster(const FakeMaster&) = delete;
  FakeMaster& operator=(const FakeMaster&) = delete;

  bool Ready() const { return ready_; }
  bool Post(const std::string& path, const std::string& word);
  // The direction of the first answered request ("SLAVEFINISH", "SLAVECANCEL"), "" when none.
  std::string Answer();

 private:
  Peer peer_;
  bool ready_ = false;
};

// A folder of the test's own, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Points the per-user and machine settings at files in folder, before anything reads them.
void UseSettingsIn(const TempFolder& folder);

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& content);  // folders made as needed
bool Exists(const std::string& path);

}  // namespace testsupport
