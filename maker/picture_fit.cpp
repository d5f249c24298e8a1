// The fit's geometry and a separable Mitchell-Netravali resampler whose
// support widens with the reduction, so a 4000-pixel photo is averaged over
// all its pixels rather than sampled.
#include "maker/picture_fit.h"

#include <algorithm>
#include <cmath>

namespace maker {
namespace {

// The screen as the viewer sees it, in square units: 320 wide, 240 tall.
constexpr double kShownHeight = 240.0;
constexpr double kPixelAspect = kShownHeight / kScreenHeight;  // 1.2

// The floor of 1 keeps a very thin picture visible and the divisions by this span in ShrinkFor and
// MakeTaps defined: a 16384x1 picture letterboxed comes to about 0.016 rows, which rounds to 0 and
// is raised to 1.
int RoundedSpan(double value, int limit) {
    const int n = static_cast<int>(std::lround(value));
    return std::clamp(n, 1, limit);
}

// A piecewise cubic that reaches zero at distance 2 and dips below zero between 1 and 2, which
// keeps edges crisp but lets results overshoot. At 0 it gives 8/9 and at 1 it gives 1/18, so even
// a 1:1 pass blends neighbours slightly.
double Mitchell(double x) {
    constexpr double b = 1.0 / 3.0, c = 1.0 / 3.0;
    x = std::fabs(x);
    if (x < 1.0) {
        return ((12 - 9 * b - 6 * c) * x * x * x + (-18 + 12 * b + 6 * c) * x * x + (6 - 2 * b)) / 6.0;
    }
    if (x < 2.0) {
        return ((-b - 6 * c) * x * x * x + (6 * b + 30 * c) * x * x + (-12 * b - 48 * c) * x + (8 * b + 24 * c)) / 6.0;
    }
    return 0.0;
}

// The taps of one output pixel along one axis: the first source index and
// the normalised weights from there on.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Start and length are in source pixels and may be fractional. Halving 640 pixels to 320 gives
// step 2 and support 4; output 0 is centred at 0.5, so j runs from -4 to 5, and the weights for -4
// to -1 are added to pixel 0, leaving six taps.
std::vector<Taps> MakeTaps(double start, double length, int outputs, int sourceSize) {
    std::vector<Taps> all(static_cast<size_t>(outputs));
    const double step = length / outputs;
    // When enlarging, step is below 1; holding the scale at 1 keeps the kernel two source pixels
    // wide on either side, so it still blends between neighbours.
    const double scale = std::max(1.0, step);
    const double support = 2.0 * scale;
    for (int i = 0; i < outputs; ++i) {
        const double centre = start + (i + 0.5) * step - 0.5;
        const int lo = static_cast<int>(std::floor(centre - support));
        const int hi = static_cast<int>(std::ceil(centre + support));
        // Taps past the edge repeat the edge pixel: folded onto it here.
        const int first = std::clamp(lo, 0, sourceSize - 1);
        const int last = std::clamp(hi, 0, sourceSize - 1);
        Taps& t = all[static_cast<size_t>(i)];
        t.first = first;
        t.weights.assign(static_cast<size_t>(last - first + 1), 0.0f);
        double sum = 0.0;
        for (int j = lo; j <= hi; ++j) {
            const double w = Mitchell((j - centre) / scale);
            t.weights[static_cast<size_t>(std::clamp(j, 0, sourceSize - 1) - first)] += static_cast<float>(w);
            sum += w;
        }
        // The raw sum grows with the scale, so dividing by it makes the weights total 1 and a flat
        // area keeps its brightness.
        for (float& w : t.weights) w = static_cast<float>(w / sum);
    }
    return all;
}

float SrgbToLinear(double v) {
    return static_cast<float>(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

// The clamp is needed because the filter's negative weights can push a value below 0 or above 1,
// which would wrap in the 8-bit cast.
uint8_t LinearToSrgb8(float v) {
    const double c = std::clamp(static_cast<double>(v), 0.0, 1.0);
    const double s = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
    return static_cast<uint8_t>(std::lround(s * 255.0));
}

}  // namespace

// Width and height must not be zero, as both fits divide by them. A fit that is neither Letterbox
// nor Crop keeps the defaults, the whole picture stretched over the whole screen.
FitPlan PlanFit(uint32_t width, uint32_t height, Fit fit) {
    FitPlan plan;
    const double w = width, h = height;
    plan.sourceWidth = w;
    plan.sourceHeight = h;
    plan.screenWidth = kScreenWidth;
    plan.screenHeight = kScreenHeight;
    if (fit == Fit::Letterbox) {
        const double s = std::min(kScreenWidth / w, kShownHeight / h);
        plan.screenWidth = RoundedSpan(w * s, kScreenWidth);
        // Screen rows are taller than they are wide, so the height is divided by the aspect:
        // 1000x1000 gives s = 0.24, hence 240 columns by 200 rows, starting at column 40.
        plan.screenHeight = RoundedSpan(h * s / kPixelAspect, kScreenHeight);
        plan.screenX = (kScreenWidth - plan.screenWidth) / 2;
        plan.screenY = (kScreenHeight - plan.screenHeight) / 2;
    } else if (fit == Fit::Crop) {
        const double s = std::max(kScreenWidth / w, kShownHeight / h);
        // The same 1000x1000 picture cropped gives s = 0.32 and keeps 1000x750 from row 125. The
        // min stops rounding from making the span larger than the picture.
        plan.sourceWidth = std::min(w, kScreenWidth / s);
        plan.sourceHeight = std::min(h, kShownHeight / s);
        plan.sourceX = (w - plan.sourceWidth) / 2;
        plan.sourceY = (h - plan.sourceHeight) / 2;
    }
    return plan;
}

// Leaves at least two decoded pixels per screen pixel on the denser-limited axis, so the resampler
// still has detail to average. 4000x3000 letterboxed has densities 12.5 and 15: 12.5/4 passes,
// 12.5/8 does not, so the answer is 4.
unsigned ShrinkFor(uint32_t width, uint32_t height, Fit fit) {
    const FitPlan plan = PlanFit(width, height, fit);
    const double across = plan.sourceWidth / plan.screenWidth;
    const double down = plan.sourceHeight / plan.screenHeight;
    const double density = std::min(across, down);
    unsigned shrink = 1;
    while (shrink < 8 && density / (shrink * 2) >= 2.0) shrink *= 2;
    return shrink;
}

// Filters across and then down, in linear light so that averages keep their brightness. The plan
// must be made for this image's own size, not the stored size of a picture decoded smaller,
// because its source rectangle indexes these pixels.
std::vector<uint8_t> Resample(const RgbImage& image, const FitPlan& plan) {
    const int outW = plan.screenWidth, outH = plan.screenHeight;
    const int inW = static_cast<int>(image.width), inH = static_cast<int>(image.height);
    // A picture already the size of its place is taken pixel for pixel: a
    // filter would only soften it.
    if (outW == inW && outH == inH && plan.sourceX == 0 && plan.sourceY == 0 && plan.sourceWidth == inW &&
        plan.sourceHeight == inH) {
        return image.rgb;
    }
    const std::vector<Taps> across = MakeTaps(plan.sourceX, plan.sourceWidth, outW, inW);
    const std::vector<Taps> down = MakeTaps(plan.sourceY, plan.sourceHeight, outH, inH);
    float toLinear[256];
    for (int v = 0; v < 256; ++v) toLinear[v] = SrgbToLinear(v / 255.0);

    // Only the source rows some output row reads are filtered across.
    const int firstRow = down.front().first;
    // Tap ranges move down with the output row, so the first and last entries bound them all.
    const int lastRow = down.back().first + static_cast<int>(down.back().weights.size()) - 1;
    // Held as unclamped floats, so overshoot from the first pass can still cancel in the second.
    std::vector<float> wide(static_cast<size_t>(lastRow - firstRow + 1) * outW * 3);
    std::vector<float> line(static_cast<size_t>(inW) * 3);
    for (int y = firstRow; y <= lastRow; ++y) {
        const uint8_t* src = image.rgb.data() + static_cast<size_t>(y) * inW * 3;
        for (int i = 0; i < inW * 3; ++i) line[static_cast<size_t>(i)] = toLinear[src[i]];
        float* out = &wide[static_cast<size_t>(y - firstRow) * outW * 3];
        for (int x = 0; x < outW; ++x) {
            const Taps& t = across[static_cast<size_t>(x)];
            float r = 0, g = 0, b = 0;
            const float* p = &line[static_cast<size_t>(t.first) * 3];
            for (float w : t.weights) {
                r += w * p[0];
                g += w * p[1];
                b += w * p[2];
                p += 3;
            }
            out[3 * x] = r;
            out[3 * x + 1] = g;
            out[3 * x + 2] = b;
        }
    }
    std::vector<uint8_t> result(static_cast<size_t>(outW) * outH * 3);
    for (int y = 0; y < outH; ++y) {
        const Taps& t = down[static_cast<size_t>(y)];
        for (int x = 0; x < outW * 3; ++x) {
            float v = 0;
            // Taps count from the picture's top but the buffer starts at firstRow, hence the
            // subtraction; each step of outW * 3 then moves one row down in the same column and
            // channel.
            const float* p = &wide[static_cast<size_t>(t.first - firstRow) * outW * 3 + x];
            for (float w : t.weights) {
                v += w * *p;
                p += static_cast<size_t>(outW) * 3;
            }
            result[static_cast<size_t>(y) * outW * 3 + x] = LinearToSrgb8(v);
        }
    }
    return result;
}

}  // namespace maker
