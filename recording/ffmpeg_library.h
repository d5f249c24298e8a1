// FFmpeg's libraries, loaded only when a video is asked for: a run without
// one (a picture, a GIF, --help) maps none of them and starts as quickly as
// the other programs. The functions the recorder calls are one table, found
// once in the libraries this build was compiled against.
#pragma once

#include <stddef.h>

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace recording {

// Every FFmpeg function the video recorder calls.
#define INTRO_FFMPEG_FUNCTIONS(X)                                                                                  \
    X(av_dict_free)                                                                                                \
    X(av_dict_set) X(av_frame_alloc) X(av_frame_free) X(av_frame_get_buffer) X(av_frame_make_writable) X(av_free)  \
        X(av_freep) X(av_log_set_callback) X(av_malloc) X(av_packet_alloc) X(av_packet_free) X(av_packet_ref)      \
            X(av_packet_rescale_ts) X(av_packet_unref) X(av_strerror) X(av_write_frame) X(av_write_trailer)        \
                X(avcodec_alloc_context3) X(avcodec_find_encoder_by_name) X(avcodec_free_context) X(avcodec_open2) \
                    X(avcodec_parameters_from_context) X(avcodec_receive_packet) X(avcodec_send_frame)             \
                        X(avformat_alloc_output_context2) X(avformat_free_context) X(avformat_new_stream)          \
                            X(avformat_write_header) X(avio_alloc_context) X(avio_context_free) X(avio_flush)

struct FfmpegLibrary {
#define INTRO_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    INTRO_FFMPEG_FUNCTIONS(INTRO_FFMPEG_POINTER)
#undef INTRO_FFMPEG_POINTER
};

// The libraries this build was compiled against, by their versioned names
// (libavutil.so.57, ...), the ones the others need first.
extern const char* const kFfmpegLibraryNames[];
extern const size_t kFfmpegLibraryCount;

// FFmpeg's functions, the libraries loaded on the first call; null, with
// `why` saying in one line which library or function is missing, when they
// cannot be. Later calls return the same answer.
const FfmpegLibrary* LoadFfmpeg(std::string& why);

// The table from libraries `names` (loaded in that order), the work of
// LoadFfmpeg: false, with `why`, when one cannot be loaded or lacks a
// function.
bool LoadFfmpegFrom(const char* const* names, size_t count, FfmpegLibrary& table, std::string& why);

}  // namespace recording
