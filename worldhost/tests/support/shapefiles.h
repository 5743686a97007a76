// Small shape (".rsf") and mesh (".rav") files for the engine's tests and benchmarks.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "corekit/d3dtypes.h"

namespace whtest {

// A shape whose seed (corners in the z = 0 plane) is extruded by length along z, written to file;
// gives back its path ("" when it cannot be written).
std::string ExtrudedShape(const std::filesystem::path& file, std::initializer_list<D3DVECTOR> seed, float length);

// A wall 8 long, 3 high and 0.4 thick standing along z from the origin: as an extruded shape (a
// seed 0.4 x 3 extruded by 8) and as a mesh (its two long sides, two triangles each). Each writes
// wall.rsf or wall.rav into the folder and gives back its path ("" when it cannot be written).
std::string WallShape(const std::filesystem::path& folder);
std::string WallMesh(const std::filesystem::path& folder);

}  // namespace whtest
