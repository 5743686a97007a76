// meshtrim_rpc.dll: the converter plug-in over the polygon-reduction run.
#include "meshtrim_rpc/reduction.h"
#include "meshtrim_rpc/toolkit.h"
#include "rpccommon/exportlayer.h"
#include "rpccommon/progressdialog.h"

namespace {

// The configuration window is the polygon toolkit; it works on copies of the names.
int ToolkitSheet(char* source, char* destination, RPCReporter&) { return RunPolygonToolkit(source, destination); }

const RPCPluginSpec kSpec = {
    "Reduce the number of polygons in an RAV (arbitrary vertex) shape",
    "Please enter a .rav source filename",
    "Please enter a .rav target filename",
    "3D conversion",
    "3D conversion",
    ReduceRAV,
    ToolkitSheet,
    RPCHostReporter};

}  // namespace

extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable(void) {
  return RPCExportTable(kSpec);
}
