// Window events that the host forwards, and the stream plug-in commands of launched items.
#include <string>

#include "corekit/comptext.h"
#include "corekit/registry.h"
#include "corekit/streamplugin.h"
#include "engine.h"
#include "worldhost/display.h"
#include "worldhost/modes.h"
#include "worldhost/world.h"

namespace {

constexpr int kPluginsOff = -10;
constexpr int kPluginsOn = -11;

// A plug-in is named by its file name alone: it loads only from the install folder's plugins.
std::string FileNameOf(const char* path) {
  // Both separators count, whichever comes last: "a/b\c.dll" gives "c.dll". The path must not be
  // null.
  const std::string text = path;
  const size_t cut = text.find_last_of("/\\");
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

}  // namespace

// The focus state is set before the world is told, so its handler already sees the new state. The
// answer of RAPSendToBack is not passed on.
int RAPOnSetFocus() {
  WHState().focusLost = 0;
  WHState().displayActive = 1;
  RAPSendToBack();
  if (CRWorld* world = WHState().world) world->WOOnSetFocus();
  return 1;
}

int RAPOnKillFocus() {
  WHState().focusLost = 1;
  if (CRWorld* world = WHState().world) world->WOOnKillFocus();
  return 1;
}

int RAPOnPaletteChanged() {
  if (CRWorld* world = WHState().world) world->WOOnPaletteChanged();
  return 1;
}

int RAPOnQueryNewPalette() {
  if (CRWorld* world = WHState().world) world->WOOnQueryNewPalette();
  return 1;
}

int RAPOnSysColorChange() {
  if (CRWorld* world = WHState().world) world->WOOnSysColorChange();
  return 1;
}

// Answers 1 in screensaver mode without asking the host, and 2 when there is no display or the
// host answers 0.
int RAPSendToBack() {
  if (WHState().screensaverMode) return 1;
  CRDisplay* display = WHState().display;
  if (!display) return 2;
  const RHHostTable& host = RHGetHostTable();
  return host.sendToBack(host.context, display->RDGetMainCWin()) ? 1 : 2;
}

int RAPPluginCommand(const char* fileName, int channel, int command) {
  CRPluginList* list = WHState().plugins;
  if (!list) return 0;
  // The two switching commands come before the file name test, so they work with a null name,
  // though not without a plug-in list.
  if (command == kPluginsOff) return RUSetRegDisablePlugins(1);
  if (command == kPluginsOn) return RUSetRegDisablePlugins(0);
  if (!fileName) return 0;
  auto* description = new CRCompText;
  description->CTInitialise();
  const std::string name = FileNameOf(fileName);
  description->CTSetSource(name.c_str());
  description->CTSetTexture(name.c_str());
  description->CTSetIsStreamInterface(1);
  description->CTSetStreamChannelID(channel);
  CRPlugin* plugin = nullptr;
  // Starts at 1 so that the description is deleted below unless the lookup clears it. The
  // description must not be touched after that, since somebody else then owns it.
  int callerOwns = 1;
  int result = 0;
  if (RUFindOrLoadPlugin(&list, description, &plugin, &callerOwns) && plugin)
    result = plugin->PU_RSIDoCommand(channel, command);
  if (callerOwns) delete description;
  return result;
}
