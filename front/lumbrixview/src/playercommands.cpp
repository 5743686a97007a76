// The player's commands are the desktop's, with the differences of a presentation disc: some ids
// mean other commands, a few commands are missing, wizards and programs leave the window where it
// is, and the project's permissions gate editing ([AEW]), saving ([ASW]) and new worlds ([ANW]).
#include "playercommands.h"

#include <algorithm>

#include "envkit/installdirs.h"
#include "lumbrixapp.h"
#include "playermenus.h"
#include "worldhost/display.h"
#include "worldhost/helpers.h"
#include "worldhost/itemcalls.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/wizards.h"
#include "worldhost/worldfiles.h"

namespace {

// Null when the running application is not a CLumbrixApp, or there is none. The callers below read
// that as a refusal, so no permission is granted without a project.
const RMUProject* Project() {
  const auto* app = dynamic_cast<const CLumbrixApp*>(CTalvoApp::Instance());
  return app ? &app->Project() : nullptr;
}
// The three permissions are functions asked at run time, not values stored in the maps: the maps
// are built in CLumbrixApp's constructor, before InitInstance reads the project file.
bool AllowEdit() { return Project() && Project()->allowEdit != 0; }
bool AllowSave() { return Project() && Project()->allowSave != 0; }
bool AllowNewWorld() { return Project() && Project()->allowNewWorld != 0; }
bool DesignMode() {
  const CTalvoApp* app = CTalvoApp::Instance();
  return app && app->Display() && app->Display()->RDIsDesignMode();
}

// The pointer goes into the vector, so it must not be kept across a Set or Remove, which may move
// the elements.
DKCommand* Find(std::vector<DKCommand>& map, int id) {
  for (DKCommand& command : map)
    if (command.id == id) return &command;
  return nullptr;
}

void Remove(std::vector<DKCommand>& map, std::initializer_list<int> ids) {
  std::erase_if(map, [&](const DKCommand& command) { return std::find(ids.begin(), ids.end(), command.id) != ids.end(); });
}

// Replaces handler and rule together. Leaving out the rule clears the one the desktop had, so a
// Set placed after Gate would also discard the permission.
void Set(std::vector<DKCommand>& map, int id, DKCommandHandler handler, DKUpdateRule update = {}) {
  if (DKCommand* command = Find(map, id)) {
    command->handler = std::move(handler);
    command->update = std::move(update);
  } else {
    map.push_back({id, std::move(handler), std::move(update)});
  }
}

// The command's own rule, and the permission besides.
void Gate(std::vector<DKCommand>& map, int id, bool (*permission)()) {
  DKCommand* command = Find(map, id);
  if (!command) return;
  // Copied before it is overwritten and captured by value, since the new rule outlives this call.
  // An empty rule counts as a default state.
  DKUpdateRule own = command->update;
  command->update = [own, permission] {
    DKCommandState state = own ? own() : DKCommandState{};
    // The permission can only take away: with something selected but allowEdit 0, the rule of
    // 32800 says enabled, the permission says no, and the command ends up disabled.
    state.enabled = state.enabled && permission();
    return state;
  };
}

// The command runs only with the permission, whatever arrives.
void ActOnlyWith(std::vector<DKCommand>& map, int id, bool (*permission)()) {
  DKCommand* command = Find(map, id);
  if (!command) return;
  DKCommandHandler own = command->handler;
  command->handler = [own, permission] {
    if (permission()) own();
  };
}

DKCommandState Never() { return DKEnabledWhen(false); }

std::vector<DKCommand> DocumentCommands() {
  std::vector<DKCommand> map = DKDocumentCommands();
  // Must come before the Set calls, because 32888 and 32889 return below as the player's own
  // commands. 32885 gets no new handler here.
  Remove(map, {32884, 32885, 32886, 32888, 32889, 32893, 32894, 32896, 32897});
  // Wizards and programs without sending the window to the back.
  Set(map, 32799, [] { WIZGlyphsmith(1); });
  Set(map, 32800, [] { WIZGlyphsmith(2); }, [] { return DKEnabledWhen(RAPIsAnythingSelected()); });
  Set(map, 32803, [] { WIZGlyphsmith(2); });
  Set(map, 32807, [] {
    WIZLaunch("deskprefs");
    RAPCheckError();
  });
  Set(map, 32808, [] {
    WIZLaunchProperties();
    RAPCheckError();
  });
  Set(map, 32817, [] { WIZFileSaveAs(); });
  Set(map, 32823, [] {
    WIZNewSpacesmith();
    RAPCheckError();
  }, [] { return DKEnabledWhen(RAPIsSelectedArchitecture()); });
  // Differs from 32871 below only in clearing the temporary files before the wizard starts.
  Set(map, 32829, [] {
    RSDeleteAllLumbrixTempFiles();
    WIZDesktopWizard();
    RAPCheckError();
  });
  Set(map, 32871, [] {
    WIZDesktopWizard();
    RAPCheckError();
  });
  Set(map, 32841, [] { WIZShapeWizard(); },
      [] { return DKEnabledWhen(RAPIsAnythingSelected() && RAPIsShapeWizardAvailable()); });
  Set(map, 32847, [] {
    WIZThisSpacesmith(1);
    RAPCheckError();
  }, [] { return DKEnabledWhen(DesignMode()); });
  Set(map, 32863, [] { WIZLaunch("worldpacker"); }, Never);
  Set(map, 32865, [] { WIZThisRealmsmith(); });
  Set(map, 32870, [] { WIZLaunch("oxelpad"); });
  // Loading a world drops the presentation tool's temporary files first.
  Set(map, 32816, [] {
    RSDeleteAllLumbrixTempFiles();
    WIZFileOpen(0);
    RAPSendToBack();
  });
  Set(map, 32864, [] {
    RSDeleteAllLumbrixTempFiles();
    RAPReLoadWorld();
  }, [] { return DKEnabledWhen(RAPIsCurrentWorldNamed()); });
  // The ids the player gives other commands.
  Set(map, LV_CMD_FIND_OPEN_RUN, [] {
    WIZFileOpen(1);
    RAPSendToBack();
  });
  Set(map, LV_CMD_PING_USER, [] { RAPPingUser(); });
  Set(map, LV_CMD_ROOM_UNDER_CURSOR, [] {
    WIZThisSpacesmith(0);
    RAPCheckError();
    RAPSendToBack();
  }, [] { return DKEnabledWhen(RAPIsAnythingSelected()); });
  Set(map, LV_CMD_QUICK_EDIT, [] { WIZGlyphsmith(5); }, [] { return DKEnabledWhen(RAPIsAnythingSelected()); });
  // Unlike Gate, this does not test the result, so the desktop's map has to contain 32832. Only
  // the rule changes.
  Find(map, 32832)->update = Never;  // autosave
  // The gates come last, so that they wrap the rules set above. The int{} gives the list one
  // element type, which the enum constant would otherwise prevent.
  for (int id : {32816, 32841, 32847, 32865, 32800, int{LV_CMD_QUICK_EDIT}, 32823}) Gate(map, id, AllowEdit);
  for (int id : {32817, 32818}) Gate(map, id, AllowSave);
  for (int id : {32829, 32871}) Gate(map, id, AllowNewWorld);
  return map;
}

std::vector<DKCommand> ViewCommands() {
  std::vector<DKCommand> map = DKViewCommands();
  // 32890 goes because the document map uses that number for the player's quick edit.
  Remove(map, {32890, 32891, 32892, 32895});
  // Design mode without the renderer's own design modes.
  Set(map, 32789, [] {
    CTalvoApp* app = CTalvoApp::Instance();
    CRDisplay* display = app ? app->Display() : nullptr;
    if (!display) return;
    // Leaving design mode first puts the action mode back to normal; entering it leaves the action
    // mode alone.
    if (display->RDIsDesignMode()) {
      RAPSetActionMode(RAP_MODE_NORMAL);
      display->RDSetDesignMode(0);
    } else {
      display->RDSetDesignMode(1);
    }
  });
  // 32795 and 32825 are missing from the list below, so they keep the desktop's rule and simply do
  // nothing without the permission.
  for (int id : {57635, 57634, 32795, 57637, 57643, 32825}) ActOnlyWith(map, id, AllowEdit);
  for (int id : {57635, 57634, 57637, 57643, 32830, 32831, 32844, 32853, 32854, 32855, 32856, 32857, 32859, 32866,
                 32850, 32851, 32869})
    Gate(map, id, AllowEdit);
  return map;
}

}  // namespace

const DKCommandMaps& LVCommandMaps() {
  // Built once, at the first call, and kept until the program ends, so the reference stays valid.
  // The application commands are the desktop's, unchanged.
  static const DKCommandMaps maps{ViewCommands(), DocumentCommands(), DKApplicationCommands()};
  return maps;
}
