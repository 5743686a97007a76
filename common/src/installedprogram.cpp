#include "common/installedprogram.h"

#include "common/installfolder.h"
#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"

namespace common {

ProgramStart StartInstalledProgram(const std::string& name, const std::vector<std::string>& args) {
  const std::string folder = InstallFolderPrefix(RSGetBinDir);
  if (folder.empty()) return ProgramStart::NoInstall;
  const std::string program = folder + name;
  if (!RUIsFileReadable(program.c_str())) return ProgramStart::Missing;
  return platform::ui::StartProgram(program, args, folder) ? ProgramStart::Started : ProgramStart::Failed;
}

}  // namespace common
