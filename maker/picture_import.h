// The title picture a group brings: any PNG or JPEG, fitted to the 320x200
// mode-13h screen and reduced to the colours the intro can load, or an
// indexed PNG already in the intro's form, taken as it is.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace maker {

// How a picture of another shape meets the 4:3 screen: whole, with black
// bars (the default); filling it, with the overhang cut off; or pulled to
// fill it, shapes distorted.
enum class Fit { Letterbox, Crop, Stretch };

// The intro loads entries 22-255 and keeps 0-21 black, 0 being the black of
// the background and of the curtain wipe: 234 colours at most.
constexpr int kFirstPictureEntry = 22;
constexpr int kMaxPictureColours = 256 - kFirstPictureEntry;

struct MadePicture {
    std::array<uint8_t, 64000> pixels{};            // colour indices, row-major 320x200;
                                                    // only 0 and 22-255
    std::array<std::array<uint8_t, 3>, 256> dac{};  // 6-bit components; entries 0-21
                                                    // black, 22-255 the table
    int coloursUsed = 0;                            // distinct entries from 22 up in use
                                                    // (0 for a picture all black)
    bool passedThrough = false;                     // the input already followed the
                                                    // rules and was copied unchanged
};

// Reads the file at `path`, fits it to the screen as `fit` says, and
// quantises it to at most 234 colours at the DAC's 6 bits a component with
// error diffusion. A header declaring more than the decoder's bounds is
// refused before decoding. False, with `error` one line "PATH: REASON".
bool ImportPicture(const std::string& path, Fit fit, MadePicture& out, std::string& error);

// The same for a file already in memory; `name` stands for the path in the
// error.
bool ImportPictureBytes(const std::vector<uint8_t>& file, const std::string& name, Fit fit, MadePicture& out,
                        std::string& error);

// The rules the intro relies on: entries 0-21 black and used by no pixel,
// every component at most 63. False, with the first rule broken (no path).
bool CheckPictureRules(const MadePicture& picture, std::string& error);

}  // namespace maker
