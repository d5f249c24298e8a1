// The video recorder on FFmpeg's libraries: the refreshes sampled as the GIF
// recorder samples them, each new picture rendered, scaled to the frame
// size in the look asked for and (for 4:2:0) converted once, and every output frame handed
// to the encoder as the run goes, so memory stays bounded whatever its
// length. The muxer writes through the result file; the .mp4's second pass,
// which moves its index to the front, reads the file back through it.
#include "recording/video_recorder.h"

#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>

#include "display/crt_scale.h"
#include "display/render.h"
#include "recording/ffmpeg_library.h"
#include "recording/recording_file.h"
#include "recording/refresh_sampler.h"
#include "recording/yuv420.h"
#include "results/messages.h"

namespace recording {

bool VideoAvailable() { return true; }

namespace {

// FFmpeg's functions, loaded by the first Open.
const FfmpegLibrary* av = nullptr;

// The threads that convert a picture to 4:2:0 at once, each a band of rows:
// at 2880x2160 one thread alone takes longer than the encoder's own share
// of a frame.
constexpr int kMaxConversionThreads = 16;

constexpr int kIoBufferBytes = 1 << 16;

const char* MuxerName(VideoKind kind) {
    switch (kind) {
        case VideoKind::Matroska: return "matroska";
        case VideoKind::Mp4: return "mp4";
        case VideoKind::WebM: return "webm";
    }
    return "matroska";
}

const char* EncoderName(VideoKind kind) {
    switch (kind) {
        case VideoKind::Matroska: return "ffv1";
        case VideoKind::Mp4: return "libx264";
        case VideoKind::WebM: return "libvpx-vp9";
    }
    return "ffv1";
}

// The file read back for the .mp4's second pass, from its own offset.
struct ReadBack {
    int fd;
    bool ownFd;
    int64_t at = 0;
};

int ReadBackPacket(void* opaque, uint8_t* buffer, int size) {
    auto& source = *static_cast<ReadBack*>(opaque);
    for (;;) {
        const ssize_t n = pread(source.fd, buffer, static_cast<size_t>(size), source.at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return AVERROR(errno);
        if (n == 0) return AVERROR_EOF;
        source.at += n;
        return static_cast<int>(n);
    }
}

int64_t ReadBackSeek(void* opaque, int64_t offset, int whence) {
    auto& source = *static_cast<ReadBack*>(opaque);
    struct stat st;
    switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: source.at = offset; break;
        case SEEK_CUR: source.at += offset; break;
        case SEEK_END:
        case AVSEEK_SIZE:
            if (fstat(source.fd, &st) != 0) return AVERROR(errno);
            if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return st.st_size;
            source.at = st.st_size + offset;
            break;
        default: return AVERROR(EINVAL);
    }
    return source.at;
}

}  // namespace

struct VideoRecorder::State : RecordingFile {
    VideoSettings settings;
    uint32_t rate = 70;
    bool seekable = false;
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    AVStream* stream = nullptr;
    AVFrame* rgb = nullptr;    // the scaled picture, 0x00RRGGBB words
    AVFrame* coded = nullptr;  // what the encoder takes: rgb itself, or 4:2:0
    AVPacket* packet = nullptr;
    // FFV1 codes every frame on its own: a picture that stands for several
    // frames is coded once and its packet written again for the rest.
    AVPacket* repeat = nullptr;
    bool repeatReady = false;

    RefreshSampler sampler;
    display::ScreenScaler scaler;
    std::unique_ptr<display::Image> image = std::make_unique<display::Image>();
    // The latest refresh sampled, whose picture `coded` holds, not yet
    // handed out: its frames follow once the next refresh or the end is
    // known. Frames before it (the run's first moments) show it too.
    bool havePicture = false;
    bool fresh = false;  // the picture has not been handed to the encoder yet
    uint64_t nextFrame = 0;

    ~State() {
        if (av == nullptr) return;
        if (coded != rgb) av->av_frame_free(&coded);
        av->av_frame_free(&rgb);
        av->av_packet_free(&packet);
        av->av_packet_free(&repeat);
        av->avcodec_free_context(&codec);
        if (format != nullptr) {
            format->pb = nullptr;
            av->avformat_free_context(format);
        }
        if (io != nullptr) {
            av->av_freep(&io->buffer);
            av->avio_context_free(&io);
        }
    }

    // A library's failure in its own words, or as "out of memory" where
    // an allocation failed: its ENOMEM, or behind an encoder's generic
    // error the log of a failed allocation (libvpx's "Memory allocation
    // error") or malloc's ENOMEM left in errno (x264's, which it tells on
    // standard error itself).
    void FailAv(int error) {
        const bool allocation = error == AVERROR_EXTERNAL && errno == ENOMEM;
        if (error == AVERROR(ENOMEM) || allocation || allocationFailed.exchange(false)) {
            Fail("out of memory");
            return;
        }
        char text[AV_ERROR_MAX_STRING_SIZE];
        av->av_strerror(error, text, sizeof text);
        Fail(text);
    }
    static std::atomic<bool> allocationFailed;
    // The libraries' log, otherwise silent: failures are told in one line,
    // by FailAv. Encoder threads log too, hence the atomic flag.
    static void OnLibraryLog(void*, int level, const char* format, va_list arguments) {
        if (level > AV_LOG_ERROR) return;
        char text[256];
        vsnprintf(text, sizeof text, format, arguments);
        if (strstr(text, "malloc") != nullptr || strcasestr(text, "memory allocation") != nullptr ||
            strcasestr(text, "out of memory") != nullptr) {
            allocationFailed = true;
        }
    }

    bool Open(const std::string& name, const VideoSettings& wanted, const char* option);
    bool OpenEncoder();
    bool OpenMuxer();
    void Picture(const pc::Machine& machine, uint64_t refreshNs);
    void ToYuv420();
    void HandOut(uint64_t untilNs, uint64_t frameLimit);
    bool Encode(AVFrame* frame);
    bool Drain();
    bool WritePacket(AVPacket* p);

    // The muxer's file: written through the result, seeked where it can
    // be, read back for the .mp4's second pass.
    static int WriteBytes(void* opaque, uint8_t* bytes, int length);
    static int64_t SeekOutput(void* opaque, int64_t offset, int whence);
    static int OpenReadBack(AVFormatContext* format, AVIOContext** pb, const char*, int flags, AVDictionary**);
    static int CloseReadBack(AVFormatContext*, AVIOContext* pb);
};

int VideoRecorder::State::WriteBytes(void* opaque, uint8_t* bytes, int length) {
    auto& s = *static_cast<VideoRecorder::State*>(opaque);
    s.out.Write(bytes, static_cast<size_t>(length));
    return s.out.Ok() ? length : AVERROR(EIO);
}

int64_t VideoRecorder::State::SeekOutput(void* opaque, int64_t offset, int whence) {
    auto& s = *static_cast<VideoRecorder::State*>(opaque);
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) return -1;
    if (!s.out.Flush()) return AVERROR(EIO);
    const off_t at = lseek(s.out.Descriptor(), static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : static_cast<int64_t>(at);
}

// The .mp4's second pass opens the file again, for reading: the result's
// own descriptor where it may be read (the temporary file), otherwise the
// path afresh (a link to a regular file).
int VideoRecorder::State::OpenReadBack(AVFormatContext* format, AVIOContext** pb, const char*, int flags,
                                       AVDictionary**) {
    auto& s = *static_cast<VideoRecorder::State*>(format->opaque);
    if ((flags & AVIO_FLAG_WRITE) != 0 || !s.out.Flush()) return AVERROR(EIO);
    auto source = std::make_unique<ReadBack>(ReadBack{s.out.Descriptor(), false});
    if ((fcntl(source->fd, F_GETFL) & O_ACCMODE) == O_WRONLY) {
        source->fd = open(s.out.Path().c_str(), O_RDONLY | O_CLOEXEC);
        if (source->fd < 0) return AVERROR(errno);
        source->ownFd = true;
    }
    auto* buffer = static_cast<uint8_t*>(av->av_malloc(kIoBufferBytes));
    if (buffer == nullptr) return AVERROR(ENOMEM);
    *pb = av->avio_alloc_context(buffer, kIoBufferBytes, 0, source.get(), ReadBackPacket, nullptr, ReadBackSeek);
    if (*pb == nullptr) {
        av->av_free(buffer);
        return AVERROR(ENOMEM);
    }
    source.release();
    return 0;
}

int VideoRecorder::State::CloseReadBack(AVFormatContext*, AVIOContext* pb) {
    auto* source = static_cast<ReadBack*>(pb->opaque);
    if (source->ownFd) close(source->fd);
    delete source;
    av->av_freep(&pb->buffer);
    av->avio_context_free(&pb);
    return 0;
}

bool VideoRecorder::State::OpenEncoder() {
    const AVCodec* encoder = av->avcodec_find_encoder_by_name(EncoderName(settings.kind));
    if (encoder == nullptr) {
        Fail((std::string("this FFmpeg has no ") + EncoderName(settings.kind) + " encoder").c_str());
        return false;
    }
    codec = av->avcodec_alloc_context3(encoder);
    if (codec == nullptr) {
        FailAv(AVERROR(ENOMEM));
        return false;
    }
    codec->width = settings.width;
    codec->height = settings.height;
    codec->time_base = AVRational{1, static_cast<int>(rate)};
    codec->framerate = AVRational{static_cast<int>(rate), 1};
    // Square pixels on a 4:3 frame: players show 4:3 without guessing.
    codec->sample_aspect_ratio = AVRational{1, 1};
    codec->thread_count = VideoEncoderThreads();
    AVDictionary* options = nullptr;
    if (settings.kind == VideoKind::Matroska) {
        // 0x00RRGGBB words as they lie in memory: FFV1 takes them as they
        // are, losslessly. Every frame a key frame (a player can seek to
        // any refresh) cut into slices that the cores encode at once.
        codec->pix_fmt = AV_PIX_FMT_0RGB32;
        codec->gop_size = 1;
        codec->thread_type = FF_THREAD_SLICE;
        av->av_dict_set(&options, "level", "3", 0);
        av->av_dict_set(&options, "slices", "24", 0);
        av->av_dict_set(&options, "slicecrc", "1", 0);
        av->av_dict_set(&options, "coder", "range_def", 0);
    } else {
        // BT.709 at the studio range, as HD video is, and said so in the
        // file.
        codec->pix_fmt = AV_PIX_FMT_YUV420P;
        codec->colorspace = AVCOL_SPC_BT709;
        codec->color_primaries = AVCOL_PRI_BT709;
        codec->color_trc = AVCOL_TRC_BT709;
        codec->color_range = AVCOL_RANGE_MPEG;
        codec->gop_size = static_cast<int>(2 * rate);
        if (settings.kind == VideoKind::Mp4) {
            // A constant quality high enough that a video site's own
            // re-encoding starts from a clean picture.
            av->av_dict_set(&options, "preset", "faster", 0);
            av->av_dict_set(&options, "crf", "17", 0);
            av->av_dict_set(&options, "profile", "high", 0);
        } else {
            codec->bit_rate = 0;  // constant quality
            av->av_dict_set(&options, "crf", "18", 0);
            av->av_dict_set(&options, "deadline", "realtime", 0);
            av->av_dict_set(&options, "cpu-used", "8", 0);
            av->av_dict_set(&options, "row-mt", "1", 0);
            av->av_dict_set(&options, "tile-columns", "2", 0);
        }
    }
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    errno = 0;
    const int error = av->avcodec_open2(codec, encoder, &options);
    av->av_dict_free(&options);
    if (error < 0) {
        FailAv(error);
        return false;
    }
    rgb = av->av_frame_alloc();
    packet = av->av_packet_alloc();
    repeat = av->av_packet_alloc();
    if (rgb == nullptr || packet == nullptr || repeat == nullptr) {
        FailAv(AVERROR(ENOMEM));
        return false;
    }
    rgb->format = AV_PIX_FMT_0RGB32;
    rgb->width = settings.width;
    rgb->height = settings.height;
    int got = av->av_frame_get_buffer(rgb, 0);
    if (got < 0) {
        FailAv(got);
        return false;
    }
    if (settings.kind == VideoKind::Matroska) {
        coded = rgb;
        return true;
    }
    coded = av->av_frame_alloc();
    if (coded == nullptr) {
        FailAv(AVERROR(ENOMEM));
        return false;
    }
    coded->format = AV_PIX_FMT_YUV420P;
    coded->width = settings.width;
    coded->height = settings.height;
    coded->colorspace = AVCOL_SPC_BT709;
    coded->color_range = AVCOL_RANGE_MPEG;
    got = av->av_frame_get_buffer(coded, 0);
    if (got < 0) {
        FailAv(got);
        return false;
    }
    return true;
}

bool VideoRecorder::State::OpenMuxer() {
    const int made = av->avformat_alloc_output_context2(&format, nullptr, MuxerName(settings.kind), out.Path().c_str());
    if (made < 0 || format == nullptr) {
        FailAv(made < 0 ? made : AVERROR(ENOMEM));
        return false;
    }
    auto* buffer = static_cast<uint8_t*>(av->av_malloc(kIoBufferBytes));
    io = buffer == nullptr ? nullptr
                           : av->avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, WriteBytes,
                                                    seekable ? SeekOutput : nullptr);
    if (io == nullptr) {
        av->av_free(buffer);
        FailAv(AVERROR(ENOMEM));
        return false;
    }
    format->pb = io;
    format->flags |= AVFMT_FLAG_CUSTOM_IO;
    format->opaque = this;
    format->io_open = OpenReadBack;
    format->io_close2 = CloseReadBack;
    if (!OpenEncoder()) return false;
    stream = av->avformat_new_stream(format, nullptr);
    if (stream == nullptr) {
        FailAv(AVERROR(ENOMEM));
        return false;
    }
    stream->time_base = codec->time_base;
    stream->avg_frame_rate = codec->framerate;
    stream->r_frame_rate = codec->framerate;
    stream->sample_aspect_ratio = codec->sample_aspect_ratio;
    int error = av->avcodec_parameters_from_context(stream->codecpar, codec);
    // Each muxer writes the common keys as its own kind of tag: the .mp4's
    // iTunes-style atoms, Matroska's and WebM's simple tags.
    for (const auto& [key, value] : {std::pair{"title", &settings.title}, std::pair{"artist", &settings.artist},
                                     std::pair{"date", &settings.date}, std::pair{"comment", &settings.comment}}) {
        if (!value->empty()) av->av_dict_set(&format->metadata, key, value->c_str(), 0);
    }
    AVDictionary* options = nullptr;
    if (settings.kind == VideoKind::Mp4) av->av_dict_set(&options, "movflags", "+faststart", 0);
    if (error >= 0) error = av->avformat_write_header(format, &options);
    av->av_dict_free(&options);
    if (error < 0) {
        FailAv(error);
        return false;
    }
    return true;
}

bool VideoRecorder::State::Drain() {
    for (;;) {
        const int got = av->avcodec_receive_packet(codec, packet);
        if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
        if (got < 0) {
            FailAv(got);
            return false;
        }
        if (settings.kind == VideoKind::Matroska) {
            av->av_packet_unref(repeat);
            repeatReady = av->av_packet_ref(repeat, packet) >= 0;
        }
        if (!WritePacket(packet)) return false;
    }
}

// `p`, timed in frames, to the file.
bool VideoRecorder::State::WritePacket(AVPacket* p) {
    if (p->duration == 0) p->duration = 1;  // one frame each
    av->av_packet_rescale_ts(p, codec->time_base, stream->time_base);
    p->stream_index = stream->index;
    const int written = av->av_write_frame(format, p);
    av->av_packet_unref(p);
    if (written < 0) {
        FailAv(written);
        return false;
    }
    return true;
}

// `frame` (null: the end) to the encoder, and what it has ready to the file.
bool VideoRecorder::State::Encode(AVFrame* frame) {
    errno = 0;
    const int sent = av->avcodec_send_frame(codec, frame);
    if (sent < 0) {
        FailAv(sent);
        return false;
    }
    return Drain();
}

// The picture held stands for every output frame whose moment falls before
// `untilNs`, up to frame `frameLimit`.
void VideoRecorder::State::HandOut(uint64_t untilNs, uint64_t frameLimit) {
    for (; ok && nextFrame < frameLimit && settings.startNs + VideoFrameNs(nextFrame, rate) < untilNs; ++nextFrame) {
        if (results::OutputsStopped()) {
            ok = false;
            return;
        }
        if (repeatReady && !fresh) {
            if (av->av_packet_ref(packet, repeat) < 0) {
                FailAv(AVERROR(ENOMEM));
                return;
            }
            packet->pts = packet->dts = static_cast<int64_t>(nextFrame);
            packet->duration = 0;
            WritePacket(packet);
            continue;
        }
        coded->pts = static_cast<int64_t>(nextFrame);
        Encode(coded);
        fresh = false;
    }
}

// The refresh at `refreshNs` shows `machine`, which differs from what the
// refresh before showed.
void VideoRecorder::State::Picture(const pc::Machine& machine, uint64_t refreshNs) {
    const uint64_t refresh = pc::RefreshAt(refreshNs);
    if (havePicture) HandOut(pc::RefreshStartNs(refresh), UINT64_MAX);
    if (!ok) return;
    // The encoder may still hold the last picture: a buffer of its own then.
    int error = av->av_frame_make_writable(rgb);
    if (error >= 0 && coded != rgb) error = av->av_frame_make_writable(coded);
    if (error < 0) {
        FailAv(error);
        return;
    }
    display::RenderScreen(machine, refreshNs, *image);
    scaler.Scale(settings.appearance, *image, reinterpret_cast<uint32_t*>(rgb->data[0]),
                 static_cast<size_t>(rgb->linesize[0]) / 4, settings.width, settings.height);
    if (coded != rgb) ToYuv420();
    havePicture = true;
    fresh = true;
}

// `rgb` into `coded`'s planes, in bands of even rows, one a thread.
void VideoRecorder::State::ToYuv420() {
    const Yuv420Planes planes{coded->data[0], coded->data[1], coded->data[2], static_cast<size_t>(coded->linesize[0]),
                              static_cast<size_t>(coded->linesize[1])};
    const auto* pixels = reinterpret_cast<const uint32_t*>(rgb->data[0]);
    const size_t pitch = static_cast<size_t>(rgb->linesize[0]) / 4;
    const int pairs = settings.height / 2;
    const int bands = std::min({VideoEncoderThreads(), kMaxConversionThreads, pairs});
    std::thread helpers[kMaxConversionThreads];
    for (int band = 1; band < bands; ++band) {
        const int first = 2 * (pairs * band / bands), end = 2 * (pairs * (band + 1) / bands);
        try {
            helpers[band] =
                std::thread(ConvertToYuv420, pixels, pitch, static_cast<int>(settings.width), first, end, planes);
        } catch (const std::system_error&) {
            // No thread to be had (a limit on threads or on memory): the
            // band is converted here, only more slowly.
            ConvertToYuv420(pixels, pitch, settings.width, first, end, planes);
        }
    }
    ConvertToYuv420(pixels, pitch, settings.width, 0, 2 * (pairs / bands), planes);
    for (int band = 1; band < bands; ++band) {
        if (helpers[band].joinable()) helpers[band].join();
    }
}

std::atomic<bool> VideoRecorder::State::allocationFailed{false};

VideoRecorder::VideoRecorder() : state_(std::make_unique<State>()) {}
VideoRecorder::~VideoRecorder() = default;  // the file's destructor removes what was never finished

namespace {

// `body`, with an allocation of the recorder's own that fails told as the
// libraries' are: "out of memory", the recording abandoned.
template <typename Body>
bool TellingOutOfMemory(RecordingFile& file, Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        file.Fail("out of memory");
        return false;
    }
}

}  // namespace

bool VideoRecorder::Open(const std::string& path, const VideoSettings& settings, const char* label) {
    State& s = *state_;
    if (TellingOutOfMemory(s, [&] { return s.Open(path, settings, label); })) return true;
    s.out.Discard();
    return false;
}

bool VideoRecorder::State::Open(const std::string& name, const VideoSettings& wanted, const char* option) {
    settings = wanted;
    rate = VideoFrameRate(wanted.kind);
    sampler.StartAt(wanted.startNs);
    std::string why;
    if (av == nullptr) av = LoadFfmpeg(why);
    if (av == nullptr) {
        results::ReportOutputFailure(option, name, why.c_str());
        return false;
    }
    av->av_log_set_callback(OnLibraryLog);
    // A 4K frame is tens of megabytes: glibc would hand such blocks back to
    // the system as soon as the encoder frees them and fault them in again
    // for the next, a quarter of the run's time. The heap keeps what it has.
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);  // glibc's largest
    allocationFailed = false;
    if (!OpenFile(name, option)) return false;
    // Matroska goes back to write the length and the index where it can;
    // standard output is never seeked, whatever it is.
    seekable = name != "-" && lseek(out.Descriptor(), 0, SEEK_CUR) >= 0;
    if (wanted.kind == VideoKind::Mp4 && !seekable) {
        Fail("an .mp4 is completed by rewriting it, so it needs a file, not a pipe; use .mkv or .webm");
    }
    if (ok) OpenMuxer();
    return ok;
}

void VideoRecorder::PassTime(const pc::Machine& machine, uint64_t toNs) {
    State& s = *state_;
    if (!s.ok || !s.opened) return;
    TellingOutOfMemory(s, [&] {
        s.sampler.PassTime(toNs, [&](uint64_t refreshNs) {
            if (s.sampler.Changed(machine, refreshNs)) s.Picture(machine, refreshNs);
            return s.ok;
        });
        return s.ok;
    });
}

bool VideoRecorder::Finish(const pc::Machine& machine, uint64_t endNs) {
    State& s = *state_;
    if (!s.opened) return false;
    TellingOutOfMemory(s, [&] {
        if (s.ok && !s.havePicture) s.Picture(machine, endNs);
        const uint64_t lengthNs = endNs > s.settings.startNs ? endNs - s.settings.startNs : 0;
        if (s.ok) s.HandOut(UINT64_MAX, VideoFrameCount(lengthNs, s.rate));
        if (s.ok && s.Encode(nullptr)) {
            const int error = av->av_write_trailer(s.format);
            if (error < 0) s.FailAv(error);
        }
        if (s.ok) av->avio_flush(s.io);
        return s.ok;
    });
    return s.Commit();
}

}  // namespace recording
