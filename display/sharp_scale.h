// The scan-out blown up (or shrunk) to a window's 4:3 area with sharp
// pixels: every output pixel that lies inside one adapter pixel takes its
// colour unchanged, and only the pixel that straddles the edge between two
// takes a mix of both, weighted by how much of it each covers. At a whole
// multiple (320x200 at 1600x1200) nothing is mixed. Where the area is
// smaller than the scan-out, each output pixel is the average of what it
// covers.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "display/render.h"

namespace display {

class SharpScaler {
public:
    // Writes the scaled `image` as 0x00RRGGBB words: `width` x `height`
    // pixels, rows `pitch` words apart, from `out` on. The tables are kept
    // while the sizes stay the same.
    void Scale(const Image& image, uint32_t* out, size_t pitch, int width, int height);

private:
    // Which source pixels one output pixel covers along an axis, and with
    // what weights (out of 256) from `weights[at]` on.
    struct Span {
        uint16_t first;
        uint16_t count;
        uint32_t at;
    };
    struct Axis {
        int from = 0, to = 0;
        std::vector<Span> spans;
        std::vector<uint16_t> weights;
        uint16_t widest = 1;
        // When no output pixel covers more than two source pixels (scaling
        // up), per source pixel: how many output pixels lie inside it, and
        // the weight of the next one in the output pixel that straddles
        // their edge (kNoEdge: the edge falls between two output pixels).
        std::vector<uint16_t> runs;
        std::vector<uint16_t> edgeWeight;
        static constexpr uint16_t kNoEdge = 0xFFFF;
        void Build(int sourceSize, int outputSize);
    };
    // The source row `row` scaled across, in `rows_`, computed once a frame.
    const uint32_t* ScaledRow(const Image& image, int row);

    Axis across_, down_;
    std::vector<uint32_t> source_;  // one source row as words
    std::vector<uint32_t> rows_;    // a ring of down_.widest scaled rows
    std::vector<int> rowHeld_;      // the source row each ring slot holds, -1 none
    std::vector<uint32_t> sums_;    // per channel, for rows that cover three or more
};

}  // namespace display
