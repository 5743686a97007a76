// The film plug-in's two dialogs: the channel dialog, which edits the channel table and writes
// the channel file on OK, and the list of commands.
#pragma once

namespace film {

class CRSIConfig;

// True when the dialog ended with OK (the channel file then written); false when it was
// cancelled or cannot be shown.
bool RunChannelDialog(CRSIConfig& table);
bool RunCommandDialog();

}  // namespace film
