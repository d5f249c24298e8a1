// The console device "CON" on the emulated PC: what the escape driver asks of
// the rest of the machine (a mode set through the BIOS, a cursor report in the
// keyboard buffer) is carried out between bytes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/emulated/machine.h"

namespace {

struct Pc {
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
    Pc() { pc::PowerOn(*machine); }
    void Write(const std::string& bytes) {
        pc::ConsoleWrite(*machine, reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
    }
    std::string Keys() {
        std::string typed;
        uint16_t word;
        while (pc::PopKey(*machine, word)) {
            EXPECT_EQ(word >> 8, 0) << "a report carries no scan code";
            typed += static_cast<char>(word & 0xFF);
        }
        return typed;
    }
};

TEST(ConsoleDevice, ModeThreeGivesAClearedTwentyFiveRowScreen) {
    Pc pc;
    pc.machine->text.rows = 50;  // as the 8x8 font leaves it
    pc.machine->text.fontHeight = 8;
    pc.Write("junk\x1b[=3hX");
    EXPECT_EQ(pc.machine->mode, pc::VideoMode::Text80);
    EXPECT_EQ(pc.machine->text.rows, 25);
    EXPECT_EQ(pc.machine->text.fontHeight, 16);
    // The mode set cleared "junk"; the X after it is drawn at the home cell.
    EXPECT_EQ(pc.machine->text.cells[0], 'X');
    EXPECT_EQ(pc.machine->text.cells[2], ' ');
    EXPECT_EQ(pc.machine->text.cursorColumn, 1);
}

TEST(ConsoleDevice, ModesTheBiosLacksAreIgnored) {
    for (const char* sequence : {"\x1b[=1h", "\x1b[=4h", "\x1b[=18l", "\x1b[=h"}) {
        SCOPED_TRACE(sequence + 1);
        Pc pc;
        pc.Write(std::string("ab") + sequence + "c");
        EXPECT_EQ(pc.machine->mode, pc::VideoMode::Text80);
        EXPECT_EQ(pc.machine->text.cells[0], 'a');
        EXPECT_EQ(pc.machine->text.cells[4], 'c');
    }
}

TEST(ConsoleDevice, ModeThirteenHexGoesToGraphicsAndTheTeletypeDrawsThere) {
    Pc pc;
    pc.Write("\x1b[=19h\x1b[1;31mA");
    EXPECT_EQ(pc.machine->mode, pc::VideoMode::Graphics320);
    EXPECT_EQ(pc.machine->text.columns, 40);
    int lit = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t pixel = pc.machine->video[y * 320 + x];
            EXPECT_TRUE(pixel == 0 || pixel == 0x0C);
            lit += pixel != 0;
        }
    }
    EXPECT_GT(lit, 10);
}

TEST(ConsoleDevice, CursorReportIsTypedIntoTheKeyboardBuffer) {
    Pc pc;
    pc.Write("\x1b[12;34H\x1b[6n");
    EXPECT_EQ(pc.Keys(), "\x1b[12;34R");
    // A full buffer keeps what fits, as the BIOS drops keys beyond it.
    for (int i = 0; i < 10; ++i) {
        pc::PushKey(*pc.machine, 0x1E61);
    }
    pc.Write("\x1b[6n");
    uint16_t word;
    int count = 0;
    while (pc::PopKey(*pc.machine, word)) {
        ++count;
    }
    EXPECT_EQ(count, pc::kKeyBufferSlots - 1);
}

}  // namespace
