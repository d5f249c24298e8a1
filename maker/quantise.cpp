// libimagequant chooses a palette as the eye weighs colours, and at 6 bits
// it rounds each of them; where a small area of a pure colour (red text on
// white) is merged into its neighbours, or a big flat area lands on the
// grid step below its value, plain k-means on the pixels wins that back.
// The two results are held against the picture and the closer one kept.
#include "maker/quantise.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "maker/picture_quality.h"

namespace maker {
namespace {

constexpr int kDacBits = 6;
// Within a tenth of a dB of libimagequant's slowest search on the quality
// table's pictures, at about half its time.
constexpr int kQuantiseSpeed = 3;
constexpr int kRefinePasses = 4;

uint8_t To6(double v8) {
    const double v = std::clamp(v8, 0.0, 255.0);
    return static_cast<uint8_t>(std::lround(v * 63.0 / 255.0));
}

uint8_t To8(uint8_t v6) { return static_cast<uint8_t>((v6 * 255 + 31) / 63); }

using Lab = std::array<float, 3>;

Lab LabOf(uint8_t r, uint8_t g, uint8_t b) {
    const auto lab = SrgbToLab(r, g, b);
    return {static_cast<float>(lab[0]), static_cast<float>(lab[1]), static_cast<float>(lab[2])};
}

// The nearest palette entry to a colour, in CIELAB.
int Nearest(const std::vector<Lab>& palette, const Lab& c) {
    int best = 0;
    float bestDistance = std::numeric_limits<float>::max();
    for (size_t k = 0; k < palette.size(); ++k) {
        const float d0 = palette[k][0] - c[0];
        if (d0 * d0 >= bestDistance) continue;  // lightness alone is too far
        const float d1 = palette[k][1] - c[1], d2 = palette[k][2] - c[2];
        const float d = d0 * d0 + d1 * d1 + d2 * d2;
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(k);
        }
    }
    return best;
}

// The 8-bit form of what the screen shows, for measuring.
std::vector<uint8_t> Shown(const Quantised& q, size_t pixels) {
    std::vector<uint8_t> rgb(pixels * 3, 0);
    for (size_t i = 0; i < pixels; ++i) {
        if (q.indices[i] == kBlackPixel) continue;
        for (int c = 0; c < 3; ++c) rgb[3 * i + c] = To8(q.palette[static_cast<size_t>(q.indices[i])][c]);
    }
    return rgb;
}

// Every colour kept as it is (rounded to 6 bits), when there are few enough.
bool Exact(const std::vector<uint8_t>& rgb, size_t pixels, int maxColours, Quantised& out) {
    std::unordered_map<uint32_t, int16_t> entries;
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t r = To6(rgb[3 * i]), g = To6(rgb[3 * i + 1]), b = To6(rgb[3 * i + 2]);
        if ((r | g | b) == 0) continue;
        const uint32_t key = static_cast<uint32_t>(r) << 16 | g << 8 | b;
        if (entries.count(key) != 0) continue;
        if (static_cast<int>(entries.size()) == maxColours) return false;
        entries.emplace(key, static_cast<int16_t>(entries.size()));
    }
    out.palette.assign(entries.size(), {});
    for (const auto& [key, k] : entries) {
        out.palette[static_cast<size_t>(k)] = {static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 8 & 0xFF),
                                               static_cast<uint8_t>(key & 0xFF)};
    }
    out.indices.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t r = To6(rgb[3 * i]), g = To6(rgb[3 * i + 1]), b = To6(rgb[3 * i + 2]);
        out.indices[i] = (r | g | b) == 0 ? kBlackPixel : entries.at(static_cast<uint32_t>(r) << 16 | g << 8 | b);
    }
    return true;
}

struct LiqAttr {
    liq_attr* p = liq_attr_create();
    ~LiqAttr() {
        if (p) liq_attr_destroy(p);
    }
};
struct LiqImage {
    liq_image* p = nullptr;
    ~LiqImage() {
        if (p) liq_image_destroy(p);
    }
};
struct LiqResult {
    liq_result* p = nullptr;
    ~LiqResult() {
        if (p) liq_result_destroy(p);
    }
};

bool WithLibimagequant(const std::vector<uint8_t>& rgb, int width, int height, int maxColours, Quantised& out,
                       std::string& error) {
    const size_t pixels = static_cast<size_t>(width) * height;
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        for (int c = 0; c < 3; ++c) rgba[4 * i + c] = rgb[3 * i + c];
        rgba[4 * i + 3] = 0xFF;
    }
    LiqAttr attr;
    if (attr.p == nullptr || liq_set_max_colors(attr.p, maxColours) != LIQ_OK ||
        liq_set_min_posterization(attr.p, 8 - kDacBits) != LIQ_OK || liq_set_speed(attr.p, kQuantiseSpeed) != LIQ_OK) {
        error = "libimagequant could not be set up";
        return false;
    }
    LiqImage image;
    image.p = liq_image_create_rgba(attr.p, rgba.data(), width, height, 0);
    LiqResult result;
    if (image.p == nullptr || liq_image_quantize(image.p, attr.p, &result.p) != LIQ_OK) {
        error = "libimagequant could not quantise the picture";
        return false;
    }
    liq_set_dithering_level(result.p, 1.0f);
    std::vector<uint8_t> indices(pixels);
    if (liq_write_remapped_image(result.p, image.p, indices.data(), indices.size()) != LIQ_OK) {
        error = "libimagequant could not remap the picture";
        return false;
    }
    const liq_palette* palette = liq_get_palette(result.p);
    if (palette == nullptr || palette->count == 0 || palette->count > static_cast<unsigned>(maxColours)) {
        error = "libimagequant gave no usable palette";
        return false;
    }
    out.palette.resize(palette->count);
    for (unsigned k = 0; k < palette->count; ++k) {
        const liq_color& c = palette->entries[k];
        out.palette[k] = {To6(c.r), To6(c.g), To6(c.b)};
    }
    out.indices.assign(indices.begin(), indices.end());
    return true;
}

// Lloyd's k-means from a starting palette, in 8-bit sRGB means, each pass
// rounding the palette to 6 bits; entries that lose all their pixels keep
// their colour.
std::vector<std::array<uint8_t, 3>> Refine(const std::vector<uint8_t>& rgb, const std::vector<Lab>& pixelsLab,
                                           std::vector<std::array<uint8_t, 3>> palette) {
    const size_t pixels = pixelsLab.size();
    for (int pass = 0; pass < kRefinePasses; ++pass) {
        std::vector<Lab> lab(palette.size());
        for (size_t k = 0; k < palette.size(); ++k) {
            lab[k] = LabOf(To8(palette[k][0]), To8(palette[k][1]), To8(palette[k][2]));
        }
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        for (size_t i = 0; i < pixels; ++i) {
            auto& s = sums[static_cast<size_t>(Nearest(lab, pixelsLab[i]))];
            for (int c = 0; c < 3; ++c) s[c] += rgb[3 * i + c];
            s[3] += 1;
        }
        for (size_t k = 0; k < palette.size(); ++k) {
            if (sums[k][3] == 0) continue;
            for (int c = 0; c < 3; ++c) palette[k][c] = To6(sums[k][c] / sums[k][3]);
        }
    }
    return palette;
}

// Floyd-Steinberg in serpentine order: each pixel takes the entry nearest
// (in CIELAB) to its colour plus the error passed on to it, in sRGB.
std::vector<int16_t> Dither(const std::vector<uint8_t>& rgb, int width, int height,
                            const std::vector<std::array<uint8_t, 3>>& palette) {
    std::vector<Lab> lab(palette.size());
    for (size_t k = 0; k < palette.size(); ++k)
        lab[k] = LabOf(To8(palette[k][0]), To8(palette[k][1]), To8(palette[k][2]));
    std::vector<int16_t> out(static_cast<size_t>(width) * height);
    std::vector<float> error(static_cast<size_t>(width + 2) * 3 * 2, 0.0f);
    float* current = error.data();
    float* next = error.data() + static_cast<size_t>(width + 2) * 3;
    for (int y = 0; y < height; ++y) {
        const bool reverse = y % 2 == 1;
        std::fill(next, next + static_cast<size_t>(width + 2) * 3, 0.0f);
        for (int n = 0; n < width; ++n) {
            const int x = reverse ? width - 1 - n : n;
            const size_t i = static_cast<size_t>(y) * width + x;
            float want[3];
            uint8_t clamped[3];
            for (int c = 0; c < 3; ++c) {
                want[c] = rgb[3 * i + c] + current[3 * (x + 1) + c];
                clamped[c] = static_cast<uint8_t>(std::lround(std::clamp(want[c], 0.0f, 255.0f)));
            }
            const int k = Nearest(lab, LabOf(clamped[0], clamped[1], clamped[2]));
            out[i] = static_cast<int16_t>(k);
            const int ahead = reverse ? -1 : 1;
            for (int c = 0; c < 3; ++c) {
                // The error is taken from the clamped colour, so a run of
                // out-of-gamut error cannot build up without bound.
                const float e = clamped[c] - static_cast<float>(To8(palette[static_cast<size_t>(k)][c]));
                current[3 * (x + 1 + ahead) + c] += e * 7 / 16;
                next[3 * (x + 1 - ahead) + c] += e * 3 / 16;
                next[3 * (x + 1) + c] += e * 5 / 16;
                next[3 * (x + 1 + ahead) + c] += e * 1 / 16;
            }
        }
        std::swap(current, next);
    }
    return out;
}

}  // namespace

bool Quantise(const std::vector<uint8_t>& rgb, int width, int height, int maxColours, Quantised& out,
              std::string& error) {
    const size_t pixels = static_cast<size_t>(width) * height;
    out = Quantised{};
    if (Exact(rgb, pixels, maxColours, out)) return true;
    Quantised own;
    if (!WithLibimagequant(rgb, width, height, maxColours, own, error)) return false;

    std::vector<Lab> pixelsLab(pixels);
    for (size_t i = 0; i < pixels; ++i) pixelsLab[i] = LabOf(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
    Quantised refined;
    refined.palette = Refine(rgb, pixelsLab, own.palette);
    refined.indices = Dither(rgb, width, height, refined.palette);

    const double ownPsnr = LabPsnr(rgb, Shown(own, pixels), pixels);
    const double refinedPsnr = LabPsnr(rgb, Shown(refined, pixels), pixels);
    out = refinedPsnr > ownPsnr ? std::move(refined) : std::move(own);
    return true;
}

}  // namespace maker
