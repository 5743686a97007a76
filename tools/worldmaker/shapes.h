// The default world's extruded shapes (".rsf"): the user's and the Sidekin's figures in the media
// folder and the totem that stands in the garden.
#pragma once

#include <string>

bool WMWriteShapes(const std::string& worldDir, const std::string& mediaDir);
