// Any bytes read as a DirectX file; what reads is built into a mesh.
#include <cstddef>
#include <cstdint>

#include "corekit/ravbuilder.h"
#include "importx_rpc/convertx.h"
#include "importx_rpc/xmodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  XModel model;
  if (!ReadXModel(data, size, model)) return 0;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  BuildXMesh(model, mesh, XBuildSteps{});
  return 0;
}
