/*
 * Encodes one picture in memory and writes the finished PNG in one go. The codec is opened, the
 * pixels are repacked into a frame of 3 bytes each, and the single packet that comes out is the
 * whole file. The output is opened only after encoding succeeds, so an earlier failure leaves an
 * existing file alone.
 */
#include "pngwrite.h"

#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace {

struct CodecFree {
  // FFmpeg's free functions take the pointer's address to null it; here that is the parameter's
  // own copy.
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
  void operator()(AVFrame* f) const { av_frame_free(&f); }
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

}  // namespace

bool WSWritePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
  // The loops below index by width and height, so the count must match exactly.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height) return false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!codec) return false;
  std::unique_ptr<AVCodecContext, CodecFree> context(avcodec_alloc_context3(codec));
  std::unique_ptr<AVFrame, CodecFree> frame(av_frame_alloc());
  std::unique_ptr<AVPacket, CodecFree> packet(av_packet_alloc());
  if (!context || !frame || !packet) return false;
  context->width = width;
  context->height = height;
  context->pix_fmt = AV_PIX_FMT_RGB24;
  context->time_base = AVRational{1, 1};
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return false;
  frame->format = AV_PIX_FMT_RGB24;
  frame->width = width;
  frame->height = height;
  // Format and size must be set before this call, which derives the buffer from them. Rows may be
  // padded, hence linesize below instead of width * 3.
  if (av_frame_get_buffer(frame.get(), 0) < 0) return false;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
      // 0x00FF8040 becomes the bytes FF 80 40; the top byte is dropped.
      row[x * 3] = static_cast<uint8_t>(p >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p);
    }
  }
  // The null frame tells the encoder that no more input follows, so it hands out a packet it may
  // still hold.
  if (avcodec_send_frame(context.get(), frame.get()) < 0 || avcodec_send_frame(context.get(), nullptr) < 0 ||
      avcodec_receive_packet(context.get(), packet.get()) < 0)
    return false;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  // Flushing brings out errors of buffered writes, which fclose in the deleter could not report.
  return file && std::fwrite(packet->data, 1, static_cast<size_t>(packet->size), file.get()) ==
                     static_cast<size_t>(packet->size) &&
         std::fflush(file.get()) == 0;
}
