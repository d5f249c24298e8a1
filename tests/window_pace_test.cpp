// The window benchmark's analysis on recorded sample sequences: the figures
// the benchmark reports rest on FitSteps and FadeSteps, so each sequence
// below is shaped as the grabs record a run (only changes kept, a grab now
// and then catching a frame half drawn, steps a grab missed) and the fit
// must come out at the step length the sequence was made with.
#include "pace_analysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using pace::FadeSteps;
using pace::FitSteps;
using pace::Sample;

TEST(FitSteps, SlopeOfTimeOverStep) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double stepMs;
    };
    const Case cases[] = {
        {"none", {}, 0},
        {"one point has no slope", {{3, 40}}, 0},
        {"a straight line", {{1, 20}, {2, 40}, {3, 60}, {4, 80}}, 20},
        {"an offset line", {{1, 107}, {2, 114}, {3, 121}}, 7},
        // Grabs 1 ms early or late, evenly about the middle, cancel out.
        {"jitter", {{1, 15.29}, {2, 27.58}, {3, 42.87}, {4, 57.16}, {5, 70.45}, {6, 86.74}}, 14.29},
        // A missed step leaves a gap, not a bend.
        {"a gap", {{1, 20}, {2, 40}, {5, 100}, {6, 120}}, 20},
    };
    for (const Case& c : cases) {
        const pace::Fit fit = FitSteps(c.points);
        EXPECT_EQ(fit.points, static_cast<int>(c.points.size())) << c.name;
        EXPECT_NEAR(fit.stepMs, c.stepMs, 0.01) << c.name;
    }
}

// A screen of `pixels` grey pixels at `level` (0-255).
std::vector<uint32_t> Grey(int level, size_t pixels = 8) {
    const uint32_t v = static_cast<uint32_t>(level);
    return std::vector<uint32_t>(pixels, v << 16 | v << 8 | v);
}

// A recorded fade: the 25 steps at `stepMs` each from `startMs`, step n at
// brightness n/24 of full (a fade-in) or (24 - n)/24 (a fade-out); the
// steps in `missed` never grabbed, and after the step `torn` a half-drawn
// grab 1 ms after it (replaced 2 ms later by the step itself, which stays).
struct FadeRecording {
    const char* name;
    bool toBlack;
    double stepMs;
    std::vector<int> missed;
    int torn;  // -1: none
    int seen;  // steps FadeSteps must see
};

// A failure names the case, not the struct's bytes.
void PrintTo(const FadeRecording& c, std::ostream* os) { *os << c.name; }

std::vector<Sample> Record(const FadeRecording& r) {
    std::vector<Sample> samples;
    const double startMs = 1000;
    for (int n = 0; n <= 24; ++n) {
        if (std::find(r.missed.begin(), r.missed.end(), n) != r.missed.end()) continue;
        const int lit = r.toBlack ? 24 - n : n;
        const double at = startMs + n * r.stepMs;
        if (n == r.torn) {
            // Half the rows already at the new step, half still at the old.
            std::vector<uint32_t> half = Grey(240 * (r.toBlack ? lit + 1 : lit - 1) / 24);
            for (size_t i = 0; i < half.size() / 2; ++i) half[i] = Grey(240 * lit / 24)[0];
            samples.push_back(Sample{at, 0, half});
            samples.push_back(Sample{at + 2, 0, Grey(240 * lit / 24)});
        } else {
            samples.push_back(Sample{at, 0, Grey(240 * lit / 24)});
        }
    }
    return samples;
}

class RecordedFade : public ::testing::TestWithParam<FadeRecording> {};

TEST_P(RecordedFade, StepLengthAsRecorded) {
    const FadeRecording& r = GetParam();
    const std::vector<Sample> samples = Record(r);
    int seen = 0;
    const pace::Fit fit = FadeSteps(samples, 0, samples.size() - 1, Grey(240), r.toBlack, seen);
    EXPECT_EQ(seen, r.seen);
    EXPECT_NEAR(fit.stepMs, r.stepMs, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Sequences, RecordedFade,
                         ::testing::Values(
                             // Every step stood: numbered by place.
                             FadeRecording{"PacedFadeIn", false, 20, {}, -1, 24},
                             FadeRecording{"UnpacedFadeOut", true, 1000.0 / 70, {}, -1, 24},
                             // A half-drawn grab is left out, so 25 still stand.
                             FadeRecording{"TornGrab", false, 20, {}, 12, 24},
                             // Steps the grabs missed: numbered by brightness, the fit unbent.
                             FadeRecording{"MissedSteps", false, 20, {5, 6, 17}, -1, 21},
                             FadeRecording{"MissedStepsFadeOut", true, 1000.0 / 70, {3, 20}, -1, 22}),
                         ::testing::PrintToStringParamName());

TEST(RecordedFade, AFadeWithTooFewStepsHasNoSlope) {
    std::vector<Sample> samples = {{0, 0, Grey(0)}, {500, 0, Grey(240)}};
    int seen = 0;
    const pace::Fit fit = FadeSteps(samples, 0, 1, Grey(240), false, seen);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(fit.stepMs, 0);
}

// A whole run as DOSBox's window records it: rows 720 pixels wide in the
// text modes but the picture only 640 across (the window shrinks with mode
// 13h), and before the DOS screen DOSBox's own start-up screen and a black
// one. With the DOS screen's start and the picture's width given, every
// phase comes out at its ideal; taken as the window's, the wipe does not.
std::vector<uint32_t> Rows(int level, int litWidth, int skipLeft = 0, int skipRight = 0) {
    constexpr int kWidth = 720;
    std::vector<uint32_t> pixels(pace::kRows * kWidth, 0);
    const uint32_t v = static_cast<uint32_t>(level);
    for (int r = 0; r < pace::kRows; ++r) {
        for (int x = skipLeft; x < litWidth - skipRight; ++x) pixels[r * kWidth + x] = v << 16 | v << 8 | v;
    }
    return pixels;
}

pace::Recording DosboxRun() {
    pace::Recording run;
    run.areaWidth = 720;
    std::vector<Sample>& s = run.samples;
    constexpr double kRefresh = 1000.0 / 70;
    s.push_back({0, 0, Rows(200, 720)});  // DOSBox's start-up screen
    s.push_back({500, 0, Rows(0, 720)});
    run.dosScreen = s.size();
    s.push_back({1000, 0, Rows(240, 720)});
    for (int n = 1; n <= 24; ++n) s.push_back({2000 + n * kRefresh, 0, Rows(240 * (24 - n) / 24, 720)});
    for (int n = 1; n <= 24; ++n) s.push_back({3000 + n * 20.0, 0, Rows(240 * n / 24, 640)});
    run.key1 = s.size() - 1;
    // Column pair c (columns c and 319 - c, two pixels each) goes black
    // 7 ms after the one before.
    for (int c = 0; c < 160; ++c) s.push_back({5000 + c * 7.0, 0, Rows(240, 640, 2 * (c + 1), 2 * (c + 1))});
    run.key1Ms = s[run.key1 + 1].ms;
    for (int n = 1; n <= 24; ++n) s.push_back({7000 + n * kRefresh, 0, Rows(240 * n / 24, 720)});
    run.key2 = s.size() - 1;
    return run;
}

TEST(AnalyseRun, DosboxRunAtItsIdealWithTheDosScreenAndThePictureWidthGiven) {
    pace::Recording run = DosboxRun();
    run.pictureWidth = 640;
    const std::vector<pace::Phase> phases = pace::AnalyseRun(run, true);
    ASSERT_EQ(phases.size(), 4u);
    for (const pace::Phase& p : phases) {
        EXPECT_NEAR(p.fit.stepMs, p.idealStepMs, 0.01) << p.name;
        EXPECT_EQ(p.seen, p.expected) << p.name;
    }

    run.pictureWidth = 0;
    const std::vector<pace::Phase> asWindow = pace::AnalyseRun(run, true);
    EXPECT_GT(std::abs(asWindow[2].fit.stepMs - 7.0), 0.5) << "the wipe read across 720 pixels";
    run.dosScreen = 0;
    EXPECT_LT(pace::AnalyseRun(run, true)[0].seen, 24) << "the fade-out looked for from DOSBox's start-up";
}

}  // namespace
