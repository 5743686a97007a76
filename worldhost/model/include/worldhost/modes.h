// The modes and options that the host's menus switch, the presets the start of graphics reads,
// the cursor of the current mode, and the window events the host forwards. Calls answer 1 for
// success and 2 for failure unless noted; questions answer 1 for yes and 0 for no.
#pragma once

// Modes in one number space: 0 and 1 the input target (the user, the selected item); 2 normal,
// 3 extruder (design mode only), 4 compose (design mode only), 5 input recording, 8 film recording
// (action modes); 6 and 7 switch the render driver's design mode on and off.
enum {
  RAP_MODE_TARGET_USER = 0,
  RAP_MODE_TARGET_SELECTED = 1,
  RAP_MODE_NORMAL = 2,
  RAP_MODE_EXTRUDER = 3,
  RAP_MODE_COMPOSE = 4,
  RAP_MODE_RECORD_INPUT = 5,
  RAP_MODE_DRIVER_DESIGN_ON = 6,
  RAP_MODE_DRIVER_DESIGN_OFF = 7,
  RAP_MODE_RECORD_FILM = 8
};

int RAPIsActionMode(int mode);   // 0 without a world and for 6, 7 and unknown numbers
int RAPSetActionMode(int mode);  // updates the cursor in every case
int RAPIsDesignModeEnabled(int* enabled);  // design mode is always available: 1
// The cursor for kind (0: from the current modes; 6 selecting, 7 launching, 8 and 9 pointer
// states), through the display record; 0 without one.
int RAPUpdateCursor(int kind);

int RAPIsMapView();           // 0 without a world
int RAPSetMapView(int flag);  // 0 without a world
int RAPIsShimmer();
int RAPSetShimmer(int flag);  // also writes "Shimmer"; 0 without a world
int RAPPauseOXEL(int flag);   // while paused, items pass their commands on without statements
int RAPIsOXELPaused();
// Screensaver mode and the world file it shows; 0 without a display record. In screensaver mode
// (any flag but 0) nothing starts a program, opens, prints or ends the program, whether a
// statement or replayed input asks, and a world's trust is never asked about.
int RAPSetScreenSaverMode(int flag, const char* worldFile);
// In screensaver mode items pass walls, and so does the user; with this flag on (the saver's own
// journeys) the user, the saver's camera, still keeps within the rooms the world shows: a move that
// would take it out of them, or from a spot clear of their outside to one nearer to it than the
// camera needs, is not made and its glide ends. Other items are not held. Off until set; 1.
int RAPKeepUserInRooms(int flag);
// Whether the user, going distance forward along the floor, would stand clear of the outside of
// the rooms the world shows; 0 without a world or user.
int RAPIsUserClearAhead(float distance);

// Presets for the start of graphics; -1 (resolutions) and 99 (hardware) take the user's setting.
int RAPSetResolution(int resolution, int skyResolution, int renderWidth, int renderHeight);
// Each value: the preset, else the setting, else left as the caller had it.
int RAPGetModeratedResolution(int* resolution, int* skyResolution, int* renderWidth, int* renderHeight);
int RAPSetGLibrary(const char* library, unsigned int hardware);
// The preset library into library (RU_MAX_PATH + 1 characters) when one is set, and the preset
// hardware flag when it is not 99.
int RAPGetPresetGLibrary(char* library, unsigned int* hardware);

int RAPToggleSound();       // 2 without a sound object
int RAPIsSoundEnabled();    // 0 without a sound object
// Autosave and background running are what "Autosave" and "Background" hold as each call reads
// them, so that the desktop follows whichever program the user last changed them in (its own
// menu, the set-up program); the last value known stands while the store cannot be read. A toggle
// the store cannot take (another program holds it) is said in message 1046 with the store and why,
// and stands for the session until the store holds another value than it held then.
int RAPIsAutosaveActive();  // 0 without a world
int RAPToggleAutosave();    // flips the value in effect and writes "Autosave"; 2 without a world
// Whether the world keeps running without the focus ("Background"; the first call that cannot
// read it writes 0).
int RAPIsBackgroundRunning();
int RAPToggleBackgroundRunning();
int RAPDisableDisplayChange(int flag);  // 1: no prompt when the display mode changes

// Window events. Getting the focus back takes up the bindings and the travel distance that the
// controls or set-up program changed meanwhile.
int RAPOnSetFocus();
int RAPOnKillFocus();
int RAPOnPaletteChanged();
int RAPOnQueryNewPalette();
int RAPOnSysColorChange();
// Keeps the main window below all others (the host sets that once); nothing in screensaver mode.
// 2 without a display record or when the host cannot.
int RAPSendToBack();

// A command to channel of a stream plug-in; -10 and -11 switch stream plug-ins off and on for the
// next start ("DisablePlugins"). The plug-in's answer; 0 without a plug-in list or plug-in.
int RAPPluginCommand(const char* fileName, int channel, int command);
