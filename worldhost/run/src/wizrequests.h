// Requests to helper programs (worldhost/wizards.h), and the three that the recording calls
// start: each writes the request record into a new file of the process's temp folder, posts it
// in the channel under its task word and starts the helper with the file's path. They answer as
// the other item requests do: 1 when the helper was started; 0, the message shown at once, when not.
#pragma once

#include <string>

#include "platform/sys/desktop.h"
#include "worldhost/wizards.h"

// "SAVEDIALOG" again after the file chosen did not take the world: storepanel says why above its
// chooser, from the request record's [INA] (the failure's text) and [CMD] (its cause).
int WHAskAgainWhereToSave(const std::string& failure, const std::string& cause);

// A file the user makes, named for them: in a folder of the user's own (its name alone when the
// folder is unknown), never in the install, which users cannot write.
std::string WHUserFile(platform::sys::ShellFolder folder, const char* name);

// "PLABAKDIALOG": pickpanel chooses an input recording to play back ([TGT] "InputRecording1.rkp"
// in the user's documents folder, where the recording save helper offers to keep them).
int WHRequestPlayBackFile();
// "RECORDDIALOG": storepanel chooses where the last input recording is kept.
int WHRequestRecordingFile();

// The film recording settings that the "AVIFILMDIALOG" request hands to filmprefs.
struct WHFilmRequest {
  const char* file = "";  // [TGT]; empty: "FilmFootage.avi" in the user's film folder
  int frameLimit = 0;     // [SPT]
  int width = 0;          // [WTP] of the film
  int height = 0;         // [TLE]
  int tickInterval = 0;   // [RLO] milliseconds between recorded ticks
  int sourceWidth = 0;    // [WAD]
  int sourceHeight = 0;   // [NSI]
  int framesPerFile = 0;  // [FUN]
  int skip = 0;           // [FPD]
  int last = 0;           // [ALA]
  int dropCached = 0;     // [DOM] forget the cached compression options
  int background = 0;     // [RSI] record while the desktop runs in the background
};
int WHRequestFilmSettings(const WHFilmRequest& settings);
