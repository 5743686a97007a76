// CRWorld: what item statements ask of the world beyond their own item — run-time edits. Opening
// files, launching and printing items are in launching.cpp.
#include "worldhost/world.h"

// Run-time edits are not part of this build yet: they answer 0 and the command is dropped.
int CRWorld::WORunTimeEdit(unsigned, CRSector*, CRItem*) { return 0; }
