#include "sharedbytes.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <new>

#include "contenthash.h"
#include "platform/sys/readfile.h"

namespace {

struct Held {
  std::vector<char> bytes;
  std::string sha256;
};

// The files read and still held somewhere; the engine runs on one thread.
std::map<platform::sys::FileVersion, std::weak_ptr<const Held>> g_held;

WHSharedBytes Share(const std::shared_ptr<const Held>& held) {
  return {std::shared_ptr<const std::vector<char>>(held, &held->bytes), held->sha256};
}

// A stream's place in the bytes it reads.
struct Reader {
  std::shared_ptr<const std::vector<char>> bytes;
  std::size_t at = 0;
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

WHSharedBytes WHReadSharedFile(const char* path, std::uint64_t maxBytes) {
  if (!path || !*path) return {};
  // The version is taken from the descriptor that is read, so that shared bytes are those of the
  // very file the name led to.
  const std::unique_ptr<FILE, int (*)(FILE*)> file(platform::sys::OpenRegularFile(path, platform::sys::kAnySize),
                                                   &std::fclose);
  platform::sys::FileVersion version;
  if (!file || !platform::sys::VersionOfOpenFile(fileno(file.get()), &version)) return {};
  if (const auto found = g_held.find(version); found != g_held.end())
    if (const std::shared_ptr<const Held> held = found->second.lock()) return Share(held);
  auto held = std::shared_ptr<Held>(new (std::nothrow) Held);
  if (!held || !platform::sys::ReadOpenFile(fileno(file.get()), &held->bytes, maxBytes)) return {};
  held->sha256 = WHSha256(held->bytes.data(), held->bytes.size());
  std::erase_if(g_held, [](const auto& entry) { return entry.second.expired(); });
  g_held[version] = held;
  return Share(held);
}

FILE* WHOpenSharedBytes(std::shared_ptr<const std::vector<char>> bytes) {
  if (!bytes) return nullptr;
  auto* reader = new (std::nothrow) Reader{std::move(bytes)};
  FILE* stream = reader ? fopencookie(reader, "rb", {Read, nullptr, Seek, Close}) : nullptr;
  if (!stream) delete reader;
  return stream;
}
