#include "controlprefs.h"

#include "common/handback.h"
#include "common/menubase.h"
#include "recordkit/worldprop.h"
#include "sheet.h"

namespace controlprefs {

int Run(const std::vector<std::string>& args) {
  common::HandBack request(kCaption);
  switch (request.Begin(args)) {
    case common::HandBack::Start::NoArgument: RunSheet(nullptr); return 0;
    case common::HandBack::Start::Refused: return 0;
    case common::HandBack::Start::Ready: break;
  }
  CWorldProp record;
  record.WPInitialise();
  // A request file that holds no world is answered cancelled at once and left alone; the settings
  // tabs still serve the user, the markers tab as without a world.
  if (!request.Read(record)) {
    RunSheet(nullptr);
    return 0;
  }
  if (record.menuBase == 1) common::SetMenuBaseFromProgram();
  if (RunSheet(&record))
    request.Finish(record);
  else
    request.Cancel();
  return 0;
}

}  // namespace controlprefs
