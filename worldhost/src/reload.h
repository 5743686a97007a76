// Reloading the running world in a fresh engine, as a change of display mode needs it.
#pragma once

// The running world saved to a temporary file and loaded from it after RAPTerminate and RAPInit;
// its name and trust stay, the file is deleted. 1 reloaded; 0 when the save failed (message 86,
// shown, and the world runs on untouched); 2 when the fresh engine or the load failed.
int WHReloadThroughOwnSave();
