// The stored title picture and its colour table: their byte layout, the
// table's runs and fixed records, what the picture shows where, how both
// reach the emulated VGA, that the PNG in the source tree and the arrays
// built from it agree, that redrawing gives the same file, and that the
// build step refuses files the DAC could not show exactly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <stdint.h>
#include <sys/resource.h>

#include <stddef.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "indexed_png.h"
#include "intro/intro.h"
#include "intro/picture_assets.h"
#include "intro/picture_screen.h"
#include "picture_asset.h"
#include "platform/termination.h"
#include "platform/video_bios.h"
#include "recorded_run.h"
#include "title_art.h"
#include "title_png.h"

using testing_support::Record;
using testing_support::RecordedRun;

namespace {

// ------------------------------------------------------------ byte layout

// A record is four unsigned bytes: index, red, green, blue; the table is the
// 234 records back to back with no header, the picture 64,000 bare bytes.
static_assert(sizeof(ColorSetting) == 4, "a record is four bytes");
// The size check would still pass with the channels swapped. The order matters because a record is
// written as a bare list: {22, 33, 33, 33} means index 22 first, then red, green and blue.
static_assert(offsetof(ColorSetting, index) == 0 && offsetof(ColorSetting, red) == 1 &&
                  offsetof(ColorSetting, green) == 2 && offsetof(ColorSetting, blue) == 3,
              "index, red, green, blue in that order");
// One byte per field already follows from the offsets, but a signed byte would fit them too and
// could not hold index 255.
static_assert(std::is_same<decltype(ColorSetting::index), uint8_t>::value &&
                  std::is_same<decltype(ColorSetting::red), uint8_t>::value &&
                  std::is_same<decltype(ColorSetting::green), uint8_t>::value &&
                  std::is_same<decltype(ColorSetting::blue), uint8_t>::value,
              "all four unsigned bytes");
static_assert(sizeof(PictureColorTable) == 936, "234 records, 936 bytes");
static_assert(sizeof(PictureImage) == 64000, "320 x 200 bytes");

constexpr int kW = 320;
constexpr int kH = 200;

const std::string kTitlePng = std::string(INTRO_SOURCE_DIR) + "/assets/title.png";

// Finds a record by position, not by searching the index field: Entry(113) is record 91 of the
// array. The argument must lie in 22 to 255, so a caller holding a pixel has to rule out 0 first,
// or the subscript turns negative. EachRunKeepsItsRule checks that position and index field agree.
const ColorSetting& Entry(int index) { return PictureColorTable[index - 22]; }

// Rows follow one another with no padding, so Pixel(319, 199) is byte 319 + 63,680 = 63,999, the
// last one. Nothing checks the range here: an x of -1 would quietly read the end of the row above.
uint8_t Pixel(int x, int y) { return PictureImage[x + kW * y]; }

// ------------------------------------------------------------ colour table

int Sum(const ColorSetting& c) { return c.red + c.green + c.blue; }

// A rule every entry of a run keeps; `before` is the entry before it in the
// run, null at the run's first.
using Rule = std::function<void(const ColorSetting& c, const ColorSetting* before)>;

// The three numbers are captured by value because the rule outlives this call. The neighbour is
// ignored, since a fixed colour does not depend on the entry before it.
Rule Exactly(int red, int green, int blue) {
    return [=](const ColorSetting& c, const ColorSetting*) {
        EXPECT_EQ(c.red, red);
        EXPECT_EQ(c.green, green);
        EXPECT_EQ(c.blue, blue);
    };
}

// The table's runs of hues, each falling in brightness where it is a ramp,
// and the colours fixed at their ends and inside them.
TEST(PictureColorTable, EachRunKeepsItsRule) {
    // Both ends are inclusive, and rows may overlap: an entry has to satisfy every row that covers
    // it. Entry 231, for example, is tested as one of all entries, as a violet, as a grey violet
    // and as a fixed colour.
    struct Run {
        int first, last;
        const char* what;
        Rule rule;
    };
    const Run runs[] = {
        {22, 255, "every entry",
         [](const ColorSetting& c, const ColorSetting*) {
             // A DAC component has six bits, so 63 is full strength, while the byte that stores it
             // could hold up to 255.
             EXPECT_LE(c.red, 63);
             EXPECT_LE(c.green, 63);
             EXPECT_LE(c.blue, 63);
             // Entry 113 is left out because a strict comparison with itself would fail. Its sum
             // is 55 + 59 + 63 = 177, so each other entry may reach 176 at most, which also rules
             // out a pure white.
             if (c.index != 113) {
                 EXPECT_LT(Sum(c), Sum(Entry(113))) << "the palest blue is the brightest colour";
             }
         }},
        {22, 27, "the neutral greys, falling",
         [](const ColorSetting& c, const ColorSetting* before) {
             EXPECT_EQ(c.red, c.green);
             EXPECT_EQ(c.green, c.blue);
             // The first entry of a run has no neighbour to fall from. Since the three channels
             // are equal here, a falling red means the whole colour gets darker.
             if (before != nullptr) {
                 EXPECT_LT(c.red, before->red);
             }
         }},
        {28, 64, "the warm greys and the reds",
         [](const ColorSetting& c, const ColorSetting*) {
             EXPECT_EQ(c.green, c.blue);
             EXPECT_GT(c.red, c.green);
             // Entry 40 is a dark grey lying beyond the pale red of entry 39, so the split is not
             // a single cut. Entry 28 at (26, 24, 24) differs by 2 and sits right at the red limit
             // of 26; entry 39 at (63, 37, 37) differs by 26 and is a red.
             if (c.index <= 38 || c.index == 40) {
                 EXPECT_LE(c.red - c.green, 4) << "a dark warm grey";
                 EXPECT_LE(c.red, 26);
             } else {
                 EXPECT_GE(c.red - c.green, 20) << "a red";
                 // Entry 39 passes through this branch itself and equals its own sum of 137, hence
                 // "at most" and not "less than".
                 EXPECT_LE(Sum(c), Sum(Entry(39))) << "paler than the palest red";
             }
         }},
        {65, 93, "the pure reds, falling",
         [](const ColorSetting& c, const ColorSetting* before) {
             EXPECT_EQ(c.green, 0);
             EXPECT_EQ(c.blue, 0);
             if (before != nullptr) {
                 EXPECT_LT(c.red, before->red);
             }
         }},
        {94, 97, "the olive greys, falling",
         [](const ColorSetting& c, const ColorSetting* before) {
             // With green equal to red and blue two below it, as in (20, 20, 18), red fixes the
             // whole colour, and comparing red alone is enough to show the fall.
             EXPECT_EQ(c.red, c.green);
             EXPECT_EQ(c.blue + 2, c.red);
             if (before != nullptr) {
                 EXPECT_LT(c.red, before->red);
             }
         }},
        // Neutral, greenish or cyan-tinted: no red cast, only a slight tint.
        {98, 112, "the cool greys, falling",
         [](const ColorSetting& c, const ColorSetting* before) {
             EXPECT_GE(c.green, c.red);
             EXPECT_GE(c.blue, c.red);
             EXPECT_LE(c.green - c.red, 2);
             EXPECT_LE(c.blue - c.red, 2);
             // The channels are not tied to each other in this run, so the fall is measured on the
             // sum; a single channel may stay level while the tint shifts.
             if (before != nullptr) {
                 EXPECT_LT(Sum(c), Sum(*before));
             }
         }},
        {113, 161, "the blues",
         [](const ColorSetting& c, const ColorSetting*) {
             // Equality is allowed, because entry 148 inside this run is the neutral (18, 18, 18).
             EXPECT_GE(c.blue, c.red);
             EXPECT_GE(c.blue, c.green);
         }},
        {162, 188, "the stone greys, neutral or bluish",
         [](const ColorSetting& c, const ColorSetting*) {
             EXPECT_LE(c.red, c.green);
             EXPECT_GE(c.blue, c.green);
             // Entry 163 is (4, 6, 33), a spread of 29 and plainly blue. It and 176 are also the
             // two entries that the signature test looks for by number.
             if (c.index != 163 && c.index != 176) {
                 EXPECT_LE(c.blue - c.red, 4) << "a grey, not a blue";
             }
         }},
        {189, 210, "the pure blues, falling",
         [](const ColorSetting& c, const ColorSetting* before) {
             EXPECT_EQ(c.red, 0);
             EXPECT_EQ(c.green, 0);
             if (before != nullptr) {
                 EXPECT_LT(c.blue, before->blue);
             }
         }},
        {211, 255, "the violets",
         [](const ColorSetting& c, const ColorSetting*) {
             EXPECT_GT(c.red, c.green);
             EXPECT_GT(c.blue, c.green);
         }},
        {231, 250, "the grey violets, falling",
         [](const ColorSetting& c, const ColorSetting* before) {
             // Only the balance of red and blue is pinned here; the violets row above covers these
             // entries as well and keeps green below both.
             EXPECT_EQ(c.red, c.blue);
             if (before != nullptr) {
                 EXPECT_LT(c.red, before->red);
             }
         }},
        // The fixed colours: the runs' ends and a few inside them.
        {22, 22, "fixed", Exactly(33, 33, 33)},
        {27, 27, "fixed", Exactly(4, 4, 4)},
        {28, 28, "fixed", Exactly(26, 24, 24)},
        {39, 39, "fixed", Exactly(63, 37, 37)},
        {64, 64, "fixed", Exactly(57, 2, 2)},
        {65, 65, "fixed", Exactly(63, 0, 0)},
        {93, 93, "fixed", Exactly(4, 0, 0)},
        {94, 94, "fixed", Exactly(20, 20, 18)},
        {97, 97, "fixed", Exactly(4, 4, 2)},
        {98, 98, "fixed", Exactly(24, 24, 24)},
        {112, 112, "fixed", Exactly(0, 2, 2)},
        {113, 113, "fixed", Exactly(55, 59, 63)},
        {148, 148, "fixed", Exactly(18, 18, 18)},
        {163, 163, "fixed", Exactly(4, 6, 33)},
        {189, 189, "fixed", Exactly(0, 0, 55)},
        {210, 210, "fixed", Exactly(0, 0, 2)},
        {231, 231, "fixed", Exactly(24, 22, 24)},
        {250, 250, "fixed", Exactly(2, 0, 2)},
        {255, 255, "fixed", Exactly(26, 16, 20)},
    };
    // The rules report failures from inside lambdas that know neither run nor entry number, so the
    // trace set in the loop supplies both.
    for (const Run& run : runs) {
        for (int i = run.first; i <= run.last; ++i) {
            SCOPED_TRACE(std::string(run.what) + ": entry " + std::to_string(i));
            // Record k (from 1) sets entry 21 + k: the records run from 22 to 255.
            ASSERT_EQ(Entry(i).index, i);
            // The neighbour is withheld at the run's first entry, so a ramp is not compared with
            // the last colour of the run before it: entry 65 is not required to be darker than
            // entry 64.
            run.rule(Entry(i), i > run.first ? &Entry(i - 1) : nullptr);
        }
    }

    // What the runs hold as a whole: the reds fall mostly in steps of two,
    // and the blues reach almost black.
    int stepsOfTwo = 0;
    // The subtraction binds tighter than the comparison, so this adds 1 for each step of exactly
    // two. Entries 65 to 93 make 28 steps, and more than 14 of them must match.
    for (int i = 66; i <= 93; ++i) stepsOfTwo += Entry(i - 1).red - Entry(i).red == 2;
    EXPECT_GT(stepsOfTwo, 28 / 2);
    // No sum can exceed 3 x 63 = 189, so 255 is replaced by the first entry looked at.
    int darkest = 255;
    for (int i = 113; i <= 161; ++i) darkest = std::min(darkest, Sum(Entry(i)));
    EXPECT_LE(darkest, 8) << "the blues reach almost black";
}

// The generator's shade ramps: a stone keeps to one, so each must be one hue
// going only in brightness. Every wall entry, exhaustively.
TEST(PictureColorTable, EachStoneShadeRampIsOneHue) {
    using picture::Family;
    // Ties one ramp number of one family to the property that its hue must have. A plain function
    // pointer is enough because the lambdas capture nothing.
    struct Ramp {
        Family family;
        int ramp;
        const char* hue;
        bool (*holds)(const ColorSetting&);
    };
    // Just the two wall families are listed. An entry of another family matches no row and has
    // only its ramp number checked against the family's count.
    const Ramp ramps[] = {
        {Family::WallViolet, 0, "violet", [](const ColorSetting& c) { return c.blue > c.red; }},
        {Family::WallViolet, 1, "mauve", [](const ColorSetting& c) { return c.red > c.blue; }},
        {Family::WallViolet, 2, "grey-violet", [](const ColorSetting& c) { return c.red == c.blue; }},
        {Family::WallBlue, 0, "neutral", [](const ColorSetting& c) { return c.red == c.green && c.green == c.blue; }},
        {Family::WallBlue, 1, "bluish", [](const ColorSetting& c) { return c.blue > c.red; }},
    };
    for (int i = 22; i <= 255; ++i) {
        const Family family = picture::FamilyOf(i);
        const int ramp = picture::ShadeRamp(i);
        // The ramp number has to lie between 0 and one less than the family's count; the test
        // stops at the first entry that breaks this.
        ASSERT_GE(ramp, 0) << i;
        ASSERT_LT(ramp, picture::ShadeRampCount(family)) << i;
        for (const Ramp& r : ramps) {
            if (r.family == family && r.ramp == ramp) {
                EXPECT_TRUE(r.holds(Entry(i))) << i << " is on the " << r.hue << " ramp";
            }
        }
    }
}

// ------------------------------------------------------------ picture

TEST(PictureImage, UsesIndexZeroAndEveryEntryOfTheTableAndNothingElse) {
    // One counter for each value a byte can take, so any pixel can be counted without a range
    // check.
    int counts[256] = {};
    for (uint8_t p : PictureImage) ++counts[p];
    EXPECT_EQ(counts[0], 20708);
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(counts[i], 0) << "entry " << i << " has no colour";
    std::set<int> distinct;
    for (int i = 0; i < 256; ++i) {
        if (counts[i] > 0) distinct.insert(i);
    }
    // 234 table entries plus index 0. The black count above is exact too, so even a single pixel
    // changed to or from black is noticed.
    EXPECT_EQ(distinct.size(), 235u);
    for (const ColorSetting& c : PictureColorTable) EXPECT_GT(counts[c.index], 0) << "entry " << int(c.index);
}

// Rows 0 to 5 lie above the lettering, which starts at row 6, and rows 49 and 50 separate its last
// row, 48, from the lower part starting at 51.
TEST(PictureImage, BandsAboveAndBetweenThePartsAreBlack) {
    for (int y : {0, 1, 2, 3, 4, 5, 49, 50}) {
        for (int x = 0; x < kW; ++x) ASSERT_EQ(Pixel(x, y), 0) << "(" << x << ", " << y << ")";
    }
}

// The letters' shadow has no value of its own here: its entries are pure reds and count as Red.
// Black means index 0 alone, so a nearly black colour such as entry 112 is still Wall.
enum class Part { Black, Blue, Red, Wall };

// Which part of the picture each run belongs to.
Part PartOf(int index) {
    if (index == 0) return Part::Black;
    // Entry 40 is skipped because it is one of the dark warm greys and so belongs to the walls.
    if (index == 39 || (index >= 41 && index <= 93)) return Part::Red;
    if ((index >= 113 && index <= 161) || (index >= 189 && index <= 210)) return Part::Blue;
    // Takes what is left: the greys, olives, stone greys and violets. Entries 163 and 176 end up
    // here although the signature uses them, so tests that care about it name them as well. Values
    // 1 to 21 would land here too, but the picture holds none.
    return Part::Wall;
}

// The smallest rectangle around the points added, with inclusive corners, so its width is x1 - x0
// + 1. It starts inside out, with x0 = 320 and x1 = -1, which lets the first point set all four
// sides and leaves x1 negative if no point was added.
struct Box {
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;
    void Add(int x, int y) {
        // These are independent tests, not else branches, because the first point has to move both
        // the low and the high side.
        if (x < x0) x0 = x;
        if (y < y0) y0 = y;
        if (x > x1) x1 = x;
        if (y > y1) y1 = y;
    }
};

// Looks at rows 6 to 48 alone; blue further down is the signature test's concern. The box must
// touch both the first and the last of these rows, so lettering that shrinks by a row fails.
TEST(PictureImage, BlueLetteringFillsRowsSixTo48Alone) {
    Box box;
    for (int y = 6; y <= 48; ++y) {
        for (int x = 0; x < kW; ++x) {
            const Part part = PartOf(Pixel(x, y));
            EXPECT_TRUE(part == Part::Black || part == Part::Blue) << "(" << x << ", " << y << ")";
            if (part == Part::Blue) box.Add(x, y);
        }
    }
    EXPECT_EQ(box.y0, 6);
    EXPECT_EQ(box.y1, 48);
    EXPECT_GT(box.x1 - box.x0, 200) << "lettering across the top";
}

// Scans the whole picture, so one stray red pixel anywhere stretches the box and fails the bounds.
// Part::Red includes the shadow, so columns 134 to 187 and rows 54 to 177 enclose letters and
// shadow together.
TEST(PictureImage, RedLettersStandInTheirColumnAndNowhereElse) {
    Box box;
    int count = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (PartOf(Pixel(x, y)) != Part::Red) continue;
            box.Add(x, y);
            ++count;
        }
    }
    EXPECT_EQ(box.x0, 134);
    EXPECT_EQ(box.x1, 187);
    EXPECT_EQ(box.y0, 54);
    EXPECT_EQ(box.y1, 177);
    // The box is 54 columns by 124 rows, 6,696 pixels; a third of that, 2,232, must be exceeded.
    EXPECT_GT(count, 54 * 124 / 3) << "large letters, not a thin outline";
    // Inside the column only the letters and the dark gap behind them.
    for (int y = 54; y <= 177; ++y) {
        for (int x = 134; x <= 187; ++x) {
            const Part part = PartOf(Pixel(x, y));
            EXPECT_TRUE(part == Part::Red || part == Part::Black) << "(" << x << ", " << y << ")";
        }
    }
}

// Works in both directions: the first scan keeps wall pixels out of the upper rows and the gap,
// and the second demands wall along both outer edges. Black pixels further inside the walls are
// not objected to.
TEST(PictureImage, WallsFillBothSidesOfTheLowerPartAroundTheGap) {
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (PartOf(Pixel(x, y)) == Part::Wall) {
                ASSERT_GE(y, 51) << "(" << x << ", " << y << ")";
                ASSERT_TRUE(x < 134 || x > 187) << "(" << x << ", " << y << ") is in the corridor's gap";
            }
        }
    }
    for (int y = 51; y < kH; ++y) {
        EXPECT_EQ(PartOf(Pixel(0, y)), Part::Wall) << "left wall, row " << y;
        EXPECT_EQ(PartOf(Pixel(kW - 1, y)), Part::Wall) << "right wall, row " << y;
    }
}

// The scan starts at row 49, directly under the lettering, so that the lettering itself cannot
// enter the box.
TEST(PictureImage, TheOnlyBlueBelowTheLetteringIsTheSignatureOnTheRightWall) {
    Box box;
    for (int y = 49; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t p = Pixel(x, y);
            // PartOf counts 163 and 176 as wall, so without naming them the box would miss the
            // signature pixels drawn in them.
            if (PartOf(p) == Part::Blue || p == 163 || p == 176) box.Add(x, y);
        }
    }
    // An empty box still has x1 = -1. Stopping here gives one clear message instead of a string of
    // failures about meaningless coordinates.
    ASSERT_GE(box.x1, 0) << "no signature";
    // Together these limits allow a height of 9 to 11 rows, anywhere between rows 167 and 177.
    EXPECT_GE(box.y0, 167);
    EXPECT_LE(box.y1, 177);
    EXPECT_GE(box.y1 - box.y0 + 1, 9);
    EXPECT_GE(box.x1 - box.x0 + 1, 30);
    EXPECT_LE(box.x1 - box.x0 + 1, 40);
    EXPECT_GT(box.x0, 187) << "on the right wall";
    EXPECT_GE(box.x1, 300) << "near the bottom-right corner";
    // Painted onto the stone: wall all round it.
    for (int x = box.x0 - 1; x <= box.x1 + 1; ++x) {
        // The rows just above and below the box are tested, one column wider than the box on each
        // side so that its corners are included.
        EXPECT_EQ(PartOf(Pixel(x, box.y0 - 1)), Part::Wall) << x;
        EXPECT_EQ(PartOf(Pixel(x, box.y1 + 1)), Part::Wall) << x;
    }
}

TEST(PictureImage, WallsDarkenTowardsTheVanishingPoint) {
    // Average brightness of wall pixels in column bands, from the side edges
    // inwards: light falls off down the corridor.
    auto bandBrightness = [](int fromX, int toX) {
        double sum = 0;
        int n = 0;
        for (int y = 51; y < kH; ++y) {
            for (int x = fromX; x <= toX; ++x) {
                const uint8_t p = Pixel(x, y);
                // Black pixels have no record, so passing them to Entry would read outside the
                // table. The signature is left out because its blues belong to the paint and would
                // distort the average of the stone beneath it.
                if (PartOf(p) != Part::Wall || p == 163 || p == 176) continue;
                sum += Sum(Entry(p));
                ++n;
            }
        }
        // A band without any wall pixels yields 0 instead of a division by zero.
        return n ? sum / n : 0.0;
    };
    // The left bands move towards the gap as x grows, and the last one stops at 127, short of the
    // gap's first column, 134.
    const double leftNear = bandBrightness(0, 40);
    const double leftMid = bandBrightness(60, 90);
    const double leftFar = bandBrightness(110, 127);
    EXPECT_GT(leftNear, leftMid);
    EXPECT_GT(leftMid, leftFar);
    // On the right the order is reversed: the near band has the highest columns, and the far one
    // starts at 193, beyond the gap's last column, 187.
    const double rightNear = bandBrightness(279, 319);
    const double rightMid = bandBrightness(230, 260);
    const double rightFar = bandBrightness(193, 210);
    EXPECT_GT(rightNear, rightMid);
    EXPECT_GT(rightMid, rightFar);
}

// The lettering across the top is blue throughout: its bevels never fall
// on a grey (all three components equal, or blue not the strongest).
TEST(PictureImage, TheBlueLetteringHasNoGreyPixel) {
    for (int y = 6; y <= 48; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t p = Pixel(x, y);
            // Index 0 has no record in the table, and Entry(0) would read 22 records before its
            // start.
            if (p == 0) continue;
            // Stricter than the rule for the blues in the table, which lets blue merely equal the
            // others: entry 148 at (18, 18, 18) is valid there but would fail as a lettering
            // pixel.
            EXPECT_GT(Entry(p).blue, Entry(p).red) << "(" << x << ", " << y << ") entry " << int(p);
            EXPECT_GT(Entry(p).blue, Entry(p).green) << "(" << x << ", " << y << ") entry " << int(p);
        }
    }
}

// The red letters' shadow has shades of its own, the four darkest pure reds,
// which the letters themselves never use; it falls down and to the right.
bool IsRedShadow(uint8_t p) { return p >= 90 && p <= 93; }

// PartOf puts entries 90 to 93 with the reds, so they have to be taken out again; what remains is
// 39 and 41 to 89.
bool IsRedLetter(uint8_t p) { return PartOf(p) == Part::Red && !IsRedShadow(p); }

// Checks the shadow from both ends: first that each shadow pixel has a letter up and left of it,
// then that the letters really cast one. Either check alone would miss a stray shadow or an absent
// one.
TEST(PictureImage, RedLettersCastTheirShadowDownAndRightInItsOwnShades) {
    int shadow = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            if (!IsRedShadow(Pixel(x, y))) continue;
            ++shadow;
            bool behindALetter = false;
            for (int k = 1; k <= 4 && !behindALetter; ++k) {
                // The bounds are tested first so that Pixel is not called with a negative
                // coordinate. For a shadow pixel at (140, 60) the candidates are (139, 59), (138,
                // 58), (137, 57) and (136, 56), and one letter pixel among them is enough.
                behindALetter = x >= k && y >= k && IsRedLetter(Pixel(x - k, y - k));
            }
            EXPECT_TRUE(behindALetter) << "(" << x << ", " << y << ") is shadow with no letter up and left of it";
        }
    }
    EXPECT_GT(shadow, 4 * 50) << "a shadow along every letter";
    // Wherever a letter's lower right edge has the dark gap beyond it, the
    // shadow lies three pixels down and right.
    for (int y = 54; y + 3 <= 177; ++y) {
        // The limits keep the point three down and right inside the letters' box, so x ends at 184
        // and y at 174.
        for (int x = 134; x + 3 <= 187; ++x) {
            if (!IsRedLetter(Pixel(x, y))) continue;
            const uint8_t beyond = Pixel(x + 3, y + 3);
            // Inside a thick stroke the point beyond is still letter, which is accepted; black
            // there means that the shadow is missing.
            EXPECT_TRUE(IsRedLetter(beyond) || IsRedShadow(beyond)) << "no shadow below (" << x << ", " << y << ")";
        }
    }
}

TEST(PictureImage, RedLettersAreStackedOneAboveAnother) {
    // Bands of rows holding letter pixels, apart from the shadow.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < kH; ++y) {
        bool letter = false;
        for (int x = 0; x < kW && !letter; ++x) letter = IsRedLetter(Pixel(x, y));
        if (!letter) continue;
        // A row continues the last band only if it directly follows it. With a band of rows 54 to
        // 80, a letter pixel in row 84 finds 80 instead of 83 and opens a new band. Rows holding
        // nothing but shadow end a band, because IsRedLetter does not count them.
        if (bands.empty() || bands.back().second != y - 1) {
            bands.push_back({y, y});
        } else {
            bands.back().second = y;
        }
    }
    ASSERT_GE(bands.size(), 3u);
    EXPECT_EQ(bands.front().first, 54);
    for (const auto& band : bands) EXPECT_GE(band.second - band.first + 1, 20) << "letter from row " << band.first;
}

// ------------------------------------------------------------ on the VGA

void ModeOnlyProgram() {
    // Mode 13h is 320 x 200 with one byte per pixel, the shape of PictureImage. This program ends
    // right after the switch, so its DAC serves as the baseline for TableOnlyProgram.
    BiosSetVideoMode(0x13);
    EndProgram(0);
}

void TableOnlyProgram() {
    BiosSetVideoMode(0x13);
    // The one step that ModeOnlyProgram lacks, so any difference between the two DACs comes from
    // this call.
    LoadPictureColors();
    EndProgram(0);
}

void ShowPictureProgram() {
    BiosSetVideoMode(0x13);
    // ShowPicture takes no argument, so the picture is handed over through this global, which must
    // be set before the call. The colour table is not loaded, because the test compares index
    // bytes and not colours.
    picturePtr = PictureImage;
    ShowPicture();
    EndProgram(0);
}

TEST(PictureOnTheVga, LoadingTheTableSetsEntries22To255AndLeaves0To21AsTheyWere) {
    // Without the blackening first, entries 1-21 hold the mode's own colours,
    // so a load that touched them would show.
    const RecordedRun before = Record(ModeOnlyProgram);
    const RecordedRun after = Record(TableOnlyProgram);
    const uint8_t* was = before.machine->dac.entries;
    const uint8_t* dac = after.machine->dac.entries;
    int lit = 0;
    // The DAC holds three components per entry, so entries 0 to 21 are the first 66 values.
    for (int i = 0; i < 22 * 3; ++i) {
        EXPECT_EQ(dac[i], was[i]) << "component " << i;
        lit += was[i] != 0;
    }
    // If the mode left all of these entries black, a load that wrongly blackened them could not be
    // told from one that left them alone.
    ASSERT_GT(lit, 0) << "the mode's default colours should not all be black";
    for (const ColorSetting& c : PictureColorTable) {
        // The values are compared without scaling: both the table and the DAC hold six-bit
        // components.
        EXPECT_EQ(dac[3 * c.index], c.red) << int(c.index);
        EXPECT_EQ(dac[3 * c.index + 1], c.green) << int(c.index);
        EXPECT_EQ(dac[3 * c.index + 2], c.blue) << int(c.index);
    }
}

TEST(PictureOnTheVga, ThePictureLandsInTheFrameUnchangedTopLeftFirst) {
    const RecordedRun run = Record(ShowPictureProgram);
    const uint8_t* frame = run.machine->video;
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(frame[i], PictureImage[i]) << "byte " << i;
    EXPECT_EQ(frame[0], Pixel(0, 0));
    EXPECT_EQ(frame[63999], Pixel(319, 199));
    const auto stores = run.Events("store");
    // The final frame cannot show whether bytes were written more than once; the count can, since
    // it leaves room for one store per pixel.
    ASSERT_EQ(stores.size(), 64000u);
    // Offsets are recorded as four hexadecimal digits; F9FF is 63,999, the bottom-right pixel.
    EXPECT_EQ(stores.front()->args[0], "0000");
    EXPECT_EQ(stores.back()->args[0], "F9FF");
}

// ------------------------------------------------------------ stored PNG

picture::IndexedImage DecodeTitlePng() {
    std::vector<uint8_t> file;
    std::string error;
    picture::IndexedImage image;
    // These are EXPECT checks because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one. After a failure the image goes back as it stands, so
    // callers must check its size before indexing.
    EXPECT_TRUE(picture::ReadFileBytes(kTitlePng, file, error)) << error;
    EXPECT_TRUE(picture::DecodeIndexedPng(file, image, error)) << error;
    return image;
}

TEST(TitlePng, AgreesWithTheEmbeddedPictureAndTable) {
    const picture::IndexedImage image = DecodeTitlePng();
    // The sizes are asserted before the loops below, which index the pixels and palette without
    // checks of their own.
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 200u);
    ASSERT_EQ(image.pixels.size(), 64000u);
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(image.pixels[i], PictureImage[i]) << "pixel " << i;
    ASSERT_EQ(image.paletteRgb8.size(), 768u);
    for (int i = 0; i < 22 * 3; ++i) EXPECT_EQ(image.paletteRgb8[i], 0) << "palette byte " << i;
    for (const ColorSetting& c : PictureColorTable) {
        const uint8_t* rgb = &image.paletteRgb8[3 * c.index];
        // The PNG's palette has eight bits per channel, so the table is scaled up for the
        // comparison: a six-bit 33 becomes 134, and 63 becomes 255.
        EXPECT_EQ(rgb[0], picture::Scale6To8(c.red)) << int(c.index);
        EXPECT_EQ(rgb[1], picture::Scale6To8(c.green)) << int(c.index);
        EXPECT_EQ(rgb[2], picture::Scale6To8(c.blue)) << int(c.index);
    }
}

TEST(TitlePng, RedrawingGivesTheSameFile) {
    // Static storage keeps this object off the test's stack.
    static picture::TitleArt art;
    std::string error;
    ASSERT_TRUE(picture::DrawTitle(art, error)) << error;
    std::vector<uint8_t> drawn;
    ASSERT_TRUE(picture::EncodeTitlePng(art, drawn, error)) << error;
    std::vector<uint8_t> stored;
    ASSERT_TRUE(picture::ReadFileBytes(kTitlePng, stored, error)) << error;
    // Compare the content first for a readable failure, then the bytes.
    for (int i = 0; i < 64000; ++i) ASSERT_EQ(art.pixels[i], PictureImage[i]) << "pixel " << i;
    // Whole-file equality also covers the chunks and the compressed stream, so equal pixels packed
    // differently still fail. Comparing inside EXPECT_TRUE prints the advice instead of a dump of
    // both files.
    EXPECT_TRUE(drawn == stored) << "assets/title.png is stale: rebuild the target regenerate-picture";
}

TEST(TitlePng, SixBitValuesSurviveTheEightBitPalette) {
    // Exhaustive against the formula round(v * 255 / 63) worked in floating point.
    std::set<int> images;
    for (int v = 0; v <= 63; ++v) {
        // For example, 1 gives 4.05 and becomes 4, 2 becomes 8, and 62 becomes 251. The steps are
        // wider than 4, so all 64 results differ.
        const int expected = static_cast<int>(std::floor(v * 255.0 / 63.0 + 0.5));
        EXPECT_EQ(picture::Scale6To8(static_cast<uint8_t>(v)), expected) << v;
        images.insert(expected);
    }
    for (int v8 = 0; v8 <= 255; ++v8) {
        // 99 lies outside the six-bit range and cannot be mistaken for a proper result.
        uint8_t v6 = 99;
        const bool ok = picture::Scale8To6(static_cast<uint8_t>(v8), v6);
        // Just the 64 values produced above may be accepted. 2 falls between 0 and 4, and 254
        // between 251 and 255, so both must be refused and not rounded.
        EXPECT_EQ(ok, images.count(v8) == 1) << v8;
        if (ok) {
            // Acceptance alone is not enough: the six-bit value returned must scale back to the
            // byte it came from.
            EXPECT_EQ(picture::Scale6To8(v6), v8) << v8;
        }
    }
}

// ------------------------------------------------------------ build step

TEST(PictureAssetStep, AcceptsTheStoredPngAndWritesBothArrays) {
    static picture::PictureAsset asset;
    std::string error;
    ASSERT_TRUE(picture::ToPictureAsset(DecodeTitlePng(), asset, error)) << error;
    // The asset holds six-bit values again, so equality with the table shows that the trip through
    // the PNG's eight-bit palette loses nothing.
    for (const ColorSetting& c : PictureColorTable) {
        EXPECT_EQ(asset.dac[c.index][0], c.red);
        EXPECT_EQ(asset.dac[c.index][1], c.green);
        EXPECT_EQ(asset.dac[c.index][2], c.blue);
    }
    const std::string source = picture::PictureAssetSource(asset, "assets/title.png");
    // The text is matched literally, so changing the spacing, names or layout of the generated
    // source means changing these strings too.
    EXPECT_NE(source.find("const uint8_t PictureImage[kPictureBytes] = {"), std::string::npos);
    EXPECT_NE(source.find("const ColorSetting PictureColorTable[kColorSettingCount] = {"), std::string::npos);
    // The first and the last record show that the table starts at entry 22 and runs through to
    // 255.
    EXPECT_NE(source.find("    {22, 33, 33, 33},\n"), std::string::npos);
    EXPECT_NE(source.find("    {255, 26, 16, 20},\n"), std::string::npos);
}

TEST(PictureAssetStep, RefusesWhatTheDacCannotShowExactly) {
    // Each case spoils one thing in an otherwise valid image, and the reason is a piece of the
    // message expected for it, so a refusal on other grounds does not count.
    struct Damage {
        const char* what;
        void (*apply)(picture::IndexedImage&);
        const char* reason;
    };
    // Palette offsets are 3 x entry + channel: 3 * 100 + 1 is the green of entry 100 and 3 * 255 +
    // 2 is the very last byte. The 255 put into entry 5 is a value the DAC can show, so that case
    // is refused for its place and not for its value.
    const Damage cases[] = {
        {"8-bit value 2 matches no 6-bit value", [](picture::IndexedImage& i) { i.paletteRgb8[3 * 100 + 1] = 2; },
         "no 6-bit DAC value"},
        {"8-bit value 254 matches no 6-bit value", [](picture::IndexedImage& i) { i.paletteRgb8[3 * 255 + 2] = 254; },
         "no 6-bit DAC value"},
        {"colour in entry 5", [](picture::IndexedImage& i) { i.paletteRgb8[3 * 5] = 255; }, "must be black"},
        {"pixel uses entry 21", [](picture::IndexedImage& i) { i.pixels[1234] = 21; }, "uses entry 21"},
        {"short palette", [](picture::IndexedImage& i) { i.paletteRgb8.resize(3 * 255); }, "256 entries"},
        {"other size",
         [](picture::IndexedImage& i) {
             // The pixel data shrinks along with the height, so the image stays consistent and
             // just its size is wrong.
             i.height = 199;
             i.pixels.resize(320 * 199);
         },
         "320x200"},
    };
    const picture::IndexedImage good = DecodeTitlePng();
    for (const Damage& d : cases) {
        // A fresh copy for each case, so that damage does not add up from one to the next.
        picture::IndexedImage image = good;
        d.apply(image);
        static picture::PictureAsset asset;
        std::string error;
        EXPECT_FALSE(picture::ToPictureAsset(image, asset, error)) << d.what;
        EXPECT_NE(error.find(d.reason), std::string::npos) << d.what << ": " << error;
    }
}

TEST(PictureAssetStep, RefusesFilesThatAreNotWholePngs) {
    std::vector<uint8_t> file;
    std::string error;
    ASSERT_TRUE(picture::ReadFileBytes(kTitlePng, file, error)) << error;
    picture::IndexedImage image;
    // The first half of a good file: it starts with a proper signature and then breaks off.
    const std::vector<uint8_t> truncated(file.begin(), file.begin() + file.size() / 2);
    EXPECT_FALSE(picture::DecodeIndexedPng(truncated, image, error));
    EXPECT_FALSE(error.empty());
    // Ten bytes are more than the eight of a PNG signature, so it is the content that must be
    // refused, not the length.
    const std::vector<uint8_t> notPng = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0};
    // Cleared so that the message checked below cannot be the one left by the truncated file.
    error.clear();
    EXPECT_FALSE(picture::DecodeIndexedPng(notPng, image, error));
    EXPECT_EQ(error, "not a PNG file");
}

// A PNG made chunk by chunk, for headers and chunks no encoder would write.
std::vector<uint8_t> HandMadePng(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto put32 = [&](uint32_t v) {
        // PNG numbers are big-endian, with the highest byte first: 320 is written as 00 00 01 40.
        for (int shift = 24; shift >= 0; shift -= 8) file.push_back(static_cast<uint8_t>(v >> shift));
    };
    for (const auto& [type, data] : chunks) {
        // The length field counts the data alone, without the type or the checksum.
        put32(static_cast<uint32_t>(data.size()));
        // Marks the spot after the length, because a chunk's CRC covers its type and data but not
        // its length.
        const size_t start = file.size();
        file.insert(file.end(), type.begin(), type.end());
        file.insert(file.end(), data.begin(), data.end());
        // Correct checksums matter here: with a bad one a file could be refused for that and not
        // for what it declares. The CRC is worked out before put32 appends anything, so the
        // pointer into the vector is still valid when it is read.
        put32(static_cast<uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
    }
    return file;
}

// Builds the 13 data bytes of an IHDR chunk: four for the width, four for the height and five for
// the format.
std::vector<uint8_t> Header(uint32_t width, uint32_t height) {
    std::vector<uint8_t> h;
    for (uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) h.push_back(static_cast<uint8_t>(v >> shift));
    }
    h.insert(h.end(), {8, 3, 0, 0, 0});  // 8-bit palette, deflate, no filter method, not interlaced
    return h;
}

// Hostile files are refused with a message before libpng or the decoder
// allocates what they declare: a header of 1,000,000 x 1,000,000 (which
// would ask for a terabyte of pixels) or a text chunk declaring almost
// 2 GB.
TEST(PictureAssetStep, RefusesFilesThatDeclareMoreThanThePicture) {
    const std::vector<uint8_t> palette(3 * 256, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    };
    std::vector<uint8_t> hugeText = HandMadePng({{"IHDR", Header(320, 200)}, {"PLTE", palette}});
    // Appended by hand because HandMadePng always writes the true length. The length declared is
    // 0x7FFFFFF0, just inside PNG's limit of 2^31 - 1, yet two bytes of data follow.
    hugeText.insert(hugeText.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't', 'k', 0});
    // The 321 and 201 cases each exceed the picture by one in a single direction, so both limits
    // are tested at their edge.
    const Case cases[] = {
        {"a million by a million", HandMadePng({{"IHDR", Header(1000000, 1000000)},
                                                {"PLTE", palette},
                                                {"IDAT", {0x78, 0x9C, 0x03, 0, 0, 0, 0, 1}},
                                                {"IEND", {}}})},
        {"321 wide", HandMadePng({{"IHDR", Header(321, 200)}, {"PLTE", palette}, {"IEND", {}}})},
        {"201 high", HandMadePng({{"IHDR", Header(320, 201)}, {"PLTE", palette}, {"IEND", {}}})},
        {"a 2 GB text chunk", hugeText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        picture::IndexedImage image;
        std::string error;
        // ru_maxrss is the peak of the process so far and does not fall again, so the difference
        // is how far this decode pushed it up. Linux counts it in kilobytes, which makes the limit
        // 64 MB.
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        EXPECT_FALSE(picture::DecodeIndexedPng(c.file, image, error));
        getrusage(RUSAGE_SELF, &after);
        EXPECT_FALSE(error.empty());
        // The refusal must come before the pixel buffer is sized, and not leave a partly filled
        // image behind.
        EXPECT_TRUE(image.pixels.empty());
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "kB of peak memory more";
    }
}

}  // namespace
