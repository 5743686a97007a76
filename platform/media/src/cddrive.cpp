/*
 * Controls one CD drive through libcdio and plays its audio in one of two ways. A drive that
 * reports it can play audio gets the play commands itself; for others a worker thread reads the
 * sectors and queues them on an SDL device. Both ways share one disc handle, opened when first
 * needed. The worker uses that handle too, so it has to be stopped before the handle is destroyed,
 * which ForgetDisc sees to.
 */
#include "platform/media/cddrive.h"

#include <SDL.h>
#include <cdio/cdio.h>
#include <cdio/audio.h>
#include <cdio/mmc.h>
#include <cdio/paranoia/cdda.h>
#include <cdio/paranoia/paranoia.h>

#include <atomic>
#include <string>
#include <thread>

namespace platform::media {

namespace {

constexpr int kSampleRate = 44100;
// In bytes: 2352 a sector times 75 sectors a second is 176400, and half of that is 88200.
constexpr Uint32 kQueueAhead = CDIO_CD_FRAMESIZE_RAW * 75 / 2;  // half a second of sound

// Plays the disc's audio on the sound device: a worker thread reads sectors (with error
// correction) and queues them; the position is the sector being heard.
class DigitalPlayer {
 public:
  ~DigitalPlayer() {
    Stop();
    if (device) SDL_CloseAudioDevice(device);
  }

  // True means that the worker was launched; a disc that cannot be read ends the worker without a
  // report. The Stop at the top is needed because assigning to a thread that is still joinable
  // ends the program.
  bool Start(CdIo_t* cdio, lsn_t from, lsn_t to) {
    Stop();
    if (!device) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      SDL_AudioSpec want{};
      want.freq = kSampleRate;
      want.format = AUDIO_S16LSB;
      want.channels = 2;
      want.samples = 4096;
      // With no changes allowed, SDL converts for the hardware, so sectors can be queued just as
      // they come off the disc.
      device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
      if (!device) return false;
    }
    position = from;
    stopping = false;
    SDL_PauseAudioDevice(device, 0);
    worker = std::thread([this, cdio, from, to] { Run(cdio, from, to); });
    return true;
  }

  // The position stays at the sector that was being heard.
  void Stop() {
    // The order matters: the flag ends the worker's loops, the join waits for it, and only then is
    // the queue cleared, as a running worker could fill it again.
    stopping = true;
    if (worker.joinable()) worker.join();
    if (device) SDL_ClearQueuedAudio(device);
  }

  // Stops, and the next disc starts afresh.
  void Forget() {
    Stop();
    position = CDIO_INVALID_LSN;
  }

  // Where playing goes on from; CDIO_INVALID_LSN before the first start.
  lsn_t Position() const { return position; }

 private:
  void Run(CdIo_t* cdio, lsn_t from, lsn_t to) {
    cdrom_drive_t* drive = cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (!drive || cdio_cddap_open(drive) != 0) {
      if (drive) cdio_cddap_close_no_free_cdio(drive);
      return;
    }
    cdrom_paranoia_t* paranoia = cdio_paranoia_init(drive);
    // Full error correction, except that a sector which cannot be repaired is skipped in the end
    // rather than tried forever.
    paranoia_modeset(paranoia, PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    cdio_paranoia_seek(paranoia, from, SEEK_SET);
    for (lsn_t read = from; read < to && !stopping; ++read) {
      const int16_t* sector = cdio_paranoia_read(paranoia, nullptr);
      if (!sector) break;
      SDL_QueueAudio(device, sector, CDIO_CD_FRAMESIZE_RAW);
      while (!stopping && SDL_GetQueuedAudioSize(device) > kQueueAhead) SDL_Delay(10);
      // What was read less what is still queued. After reading sector 1000 with 88200 bytes
      // waiting, 88200 / 2352 gives 37, so the position is 963.
      position = read - static_cast<lsn_t>(SDL_GetQueuedAudioSize(device) / CDIO_CD_FRAMESIZE_RAW);
    }
    cdio_paranoia_free(paranoia);
    cdio_cddap_close_no_free_cdio(drive);
  }

  SDL_AudioDeviceID device = 0;
  std::thread worker;
  std::atomic<bool> stopping{false};
  std::atomic<lsn_t> position{CDIO_INVALID_LSN};
};

class LibcdioDrive final : public CdDrive {
 public:
  explicit LibcdioDrive(int index) : index(index) {}
  ~LibcdioDrive() override { Close(); }

  bool Open() override {
    Close();
    char** list = cdio_get_devices(DRIVER_DEVICE);
    int count = 0;
    while (list && list[count]) ++count;
    // The index counts from 0. The name is copied into a string because the list is freed right
    // after.
    if (index >= 0 && index < count) device = list[index];
    cdio_free_device_list(list);
    if (device.empty() || !Handle()) return false;
    cdio_drive_read_cap_t read = 0;
    cdio_drive_write_cap_t write = 0;
    cdio_drive_misc_cap_t misc = 0;
    cdio_get_drive_cap(cdio, &read, &write, &misc);
    analogue = (read & CDIO_DRIVE_CAP_READ_AUDIO) != 0;
    return true;
  }

  void Close() override {
    ForgetDisc();
    device.clear();
  }

  // On the drive's own output a paused disc resumes and a playing one is left alone; otherwise
  // playing starts from the address the drive reports, or from the first audio track when it has
  // no status. The digital player starts again at its kept position.
  bool Play() override {
    if (!HasDisc()) return false;
    if (analogue) {
      cdio_subchannel_t sub{};
      const bool known = cdio_audio_read_subchannel(cdio, &sub) == DRIVER_OP_SUCCESS;
      if (known && sub.audio_status == CDIO_MMC_READ_SUB_ST_PAUSED)
        return cdio_audio_resume(cdio) == DRIVER_OP_SUCCESS;
      if (known && sub.audio_status == CDIO_MMC_READ_SUB_ST_PLAY) return true;
      const lsn_t from = known && sub.audio_status != CDIO_MMC_READ_SUB_ST_NO_STATUS
                             ? cdio_msf_to_lsn(&sub.abs_addr)
                             : FirstAudioSector();
      return PlayAnalogue(from);
    }
    lsn_t from = player.Position();
    if (from == CDIO_INVALID_LSN) from = FirstAudioSector();
    return from != CDIO_INVALID_LSN && player.Start(cdio, from, End());
  }

  bool Stop() override {
    if (!HasDisc()) return false;
    if (analogue) return cdio_audio_stop(cdio) == DRIVER_OP_SUCCESS;
    player.Stop();
    return true;
  }

  bool Pause() override {
    if (!HasDisc()) return false;
    if (analogue) return cdio_audio_pause(cdio) == DRIVER_OP_SUCCESS;
    player.Stop();
    return true;
  }

  // Plays from the start of the track to the end of the disc, not just to the end of the track.
  bool PlayTrack(int track) override {
    if (!IsAudioTrack(track)) return false;
    const lsn_t from = cdio_get_track_lsn(cdio, static_cast<track_t>(track));
    if (analogue) return PlayAnalogue(from);
    return player.Start(cdio, from, End());
  }

  // When the drive's subchannel gives no track, the player's position decides; before any start
  // that is the disc's first track.
  bool CurrentTrack(int* track) override {
    if (!HasDisc() || !track) return false;
    if (analogue) {
      cdio_subchannel_t sub{};
      if (cdio_audio_read_subchannel(cdio, &sub) == DRIVER_OP_SUCCESS && sub.track > 0) {
        *track = sub.track;
        return true;
      }
    }
    const lsn_t at = player.Position();
    const track_t found = at == CDIO_INVALID_LSN ? cdio_get_first_track_num(cdio)
                                                 : cdio_get_track(cdio, at);
    if (found == CDIO_INVALID_TRACK) return false;
    *track = found;
    return true;
  }

  bool Eject() override {
    if (device.empty()) return false;
    ForgetDisc();  // the next disc is read afresh
    return cdio_eject_media_drive(device.c_str()) == DRIVER_OP_SUCCESS;
  }

  bool CloseDoor() override {
    if (device.empty()) return false;
    ForgetDisc();
    driver_id_t driver = DRIVER_DEVICE;
    return cdio_close_tray(device.c_str(), &driver) == DRIVER_OP_SUCCESS;
  }

 private:
  // A failed open leaves the handle null, so the next call tries again. The device name outlives
  // ForgetDisc, which is how a new disc gets a new handle.
  CdIo_t* Handle() {
    if (!cdio && !device.empty()) cdio = cdio_open(device.c_str(), DRIVER_DEVICE);
    return cdio;
  }

  void ForgetDisc() {
    player.Forget();
    if (cdio) cdio_destroy(cdio);
    cdio = nullptr;
  }

  bool HasDisc() { return Handle() && cdio_get_first_track_num(cdio) != CDIO_INVALID_TRACK; }

  bool IsAudioTrack(int track) {
    if (!HasDisc()) return false;
    const int first = cdio_get_first_track_num(cdio);
    const int last = cdio_get_last_track_num(cdio);
    // The range is tested before the cast, since a track number has 8 bits and 257 would turn into
    // 1.
    return track >= first && track <= last &&
           cdio_get_track_format(cdio, static_cast<track_t>(track)) == TRACK_FORMAT_AUDIO;
  }

  // On a disc whose track 1 holds data and track 2 sound, this gives the start of track 2.
  lsn_t FirstAudioSector() {
    const int last = cdio_get_last_track_num(cdio);
    for (int t = cdio_get_first_track_num(cdio); t <= last; ++t)
      if (IsAudioTrack(t)) return cdio_get_track_lsn(cdio, static_cast<track_t>(t));
    return CDIO_INVALID_LSN;
  }

  // The lead-out begins right after the last sector of the last track, so the end is exclusive.
  lsn_t End() { return cdio_get_track_lsn(cdio, CDIO_CDROM_LEADOUT_TRACK); }

  bool PlayAnalogue(lsn_t from) {
    if (from == CDIO_INVALID_LSN) return false;
    msf_t start{}, end{};
    cdio_lsn_to_msf(from, &start);
    cdio_lsn_to_msf(End(), &end);
    return cdio_audio_play_msf(cdio, &start, &end) == DRIVER_OP_SUCCESS;
  }

  const int index;
  std::string device;
  CdIo_t* cdio = nullptr;
  bool analogue = false;
  DigitalPlayer player;  // without an analogue output
};

}  // namespace

std::unique_ptr<CdDrive> MakeCdDrive(int index) { return std::make_unique<LibcdioDrive>(index); }

}  // namespace platform::media
