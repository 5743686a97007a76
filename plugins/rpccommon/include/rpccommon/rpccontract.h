// The contract between a host and a converter plug-in. A converter plug-in is a shared object whose
// file name ends in "_rpc.dll", installed in the install folder's "plugins"; it turns one file into
// a RAV mesh. It exports one C function, RPCGetOperationTable, that returns its 14 operations in
// ordinal order; a host that cannot bind all 14 treats the file as no plug-in.
//
// Every operation returns int and takes nothing or one caller-owned text buffer of RPC_TEXT_SIZE
// characters, terminator included: names of RPC_TEXT_SIZE characters or more are refused.
#pragma once

#define RPC_VERSION_TEXT "RPC 1.4.444"
#define RPC_OPERATION_COUNT 14
#define RPC_TABLE_FUNCTION "RPCGetOperationTable"
#define RPC_TEXT_SIZE 260
#define RPC_EXPORT __attribute__((visibility("default")))

extern "C" {

typedef int (*RPCInitialiseProc)(const char* dllPath);        // 1: the plug-in's own file
typedef int (*RPCTerminateProc)(void);                        // 2
typedef int (*RPCTextOutProc)(char* out);                     // 3, 4, 6, 8, 13, 14
typedef int (*RPCTextInProc)(const char* text);               // 5, 7
typedef int (*RPCQueryProc)(void);                            // 9 to 12

// count says how many operations follow, from the first; a host never reads past it.
struct RPCOperationTable {
  int count;
  RPCInitialiseProc RPCInitialise;                  // 1
  RPCTerminateProc RPCTerminate;                    // 2
  RPCTextOutProc RPCGetRPCVersion;                  // 3
  RPCTextOutProc RPCGetDescription;                 // 4
  RPCTextInProc RPCSetSourceFilename;               // 5
  RPCTextOutProc RPCGetSourceFilename;              // 6
  RPCTextInProc RPCSetDestinationFilename;          // 7
  RPCTextOutProc RPCGetDestinationFilename;         // 8
  RPCQueryProc RPCIsConfigDialogAvailable;          // 9
  RPCQueryProc RPCLaunchConfigDialog;               // 10
  RPCQueryProc RPCIsGenerateAvailable;              // 11
  RPCQueryProc RPCDoGenerate;                       // 12
  RPCTextOutProc RSIGetFirstConfigFileName;         // 13
  RPCTextOutProc RSIGetNextConfigFileName;          // 14
};

typedef const RPCOperationTable* (*RPCGetOperationTableProc)(void);

}  // extern "C"
