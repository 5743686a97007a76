/*
 * Owns the setup record that the pages edit, and moves it between memory and disk. Both ways of
 * loading finish by expanding path tokens, so pages see expanded names. Saving settles the file's
 * path first, then writes, then takes over the path that the world now points to.
 */
#include "saversetup.h"

#include <cstring>

#include "common/fieldtext.h"
#include "corekit/pathtokens.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"

namespace nimbrelprefs {

using namespace platform::ui;

namespace {

constexpr size_t kEndingLength = 4;  // ".rwq", ".rss"

void WarnNotSaved() {
  MessageBox(nullptr, "Cannot save screensaver setup.\nPlease check file permissions and space.", "Screensaver setup",
             MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

SaverSetup::SaverSetup(const std::string& name) {
  common::CopyField(saverName, name);
  browsed.FNInitialise();
  browsed.FNPrepare();
  SSClearSetup(&record);
  SSSetDefaultSetup(&record);
}

void SaverSetup::LoadCurrent() {
  SSLoadCurrentSetup(saverName, &record);
  ExpandTokens();
}

void SaverSetup::LoadFile(const std::string& path) {
  SSLoadSetupFile(path.c_str(), &record);
  ExpandTokens();
}

// The reader expands the world's folder token already; this also covers the install's tokens.
void SaverSetup::ExpandTokens() {
  RSSetNormalisationVariables();
  for (auto* field : {&record.world, &record.journeyFile}) {
    char path[RU_MAX_PATH + 1];
    // The expansion works on a full-size local buffer, and the field is replaced only when the
    // call reports success.
    common::CopyField(path, *field);
    if (RUDeRelativiseFileName(record.settingsFile, path)) common::CopyField(*field, path);
  }
}

bool SaverSetup::SetOwnPath(const std::string& path) {
  // A length equal to the array size is refused too, since the terminating zero needs the last
  // place.
  if (path.size() >= sizeof record.settingsFile) return false;
  common::CopyField(record.settingsFile, path);
  return true;
}

bool SaverSetup::Save() {
  const size_t worldLength = std::strlen(record.world);
  // Without an own path, "/w/sea.rwq" gives "/w/sea.rss". A world name of four characters or fewer
  // yields no path.
  if (!record.settingsFile[0] && worldLength > kEndingLength)
    SetOwnPath(std::string(record.world, worldLength - kEndingLength) + ".rss");
  if (!SSSaveSetup(saverName, record.settingsFile, &record)) {
    WarnNotSaved();
    return false;
  }
  char saved[RU_MAX_PATH + 1];
  if (SSGetSetupFileForWorld(record.world, saved, saverName)) SetOwnPath(saved);
  return true;
}

bool SaverSetup::SaveAs(const std::string& path) {
  if (!SetOwnPath(path)) {
    WarnNotSaved();
    return false;
  }
  return Save();
}

bool SaverSetup::SaveIfRequested() {
  if (!saveRequested_) return true;
  // Cleared before saving, so a failed save is not repeated until a page asks again.
  saveRequested_ = false;
  return Save();
}

}  // namespace nimbrelprefs
