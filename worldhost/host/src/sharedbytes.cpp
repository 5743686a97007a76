#include "sharedbytes.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <new>

#include "contenthash.h"
#include "platform/sys/readfile.h"

namespace {

// What the files read are holding between them; every file held keeps it, so that it can give its
// bytes back however long it outlives the files' owner.
using BytesHeld = std::shared_ptr<std::uint64_t>;

struct Held {
  std::vector<char> bytes;
  std::string sha256;
  BytesHeld count;
  std::uint64_t counted = 0;  // what it holds: the room its bytes were given, not only their size

  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (count) *count -= counted;
  }
};

WHSharedBytes Share(const std::shared_ptr<const Held>& held) {
  return {std::shared_ptr<const std::vector<char>>(held, &held->bytes), held->sha256};
}

}  // namespace

struct WHSharedFiles::State {
  State(std::uint64_t perFile, std::uint64_t total) : mostPerFile(perFile), mostHeld(total) {}
  const std::uint64_t mostPerFile, mostHeld;
  const BytesHeld held = std::make_shared<std::uint64_t>(0);
  // The files read and still held somewhere; the engine runs on one thread.
  std::map<platform::sys::FileVersion, std::weak_ptr<const Held>> files;
  // Those no longer held are swept out once the map has grown to twice what the last sweep left,
  // so that a world reading thousands of files costs each a share of the sweeps, not a sweep each.
  static constexpr std::size_t kFirstSweep = 64;
  std::size_t sweepAt = kFirstSweep;
};

WHSharedFiles::WHSharedFiles(std::uint64_t mostPerFile, std::uint64_t mostHeld)
    : state_(std::make_unique<State>(mostPerFile, mostHeld)) {}

WHSharedFiles::~WHSharedFiles() = default;

std::uint64_t WHSharedFiles::HeldBytes() const { return *state_->held; }

WHSharedBytes WHSharedFiles::Read(const char* path) {
  // The version is that of the descriptor that is read, so that shared bytes are those of the very
  // file the name led to.
  const WHOpenedFile opened = WHOpenVersioned(path);
  if (!opened.file) return {};
  const platform::sys::FileVersion& version = opened.version;
  if (const auto found = state_->files.find(version); found != state_->files.end())
    if (const std::shared_ptr<const Held> held = found->second.lock()) return Share(held);
  // Sizes are weighed before anything is read: a file refused costs no read.
  const auto size = static_cast<std::uint64_t>(version.size);
  const std::uint64_t left = state_->mostHeld - std::min(*state_->held, state_->mostHeld);
  if (size > state_->mostPerFile) return {};
  if (size > left) return {.pastTotal = true};
  auto held = std::shared_ptr<Held>(new (std::nothrow) Held);
  // A file that grows while it is read stops at what is left.
  if (!held ||
      !platform::sys::ReadOpenFile(fileno(opened.file.get()), &held->bytes, std::min(state_->mostPerFile, left)))
    return {};
  held->counted = held->bytes.capacity();
  if (held->counted > left) return {.pastTotal = true};
  held->count = state_->held;
  *state_->held += held->counted;
  held->sha256 = WHSha256(held->bytes.data(), held->bytes.size());
  if (state_->files.size() >= state_->sweepAt) {
    std::erase_if(state_->files, [](const auto& entry) { return entry.second.expired(); });
    state_->sweepAt = std::max(State::kFirstSweep, 2 * state_->files.size());
  }
  state_->files[version] = held;
  return Share(held);
}
