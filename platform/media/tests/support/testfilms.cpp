/*
 * Makes small films whose pixels can be worked out from the frame number and row alone. Write
 * refuses empty pictures, then goes one of two ways: WriteRiff lays out the AVI byte by byte in
 * memory and writes it in one go, while WriteEncoded sends the frames through FFmpeg. Both take
 * their pixels from IndexAt and RgbOf, so every kind shows the same picture. In the RIFF way the
 * headers and FrameBits must agree on row order, depth and compression, as both are derived from
 * the same Kind.
 */
#include "testfilms.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace testfilms {

namespace {

constexpr uint32_t kTable[kColours] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                       0xFF00FF, 0x00FFFF, 0x808080, 0xFF8000};
constexpr int kFps = 10;
constexpr uint8_t kBandIndex = kColours;  // palette entry of the band

// Gives false so that a caller can return it directly; why may be null.
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// Palette index of a pixel (row 0 at the top).
uint8_t IndexAt(int frame, int row, int height) {
  // At a height of 24 rows 0 to 5 are band; below them frame 9 has index 1, as frame 1 does.
  return row < BandRows(height) ? kBandIndex : static_cast<uint8_t>(frame % kColours);
}

// Takes indexes 0 to kBandIndex only; a greater one would read past kTable.
uint32_t RgbOf(uint8_t index) { return index == kBandIndex ? kBand : kTable[index]; }

// A RIFF file put together in memory.
struct Riff {
  std::vector<uint8_t> bytes;
  void U16(uint32_t v) {
    for (int i = 0; i < 2; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Tag(const char* fourcc) { bytes.insert(bytes.end(), fourcc, fourcc + 4); }
  // The size is unknown until the body is written, so 0 holds its place. An offset is returned,
  // not a pointer, because the vector may move as it grows.
  size_t Open(const char* tag, const char* list = nullptr) {  // returns where the size goes
    Tag(tag);
    const size_t at = bytes.size();
    U32(0);
    if (list) Tag(list);
    return at;
  }
  // Fills in the size of all that was appended since Open, less the four bytes of the size itself.
  // Inner chunks must be closed before the list around them, which then covers them whole.
  void Close(size_t at) {
    if (bytes.size() % 2) bytes.push_back(0);
    const uint32_t size = static_cast<uint32_t>(bytes.size() - at - 4);
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(size >> (8 * i));
  }
};

// One frame's bits as the AVI stores them.
std::vector<uint8_t> FrameBits(Kind kind, int frame, int width, int height) {
  std::vector<uint8_t> bits;
  const bool topDown = kind == Kind::Bgr24TopDown;
  for (int i = 0; i < height; ++i) {
    // With 8 rows stored bottom-up, i = 0 is picture row 7.
    const int row = topDown ? i : height - 1 - i;  // rows in storage order, as picture rows
    // Uncompressed rows are padded to four bytes counted from their own start: 6 pixels of 24 bits
    // take 18 bytes and are stored as 20.
    const size_t rowStart = bits.size();
    if (kind == Kind::Msrle) {
      for (int x = 0; x < width;) {
        // A run's length has one byte, so a row of 300 pixels becomes runs of 255 and 45.
        const int run = std::min(255, width - x);
        bits.push_back(static_cast<uint8_t>(run));
        bits.push_back(IndexAt(frame, row, height));
        x += run;
      }
      bits.push_back(0);
      bits.push_back(i + 1 == height ? 1 : 0);  // end of line, or end of picture
      continue;
    }
    for (int x = 0; x < width; ++x) {
      const uint8_t index = IndexAt(frame, row, height);
      if (kind == Kind::Pal8) {
        bits.push_back(index);
      } else {
        const uint32_t c = RgbOf(index);
        // Blue goes first: 0xFF8000 is stored as 00 80 FF.
        bits.insert(bits.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
      }
    }
    while ((bits.size() - rowStart) % 4) bits.push_back(0);
  }
  return bits;
}

bool WriteRiff(const std::string& path, Kind kind, int width, int height, int frames,
               std::string* why) {
  const bool paletted = kind == Kind::Pal8 || kind == Kind::Msrle;
  const uint32_t compression = kind == Kind::Msrle ? 1 : 0;  // BI_RLE8 or BI_RGB
  const int bitCount = paletted ? 8 : 24;
  // Rows rounded up to four bytes: 5 pixels of 24 bits are 120 bits, so 4 words or 16 bytes. For
  // Msrle this is the unpacked size; the chunks and index carry the packed one.
  const uint32_t imageSize = static_cast<uint32_t>(((bitCount * width + 31) / 32) * 4 * height);
  Riff f;
  const size_t riff = f.Open("RIFF", "AVI ");
  const size_t hdrl = f.Open("LIST", "hdrl");
  const size_t avih = f.Open("avih");
  for (uint32_t v : {1000000u / kFps, 0u, 0u, 0x10u, uint32_t(frames), 0u, 1u, imageSize,
                     uint32_t(width), uint32_t(height), 0u, 0u, 0u, 0u})
    f.U32(v);
  f.Close(avih);
  const size_t strl = f.Open("LIST", "strl");
  const size_t strh = f.Open("strh");
  f.Tag("vids");
  f.Tag(kind == Kind::Msrle ? "mrle" : "DIB ");
  f.U32(0);
  f.U16(0);
  f.U16(0);
  // The 1 and kFps are the stream's scale and rate, a tenth of a second a frame, and must agree
  // with the 100000 microseconds in avih.
  for (uint32_t v : {0u, 1u, uint32_t(kFps), 0u, uint32_t(frames), imageSize, 0xFFFFFFFFu, 0u})
    f.U32(v);
  f.U16(0);
  f.U16(0);
  f.U16(width);
  f.U16(height);
  f.Close(strh);
  const size_t strf = f.Open("strf");
  // The sign tells a reader the row order, so it must match the order FrameBits stores for this
  // kind.
  const int32_t storedHeight = kind == Kind::Bgr24TopDown ? -height : height;
  for (uint32_t v : {40u, uint32_t(width), uint32_t(storedHeight)}) f.U32(v);
  f.U16(1);
  f.U16(bitCount);
  for (uint32_t v : {compression, imageSize, 0u, 0u, paletted ? 256u : 0u, 0u}) f.U32(v);
  if (paletted) {
    for (int i = 0; i < 256; ++i) {
      // The header declares 256 entries, so all are written; those past the band's are black, and
      // the test keeps RgbOf within its table.
      const uint32_t c = i <= kBandIndex ? RgbOf(static_cast<uint8_t>(i)) : 0;
      f.U32(c & 0xFFFFFF);  // blue, green, red, reserved
    }
  }
  f.Close(strf);
  f.Close(strl);
  f.Close(hdrl);
  const size_t movi = f.Open("LIST", "movi");
  const size_t moviStart = movi + 4;  // index offsets count from the list's "movi"
  struct Entry {
    uint32_t offset, size;
  };
  std::vector<Entry> index;
  const char* chunk = kind == Kind::Msrle ? "00dc" : "00db";
  for (int k = 0; k < frames; ++k) {
    const std::vector<uint8_t> bits = FrameBits(kind, k, width, height);
    // Taken before the chunk is opened, so the offset is that of its tag: 4 for the first frame,
    // just after "movi".
    index.push_back({uint32_t(f.bytes.size() - moviStart), uint32_t(bits.size())});
    const size_t at = f.Open(chunk);
    f.bytes.insert(f.bytes.end(), bits.begin(), bits.end());
    f.Close(at);
  }
  f.Close(movi);
  const size_t idx1 = f.Open("idx1");
  for (const Entry& e : index) {
    f.Tag(chunk);
    f.U32(0x10);
    f.U32(e.offset);
    f.U32(e.size);
  }
  f.Close(idx1);
  f.Close(riff);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return Fail(why, "cannot write " + path);
  const bool ok = std::fwrite(f.bytes.data(), 1, f.bytes.size(), out) == f.bytes.size();
  // fclose comes first in the test so that the file is closed even after a short write, and a
  // failure to flush counts too.
  return std::fclose(out) == 0 && ok ? true : Fail(why, "cannot write " + path);
}

// Encodes every frame through FFmpeg's encoder and AVI muxer.
bool WriteEncoded(const std::string& path, int width, int height, int frames, std::string* why) {
  av_log_set_level(AV_LOG_ERROR);  // the JPEG colour range notice is expected
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  AVFormatContext* out = nullptr;
  // The muxer is asked for by name, so the path's extension does not matter.
  if (!codec || avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0)
    return Fail(why, "no motion JPEG encoder or AVI muxer");
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  AVFrame* yuv = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  SwsContext* convert = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height,
                                       AV_PIX_FMT_YUVJ420P, SWS_POINT, nullptr, nullptr, nullptr);
  AVStream* stream = avformat_new_stream(out, nullptr);
  // From here failures only clear ok, so that every path reaches the clean-up at the end.
  bool ok = enc && yuv && packet && convert && stream;
  if (ok) {
    enc->width = width;
    enc->height = height;
    enc->time_base = {1, kFps};
    enc->pix_fmt = AV_PIX_FMT_YUVJ420P;
    // Asks for a fixed quality rather than a bit rate, which keeps the colours close to those
    // drawn.
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = FF_QP2LAMBDA * 2;
    yuv->format = enc->pix_fmt;
    yuv->width = width;
    yuv->height = height;
    ok = avcodec_open2(enc, codec, nullptr) >= 0 &&
         avcodec_parameters_from_context(stream->codecpar, enc) >= 0 &&
         av_frame_get_buffer(yuv, 0) >= 0 &&
         avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
  }
  if (ok) {
    // Only a wish: writing the header may change the stream's time base, hence the rescaling in
    // drain.
    stream->time_base = enc->time_base;
    ok = avformat_write_header(out, nullptr) >= 0;
  }
  auto drain = [&] {
    // Stops when the encoder wants another frame or, once flushed, has no more to give.
    while (avcodec_receive_packet(enc, packet) == 0) {
      av_packet_rescale_ts(packet, enc->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(out, packet) < 0) ok = false;
    }
  };
  std::vector<uint8_t> bgr(static_cast<size_t>(width) * height * 3);
  for (int k = 0; ok && k < frames; ++k) {
    uint8_t* p = bgr.data();
    for (int row = 0; row < height; ++row)
      for (int x = 0; x < width; ++x, p += 3) {
        const uint32_t c = RgbOf(IndexAt(k, row, height));
        p[0] = uint8_t(c);
        p[1] = uint8_t(c >> 8);
        p[2] = uint8_t(c >> 16);
      }
    const uint8_t* src[1] = {bgr.data()};
    const int srcStride[1] = {width * 3};
    // The encoder may still hold the last frame's buffer, so it must be made writable before it is
    // drawn over.
    ok = av_frame_make_writable(yuv) >= 0 &&
         sws_scale(convert, src, srcStride, 0, height, yuv->data, yuv->linesize) > 0;
    yuv->pts = k;
    ok = ok && avcodec_send_frame(enc, yuv) >= 0;
    drain();
  }
  if (ok) {
    // A null frame tells the encoder there are no more; what it held back must be drained before
    // the trailer closes the film.
    avcodec_send_frame(enc, nullptr);
    drain();
    ok = av_write_trailer(out) >= 0 && ok;
  }
  // The output is closed while its context still exists. The frees accept null, so this also
  // serves when an allocation failed.
  if (out && out->pb) avio_closep(&out->pb);
  sws_freeContext(convert);
  av_packet_free(&packet);
  av_frame_free(&yuv);
  avcodec_free_context(&enc);
  avformat_free_context(out);
  return ok ? true : Fail(why, "cannot encode " + path);
}

}  // namespace

// The second remainder keeps negative frames in the table: -1 gives -1, then 7.
uint32_t Colour(int frame) { return kTable[((frame % kColours) + kColours) % kColours]; }

// A height of 3 would give 0 rows, so it is raised to 1; at height 1 the band is the whole
// picture.
int BandRows(int height) { return std::max(1, height / 4); }

bool Write(const std::string& path, Kind kind, int width, int height, int frames,
           std::string* why) {
  if (width < 1 || height < 1 || frames < 1) return Fail(why, "no picture");
  return kind == Kind::Mjpeg ? WriteEncoded(path, width, height, frames, why)
                             : WriteRiff(path, kind, width, height, frames, why);
}

}  // namespace testfilms
