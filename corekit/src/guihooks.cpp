#include "corekit/guihooks.h"

#include <cstdio>

namespace {

void PrintMessage(const char* caption, const char* text) { std::fprintf(stderr, "%s: %s\n", caption, text); }
RUCanvas* NoWindowCanvas(void*) { return nullptr; }
RUCanvas* NoImageCanvas(int, int) { return nullptr; }
void NoClose(RUCanvas*) {}
int NoRead(RUCanvas*, uint32_t*) { return 0; }
int NoWindowRect(void*, RECT*) { return 0; }
uint32_t Black(int) { return 0; }
void NoFill(RUCanvas*, const RECT&, uint32_t) {}
void NoEdge(RUCanvas*, const RECT&) {}
void NoText(RUCanvas*, int, int, const char*, uint32_t, const LOGFONTA*) {}
int NoFilmOptions(int*) { return 0; }
int AlwaysDue(void*) { return 1; }

const RUGuiHooks kDefault = {PrintMessage, NoWindowCanvas, NoImageCanvas, NoClose, NoRead,
                             NoWindowRect, Black,          NoFill,        NoEdge,  NoText,
                             NoFilmOptions, AlwaysDue,     PrintMessage};
RUGuiHooks g_hooks = kDefault;

template <typename F>
void Take(F& member, F given, F fallback) {
  member = given ? given : fallback;
}

}  // namespace

void RUSetGuiHooks(const RUGuiHooks* hooks) {
  if (!hooks) {
    g_hooks = kDefault;
    return;
  }
  Take(g_hooks.showMessage, hooks->showMessage, kDefault.showMessage);
  Take(g_hooks.openWindowCanvas, hooks->openWindowCanvas, kDefault.openWindowCanvas);
  Take(g_hooks.openImageCanvas, hooks->openImageCanvas, kDefault.openImageCanvas);
  Take(g_hooks.closeCanvas, hooks->closeCanvas, kDefault.closeCanvas);
  Take(g_hooks.readCanvas, hooks->readCanvas, kDefault.readCanvas);
  Take(g_hooks.windowRect, hooks->windowRect, kDefault.windowRect);
  Take(g_hooks.systemColour, hooks->systemColour, kDefault.systemColour);
  Take(g_hooks.fillRect, hooks->fillRect, kDefault.fillRect);
  Take(g_hooks.drawSunkenEdge, hooks->drawSunkenEdge, kDefault.drawSunkenEdge);
  Take(g_hooks.drawText, hooks->drawText, kDefault.drawText);
  Take(g_hooks.chooseFilmOptions, hooks->chooseFilmOptions, kDefault.chooseFilmOptions);
  Take(g_hooks.windowPaintDue, hooks->windowPaintDue, kDefault.windowPaintDue);
  Take(g_hooks.showWarning, hooks->showWarning, kDefault.showWarning);
}

const RUGuiHooks& RUGetGuiHooks() { return g_hooks; }
