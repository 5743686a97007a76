#include "rpccommon/reporter.h"

#include "corekit/guihooks.h"

namespace {

// One conversion at a time per plug-in, on the user-interface thread.
RPCProgress* g_current = nullptr;

}  // namespace

int RPCProgress::SetText(const std::string& value) {
  if (cancelled) return 0;
  text = value.substr(0, kMaxText);
  ShowText(text);
  return 1;
}

int RPCProgress::SetPosition(int value) {
  if (cancelled) return 0;
  position = value < 0 || value > 100 ? 0 : value;
  ShowPosition(position);
  return 1;
}

void RPCProgress::Cancel() {
  if (cancelled) return;
  cancelled = true;
  Close();
}

void RPCHookReporter::ShowMessage(const char* caption, const char* text) {
  RUGetGuiHooks().showMessage(caption, text);
}

int RPCProgressStep(RPCProgress* progress, int64_t done, int64_t total) {
  if (!progress) return 1;
  progress->Pump();
  // done x 100 overflows 32 bits from about 21 million steps on.
  const int64_t percent = total > 0 ? done * 100 / total : 0;
  progress->SetPosition(static_cast<int>(percent < 0 || percent > 100 ? 0 : percent));
  return progress->SetText(kRPCConvertingText);
}

int RPCProgressText(RPCProgress* progress, const char* text) {
  if (!progress) return 1;
  const int result = progress->SetText(text);
  progress->Pump();
  return result && !progress->Cancelled() ? 1 : 0;
}

RPCCurrentProgress::RPCCurrentProgress(RPCProgress* progress) : previous(g_current) {
  g_current = progress;
}

RPCCurrentProgress::~RPCCurrentProgress() { g_current = previous; }

int RPCCurrentProgress::Step(int32_t done, int32_t total) {
  return RPCProgressStep(g_current, done, total);
}
