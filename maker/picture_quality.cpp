// sRGB to linear light to CIE XYZ (D65) to CIELAB, as the CIE defines it.
#include "maker/picture_quality.h"

#include <cmath>
#include <limits>

namespace maker {
namespace {

double Linear(uint8_t v) {
    const double c = v / 255.0;
    // Bytes up to 10 (10/255 = 0.0392) take the straight piece, and from 11 (0.0431) the power
    // curve; 0 gives 0 and 255 gives 1.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabCurve(double t) {
    constexpr double d = 6.0 / 29.0;
    // The two pieces meet at t = d * d * d, where both give 6/29; at 0 the straight one gives
    // 4/29, which the 16 taken off L* cancels.
    return t > d * d * d ? std::cbrt(t) : t / (3 * d * d) + 4.0 / 29.0;
}

}  // namespace

std::array<double, 3> SrgbToLab(uint8_t r, uint8_t g, uint8_t b) {
    const double lr = Linear(r), lg = Linear(g), lb = Linear(b);
    // The D65 white point's X and Z, with Y = 1.
    constexpr double kWhiteX = 0.95047, kWhiteZ = 1.08883;
    const double x = (0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb) / kWhiteX;
    const double y = 0.2126729 * lr + 0.7151522 * lg + 0.0721750 * lb;
    const double z = (0.0193339 * lr + 0.1191920 * lg + 0.9503041 * lb) / kWhiteZ;
    const double fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

// Both buffers must hold at least 3 * pixels bytes, and pixels must be above 0, since the mean
// divides by it.
double LabPsnr(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& test, size_t pixels) {
    double sum = 0;
    for (size_t i = 0; i < pixels; ++i) {
        const auto a = SrgbToLab(reference[3 * i], reference[3 * i + 1], reference[3 * i + 2]);
        const auto b = SrgbToLab(test[3 * i], test[3 * i + 1], test[3 * i + 2]);
        for (int c = 0; c < 3; ++c) sum += (a[c] - b[c]) * (a[c] - b[c]);
    }
    const double mse = sum / (3.0 * static_cast<double>(pixels));
    if (mse == 0) return std::numeric_limits<double>::infinity();
    // A mean squared error of 1 gives 40 dB, and 100 gives 20.
    return 10 * std::log10(100.0 * 100.0 / mse);
}

}  // namespace maker
