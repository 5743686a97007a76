// PNG-compressed icon images, decoded with FFmpeg's PNG decoder.
#include <cstring>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "iconread.h"

namespace picturekit {

namespace {

// FFmpeg's free functions take the address of the pointer and null it, so each deleter passes its
// own by-value copy. unique_ptr then frees the object on every return path of DecodePNG.
struct ContextFree {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// One pixel of a decoded frame as red, green, blue, alpha.
bool Pixel(const AVFrame* f, int x, int y, uint8_t* o) {
  // The row offset is computed in ptrdiff_t because linesize is a signed int that may include
  // padding, so it need not equal the width times the pixel size.
  const uint8_t* row = f->data[0] + static_cast<ptrdiff_t>(y) * f->linesize[0];
  switch (f->format) {
    case AV_PIX_FMT_RGB24:
      std::memcpy(o, row + 3 * x, 3);
      o[3] = 255;
      return true;
    case AV_PIX_FMT_RGBA:
      std::memcpy(o, row + 4 * x, 4);
      return true;
    case AV_PIX_FMT_RGB48BE:  // 16 bits a channel: the high byte of each
      for (int c = 0; c < 3; ++c) o[c] = row[6 * x + 2 * c];
      o[3] = 255;
      return true;
    case AV_PIX_FMT_RGBA64BE:
      // The colour words are big-endian, so the even byte is the high one: x = 2, c = 1 reads
      // row[18], and the low byte in row[19] is dropped.
      for (int c = 0; c < 4; ++c) o[c] = row[8 * x + 2 * c];
      return true;
    case AV_PIX_FMT_GRAY8:
      o[0] = o[1] = o[2] = row[x];
      o[3] = 255;
      return true;
    case AV_PIX_FMT_GRAY16BE:
      o[0] = o[1] = o[2] = row[2 * x];
      o[3] = 255;
      return true;
    case AV_PIX_FMT_YA8:
      o[0] = o[1] = o[2] = row[2 * x];
      o[3] = row[2 * x + 1];
      return true;
    case AV_PIX_FMT_YA16BE:
      o[0] = o[1] = o[2] = row[4 * x];
      o[3] = row[4 * x + 2];
      return true;
    case AV_PIX_FMT_MONOBLACK:
      // Eight pixels share a byte, leftmost in the top bit: x = 10 tests row[1] with mask 0x20. A
      // set bit is white.
      o[0] = o[1] = o[2] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
      o[3] = 255;
      return true;
    case AV_PIX_FMT_PAL8: {
      uint32_t argb = 0;  // the palette plane holds native 0xAARRGGBB words
      std::memcpy(&argb, f->data[1] + 4 * size_t{row[x]}, 4);
      o[0] = static_cast<uint8_t>(argb >> 16);
      o[1] = static_cast<uint8_t>(argb >> 8);
      o[2] = static_cast<uint8_t>(argb);
      o[3] = static_cast<uint8_t>(argb >> 24);
      return true;
    }
    // A pixel format without a case here makes DecodePNG fail as a whole.
    default:
      return false;
  }
}

}  // namespace

// Sends the whole image as one packet and takes one frame back, then converts it pixel by pixel to
// tightly packed RGBA. Width and height are written only on success, but rgba may already be
// overwritten when a pixel format is refused.
bool DecodePNG(const uint8_t* data, size_t size, int* width, int* height,
               std::vector<uint8_t>* rgba) {
  // The upper bound lets the size plus the decoder's padding fit the int that av_new_packet takes.
  if (!data || size == 0 || size > INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return false;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_PNG);
  if (!codec) return false;
  std::unique_ptr<AVCodecContext, ContextFree> context(avcodec_alloc_context3(codec));
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!context || !packet || !frame) return false;
  // With frame threading a decoder may hold back its output until more packets arrive; one thread
  // gives the frame after the single packet sent.
  context->thread_count = 1;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  // The decoder reads a little past the end of its input: the packet has zeroed padding.
  if (av_new_packet(packet.get(), static_cast<int>(size)) < 0) return false;
  std::memcpy(packet->data, data, size);
  if (avcodec_send_packet(context.get(), packet.get()) < 0 ||
      avcodec_receive_frame(context.get(), frame.get()) < 0)
    return false;
  const int w = frame->width, h = frame->height;
  // Checked before the output is allocated, so kMaxIconSide also bounds the buffer.
  if (w < 1 || h < 1 || w > kMaxIconSide || h > kMaxIconSide) return false;
  rgba->assign(size_t(w) * size_t(h) * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (!Pixel(frame.get(), x, y, rgba->data() + (size_t(y) * w + x) * 4)) return false;
  *width = w;
  *height = h;
  return true;
}

}  // namespace picturekit
