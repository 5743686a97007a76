// importx_rpc.dll: the converter plug-in over the DirectX conversion.
#include "importx_rpc/convertx.h"
#include "rpccommon/exportlayer.h"
#include "rpccommon/progressdialog.h"

namespace {

const RPCPluginSpec kSpec = {
    "Convert from .x file (DirectX) to RAV (arbitrary vertex)",
    "Please enter a .x source filename",
    "Please enter a .rav target filename",
    "3D conversion",
    "3D conversion",
    ConvertXToRAV,
    nullptr,
    RPCHostReporter};

}  // namespace

extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable(void) {
  return RPCExportTable(kSpec);
}
