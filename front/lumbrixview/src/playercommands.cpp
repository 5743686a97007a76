#include "playercommands.h"

#include <algorithm>
#include <vector>

#include "envkit/installdirs.h"
#include "lumbrixapp.h"
#include "playermenus.h"
#include "worldhost/display.h"
#include "worldhost/helpers.h"
#include "worldhost/messages.h"
#include "worldhost/modes.h"
#include "worldhost/wizards.h"
#include "worldhost/worldfiles.h"

namespace {

// ---- what the project allows

const RMUProject& Project() {
  static const RMUProject nothingAllowed;
  const auto* app = dynamic_cast<const CLumbrixApp*>(CTalvoApp::Instance());
  return app ? app->Project() : nothingAllowed;
}
bool AllowEdit() { return Project().allowEdit != 0; }

CRDisplay* Display() {
  CTalvoApp* app = CTalvoApp::Instance();
  return app ? app->Display() : nullptr;
}
bool DesignMode() { return Display() && Display()->RDIsDesignMode(); }

// The desktop's command of an id, as the desktop has it.
const DKCommand* Desktop(int id) { return DKDesktopCommands().Find(id); }
DKCommandState DesktopState(int id) { return DKDesktopCommands().State(id); }

// ---- rules and handlers made per desktop id

// Enabled only when the project allows editing, then as on the desktop.
template <int DesktopId>
DKCommandState EditRule() {
  return AllowEdit() ? DesktopState(DesktopId) : DKEnabledWhen(false);
}
// Acts only when the project allows editing.
template <int DesktopId>
void EditOnly() {
  const DKCommand* command = Desktop(DesktopId);
  if (AllowEdit() && command && command->handler) command->handler();
}

DKCommandState SaveRule() { return DKEnabledWhen(Project().allowSave != 0); }
DKCommandState NewWorldRule() { return DKEnabledWhen(Project().allowNewWorld != 0); }
DKCommandState NeverRule() { return DKEnabledWhen(false); }
DKCommandState CurrentRoomRule() { return DKEnabledWhen(AllowEdit() && DesignMode()); }

// ---- the player's own handlers: no send-to-back after a wizard or program; the presentation
// tool's temporary files go before another world comes

void OnNewIcon() { WIZGlyphsmith(1); }
void OnIconProperties() { WIZGlyphsmith(2); }
void OnQuickEdit() { WIZGlyphsmith(5); }
void OnSetup() {
  WIZLaunch("deskprefs");
  RAPCheckError();
}
void OnDisplayProperties() {
  WIZLaunchProperties();
  RAPCheckError();
}
void OnOpenWorld() {
  RSDeleteAllLumbrixTempFiles();
  WIZFileOpen(0);
  RAPSendToBack();
}
void OnSaveAs() { WIZFileSaveAs(); }
void OnAddRoom() {
  WIZNewSpacesmith();
  RAPCheckError();
}
void OnNewWorld() {
  RSDeleteAllLumbrixTempFiles();
  WIZDesktopWizard();
  RAPCheckError();
}
void OnShapeWizard() { WIZShapeWizard(); }
void OnCurrentRoom() {
  WIZThisSpacesmith(1);
  RAPCheckError();
}
void OnNormaliser() { WIZLaunch("worldpacker"); }
void OnReload() {
  RSDeleteAllLumbrixTempFiles();
  RAPReLoadWorld();
}
void OnCurrentWorld() { WIZThisRealmsmith(); }
void OnStatementEditor() { WIZLaunch("oxelpad"); }

// Design mode: on, the engine leaves its edit modes; off, design mode starts. The renderer's
// design modes are not the player's.
void OnDesignMode() {
  CRDisplay* display = Display();
  if (!display) return;
  if (display->RDIsDesignMode()) {
    RAPSetActionMode(RAP_MODE_NORMAL);
    display->RDSetDesignMode(0);
  } else {
    display->RDSetDesignMode(1);
  }
}

// ---- the maps

// Desktop ids the player does not have, by map.
constexpr int kNotInDocument[] = {32884, 32885, 32886, 32893, 32896, 32897};
constexpr int kNotInView[] = {32890, 32891, 32895};

struct Renumbered {
  int desktopId, playerId;
};
constexpr Renumbered kDocumentIds[] = {{32889, LV_CMD_FIND_OPEN_RUN}, {32888, LV_CMD_ROOM_UNDER_CURSOR},
                                       {32894, LV_CMD_QUICK_EDIT}};
constexpr Renumbered kViewIds[] = {{32892, LV_CMD_PING_USER}};

// What the player changes of a command: its handler, its rule, or both (null keeps the desktop's).
struct Change {
  int playerId;
  DKCommandHandler handler;
  DKUpdateRule update;
};

const Change kChanges[] = {
    // The document's wizards and programs.
    {32799, OnNewIcon, nullptr},
    {32800, OnIconProperties, EditRule<32800>},
    {32803, OnIconProperties, nullptr},
    {32807, OnSetup, nullptr},
    {32808, OnDisplayProperties, nullptr},
    {32816, OnOpenWorld, EditRule<32816>},
    {32817, OnSaveAs, SaveRule},
    {32818, nullptr, SaveRule},
    {32823, OnAddRoom, EditRule<32823>},
    {32829, OnNewWorld, NewWorldRule},
    {32832, nullptr, NeverRule},
    {32841, OnShapeWizard, EditRule<32841>},
    {32847, OnCurrentRoom, CurrentRoomRule},
    {32863, OnNormaliser, NeverRule},
    {32864, OnReload, nullptr},
    {32865, OnCurrentWorld, EditRule<32865>},
    {32870, OnStatementEditor, nullptr},
    {32871, OnNewWorld, NewWorldRule},
    {LV_CMD_QUICK_EDIT, OnQuickEdit, EditRule<32894>},
    // The view's editing commands act only where the project allows editing.
    {32789, OnDesignMode, nullptr},
    {57635, EditOnly<57635>, EditRule<57635>},
    {57634, EditOnly<57634>, EditRule<57634>},
    {57637, EditOnly<57637>, EditRule<57637>},
    {32795, EditOnly<32795>, nullptr},
    {57643, EditOnly<57643>, EditRule<57643>},
    {32825, EditOnly<32825>, nullptr},
    {32830, nullptr, EditRule<32830>},
    {32831, nullptr, EditRule<32831>},
    {32844, nullptr, EditRule<32844>},
    {32853, nullptr, EditRule<32853>},
    {32854, nullptr, EditRule<32854>},
    {32855, nullptr, EditRule<32855>},
    {32856, nullptr, EditRule<32856>},
    {32857, nullptr, EditRule<32857>},
    {32859, nullptr, EditRule<32859>},
    {32866, nullptr, EditRule<32866>},
    {32850, nullptr, EditRule<32850>},
    {32851, nullptr, EditRule<32851>},
    {32869, nullptr, EditRule<32869>},
};

template <size_t N, size_t M>
std::vector<DKCommand> PlayerMap(std::vector<DKCommand> map, const int (&leftOut)[N], const Renumbered (&ids)[M]) {
  std::erase_if(map, [&](const DKCommand& c) { return std::find(std::begin(leftOut), std::end(leftOut), c.id) != std::end(leftOut); });
  for (DKCommand& command : map) {
    for (const Renumbered& r : ids)
      if (r.desktopId == command.id) {
        command.id = r.playerId;
        break;
      }
  }
  for (DKCommand& command : map) {
    for (const Change& change : kChanges) {
      if (change.playerId != command.id) continue;
      if (change.handler) command.handler = change.handler;
      if (change.update) command.update = change.update;
    }
  }
  return map;
}

}  // namespace

const DKCommandMaps& LVCommandMaps() {
  static const DKCommandMaps maps{PlayerMap(DKViewCommands(), kNotInView, kViewIds),
                                  PlayerMap(DKDocumentCommands(), kNotInDocument, kDocumentIds),
                                  DKApplicationCommands()};
  return maps;
}
