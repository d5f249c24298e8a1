// The emulated VGA and video BIOS: the two DAC paths, mode sets and their
// default palettes, text modes, the cursor, the 70 Hz refresh grid and the
// generation that every visible write bumps.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>

#include "display/render.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/frame_memory.h"
#include "platform/text_screen.h"
#include "platform/vga_ports.h"
#include "platform/video_bios.h"

namespace {

// A clock that only moves when told to.
class StillHost final : public pc::Host {
public:
    uint64_t NowNs() override { return now; }
    bool RunUntil(pc::Machine&, uint64_t deadline) override {
        waits++;
        now = deadline;
        return true;
    }
    bool AwaitKey(pc::Machine&) override { return false; }
    uint64_t now = 0;
    int waits = 0;
};

class EmulatedVga : public ::testing::Test {
protected:
    EmulatedVga() : machine(std::make_unique<pc::Machine>()) { pc::PowerOn(*machine); }
    std::unique_ptr<pc::Machine> machine;
    StillHost host;
};

const uint8_t* Entry(const pc::Machine& m, int index) { return m.dac.entries + 3 * index; }

}  // namespace

TEST_F(EmulatedVga, PortsAndBlockServicesReachTheSameEntries) {
    pc::ScopedSession session(*machine, host);
    PortOut(kDacWriteIndexPort, 254);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint8_t b : bytes) PortOut(kDacDataPort, b);  // 254, 255, then wraps to 0
    uint8_t read[768];
    BiosReadDacBlock(0, 256, read);
    EXPECT_EQ(0, memcmp(read + 3 * 254, bytes, 6));
    EXPECT_EQ(0, memcmp(read, bytes + 6, 3));

    uint8_t block[6] = {10, 11, 12, 13, 14, 15};
    BiosWriteDacBlock(254, 2, block);
    PortOut(kDacWriteIndexPort, 255);
    PortOut(kDacDataPort, 63);  // only red of 255 changes
    BiosReadDacBlock(254, 2, read);
    const uint8_t expected[6] = {10, 11, 12, 63, 14, 15};
    EXPECT_EQ(0, memcmp(read, expected, 6));
}

TEST_F(EmulatedVga, DacKeepsSixBits) {
    pc::ScopedSession session(*machine, host);
    PortOut(kDacWriteIndexPort, 1);
    PortOut(kDacDataPort, 0xFF);
    EXPECT_EQ(Entry(*machine, 1)[0], 63);
}

TEST_F(EmulatedVga, ModeSetClearsAndLoadsTheDefaultPalette) {
    pc::ScopedSession session(*machine, host);
    uint8_t black[768] = {};
    BiosWriteDacBlock(0, 256, black);
    BiosSetVideoMode(0x13);
    EXPECT_EQ(machine->mode, pc::VideoMode::Graphics320);
    struct Expect {
        int index;
        uint8_t r, g, b;
    };
    // Text colours, the grey ramp, the three hue rings of each intensity.
    const Expect graphics[] = {
        {0, 0, 0, 0},     {1, 0, 0, 42},     {6, 42, 21, 0},    {7, 42, 42, 42},   {15, 63, 63, 63},  {16, 0, 0, 0},
        {23, 24, 24, 24}, {31, 63, 63, 63},  {32, 0, 0, 63},    {40, 63, 0, 0},    {44, 63, 63, 0},   {48, 0, 63, 0},
        {56, 31, 31, 63}, {80, 45, 45, 63},  {104, 0, 0, 28},   {128, 14, 14, 28}, {152, 20, 20, 28}, {176, 0, 0, 16},
        {200, 8, 8, 16},  {224, 11, 11, 16}, {247, 11, 12, 16}, {248, 0, 0, 0},    {255, 0, 0, 0},
    };
    for (const Expect& e : graphics) {
        const uint8_t* rgb = Entry(*machine, e.index);
        EXPECT_EQ(rgb[0], e.r) << e.index;
        EXPECT_EQ(rgb[1], e.g) << e.index;
        EXPECT_EQ(rgb[2], e.b) << e.index;
    }
    for (uint32_t i = 0; i < pc::kVideoWindowBytes; ++i) ASSERT_EQ(machine->video[i], 0);

    BiosSetVideoMode(0x03);
    // The 64-colour table: brown at 14h, the bright colours at 38h-3Fh.
    const Expect text[] = {
        {0x01, 0, 0, 42},   {0x07, 42, 42, 42}, {0x14, 42, 21, 0}, {0x38, 21, 21, 21},
        {0x3C, 63, 21, 21}, {0x3F, 63, 63, 63}, {0x40, 0, 0, 0},   {0xFF, 0, 0, 0},
    };
    for (const Expect& e : text) {
        const uint8_t* rgb = Entry(*machine, e.index);
        EXPECT_EQ(rgb[0], e.r) << e.index;
        EXPECT_EQ(rgb[1], e.g) << e.index;
        EXPECT_EQ(rgb[2], e.b) << e.index;
    }
    EXPECT_EQ(machine->attributePalette[6], 0x14);
    EXPECT_EQ(machine->attributePalette[8], 0x38);
    EXPECT_EQ(machine->text.rows, 25);
}

TEST_F(EmulatedVga, UnknownModesAreIgnored) {
    pc::ScopedSession session(*machine, host);
    machine->text.cells[0] = 'X';
    BiosSetVideoMode(0x12);
    EXPECT_EQ(machine->mode, pc::VideoMode::Text80);
    EXPECT_EQ(machine->text.cells[0], 'X');
}

TEST_F(EmulatedVga, TextModesAndTheCursor) {
    pc::ScopedSession session(*machine, host);
    SwitchTextMode(kTextMode80x50);
    EXPECT_EQ(machine->text.rows, 50);
    EXPECT_EQ(machine->text.fontHeight, 8);
    EXPECT_EQ(machine->text.columns, 80);

    struct Place {
        uint8_t column, row;
        bool moves;
    };
    const Place places[] = {{1, 1, true},   {80, 50, true}, {0, 1, false},
                            {81, 1, false}, {1, 51, false}, {40, 25, true}};
    for (const Place& p : places) {
        machine->text.cursorColumn = 7;
        machine->text.cursorRow = 7;
        PlaceCursor(p.column, p.row);
        EXPECT_EQ(machine->text.cursorColumn, p.moves ? p.column - 1 : 7) << int(p.column) << "," << int(p.row);
        EXPECT_EQ(machine->text.cursorRow, p.moves ? p.row - 1 : 7);
    }

    BiosSetCursorShape(0x20, 0x00);
    EXPECT_EQ(machine->text.cursorStart, 0x20);
    SwitchTextMode(kTextMode80x25);
    EXPECT_EQ(machine->text.rows, 25);
    EXPECT_EQ(machine->text.fontHeight, 16);
    EXPECT_EQ(machine->text.cursorStart, 0x06);  // a mode set brings the cursor back
    for (int i = 0; i < 80 * 50; ++i) ASSERT_EQ(machine->text.cells[2 * i], ' ');
}

TEST(RefreshGrid, ChangesReachTheScreenAtTheNextRefresh) {
    struct Case {
        uint64_t ns, expected;
    };
    const Case cases[] = {
        {0, 14285714},        {1, 14285714},           {14285713, 14285714},
        {14285714, 28571428}, {999999999, 1000000000}, {1000000000, 1014285714},
    };
    for (const Case& c : cases) EXPECT_EQ(pc::RefreshAfterNs(c.ns), c.expected) << c.ns;
}

TEST(RefreshGrid, EachRefreshRunsFromItsStartToTheNextOnes) {
    // Over a minute of refreshes: each lasts a 70th of a second to the ns
    // (14285714 or 14285715 ns), every 70th starts on a whole second, so the
    // grid never drifts from the clock; the refresh under way at a start is
    // that one, the ns before belongs to the one before, and the next
    // refresh after that ns is this one; so blink phases counted from
    // RefreshAt change exactly when a display wait ends.
    EXPECT_EQ(pc::RefreshStartNs(0), 0u);
    EXPECT_EQ(pc::RefreshAt(0), 0u);
    for (uint64_t k = 1; k <= 70 * 60; ++k) {
        const uint64_t start = pc::RefreshStartNs(k);
        const uint64_t length = start - pc::RefreshStartNs(k - 1);
        ASSERT_TRUE(length == 14285714 || length == 14285715) << k << ": " << length;
        if (k % 70 == 0) {
            ASSERT_EQ(start, k / 70 * 1000000000) << k;
        }
        ASSERT_EQ(pc::RefreshAt(start), k) << k;
        ASSERT_EQ(pc::RefreshAt(start - 1), k - 1) << k;
        ASSERT_EQ(pc::RefreshAfterNs(start - 1), start) << k;
    }
}

TEST_F(EmulatedVga, BlockWritesWaitUntilThePreviousColoursReachTheScreen) {
    pc::ScopedSession session(*machine, host);
    uint8_t palette[768] = {};
    host.now = 5 * pc::kNsPerMs;
    BiosWriteDacBlock(0, 256, palette);
    EXPECT_EQ(host.waits, 0);
    BiosWriteDacBlock(0, 256, palette);  // same refresh: waits for it
    EXPECT_EQ(host.waits, 1);
    EXPECT_EQ(host.now, 14285714u);
    host.now = 40 * pc::kNsPerMs;  // well after: no wait
    BiosWriteDacBlock(0, 256, palette);
    EXPECT_EQ(host.waits, 1);
}

TEST(CursorScanLines, BiosShapesOnBothFonts) {
    struct Case {
        uint8_t start, end, height;
        bool visible;
        uint8_t first, last;
    };
    const Case cases[] = {
        {0x06, 0x07, 16, true, 14, 15},  // the underline
        {0x07, 0x07, 16, true, 15, 15},  // one line
        {0x07, 0x07, 8, true, 7, 7},    {0x06, 0x07, 8, true, 6, 7},
        {0x00, 0x07, 16, true, 0, 15},                                  // a full block stays full
        {0x00, 0x07, 8, true, 0, 7},    {0x20, 0x00, 16, false, 0, 0},  // bit 5: off
        {0x20, 0x00, 8, false, 0, 0},   {0x05, 0x02, 8, false, 0, 0},   // start below end
        {0x0D, 0x0E, 16, true, 13, 14},                                 // already in 16-line terms
        {0x0D, 0x0E, 8, false, 0, 0},                                   // starts past an 8-line cell
        {0x02, 0x1F, 8, true, 2, 7},                                    // runs to the bottom
    };
    for (const Case& c : cases) {
        pc::TextScreen text{};
        text.cursorStart = c.start;
        text.cursorEnd = c.end;
        text.fontHeight = c.height;
        uint8_t first = 0, last = 0;
        const bool visible = pc::CursorScanLines(text, first, last);
        SCOPED_TRACE(testing::Message() << std::hex << int(c.start) << int(c.end) << " on " << std::dec
                                        << int(c.height));
        EXPECT_EQ(visible, c.visible);
        if (c.visible) {
            EXPECT_EQ(first, c.first);
            EXPECT_EQ(last, c.last);
        }
    }
}

// In mode 13h the console is the BIOS teletype: characters are painted into
// the frame, and a scroll of its character grid moves the frame's pixels.
TEST(GraphicsTeletype, ScrollsTheFrameWhateverScrollsTheGrid) {
    struct Case {
        const char* name;
        const char* bytes;
        uint8_t column;  // cursor before the bytes, on the last row
    };
    const Case cases[] = {
        {"a line feed on the last row", "\n", 0},
        {"a character in the last column of the last row", "A", 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        pc::SetMode(*m, pc::VideoMode::Graphics320);
        m->video[8 * 320 + 5] = 77;    // in character row 1
        m->video[199 * 320 + 5] = 78;  // in the last character row
        m->text.cursorColumn = c.column;
        m->text.cursorRow = 24;
        pc::ConsoleWrite(*m, reinterpret_cast<const uint8_t*>(c.bytes), 1);
        EXPECT_EQ(m->video[0 * 320 + 5], 77);
        EXPECT_EQ(m->video[191 * 320 + 5], 78);
        for (int x = 0; x < 320; ++x) ASSERT_EQ(m->video[199 * 320 + x], 0) << x;
        EXPECT_EQ(m->text.cursorRow, 24);
    }
    // The character drawn before the scroll moved up with it: 'A' in grey (7)
    // in the last cell of character row 23.
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    pc::SetMode(*m, pc::VideoMode::Graphics320);
    m->text.cursorColumn = 39;
    m->text.cursorRow = 24;
    pc::ConsoleWrite(*m, reinterpret_cast<const uint8_t*>("A"), 1);
    int grey = 0;
    for (int y = 23 * 8; y < 24 * 8; ++y) {
        for (int x = 312; x < 320; ++x) grey += m->video[y * 320 + x] == 7;
    }
    EXPECT_GT(grey, 8);
}

// The generation's contract, over every write the video BIOS and the ports
// make: a write that changes the picture bumps it, and a read, or a write
// of something not on screen, leaves it. The picture is the scan-out, so a
// visible write that forgot the generation, or a read that bumped it, fails.
struct GenerationCase {
    const char* name;
    bool graphics;  // mode 13h first
    void (*op)();
    bool visible;
};

// A failure names the case, not the struct's bytes.
void PrintTo(const GenerationCase& c, std::ostream* os) { *os << c.name; }

const GenerationCase kGenerationCases[] = {
    {"CursorShape", false, [] { BiosSetCursorShape(0x00, 0x0F); }, true},
    {"CursorPlace", false, [] { PlaceCursor(40, 12); }, true},
    {"CursorPlaceOffScreen", false, [] { PlaceCursor(0, 12); }, false},
    {"Font8x8", false, [] { SwitchTextMode(kTextMode80x50); }, true},
    {"ModeSet", false, [] { BiosSetVideoMode(0x13); }, true},
    {"UnknownMode", false, [] { BiosSetVideoMode(0x12); }, false},
    {"DacBlock", false,
     [] {
         const uint8_t blue[3] = {0, 0, 63};
         BiosWriteDacBlock(0, 1, blue);
     },
     true},
    {"DacPort", false,
     [] {
         PortOut(kDacWriteIndexPort, 0);
         PortOut(kDacDataPort, 63);
     },
     true},
    {"DacIndexOnly", false, [] { PortOut(kDacWriteIndexPort, 7); }, false},
    {"DacRead", false,
     [] {
         uint8_t read[768];
         BiosReadDacBlock(0, 256, read);
     },
     false},
    {"FrameStore", true, [] { FrameStore(100 * 320 + 160, 15); }, true},
    {"FrameCopy", true,
     [] {
         const uint8_t line[4] = {9, 10, 11, 12};
         FrameCopy(0, line, 4);
     },
     true},
};

class Generation : public ::testing::TestWithParam<GenerationCase> {};

TEST_P(Generation, BumpedByEveryVisibleWriteAndNothingElse) {
    const GenerationCase& c = GetParam();
    auto machine = std::make_unique<pc::Machine>();
    pc::PowerOn(*machine);
    StillHost host;
    host.now = 40 * pc::kNsPerMs;
    pc::ScopedSession session(*machine, host);
    if (c.graphics) BiosSetVideoMode(0x13);
    // Something to see in the text mode's first cell.
    machine->text.cells[0] = 'A';
    auto before = std::make_unique<display::Image>();
    auto after = std::make_unique<display::Image>();
    display::RenderScreen(*machine, host.now, *before);
    const uint32_t generation = machine->generation;
    c.op();
    display::RenderScreen(*machine, host.now, *after);
    const bool changed = before->width != after->width || before->height != after->height ||
                         memcmp(before->rgb, after->rgb, sizeof before->rgb) != 0;
    EXPECT_EQ(changed, c.visible);
    EXPECT_EQ(machine->generation != generation, c.visible);
}

INSTANTIATE_TEST_SUITE_P(Writes, Generation, ::testing::ValuesIn(kGenerationCases),
                         ::testing::PrintToStringParamName());

TEST(GenerationReads, MachineReadsLeaveIt) {
    auto machine = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*machine);
    const uint32_t generation = machine->generation;
    auto image = std::make_unique<display::Image>();
    display::RenderScreen(*machine, 0, *image);
    uint8_t first, last;
    pc::CursorScanLines(machine->text, first, last);
    display::ScreenBlinks(*machine);
    pc::KeyOrBreakPending(*machine);
    // The keyboard is not on screen.
    pc::PushKey(*machine, pc::kKeySpace);
    uint16_t word;
    pc::PopKey(*machine, word);
    EXPECT_EQ(machine->generation, generation);
}
