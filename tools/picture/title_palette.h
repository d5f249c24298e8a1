// The 234 DAC colours of the title picture (entries 22-255) as the artist
// chose them, in 6-bit intensities, and the colour families the drawing code
// picks from: which entries belong to the blue lettering, the red letters and
// the stone walls.
#pragma once

#include <stdint.h>

namespace picture {

constexpr int kFirstEntry = 22;
constexpr int kEntryCount = 256;

struct Rgb6 {
    uint8_t r, g, b;
};

// Entries 0-21 stay 0, 0, 0: the program blackens the whole DAC before it
// loads the picture's colours, and the picture never uses 1-21.
void BuildTitlePalette(Rgb6 (&dac)[kEntryCount]);

// The families a pixel of each part of the picture is drawn from.
enum class Family : uint8_t {
    Unused,        // entries 0-21
    BlueLetter,    // tinted and pure blues of the lettering across the top
    ChromeGrey,    // the one grey among the blues: kept off the chrome's bevels, shown once
    RedHighlight,  // pale to deep reds: the gloss of the red letters
    RedBody,       // pure reds: the red letters' body and shading
    RedShadow,     // the four darkest pure reds: the shadow the red letters cast
    WallNeutral,   // neutral greys of the stones
    WallWarm,      // dark warm greys
    WallOlive,     // olive greys
    WallGreen,     // neutral, greenish and cyan-tinted greys
    WallBlue,      // neutral and bluish greys
    WallViolet,    // violet and mauve greys
    Signature,     // the dark blues kept for the artist's mark
};

Family FamilyOf(int entry);

// The wall families' entries fall into shade ramps of one hue each (violet,
// mauve, grey-violet; neutral and bluish greys). A stone keeps to one ramp,
// so its face changes only in brightness.
int ShadeRamp(int entry);
int ShadeRampCount(Family f);

// A family no part asks for by colour: its entries are shown only where the
// last fix-up places them, so they never spread along a gradient.
bool OnlyPlaced(Family f);

}  // namespace picture
