// The engine's host table filled with Qt: the view's size, the monitor's size and depth, frames
// painted into the view, cursors, pointer warps (which may be refused, as on Wayland), message
// boxes, the exit request, keeping the window below the others, starting helper programs, the
// program's strings and the wallpaper.
#pragma once

#include <functional>
#include <vector>

class CMainFrame;
class CTalvoView;

class CRQtHost {
 public:
  // requestExit: ends the program's event loop with the engine's exit code.
  explicit CRQtHost(std::function<void(int code)> requestExit) : requestExit(std::move(requestExit)) {}
  ~CRQtHost();
  CRQtHost(const CRQtHost&) = delete;
  CRQtHost& operator=(const CRQtHost&) = delete;

  // Becomes the engine's host for these windows (either may be null until it exists).
  void Install(CMainFrame* frame, CTalvoView* view);
  void Forget();  // the windows are gone
  // Asks the programs this host started for the engine (its helpers and wizards, the hints and the
  // notices; not the programs the user asked for, which are theirs) that still run to end: their
  // windows go with the desktop. Kept::Notices leaves the notices open, messages the
  // user may not have read yet; Kept::NoticesOfTheEnd only those started since NoticesOutliveTheEnd.
  enum class Kept { Nothing, Notices, NoticesOfTheEnd };
  void EndStartedPrograms(Kept kept = Kept::Nothing);
  // The notices started from now on tell what the end did (a save, a picture not written): the
  // desktop's end leaves them for the user to read.
  void NoticesOutliveTheEnd() { ending = true; }
  // Whether the keep-below hint has been set (it is set once).
  bool KeptBelow() const { return keptBelow; }

 private:
  std::function<void(int code)> requestExit;
  CMainFrame* frame = nullptr;
  CTalvoView* view = nullptr;
  bool keptBelow = false;
  bool ending = false;  // notices started now are the end's
  struct Started {
    int handle;     // the watch's
    bool notice;    // a notice window (noticebox)
    bool ofTheEnd;  // a notice the end started
  };
  std::vector<Started> started;  // the helpers and session windows started here

  friend struct CRQtHostOps;
};
