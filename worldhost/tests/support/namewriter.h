// Another program beside the saves, writing into a file of the user's the moment a save puts a file
// at its name: the user's `cp` over a world's picture, or over its kept copy, that lands just after
// the save's rename. In a thread of its own, it watches the folder (inotify); at each file renamed
// to the name, while ready(path) holds, it writes the next of its texts there in the way given,
// until it wrote them all or is stopped.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace whtest {

// Writes the bytes over the file at its name in place, as cp does: the same file, other bytes.
void WriteInPlace(const std::string& path, const std::string& bytes);
// Puts a new file of the bytes at the name, as mv does.
void RenameOver(const std::string& path, const std::string& bytes);

class NameWriter {
 public:
  using Way = void (*)(const std::string& path, const std::string& bytes);
  using WhenReady = bool (*)(const std::string& path);
  NameWriter(const std::filesystem::path& folder, const std::string& leaf, Way way, std::vector<std::string> texts,
             WhenReady ready = nullptr);
  ~NameWriter();
  NameWriter(const NameWriter&) = delete;
  NameWriter& operator=(const NameWriter&) = delete;

  bool Ready() const { return thread_.joinable(); }
  int Written() const { return written_; }
  // Stops once it answered the renames made so far.
  void Stop();

 private:
  void Run();

  const std::string leaf_, path_;
  const Way way_;
  const std::vector<std::string> texts_;
  const WhenReady ready_;
  int watch_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> written_{0};
  std::thread thread_;
};

}  // namespace whtest
