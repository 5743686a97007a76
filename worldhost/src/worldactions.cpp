// CRWorld: what item statements ask of the world beyond their own item — opening files, launching
// and printing items, markers and run-time edits. The executor lets only a trusted world get here
// for opening, launching and printing (worldhost/trust.h).
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/process.h"
#include "report.h"
#include "worldhost/hosttable.h"
#include "worldhost/item.h"
#include "worldhost/world.h"

namespace {

constexpr unsigned int kMessageNone = 5;
constexpr unsigned int kNotFound = 106;
constexpr unsigned int kNoApplication = 107;
constexpr unsigned int kCannotStart = 80;

int Start(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<const char*> argv;
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  argv.push_back(nullptr);
  const RHHostTable& host = RHGetHostTable();
  if (host.startProgram(host.context, argv.data(), folder.empty() ? nullptr : folder.c_str())) return 1;
  WHReport(kCannotStart, 2);
  return 0;
}

}  // namespace

int CRWorld::WORunFile(const char* file) {
  WHSetInfoType(2);
  WHSetInfoMessage(kMessageNone);
  if (!file || !*file || !std::filesystem::exists(file)) {
    WHReport(kNotFound, 2);
    return 0;
  }
  char temp[RU_MAX_PATH + 1] = "";
  const std::string folder = RSGetTempDir(temp) ? temp : "";
  // A program runs itself; anything else opens with the desktop's default application.
  if (std::filesystem::is_regular_file(file) && access(file, X_OK) == 0) return Start({file}, folder);
  const std::string opener = platform::sys::FindProgram("xdg-open");
  if (opener.empty()) {
    WHReport(kNoApplication, 2);
    return 0;
  }
  return Start({opener, file}, folder);
}

int CRWorld::WOPrintItem(CRItem* item) {
  if (!item) return 0;
  WHSetInfoType(2);
  WHSetInfoMessage(kMessageNone);
  const std::string printer = platform::sys::FindProgram("lp");
  if (printer.empty()) {
    WHReport(WH_MSG_NO_PRINTER, 2);
    return 0;
  }
  return Start({printer, "--", item->target}, item->workingFolder);
}

int CRWorld::WOPrintSelected() { return m_selectedItem ? WOPrintItem(m_selectedItem) : 0; }

// Launching items and run-time edits are not part of this build yet: they answer 0 and
// the command is dropped.
int CRWorld::WOLaunchItem(CRItem*) { return 0; }
int CRWorld::WOLaunchSelected() { return m_selectedItem ? WOLaunchItem(m_selectedItem) : 0; }
int CRWorld::WORunTimeEdit(unsigned, CRSector*, CRItem*) { return 0; }
