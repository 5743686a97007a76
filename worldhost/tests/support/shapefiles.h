// Small shape (".rsf") and mesh (".rav") files for the engine's tests.
#pragma once

#include <filesystem>
#include <string>

namespace whtest {

// A wall 8 long, 3 high and 0.4 thick standing along z from the origin: as an extruded shape (a
// seed 0.4 x 3 extruded by 8) and as a mesh (its two long sides, two triangles each). Each writes
// wall.rsf or wall.rav into the folder and gives back its path ("" when it cannot be written).
std::string WallShape(const std::filesystem::path& folder);
std::string WallMesh(const std::filesystem::path& folder);

}  // namespace whtest
