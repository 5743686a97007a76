// The export layer every converter plug-in shares: the 14 operations over one conversion job held
// in module-wide state (this library is linked into each plug-in, so each has its own). A plug-in
// describes itself in an RPCPluginSpec and exports the table:
//
//   extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable(void) {
//     return RPCExportTable(kSpec);
//   }
#pragma once

#include "rpccommon/reporter.h"
#include "rpccommon/rpccontract.h"

// (destination, source, reporter) -> 1 when the mesh was built and written, else 0.
using RPCConversion = int (*)(const char* destination, const char* source, RPCReporter& reporter);

struct RPCPluginSpec {
  const char* description;        // ordinal 4
  const char* noSourceText;       // ordinal 12 without a source name
  const char* noDestinationText;  // ordinal 12 without a destination name
  const char* generateCaption;    // caption of ordinal 12's boxes
  const char* configCaption;      // caption of ordinal 10's box (plug-ins without a dialog)
  RPCConversion convert;
  // Ordinal 10 of a plug-in with a dialog of its own (ordinal 9 then answers 1): runs it on the
  // stored names, which it may change. Null: ordinal 10 shows the configuration box.
  int (*configDialog)(char* source, char* destination, RPCReporter& reporter);
  // The host's reporter; null: message boxes through the core library's GUI hooks only.
  RPCReporter& (*reporter)();
};

inline constexpr const char* kRPCConfigText = "RAV Generator plugin - configuration";
inline constexpr const char* kRPCCompleteText = "Generation Complete";
inline constexpr const char* kRPCFailedText = "Sorry. Generation failed.";

// The plug-in's table, bound to plugin (which must outlive the module).
const RPCOperationTable* RPCExportTable(const RPCPluginSpec& plugin);
