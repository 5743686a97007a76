#include "common/installedprogram.h"

#include "corekit/limits.h"
#include "corekit/texthelp.h"
#include "envkit/installdirs.h"
#include "platform/ui/seams.h"

namespace common {

ProgramStart StartInstalledProgram(const std::string& name, const std::vector<std::string>& args) {
  char bin[RU_MAX_PATH + 1] = "";
  if (!RSGetBinDir(bin)) return ProgramStart::NoInstall;
  std::string folder = bin;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  const std::string program = folder + name;
  if (!RUIsFileReadable(program.c_str())) return ProgramStart::Missing;
  return platform::ui::StartProgram(program, args, folder) ? ProgramStart::Started : ProgramStart::Failed;
}

}  // namespace common
