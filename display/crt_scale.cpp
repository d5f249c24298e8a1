// The monitor's look, one output row at a time. The source rows are scaled
// across once a frame with the sharp scaler (a 4:3 monitor's width holds the
// adapter's dots as the window's does); down, each output row takes the
// scan lines it covers through the beam's profile.
//
// The beam: across a scan line (f from 0 to 1) the spot's profile is
// P(f) = 1 - cos(2 pi f): nothing at the line's edges, twice the mean at its
// centre, a mean of 1. A channel of level c (0 to 1) lights the line with
// c^2 + c (1 - c) P(f): its mean is c whatever c is, its peak 2c - c^2 never
// passes full, and its gap is c^2, so a bright line fills its gap and a dark
// one shows a deep one.
//
// The grille: stripes of red, green and blue, one output pixel each, in
// turn. A channel under its own stripe gains c (1 - c), under the other two
// loses half that: over a triad nothing is gained or lost, and nothing
// passes full or black.
//
// The glow: the scan-out blurred at its own size, mixed in at a sixth. A
// blur keeps the light it spreads, so the mix keeps the brightness too.
#include "display/crt_scale.h"

#include <string.h>

namespace display {

namespace {

// The glow's share of the picture, in 256ths.
constexpr int kGlow = 40;
// The grille's weight on a channel under its own stripe and under the
// others, in 256ths of c (1 - c).
constexpr int16_t kOwnStripe = 256, kOtherStripe = -128;

constexpr double kTwoPi = 6.283185307179586;

// sin(2 pi f) for f in [0, 1], by its series about the nearest of 0, 1/2
// and 1 (within 1e-9: the tables are built once a size, and a display
// needs no maths library for them).
[[gnu::cold]] double SineOfTurn(double f) {
    const double x = kTwoPi * (f < 0.25 ? f : f < 0.75 ? 0.5 - f : f - 1.0);
    const double x2 = x * x;
    double term = x, sum = x;
    for (int k = 1; k <= 9; ++k) {
        term *= -x2 / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

// The integral of P over [f0, f1] of one scan line.
[[gnu::cold]] double BeamIntegral(double f0, double f1) {
    return (f1 - f0) - (SineOfTurn(f1) - SineOfTurn(f0)) / kTwoPi;
}

uint16_t Round128(double share) {
    const double v = share * 128.0 + 0.5;
    return static_cast<uint16_t>(v < 0 ? 0 : static_cast<uint32_t>(v));
}

// [1 4 6 4 1] / 16 over five samples.
inline uint8_t Binomial5(uint16_t a, uint16_t b, uint16_t c, uint16_t d, uint16_t e) {
    return static_cast<uint8_t>((a + 4 * b + 6 * c + 4 * d + e + 8) >> 4);
}

// The blur across one row of `count` RGB pixels, edges repeated.
void BlurAcross(const uint8_t* from, uint8_t* to, int count) {
    const int bytes = 3 * count;
    // Byte i's channel at pixel offset k, edges repeated.
    const auto at = [&](int i, int k) {
        const int j = i + 3 * k;
        return from[j < 0 ? i % 3 : j >= bytes ? bytes - 3 + i % 3 : j];
    };
    const auto edge = [&](int i) { to[i] = Binomial5(at(i, -2), at(i, -1), from[i], at(i, 1), at(i, 2)); };
    for (int i = 0; i < bytes && i < 6; ++i) edge(i);
    for (int i = 6; i < bytes - 6; ++i) {
        to[i] = Binomial5(from[i - 6], from[i - 3], from[i], from[i + 3], from[i + 6]);
    }
    for (int i = bytes - 6 > 6 ? bytes - 6 : 6; i < bytes; ++i) edge(i);
}

}  // namespace

bool AppearanceNamed(std::string_view name, Appearance& appearance) {
    if (name == "sharp") {
        appearance = Appearance::Sharp;
    } else if (name == "crt") {
        appearance = Appearance::Crt;
    } else {
        return false;
    }
    return true;
}

const char* AppearanceName(Appearance appearance) { return appearance == Appearance::Crt ? "crt" : "sharp"; }

CrtScaler::CrtScaler() : blurred_(std::make_unique<Image>()) {}

void CrtScaler::Build(const Image& image, int width, int height) {
    if (width == width_ && height == height_ && image.height == fromHeight_) return;
    width_ = width;
    height_ = height;
    fromHeight_ = image.height;
    shares_.assign(static_cast<size_t>(height), RowShare{});
    // In units of 1/height of a scan line: output row y covers
    // [y * 400, (y + 1) * 400), scan line l covers [l * height, (l + 1) * height).
    const uint64_t h = static_cast<uint64_t>(height);
    const double rowLength = double{kMonitorLines} / static_cast<double>(height);  // in scan lines
    for (uint64_t y = 0; y < h && height >= kMonitorLines; ++y) {
        const uint64_t lo = y * kMonitorLines, hi = (y + 1) * kMonitorLines;
        const uint64_t line = lo / h;
        const uint64_t split = (line + 1) * h < hi ? (line + 1) * h : hi;
        RowShare& share = shares_[y];
        const auto lineOf = [&](uint64_t l) {
            const uint64_t last = kMonitorLines - 1;
            return static_cast<uint16_t>((l > last ? last : l) * image.height / kMonitorLines);
        };
        share.line[0] = lineOf(line);
        share.line[1] = lineOf(line + 1);
        const double f0 = static_cast<double>(lo - line * h) / static_cast<double>(h);
        const double f1 = static_cast<double>(split - line * h) / static_cast<double>(h);
        share.cover[0] = Round128((f1 - f0) / rowLength);
        share.cover[1] = static_cast<uint16_t>(128 - share.cover[0]);
        share.beam[0] = Round128(BeamIntegral(f0, f1) / rowLength);
        const double g1 = static_cast<double>(hi - split) / static_cast<double>(h);
        share.beam[1] = Round128(BeamIntegral(0.0, g1) / rowLength);
        // Rounding must not lift a share past the profile's peak.
        for (int k = 0; k < 2; ++k) {
            if (share.beam[k] > 2 * share.cover[k]) share.beam[k] = static_cast<uint16_t>(2 * share.cover[k]);
        }
    }
    grille_.assign(4 * static_cast<size_t>(width), 0);
    for (int x = 0; x < width; ++x) {
        // 0x00RRGGBB in memory: blue, green, red, padding.
        const int stripe = x % 3;  // red, green, blue from the left
        int16_t* at = grille_.data() + 4 * static_cast<size_t>(x);
        at[2] = stripe == 0 ? kOwnStripe : kOtherStripe;
        at[1] = stripe == 1 ? kOwnStripe : kOtherStripe;
        at[0] = stripe == 2 ? kOwnStripe : kOtherStripe;
    }
    rows_.assign(static_cast<size_t>(width) * image.height, 0);
    glowRows_.assign(rows_.size(), 0);
    beam_.assign(4 * static_cast<size_t>(width), 0);
}

void CrtScaler::Glow(const Image& image, int width) {
    Image& blurred = *blurred_;
    blurred.width = image.width;
    blurred.height = image.height;
    const size_t rowBytes = 3 * static_cast<size_t>(image.width);
    const int rows = image.height;
    // Across into the scratch rows, then down back into the blurred image,
    // twice: a spread of about two adapter pixels either way.
    for (int pass = 0; pass < 2; ++pass) {
        const uint8_t* from = pass == 0 ? image.rgb : blurred.rgb;
        uint8_t* scratch = beamScratch_.data();
        for (int y = 0; y < rows; ++y) BlurAcross(from + y * rowBytes, scratch + y * rowBytes, image.width);
        for (int y = 0; y < rows; ++y) {
            const auto row = [&](int k) {
                return scratch + static_cast<size_t>(k < 0 ? 0 : k >= rows ? rows - 1 : k) * rowBytes;
            };
            const uint8_t *r0 = row(y - 2), *r1 = row(y - 1), *r2 = row(y), *r3 = row(y + 1), *r4 = row(y + 2);
            uint8_t* to = blurred.rgb + y * rowBytes;
            for (size_t x = 0; x < rowBytes; ++x) to[x] = Binomial5(r0[x], r1[x], r2[x], r3[x], r4[x]);
        }
    }
    across_.Scale(blurred, glowRows_.data(), static_cast<size_t>(width), width, image.height);
}

void CrtScaler::Finish(const uint8_t* row, const uint8_t* glow, uint32_t* line, int width) const {
    // In 16 bits, which the compiler turns into vector multiplies. No step
    // can leave 0-255: the grille adds at most c (1 - c) and takes half
    // that, the glow mixes two levels. The padding byte, 0 in the row and
    // in the glow, stays 0.
    uint8_t* out = reinterpret_cast<uint8_t*>(line);
    const int16_t* grille = grille_.data();
    for (size_t i = 0; i < 4 * static_cast<size_t>(width); ++i) {
        const int16_t s = row[i];
        const int16_t spread = static_cast<int16_t>(static_cast<int16_t>(s * (255 - s)) >> 8);
        const int16_t m = static_cast<int16_t>(s + (static_cast<int16_t>(spread * grille[i]) >> 8));
        const int16_t mix = static_cast<int16_t>(static_cast<int16_t>((glow[i] - m) * kGlow) >> 8);
        out[i] = static_cast<uint8_t>(m + mix);
    }
}

void CrtScaler::Scale(const Image& image, uint32_t* out, size_t pitch, int width, int height) {
    if (width <= 0 || height <= 0 || image.width == 0 || image.height == 0) return;
    Build(image, width, height);
    beamScratch_.resize(3 * static_cast<size_t>(image.width) * image.height);
    Glow(image, width);
    if (height < kMonitorLines) {
        // Fewer rows than scan lines: no gap to draw.
        across_.Scale(image, out, pitch, width, height);
        for (int y = 0; y < height; ++y) {
            uint32_t* line = out + static_cast<size_t>(y) * pitch;
            memcpy(beam_.data(), line, beam_.size());
            const size_t source = static_cast<size_t>(y) * image.height / static_cast<size_t>(height);
            Finish(beam_.data(), reinterpret_cast<const uint8_t*>(glowRows_.data() + source * width), line, width);
        }
        return;
    }
    across_.Scale(image, rows_.data(), static_cast<size_t>(width), width, image.height);
    const size_t w = static_cast<size_t>(width);
    for (int y = 0; y < height; ++y) {
        const RowShare& share = shares_[static_cast<size_t>(y)];
        const uint8_t* a = reinterpret_cast<const uint8_t*>(rows_.data() + share.line[0] * w);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(rows_.data() + share.line[1] * w);
        const uint16_t coverA = share.cover[0], beamA = share.beam[0];
        const uint16_t coverB = share.cover[1], beamB = share.beam[1];
        uint8_t* lit = beam_.data();
        // c^2 rounded up, so that 2c - c^2 stays within 255 at full; all in
        // 16 bits (the weights' sum is 128, the beam's at most twice it).
        for (size_t i = 0; i < 4 * w; ++i) {
            const uint16_t ca = a[i], cb = b[i];
            const uint16_t squareA = static_cast<uint16_t>(static_cast<uint16_t>(ca * ca + 255) >> 8);
            const uint16_t squareB = static_cast<uint16_t>(static_cast<uint16_t>(cb * cb + 255) >> 8);
            const uint16_t sum = static_cast<uint16_t>(squareA * coverA + (ca - squareA) * beamA + squareB * coverB +
                                                       (cb - squareB) * beamB);
            lit[i] = static_cast<uint8_t>(sum >> 7);
        }
        const uint8_t* glow = reinterpret_cast<const uint8_t*>(glowRows_.data() + share.line[0] * w);
        Finish(lit, glow, out + static_cast<size_t>(y) * pitch, width);
    }
}

}  // namespace display
