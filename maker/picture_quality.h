// How close a made picture is to the picture it was made from, measured
// as a person sees colour: PSNR over CIELAB (D65), whose distances follow
// perceived difference far better than RGB's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <vector>

namespace maker {

// An 8-bit sRGB colour as L*, a*, b*.
std::array<double, 3> SrgbToLab(uint8_t r, uint8_t g, uint8_t b);

// PSNR in dB of `test` against `reference`, both `pixels` pixels of 3 bytes
// of sRGB, over the three CIELAB components with L*'s full range, 100, as
// the peak. Identical pictures give infinity.
double LabPsnr(const std::vector<uint8_t>& reference, const std::vector<uint8_t>& test, size_t pixels);

}  // namespace maker
