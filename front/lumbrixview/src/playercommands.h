// The presentation player's command maps: the desktop's commands with the player's ids, without
// the commands it lacks, and gated by the project's permissions to edit, save and make a new world.
#pragma once

#include "commands.h"

const DKCommandMaps& LVCommandMaps();
