// The window benchmark's analysis of a recorded run.
#include "pace_analysis.h"

#include <algorithm>
#include <cmath>

namespace pace {

Fit FitSteps(const std::vector<std::pair<double, double>>& points) {
    Fit fit;
    fit.points = static_cast<int>(points.size());
    if (points.size() < 2) return fit;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const auto& [x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double n = static_cast<double>(points.size());
    fit.stepMs = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    return fit;
}

uint64_t Brightness(const std::vector<uint32_t>& pixels) {
    uint64_t sum = 0;
    for (uint32_t p : pixels) sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    return sum;
}

bool Dark(uint32_t p) { return (p >> 16 & 0xFF) <= 4 && (p >> 8 & 0xFF) <= 4 && (p & 0xFF) <= 4; }

bool AllDark(const std::vector<uint32_t>& pixels) { return std::all_of(pixels.begin(), pixels.end(), Dark); }

Fit FadeSteps(const std::vector<Sample>& samples, size_t first, size_t last, const std::vector<uint32_t>& reference,
              bool toBlack, int& seen) {
    std::vector<size_t> stood;
    for (size_t i = first; i <= last && i < samples.size(); ++i) {
        const bool replaced = i + 1 < samples.size() && samples[i + 1].ms - samples[i].ms < 4;
        if (!replaced || i == last) stood.push_back(i);
    }
    std::vector<double> firstSeen(25, -1);
    if (stood.size() == 25) {
        for (int n = 0; n < 25; ++n) firstSeen[n] = samples[stood[n]].ms;
    } else {
        const double full = static_cast<double>(Brightness(reference));
        for (size_t i : stood) {
            const double ratio = full > 0 ? Brightness(samples[i].pixels) / full : 0;
            const int n = std::clamp(static_cast<int>(std::lround(24 * (toBlack ? 1 - ratio : ratio))), 0, 24);
            if (firstSeen[n] < 0) firstSeen[n] = samples[i].ms;
        }
    }
    std::vector<std::pair<double, double>> points;
    for (int n = 1; n <= 24; ++n) {
        if (firstSeen[n] >= 0) points.emplace_back(n, firstSeen[n]);
    }
    seen = static_cast<int>(points.size());
    return FitSteps(points);
}

double CpuPerFrame(const std::vector<Sample>& s, size_t a, size_t b) {
    if (b <= a || b >= s.size()) return 0;
    const double frames = (s[b].ms - s[a].ms) / kRefreshMs;
    return frames > 0 ? (s[b].cpuMs - s[a].cpuMs) / frames : 0;
}

namespace {

// The wipe: the moment each column pair of the picture (as it stood at the
// first key) went black, over samples after the key up to `wipeEnd`.
Fit WipeSteps(const Recording& run, size_t wipeEnd) {
    const std::vector<Sample>& samples = run.samples;
    const int aw = run.areaWidth;
    const int pictureWidth = run.pictureWidth > 0 ? run.pictureWidth : aw;
    std::vector<std::pair<double, double>> points;
    const std::vector<uint32_t>& picture = samples[run.key1].pixels;
    for (int c = 0; c < 160; ++c) {
        double when = -1;
        for (int side = 0; side < 2; ++side) {
            const int column = side == 0 ? c : 319 - c;
            const int x = static_cast<int>((column + 0.5) * pictureWidth / 320);
            for (int r = 0; r < kRows; ++r) {
                const size_t at = r * static_cast<size_t>(aw) + x;
                if (Dark(picture[at])) continue;
                for (size_t i = run.key1 + 1; i <= wipeEnd; ++i) {
                    if (Dark(samples[i].pixels[at])) {
                        if (when < 0 || samples[i].ms < when) when = samples[i].ms;
                        break;
                    }
                }
            }
        }
        if (when >= 0) points.emplace_back(c, when);
    }
    return FitSteps(points);
}

}  // namespace

std::vector<Phase> AnalyseRun(const Recording& run, bool windowOwnSize) {
    const std::vector<Sample>& samples = run.samples;
    const size_t key1 = run.key1, key2 = run.key2;
    std::vector<Phase> phases;
    // The DOS screen: the first lit sample (the window's first frame),
    // faded out until the first black.
    size_t firstLit = run.dosScreen;
    while (firstLit < key1 && AllDark(samples[firstLit].pixels)) ++firstLit;
    size_t firstBlack = firstLit;
    while (firstBlack < key1 && !AllDark(samples[firstBlack].pixels)) ++firstBlack;
    // The brightest of them is the whole DOS screen (a grab can catch the
    // first frame half drawn).
    size_t brightest = firstLit;
    for (size_t i = firstLit; i < firstBlack; ++i) {
        if (Brightness(samples[i].pixels) > Brightness(samples[brightest].pixels)) brightest = i;
    }
    int seen = 0;
    Fit f = FadeSteps(samples, firstLit, firstBlack, samples[brightest].pixels, true, seen);
    if (windowOwnSize) {
        phases.push_back(
            Phase{"DOS screen fade-out", kRefreshMs, 25, f, seen, 24, CpuPerFrame(samples, firstLit, firstBlack)});
    }

    // The picture's paced fade-in: from the last black before the first key
    // to the screen that key answered.
    size_t lastBlack = key1;
    while (lastBlack > 0 && !AllDark(samples[lastBlack].pixels)) --lastBlack;
    f = FadeSteps(samples, lastBlack, key1, samples[key1].pixels, false, seen);
    phases.push_back(Phase{"picture fade-in", 20.0, 25, f, seen, 24, CpuPerFrame(samples, lastBlack, key1)});

    // The wipe: from the first key to the first black after it.
    size_t wipeEnd = key1 + 1;
    while (wipeEnd < key2 && !AllDark(samples[wipeEnd].pixels)) ++wipeEnd;
    f = WipeSteps(run, wipeEnd);
    const double wipeFrames = (samples[wipeEnd].ms - run.key1Ms) / kRefreshMs;
    const double wipeCpu = wipeFrames > 0 ? (samples[wipeEnd].cpuMs - run.key1CpuMs) / wipeFrames : 0;
    phases.push_back(Phase{"curtain wipe", 7.0, 171, f, f.points, 160, wipeCpu});

    // The credits' fade-in: after the wipe's black, up to the second key.
    lastBlack = key2;
    while (lastBlack > wipeEnd && !AllDark(samples[lastBlack].pixels)) --lastBlack;
    f = FadeSteps(samples, lastBlack, key2, samples[key2].pixels, false, seen);
    phases.push_back(Phase{"credits fade-in", kRefreshMs, 25, f, seen, 24, CpuPerFrame(samples, lastBlack, key2)});
    return phases;
}

}  // namespace pace
