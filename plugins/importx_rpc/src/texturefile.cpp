#include "texturefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "corekit/filetypes.h"
#include "corekit/limits.h"
#include "picturekit/bitmap.h"
#include "platform/sys/paths.h"

namespace {

constexpr int kMaxNameTries = 1000;

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8 & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string TextureBMPBytes(const std::string& picturePath) {
  CRmBitmap reader;
  reader.RBInitialise(nullptr, 32, 0);
  BITMAPINFOHEADER* header = nullptr;
  RGBQUAD* palette = nullptr;
  uint8_t* pixels = nullptr;
  std::string out;
  if (reader.RBReadBMPFile(picturePath.c_str(), &header, &palette, &pixels) &&
      reader.RBConvertTo32(header, &palette, &pixels)) {
    // Four bytes a pixel now, red first, rows bottom up.
    const uint32_t width = static_cast<uint32_t>(header->biWidth);
    const uint32_t height = static_cast<uint32_t>(std::abs(header->biHeight));
    const uint32_t row = (width * 3 + 3) & ~3u;
    const uint64_t image = uint64_t{row} * height;
    if (width > 0 && height > 0 && image < (uint64_t{1} << 31)) {
      out.reserve(54 + image);
      out += "BM";
      Put32(out, static_cast<uint32_t>(54 + image));
      Put32(out, 0);
      Put32(out, 54);
      Put32(out, 40);
      Put32(out, width);
      Put32(out, height);
      Put16(out, 1);
      Put16(out, 24);
      for (uint32_t v : {0u, static_cast<uint32_t>(image), 0u, 0u, 0u, 0u}) Put32(out, v);
      for (uint32_t r = 0; r < height; ++r) {
        const uint8_t* in = pixels + uint64_t{r} * width * 4;
        for (uint32_t c = 0; c < width; ++c, in += 4) {
          out += static_cast<char>(in[2]);
          out += static_cast<char>(in[1]);
          out += static_cast<char>(in[0]);
        }
        out.append(row - width * 3, '\0');
      }
    }
  }
  std::free(header);
  std::free(palette);
  std::free(pixels);
  return out;
}

bool SaveTextureBeside(const std::string& source, const std::string& picture, std::string& saved) {
  int dot = 0;
  if (picture.empty() || !RUGetPositionOfEnding(source.c_str(), &dot)) return false;
  std::string path = picture;
  if (!platform::sys::IsSeparator(path[0])) {
    const size_t slash = source.find_last_of("/\\");
    path = (slash == std::string::npos ? std::string() : source.substr(0, slash + 1)) + picture;
  }
  const std::string bytes = TextureBMPBytes(platform::sys::NativePath(path));
  if (bytes.empty()) return false;
  const std::string stem = source.substr(0, static_cast<size_t>(dot));
  for (int n = 0; n < kMaxNameTries; ++n) {
    const std::string name = stem + "_" + std::to_string(n) + ".bmp";
    if (name.size() > RU_MAX_PATH) return false;
    // A new file of our own: never one that is there already, nor a link planted in its place.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) {
      ::unlink(name.c_str());
      return false;
    }
    saved = name;
    return true;
  }
  return false;
}
