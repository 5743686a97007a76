/*
 * Turns a chosen .3ds file into a .rav file through a converter plug-in and gives back the path to
 * use. ChosenShape asks the user and RCRunConversion loads the plug-in; Initialise then readies
 * it, and Generate passes it the two names and starts the work. The plug-in is unloaded before the
 * result is returned. A refusal or a failure gives back the path first chosen.
 */
#include "conversion.h"

#include <sys/stat.h>

#include "corekit/filetypes.h"
#include "platform/sys/paths.h"
#include "platform/ui/seams.h"
#include "rpccommon/converterloader.h"

namespace glyphsmith {

using namespace platform::ui;

namespace {

// Strictly less, so that the terminating zero also fits into RPC_TEXT_SIZE characters.
bool Fits(const std::string& name) { return name.size() < RPC_TEXT_SIZE; }

bool Exists(const std::string& path) {
  struct stat st {};
  return stat(platform::sys::NativePath(path).c_str(), &st) == 0;
}

// Binds the plug-in's entries and asks it to get ready: its file, version and description.
bool Initialise(const RPCOperationTable& rpc, const std::string& path, bool& generate) {
  char text[RPC_TEXT_SIZE] = "";
  if (!rpc.RPCInitialise(path.c_str())) return false;
  // The texts themselves are not used, but a plug-in that cannot supply both is turned away.
  if (!rpc.RPCGetRPCVersion(text) || !rpc.RPCGetDescription(text)) return false;
  rpc.RPCIsConfigDialogAvailable();  // asked as the contract expects; this host has no use for it
  generate = rpc.RPCIsGenerateAvailable() != 0;
  return true;
}

bool Generate(const RPCOperationTable& rpc, std::string& source, std::string& destination) {
  if (!rpc.RPCSetSourceFilename(source.c_str()) || !rpc.RPCSetDestinationFilename(destination.c_str()))
    return false;
  if (!rpc.RPCDoGenerate()) return false;
  char text[RPC_TEXT_SIZE] = "";
  // The plug-in may report names other than those it was given; where it reports none, the
  // caller's string keeps its value.
  if (rpc.RPCGetSourceFilename(text)) source = text;
  text[0] = '\0';
  if (rpc.RPCGetDestinationFilename(text)) destination = text;
  return true;
}

}  // namespace

int RCRunConversion(std::string& source, std::string& destination, QWidget* parent, const char* plugin,
                    std::string* why) {
  if (!Fits(source) || !Fits(destination)) return 0;
  CRConverterLoader loader;
  if (!loader.CLLoad(plugin, why)) return 0;
  // The table is reached through the loader, so it is used only before CLUnload.
  const RPCOperationTable& rpc = *loader.CLTable();
  bool generate = false;
  bool done = false;
  if (Initialise(rpc, loader.CLLoadedPath(), generate)) {
    if (generate)
      done = Generate(rpc, source, destination);
    else
      MessageBox(parent, "There is no separate generation option", "RAV generation", MB_OK | MB_ICONEXCLAMATION);
  }
  // Reached after success and failure alike once the load has worked.
  loader.CLUnload();
  return done ? 1 : 0;
}

std::string ChosenShape(QWidget* parent, const std::string& chosen) {
  if (!RUFileHasEnding(chosen.c_str(), ".3ds")) return chosen;
  if (MessageBox(parent,
                 "You have selected a 3DS file. It has\nto be converted to RAV format for Talvo\n"
                 "to use. Do you want to convert it?",
                 "Shape File Selection", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return chosen;
  std::string source = chosen;
  // Takes off the four characters of ".3ds", so "ship.3ds" becomes "ship.rav" in the same folder.
  std::string destination = chosen.substr(0, chosen.size() - 4) + ".rav";
  if (Exists(destination) &&
      MessageBox(parent, destination + "\nalready exists. Do you want to replace it?", "3DS to RAV Conversion",
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return chosen;
  std::string why;
  // destination is passed by reference, so the path returned is the one the plug-in reported,
  // which may differ from the one built above.
  if (RCRunConversion(source, destination, parent, kConverterPlugin, &why)) return destination;
  MessageBox(parent, "Unable to convert 3DS file to Talvo RAV format" + (why.empty() ? "" : "\n\n" + why),
             "3DS to RAV Conversion", MB_OK);
  return chosen;
}

}  // namespace glyphsmith
