#include "playercommands.h"

#include "mainframe.h"

namespace {

// Only the commands the player shares unchanged with the desktop so far: the context menu at the
// cursor, About and Shutdown; every other item of its menus is disabled.
std::vector<DKCommand> Keep(const std::vector<DKCommand>& map, std::initializer_list<int> ids) {
  std::vector<DKCommand> kept;
  for (const DKCommand& command : map)
    for (int id : ids)
      if (command.id == id) kept.push_back(command);
  return kept;
}

}  // namespace

const DKCommandMaps& LVCommandMaps() {
  static const DKCommandMaps maps{Keep(DKViewCommands(), {DK_CMD_CONTEXT_AT_CURSOR}), {}, DKApplicationCommands()};
  return maps;
}
