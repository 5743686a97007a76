/*
 * Runs the world's integrity check on request, appends its findings to a log in the temp folder
 * and shows the user a one-line summary. The answer is 1 when the check passed and 2 in each other
 * case, including no world or no log.
 */
#include "worldhost/integrity.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "corekit/datetime.h"
#include "corekit/limits.h"
#include "engine.h"
#include "envkit/installdirs.h"
#include "platform/sys/replacefile.h"
#include "report.h"
#include "worldhost/hosttable.h"
#include "worldhost/world.h"

namespace {

constexpr const char* kLogName = envkit::kIntegrityLog;

}  // namespace

int RAPCheckIntegrity() {
  CRWorld* world = WHState().world;
  if (!world) {
    WHMessageBox("", RH_BUTTONS_OK);
    return 2;
  }
  char temp[RU_MAX_PATH + 1] = "";
  FILE* log = nullptr;
  // The install's temp folder may be shared: the log is never written through a link.
  if (RSGetTempDir(temp)) log = platform::sys::OpenForAppending((std::filesystem::path(temp) / kLogName).string());
  // This text stands when the temp folder or the log cannot be had, as no check runs then.
  char summary[RU_MAX_PATH + 1] = "ERROR: Cannot open log file: DeskCheck.txt.";
  int result = 2;
  if (log) {
    char stamp[RU_MAX_PATH + 1] = "";
    RUGetTimeStamp(stamp);
    std::fprintf(log, "\nDESKTOP INTEGRITY CHECK\n%s  [stops on first error]\n", stamp);
    // Set before the check, which gets the same buffer and can put its error there.
    std::snprintf(summary, sizeof summary, "%s", "All Rooms and icons checked OK.");
    const int passed = world->WOCheckIntegrity(summary, log);
    std::fputs(passed ? "INTEGRITY CHECK completed OK.\n" : "INTEGRITY CHECK detected an ERROR.\n",
               log);
    result = passed ? 1 : 2;
    std::fclose(log);
  }
  WHMessageBox(summary, RH_BUTTONS_OK);
  return result;
}
