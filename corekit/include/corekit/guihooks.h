// What the libraries need of a user interface. The program's GUI module fills the table at start;
// a program without one (and every test) keeps the default or installs a headless table.
#pragma once

struct RUGuiHooks {
  // Shows text in a modal message box with an OK button and returns when the user closes it.
  void (*showMessage)(const char* caption, const char* text);
};

// Installs the table; the caller keeps it alive. nullptr restores the default, which writes the
// message to standard error.
void RUSetGuiHooks(const RUGuiHooks* hooks);
const RUGuiHooks& RUGetGuiHooks();
