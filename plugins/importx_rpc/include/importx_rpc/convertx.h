// The DirectX converter: a ".x" file into a ".rav" mesh, each face a fan of triangles, under the
// progress window ("Conversion Progress..."), whose Cancel stops it. The first face texture met is
// read (BMP) and saved beside the source as "<source without ending>_<n>.bmp", the first n whose
// file does not exist yet, as a 24-bit BMP of the picture's own size; textured faces name it.
#pragma once

#include <functional>
#include <string>

#include "rpccommon/reporter.h"

inline constexpr const char* kXProgressCaption = "Conversion Progress...";

// 1 when the mesh was built and written; the source must end in ".x", the destination in ".rav".
int ConvertXToRAV(const char* destination, const char* source, RPCReporter& reporter);

class CRAVBuilder;
struct XModel;

// What building a mesh asks of its caller; either may be empty.
struct XBuildSteps {
  // Saves picture textures[texture] and gives the saved file's name; false when it cannot.
  std::function<bool(int texture, std::string& saved)> saveTexture;
  // After each triangle: 1 to go on, 0 to stop.
  std::function<int()> step;
};

// Adds every face as the fan (n-1, n-2, n-3), (n-1, n-3, n-4) ... (n-1, 1, 0), the first texture
// that saves naming the textured faces' surfaces (and giving them their texture coordinates).
// 0 for a model without faces, a failed add or a stop.
int BuildXMesh(const XModel& model, CRAVBuilder& mesh, const XBuildSteps& steps);
