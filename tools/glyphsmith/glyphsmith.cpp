/*
 * Carries one icon request from its arguments to its answer: it reads or initialises a record,
 * loads the icon types, runs the wizard on them, and then hands the record back or cancels. The
 * rest of the program reaches the locals of Run through pointers in Glyph(), so these are set
 * before the wizard starts and reset before the locals go out of scope.
 */
#include "glyphsmith.h"

#include "common/handback.h"
#include "common/menubase.h"
#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "envkit/filetypelist.h"
#include "envkit/installdirs.h"
#include "recordkit/itemprop.h"
#include "wizard.h"

namespace glyphsmith {

int Run(const std::vector<std::string>& args) {
  common::HandBack request("Icon Wizard");
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;

  CRFileNameList temporary;
  if (!temporary.FNInitialise() || !temporary.FNPrepare()) return 0;  // the request answers cancelled
  Process& process = Glyph();
  process.temporary = &temporary;

  CItemProp record;
  record.IPInitialise();
  int openMode = kNewItem;
  if (!request.AsksForNew()) {
    if (!request.Read(record)) {  // told the user; answered cancelled; the file stays as it was
      temporary.FNDeleteAllListedFiles();
      process = Process{};
      return 0;
    }
    openMode = kExistingItem;
  }

  CIWizard sheet;
  process.sheet = &sheet;
  if (record.menuBase == 1) common::SetMenuBaseFromProgram();

  CRFileTypeList types;
  types.FLInitialise();
  char listFile[RU_MAX_PATH + 1] = "";
  if (record.iconTypeFile[0])
    std::snprintf(listFile, sizeof listFile, "%s", record.iconTypeFile);
  else
    RSGetFileTypeFile(listFile);
  types.FLLoadFileTypeList(listFile);
  process.types = &types;

  if (IWRunWizard(&sheet, &record, openMode))
    request.Finish(record);  // a file that cannot be written: told the user, answered cancelled
  else
    request.Cancel();

  process = Process{};
  // Done after Finish or Cancel, so that the listed files still exist while the answer is being
  // written.
  temporary.FNDeleteAllListedFiles();
  return 0;
}

}  // namespace glyphsmith
