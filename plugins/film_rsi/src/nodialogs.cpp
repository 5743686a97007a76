// Without a dialog layer the plug-in shows no dialogs: both answer as cancelled.
#include "filmdialogs.h"

namespace film {

bool RunChannelDialog(CRSIConfig&) { return false; }
bool RunCommandDialog() { return false; }

}  // namespace film
