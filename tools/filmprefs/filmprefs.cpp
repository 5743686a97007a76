#include "filmprefs.h"

#include "common/handback.h"
#include "filmdialog.h"
#include "recordkit/itemprop.h"

namespace filmprefs {

int Run(const std::vector<std::string>& args) {
  common::HandBack request("Talvo film recording");
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;
  CItemProp record;
  record.IPInitialise();
  if (!request.Read(record)) return 0;
  FilmDialog dialog;
  dialog.Load(record);
  if (dialog.Run() != platform::ui::IDOK) {
    request.Cancel();
    return 0;
  }
  dialog.Store(record);
  request.Finish(record);
  return 0;
}

}  // namespace filmprefs
