#include "common/installedprogram.h"

#include "common/installfolder.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/sys/programfolders.h"
#include "platform/ui/seams.h"

namespace common {

ProgramStart StartInstalledProgram(const std::string& name, const std::vector<std::string>& args) {
  const std::string folder = InstallFolderPrefix(RSGetBinDir);
  if (folder.empty()) return ProgramStart::NoInstall;
  const std::string program = folder + name;
  if (!RUIsFileReadable(program.c_str())) return ProgramStart::Missing;
  if (platform::ui::StartProgram(program, args, folder)) return ProgramStart::Started;
  return TellStartRefusal(nullptr, program, folder) ? ProgramStart::Refused : ProgramStart::Failed;
}

bool TellStartRefusal(QWidget* parent, const std::string& program, const std::string& folder) {
  const std::string refusal = platform::sys::StartRefusal(program, folder);
  if (refusal.empty()) return false;
  platform::ui::MessageBox(parent, refusal, kStartRefusalCaption, kStartRefusalStyle);
  return true;
}

}  // namespace common
