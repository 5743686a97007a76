#include "sharedbytes.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "contenthash.h"
#include "platform/sys/readfile.h"

namespace {

// What the files read are holding between them; every file held keeps it, so that it can give its
// bytes back however long it outlives the files' owner.
using HeldCount = std::shared_ptr<std::uint64_t>;

struct Held {
  std::vector<char> bytes;
  std::string sha256;
  HeldCount count;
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

// A stream's place in the bytes it reads, and the stream's buffer: the bytes are in memory already,
// and the buffer stdio would give each stream (8 KiB) would weigh more than the bytes themselves
// where many items play one short recording. It takes a few of a recording's lines.
struct Reader {
  std::shared_ptr<const std::vector<char>> bytes;
  std::size_t at = 0;
  char buffer[512] = {};
};

ssize_t Read(void* cookie, char* buffer, size_t size) {
  auto* reader = static_cast<Reader*>(cookie);
  const std::size_t n = std::min(size, reader->bytes->size() - reader->at);
  std::memcpy(buffer, reader->bytes->data() + reader->at, n);
  reader->at += n;
  return static_cast<ssize_t>(n);
}

int Seek(void* cookie, off64_t* offset, int whence) {
  auto* reader = static_cast<Reader*>(cookie);
  const off64_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off64_t>(reader->at)
                                            : static_cast<off64_t>(reader->bytes->size());
  const off64_t to = base + *offset;
  if (to < 0 || to > static_cast<off64_t>(reader->bytes->size())) return -1;
  reader->at = static_cast<std::size_t>(to);
  *offset = to;
  return 0;
}

int Close(void* cookie) {
  delete static_cast<Reader*>(cookie);
  return 0;
}

}  // namespace

struct WHSharedFiles::State {
  State(std::uint64_t perFile, std::uint64_t total) : mostPerFile(perFile), mostHeld(total) {}
  const std::uint64_t mostPerFile, mostHeld;
  const HeldCount held = std::make_shared<std::uint64_t>(0);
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
  if (!path || !*path) return {};
  // The version is taken from the descriptor that is read, so that shared bytes are those of the
  // very file the name led to.
  const std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(path, platform::sys::kAnySize),
                                                   &std::fclose);
  platform::sys::FileVersion version;
  if (!file || !platform::sys::VersionOfOpenFile(fileno(file.get()), &version)) return {};
  if (const auto found = state_->files.find(version); found != state_->files.end())
    if (const std::shared_ptr<const Held> held = found->second.lock()) return Share(held);
  // Sizes are weighed before anything is read: a file refused costs no read.
  const auto size = static_cast<std::uint64_t>(version.size);
  const std::uint64_t left = state_->mostHeld - std::min(*state_->held, state_->mostHeld);
  if (size > state_->mostPerFile) return {};
  if (size > left) return {.pastTotal = true};
  auto held = std::shared_ptr<Held>(new (std::nothrow) Held);
  // A file that grows while it is read stops at what is left.
  if (!held || !platform::sys::ReadOpenFile(fileno(file.get()), &held->bytes, std::min(state_->mostPerFile, left)))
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

FILE* WHOpenSharedBytes(std::shared_ptr<const std::vector<char>> bytes) {
  if (!bytes) return nullptr;
  auto* reader = new (std::nothrow) Reader{std::move(bytes)};
  FILE* stream = reader ? fopencookie(reader, "rb", {Read, nullptr, Seek, Close}) : nullptr;
  if (!stream) {
    delete reader;
    return nullptr;
  }
  // stdio leaves a buffer of its caller's alone once the stream's close (which frees it) has run.
  setvbuf(stream, reader->buffer, _IOFBF, sizeof reader->buffer);
  return stream;
}
