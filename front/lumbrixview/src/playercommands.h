// The presentation player's command maps: the desktop's commands as the player has them.
#pragma once

#include "commands.h"

const DKCommandMaps& LVCommandMaps();
