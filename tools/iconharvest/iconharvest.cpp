#include "iconharvest.h"

#include <fcntl.h>
#include <unistd.h>

#include "common/handback.h"
#include "envkit/shortcuts.h"
#include "gatherdialog.h"
#include "platform/ui/seams.h"
#include "recordkit/roomprop.h"

namespace iconharvest {

namespace {

constexpr char kTitle[] = "Talvo";

// Empties the request file where it is; a link put in its place is not followed.
bool Truncate(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
  common::HandBack request(kTitle);
  if (request.Begin(args) != common::HandBack::Start::Ready) return 0;
  CRoomProp record;
  record.RPInitialise();
  if (!request.Read(record)) return 0;
  if (!Truncate(request.RequestPath())) {
    platform::ui::MessageBox(nullptr, "The icons cannot be written to the request file:\n" + request.RequestPath(),
                             kTitle, platform::ui::MB_OK | platform::ui::MB_ICONEXCLAMATION);
    request.Cancel();
    return 0;
  }
  EnvkitInitialise();
  GatherDialog dialog(record.folder, request.RequestPath(), record.roomIndex);
  dialog.Run();
  EnvkitTerminate();
  // Closed before the gathering, or a list cut short: the engine must not take a partial file.
  if (dialog.Ran() && dialog.Complete()) request.FinishWritten();
  else request.Cancel();
  return 0;
}

}  // namespace iconharvest
