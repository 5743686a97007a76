// What the desktop checks before anything of its start reads the settings: a settings store that
// another program holds locked would leave it without its settings and its install folder. That is
// said, not left for the user to guess from a window that never shows.
#pragma once

// True when both settings stores can be read. Otherwise shows which store is locked and returns
// false: the program ends there.
bool DKSettingsStoresUsable();
