// The presentation player's commands: the desktop's command maps with the player's ids, without
// the commands it does not have, and gated by what the project allows ([AEW] editing, [ASW]
// saving, [ANW] new worlds). Wizards and programs it starts leave its window where it is.
#pragma once

#include "commands.h"

// The player's maps, made once from the desktop's.
const DKCommandMaps& LVCommandMaps();
