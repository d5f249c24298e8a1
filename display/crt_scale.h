// The scan-out as a VGA monitor shows it: the 400 scan lines the adapter
// draws (mode 13h's 200 rows each scanned twice, the text modes' 400 the
// font's own rows) with the dark gaps between the beam's passes, an
// aperture grille of red, green and blue stripes one output pixel wide, and
// a soft glow of the glass around bright parts. Each of the three keeps the
// picture's brightness: over a scan line, a grille triad and the glow's
// spread, the light put out is the light the scan-out had. A bright line
// widens until it fills its gap, as a real beam blooms; a dark one is thin.
// Below 400 output rows the gaps cannot be drawn and the picture is the
// sharp scaler's, with the grille and the glow.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string_view>
#include <vector>

#include "display/render.h"
#include "display/sharp_scale.h"

namespace display {

// How a display shows the scan-out: `sharp`, the pixels as they are, or
// `crt`, a monitor's.
enum class Appearance : uint8_t { Sharp, Crt };

// "sharp" or "crt"; false for any other name.
bool AppearanceNamed(std::string_view name, Appearance& appearance);
const char* AppearanceName(Appearance appearance);

// The scan lines a VGA draws in both modes.
constexpr uint16_t kMonitorLines = 400;

class CrtScaler {
public:
    CrtScaler();
    // Writes the scaled `image` as 0x00RRGGBB words, as SharpScaler::Scale
    // does. The tables are kept while the sizes stay the same.
    void Scale(const Image& image, uint32_t* out, size_t pitch, int width, int height);

private:
    // One output row's share of the scan lines it covers (at most two, from
    // 400 output rows up): the line, its coverage out of 128 and its beam
    // weight out of 128 (the coverage times the beam's profile there, up
    // to twice the coverage at a line's centre, none in a gap).
    struct RowShare {
        uint16_t line[2];
        uint16_t cover[2];
        uint16_t beam[2];
    };
    // Once a size: cold, kept small where size counts (the web page).
    [[gnu::cold]] void Build(const Image& image, int width, int height);
    // The image blurred at its own size, then scaled across, into glow_.
    void Glow(const Image& image, int width);
    // The grille and the glow over `row`, into `line`.
    void Finish(const uint8_t* row, const uint8_t* glow, uint32_t* line, int width) const;

    SharpScaler across_;          // source rows scaled across, for the beam and the glow
    std::vector<uint32_t> rows_;  // the image's rows at the output width
    std::vector<uint32_t> glowRows_;
    std::vector<RowShare> shares_;
    std::vector<int16_t> grille_;       // per byte of an output row: its stripe's weight
    std::vector<uint8_t> beam_;         // one output row before the grille
    std::vector<uint8_t> beamScratch_;  // the blur's first axis, at the image's size
    std::unique_ptr<Image> blurred_;
    int width_ = 0, height_ = 0;
    uint16_t fromHeight_ = 0;
};

// The scaler a display shows with, as asked.
class ScreenScaler {
public:
    void Scale(Appearance appearance, const Image& image, uint32_t* out, size_t pitch, int width, int height) {
        if (appearance == Appearance::Crt) {
            crt_.Scale(image, out, pitch, width, height);
        } else {
            sharp_.Scale(image, out, pitch, width, height);
        }
    }

private:
    SharpScaler sharp_;
    CrtScaler crt_;
};

}  // namespace display
