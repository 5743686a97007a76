// The contract between the stream plug-in host and a stream plug-in. A stream plug-in is a shared
// object whose file name ends in "_rsi.dll", installed in the install folder's "plugins". It exports
// one C function, RSIGetOperationTable, that returns its operations in ordinal order (1 to 23);
// the host refuses a plug-in that leaves one of them out or reports another version text.
//
// All operations return int: 1 for success or yes, 0 for failure or no. Texts are the caller's
// buffers of RSI_TEXT_SIZE characters, terminator included. Pictures handed out by RSIGetFrame stay
// the plug-in's.
//
// A plug-in includes this header only; it links nothing of the system:
//
//   extern "C" RSI_EXPORT const RSIOperationTable* RSIGetOperationTable(void) {
//     static const RSIOperationTable table = {RSI_OPERATION_COUNT, MyInitialise, ...};
//     return &table;
//   }
#pragma once

#include <cstdio>

#include "corekit/d3dtypes.h"

#define RSI_VERSION_TEXT "RSI 1.4.444"
#define RSI_OPERATION_COUNT 23
#define RSI_TABLE_FUNCTION "RSIGetOperationTable"
#define RSI_TEXT_SIZE 260
#define RSI_EXPORT __attribute__((visibility("default")))

extern "C" {

typedef int (*RSIInitialiseProc)(const char* dllPath);                   // 1: the plug-in's own file
typedef int (*RSITerminateProc)(void);                                   // 2
typedef int (*RSIRefreshConfigProc)(void);                               // 3
typedef int (*RSIGetRSIVersionProc)(char* version);                      // 4
typedef int (*RSIGetDescriptionProc)(char* description);                 // 5
typedef int (*RSIIsChannelSetupAvailableProc)(void);                     // 6
typedef int (*RSIDisplayChannelSetupProc)(void);                         // 7
typedef int (*RSIGetFirstChannelProc)(int* channel, char* name);         // 8
typedef int (*RSIGetNextChannelProc)(int* channel, char* name);          // 9
typedef int (*RSISetResolutionProc)(int channel, int width, int height);    // 10
typedef int (*RSIGetResolutionProc)(int channel, int* width, int* height);  // 11
typedef int (*RSISetColorDepthProc)(int bitsPerPixel);                   // 12
typedef int (*RSIGetColorDepthProc)(int* bitsPerPixel);                  // 13
typedef int (*RSIGetFirstConfigFileNameProc)(char* file, char* copyName);   // 14
typedef int (*RSIGetNextConfigFileNameProc)(char* file, char* copyName);    // 15
typedef int (*RSIIsFrameAvailableProc)(int channel);                     // 16
typedef int (*RSIAdvanceByOneFrameProc)(int channel);                    // 17
typedef int (*RSIGetFrameProc)(int channel, D3DRMIMAGE* image);          // 18
typedef int (*RSIIsCommandSetupAvailableProc)(void);                     // 19
typedef int (*RSIDisplayCommandSetupProc)(void);                         // 20
typedef int (*RSIGetFirstCommandProc)(int channel, int* command, char* name);  // 21
typedef int (*RSIGetNextCommandProc)(int channel, int* command, char* name);   // 22
typedef int (*RSIDoCommandProc)(int channel, int command);               // 23

// count says how many operations follow, from the first; the host never reads past it, so a
// plug-in built against a shorter table is refused rather than misread.
struct RSIOperationTable {
  int count;
  RSIInitialiseProc RSIInitialise;
  RSITerminateProc RSITerminate;
  RSIRefreshConfigProc RSIRefreshConfig;
  RSIGetRSIVersionProc RSIGetRSIVersion;
  RSIGetDescriptionProc RSIGetDescription;
  RSIIsChannelSetupAvailableProc RSIIsChannelSetupAvailable;
  RSIDisplayChannelSetupProc RSIDisplayChannelSetup;
  RSIGetFirstChannelProc RSIGetFirstChannel;
  RSIGetNextChannelProc RSIGetNextChannel;
  RSISetResolutionProc RSISetResolution;
  RSIGetResolutionProc RSIGetResolution;
  RSISetColorDepthProc RSISetColorDepth;
  RSIGetColorDepthProc RSIGetColorDepth;
  RSIGetFirstConfigFileNameProc RSIGetFirstConfigFileName;
  RSIGetNextConfigFileNameProc RSIGetNextConfigFileName;
  RSIIsFrameAvailableProc RSIIsFrameAvailable;
  RSIAdvanceByOneFrameProc RSIAdvanceByOneFrame;
  RSIGetFrameProc RSIGetFrame;
  RSIIsCommandSetupAvailableProc RSIIsCommandSetupAvailable;
  RSIDisplayCommandSetupProc RSIDisplayCommandSetup;
  RSIGetFirstCommandProc RSIGetFirstCommand;
  RSIGetNextCommandProc RSIGetNextCommand;
  RSIDoCommandProc RSIDoCommand;
};

typedef const RSIOperationTable* (*RSIGetOperationTableProc)(void);

}  // extern "C"

// Copies a text into a caller's buffer of RSI_TEXT_SIZE characters, cut to fit; 1.
inline int RSIPutText(char* out, const char* text) {
  std::snprintf(out, RSI_TEXT_SIZE, "%s", text);
  return 1;
}
