// Any bytes read as a 3DS file; what reads is built into a mesh.
#include <cstddef>
#include <cstdint>

#include "corekit/ravbuilder.h"
#include "import3ds_rpc/model3ds.h"
#include "rpccommon/reporter.h"

namespace {

class Quiet : public RPCReporter {
 public:
  void ShowMessage(const char*, const char*) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quiet reporter;
  Model3DS model;
  if (Read3DSModel(data, size, model, reporter) != Read3DS::ok) return 0;
  CRAVBuilder mesh;
  mesh.VBInitialise();
  Build3DSMesh(model, mesh);
  return 0;
}
