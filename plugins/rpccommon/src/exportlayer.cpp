#include "rpccommon/exportlayer.h"

#include <cstring>

namespace {

// The one conversion job of this plug-in.
struct Job {
  const RPCPluginSpec* plugin = nullptr;
  char source[RPC_TEXT_SIZE] = "";
  char destination[RPC_TEXT_SIZE] = "";
  // Inside a conversion or the dialog: the host must not call in again (a message handled while
  // the work pumps the queue could), and every such call answers 0.
  bool busy = false;
};

Job g_job;

// Callers pass buffers of RPC_TEXT_SIZE; a longer name would not fit theirs on the way back.
int Store(char* into, const char* text) {
  if (g_job.busy || !text) return 0;
  const size_t length = std::strlen(text);
  if (length >= RPC_TEXT_SIZE) return 0;
  std::memcpy(into, text, length + 1);
  return 1;
}

int CopyOut(char* out, const char* text) {
  if (g_job.busy || !out) return 0;
  std::memcpy(out, text, std::strlen(text) + 1);
  return 1;
}

RPCReporter& Reporter() {
  static RPCHookReporter hooks;
  return g_job.plugin->reporter ? g_job.plugin->reporter() : hooks;
}

class BusyScope {
 public:
  BusyScope() { g_job.busy = true; }
  ~BusyScope() { g_job.busy = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

int Initialise(const char*) {
  if (g_job.busy) return 0;
  g_job.source[0] = g_job.destination[0] = '\0';
  return 1;
}

int Terminate() { return g_job.busy ? 0 : 1; }
int GetVersion(char* out) { return CopyOut(out, RPC_VERSION_TEXT); }
int GetDescription(char* out) { return CopyOut(out, g_job.plugin->description); }
int SetSource(const char* text) { return Store(g_job.source, text); }
int GetSource(char* out) { return CopyOut(out, g_job.source); }
int SetDestination(const char* text) { return Store(g_job.destination, text); }
int GetDestination(char* out) { return CopyOut(out, g_job.destination); }
int IsConfigAvailable() { return g_job.busy ? 0 : g_job.plugin->configDialog ? 1 : 0; }
int IsGenerateAvailable() { return g_job.busy ? 0 : 1; }
int NoConfigFile(char*) { return 0; }

int LaunchConfig() {
  if (g_job.busy) return 0;
  const BusyScope busy;
  RPCReporter& reporter = Reporter();
  if (!g_job.plugin->configDialog) {
    reporter.ShowMessage(g_job.plugin->configCaption, kRPCConfigText);
    return 1;
  }
  g_job.plugin->configDialog(g_job.source, g_job.destination, reporter);
  return 1;  // also when the user cancels
}

int Generate() {
  if (g_job.busy) return 0;
  const BusyScope busy;
  const RPCPluginSpec& plugin = *g_job.plugin;
  RPCReporter& reporter = Reporter();
  if (!g_job.source[0]) {
    reporter.ShowMessage(plugin.generateCaption, plugin.noSourceText);
    return 0;
  }
  if (!g_job.destination[0]) {
    reporter.ShowMessage(plugin.generateCaption, plugin.noDestinationText);
    return 0;
  }
  const int result = plugin.convert(g_job.destination, g_job.source, reporter) ? 1 : 0;
  reporter.ShowMessage(plugin.generateCaption, result ? kRPCCompleteText : kRPCFailedText);
  return result;
}

}  // namespace

const RPCOperationTable* RPCExportTable(const RPCPluginSpec& plugin) {
  static const RPCOperationTable table = {
      RPC_OPERATION_COUNT, Initialise,        Terminate,       GetVersion,   GetDescription,
      SetSource,           GetSource,         SetDestination,  GetDestination,
      IsConfigAvailable,   LaunchConfig,      IsGenerateAvailable,
      Generate,            NoConfigFile,      NoConfigFile};
  g_job.plugin = &plugin;
  return &table;
}
