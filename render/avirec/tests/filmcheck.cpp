/*
 * Opens a film, decodes its chosen video stream to the end and returns what was found as plain
 * values. Size, rate and codec come from the stream's parameters, while the frame count and the
 * first pixel's colour come from real decoding. A film that does not open, or has no video stream,
 * gives the default facts with ok still false.
 */
#include "filmcheck.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

FilmFacts ReadFilm(const std::string& path) {
  FilmFacts facts;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return facts;
  const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) {
    avformat_close_input(&format);
    return facts;
  }
  const AVStream* video = format->streams[stream];
  const AVCodec* codec = avcodec_find_decoder(video->codecpar->codec_id);
  AVCodecContext* decoder = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(decoder, video->codecpar);
  avcodec_open2(decoder, codec, nullptr);
  facts.codec = codec ? codec->name : "";
  facts.width = video->codecpar->width;
  facts.height = video->codecpar->height;
  // A zero numerator means the average rate is unknown, so r_frame_rate is used then. A rate of
  // 30000/1001 becomes about 29.97.
  facts.rate = av_q2d(video->avg_frame_rate.num ? video->avg_frame_rate : video->r_frame_rate);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  auto take = [&] {
    // One packet may yield no frame or several, so frames are taken until the decoder has none
    // ready.
    while (avcodec_receive_frame(decoder, frame) == 0) {
      if (facts.frames++ == 0) {
        uint8_t rgb[3];
        uint8_t* dst[4] = {rgb, nullptr, nullptr, nullptr};
        const int dstStride[4] = {3 * frame->width, 0, 0, 0};
        // One row of one pixel: the first source row scaled down to a single pixel would blend,
        // so the top-left pixel is read from a point-sampled copy of the first row.
        SwsContext* s = sws_getContext(frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), frame->width,
                                       frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr,
                                       nullptr, nullptr);
        std::string whole(static_cast<size_t>(3 * frame->width * (frame->height + 1)) + 64, '\0');
        dst[0] = reinterpret_cast<uint8_t*>(whole.data());
        sws_scale(s, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        sws_freeContext(s);
        for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>(whole[i]);
        // Bytes 0x12, 0x34, 0x56 pack to 0x00123456.
        facts.topLeft = (uint32_t(rgb[0]) << 16) | (uint32_t(rgb[1]) << 8) | rgb[2];
      }
    }
  };
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) avcodec_send_packet(decoder, packet);
    av_packet_unref(packet);
    take();
  }
  // A null packet starts draining; without it, frames the decoder still holds back would be
  // missing from the count.
  avcodec_send_packet(decoder, nullptr);
  take();
  facts.ok = true;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&decoder);
  avformat_close_input(&format);
  return facts;
}
