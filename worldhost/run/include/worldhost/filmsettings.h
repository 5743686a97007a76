// CRAVISettings: the engine's one record of film settings. The film settings helper is handed them
// and its answer starts a film with new ones (worldhost/recording.h); a statement's AVISTART starts
// one with the stored numbers. The frame limit, the sizes, frames per file, skip value and last
// value go to the render driver's recording in that order after the file name.
#pragma once

#include "corekit/limits.h"

struct CRAVISettings {
  enum { kFileName = RU_MAX_PATH + 4 };

  // Every field to its default for a screen of this size.
  void AVSetDefaults(int screenWidth, int screenHeight);

  char fileName[kFileName] = "";  // base name of the film files
  int frameLimit = 100;           // frames to record
  int recordWidth = 200, recordHeight = 150;  // size of the film's frames: the screen's / 4
  int tickInterval = 0;                       // ms between ticks while recording
  int sourceWidth = 800, sourceHeight = 600;  // the captured area, at most the screen
  int framesPerFile = 50;
  int skipValue = 0;               // the driver's start frame
  int lastValue = 1;
  int recordingBackground = 0;     // background running while recording
  int savedBackground = 0;         // background running before recording
  int dropCachedOptions = 0;       // non-zero: forget the stored film options before recording
  int savedTickInterval = 0;       // tick interval before recording
};

// The record, with its defaults for the host's screen when first asked for (800 x 600 when the
// host cannot say).
CRAVISettings& RAPAVISettings();
