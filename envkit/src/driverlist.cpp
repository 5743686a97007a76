#include "envkit/driverlist.h"

#include <cstdio>
#include <cstring>

#include "corekit/limits.h"
#include "corekit/registry.h"
#include "corekit/texthelp.h"

namespace {

int g_current = -1;  // the entry the iteration stands on

const struct {
  const char* title;
  const char* file;
} kStockEntries[] = {{"OpenGL", "gldriver.dll"}, {"DirectX", "d3ddriver.dll"}};

void EntryKey(int n, char* key) {
  char base[RU_MAX_PATH + 1];
  const char* list = RMUGetMenuBase(base) ? RS_RGX_MENU_KEY : RS_RGX_KEY;
  std::snprintf(key, RU_MAX_PATH + 1, "%s_%d", list, n);
}

// Keeps only what follows the last separator, so that a stored value cannot lead the loader out
// of the bin folder ("." and ".." name no file).
void BareFileName(char* file) {
  const char* name = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) name = "";
  std::memmove(file, name, std::strlen(name) + 1);
}

// Reads entry n; a title without its file is not handed out.
int ReadEntry(int n, char* title, char* file) {
  if (!title || !file) return 0;
  char key[RU_MAX_PATH + 1];
  EntryKey(n, key);
  if (!RUGetRegText(HKEY_LOCAL_MACHINE, key, "LibTitle", title)) return 0;
  if (!RUGetRegText(HKEY_LOCAL_MACHINE, key, "LibFile", file)) {
    title[0] = '\0';
    return 0;
  }
  BareFileName(file);
  return 1;
}

int WriteEntry(int n, const char* title, const char* file) {
  char key[RU_MAX_PATH + 1];
  EntryKey(n, key);
  int fileWritten = RUSetRegText(HKEY_LOCAL_MACHINE, key, "LibFile", file);
  int titleWritten = RUSetRegText(HKEY_LOCAL_MACHINE, key, "LibTitle", title);
  return fileWritten && titleWritten ? 1 : 0;
}

}  // namespace

int RSGetFirstRGXEntry(char* title, char* file) {
  if (!ReadEntry(0, title, file)) {
    g_current = -1;
    return 0;
  }
  g_current = 0;
  return 1;
}

int RSGetNextRGXEntry(char* title, char* file) {
  if (g_current < 0 || !ReadEntry(g_current + 1, title, file)) return 0;
  ++g_current;
  return 1;
}

int RSNullifyCurrentRGXEntry() {
  if (g_current < 0) return 0;
  return WriteEntry(g_current, "", "");
}

int RSAddRGXEntry(const char* title, const char* file) {
  if (!title || !file) return 0;
  char t[RU_MAX_PATH + 1];
  char f[RU_MAX_PATH + 1];
  int next = 0;
  if (RSGetFirstRGXEntry(t, f)) {
    while (RSGetNextRGXEntry(t, f)) {
    }
    next = g_current + 1;
  }
  g_current = next;
  return WriteEntry(next, title, file);
}

namespace {

// The first stored entry of exactly that title.
int FindStored(const char* title, char* file) {
  char t[RU_MAX_PATH + 1];
  char f[RU_MAX_PATH + 1];
  for (int found = RSGetFirstRGXEntry(t, f); found; found = RSGetNextRGXEntry(t, f)) {
    if (std::strcmp(t, title) == 0) {
      RUSafeStrncpy(file, f, RU_MAX_PATH);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int RSFindRGXEntry(const char* title, char* file) {
  if (!title || !file) return 0;
  if (FindStored(title, file)) return 1;
  // Without the machine-wide settings, the install's own entries, as installdefaults stores them.
  if (RUIsMachineSettingsReadable()) return 0;
  for (const auto& entry : kStockEntries) {
    if (std::strcmp(entry.title, title) != 0) continue;
    RUSafeStrncpy(file, entry.file, RU_MAX_PATH);
    return 1;
  }
  return 0;
}

int RSSetStockRGXEntries() {
  int result = 1;
  char file[RU_MAX_PATH + 1];
  for (const auto& entry : kStockEntries)
    if (!FindStored(entry.title, file) && !RSAddRGXEntry(entry.title, entry.file)) result = 0;
  return result;
}
