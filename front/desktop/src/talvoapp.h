// CTalvoApp: the desktop program. It owns the four objects the world engine reports through
// (information catalogue, display state, sound player, splash painter), holds the master role of
// the channel, starts the world on the first idle call and from then on feeds the engine its ticks
// and the user's keys and joystick. Start-up and shutdown are in startup.cpp, the idle call and the
// tick in idleloop.cpp, key and joystick polling in inputpoll.cpp, the context menus in
// contextmenu.cpp, the commands in documentcommands.cpp, viewcommands.cpp and commandmaps.cpp,
// the title tips in titletip.cpp.
//
// The presentation player is built from the same code: it derives from CTalvoApp and overrides the
// steps marked virtual or override below (its start-up and shutdown, the world start, the pickup tick, the
// timer, painting, the right click and its popups).
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>
#include <string>

#include "commands.h"
#include "envkit/inputbindings.h"
#include "exposewait.h"
#include "mainframe.h"
#include "platform/media/joystick.h"
#include "platform/ui/virtualkeys.h"
#include "talvodoc.h"
#include "titletip.h"
#include "worldargument.h"

class CTalvoInfo;
class CRDisplay;
class CRSound;
class CRSplash;
class CMainFrame;
class CTalvoView;
class CTalvoDoc;
class CRQtHost;
class QMenu;
class QWidget;

// What the command line asked for besides the world.
struct DKOptions {
  std::string argument;   // the world and the optional external command
  int windowWidth = 0;    // a window of this size in place of the full screen (0: full screen)
  int windowHeight = 0;
};

// Reads the program's own options from argv (Qt's are gone by then); false for a command line it
// does not take (an option it does not know, a second world), with what was wrong in error where
// the usage alone does not say it (a window size it cannot read).
bool DKParseOptions(int argc, char** argv, DKOptions* out, std::string* error);

// Keeps memory the process frees for its next frames (call first in main).
void DKKeepFreedMemory();

// The exit code of a fatal engine message (information type 8 or 9).
constexpr int kDKFatalExitCode = 20;

class CTalvoApp : public QObject, public DKFrameOwner, public DKDocumentOwner {
  Q_OBJECT

 public:
  explicit CTalvoApp(DKOptions options);
  ~CTalvoApp() override;
  CTalvoApp(const CTalvoApp&) = delete;
  CTalvoApp& operator=(const CTalvoApp&) = delete;
  static CTalvoApp* Instance();  // the one application, while it exists

  // The framework's run: InitInstance, the event loop with its idle calls, ExitInstance. Returns the
  // exit code.
  int Run();

  // ---- start-up and shutdown (startup.cpp)
  virtual bool InitInstance();
  virtual int ExitInstance();
  bool InitialisedChannel() const { return masterHeld; }

  // ---- idle call and tick (idleloop.cpp)
  // One idle call; 1 asks for another while no message waits.
  int OnIdle(long count);
  // One tick of the world; 1 or 0.
  int RunTick() override;
  // Idle calls are made whenever the event queue has run empty after a message.
  void ResumeIdle();
  // From now on the event loop's messages start the idle calls again (Run does this before its loop).
  void StartIdleCalls();
  // How long an idle tick that showed nothing waits for the next: one refresh of the screen.
  int RestingTickInterval() const;
  // Whether the main window shows on the screen, so that the world's load can show its progress
  // there; true as well once the window has kept the start waiting too long (DKExposeWait).
  bool WindowOnScreen() { return exposeWait.Over(frame ? frame->windowHandle() : nullptr); }

  // ---- keys and joystick (inputpoll.cpp)
  void FocusStart() override;
  void FocusEnd() override;
  // Hands one input to the engine; key and joystick code 55 refused by the engine opens the context
  // menu at the cursor.
  void SendInput(int code, int modifiers);
  platform::ui::KeyboardState& Keyboard() override { return keyboard; }
  bool JoystickActive() const override { return joystickActive; }

  // ---- context menus (contextmenu.cpp)
  // A right click at (x, y) of the view: the tick timer stopped, the window sent to the back, the
  // context menu, then the timer started again.
  void RightClick(int flags, int x, int y) override;
  // Opens the popup for what lies under (x, y) of the view; returns 1.
  int ContextMenu(int flags, int x, int y);
  // The popup for an engine context kind, the popup itself (null for an unknown id), and where a
  // popup's submenu takes the go-to markers.
  virtual int MenuForKind(int kind) const;
  virtual QMenu* LoadPopup(int id, QWidget* parent) const;
  bool MarkerPlace(int menu, int submenuIndex, int* firstPosition) const override;

  // ---- the view's timer and painting (talvoview.cpp asks)
  // Whether the tick timer follows the engine's interval (the display's timer status); without,
  // it runs at "MainTimer" and idle calls tick exactly when that is 0.
  bool TimerFollowsDisplay() const override { return true; }
  // Whether a repaint asks the world to paint again, with the splash while no world shows;
  // without, it shows the last frame and asks only when the window's size changed.
  bool RedrawsOnPaint() const override { return true; }
  // Until the first idle call starts the world.
  bool WorldToCome() const override;
  // The view window's name.
  const char* ViewName() const override { return "TALVO_EXE"; }
  // Whether closing the document may save the world (when autosave is on).
  bool SavesOnClose() const override { return true; }
  bool MayAskOnClose() const override { return !endedBySignal; }
  void NoticesOutliveTheEnd() override;
  void ContextMenuAtCursor() override;
  int ContextMenuId() const override { return contextMenuId; }
  // Set from a context menu's opening until its marker items have been inserted.
  bool TakeMarkerMenuFlag() override;

  // ---- commands (commandmaps.cpp and the maps' files) and title tips (titletip.cpp)
  // The command maps the program routes menu and accelerator commands through.
  const DKCommandMaps& Commands() const override { return *commandMaps; }
  void SetCommands(const DKCommandMaps& maps) { commandMaps = &maps; }
  DKTitleTips& TitleTips() override { return titleTips; }

  // The objects and windows of the program (null before they exist and after they are gone).
  CTalvoInfo* Info() const override { return info; }
  CRDisplay* Display() const override { return display; }
  CRSplash* Splash() const override { return splash; }
  CMainFrame* MainFrame() const { return frame.get(); }
  CTalvoView* View() const { return view; }
  CTalvoDoc* Document() const override { return document.get(); }
  CRQtHost* Host() const { return host.get(); }
  void SetView(CTalvoView* v) { view = v; }
  void SetViewFocus(bool focus) override { viewFocus = focus; }
  bool ViewFocus() const { return viewFocus; }
  const DKOptions& Options() const { return options; }

  // Ends the program's event loop with this code (after the current message).
  void Quit(int code) override;
  // Ends the process at once with this code (information type 9).
  [[noreturn]] void EndProcessNow(int code);
  // An exit asked for by a signal while a world loads or unloads: the channel given back, the
  // process ended with 0 and nothing saved.
  [[noreturn]] void EndDuringLoad();

 protected:
  // ---- steps of start-up and shutdown shared with the presentation player (startup.cpp)
  // Information catalogue, display state and sound player made and attached to the engine.
  void AttachHostObjects();
  // The main frame (a window of width x height, or the full screen for 0), its view, the document
  // and the Qt host; false without a view to render into.
  bool CreateWindows(int width, int height);
  // The channel's name, the running window handed to it and to the display, the splash painter.
  static void ChannelName(char* name);
  void AnnounceRunningWindow();
  void AttachSplash();
  // The splash seeded with the load of world (the default world for ""), before the first frame.
  void SeedLoadSplash(const std::string& world);
  // The block opened and the master role taken; false when another holds the role, or when the
  // block could not be opened at all (ChannelOpened then false).
  bool StartChannel();
  bool ChannelOpened() const { return channelOpened; }
  // Tells why StartChannel failed, on stderr and in a box: a channel that could not be opened at all,
  // with the stop icon under "TALVO", or a world already running (message 120), with the information
  // icon under "TALVO Message"; a non-empty caption stands for both of these (the player's own).
  void TellChannelRefused(const std::string& caption = "");
  void ReleaseChannel();     // the master role given back, when it was held
  void DeleteHostObjects();  // the objects detached and deleted, windows gone, libraries ended
  bool HoldsChannel() const { return masterHeld; }
  int ExitCode() const { return exitCode; }  // the event loop's, or the code Quit was given
  bool EndedBySignal() const { return endedBySignal; }  // SIGTERM, SIGINT or SIGHUP asked for the end

  // ---- steps of the idle call and the tick (idleloop.cpp)
  // The first idle call's world start (the display is already marked ready for graphics).
  virtual void StartWorld();
  // The world to start on loaded; one that fails is said and the next one loaded in its place
  // (the user's desktop world, then the install's default); false when the last one failed too.
  bool LoadStartWorld();
  // A tick that took a helper program's answer; its result is the tick's.
  virtual int AfterPickup();
  // Whether information type 9 ends the process at once in the idle call.
  virtual bool EndsAtOnceOnInfoType9() const { return true; }

  void EndFatally();  // information type 8: terminate, tell in a box that waits for OK, quit with 20
  bool TookPendingInfo();  // the catalogue read as an idle call reads it; false when nothing was pending
  // The install's programs this program started that still run asked to end; after a fatal end the
  // notices stay, for the user to read why.
  void EndStartedPrograms();
  void PollKeysAndJoystick();
  bool PollJoystick();
  void PollJoystickButtons();  // while captured: newly pressed buttons go to the main frame

  DKOptions options;
  CTalvoInfo* info = nullptr;
  CRDisplay* display = nullptr;
  CRSound* sound = nullptr;
  CRSplash* splash = nullptr;
  std::unique_ptr<CRQtHost> host;
  std::unique_ptr<CTalvoDoc> document;
  std::unique_ptr<CMainFrame> frame;
  CTalvoView* view = nullptr;  // a child of the frame
  bool viewFocus = false;
  bool masterHeld = false;
  bool channelOpened = false;
  bool stringsLoaded = false;
  bool envkitStarted = false;

  int contextMenuId = 0;
  bool markerMenuFlag = false;
  const DKCommandMaps* commandMaps = &DKDesktopCommands();
  DKTitleTips titleTips{[this]() -> const CRDisplay* { return display; }, [this] { return ViewPicturesShown(); }};
  int ViewPicturesShown() const;  // the view's count of frames shown, 0 without a view

  int keyBindings[RS_KEY_ROWS][2] = {};
  int joyBindings[RS_JOY_ROWS][2] = {};
  bool joystickActive = false;
  platform::ui::KeyboardState keyboard;
  static constexpr int kJoystickCaptureMs = 20;
  QTimer joystickCapture;
  uint32_t joystickButtons = 0;

 private:
  // Idle processing.
  static constexpr int kExposePatienceMs = 3000;
  DKExposeWait exposeWait{kExposePatienceMs};  // the world's start waiting for the window to show
  QTimer idlePump;
  long idleCount = 0;
  bool idlePumping = false;
  bool idleTickShowedNothing = false;  // the last idle call ran a tick that presented no frame
  bool messageSeen = true;
  bool eventFilterInstalled = false;
  int exitCode = 0;
  bool quitting = false;
  bool endingFatally = false;
  DKRestoreAdvice fatalAdvice;  // what the user can do about a fatal end, told after its message
  bool inMainLoop = false;
  bool endedBySignal = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
