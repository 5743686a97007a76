// CTalvoDoc: the program's document. It holds nothing: opening a file (a drop on the window, the
// file-open command) makes it a new item of the current room once the world has loaded, and closing
// it saves the world when autosave is on and ends the engine.
#pragma once

#include <string>

#include "platform/ui/ids.h"

class CRDisplay;
class CTalvoInfo;

// Saves the world as the Save command does (RAPFileSave) and gives back its out value. A save that
// did not happen says so, once, through the information catalogue (when there is one) in the error
// log and a notice: "The world could not be saved." with the engine's reason under it when it left
// one, and, when the world is the install's default or marked read-only (display: the world's
// name), that Save As keeps it in a file of the user's. Where nobody is left to read a notice (a
// signal ends the program), stderr takes its place; a caller that tells it itself (the end's box)
// finds it pending in the catalogue.
enum class DKSaveFailureTold { kInNotice, kOnStderr, kByCaller };
int DKSaveWorld(CTalvoInfo* info, const CRDisplay* display, DKSaveFailureTold told = DKSaveFailureTold::kInNotice);

// The answers of the end's box for a world not saved: "Save as...", "Retry" (a world with a file of its
// own that can still take it) and "End without saving".
enum DKEndAnswer : int { kDKEndSaveAs = 1001, kDKEndRetry = platform::ui::IDRETRY, kDKEndWithoutSaving = 1002 };

// What the document asks of the program that owns it: the engine's information catalogue and
// display state, and whether closing may save the world.
class DKDocumentOwner {
 public:
  virtual CTalvoInfo* Info() const = 0;
  virtual CRDisplay* Display() const = 0;
  virtual bool SavesOnClose() const = 0;
  // Whether someone may be there to answer a box while the document closes (not when a signal
  // ended the program).
  virtual bool MayAskOnClose() const { return true; }
  // What the document's end tells from now on in notices (its save's) outlives the program.
  virtual void NoticesOutliveTheEnd() {}

 protected:
  ~DKDocumentOwner() = default;
};

class CTalvoDoc {
 public:
  // owner: the program, for as long as the document lives (null: nothing is asked).
  explicit CTalvoDoc(DKDocumentOwner* owner) : owner(owner) {}

  // Always true; the file is never read here.
  bool OnOpenDocument(const std::string& path);
  // Autosave, then the engine's end. Runs once at start (no world yet) and when the document closes.
  // A world with a file of its own is saved there; a new one where the Save As box says, and the
  // end waits for its answer. A save that fails, a box that cannot open (a full temp folder) or is
  // cancelled, is told in one box of the end's own with its cause, which offers "Save as..." (a file
  // the save can take; the box asks again, saying why, where the file chosen does not take the
  // world), "Retry" (where its own file can take it once the cause is mended: not where its folder
  // was deleted or replaced since, nor where another user's file or folder keeps the user out) and
  // "End without saving", until the world is kept or the user ends without it; where no file takes
  // the world as it is (RAPWorldFitsNoFile), only "End without saving", the box saying what to
  // remove before the next save. A signal asks nobody: a world it leaves unsaved (a save that
  // fails, a box unanswered or never opened) is told on stderr and in the error log.
  void DeleteContents();

 private:
  DKDocumentOwner* owner;
};
