// importshape_rpc.dll: the converter plug-in over the shape-file conversion.
#include "importshape_rpc/shapeconvert.h"
#include "rpccommon/exportlayer.h"

namespace {

const RPCPluginSpec kSpec = {
    "Convert from RSF (extruded shape) to RAV (arbitrary vertex)",
    "Please enter an RSF source filename",
    "Please enter a RAV target filename",
    "3D conversion",
    "3D conversion",
    ConvertShapeToRAV,
    nullptr,
    nullptr};

}  // namespace

extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable(void) {
  return RPCExportTable(kSpec);
}
