// Another program beside the saves, writing into a file of the user's the moment a save puts a file
// at its name: the user's `cp` over a world's picture, or over its kept copy, that lands just after
// the save's rename. In a thread of its own, it watches the folder (inotify); at each file renamed
// to the name, it writes the next of its texts there in the way given, over a file `over` accepts
// (any, without one), until it wrote them all or is stopped.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace whtest {

// Whether the file open as fd, as found at the name, is one to write over.
using Over = bool (*)(int fd);

// Writes the bytes over the file at its name in place, as cp does: the same file, other bytes.
void WriteInPlace(const std::string& path, const std::string& bytes);
// Puts a new file of the bytes at the name, as mv does.
void RenameOver(const std::string& path, const std::string& bytes);
// The same, only over a file that over accepts (any, where it is null), judged as the writer holds
// it, so that nothing comes between the judging and the writing: written in place through the
// descriptor that judged it; or put at the name in one step that swaps the two files, the one found
// going back to its name where it is not accepted. False where nothing was written.
bool WriteInPlaceOver(const std::string& path, const std::string& bytes, Over over);
// Written in place as WriteInPlaceOver does, its times put back afterwards to those it had before
// (`touch -r` to a reference taken before, `cp -p`, `rsync -t --inplace`): of bytes as many as it
// held, only the time it was changed shows the write.
bool WriteInPlaceTimesKeptOver(const std::string& path, const std::string& bytes, Over over);
bool RenameOverOnly(const std::string& path, const std::string& bytes, Over over);

class NameWriter {
 public:
  using Way = bool (*)(const std::string& path, const std::string& bytes, Over over);
  NameWriter(const std::filesystem::path& folder, const std::string& leaf, Way way, std::vector<std::string> texts,
             Over over = nullptr);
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
  const Over over_;
  int watch_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> written_{0};
  std::thread thread_;
};

}  // namespace whtest
