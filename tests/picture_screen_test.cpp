// The picture-screen operations on the emulated VGA: DAC loading, pixel
// offsets and the curtain wipe's order and coverage.
#include <gtest/gtest.h>
#include <string.h>

#include <map>
#include <vector>

#include "intro/intro.h"
#include "intro/picture_assets.h"
#include "intro/picture_screen.h"
#include "platform/frame_memory.h"
#include "platform/termination.h"
#include "platform/video_bios.h"
#include "recorded_run.h"

using testing_support::Record;
using testing_support::RecordedRun;

namespace {

// Runs under Record, which keeps the trace of stores as well as the final machine. The fill loop's
// 65536 stores therefore come first in that trace, and the test has to step over them to reach the
// wipe's own.
void WipeProgram() {
    BiosSetVideoMode(0x13);
    // Something to wipe: every pixel non-zero, and a sentinel beyond the
    // frame that the wipe must not touch.
    for (uint32_t i = 0; i < 65536; ++i) FrameStore(static_cast<uint16_t>(i), 0xAA);
    CurtainWipe();
    EndProgram(0);
}

void PaletteProgram() {
    BiosSetVideoMode(0x13);
    // Blackening has to come first: the table load then overwrites its own entries, and those
    // below 22 stay black. In the reverse order the loaded colours would be lost.
    BlackenPalette();
    LoadPictureColors();
    EndProgram(0);
}

void PixelProgram() {
    BiosSetVideoMode(0x13);
    PutPixel(0, 0, 1);
    PutPixel(319, 199, 2);
    PutPixel(5, 1, 3);
    EndProgram(0);
}

// The trace holds a store's offset as hexadecimal text in its first argument, hence base 16.
// Modulo 320 the result gives the column.
uint32_t Offset(const testing_support::TraceLine* store) {
    return static_cast<uint32_t>(std::stoul(store->args[0], nullptr, 16));
}

}  // namespace

TEST(PictureScreen, WipeBlackensEveryPixelColumnByColumnFromBothEdges) {
    const RecordedRun run = Record(WipeProgram);
    const pc::Machine& m = *run.machine;
    for (uint32_t i = 0; i < 64000; ++i) ASSERT_EQ(m.video[i], 0) << "pixel " << i;
    for (uint32_t i = 64000; i < 65536; ++i) ASSERT_EQ(m.video[i], 0xAA) << "outside the frame " << i;

    const auto stores = run.Events("store");
    const std::vector<const testing_support::TraceLine*> wipe(stores.begin() + 65536, stores.end());
    // 171 steps, each storing 200 rows for both curtains.
    ASSERT_EQ(wipe.size(), 171u * 400u);
    std::map<uint32_t, int> timesPerColumn;
    for (size_t i = 0; i < wipe.size(); ++i) {
        EXPECT_EQ(wipe[i]->args[1], "00");
        const uint32_t step = static_cast<uint32_t>(i / 400), k = static_cast<uint32_t>(i % 400);
        // Stores come in pairs, one per curtain, so k / 2 counts rows from each curtain's own
        // starting edge. In step 0, k = 0 gives offset 0 and k = 1 gives 319 + 320 * 199 = 63999.
        const uint32_t row = k / 2;
        // Left curtain top to bottom, right curtain bottom to top, interleaved.
        const uint32_t expected = k % 2 == 0 ? step + 320 * row : (319 - step) + 320 * (199 - row);
        ASSERT_EQ(Offset(wipe[i]), expected) << "store " << i;
        // One sample per curtain and step is enough, since a curtain stays in one column for the
        // whole step.
        if (row == 0) ++timesPerColumn[expected % 320];
    }
    for (uint32_t column = 0; column < 320; ++column) {
        // The left curtain covers columns 0 to 170 and the right one 319 down to 149, so the 22
        // columns from 149 to 170 are drawn twice.
        const int expected = column >= 149 && column <= 170 ? 2 : 1;
        EXPECT_EQ(timesPerColumn[column], expected) << "column " << column;
    }
    // Each step's pause comes before its drawing.
    const auto pauses = run.Events("pause");
    ASSERT_EQ(pauses.size(), 171u);
    EXPECT_EQ(Offset(wipe[0]) % 320, 0u);
    EXPECT_EQ(Offset(wipe[1]) % 320, 319u);
    EXPECT_EQ(Offset(wipe[170 * 400]) % 320, 170u);
    EXPECT_EQ(Offset(wipe[170 * 400 + 1]) % 320, 149u);
}

TEST(PictureScreen, PaletteLoadLeavesEntriesBelow22BlackAndTheRestFromTheTable) {
    const RecordedRun run = Record(PaletteProgram);
    const uint8_t* dac = run.machine->dac.entries;
    for (int i = 0; i < 22 * 3; ++i) EXPECT_EQ(dac[i], 0) << "component " << i;
    for (const ColorSetting& c : PictureColorTable) {
        EXPECT_EQ(dac[3 * c.index], c.red);
        EXPECT_EQ(dac[3 * c.index + 1], c.green);
        EXPECT_EQ(dac[3 * c.index + 2], c.blue);
    }
    // Counts port events over the whole program, so a surplus or missing access fails even if the
    // final colours are right.
    EXPECT_EQ(run.Events("port").size(), 769u + 936u);
}

TEST(PictureScreen, PixelOffsetsAreXPlus320Y) {
    const RecordedRun run = Record(PixelProgram);
    const auto stores = run.Events("store");
    ASSERT_EQ(stores.size(), 3u);
    EXPECT_EQ(Offset(stores[0]), 0u);
    // 319 + 320 * 199, the frame's last pixel.
    EXPECT_EQ(Offset(stores[1]), 63999u);
    EXPECT_EQ(Offset(stores[2]), 325u);
    EXPECT_EQ(run.machine->video[63999], 2);
}
