// A CD drive that plays audio tracks for an item: start, stop, pause, a chosen track, the door.
// Where the drive has an analogue output it plays by itself; otherwise the audio is read from the
// disc and played on the default sound device (SDL_AUDIODRIVER chooses it).
#pragma once

#include <memory>

namespace platform::media {

class CdDrive {
 public:
  virtual ~CdDrive() = default;
  // Takes the drive; false when there is no such drive.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // Plays from the current position (the first audio track on a fresh disc); also ends a pause.
  virtual bool Play() = 0;
  virtual bool Stop() = 0;
  virtual bool Pause() = 0;
  // Plays from the start of a track; false for a track the disc lacks or one that holds data.
  virtual bool PlayTrack(int track) = 0;
  // The track playing or paused at (1 for a disc that has not played yet); false without a disc.
  virtual bool CurrentTrack(int* track) = 0;
  virtual bool Eject() = 0;
  virtual bool CloseDoor() = 0;
};

// The machine's CD drive number `index` (from 0) in the order the system lists them. The object
// exists for any index; Open fails when there is no such drive.
std::unique_ptr<CdDrive> MakeCdDrive(int index);

}  // namespace platform::media
