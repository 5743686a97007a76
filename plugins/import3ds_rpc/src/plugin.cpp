// import3ds_rpc.dll: the converter plug-in over the 3DS conversion.
#include "import3ds_rpc/convert3ds.h"
#include "rpccommon/exportlayer.h"

namespace {

// The entries go by position, so their order must match RPCPluginSpec.
const RPCPluginSpec kSpec = {
    "Convert from .3ds file (3D Studio Max) to RAV (arbitrary vertex)",
    "Please enter a .3ds source filename",
    "Please enter a .rav target filename",
    "3D conversion",
    "3D conversion",
    Convert3DSToRAV,
    nullptr,
    nullptr};

}  // namespace

// C linkage keeps the exported name unmangled, so a host can look it up by that name.
extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable(void) {
  return RPCExportTable(kSpec);
}
