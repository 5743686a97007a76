/*
 * Writes a film picture by picture into a new AVI file, either as raw 24-bit pictures or as motion
 * JPEG. Create opens the file, sets up encoder and muxer and writes the header; Write encodes one
 * bottom-up bitmap and pushes it out to the file; Finish drains the encoder, writes the trailer
 * and closes. The muxer writes through callbacks on the State, which keep the system's error for
 * the methods to report. A failure while a film is open drops the State, so the writer is closed
 * afterwards.
 */
#include "platform/media/filmwriter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

namespace {

constexpr int kLargestSide = 16384;
constexpr int kIoBufferSize = 64 * 1024;
constexpr int kJpegQuality = 2;  // quantiser: near the best the encoder gives

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using PacketBytes = const uint8_t*;
#else
using PacketBytes = uint8_t*;
#endif

}  // namespace

struct FilmWriter::State {
  // The I/O context goes before the muxer that points to it. Its buffer is taken from the context,
  // as FFmpeg may have replaced the one Create passed in. Finish sets `fd` to -1, which keeps it
  // from being closed twice.
  ~State() {
    if (out) {
      if (out->pb) {
        av_freep(&out->pb->buffer);
        avio_context_free(&out->pb);
      }
      avformat_free_context(out);
    }
    sws_freeContext(convert);
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&encoder);
    if (fd >= 0) ::close(fd);
  }

  // The muxer's output goes straight to the descriptor made with O_EXCL; the first error sticks.
  static int WritePacket(void* opaque, PacketBytes bytes, int size) {
    auto* s = static_cast<State*>(opaque);
    // A write may take only part: of 65536 bytes with 40000 taken, the next round offers the other
    // 25536. An interrupted write is repeated, and one that takes nothing counts as a full disk.
    for (int done = 0; done < size;) {
      const ssize_t n = ::write(s->fd, bytes + done, static_cast<size_t>(size - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        s->writeError = n < 0 ? errno : ENOSPC;
        return AVERROR(s->writeError);
      }
      done += static_cast<int>(n);
    }
    return size;
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* s = static_cast<State*>(opaque);
    // The muxer is asking for the file's size here, so the place is put back after looking. The
    // flag stripped further down is FFmpeg's own and means nothing to lseek.
    if (whence == AVSEEK_SIZE) {
      const off_t here = ::lseek(s->fd, 0, SEEK_CUR), end = ::lseek(s->fd, 0, SEEK_END);
      ::lseek(s->fd, here, SEEK_SET);
      return end;
    }
    const off_t at = ::lseek(s->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
  }

  // Hands every packet the encoder has ready to the muxer; false on a write error.
  bool Drain() {
    // The loop ends when the encoder wants another picture or has been drained. Writing the header
    // may change the stream's time base, hence the rescaling: picture 10 at 1/25 becomes 20 at
    // 1/50. The muxer takes over the packet's data, so nothing is released here.
    while (avcodec_receive_packet(encoder, packet) == 0) {
      av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet) < 0) return false;
    }
    return writeError == 0;
  }

  int fd = -1;
  int writeError = 0;
  int width = 0, height = 0, frames = 0;
  FilmCodec codec = FilmCodec::Raw;
  AVFormatContext* out = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* encoder = nullptr;
  AVFrame* picture = nullptr;
  AVPacket* packet = nullptr;
  SwsContext* convert = nullptr;
  bool headerWritten = false;
};

FilmWriter::FilmWriter() = default;

FilmWriter::~FilmWriter() {
  if (state) Finish();
}

// Frees the State, so a caller must not touch its reference to it afterwards. The result is false
// so that callers can return the call itself.
bool FilmWriter::Fail(FilmFailure why, const std::string& text) {
  failure = why;
  reason = text;
  state.reset();
  return false;
}

bool FilmWriter::Create(const std::string& path, int width, int height, FilmCodec codec,
                        int framesPerSecond) {
  if (state) Finish();
  failure = FilmFailure::None;
  reason.clear();
  if (width < 1 || height < 1 || width > kLargestSide || height > kLargestSide ||
      framesPerSecond < 1)
    return Fail(FilmFailure::Codec, "no picture size");
  // Motion JPEG takes even sizes only in its 4:2:0 form.
  if (codec == FilmCodec::Mjpeg && (width % 2 || height % 2))
    return Fail(FilmFailure::Codec, "motion JPEG needs an even picture size");

  auto s = std::make_unique<State>();
  s->width = width;
  s->height = height;
  s->codec = codec;
  s->fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (s->fd < 0)
    return Fail(errno == EEXIST ? FilmFailure::Exists : FilmFailure::Open, std::strerror(errno));

  const AVCodecID id = codec == FilmCodec::Mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_RAWVIDEO;
  const AVCodec* encoderCodec = avcodec_find_encoder(id);
  if (!encoderCodec || avformat_alloc_output_context2(&s->out, nullptr, "avi", nullptr) < 0)
    return Fail(FilmFailure::Codec, "no encoder or AVI muxer");
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
  if (!buffer) return Fail(FilmFailure::Memory, "out of memory");
  // The State's address goes to the callbacks. It stays the same when the pointer is moved into
  // `state` at the end.
  s->out->pb = avio_alloc_context(buffer, kIoBufferSize, 1, s.get(), nullptr, &State::WritePacket,
                                  &State::Seek);
  if (!s->out->pb) {
    av_free(buffer);
    return Fail(FilmFailure::Memory, "out of memory");
  }
  s->out->flags |= AVFMT_FLAG_CUSTOM_IO;

  s->encoder = avcodec_alloc_context3(encoderCodec);
  s->picture = av_frame_alloc();
  s->packet = av_packet_alloc();
  s->stream = avformat_new_stream(s->out, nullptr);
  if (!s->encoder || !s->picture || !s->packet || !s->stream)
    return Fail(FilmFailure::Memory, "out of memory");
  s->encoder->width = width;
  s->encoder->height = height;
  // One tick is one picture, so a picture's time stamp is simply its number.
  s->encoder->time_base = {1, framesPerSecond};
  s->encoder->framerate = {framesPerSecond, 1};
  if (codec == FilmCodec::Mjpeg) {
    s->encoder->pix_fmt = AV_PIX_FMT_YUVJ420P;
    s->encoder->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is given in FFmpeg's lambda units: 118 times 2 is 236.
    s->encoder->global_quality = FF_QP2LAMBDA * kJpegQuality;
    s->convert = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height,
                                AV_PIX_FMT_YUVJ420P, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!s->convert) return Fail(FilmFailure::Memory, "out of memory");
  } else {
    s->encoder->pix_fmt = AV_PIX_FMT_BGR24;
  }
  // Has to be set before the encoder is opened, which is when it produces its headers.
  if (s->out->oformat->flags & AVFMT_GLOBALHEADER)
    s->encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  s->picture->format = s->encoder->pix_fmt;
  s->picture->width = width;
  s->picture->height = height;
  if (avcodec_open2(s->encoder, encoderCodec, nullptr) < 0 ||
      avcodec_parameters_from_context(s->stream->codecpar, s->encoder) < 0)
    return Fail(FilmFailure::Codec, "the encoder refused the picture");
  if (av_frame_get_buffer(s->picture, 0) < 0) return Fail(FilmFailure::Memory, "out of memory");
  s->stream->time_base = s->encoder->time_base;
  s->stream->avg_frame_rate = s->encoder->framerate;
  if (avformat_write_header(s->out, nullptr) < 0) {
    const int error = s->writeError;
    return Fail(error ? FilmFailure::Write : FilmFailure::Codec,
                error ? std::strerror(error) : "the AVI muxer refused the film");
  }
  s->headerWritten = true;
  // Pushes the header out of the buffer, so that a full disk shows up here and not at the first
  // picture.
  avio_flush(s->out->pb);
  if (s->writeError) return Fail(FilmFailure::Write, std::strerror(s->writeError));
  state = std::move(s);
  return true;
}

bool FilmWriter::Write(const uint8_t* bits) {
  if (!state || !bits) return false;
  State& s = *state;
  // The encoder may still hold the last picture's buffer; in that case this gives the frame a
  // buffer of its own before it is overwritten.
  if (av_frame_make_writable(s.picture) < 0) return Fail(FilmFailure::Memory, "out of memory");
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const int stride = (s.width * 3 + 3) / 4 * 4;
  // The packed bitmap's last row is the picture's top row.
  const uint8_t* top = bits + static_cast<ptrdiff_t>(s.height - 1) * stride;
  if (s.codec == FilmCodec::Mjpeg) {
    const uint8_t* src[4] = {top, nullptr, nullptr, nullptr};
    const int srcStride[4] = {-stride, 0, 0, 0};
    if (sws_scale(s.convert, src, srcStride, 0, s.height, s.picture->data, s.picture->linesize) <=
        0)
      return Fail(FilmFailure::Codec, "the picture could not be converted");
  } else {
    // Copied row by row, because the frame's rows may be padded differently and run in the
    // opposite direction.
    for (int row = 0; row < s.height; ++row)
      std::memcpy(s.picture->data[0] + static_cast<ptrdiff_t>(row) * s.picture->linesize[0],
                  top - static_cast<ptrdiff_t>(row) * stride, static_cast<size_t>(s.width) * 3);
  }
  s.picture->pts = s.frames;
  if (avcodec_send_frame(s.encoder, s.picture) < 0)
    return Fail(FilmFailure::Codec, "the encoder refused the picture");
  if (!s.Drain()) {
    return Fail(FilmFailure::Write, s.writeError ? std::strerror(s.writeError) : "write failed");
  }
  avio_flush(s.out->pb);
  if (s.writeError) return Fail(FilmFailure::Write, std::strerror(s.writeError));
  ++s.frames;
  return true;
}

bool FilmWriter::Finish() {
  if (!state) return false;
  State& s = *state;
  bool ok = avcodec_send_frame(s.encoder, nullptr) >= 0 && s.Drain();
  // `ok` stands last so that the trailer is still written when draining failed, while the result
  // stays false.
  ok = s.headerWritten && av_write_trailer(s.out) >= 0 && ok;
  avio_flush(s.out->pb);
  const int error = s.writeError;
  const int fd = s.fd;
  s.fd = -1;
  // Closing can report a write error that was held back until now, so its result counts too.
  ok = ::close(fd) == 0 && ok && error == 0;
  if (!ok) return Fail(FilmFailure::Write, error ? std::strerror(error) : "the film could not be completed");
  state.reset();
  return true;
}

bool FilmWriter::IsOpen() const { return state != nullptr; }
int FilmWriter::Frames() const { return state ? state->frames : 0; }

}  // namespace platform::media
