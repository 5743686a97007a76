/*
 * Makes BMP files in memory, stores them in a temporary folder, runs other programs and brings
 * decoded pictures into one form, so that two readers can be compared byte for byte. MakeSplitBMP
 * fills a BmpLayout and leaves the bytes to MakeBMP. ReadAsRgb takes a file through CRmBitmap,
 * while Run captures a program's output, which ParsePNM can turn into the same Rgb; PackageFiles
 * rests on Run too. Run and the readers report failure as an empty optional, not as a failed test,
 * so callers must check the result before using it.
 */
#include "pktest.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "picturekit/bitmap.h"

extern char** environ;

namespace pktest {

TempDir::TempDir() {
  std::string base = (std::filesystem::temp_directory_path() / "picturekit-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs a writable copy with its own
  // ending zero. When it fails, path stays empty and the destructor removes nothing.
  std::vector<char> buf(base.begin(), base.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path = buf.data();
}

TempDir::~TempDir() {
  // With ec, file errors are stored instead of thrown; an exception leaving a destructor would end
  // the test program.
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove_all(path, ec);
}

std::string TempDir::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  std::string file = path + "/" + name;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return file;
}

namespace {

// Lowest byte first, as BMP stores numbers. The bytes must already exist, since v is not grown.
void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = x & 0xFF;
  v[at + 1] = (x >> 8) & 0xFF;
}
// Negative values arrive as their two's complement: a height of -2 is stored as FE FF FF FF.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = (x >> (8 * i)) & 0xFF;
}

}  // namespace

std::vector<uint8_t> MakeSplitBMP(uint32_t left, uint32_t right) {
  BmpLayout layout;
  layout.width = layout.height = 16;
  for (int y = 0; y < 16; ++y) {
    std::vector<uint8_t> row;
    for (int x = 0; x < 16; ++x) {
      const uint32_t c = x < 8 ? left : right;
      // Blue is the lowest byte of 0x00RRGGBB and comes first in the file. A row is 16 * 3 = 48
      // bytes, so MakeBMP adds no padding.
      row.insert(row.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    }
    layout.rows.push_back(row);
  }
  return MakeBMP(layout);
}

std::vector<uint8_t> MakeBMP(const BmpLayout& s) {
  std::vector<uint8_t> data;
  for (const auto& row : s.rows) {
    // Each row starts at a multiple of four, so padding the total pads the row: a 5-byte row ends
    // at 8.
    data.insert(data.end(), row.begin(), row.end());
    while ((data.size() % 4) != 0) data.push_back(0);
  }
  if (!s.rawData.empty()) data = s.rawData;

  bool core = s.headerSize == 12;
  // Only a 40-byte header has its masks after it, where they push the colour table back: three
  // masks move it from 54 to 14 + 40 + 12 = 66.
  bool trailingMasks = s.headerSize == 40 && !s.masks.empty();
  size_t tableStart = 14 + s.headerSize + (trailingMasks ? 4 * s.masks.size() : 0);
  size_t entry = core ? 3 : 4;
  size_t dataStart = tableStart + entry * s.table.size() + s.gap;
  // A given dataOffset changes only the number stored in the file; the pixel data still goes at
  // dataStart. That is how a test gets an offset that disagrees with the contents.
  size_t offset = s.dataOffset >= 0 ? static_cast<size_t>(s.dataOffset) : dataStart;

  // Header fields not set below, and the gap, stay zero.
  std::vector<uint8_t> f(dataStart, 0);
  f[0] = static_cast<uint8_t>(s.magic[0]);
  f[1] = static_cast<uint8_t>(s.magic[1]);
  Put32(f, 2, static_cast<uint32_t>(dataStart + data.size()));
  Put32(f, 10, static_cast<uint32_t>(offset));
  Put32(f, 14, s.headerSize);
  if (core) {
    Put16(f, 18, static_cast<uint32_t>(s.width));
    Put16(f, 20, static_cast<uint32_t>(s.height));
    Put16(f, 22, 1);
    Put16(f, 24, static_cast<uint32_t>(s.bits));
  } else {
    Put32(f, 18, static_cast<uint32_t>(s.width));
    Put32(f, 22, static_cast<uint32_t>(s.height));
    Put16(f, 26, 1);
    Put16(f, 28, static_cast<uint32_t>(s.bits));
    Put32(f, 30, s.compression);
    Put32(f, 34, static_cast<uint32_t>(s.sizeImage >= 0 ? s.sizeImage : int64_t(data.size())));
    Put32(f, 46, s.clrUsed);
    for (size_t i = 0; i < s.masks.size(); ++i) {
      size_t at = 14 + 40 + 4 * i;
      // Masks inside a longer header are written only if they fit: a 52-byte header ends at 66 and
      // holds three, at 54, 58 and 62. A fourth is left out rather than written over the table.
      if (trailingMasks || at + 4 <= 14 + s.headerSize) Put32(f, at, s.masks[i]);
    }
  }
  for (size_t i = 0; i < s.table.size(); ++i) {
    const RGBQUAD& q = s.table[i];
    size_t at = tableStart + entry * i;
    f[at] = q.rgbBlue;
    f[at + 1] = q.rgbGreen;
    f[at + 2] = q.rgbRed;
    if (!core) f[at + 3] = q.rgbReserved;
  }
  f.insert(f.end(), data.begin(), data.end());
  return f;
}

std::optional<std::vector<uint8_t>> Run(const std::vector<std::string>& argv) {
  int out[2];
  // Close-on-exec keeps the child from inheriting the pipe's own descriptors; the copy that dup2
  // makes as its output stays open.
  if (pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // The pointers lead into argv's strings, which outlive the call. The cast is there because
  // posix_spawnp takes non-const pointers.
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's writing end must go before the loop below: read reports the end only once no
  // writer is left, so keeping it open would block for ever.
  close(out[1]);
  std::vector<uint8_t> data;
  // The output is read to its end before waitpid; a child that filled the pipe would otherwise
  // wait for a reader while the parent waited for it.
  if (rc == 0) {
    uint8_t buf[65536];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
  }
  close(out[0]);
  if (rc != 0) return std::nullopt;
  int status = 0;
  // A program ended by a signal or with a non-zero status gives nothing, even if it had already
  // written output.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return data;
}

std::optional<std::vector<std::string>> PackageFiles(const std::string& package) {
  auto listing = Run({"dpkg", "-L", package});
  if (!listing) return std::nullopt;
  std::vector<std::string> files;
  std::istringstream in(std::string(listing->begin(), listing->end()));
  // dpkg lists folders as well, and these are dropped here. A package without regular files gives
  // an empty list, not nothing.
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && std::filesystem::is_regular_file(line)) files.push_back(line);
  return files;
}

Decoded::~Decoded() {
  // The blocks must come from malloc or its relatives. Null is fine for free, so a half-filled
  // Decoded can go out of scope at any early return.
  std::free(header);
  std::free(palette);
  std::free(pixels);
}

std::optional<Rgb> ReadAsRgb(const std::string& file) {
  CRmBitmap loader;
  loader.RBInitialise(nullptr, 32, 4096);
  loader.MGSetRGBConversion(1);
  Decoded d;
  if (!loader.RBReadBMPFile(file.c_str(), &d.header, &d.palette, &d.pixels)) return std::nullopt;
  // Palette and pixels go in by address, so the call can put other blocks in their place; d frees
  // whichever it holds at the end.
  if (!loader.RBPrepareFormat(d.header, &d.palette, &d.pixels)) return std::nullopt;
  Rgb img;
  img.width = d.header->biWidth;
  img.height = d.header->biHeight;
  // Rows lie bottom first in memory, so the walk starts at the last one to give the top row first.
  for (int y = img.height - 1; y >= 0; --y)
    for (int x = 0; x < img.width; ++x) {
      // Four bytes a pixel, rows without padding. The first three are copied unswapped and the
      // fourth is dropped.
      const uint8_t* p = d.pixels + (size_t(y) * img.width + x) * 4;
      img.pixels.insert(img.pixels.end(), p, p + 3);
    }
  return img;
}

std::optional<Rgb> ParsePNM(const std::vector<uint8_t>& d) {
  size_t at = 0;
  auto skipSpace = [&] {
    while (at < d.size()) {
      if (d[at] == '#') {
        while (at < d.size() && d[at] != '\n') ++at;
      } else if (std::isspace(d[at])) {
        ++at;
      } else {
        break;
      }
    }
  };
  // Gives -1 when no digit follows, which the range check below refuses.
  auto number = [&]() -> long {
    skipSpace();
    long v = 0;
    bool any = false;
    while (at < d.size() && std::isdigit(d[at])) v = v * 10 + (d[at++] - '0'), any = true;
    return any ? v : -1;
  };
  if (d.size() < 3 || d[0] != 'P') return std::nullopt;
  char kind = static_cast<char>(d[1]);
  at = 2;
  Rgb img;
  img.width = static_cast<int>(number());
  img.height = static_cast<int>(number());
  long maxval = kind == '4' ? 1 : number();
  // A maxval above 255 would mean two bytes a sample, which the copying below does not handle.
  if (img.width < 1 || img.height < 1 || maxval < 1 || maxval > 255) return std::nullopt;
  ++at;  // the single white-space character before the raster
  size_t count = size_t(img.width) * img.height;
  img.pixels.resize(count * 3);
  // The length is checked along with the kind, so a raster that is too short falls through to the
  // last branch and is refused.
  if (kind == '6' && d.size() >= at + count * 3) {
    std::memcpy(img.pixels.data(), d.data() + at, count * 3);
  } else if (kind == '5' && d.size() >= at + count) {
    for (size_t i = 0; i < count; ++i) std::memset(&img.pixels[3 * i], d[at + i], 3);
  } else if (kind == '4') {
    // Rows are packed eight pixels to a byte, highest bit first, and start on a whole byte: width
    // 10 takes 2 bytes, and pixel 9 is bit 0x40 of the second.
    size_t row = (size_t(img.width) + 7) / 8;
    if (d.size() < at + row * img.height) return std::nullopt;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        bool black = d[at + y * row + x / 8] & (0x80 >> (x % 8));
        std::memset(&img.pixels[3 * (size_t(y) * img.width + x)], black ? 0 : 255, 3);
      }
  } else {
    return std::nullopt;
  }
  if (maxval != 255)
    for (auto& v : img.pixels) v = static_cast<uint8_t>((v * 255 + maxval / 2) / maxval);
  return img;
}

}  // namespace pktest
