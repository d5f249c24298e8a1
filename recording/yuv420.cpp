// BT.709's Y'CbCr from 8-bit R'G'B' in fixed point, 16 fractional bits:
//   Y' = 16 + 219/255 (0.2126 R + 0.7152 G + 0.0722 B)
//   Cb = 128 + 224/255 (B - Y) / 1.8556,  Cr = 128 + 224/255 (R - Y) / 1.5748
// with Y the unscaled luma. The chroma sums four pixels, so its weights
// take two bits more of the fraction.
#include "recording/yuv420.h"

namespace recording {

namespace {

constexpr int64_t kOne = 1 << 16;
// The cast drops the fraction, so half is first added away from zero and negative weights round
// like positive ones: 219/255 * 0.2126 * 65536 = 11965.95 becomes 11966.
constexpr int64_t Fixed(double value) { return static_cast<int64_t>(value * kOne + (value < 0 ? -0.5 : 0.5)); }

constexpr double kLuma = 219.0 / 255.0, kChroma = 224.0 / 255.0;
constexpr int32_t kYr = Fixed(kLuma * 0.2126), kYg = Fixed(kLuma * 0.7152), kYb = Fixed(kLuma * 0.0722);
constexpr int32_t kCbR = Fixed(kChroma * -0.2126 / 1.8556), kCbG = Fixed(kChroma * -0.7152 / 1.8556),
                  kCbB = Fixed(kChroma * 0.5);
constexpr int32_t kCrR = Fixed(kChroma * 0.5), kCrG = Fixed(kChroma * -0.7152 / 1.5748),
                  kCrB = Fixed(kChroma * -0.0722 / 1.5748);

inline uint8_t Luma(uint32_t p) {
    const int32_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    // Adding half of 1 << 16 before the shift rounds to the nearest step. The three weights sum to
    // 56284, so white gives 235, black gives 16 and no pixel overflows the byte.
    return static_cast<uint8_t>(((16 << 16) + kYr * r + kYg * g + kYb * b + (1 << 15)) >> 16);
}

}  // namespace

void ConvertToYuv420(const uint32_t* rgb, size_t pitch, int width, int firstRow, int endRow,
                     const Yuv420Planes& planes) {
    // Rows are taken in pairs and row / 2 picks the chroma row, so a band has to start on an even
    // row: bands [0, 8) and [8, 16) write chroma rows 0-3 and 4-7.
    for (int row = firstRow; row + 1 < endRow; row += 2) {
        const uint32_t* top = rgb + static_cast<size_t>(row) * pitch;
        const uint32_t* bottom = top + pitch;
        uint8_t* y0 = planes.y + static_cast<size_t>(row) * planes.yPitch;
        uint8_t* y1 = y0 + planes.yPitch;
        uint8_t* cb = planes.cb + static_cast<size_t>(row / 2) * planes.chromaPitch;
        uint8_t* cr = planes.cr + static_cast<size_t>(row / 2) * planes.chromaPitch;
        for (int x = 0; x < width; x += 2) {
            const uint32_t a = top[x], b = top[x + 1], c = bottom[x], d = bottom[x + 1];
            y0[x] = Luma(a);
            y0[x + 1] = Luma(b);
            y1[x] = Luma(c);
            y1[x + 1] = Luma(d);
            const int32_t r = (a >> 16 & 0xFF) + (b >> 16 & 0xFF) + (c >> 16 & 0xFF) + (d >> 16 & 0xFF);
            const int32_t g = (a >> 8 & 0xFF) + (b >> 8 & 0xFF) + (c >> 8 & 0xFF) + (d >> 8 & 0xFF);
            const int32_t bl = (a & 0xFF) + (b & 0xFF) + (c & 0xFF) + (d & 0xFF);
            // Each sum runs up to 1020, four times a channel, so the shift by 18 also divides by
            // four. Pure blue reaches 240, and the whole expression stays within 32 bits.
            cb[x / 2] = static_cast<uint8_t>(((128 << 18) + kCbR * r + kCbG * g + kCbB * bl + (1 << 17)) >> 18);
            cr[x / 2] = static_cast<uint8_t>(((128 << 18) + kCrR * r + kCrG * g + kCrB * bl + (1 << 17)) >> 18);
        }
    }
}

}  // namespace recording
