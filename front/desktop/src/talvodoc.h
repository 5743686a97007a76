// CTalvoDoc: the program's document. It holds nothing: opening a file (a drop on the window, the
// file-open command) makes it a new item of the current room once the world has loaded, and closing
// it saves the world when autosave is on and ends the engine.
#pragma once

#include <string>

// Saves the world as the Save command does (RAPFileSave) and gives back its out value. A save that
// did not happen says so, once, in the error log and a notice: "The world could not be saved."
// with the engine's reason under it when it left one.
int DKSaveWorld();

class CTalvoDoc {
 public:
  // Always true; the file is never read here.
  bool OnOpenDocument(const std::string& path);
  // Autosave, then the engine's end. Runs once at start (no world yet) and when the document closes.
  void DeleteContents();
};
