// AVI recording as both render drivers do it: the recording state, the capture step that ends
// each render pass, film names, splits and the end of a recording. One recording state per
// driver (compiled into each), process-wide like the rest of a driver.
//
// A captured frame is the driver's own rendered picture as it shows it: the rectangle from its
// top-left corner of the source size (cut to the picture) is stretched to the record size and
// written to the film file at once. A film file is finished when the recording stops and at each
// split. Nothing of the user's screen or clipboard is read.
//
// Results of the render pass: AVI_FILM_ENDED (the recording ended, its film complete) or
// AVI_FILM_SPLIT (a film file was completed and the next begun) in place of its own.
#pragma once

#include <string>

#include "platform/gl/drawtypes.h"

enum { AVI_FILM_ENDED = 480, AVI_FILM_SPLIT = 482 };
// The rate every film is written at.
enum { AVI_FRAMES_PER_SECOND = 25 };

// What the recording needs of its driver.
struct AVIDriverLink {
  // The driver's whole render pass (ordinal 6), which counts and captures a frame itself.
  int (*renderScene)() = nullptr;
  // The picture the driver shows now: a device context to copy from and its size; 0 when there
  // is none.
  int (*frameSource)(HDC* dc, int* width, int* height) = nullptr;
  // Puts a text into the driver's comment.
  void (*setComment)(const char* text) = nullptr;
};
void AVISetDriverLink(const AVIDriverLink& link);

// Ordinal 41: the next recording's values; with start frame 0 the first numbered film name is
// chosen, otherwise the film is named the base name itself. 1.
int AVISetRecordData(const char* baseName, int frameLimit, int recordWidth, int recordHeight,
                     int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                     int ninth);
// Ordinal 40: on starts a recording (the first one of the driver's life with start frame 0 primes
// its film with one render pass and the options step); off stops it and finishes the film. 1, or
// AVI_FILM_ENDED when the priming pass ended the recording (its film could not be written, or
// that frame was its last): the end is told there, by no later pass.
int AVIRecording(int on);
// The start of every render pass: one frame more, recording or not.
void AVICountFrame();
// The end of every render pass, after the picture was shown: captures it while recording and
// returns the pass's result, or AVI_FILM_ENDED / AVI_FILM_SPLIT. A pass that runs while a box of
// the recording waits for the user (the options dialog, a failure's warning) captures nothing.
int AVICaptureFrame(int result);
// Ordinal 3: the recording values back to their defaults, recording off without finishing the
// film; the name counter, the priming and the options step's outcome stay.
void AVIResetScene();
// The film released (an unfinished one finished first); the Direct3D driver's ordinal 2.
void AVIReleaseFilm();

// The recording state, for the driver's own questions and for tests.
struct AVIRecordingState {
  std::string baseName, filmName;
  int nameCounter = 0;
  int frameLimit = 0;
  int recordWidth = 400, recordHeight = 300;
  int sourceWidth = 800, sourceHeight = 600;
  int framesPerFile = 0;
  int startFrame = 0;
  int ninth = 0;
  int recording = 0;
  int frameCount = 0;
  int framesInFile = 0;
  int firstFramePending = 0;
  int primePending = 1;
};
const AVIRecordingState& AVIState();
