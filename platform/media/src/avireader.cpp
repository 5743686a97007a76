/*
 * Decodes the first video stream of an AVI file and paints the picture at a wanted position into
 * the caller's 32-bit buffer, bottom row first. Open builds a State aside and installs it only
 * once every step has succeeded, so a failed Open leaves the reader closed. DrawFrame then works
 * on that State: it rewinds when the position lies behind the frame it holds, decodes forward
 * until the position is reached, and scales the result. Positions count in the stream's time base.
 */
#include "platform/media/avireader.h"

#include <sys/stat.h>

#include <string>

#include "platform/sys/paths.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

namespace {

// Bounds the film's picture and the caller's alike. At the limit a row takes 65536 bytes and the
// whole picture 2^30, which still fits an int.
constexpr int kLargestSide = 16384;

// Scaling drops or repeats whole pixels, as a texture of a film always has; an alpha channel in
// the film is read as padding, so that every picture is opaque.
AVPixelFormat OpaqueFormat(AVPixelFormat format) {
  switch (format) {
    case AV_PIX_FMT_BGRA: return AV_PIX_FMT_BGR0;
    case AV_PIX_FMT_RGBA: return AV_PIX_FMT_RGB0;
    case AV_PIX_FMT_ARGB: return AV_PIX_FMT_0RGB;
    case AV_PIX_FMT_ABGR: return AV_PIX_FMT_0BGR;
    default: return format;
  }
}

// A paletted format answers false even when it is flagged as having alpha, and so does a format
// without a descriptor.
bool HasAlpha(AVPixelFormat format) {
  const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
  return d && (d->flags & AV_PIX_FMT_FLAG_ALPHA) && !(d->flags & AV_PIX_FMT_FLAG_PAL);
}

}  // namespace

struct AviReader::State {
  // Each of these calls accepts a null pointer, so a State that Open gave up on halfway can be
  // dropped as it is.
  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_frame_free(&next);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }

  // The next frame in decoding order becomes `frame`; false, with `frame` kept, at the end or on a
  // read error.
  bool DecodeNext() {
    // Asks the decoder for a picture first and feeds it a packet only when it wants more, since
    // one picture may need several packets. At the end of the file a null packet makes the decoder
    // give up the pictures it still holds.
    while (true) {
      const int got = avcodec_receive_frame(decoder, next);
      if (got == 0) {
        // Moving a reference does not release what the target held, so the old picture is let go
        // first.
        av_frame_unref(frame);
        av_frame_move_ref(frame, next);
        return true;
      }
      if (got != AVERROR(EAGAIN)) return false;  // drained to the end, or broken
      if (draining) return false;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        draining = true;
        avcodec_send_packet(decoder, nullptr);
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);  // bad ones skipped
      av_packet_unref(packet);
    }
  }

  int64_t PositionOf(const AVFrame* f) {
    const int64_t stamp = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp
                                                                     : f->pts;
    return stamp != AV_NOPTS_VALUE ? stamp : counter;
  }

  // Falls back to a seek to any frame when no key frame can be found. The flush drops pictures
  // buffered from the old place and lets a drained decoder take packets again; `drawn` at -1 makes
  // the next DrawFrame decode.
  bool Rewind() {
    if (av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(format, stream, start, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
      return false;
    avcodec_flush_buffers(decoder);
    drawn = -1;
    counter = start;
    draining = false;
    return true;
  }

  bool Scale(uint8_t* pixels, int width, int height) {
    const auto source = static_cast<AVPixelFormat>(frame->format);
    // A frame that was never filled has no size, as when position -1 is asked for before anything
    // was decoded.
    if (frame->width <= 0 || frame->height <= 0) return false;
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, OpaqueFormat(source), width,
                                  height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler) return false;
    // Bottom-up: the film's top row goes to the picture's last row.
    const int stride = width * 4;
    // A picture 2 wide and 3 high has a stride of 8: writing starts at byte 16 and steps back to
    // 8, then 0.
    uint8_t* dst[4] = {pixels + static_cast<ptrdiff_t>(height - 1) * stride, nullptr, nullptr,
                       nullptr};
    const int dstStride[4] = {-stride, 0, 0, 0};
    if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, dst, dstStride) <= 0)
      return false;
    if (HasAlpha(OpaqueFormat(source))) {
      for (size_t i = 3, n = static_cast<size_t>(stride) * height; i < n; i += 4) pixels[i] = 0xFF;
    }
    return true;
  }

  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;  // the frame drawn last
  // Receiving clears its target even when it fails, so pictures arrive here and `frame` keeps the
  // last good one.
  AVFrame* next = nullptr;
  SwsContext* scaler = nullptr;
  int stream = -1;
  int width = 0, height = 0;
  int64_t start = 0, length = 0;
  int64_t drawn = -1;    // position of `frame`; -1 before the first
  int64_t counter = 0;   // position of the next frame when the film carries no time stamps
  bool draining = false;
};

AviReader::AviReader() = default;
AviReader::~AviReader() = default;

bool AviReader::Open(std::string_view stored) {
  Close();
  const std::string path = platform::sys::NativePath(stored);
  struct stat st;
  // Only a regular file goes on to FFmpeg; opening a pipe, for one, could block.
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;

  auto s = std::make_unique<State>();
  const AVInputFormat* avi = av_find_input_format("avi");
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // "file:" keeps a name with a colon in it from being read as another protocol.
  const int opened = avformat_open_input(&s->format, ("file:" + path).c_str(), avi, &options);
  av_dict_free(&options);
  if (opened < 0) return false;

  for (unsigned i = 0; i < s->format->nb_streams; ++i) {
    AVStream* st = s->format->streams[i];
    if (s->stream < 0 && st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
      s->stream = static_cast<int>(i);
    else
      st->discard = AVDISCARD_ALL;
  }
  if (s->stream < 0) return false;
  AVStream* video = s->format->streams[s->stream];
  const AVCodecParameters* par = video->codecpar;
  if (par->width <= 0 || par->height <= 0 || par->width > kLargestSide ||
      par->height > kLargestSide)
    return false;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  s->decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!s->decoder || avcodec_parameters_to_context(s->decoder, par) < 0) return false;
  s->decoder->thread_count = 1;
  if (avcodec_open2(s->decoder, codec, nullptr) < 0) return false;
  s->packet = av_packet_alloc();
  s->frame = av_frame_alloc();
  s->next = av_frame_alloc();
  if (!s->packet || !s->frame || !s->next) return false;

  s->width = par->width;
  s->height = par->height;
  s->start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
  s->length = video->nb_frames > 0 ? video->nb_frames : 0;
  s->counter = s->start;
  state = std::move(s);
  return true;
}

void AviReader::Close() { state.reset(); }
bool AviReader::IsOpen() const { return state != nullptr; }
int AviReader::Width() const { return state ? state->width : 0; }
int AviReader::Height() const { return state ? state->height : 0; }
int64_t AviReader::Start() const { return state ? state->start : 0; }
int64_t AviReader::Length() const { return state ? state->length : 0; }

bool AviReader::DrawFrame(int64_t position, uint8_t* pixels, int width, int height) {
  if (!state || !pixels || width < 1 || height < 1 || width > kLargestSide ||
      height > kLargestSide)
    return false;
  State& s = *state;
  if (position < s.drawn && !s.Rewind()) return false;
  // With frame 5 held, position 8 decodes 6, 7 and 8, while position 5 only scales again. If the
  // stamps jump from 4 to 9, position 7 shows 9. Past the end the call fails and the last frame
  // stays held.
  while (s.drawn < position) {
    if (!s.DecodeNext()) return false;
    s.drawn = s.PositionOf(s.frame);
    s.counter = s.drawn + 1;
  }
  return s.Scale(pixels, width, height);
}

}  // namespace platform::media
