// What window-pace-bench makes of a recorded run: the screen changes it
// grabbed (a few rows across the window's 4:3 area, kept when they differ
// from the grab before) become the moments each step of a fade or of the
// wipe first appeared, and a straight line fitted through them gives the
// step's length, against the ideal. No X server here: the samples are
// plain data, so the analysis is tested on recorded sequences alone.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <utility>
#include <vector>

namespace pace {

constexpr double kRefreshMs = 1000.0 / 70.0;

// The rows grabbed across the area, at these fractions of its height: they
// pass through lines of text on the DOS screen, the picture and the credits.
constexpr int kRows = 6;
constexpr double kRowFractions[kRows] = {0.14, 0.26, 0.38, 0.5, 0.58, 0.7};

// One grab of the watched rows, kept when it differs from the one before.
struct Sample {
    double ms;                     // since the start
    double cpuMs;                  // the intro's CPU time by then
    std::vector<uint32_t> pixels;  // kRows rows of the area's width, 0x00RRGGBB
};

struct Fit {
    double stepMs = 0;
    int points = 0;
};

// Least-squares slope of the time (second) over the step number (first);
// no slope with fewer than two points.
Fit FitSteps(const std::vector<std::pair<double, double>>& points);

uint64_t Brightness(const std::vector<uint32_t>& pixels);
bool Dark(uint32_t pixel);
bool AllDark(const std::vector<uint32_t>& pixels);

// The steps of a fade over samples [first, last], from its black end
// (step 0 of a fade-in, 24 of a fade-out) to its lit end `reference`. A
// grab can catch the server half way through drawing a frame: such a
// sample is replaced within a few milliseconds and is left out. When the
// screens that stood are exactly the 25 steps, each is numbered by its
// place; otherwise by its brightness against `reference`. The first sight
// of each step is a point; the step that looks like what came before (0
// of a fade-in: black; 0 of a fade-out: the screen itself) is left out.
// `seen` is how many steps were seen.
Fit FadeSteps(const std::vector<Sample>& samples, size_t first, size_t last, const std::vector<uint32_t>& reference,
              bool toBlack, int& seen);

// The intro's CPU time per 70 Hz refresh between samples a and b.
double CpuPerFrame(const std::vector<Sample>& samples, size_t a, size_t b);

// One timed part of the run against its ideal.
struct Phase {
    const char* name;
    double idealStepMs;
    int steps;
    Fit fit;
    int seen;
    int expected;
    double cpuPerFrameMs;
};

// A whole run as recorded: every screen change, and the samples on screen
// when each key was pressed (the settled picture and credits).
struct Recording {
    std::vector<Sample> samples;
    int areaWidth = 0;  // pixels in each of the kRows rows
    size_t key1 = 0, key2 = 0;
    double key1Ms = 0, key1CpuMs = 0;  // when the first key was pressed
    // The DOS screen's fade-out starts at the first lit sample from here.
    size_t dosScreen = 0;
    // The picture's width from the rows' left end (0: the whole rows), where
    // the program's window changes size with the mode, as DOSBox's does.
    int pictureWidth = 0;
};

// The run's phases: the DOS screen's fade-out (only with `windowOwnSize`:
// it runs as the window appears, before a resize could take hold), the
// picture's paced fade-in, the curtain wipe and the credits' fade-in.
std::vector<Phase> AnalyseRun(const Recording& run, bool windowOwnSize);

}  // namespace pace
