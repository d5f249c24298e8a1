// Fitting a decoded picture to the 320x200 screen. The monitor shows that
// screen at 4:3, so each of its pixels is 1.2 times as tall as it is wide:
// a square photo drawn 240 pixels wide is 200 rows tall, not 240.
#pragma once

#include <stdint.h>

#include <vector>

#include "maker/image_decode.h"
#include "maker/picture_import.h"

namespace maker {

constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;

// Where a source of the given size goes: the part of the source that is
// shown (in source pixels) and the rectangle of the screen it covers.
struct FitPlan {
    double sourceX = 0, sourceY = 0, sourceWidth = 0, sourceHeight = 0;
    int screenX = 0, screenY = 0, screenWidth = 0, screenHeight = 0;
};

FitPlan PlanFit(uint32_t width, uint32_t height, Fit fit);

// The largest of 1, 2, 4 and 8 that still leaves at least two source
// pixels for every screen pixel across, so a decoder's shrinking never
// costs detail the screen could show.
unsigned ShrinkFor(uint32_t width, uint32_t height, Fit fit);

// The shown part of `image` resampled to the plan's screen rectangle
// (screenWidth x screenHeight, 3 bytes a pixel, sRGB), filtered in linear
// light so fine detail keeps its brightness.
std::vector<uint8_t> Resample(const RgbImage& image, const FitPlan& plan);

}  // namespace maker
