#include "realmsmith.h"

#include "common/handback.h"
#include "common/menubase.h"
#include "corekit/filelists.h"
#include "recordkit/worldprop.h"
#include "wizard.h"

namespace realmsmith {

int Run(const std::vector<std::string>& args) {
  common::HandBack request("World Wizard");
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;

  CRFileNameList temporary;
  if (!temporary.FNInitialise() || !temporary.FNPrepare()) return 0;  // the request answers cancelled
  Process& process = Realm();
  process.temporary = &temporary;

  CWorldProp record;
  if (!record.WPInitialise()) {
    request.Cancel();
    process = Process{};
    return 0;
  }
  int mode = kNewWorld;
  if (!request.AsksForNew()) {
    if (!request.Read(record)) {  // told the user; answered cancelled; the file stays as it was
      process = Process{};
      return 0;
    }
    mode = kExistingWorld;
  }
  if (record.menuBase == 1) common::SetMenuBaseFromProgram();

  CWWizard sheet;
  // A request file that cannot be written is told and keeps the wizard open on its last page.
  sheet.handBack = [&request](CWorldProp& world) { return request.Write(world); };
  if (WWRunWizard(&sheet, &record, mode))
    request.FinishWritten();
  else
    request.Cancel();

  process = Process{};
  temporary.FNDeleteAllListedFiles();
  return 0;
}

}  // namespace realmsmith
