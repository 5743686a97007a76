// The recording state and its steps: values, start and priming, the capture step with its end
// tests, stops, splits and film names.
#include "avirec/avirec.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "avirec/filmoptions.h"
#include "corekit/filetypes.h"
#include "corekit/guihooks.h"
#include "corekit/limits.h"
#include "picturekit/dib.h"
#include "platform/gl/drawing.h"
#include "platform/media/filmwriter.h"
#include "platform/sys/paths.h"

namespace pg = platform::gl;
using platform::media::FilmCodec;
using platform::media::FilmFailure;
using platform::media::FilmWriter;

namespace {

constexpr size_t kBaseNameLength = RU_MAX_PATH;
// A numbered name taken meanwhile by someone else is passed over this many times at most.
constexpr int kNameAttempts = 100;

AVIRecordingState g_state;
AVIDriverLink g_link;
FilmWriter g_film;
int g_codec = AVI_CODEC_RAW;  // the options the next film is written with
int g_priming = 0;            // inside the priming render pass
bool g_primingEnded = false;  // the priming pass ended the recording: the start tells it
int g_boxes = 0;              // boxes of the recording's own waiting for the user

// A box of the recording's own (the options dialog, a failure's warning) waits for the user while
// the host's ticks and repaints go on drawing. Those passes take no frame: the film would get
// frames before its options, or a failed film would be tried and shown again inside its own box.
struct BoxWaits {
  BoxWaits() { ++g_boxes; }
  ~BoxWaits() { --g_boxes; }
  BoxWaits(const BoxWaits&) = delete;
  BoxWaits& operator=(const BoxWaits&) = delete;
};

void ChooseOptions() {
  const BoxWaits wait;
  AVIChooseOptions(&g_codec);
}

struct FreeDib {
  void operator()(void* dib) const { std::free(dib); }
};
using Dib = std::unique_ptr<uint8_t, FreeDib>;

bool FileExists(const std::string& name) {
  struct stat st;
  return stat(platform::sys::NativePath(name).c_str(), &st) == 0;
}

// The stem of numbered film names: the base name without a final ".avi" (any case), which the
// film settings give it, so that films are "film_0000.avi" and not "film.avi_0000.avi".
std::string NumberedStem(const std::string& base) {
  constexpr std::string_view kEnding = ".avi";
  if (base.size() > kEnding.size() && RUFileHasEnding(base.c_str(), kEnding.data()))
    return base.substr(0, base.size() - kEnding.size());
  return base;
}

// The next numbered film name that names no file: stem_NNNN.avi. 0 for an empty base name.
int NextFilmName() {
  if (g_state.baseName.empty()) return 0;
  const std::string stem = NumberedStem(g_state.baseName);
  char name[RU_MAX_PATH + 16];
  do {
    std::snprintf(name, sizeof name, "%s_%04d.avi", stem.c_str(), g_state.nameCounter);
    if (g_state.nameCounter < INT_MAX) ++g_state.nameCounter;
    g_state.filmName = name;
  } while (FileExists(g_state.filmName) && g_state.nameCounter < INT_MAX);
  return 1;
}

// The text a failed film gets, as the warning box and the driver's comment show it.
const char* FailureText(FilmFailure failure) {
  switch (failure) {
    case FilmFailure::Exists:
    case FilmFailure::Open: return "AVISaveV() - AVIERR_FILEOPEN";
    case FilmFailure::Write: return "AVISaveV() - AVIERR_FILEWRITE";
    case FilmFailure::Codec: return "AVISaveV() - AVIERR_COMPRESSOR";
    case FilmFailure::Memory: return "AVISaveV() - AVIERR_MEMORY";
    case FilmFailure::None: break;
  }
  return "AVISaveV() - UNKNOWN AVI ERROR";
}

// The film fails in the program that records it: its box is one of the desktop's messages.
constexpr const char* kWarningCaption = "TALVO Message";

void ShowWarning(const FilmWriter& film) {
  const std::string text = FailureText(film.Failure());
  const std::string detail = g_state.filmName + ": " + film.Reason();
  if (g_link.setComment) g_link.setComment((text + " " + detail).c_str());
  const BoxWaits wait;
  RUGetGuiHooks().showWarning(kWarningCaption, (text + "\n" + detail).c_str());
}

// Completes the open film file; a failure is reported. true when it was written whole.
bool FinishFilm() {
  if (!g_film.IsOpen()) return true;
  if (g_film.Finish()) return true;
  ShowWarning(g_film);
  return false;
}

void StopRecording() {
  if (!g_state.recording) return;
  g_state.recording = 0;
  FinishFilm();
}

// A film that cannot be written ends the recording: recording off, the failure reported.
int EndOnFailure() {
  ShowWarning(g_film);
  g_state.recording = 0;
  return AVI_FILM_ENDED;
}

// Creates the film file: the film name, or with numbered films the next free number when the
// name was taken meanwhile.
bool CreateFilm(int width, int height) {
  const FilmCodec codec = g_codec == AVI_CODEC_MJPEG ? FilmCodec::Mjpeg : FilmCodec::Raw;
  for (int attempt = 0;; ++attempt) {
    if (g_film.Create(platform::sys::NativePath(g_state.filmName), width, height, codec,
                      AVI_FRAMES_PER_SECOND))
      return true;
    if (g_film.Failure() != FilmFailure::Exists || g_state.startFrame != 0 ||
        attempt + 1 >= kNameAttempts || !NextFilmName())
      return false;
  }
}

// The shown picture's rectangle of the source size (cut to the picture) at the record size, as a
// packed 24-bit bitmap; null when there is no picture.
Dib CapturePicture(int width, int height) {
  HDC source = nullptr;
  int shownWidth = 0, shownHeight = 0;
  if (!g_link.frameSource || !g_link.frameSource(&source, &shownWidth, &shownHeight)) return {};
  const int areaWidth = std::min(g_state.sourceWidth, shownWidth);
  const int areaHeight = std::min(g_state.sourceHeight, shownHeight);
  if (areaWidth < 1 || areaHeight < 1) return {};
  HDC memory = pg::CreateMemoryDC(nullptr);
  HBITMAP bitmap = pg::CreatePlainBitmap(width, height, 32);
  Dib dib;
  if (memory && bitmap) {
    HBITMAP before = pg::SelectBitmap(memory, bitmap);
    pg::SetStretchMode(memory, pg::StretchMode::Halftone);
    const int drawn =
        pg::StretchArea(memory, 0, 0, width, height, source, 0, 0, areaWidth, areaHeight);
    pg::SelectBitmap(memory, before);
    if (drawn) dib.reset(static_cast<uint8_t*>(DIBFromDeviceBitmap(bitmap, nullptr)));
  }
  if (bitmap) pg::DeleteBitmap(bitmap);
  if (memory) pg::DeleteMemoryDC(memory);
  return dib;
}

// Writes the captured frame into the film, creating the film file for its first frame. false
// when the film cannot be written.
bool WriteFrame() {
  if (!g_film.IsOpen() && !CreateFilm(g_state.recordWidth, g_state.recordHeight)) return false;
  Dib dib = CapturePicture(g_state.recordWidth, g_state.recordHeight);
  if (!dib) return true;  // nothing shown: the frame is missing from the film
  BITMAPINFOHEADER header;
  std::memcpy(&header, dib.get(), sizeof header);
  if (header.biBitCount != 24 || header.biWidth != g_state.recordWidth ||
      header.biHeight != g_state.recordHeight)
    return true;
  return g_film.Write(dib.get() + sizeof header + DIBGetColourTableSize(&header));
}

// 1, or AVI_FILM_ENDED when the recording ended as it started.
int StartRecording() {
  // The first film of the driver's life gets its options and its first frame here, the options
  // first, before the frames are counted.
  const bool primes = g_state.primePending && g_state.startFrame == 0;
  if (primes) ChooseOptions();
  g_state.recording = 1;
  g_state.frameCount = 0;
  g_state.framesInFile = 0;
  g_primingEnded = false;
  if (primes) {
    // An end inside this pass (a film that cannot be written, or a frame limit of 0) is the
    // start's answer: no later pass tells it, and a repaint's answer may well go unheard.
    g_priming = 1;
    if (g_link.renderScene) g_link.renderScene();
    g_priming = 0;
    g_state.primePending = 0;
  }
  return g_primingEnded ? AVI_FILM_ENDED : 1;
}

int Ended() {
  if (g_priming) {
    g_primingEnded = true;
    return 0;
  }
  return AVI_FILM_ENDED;
}

}  // namespace

void AVISetDriverLink(const AVIDriverLink& link) { g_link = link; }

int AVISetRecordData(const char* baseName, int frameLimit, int recordWidth, int recordHeight,
                     int sourceWidth, int sourceHeight, int framesPerFile, int startFrame,
                     int ninth) {
  g_state.frameLimit = frameLimit;
  g_state.recordWidth = recordWidth;
  g_state.recordHeight = recordHeight;
  g_state.sourceWidth = sourceWidth;
  g_state.sourceHeight = sourceHeight;
  g_state.framesPerFile = framesPerFile;
  g_state.startFrame = startFrame;
  g_state.ninth = ninth;
  g_state.frameCount = 0;
  g_state.framesInFile = 0;
  g_state.firstFramePending = 1;
  g_state.baseName = baseName ? std::string(baseName).substr(0, kBaseNameLength) : std::string();
  if (startFrame == 0) {
    NextFilmName();
  } else {
    g_state.filmName = g_state.baseName;
  }
  return 1;
}

int AVIRecording(int on) {
  if (on) return StartRecording();
  StopRecording();
  return 1;
}

void AVICountFrame() { ++g_state.frameCount; }

int AVICaptureFrame(int result) {
  if (!g_state.recording || g_boxes || g_state.frameCount < g_state.startFrame) return result;
  const bool firstOfStartedFilm = g_state.startFrame != 0 && g_state.firstFramePending;
  if (firstOfStartedFilm) ChooseOptions();

  if (!WriteFrame()) {
    EndOnFailure();
    return Ended() ? AVI_FILM_ENDED : result;
  }
  ++g_state.framesInFile;
  if (firstOfStartedFilm) g_state.firstFramePending = 0;

  const bool ended = g_state.startFrame > 0
                         ? g_state.frameCount > g_state.startFrame + g_state.framesPerFile
                         : g_state.frameCount > g_state.frameLimit;
  if (ended) {
    StopRecording();
    return Ended() ? AVI_FILM_ENDED : result;
  }
  // Films from a start frame are never split: their frames per file count the frames after it.
  if (g_state.startFrame <= 0 && g_state.framesPerFile > 0 &&
      g_state.framesInFile > g_state.framesPerFile) {
    g_state.framesInFile = 0;
    if (!FinishFilm()) {
      g_state.recording = 0;
      return Ended() ? AVI_FILM_ENDED : result;
    }
    NextFilmName();
    return AVI_FILM_SPLIT;
  }
  return result;
}

void AVIResetScene() {
  // The film is finished rather than dropped, so that what was recorded stays readable.
  FinishFilm();
  const int primePending = g_state.primePending, firstFramePending = g_state.firstFramePending;
  const int nameCounter = g_state.nameCounter;
  g_state = AVIRecordingState();
  g_state.primePending = primePending;
  g_state.firstFramePending = firstFramePending;
  g_state.nameCounter = nameCounter;
}

void AVIReleaseFilm() { FinishFilm(); }

const AVIRecordingState& AVIState() { return g_state; }
