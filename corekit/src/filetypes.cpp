#include "corekit/filetypes.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "platform/sys/paths.h"
#include "textcopy.h"

namespace {

struct EndingCode {
  const char* ending;
  int code;
};

// Tested top to bottom: an ending that ends another ("_rsi.dll", ".dll") comes first.
constexpr EndingCode kTypes[] = {
    {".ico", RFT_ICON},       {".bmp", RFT_BITMAP},        {".anb", RFT_TEXTURELIST},
    {".ppm", RFT_PIXMAP},     {"_rsi.dll", RFT_STREAM},    {"_rpc.dll", RFT_CONVERTER},
    {".dll", RFT_DLL},        {".scr", RFT_SCREENSAVER},   {".exe", RFT_PROGRAM},
    {".lnk", RFT_SHORTCUT},   {".rwq", RFT_WORLD},         {".rsf", RFT_SHAPE},
    {".3ds", RFT_3DS},        {".rav", RFT_RAV},           {".rvc", RFT_STATEMENTS},
    {".wav", RFT_SOUND},      {".rsl", RFT_SOUNDLIST},     {".cpl", RFT_CONTROLPANEL},
    {".riq", RFT_ITEM},       {".rft", RFT_FILETYPES},     {".rss", RFT_SAVERSETTINGS},
    {".nss", RFT_SAVERPOINTER}, {".txt", RFT_TEXT},        {".rkp", RFT_RECORDING},
    {".rdr", RFT_INSTALLLIST}, {".rmu", RFT_CDPROJECT},    {".rud", RFT_UNDO},
    {".ftt", RFT_FTT},        {".avi", RFT_FILM},          {".mp3", RFT_MP3},
};

constexpr const char* kSkyEndings[] = {"_fw.bmp", "_rh.bmp", "_bk.bmp", "_lf.bmp",
                                       "_up.bmp", "_dn.bmp", "_fw.anb", "_rh.anb",
                                       "_bk.anb", "_lf.anb", "_up.anb", "_dn.anb"};
constexpr const char* kSkyFaces[] = {"_FW", "_RH", "_BK", "_LF", "_UP", "_DN"};

bool EndsWith(const char* name, size_t nameLen, const char* ending, size_t endLen) {
  if (endLen > nameLen) return false;
  for (size_t i = 0; i < endLen; ++i)
    if (corekit::Upper(name[nameLen - 1 - i]) != corekit::Upper(ending[endLen - 1 - i])) return false;
  return true;
}

}  // namespace

int RUGetFileType(const char* name) {
  for (const EndingCode& t : kTypes) {
    if (RUFileHasEnding(name, t.ending)) {
      if (t.code == RFT_ICON && RUIsBitmap(name)) return RFT_BITMAP;
      return t.code;
    }
  }
  return RFT_OTHER;
}

int RUFileHasEnding(const char* name, const char* ending) {
  return EndsWith(name, std::strlen(name), ending, std::strlen(ending)) ? 1 : 0;
}

int RUMatchAnyEnding(const char* name, const char* endings) {
  if (!endings[0]) return 1;
  size_t nameLen = std::strlen(name);
  const char* p = endings;
  while (true) {
    const char* comma = std::strchr(p, ',');
    size_t len = comma ? static_cast<size_t>(comma - p) : std::strlen(p);
    if (len > 0 && EndsWith(name, nameLen, p, len)) return 1;
    if (!comma) return 0;
    p = comma + 1;
  }
}

int RUFileHasSkyEnding(const char* name) {
  for (const char* e : kSkyEndings)
    if (RUFileHasEnding(name, e)) return 1;
  return 0;
}

int RUGetSkyBoxStem(const char* faceName, char* out) {
  size_t len = std::strlen(faceName);
  if (len < 7) {
    out[0] = '\0';
    return 0;
  }
  corekit::CopySpan(out, faceName, len - 7, RU_MAX_PATH);
  return 1;
}

int RUMkLocalSkyTextureName(const char* stem, int face, int width, int height, char* out) {
  std::string name = stem;
  bool known = face >= 0 && face <= 5;
  if (known) name += kSkyFaces[face];
  if (!(width == -1 && height == -1)) name += std::to_string(width) + "x" + std::to_string(height);
  corekit::CopyBounded(out, name.c_str(), RU_MAX_PATH);
  return known ? 1 : 0;
}

int RUGetPositionOfEnding(const char* name, int* position) {
  const char* dot = std::strrchr(name, '.');
  if (!name[0] || !dot) return 0;
  *position = static_cast<int>(dot - name);
  return 1;
}

int RUIsBitmap(const char* fileName) {
  FILE* f = platform::sys::OpenFile(fileName ? fileName : "", "rb");
  if (!f) return 0;
  unsigned char head[8];
  size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  return (n == sizeof head && head[0] == 'B' && head[1] == 'M') ? 1 : 0;
}

int RUIsFileDirectory(const char* path) {
  char copy[RU_MAX_PATH + 1];
  corekit::CopyBounded(copy, path ? path : "", RU_MAX_PATH);
  if (!copy[0] || RUIsAllSpaces(copy)) return 0;
  size_t len = std::strlen(copy);
  if (len > 1 && platform::sys::IsSeparator(copy[len - 1])) copy[len - 1] = '\0';
  struct stat st;
  if (stat(platform::sys::NativePath(copy).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? 1 : 0;
}

int RUIsADriveName(const char* text) {
  char c = text[0];
  bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  return (letter && text[1] == ':' && text[2] == '\0') ? 1 : 0;
}

int RUTouch(const char* fileName) {
  FILE* f = platform::sys::OpenFile(fileName ? fileName : "", "ab");
  if (!f) return 0;
  std::fclose(f);
  return 1;
}
