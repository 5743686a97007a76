// Screen-saver settings: which world the saver journeys through and how, its graphics, and the
// pages and texts of its configuration wizard. A settings file (".rss") holds one record as tagged
// lines; a pointer file beside the world (the world's name with ".nss") names the settings file to
// use for it; the per-user value "UseWorld" under "Software\<saver name>\Screensaver\Settings"
// names the saver's world. The saver name is the saver program's file name without folder and
// ending, blanks made hyphens; "Nimbrel" by default.
//
// The saver program is installed as a link in the user's own saver folder
// (RUGetScreenSaverDirectory), and into xscreensaver's list of hacks when the user has one.
// Every function returns 1 for success and 0 for failure.
#pragma once

#define SS_DEFAULT_SAVER "Nimbrel"
#define SS_SAVER_FILE "Nimbrel"  // the saver program in bin, and its link in the saver folder

// Fixed-width texts, each terminated; a longer value is cut to fit. Page flags: "YES" shows the
// wizard's page, anything else hides it.
struct SSSetup {
  char settingsFile[261];       // where the record was read from; not written to the file
  char previewKind[16];         // [PRE] "DYNAMIC": the preview runs the world; else its picture
  char title[128];              // [TIT] the configuration wizard's title
  char showWelcome[8];          // [IPA]
  char showGeneral[8];          // [WAA] the page that loads and saves settings files
  char welcomeText[256];        // [WEL]
  char welcomeHint[256];        // [WXT]
  char welcomePageText[256];    // [LIC] what the welcome page shows
  char world[256];              // [WOR]
  char journeyType[32];         // [TYP] "PREDEFINED": the camera moves by itself; "CUSTOM"
  char journeyName[256];        // [JNA]
  char journeyFile[256];        // [JFN] a statement file (.rvc) or a recorded input (.rkp)
  char address[256];            // [URL]
  char aboutText[256];          // [WAB] when set, shown by the About command instead of its box
  char showWorld[8];            // [WPA]
  char worldText[256];          // [WTX]
  char showJourney[8];          // [WJR]
  char journeyText[256];        // [JTX]
  char stepInterval[8];         // [JOC] milliseconds between two steps
  char journeyRepeat[8];        // [JRP] "-1": a recorded journey starts again at its end
  char showGraphics[8];         // [GPA]
  char graphicsText[256];       // [GTX]
  char renderSize[32];          // [GRS] "800x600"
  char displayMode[32];         // [DMO] "Current display" or "%dx%d %d bit"
  char textureResolution[32];   // [GTS] "auto" (0): the world engine chooses
  char skyResolution[32];       // [GSS]
  char renderDriver[256];       // [GFX] title of a render-driver entry
  char hardware[8];             // [GAC] "YES": ask the driver for hardware acceleration
  char graphicsExtra[256];      // [GAX]
  char showOptions[8];          // [OPA]
  char optionsText[256];        // [OPX]
  char soundOff[8];             // [OSM] "NO": the world's sounds play; else they are off
  char showThingsToTry[8];      // [TTA]
  char firstLink[256];          // [TBL] address of the links page's first link
  char showExport[8];           // [EPA]
  char showLinks[8];            // [WWW]
  char firstLinkLabel[256];     // [WBR]
  char secondLinkLabel[256];    // [XWS]
  char secondLink[256];         // [XWU] address of the second link
};

int SSClearSetup(SSSetup* setup);       // empties every field
int SSSetDefaultSetup(SSSetup* setup);  // the fields that have a default get it; the rest stay
// Clears, sets the defaults, notes path as the settings file and reads it. 1 also when the file
// could not be read (the record then holds the defaults).
int SSLoadSetupFile(const char* path, SSSetup* setup);
// Reads the file's tagged lines over what the record holds; unknown lines are skipped. A link
// address is taken only when it is a web (http, https) or mail (mailto) address.
int SSReadSetupFile(SSSetup* setup, const char* path);
int SSWriteSetupFile(const SSSetup* setup, const char* path);  // one line per non-empty field

// saverName is a buffer of at least 8 bytes: an empty name becomes SS_DEFAULT_SAVER in it. Paths
// and worlds are buffers of RU_MAX_PATH + 1.
int SSGetSetupWorld(char* saverName, char* world);  // the saver's world, else the user's, else the standard
// The world's settings file: the one the user's settings name for the world under the saver's key
// (null: the default saver's), else the one its pointer file names, else the world's name with
// ".rss".
int SSGetSetupFileForWorld(const char* world, char* settingsFile, const char* saverName = nullptr);
int SSLoadCurrentSetup(char* saverName, SSSetup* setup);  // 1 when the world's settings file was read
// Writes the settings file to path, the world's pointer file naming path, and "UseWorld". When the
// user cannot write the world's folder, the pointer goes into the user's settings under the saver's
// key instead, and a path in a folder the user cannot write either becomes the world's name with
// ".rss" in the user's saver folder.
int SSSaveSetup(char* saverName, const char* path, const SSSetup* setup);
int SSSetSetupWorld(const char* world, char* saverName);
// A path that begins with "?TALVORWQDIR?" gets the folder of reference in place of the token;
// 0, with the path unchanged, when reference has no folder or the result would not fit.
int SSExpandWorldFolder(char* path, const char* reference);

int RSSetDefaultScreensaver();  // the standard world becomes the default saver's world
int RSIsScreensaverInstalled();
// Links bin's saver program into the saver folder, then adds it to ~/.xscreensaver when that file
// exists (RSAddToXScreensaver) and puts its settings program, by its absolute path, into the user's
// menu ($XDG_DATA_HOME/applications/nimbrelprefs.desktop); 1 when the link is made.
int RSInstallScreensaver();
// Takes the saver out of ~/.xscreensaver and the settings program out of the menu, then removes the
// link; 1 when the link is removed.
int RSUnInstallScreensaver();

// ---- xscreensaver's list of hacks: the "programs:" resource of ~/.xscreensaver
// The list's line for the installed saver, '"Nimbrel" <saver folder>/Nimbrel --root' (out holds
// 2 * RU_MAX_PATH + 1 characters), which the set-up program shows for adding by hand. 0 when the
// saver folder's path holds anything but letters, digits and "/._+-": such a path is never written
// into a list the daemon hands to a shell.
int RSGetXScreensaverLine(char* out);
// Adds the line as the list's first entry, once: the file is written anew and renamed over the
// old one, the rest of it byte for byte as it was. 1 when the line is there afterwards; 0 when
// there is no ~/.xscreensaver (none is made), it has no "programs:" list, or the path is refused.
int RSAddToXScreensaver();
// Removes that line alone; 1 when it was there and is gone.
int RSRemoveFromXScreensaver();
