#include "spacesmith.h"

#include "common/handback.h"
#include "common/menubase.h"
#include "corekit/filelists.h"
#include "corekit/limits.h"
#include "envkit/installdirs.h"
#include "recordkit/roomprop.h"
#include "wizard.h"

namespace spacesmith {

int Run(const std::vector<std::string>& args) {
  common::HandBack request("Room Wizard");
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;

  CRFileNameList temporary;
  if (!temporary.FNInitialise() || !temporary.FNPrepare()) return 0;  // the request answers cancelled
  Process& process = Room();
  process.temporary = &temporary;
  auto end = [&] {
    process = Process{};
    temporary.FNDeleteAllListedFiles();
    return 0;
  };

  CRoomProp record;
  record.RPInitialise();
  // A missing or empty request file is a new room; one that holds no room is refused (told the
  // user, answered cancelled, the file left as it was).
  int mode = kNewRecord;
  if (!request.AsksForNew()) {
    if (!request.Read(record)) return end();
    mode = kRecordRead;
  }
  if (record.menuBase == 1) common::SetMenuBaseFromProgram();

  // The door statement files live in the media folder: without one there is no room to make.
  char media[RU_MAX_PATH + 1] = "";
  if (!RSGetMediaDir(media)) {
    request.Cancel();
    return end();
  }

  CRWizard sheet;
  process.sheet = &sheet;
  // A request file that cannot be written is told and keeps the wizard open on its last page.
  sheet.handBack = [&request](CRoomProp& room) { return request.Write(room); };
  if (RWRunWizard(&sheet, &record, mode))
    request.FinishWritten();
  else
    request.Cancel();
  return end();
}

}  // namespace spacesmith
