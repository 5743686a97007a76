#include "envkit/saversettings.h"

#include <strings.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "corekit/limits.h"
#include "corekit/linereader.h"
#include "corekit/pathtokens.h"
#include "corekit/registry.h"
#include "corekit/segments.h"
#include "corekit/shell.h"
#include "corekit/tagfields.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/desktopentry.h"
#include "platform/sys/paths.h"
#include "platform/sys/replacefile.h"
#include "fitcopy.h"
#include "userlinks.h"

namespace {

// 259 characters a line; a longer one goes on as the next.
constexpr corekit::LinePolicy kSetupLines{259, corekit::LongLine::Split};

using corekit::FieldType;
using corekit::TagField;

#define SS_FIELD(tag, member, text) \
  {tag, FieldType::Text, 0, sizeof(SSSetup::member), offsetof(SSSetup, member), -1, 0, text}

// File order. Defaults of the links page name the saver's own pages.
const TagField kFields[] = {
    SS_FIELD(nullptr, settingsFile, ""),
    SS_FIELD("[PRE]", previewKind, "STATIC"),
    SS_FIELD("[TIT]", title, "Nimbrel Screensaver setup"),
    SS_FIELD("[IPA]", showWelcome, "YES"),
    SS_FIELD("[WAA]", showGeneral, "YES"),
    SS_FIELD("[WEL]", welcomeText,
             "For a new setup: (1) Select a world, (2) Select a journey through the world, and (3) Save setup "
             "to file."),
    SS_FIELD("[WXT]", welcomeHint,
             "To change a setup: open its file, make your changes and save it again."),
    SS_FIELD("[LIC]", welcomePageText, ""),
    SS_FIELD("[WOR]", world, ""),
    SS_FIELD("[TYP]", journeyType, "PREDEFINED"),
    SS_FIELD("[JNA]", journeyName, "Camera moves, view changes"),
    SS_FIELD("[JFN]", journeyFile, ""),  // in the worlds folder: set by SSSetDefaultSetup
    SS_FIELD("[URL]", address, ""),
    SS_FIELD("[WAB]", aboutText, ""),
    SS_FIELD("[WPA]", showWorld, "YES"),
    SS_FIELD("[WTX]", worldText, "Select the 3d world you want your screensaver to journey through"),
    SS_FIELD("[WJR]", showJourney, "YES"),
    SS_FIELD("[JTX]", journeyText, "Select a journey through the world."),
    SS_FIELD("[JOC]", stepInterval, "100"),
    SS_FIELD("[JRP]", journeyRepeat, "-1"),
    SS_FIELD("[GPA]", showGraphics, "YES"),
    SS_FIELD("[GTX]", graphicsText, "These settings help you trade off graphics quality against speed."),
    SS_FIELD("[GRS]", renderSize, "800x600"),
    SS_FIELD("[DMO]", displayMode, "Current display"),
    SS_FIELD("[GTS]", textureResolution, "auto"),
    SS_FIELD("[GSS]", skyResolution, "512"),
    SS_FIELD("[GFX]", renderDriver, "OpenGL"),
    SS_FIELD("[GAC]", hardware, "NO"),
    SS_FIELD("[GAX]", graphicsExtra, ""),
    SS_FIELD("[OPA]", showOptions, "YES"),
    SS_FIELD("[OPX]", optionsText, ""),
    SS_FIELD("[OSM]", soundOff, "YES"),
    SS_FIELD("[TTA]", showThingsToTry, "YES"),
    SS_FIELD("[TBL]", firstLink, "https://talvo3d.org/nimbrel"),
    SS_FIELD("[EPA]", showExport, "YES"),
    SS_FIELD("[WWW]", showLinks, "YES"),
    SS_FIELD("[WBR]", firstLinkLabel, "Nimbrel screensaver home page"),
    SS_FIELD("[XWS]", secondLinkLabel, "get more 3D worlds..."),
    SS_FIELD("[XWU]", secondLink, "https://talvo3d.org/worlds"),
};

#undef SS_FIELD

const corekit::TagIndex& Index() {
  static const corekit::TagIndex index(kFields, std::size(kFields));
  return index;
}

char* FieldText(SSSetup* setup, const TagField& field) { return reinterpret_cast<char*>(setup) + field.offset; }
const char* FieldText(const SSSetup* setup, const TagField& field) {
  return reinterpret_cast<const char*>(setup) + field.offset;
}

// Links of a settings file are opened with the desktop's default application when clicked: only
// web and mail addresses may be, never a program or document named by a file from elsewhere.
bool IsLinkAddress(const char* text) {
  return strncasecmp(text, "http://", 7) == 0 || strncasecmp(text, "https://", 8) == 0 ||
         strncasecmp(text, "mailto:", 7) == 0;
}

bool IsLinkField(const TagField& field) {
  return field.offset == offsetof(SSSetup, firstLink) || field.offset == offsetof(SSSetup, secondLink);
}

bool IsPathField(const TagField& field) {
  return field.offset == offsetof(SSSetup, world) || field.offset == offsetof(SSSetup, journeyFile);
}

int Put(char* out, const std::string& text) { return envkit::PutWhole(out, text); }

// The world's name with its last four characters (".rwq") replaced; "" for four or fewer.
std::string BesideWorld(const char* world, const char* ending) {
  size_t len = world ? std::strlen(world) : 0;
  if (len <= 4) return {};
  return std::string(world, len - 4) + ending;
}

std::string SaverKey(const char* saverName) {
  return std::string("Software\\") + saverName + "\\Screensaver\\Settings";
}

// An empty saver name is the default one, also in the caller's buffer.
const char* SaverName(char* saverName) {
  if (!saverName) return SS_DEFAULT_SAVER;
  if (!saverName[0]) std::memcpy(saverName, SS_DEFAULT_SAVER, sizeof SS_DEFAULT_SAVER);
  return saverName;
}

// A world whose folder the user cannot write (the default world of an install, a world on a disc)
// keeps its settings in the user's saver folder, and the pointer to them in the user's settings
// under the saver's key, one value per world.
std::string UserSetupKey(const char* saverName) {
  return std::string("Software\\") + saverName + "\\Screensaver\\Setups";
}

bool ReadUserPointer(const char* saverName, const char* world, char* settingsFile) {
  return RUGetRegText(HKEY_CURRENT_USER, UserSetupKey(saverName).c_str(), world, settingsFile) && settingsFile[0];
}

// Forgotten by an empty value: a pointer beside the world counts again.
bool WriteUserPointer(const char* saverName, const char* world, const char* settingsFile) {
  return RUSetRegText(HKEY_CURRENT_USER, UserSetupKey(saverName).c_str(), world, settingsFile);
}

std::string FolderOf(const char* path) {
  const std::filesystem::path folder = std::filesystem::path(platform::sys::NativePath(path)).parent_path();
  return folder.empty() ? std::string(".") : folder.string();
}

bool CanWriteIn(const std::string& folder) { return access(folder.c_str(), W_OK) == 0; }

// The user's own settings file for a world: its name with the settings ending in the saver folder.
std::string UserSetupFile(const char* world) {
  char folder[RU_MAX_PATH + 1];
  const std::string name = std::filesystem::path(platform::sys::NativePath(world)).stem().string();
  if (name.empty() || !RUGetScreenSaverDirectory(folder)) return {};
  return std::string(folder) + "/" + name + ".rss";
}

bool ReadUseWorld(const char* saverName, char* world) {
  return RUGetRegText(HKEY_CURRENT_USER, SaverKey(saverName).c_str(), "UseWorld", world) && world[0];
}

bool WriteText(const char* path, const std::string& text) {
  platform::sys::ReplaceFile file;
  if (!file.Open(path, false)) return false;
  if (std::fwrite(text.data(), 1, text.size(), file.File()) != text.size()) return false;
  return file.Commit();
}

// The saver program as the installation ships it.
bool SaverProgram(char* path) {
  char bin[RU_MAX_PATH + 1];
  return RSGetBinDir(bin) && Put(path, std::string(bin) + "/" SS_SAVER_FILE);
}

// The settings program's menu entry, so that the user can reach the saver's settings from the menu
// (the desktop's saver daemon cannot start a saver's own settings program).
constexpr const char* kSetupProgram = "nimbrelprefs";

std::string SetupEntry() { return envkit::UserApplications() + "/" + envkit::kSaverSetupEntry; }

bool WriteSetupEntry() {
  return envkit::WriteProgramEntry(SetupEntry(), "Nimbrel Screensaver setup",
                                   "Choose the world, journey, graphics and speed of the Nimbrel screen saver",
                                   kSetupProgram, "Settings;DesktopSettings;");
}

}  // namespace

int SSClearSetup(SSSetup* setup) {
  if (!setup) return 0;
  std::memset(setup, 0, sizeof *setup);
  return 1;
}

int SSSetDefaultSetup(SSSetup* setup) {
  if (!setup) return 0;
  for (const TagField& field : kFields)
    if (field.text[0]) RUSafeStrncpy(FieldText(setup, field), field.text, field.width - 1);
  char worlds[RU_MAX_PATH + 1];
  if (RSGetWorldDir(worlds)) {
    std::string journey = std::string(worlds) + "/InputRecording1.rkp";
    RUSafeStrncpy(setup->journeyFile, journey.c_str(), sizeof setup->journeyFile - 1);
  }
  return 1;
}

int SSLoadSetupFile(const char* path, SSSetup* setup) {
  if (!SSClearSetup(setup)) return 0;
  SSSetDefaultSetup(setup);
  RUSafeStrncpy(setup->settingsFile, path ? path : "", sizeof setup->settingsFile - 1);
  SSReadSetupFile(setup, path);
  return 1;
}

int SSReadSetupFile(SSSetup* setup, const char* path) {
  if (!setup || !path || !*path) return 0;
  FILE* in = platform::sys::OpenFile(path, "rb");
  if (!in) return 0;
  std::string line;
  while (corekit::ReadTextLine(in, line, kSetupLines)) {
    if (std::strlen(line.c_str()) < 5) continue;
    const TagField* field = Index().Find(line.c_str());
    char value[RU_MAX_PATH + 1];
    if (!field || !RUExtractField(field->tag, line.c_str(), value, RU_MAX_PATH)) continue;
    if (IsLinkField(*field) && value[0] && !IsLinkAddress(value)) continue;
    if (IsPathField(*field)) SSExpandWorldFolder(value, setup->settingsFile);
    RUSafeStrncpy(FieldText(setup, *field), value, field->width - 1);
  }
  std::fclose(in);
  return 1;
}

int SSWriteSetupFile(const SSSetup* setup, const char* path) {
  if (!setup || !path || !*path) return 0;
  std::string text;
  char segment[corekit::kMaxFieldSegment + 1];
  for (const TagField& field : kFields) {
    if (!field.tag || !FieldText(setup, field)[0]) continue;
    text.append(segment, static_cast<size_t>(corekit::MakeFieldSegment(field, setup, segment)));
    text += "\r\n";
  }
  return WriteText(path, text) ? 1 : 0;
}

int SSExpandWorldFolder(char* path, const char* reference) {
  if (!path) return 0;
  const size_t tokenLen = std::strlen(RU_TOKEN_WORLDDIR);
  if (std::strncmp(path, RU_TOKEN_WORLDDIR, tokenLen) != 0) return 1;
  size_t len = reference ? std::strlen(reference) : 0;
  size_t end = len;
  while (end > 1 && !platform::sys::IsSeparator(reference[end - 1])) --end;
  if (end <= 1) return 0;  // the separator must stand after the first character
  std::string expanded = std::string(reference, end) + (path + tokenLen);
  return Put(path, expanded);
}

int SSGetSetupWorld(char* saverName, char* world) {
  if (!world) return 0;
  const char* name = SaverName(saverName);
  char found[RU_MAX_PATH + 1];
  if (ReadUseWorld(name, found) || ReadUseWorld(SS_DEFAULT_SAVER, found) || (RSGetUserDesktop(found) && found[0]) ||
      RSGetDefaultWorld(found))
    return Put(world, found);
  return 0;
}

int SSGetSetupFileForWorld(const char* world, char* settingsFile, const char* saverName) {
  std::string pointer = BesideWorld(world, ".nss");
  if (pointer.empty() || !settingsFile) return 0;
  char own[RU_MAX_PATH + 1];
  if (ReadUserPointer(saverName && *saverName ? saverName : SS_DEFAULT_SAVER, world, own))
    return Put(settingsFile, own);
  if (FILE* in = platform::sys::OpenFile(pointer, "rb")) {
    // Up to 259 characters are read; the expanded name may grow to a whole path.
    std::string first;
    bool read = corekit::ReadTextLine(in, first, kSetupLines);
    std::fclose(in);
    if (read) {
      char line[RU_MAX_PATH + 1];
      RUSafeStrncpy(line, first.c_str(), RU_MAX_PATH);
      SSExpandWorldFolder(line, world);
      return Put(settingsFile, line);
    }
  }
  return Put(settingsFile, BesideWorld(world, ".rss"));
}

int SSLoadCurrentSetup(char* saverName, SSSetup* setup) {
  if (!SSClearSetup(setup)) return 0;
  SSSetDefaultSetup(setup);
  char world[RU_MAX_PATH + 1];
  if (!SSGetSetupWorld(saverName, world)) return 0;
  int result = 0;
  if (SSGetSetupFileForWorld(world, setup->settingsFile, SaverName(saverName)))
    result = SSReadSetupFile(setup, setup->settingsFile);
  if (!setup->world[0]) RUSafeStrncpy(setup->world, world, sizeof setup->world - 1);
  return result;
}

int SSSaveSetup(char* saverName, const char* path, const SSSetup* setup) {
  if (!setup || !path || !*path) return 0;
  std::string pointer = BesideWorld(setup->world, ".nss");
  if (pointer.empty()) return 0;
  const char* name = SaverName(saverName);
  // The pointer moves to the new file only once that file is whole.
  if (CanWriteIn(FolderOf(setup->world))) {
    if (!SSWriteSetupFile(setup, path) || !WriteText(pointer.c_str(), path)) return 0;
    char own[RU_MAX_PATH + 1];
    if (ReadUserPointer(name, setup->world, own) && !WriteUserPointer(name, setup->world, "")) return 0;
  } else {
    // A file named in a folder the user cannot write either (the world's own) moves to the user's.
    std::string target = CanWriteIn(FolderOf(path)) ? std::string(path) : UserSetupFile(setup->world);
    if (target.empty() || !SSWriteSetupFile(setup, target.c_str()) ||
        !WriteUserPointer(name, setup->world, target.c_str()))
      return 0;
  }
  return SSSetSetupWorld(setup->world, saverName);
}

int SSSetSetupWorld(const char* world, char* saverName) {
  if (!world) return 0;
  return RUSetRegText(HKEY_CURRENT_USER, SaverKey(SaverName(saverName)).c_str(), "UseWorld", world);
}

int RSSetDefaultScreensaver() {
  char world[RU_MAX_PATH + 1];
  if (!RSGetDefaultWorld(world)) return 0;
  char saverName[] = SS_DEFAULT_SAVER;
  return SSSetSetupWorld(world, saverName);
}

int RSIsScreensaverInstalled() {
  char saver[RU_MAX_PATH + 1];
  return SaverProgram(saver) ? RUIsScreenSaver(saver) : 0;
}

int RSInstallScreensaver() {
  char saver[RU_MAX_PATH + 1];
  if (!SaverProgram(saver) || !RUSetScreenSaver(saver)) return 0;
  RSAddToXScreensaver();
  WriteSetupEntry();
  return 1;
}

int RSUnInstallScreensaver() {
  unlink(SetupEntry().c_str());
  char saver[RU_MAX_PATH + 1];
  if (!SaverProgram(saver)) return 0;
  RSRemoveFromXScreensaver();
  return RUDeleteScreenSaver(saver);
}
