#include "oxelpad.h"

#include "commandline.h"
#include "editordialog.h"
#include "envkit/installdirs.h"

namespace oxelpad {

int Run(const std::vector<std::string>& args) {
  RSSetNormalisationVariables();  // the folders behind the path tokens of the rows' files
  EditorDialog editor;
  if (const std::optional<std::string> file = StatementFileFromArgs(args)) editor.OpenStarterFile(*file);
  editor.Run();
  return 0;
}

}  // namespace oxelpad
