// A converter plug-in for the shape wizard's tests. FAKE_COUNT entries are offered; FAKE_INIT is
// what initialising answers, FAKE_CONFIG whether it has a configuration dialog, FAKE_GENERATE what
// generating answers. While it generates or configures it calls the test back through the
// function the test program exports, as a plug-in that pumps events lets the user act.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "rpccommon/rpccontract.h"

namespace {

char g_source[RPC_TEXT_SIZE] = "";
char g_destination[RPC_TEXT_SIZE] = "";

void CallBack(const char* what) {
  using Hook = void (*)(const char*);
  if (auto hook = reinterpret_cast<Hook>(dlsym(RTLD_DEFAULT, "FormsmithTestPluginHook"))) hook(what);
}

int Copy(char* out, const char* text) {
  std::snprintf(out, RPC_TEXT_SIZE, "%s", text);
  return 1;
}

int Initialise(const char*) { return FAKE_INIT; }
int Terminate() { return 1; }
int Version(char* out) { return Copy(out, RPC_VERSION_TEXT); }
int Description(char* out) { return Copy(out, "test converter"); }
int SetSource(const char* text) { return Copy(g_source, text); }
int GetSource(char* out) { return Copy(out, g_source); }
int SetDestination(const char* text) { return Copy(g_destination, text); }
int GetDestination(char* out) { return Copy(out, g_destination); }
int ConfigAvailable() { return FAKE_CONFIG; }
int LaunchConfig() {
  CallBack("configure");
  Copy(g_source, "configured.3ds");
  Copy(g_destination, "configured.rav");
  return 1;
}
int GenerateAvailable() { return 1; }
int Generate() {
  CallBack("generate");
  if (!FAKE_GENERATE) return 0;
  if (FILE* f = std::fopen(g_destination, "w")) {
    std::fputs(g_source, f);
    std::fclose(f);
  }
  return 1;
}
int NoConfigFile(char*) { return 0; }

const RPCOperationTable kTable = {FAKE_COUNT,  Initialise,        Terminate,    Version,      Description,
                                  SetSource,   GetSource,         SetDestination, GetDestination,
                                  ConfigAvailable, LaunchConfig,  GenerateAvailable, Generate, NoConfigFile,
                                  FAKE_COUNT == 14 ? NoConfigFile : nullptr};

}  // namespace

extern "C" RPC_EXPORT const RPCOperationTable* RPCGetOperationTable() { return &kTable; }
