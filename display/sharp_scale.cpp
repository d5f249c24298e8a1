// The sharp scaler: a box filter on each axis, one source row at a time.
// Each output pixel covers a stretch of source pixels of length
// source / output; its weights are the shares of that stretch that fall on
// each source pixel, in 256ths. Scaling up, almost every output pixel falls
// inside one source pixel, so a frame is mostly copies: a source row is
// scaled across once and copied into every output row that lies inside it.
#include "display/sharp_scale.h"

#include <string.h>

namespace display {

namespace {

// Mixes two pixels, `weight` 256ths of `b`: red and blue in one multiply,
// green in another.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t weight) {
    const uint32_t keep = 256 - weight;
    const uint32_t rb = ((a & 0xFF00FF) * keep + (b & 0xFF00FF) * weight) >> 8;
    const uint32_t g = ((a & 0x00FF00) * keep + (b & 0x00FF00) * weight) >> 8;
    return (rb & 0xFF00FF) | (g & 0x00FF00);
}

// The weighted sum of `count` neighbouring pixels.
inline uint32_t Average(const uint32_t* pixels, const uint16_t* weights, uint16_t count) {
    uint32_t r = 0, g = 0, b = 0;
    for (uint16_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i];
        r += (p >> 16 & 0xFF) * weights[i];
        g += (p >> 8 & 0xFF) * weights[i];
        b += (p & 0xFF) * weights[i];
    }
    return (r >> 8) << 16 | (g >> 8) << 8 | (b >> 8);
}

}  // namespace

void SharpScaler::Axis::Build(int sourceSize, int outputSize) {
    if (from == sourceSize && to == outputSize) return;
    from = sourceSize;
    to = outputSize;
    spans.assign(static_cast<size_t>(outputSize), Span{});
    weights.clear();
    widest = 1;
    // In units of 1/(source x output): output pixel i covers
    // [i * source, (i + 1) * source), source pixel j covers
    // [j * output, (j + 1) * output).
    const uint64_t s = static_cast<uint64_t>(sourceSize), o = static_cast<uint64_t>(outputSize);
    for (uint64_t i = 0; i < o; ++i) {
        const uint64_t lo = i * s, hi = (i + 1) * s;
        const uint64_t first = lo / o, last = (hi - 1) / o;
        Span& span = spans[i];
        span.first = static_cast<uint16_t>(first);
        span.count = static_cast<uint16_t>(last - first + 1);
        span.at = static_cast<uint32_t>(weights.size());
        // Shares rounded down, the rest to the largest, so that they always
        // sum to 256 and a flat colour stays exactly that colour.
        uint32_t given = 0;
        size_t largest = weights.size();
        uint64_t largestCover = 0;
        for (uint64_t j = first; j <= last; ++j) {
            const uint64_t start = lo > j * o ? lo : j * o;
            const uint64_t end = hi < (j + 1) * o ? hi : (j + 1) * o;
            const uint64_t cover = end - start;
            const uint16_t w = static_cast<uint16_t>(cover * 256 / s);
            if (cover > largestCover) {
                largestCover = cover;
                largest = weights.size();
            }
            weights.push_back(w);
            given += w;
        }
        weights[largest] = static_cast<uint16_t>(weights[largest] + (256 - given));
        if (span.count > widest) widest = span.count;
    }
    runs.assign(widest <= 2 ? static_cast<size_t>(sourceSize) : 0, 0);
    edgeWeight.assign(runs.size(), kNoEdge);
    if (widest <= 2) {
        for (const Span& span : spans) {
            if (span.count == 1) {
                ++runs[span.first];
            } else {
                edgeWeight[span.first] = weights[span.at + 1];
            }
        }
    }
}

const uint32_t* SharpScaler::ScaledRow(const Image& image, int row) {
    const size_t slot = static_cast<size_t>(row) % down_.widest;
    uint32_t* out = rows_.data() + slot * static_cast<size_t>(across_.to);
    if (rowHeld_[slot] == row) return out;
    rowHeld_[slot] = row;
    const uint8_t* rgb = image.rgb + 3 * static_cast<size_t>(row) * image.width;
    for (uint16_t x = 0; x < image.width; ++x, rgb += 3) {
        source_[x] = static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    }
    const uint32_t* src = source_.data();
    if (across_.widest <= 2) {
        // Output pixels in order: those inside source pixel j, then the one
        // on its edge with j + 1, if any.
        uint32_t* at = out;
        for (uint16_t j = 0; j < image.width; ++j) {
            const uint32_t v = src[j];
            for (uint16_t k = across_.runs[j]; k > 0; --k) *at++ = v;
            if (across_.edgeWeight[j] != Axis::kNoEdge) *at++ = Mix(v, src[j + 1], across_.edgeWeight[j]);
        }
        return out;
    }
    const Span* span = across_.spans.data();
    const uint16_t* weights = across_.weights.data();
    for (int x = 0; x < across_.to; ++x, ++span) {
        if (span->count == 1) {
            out[x] = src[span->first];
        } else if (span->count == 2) {
            out[x] = Mix(src[span->first], src[span->first + 1], weights[span->at + 1]);
        } else {
            out[x] = Average(src + span->first, weights + span->at, span->count);
        }
    }
    return out;
}

void SharpScaler::Scale(const Image& image, uint32_t* out, size_t pitch, int width, int height) {
    if (width <= 0 || height <= 0 || image.width == 0 || image.height == 0) return;
    const bool resized =
        across_.from != image.width || across_.to != width || down_.from != image.height || down_.to != height;
    across_.Build(image.width, width);
    down_.Build(image.height, height);
    if (resized) {
        source_.assign(image.width, 0);
        rows_.assign(static_cast<size_t>(down_.widest) * static_cast<size_t>(width), 0);
    }
    // The rows are scaled afresh every frame: the image has changed.
    rowHeld_.assign(down_.widest, -1);
    const uint16_t* weights = down_.weights.data();
    for (int y = 0; y < height; ++y) {
        const Span& span = down_.spans[static_cast<size_t>(y)];
        uint32_t* line = out + static_cast<size_t>(y) * pitch;
        if (span.count == 1) {
            memcpy(line, ScaledRow(image, span.first), 4 * static_cast<size_t>(width));
        } else if (span.count == 2) {
            const uint32_t* a = ScaledRow(image, span.first);
            const uint32_t* b = ScaledRow(image, span.first + 1);
            // Byte by byte in 16 bits, which the compiler turns into vector
            // multiplies (the padding byte mixes to 0 with the rest).
            const uint16_t w = weights[span.at + 1];
            const uint16_t keep = static_cast<uint16_t>(256 - w);
            const uint8_t* pa = reinterpret_cast<const uint8_t*>(a);
            const uint8_t* pb = reinterpret_cast<const uint8_t*>(b);
            uint8_t* po = reinterpret_cast<uint8_t*>(line);
            for (size_t i = 0; i < 4 * static_cast<size_t>(width); ++i) {
                po[i] = static_cast<uint8_t>((pa[i] * keep + pb[i] * w) >> 8);
            }
        } else {
            // Shrinking: a weighted sum of every row this one covers.
            sums_.assign(3 * static_cast<size_t>(width), 0);
            for (uint16_t i = 0; i < span.count; ++i) {
                const uint32_t* row = ScaledRow(image, span.first + i);
                const uint32_t w = weights[span.at + i];
                for (int x = 0; x < width; ++x) {
                    sums_[3 * x] += (row[x] >> 16 & 0xFF) * w;
                    sums_[3 * x + 1] += (row[x] >> 8 & 0xFF) * w;
                    sums_[3 * x + 2] += (row[x] & 0xFF) * w;
                }
            }
            for (int x = 0; x < width; ++x) {
                line[x] = (sums_[3 * x] >> 8) << 16 | (sums_[3 * x + 1] >> 8) << 8 | (sums_[3 * x + 2] >> 8);
            }
        }
    }
}

}  // namespace display
