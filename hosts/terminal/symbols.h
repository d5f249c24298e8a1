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

#include <memory>
#include <vector>

#include "hosts/terminal/frame.h"

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaSymbolMap ChafaSymbolMap;

namespace term {

class SymbolCanvas {
public:
    SymbolCanvas();
    ~SymbolCanvas();
    SymbolCanvas(const SymbolCanvas&) = delete;
    SymbolCanvas& operator=(const SymbolCanvas&) = delete;

    // Draws the `width` x `height` pixels (row-major, each an index into
    // `colours`) into `area` of `out`, stretched to fill it, in `depth`'s
    // colours: at Palette256 each colour is exactly an entry of the cube or
    // the greys, at Colours16 exactly an AnsiColour.
    // While the pixels stay as they are and the colours are those the
    // shapes were chosen under, dimmed or brightened alike (a fade's step),
    // each cell keeps its shape and only its two colours follow the DAC: a
    // fade costs one choice of shapes, not one a step.
    void Paint(const uint8_t* pixels, const Rgb (&colours)[256], uint16_t width, uint16_t height, Area area,
               CellShape shape, ColourDepth depth, Frame& out);

private:
    // True when the canvas was made again (a new area or cell shape).
    bool Prepare(Area area, CellShape shape);
    // Whether the shapes chosen last still serve `pixels` in `colours`,
    // and by what factor their colours are to be scaled.
    bool ShapesHold(const uint8_t* pixels, size_t count, const Rgb (&colours)[256], float& scale) const;
    // The cells' colours of `area` as `depth`'s entries, dithered.
    void Quantize(Area area, ColourDepth depth, Frame& out);

    struct Tables;
    std::unique_ptr<Tables> tables_;  // the palettes' nearest entries, made when first used
    ChafaCanvas* canvas_ = nullptr;
    ChafaSymbolMap* symbols_ = nullptr;
    uint16_t columns_ = 0, rows_ = 0;
    CellShape shape_;
    std::vector<uint8_t> rgb_;  // the pixels in their colours, as the canvas takes them
    // The last choice of shapes: the pixels and colours it was made for,
    // which colours the pixels use, and the area's cells it gave.
    std::vector<uint8_t> shapesPixels_;
    Rgb shapesColours_[256] = {};
    bool shapesUse_[256] = {};
    std::vector<Cell> shapes_;
};

}  // namespace term
