// Looking commands up through the maps, the application's own map, and the desktop's three maps.
#include "commands.h"
#include "mainframe.h"
#include "talvoapp.h"

#include "common/about.h"

namespace {

const DKCommand* FindIn(const std::vector<DKCommand>& map, int id) {
  for (const DKCommand& command : map)
    if (command.id == id) return &command;
  return nullptr;
}

void OnAbout() {
  CTalvoApp* app = CTalvoApp::Instance();
  common::ShowAbout("TALVO", app ? app->MainFrame() : nullptr);
}

// The framework's close-document command: the window closes and the program ends.
void OnShutdown() {
  CTalvoApp* app = CTalvoApp::Instance();
  if (app && app->MainFrame()) app->MainFrame()->close();
}

}  // namespace

DKCommandState DKEnabledWhen(bool enabled) { return {enabled, false, false}; }
DKCommandState DKCheckedWhen(bool checked, bool enabled) { return {enabled, true, checked}; }

const DKCommand* DKCommandMaps::Find(int id) const {
  for (const std::vector<DKCommand>* map : {&view, &document, &application})
    if (const DKCommand* command = FindIn(*map, id)) return command;
  return nullptr;
}

DKCommandState DKCommandMaps::State(int id) const {
  const DKCommand* command = Find(id);
  if (!command || !command->handler) return DKEnabledWhen(false);
  return command->update ? command->update() : DKCommandState{};
}

bool DKCommandMaps::Run(int id) const {
  const DKCommand* command = Find(id);
  if (!command || !command->handler || !State(id).enabled) return false;
  command->handler();
  return true;
}

std::vector<DKCommand> DKApplicationCommands() {
  return {
      {DK_CMD_ABOUT, OnAbout, nullptr},
      {DK_CMD_SHUTDOWN, OnShutdown, nullptr},
  };
}

const DKCommandMaps& DKDesktopCommands() {
  static const DKCommandMaps maps{DKViewCommands(), DKDocumentCommands(), DKApplicationCommands()};
  return maps;
}
