// The title picture as terminal cells of symbols chosen by libchafa: block,
// half-block, quadrant and eighth-block shapes, each cell's two colours
// picked for the pixels under it, in 24-bit colour, or in the 256-colour
// palette's cube and greys or the 16 ANSI colours with error-diffusion
// dithering, so that the picture's shades survive the smaller palette.
// (libchafa's own dithering in its indexed modes puts each cell's mean
// colour 12.1 from the frame's on the title picture, where its 24-bit cells
// are 7.4 from it; the pairs chosen here are 6.3 from the 24-bit cells, with
// quadrant patterns for the flat cells in 256 colours.)
#pragma once

#include <stdint.h>

#include "hosts/terminal/frame.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaSymbolMap ChafaSymbolMap;

namespace term {

class SymbolCanvas {
public:
    SymbolCanvas() = default;
    ~SymbolCanvas();
    SymbolCanvas(const SymbolCanvas&) = delete;
    SymbolCanvas& operator=(const SymbolCanvas&) = delete;

    // Draws the `width` x `height` RGB pixels (3 bytes each, row-major) into
    // `area` of `out`, stretched to fill it, in `depth`'s colours: at
    // Palette256 each colour is exactly an entry of the cube or the greys,
    // at Colours16 exactly an AnsiColour.
    void Paint(const uint8_t* rgb, uint16_t width, uint16_t height, Area area, CellShape shape, ColourDepth depth,
               Frame& out);

private:
    void Prepare(Area area, CellShape shape);
    // The cells' colours of `area` as `depth`'s entries, dithered.
    void Quantize(Area area, ColourDepth depth, Frame& out);

    ChafaCanvas* canvas_ = nullptr;
    ChafaSymbolMap* symbols_ = nullptr;
    uint16_t columns_ = 0, rows_ = 0;
    CellShape shape_;
};

}  // namespace term
