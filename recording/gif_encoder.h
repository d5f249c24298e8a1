// The GIF file's bytes (giflib): a looping 89a animation at 640x480 whose
// every frame is the rectangle of pixels whose colour changed, drawn over
// the frames before it.
#pragma once

#include <stdint.h>

#include <vector>

#include "recording/gif_frame.h"
#include "results/output_file.h"

struct GifFileType;

namespace recording {

// The longest delay one GIF frame can carry (16 bits of hundredths); a
// picture that stands longer is followed by empty frames for the rest.
constexpr uint32_t kGifMaximumDelay = 65535;

class GifEncoder {
public:
    GifEncoder() = default;
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    // Starts the animation on `out`. False on failure, with Error() saying
    // why (a write the file refused has been reported by the file).
    bool Open(results::OutputFile& out);

    // `frame` stands for `delay` hundredths.
    bool Write(const GifFrame& frame, uint64_t delay);

    // Ends the animation; the handle is freed either way.
    bool Close();

    const char* Error() const { return error_; }

private:
    bool WriteImage(const GifFrame& frame, uint16_t delay);
    bool WriteHold(uint16_t delay);
    bool PutControl(uint16_t delay, int transparent);
    bool FailGif();

    GifFileType* gif_ = nullptr;
    const char* error_ = nullptr;
    // The GIF's canvas after the frames written so far.
    std::vector<GifColour> shown_ = std::vector<GifColour>(kGifPixels);
    bool anyWritten_ = false;
    std::vector<uint8_t> line_ = std::vector<uint8_t>(kGifWidth);
};

}  // namespace recording
