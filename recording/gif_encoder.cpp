// The GIF encoder: each frame as the rectangle around what changed, with the
// pixels inside it that kept their colour made transparent where an index
// is free for that, and empty frames for time that changes nothing.
#include "recording/gif_encoder.h"

#include <gif_lib.h>

#include <algorithm>

namespace recording {

namespace {

int WriteToOutput(GifFileType* gif, const GifByteType* bytes, int length) {
    auto& out = *static_cast<results::OutputFile*>(gif->UserData);
    out.Write(bytes, static_cast<size_t>(length));
    return out.Ok() ? length : 0;
}

}  // namespace

GifEncoder::~GifEncoder() {
    if (gif_ != nullptr) {
        int error;
        EGifCloseFile(gif_, &error);
    }
}

bool GifEncoder::FailGif() {
    if (error_ == nullptr) error_ = GifErrorString(gif_ != nullptr ? gif_->Error : E_GIF_ERR_WRITE_FAILED);
    return false;
}

bool GifEncoder::Open(results::OutputFile& out) {
    int error = 0;
    gif_ = EGifOpen(&out, WriteToOutput, &error);
    if (gif_ == nullptr) {
        error_ = GifErrorString(error);
        return false;
    }
    EGifSetGifVersion(gif_, true);  // 89a: delays, transparency, looping
    // Loop forever (the application extension every browser reads: a
    // sub-block of 1, then the loop count 0 in 16 bits).
    static const GifByteType kLoopForever[3] = {1, 0, 0};
    const bool written = EGifPutScreenDesc(gif_, kGifWidth, kGifHeight, 8, 0, nullptr) == GIF_OK &&
                         EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
                         EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
                         EGifPutExtensionBlock(gif_, 3, kLoopForever) == GIF_OK &&
                         EGifPutExtensionTrailer(gif_) == GIF_OK;
    return written || FailGif();
}

bool GifEncoder::Close() {
    if (gif_ == nullptr) return error_ == nullptr;
    int error = 0;
    const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
    gif_ = nullptr;
    if (!closed && error_ == nullptr) error_ = GifErrorString(error);
    return closed;
}

bool GifEncoder::PutControl(uint16_t delay, int transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // each frame draws over the last
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = transparent;
    GifByteType bytes[4];
    const size_t length = EGifGCBToExtension(&control, bytes);
    return EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) == GIF_OK;
}

bool GifEncoder::Write(const GifFrame& frame, uint64_t delay) {
    const uint64_t first = std::min<uint64_t>(delay, kGifMaximumDelay);
    bool ok = WriteImage(frame, static_cast<uint16_t>(first));
    for (uint64_t rest = delay - first; rest > 0 && ok;) {
        const uint64_t part = std::min<uint64_t>(rest, kGifMaximumDelay);
        ok = WriteHold(static_cast<uint16_t>(part));
        rest -= part;
    }
    return ok;
}

// The rectangle around every pixel whose colour changed; inside it, pixels
// that kept their colour are transparent when an index is free for that, so
// that what was there shows through and the LZW codes get long runs.
bool GifEncoder::WriteImage(const GifFrame& frame, uint16_t delay) {
    uint32_t left = kGifWidth, right = 0, top = kGifHeight, bottom = 0;
    if (!anyWritten_) {
        left = 0, right = kGifWidth - 1, top = 0, bottom = kGifHeight - 1;
    } else {
        for (uint32_t y = 0; y < kGifHeight; ++y) {
            for (uint32_t x = 0; x < kGifWidth; ++x) {
                const uint32_t i = y * kGifWidth + x;
                if (frame.At(i) != shown_[i]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        if (left > right) return WriteHold(delay);  // nothing changed: only the time goes on
    }
    bool used[256] = {};
    bool anyKept = false;
    for (uint32_t y = top; y <= bottom; ++y) {
        for (uint32_t x = left; x <= right; ++x) {
            const uint32_t i = y * kGifWidth + x;
            if (anyWritten_ && frame.At(i) == shown_[i]) {
                anyKept = true;
            } else {
                used[frame.pixels[i]] = true;
            }
        }
    }
    int transparent = NO_TRANSPARENT_COLOR;
    for (uint16_t i = 0; anyKept && i < frame.colourCount; ++i) {
        if (!used[i]) {
            transparent = i;
            break;
        }
    }

    GifColorType colours[256];
    for (uint16_t i = 0; i < frame.colourCount; ++i) {
        colours[i].Red = static_cast<GifByteType>(frame.colours[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(frame.colours[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(frame.colours[i]);
    }
    ColorMapObject* map = GifMakeMapObject(frame.colourCount, colours);
    if (map == nullptr) {
        error_ = "out of memory";
        return false;
    }
    const int width = static_cast<int>(right - left + 1);
    const int height = static_cast<int>(bottom - top + 1);
    bool written =
        PutControl(delay, transparent) &&
        EGifPutImageDesc(gif_, static_cast<int>(left), static_cast<int>(top), width, height, false, map) == GIF_OK;
    GifFreeMapObject(map);
    for (uint32_t y = top; y <= bottom && written; ++y) {
        for (uint32_t x = left; x <= right; ++x) {
            const uint32_t i = y * kGifWidth + x;
            const bool kept = anyWritten_ && frame.At(i) == shown_[i];
            line_[x - left] =
                kept && transparent != NO_TRANSPARENT_COLOR ? static_cast<GifPixelType>(transparent) : frame.pixels[i];
            shown_[i] = frame.At(i);
        }
        written = EGifPutLine(gif_, line_.data(), width) == GIF_OK;
    }
    if (!written) return FailGif();
    anyWritten_ = true;
    return true;
}

// A frame that changes nothing and only lets `delay` pass: one transparent
// pixel.
bool GifEncoder::WriteHold(uint16_t delay) {
    GifColorType colours[2] = {};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    if (map == nullptr) {
        error_ = "out of memory";
        return false;
    }
    GifPixelType pixel = 0;
    const bool written = PutControl(delay, 0) && EGifPutImageDesc(gif_, 0, 0, 1, 1, false, map) == GIF_OK &&
                         EGifPutLine(gif_, &pixel, 1) == GIF_OK;
    GifFreeMapObject(map);
    return written || FailGif();
}

}  // namespace recording
