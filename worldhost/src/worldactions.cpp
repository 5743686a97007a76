// CRWorld: what item statements ask of the world beyond their own item — markers and run-time
// edits. Opening files, launching and printing items are in launching.cpp.
#include "worldhost/world.h"

// Markers and run-time edits are not part of this build yet: they answer 0 and the command is
// dropped.
int CRWorld::WOGoToMarker(const char*, CRSector*, CRItem*) { return 0; }
int CRWorld::WORunTimeEdit(unsigned, CRSector*, CRItem*) { return 0; }
