#include "formsmith.h"

#include "common/handback.h"
#include "common/menubase.h"
#include "corekit/filelists.h"
#include "recordkit/itemprop.h"
#include "wizard.h"

namespace formsmith {

int Run(const std::vector<std::string>& args) {
  common::HandBack request("Shape Wizard");
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;

  CRFileNameList temporary;
  if (!temporary.FNInitialise() || !temporary.FNPrepare()) return 0;  // the request answers cancelled
  Process& process = Forms();
  process.temporary = &temporary;

  CItemProp record;
  record.IPInitialise();
  // Told the user and answered cancelled when the file holds no item; the file stays as it was.
  if (request.AsksForNew() || request.Read(record)) {
    if (record.menuBase == 1) common::SetMenuBaseFromProgram();
    CSWizard sheet;
    sheet.SWClear();
    if (SWRunWizard(&sheet, &record))
      request.Finish(record);  // a file that cannot be written: told the user, answered cancelled
    else
      request.Cancel();
  }
  process = Process{};
  temporary.FNDeleteAllListedFiles();
  return 0;
}

}  // namespace formsmith
