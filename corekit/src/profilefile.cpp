/*
 * Reads and writes two kinds of settings file: text files with section headers and key lines, and
 * a fixed-size font record. Text lookup scans to the header, then tests each line until the next
 * section; storing appends a line at the end of the file. The font record is assembled in memory
 * as five decimal fields followed by the packed font, and the loader takes the same offsets apart,
 * so both sides must change together. The public functions return 1 for success and 0 for failure.
 */
#include "corekit/profilefile.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "corekit/limits.h"
#include "corekit/linereader.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "textcopy.h"

namespace {

// Lines of at most 511 characters; a longer line comes back in pieces.
constexpr corekit::LinePolicy kLines{511, corekit::LongLine::Split};
constexpr int kBuildNumber = 480;
constexpr size_t kFieldSize = 32;
constexpr size_t kFontFileSize = 5 * kFieldSize + sizeof(LOGFONTA);

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

void TrimEnd(std::string& s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
}

bool ReadLine(FILE* f, std::string& line) { return corekit::ReadTextLine(f, line, kLines); }

// Comments after ; or # and trailing blanks are ignored, so "[Menu] ; main" matches the section
// "[Menu]". The brackets are part of the section argument, and leading blanks prevent a match.
bool IsHeader(std::string line, const char* section) {
  line = line.substr(0, line.find(';'));
  line = line.substr(0, line.find('#'));
  TrimEnd(line);
  return line == section;
}

// Leaves f just after the section's header line; false when there is none.
bool FindSection(FILE* f, const char* section) {
  std::string line;
  while (ReadLine(f, line))
    if (IsHeader(line, section)) return true;
  return false;
}

// The 32-digit fields are read as the C library's decimal conversion reads them: leading white
// space, a sign and digits, 0 when there are none.
int32_t FieldNumber(const char* field) {
  size_t i = 0;
  while (i < kFieldSize && IsBlank(field[i])) ++i;
  // from_chars accepts a minus sign but not a plus, so the plus is skipped by hand. Parsing
  // nothing leaves value at 0.
  if (i < kFieldSize && field[i] == '+') ++i;
  int64_t value = 0;
  std::from_chars(field + i, field + kFieldSize, value);
  return static_cast<int32_t>(value);
}

// The width of 32 includes the sign: 480 gives 29 zeros and 480, while -1 gives a minus, 30 zeros
// and 1. The terminator is not copied, so fields lie back to back.
void PutField(unsigned char* out, int64_t value) {
  char text[kFieldSize + 2];
  std::snprintf(text, sizeof text, "%032lld", static_cast<long long>(value));
  std::memcpy(out, text, kFieldSize);
}

void PutLE32(unsigned char* out, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  // 400 is 0x190 and is stored as 90 01 00 00, whatever the byte order of the machine.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(u >> (8 * i));
}

int32_t GetLE32(const unsigned char* in) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(in[i]) << (8 * i);
  return static_cast<int32_t>(u);
}

// The record as it lay in memory on the old system (little-endian).
void PackFont(const LOGFONTA& f, unsigned char* out) {
  const int32_t numbers[5] = {f.lfHeight, f.lfWidth, f.lfEscapement, f.lfOrientation, f.lfWeight};
  for (int i = 0; i < 5; ++i) PutLE32(out + 4 * i, numbers[i]);
  const uint8_t bytes[8] = {f.lfItalic,       f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                            f.lfOutPrecision, f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
  std::memcpy(out + 20, bytes, 8);
  std::memcpy(out + 28, f.lfFaceName, LF_FACESIZE);
}

void UnpackFont(const unsigned char* in, LOGFONTA& f) {
  int32_t* numbers[5] = {&f.lfHeight, &f.lfWidth, &f.lfEscapement, &f.lfOrientation, &f.lfWeight};
  for (int i = 0; i < 5; ++i) *numbers[i] = GetLE32(in + 4 * i);
  uint8_t* bytes[8] = {&f.lfItalic,       &f.lfUnderline,     &f.lfStrikeOut, &f.lfCharSet,
                       &f.lfOutPrecision, &f.lfClipPrecision, &f.lfQuality,   &f.lfPitchAndFamily};
  for (int i = 0; i < 8; ++i) *bytes[i] = in[20 + i];
  std::memcpy(f.lfFaceName, in + 28, LF_FACESIZE);
}

}  // namespace

int RMUGetProfileString(const char* file, const char* section, const char* key, char* out) {
  if (!file || !*file || !section || !key || !out) return 0;
  FILE* f = platform::sys::OpenFile(file, "rb");
  if (!f) return 0;
  int found = 0;
  if (FindSection(f, section)) {
    const size_t keyLen = std::strlen(key);
    std::string line;
    while (ReadLine(f, line)) {
      // A line with the same first character as the section argument, such as [, counts as the
      // next header and ends the search.
      if (!line.empty() && line[0] == section[0]) break;
      TrimEnd(line);
      if (line.compare(0, keyLen, key) != 0) continue;
      // Rejects a longer key with the same beginning: Size skips "SizeX=3" but accepts "Size =
      // 12", from which 12 is returned.
      if (line.size() > keyLen && std::isalnum(static_cast<unsigned char>(line[keyLen]))) continue;
      size_t at = keyLen;
      while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '=')) ++at;
      corekit::CopyBounded(out, line.c_str() + at, RU_MAX_PATH);
      found = 1;
      break;
    }
  }
  std::fclose(f);
  return found;
}

int RMUSetProfileString(const char* file, const char* section, const char* key, const char* value) {
  if (!file || !*file || !section || !key || !value) return 0;
  FILE* f = std::fopen(platform::sys::NativePath(file).c_str(), "a+b");
  if (!f) return 0;
  std::rewind(f);
  bool ok = true;
  if (!FindSection(f, section)) ok = std::fprintf(f, "%s\r\n", section) >= 0;
  ok = ok && std::fprintf(f, "%s=%s\r\n", key, value) >= 0;
  // fclose stands first so that the file is closed even after a failed write, and its own result
  // counts because buffered text may be written only then.
  ok = std::fclose(f) == 0 && ok;
  return ok ? 1 : 0;
}

int RUSaveFontFile(const char* file, const LOGFONTA* font, uint32_t textColour,
                   uint32_t backgroundColour, int32_t first, int32_t second) {
  if (!file || !*file || !font) return 0;
  unsigned char record[kFontFileSize];
  PutField(record, kBuildNumber);
  PutField(record + kFieldSize, first);
  PutField(record + 2 * kFieldSize, second);
  // Colours were kept as signed 32-bit numbers: white is -1 in the file.
  PutField(record + 3 * kFieldSize, static_cast<int32_t>(backgroundColour));
  PutField(record + 4 * kFieldSize, static_cast<int32_t>(textColour));
  PackFont(*font, record + 5 * kFieldSize);
  platform::sys::ReplaceFile out;
  if (!out.Open(file, false)) return 0;
  if (std::fwrite(record, 1, sizeof record, out.File()) != sizeof record) return 0;
  return out.Commit() ? 1 : 0;
}

int RULoadFontFile(const char* file, LOGFONTA* font, uint32_t* textColour,
                   uint32_t* backgroundColour, int32_t* first, int32_t* second) {
  if (!file || !*file) return 0;
  FILE* f = platform::sys::OpenFile(file, "rb");
  if (!f) return 0;
  // Zero-filled, so fields past the end of a short file read as 0 and the missing font bytes as
  // zero.
  unsigned char record[kFontFileSize] = {};
  std::fread(record, 1, sizeof record, f);
  std::fclose(f);
  // Field 0, the build number, is written on saving but not read here.
  auto field = [&](int i) { return FieldNumber(reinterpret_cast<const char*>(record) + i * kFieldSize); };
  if (first) *first = field(1);
  if (second) *second = field(2);
  if (backgroundColour) *backgroundColour = static_cast<uint32_t>(field(3));
  if (textColour) *textColour = static_cast<uint32_t>(field(4));
  if (font) UnpackFont(record + 5 * kFieldSize, *font);
  return 1;
}
