// Shape and model files that both render drivers' tests build into their meshes.
#pragma once

#include <string>

namespace shapefixtures {

// An outline 2 wide (x 0 to 2) and 4 high (y -2 to 2), extruded by `depth` along z when not 0;
// empty texture paths leave their surfaces out. False when it cannot be written.
bool WriteShape(const std::string& path, float depth, const std::string& wrap,
                const std::string& front, const std::string& back);

// Two squares side by side in the plane z = 0 (x 0 to 1 textured `textured`, x 1 to 2 with the
// missing texture `missing` and the colour green) and a floor square at y = 0 from z = 0 to -1
// (white, no texture, but it takes the parameterised texture given with the file): extents 2,
// 1, 1. False when it cannot be written.
bool WriteModel(const std::string& path, const std::string& textured, const std::string& missing);

}  // namespace shapefixtures
