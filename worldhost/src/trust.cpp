// Trusted worlds: the shipped ones and those the user confirmed, by path and content.
#include "worldhost/trust.h"

#include <filesystem>
#include <string>

#include "contenthash.h"
#include "corekit/registry.h"
#include "corekit/statementrow.h"
#include "corekit/statementtable.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "report.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "worldhost/sector.h"
#include "worldhost/world.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTrustKey = RU_REG_USER_KEY "\\TrustedWorlds";
constexpr int kAskText = 10010;  // the host's string for the question, if it has one
constexpr const char* kQuestion =
    "This world contains statements that can start programs, open or print files, load other "
    "worlds or end TALVO on their own.\n\nDo you trust this world?";

std::string Canonical(const char* path) {
  std::error_code error;
  const fs::path p = fs::weakly_canonical(fs::path(path), error);
  return error ? std::string(path) : p.string();
}

bool IsShipped(const std::string& world) {
  char folder[RU_MAX_PATH + 1] = "";
  if (!RSGetWorldDir(folder)) return false;
  std::string root = Canonical(folder);
  while (!root.empty() && (root.back() == '/' || root.back() == '\\')) root.pop_back();
  return !root.empty() && world.size() > root.size() + 1 && world.compare(0, root.size(), root) == 0 &&
         world[root.size()] == '/';
}

// Whether a statement table holds a row that launches or loads.
bool Launches(CRDecide* table) {
  if (!table) return false;
  CRActionRow* row = nullptr;
  for (int more = table->DESelectFirstActionRow(&row); more && row; more = table->DESelectNextActionRow(&row)) {
    int action = AR_ACTION_UNSET;
    if (row->ARGetAction(&action) && (action == AR_RUN || action == AR_LOAD)) return true;
  }
  return false;
}

bool WorldLaunches(CRWorld* world) {
  if (!world) return false;
  if (world->userStatementFile[0]) return true;
  for (CRSector* room = world->WOFirstRoom(); room; room = room->next)
    for (CRItem* item = room->items; item; item = item->next)
      if (Launches(item->statements.get())) return true;
  return false;
}

}  // namespace

int RAPGetStoredWorldTrust(const char* worldFile, int* trusted) {
  if (!worldFile || !*worldFile) return 0;
  const std::string hash = WHFileSha256(worldFile);
  if (hash.empty()) return 0;
  char stored[RU_MAX_PATH + 1] = "";
  if (!RUGetRegText(HKEY_CURRENT_USER, kTrustKey, Canonical(worldFile).c_str(), stored)) return 0;
  const std::string value = stored;
  if (value.size() != hash.size() + 2 || value.compare(2, std::string::npos, hash) != 0) return 0;
  if (trusted) *trusted = value[0] == '1' ? 1 : 0;
  return 1;
}

int RAPStoreWorldTrust(const char* worldFile, int trusted) {
  if (!worldFile || !*worldFile) return 0;
  const std::string hash = WHFileSha256(worldFile);
  if (hash.empty()) return 0;
  const std::string value = std::string(trusted ? "1 " : "0 ") + hash;
  return RUSetRegText(HKEY_CURRENT_USER, kTrustKey, Canonical(worldFile).c_str(), value.c_str()) ? 1 : 0;
}

int RAPIsWorldTrusted(const char* worldFile) {
  if (!worldFile || !*worldFile || !fs::is_regular_file(worldFile)) return 0;
  if (IsShipped(Canonical(worldFile))) return 1;
  int trusted = 0;
  return RAPGetStoredWorldTrust(worldFile, &trusted) && trusted ? 1 : 0;
}

int RAPDecideWorldTrust(const char* worldFile, int mayAsk) {
  CRWorld* world = WHState().world;
  int trusted = RAPIsWorldTrusted(worldFile);
  // A screen saver never asks: nobody is there to answer.
  if (WHState().screensaverMode) mayAsk = 0;
  if (!trusted && mayAsk && WorldLaunches(world) && !RAPGetStoredWorldTrust(worldFile, nullptr)) {
    std::string question = WHLoadString(kAskText);
    if (question.empty()) question = kQuestion;
    const std::string text = question + "\n\n" + (worldFile ? worldFile : "");
    trusted = WHMessageBox(text, RH_BUTTONS_YESNO | RH_ICON_WARNING) == RH_ANSWER_YES ? 1 : 0;
    RAPStoreWorldTrust(worldFile, trusted);
  }
  CRItem* user = WHState().user;
  if (!trusted && world && world->userStatementFile[0] && user) user->statements.reset();
  WHState().worldTrusted = trusted;
  return trusted;
}

int RAPIsRunningWorldTrusted() { return WHState().worldTrusted; }
