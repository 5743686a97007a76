// The FFmpeg libraries, loaded when a film or a compressed picture first needs them rather than
// when a program starts: they and what they pull in are about a hundred shared objects, a third of
// a second of a cold start. This library defines the FFmpeg functions that the system's code calls;
// each finds the library's own function on its first call. When the libraries cannot be loaded, a
// call answers as FFmpeg does on failure: AVERROR(ENOSYS), a null pointer, or nothing.
#include <dlfcn.h>

#include <array>
#include <cerrno>
#include <type_traits>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// The order is that of the names in Symbol, as the values index its table. The last one is the
// number of libraries and not a library.
enum Library { kUtil, kCodec, kFormat, kScale, kLibraries };

// Finds a function by name in one library. The first call opens all four libraries, and the table
// then stays for the life of the process: a library that failed to load keeps its null handle and
// is not tried again. The handles are never closed, so the addresses given out stay valid.
// Initialising a local static is thread-safe, so two threads may make the first call together.
void* Symbol(Library library, const char* name) {
  static const std::array<void*, kLibraries> handles = [] {
    // The major version comes from the headers this was compiled with, so that the structures the
    // callers read have the layout the library uses. With a major version of 60, the codec name
    // would be "libavcodec.so.60".
    const char* const names[kLibraries] = {
        "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR), "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR), "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR)};
    std::array<void*, kLibraries> opened{};
    // Resolving everything now makes a library with missing symbols fail here, where it can be
    // answered, rather than in the middle of a later call. Local scope keeps its names from being
    // offered to libraries loaded afterwards.
    for (int i = 0; i < kLibraries; ++i) opened[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
    return opened;
  }();
  // The search is limited to the handle's library and what it depends on. A search of the whole
  // program could find the forwarding function of the same name, which would then call itself.
  return handles[library] ? dlsym(handles[library], name) : nullptr;
}

// Takes the result type from the function pointer, which also settles the answer when the pointer
// is null. The arguments have a pack of their own, so they convert to the parameter types as in a
// direct call.
template <typename Result, typename... Parameters, typename... Arguments>
Result Call(Result (*real)(Parameters...), Arguments&&... arguments) {
  if (real) return real(std::forward<Arguments>(arguments)...);
  // The branches must be chosen at compile time, because returning a null pointer would not
  // compile for a function that gives an int. The error code is negative, so the callers' usual
  // tests for less than 0 catch it.
  if constexpr (std::is_void_v<Result>) {
    return;
  } else if constexpr (std::is_pointer_v<Result>) {
    return nullptr;
  } else {
    return AVERROR(ENOSYS);
  }
}

}  // namespace

// The library's own function of that name, looked up once.
#define TALVO_AV_FORWARD(library, name, ...)                                                     \
  Call([] {                                                                                     \
    static const auto real = reinterpret_cast<decltype(&::name)>(Symbol(library, #name));       \
    return real;                                                                                \
  }() __VA_OPT__(, ) __VA_ARGS__)

extern "C" {
#pragma GCC visibility push(default)

// Each function below keeps its own static pointer, so the lookup by name happens once for each,
// and a lookup that failed is remembered as well. The signatures have to agree with the FFmpeg
// headers, which declare the same C functions.
void av_dict_free(AVDictionary **m) { TALVO_AV_FORWARD(kUtil, av_dict_free, m); }
int av_dict_set(AVDictionary **pm, const char *key, const char *value, int flags) { return TALVO_AV_FORWARD(kUtil, av_dict_set, pm, key, value, flags); }
const AVInputFormat * av_find_input_format(const char *short_name) { return TALVO_AV_FORWARD(kFormat, av_find_input_format, short_name); }
AVFrame * av_frame_alloc() { return TALVO_AV_FORWARD(kUtil, av_frame_alloc); }
// Without the library this leaves the caller's pointer as it is; no frame could have been
// allocated then, so there is nothing to release.
void av_frame_free(AVFrame **frame) { TALVO_AV_FORWARD(kUtil, av_frame_free, frame); }
int av_frame_get_buffer(AVFrame *frame, int align) { return TALVO_AV_FORWARD(kUtil, av_frame_get_buffer, frame, align); }
int av_frame_make_writable(AVFrame *frame) { return TALVO_AV_FORWARD(kUtil, av_frame_make_writable, frame); }
void av_frame_move_ref(AVFrame *dst, AVFrame *src) { TALVO_AV_FORWARD(kUtil, av_frame_move_ref, dst, src); }
void av_frame_unref(AVFrame *frame) { TALVO_AV_FORWARD(kUtil, av_frame_unref, frame); }
// Memory from av_malloc has to come back through this or av_freep, not through the C library's
// free.
void av_free(void *ptr) { TALVO_AV_FORWARD(kUtil, av_free, ptr); }
void av_freep(void *ptr) { TALVO_AV_FORWARD(kUtil, av_freep, ptr); }
int av_interleaved_write_frame(AVFormatContext *s, AVPacket *pkt) { return TALVO_AV_FORWARD(kFormat, av_interleaved_write_frame, s, pkt); }
void * av_malloc(size_t size) { return TALVO_AV_FORWARD(kUtil, av_malloc, size); }
// The packet functions belong to libavcodec, while the frame functions above belong to libavutil;
// the library named here must be the one that exports the function.
int av_new_packet(AVPacket *pkt, int size) { return TALVO_AV_FORWARD(kCodec, av_new_packet, pkt, size); }
AVPacket * av_packet_alloc() { return TALVO_AV_FORWARD(kCodec, av_packet_alloc); }
void av_packet_free(AVPacket **pkt) { TALVO_AV_FORWARD(kCodec, av_packet_free, pkt); }
void av_packet_rescale_ts(AVPacket *pkt, AVRational tb_src, AVRational tb_dst) { TALVO_AV_FORWARD(kCodec, av_packet_rescale_ts, pkt, tb_src, tb_dst); }
void av_packet_unref(AVPacket *pkt) { TALVO_AV_FORWARD(kCodec, av_packet_unref, pkt); }
const AVPixFmtDescriptor * av_pix_fmt_desc_get(enum AVPixelFormat pix_fmt) { return TALVO_AV_FORWARD(kUtil, av_pix_fmt_desc_get, pix_fmt); }
int av_read_frame(AVFormatContext *s, AVPacket *pkt) { return TALVO_AV_FORWARD(kFormat, av_read_frame, s, pkt); }
int av_seek_frame(AVFormatContext *s, int stream_index, int64_t timestamp, int flags) { return TALVO_AV_FORWARD(kFormat, av_seek_frame, s, stream_index, timestamp, flags); }
int av_write_trailer(AVFormatContext *s) { return TALVO_AV_FORWARD(kFormat, av_write_trailer, s); }
AVCodecContext * avcodec_alloc_context3(const AVCodec *codec) { return TALVO_AV_FORWARD(kCodec, avcodec_alloc_context3, codec); }
// A null answer reads as an unknown codec: AviReader::Open fails on it, and FilmWriter::Create
// does the same for a missing encoder.
const AVCodec * avcodec_find_decoder(enum AVCodecID id) { return TALVO_AV_FORWARD(kCodec, avcodec_find_decoder, id); }
const AVCodec * avcodec_find_encoder(enum AVCodecID id) { return TALVO_AV_FORWARD(kCodec, avcodec_find_encoder, id); }
void avcodec_flush_buffers(AVCodecContext *avctx) { TALVO_AV_FORWARD(kCodec, avcodec_flush_buffers, avctx); }
void avcodec_free_context(AVCodecContext **avctx) { TALVO_AV_FORWARD(kCodec, avcodec_free_context, avctx); }
int avcodec_open2(AVCodecContext *avctx, const AVCodec *codec, AVDictionary **options) { return TALVO_AV_FORWARD(kCodec, avcodec_open2, avctx, codec, options); }
int avcodec_parameters_from_context(AVCodecParameters *par, const AVCodecContext *codec) { return TALVO_AV_FORWARD(kCodec, avcodec_parameters_from_context, par, codec); }
int avcodec_parameters_to_context(AVCodecContext *codec, const AVCodecParameters *par) { return TALVO_AV_FORWARD(kCodec, avcodec_parameters_to_context, codec, par); }
// The fallback is neither 0 nor EAGAIN, so the loop in AviReader's DecodeNext ends instead of
// asking for packets forever.
int avcodec_receive_frame(AVCodecContext *avctx, AVFrame *frame) { return TALVO_AV_FORWARD(kCodec, avcodec_receive_frame, avctx, frame); }
int avcodec_receive_packet(AVCodecContext *avctx, AVPacket *avpkt) { return TALVO_AV_FORWARD(kCodec, avcodec_receive_packet, avctx, avpkt); }
int avcodec_send_frame(AVCodecContext *avctx, const AVFrame *frame) { return TALVO_AV_FORWARD(kCodec, avcodec_send_frame, avctx, frame); }
int avcodec_send_packet(AVCodecContext *avctx, const AVPacket *avpkt) { return TALVO_AV_FORWARD(kCodec, avcodec_send_packet, avctx, avpkt); }
int avformat_alloc_output_context2(AVFormatContext **ctx, const AVOutputFormat *oformat, const char *format_name, const char *filename) { return TALVO_AV_FORWARD(kFormat, avformat_alloc_output_context2, ctx, oformat, format_name, filename); }
// Closes and frees a context that was opened for reading; one made for writing is released with
// avformat_free_context instead.
void avformat_close_input(AVFormatContext **s) { TALVO_AV_FORWARD(kFormat, avformat_close_input, s); }
void avformat_free_context(AVFormatContext *s) { TALVO_AV_FORWARD(kFormat, avformat_free_context, s); }
AVStream * avformat_new_stream(AVFormatContext *s, const AVCodec *c) { return TALVO_AV_FORWARD(kFormat, avformat_new_stream, s, c); }
int avformat_open_input(AVFormatContext **ps, const char *url, const AVInputFormat *fmt, AVDictionary **options) { return TALVO_AV_FORWARD(kFormat, avformat_open_input, ps, url, fmt, options); }
int avformat_write_header(AVFormatContext *s, AVDictionary **options) { return TALVO_AV_FORWARD(kFormat, avformat_write_header, s, options); }
// The callbacks are passed on untouched, so the library calls straight into the caller's code. On
// a null result the buffer still belongs to the caller.
AVIOContext * avio_alloc_context(unsigned char *buffer, int buffer_size, int write_flag, void *opaque, int (*read_packet)(void *opaque, uint8_t *buf, int buf_size), int (*write_packet)(void *opaque, uint8_t *buf, int buf_size), int64_t (*seek)(void *opaque, int64_t offset, int whence)) { return TALVO_AV_FORWARD(kFormat, avio_alloc_context, buffer, buffer_size, write_flag, opaque, read_packet, write_packet, seek); }
void avio_context_free(AVIOContext **s) { TALVO_AV_FORWARD(kFormat, avio_context_free, s); }
void avio_flush(AVIOContext *s) { TALVO_AV_FORWARD(kFormat, avio_flush, s); }
void sws_freeContext(struct SwsContext *swsContext) { TALVO_AV_FORWARD(kScale, sws_freeContext, swsContext); }
struct SwsContext * sws_getCachedContext(struct SwsContext *context, int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param) { return TALVO_AV_FORWARD(kScale, sws_getCachedContext, context, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param); }
struct SwsContext * sws_getContext(int srcW, int srcH, enum AVPixelFormat srcFormat, int dstW, int dstH, enum AVPixelFormat dstFormat, int flags, SwsFilter *srcFilter, SwsFilter *dstFilter, const double *param) { return TALVO_AV_FORWARD(kScale, sws_getContext, srcW, srcH, srcFormat, dstW, dstH, dstFormat, flags, srcFilter, dstFilter, param); }
// The fallback is negative where success is the number of rows written, so a test for 0 or less
// covers both kinds of failure.
int sws_scale(struct SwsContext *c, const uint8_t *const srcSlice[], const int srcStride[], int srcSliceY, int srcSliceH, uint8_t *const dst[], const int dstStride[]) { return TALVO_AV_FORWARD(kScale, sws_scale, c, srcSlice, srcStride, srcSliceY, srcSliceH, dst, dstStride); }

#pragma GCC visibility pop
}  // extern "C"
