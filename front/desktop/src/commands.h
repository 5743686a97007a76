// The program's commands. Each command map (the view's, the document's, the application's) is one
// table of {id, handler, update rule}; a command arrives from a popup menu, an accelerator or
// another program by its id and is looked up through the maps in routing order. The update rule
// says whether the command is enabled and whether its menu item carries a check mark; it is asked
// when a menu opens and again before an accelerator's command runs. A command without a handler
// is disabled.
#pragma once

#include <functional>
#include <vector>

// What the update rule of a command says.
struct DKCommandState {
  bool enabled = true;
  bool checkable = false;  // the item shows a check mark when checked
  bool checked = false;
};

using DKCommandHandler = std::function<void()>;
using DKUpdateRule = std::function<DKCommandState()>;  // empty: always enabled, no check mark

struct DKCommand {
  int id;
  DKCommandHandler handler;
  DKUpdateRule update;
};

// The maps a program routes its commands through, view first.
struct DKCommandMaps {
  std::vector<DKCommand> view;
  std::vector<DKCommand> document;
  std::vector<DKCommand> application;

  const DKCommand* Find(int id) const;
  // Disabled when no map has the id.
  DKCommandState State(int id) const;
  // Runs the command's handler when it has one and its update rule enables it; false otherwise.
  bool Run(int id) const;
};

// The desktop program's three maps.
std::vector<DKCommand> DKDocumentCommands();
std::vector<DKCommand> DKViewCommands();
std::vector<DKCommand> DKApplicationCommands();
const DKCommandMaps& DKDesktopCommands();

// The accelerator table as actions of the main window, each named by its command id.
class CMainFrame;
void DKInstallAccelerators(CMainFrame* frame);
// A key typed with Ctrl or Alt that the accelerator table makes a command of: it belongs to the
// command alone and never reaches the world as a held key (Ctrl+Z undoes; it does not zoom too).
class QKeyEvent;
bool DKIsCommandKey(const QKeyEvent& event);

// Update rules built from a yes-or-no question of the engine.
DKCommandState DKEnabledWhen(bool enabled);
DKCommandState DKCheckedWhen(bool checked, bool enabled = true);
