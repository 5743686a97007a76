#include "corekit/guihooks.h"

#include <cstdio>

namespace {

void PrintMessage(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }

const RUGuiHooks kDefault = {PrintMessage};
const RUGuiHooks* g_hooks = &kDefault;

}  // namespace

void RUSetGuiHooks(const RUGuiHooks* hooks) { g_hooks = hooks ? hooks : &kDefault; }

const RUGuiHooks& RUGetGuiHooks() { return *g_hooks; }
