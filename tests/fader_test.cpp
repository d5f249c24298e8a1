// The fader's operations on the emulated PC: which DAC block writes and
// pauses they issue, in what order, and what the DAC and the caller's
// buffer hold afterwards. The platform's operation trace is the observer.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fader/fade_math.h"
#include "fader/fader.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"
#include "platform/video_bios.h"

namespace {

using Table = std::array<uint8_t, 768>;

// A clock that moves only when the program lets time pass.
class ClockHost final : public pc::Host {
public:
    uint64_t NowNs() override { return now; }
    // Jumps straight to the deadline, so a 20 ms pause costs the test no real time. The comparison
    // keeps the clock from running backwards when the deadline has already passed.
    bool RunUntil(pc::Machine&, uint64_t deadline) override {
        if (deadline > now) now = deadline;
        return true;
    }
    bool AwaitKey(pc::Machine&) override { return false; }
    uint64_t now = 0;
};

// One traced platform operation.
struct Event {
    std::string name;
    std::vector<std::string> args;
};

// Two hex digits make a byte, so "3F" gives 63 and a whole table takes 1536 digits. A wrong length
// is reported as a failure, but the loop still stops at the shorter of the two and leaves the
// remaining entries zero.
Table Bytes(const std::string& hex) {
    Table t{};
    EXPECT_EQ(hex.size(), 2 * t.size());
    for (size_t i = 0; i < t.size() && 2 * i + 1 < hex.size(); ++i) {
        t[i] = uint8_t(strtoul(hex.substr(2 * i, 2).c_str(), nullptr, 16));
    }
    return t;
}

// A std::array compares by value and prints its bytes on failure, which a raw array inside a
// struct does not.
Table AsTable(const PaletteBuffer& p) {
    Table t;
    memcpy(t.data(), p.bytes, t.size());
    return t;
}

Table AsTable(const uint8_t* bytes) {
    Table t;
    memcpy(t.data(), bytes, t.size());
    return t;
}

// Stays within a DAC component's 0 to 63 and gives an entry's three components different values:
// bytes 0 to 3 are 0, 7, 14 and 22, so a swapped or shifted component shows up.
PaletteBuffer SixBitPattern() {
    PaletteBuffer p;
    for (int j = 0; j < 768; ++j) {
        p.bytes[j] = uint8_t((j * 7 + j / 3) % 64);
    }
    return p;
}

// The tables come from the fader's own step function, so comparing with them checks which tables
// are written and in what order, not the arithmetic behind them.
std::vector<Table> ExpectedTables(const PaletteBuffer& source, bool toBlack) {
    std::vector<Table> tables;
    for (uint8_t step = 0; step < fade::kFadeSteps; ++step) {
        PaletteBuffer table;
        fade::ComputeFadeStep(source, step, toBlack, table);
        tables.push_back(AsTable(table));
    }
    return tables;
}

class FaderTest : public ::testing::Test {
protected:
    FaderTest() : machine(std::make_unique<pc::Machine>()) { pc::PowerOn(*machine); }

    // Runs `operation` on the machine and returns the operations it traced.
    template <typename Operation>
    std::vector<Event> Trace(Operation operation) {
        char* text = nullptr;
        size_t size = 0;
        // The stream's buffer and size are only valid after a flush or close, hence fclose before
        // they are read. The inner scope ends the session first and then the tracer, while the
        // file they use is still open. The buffer is malloc'ed and has to be freed here.
        FILE* file = open_memstream(&text, &size);
        {
            pc::Tracer tracer(file);
            pc::ScopedSession session(*machine, host, &tracer);
            operation();
            tracer.Flush();
        }
        fclose(file);
        std::vector<Event> events;
        std::istringstream lines(std::string(text, size));
        free(text);
        std::string line;
        while (std::getline(lines, line)) {
            // A trace line is a time, a name and the arguments, split at white space. The time is
            // read only to step over it.
            std::istringstream words(line);
            std::string time;
            Event e;
            words >> time >> e.name;
            std::string arg;
            while (words >> arg) e.args.push_back(arg);
            events.push_back(e);
        }
        return events;
    }

    static std::vector<Table> WrittenTables(const std::vector<Event>& events) {
        std::vector<Table> tables;
        for (const Event& e : events) {
            if (e.name == "dac-write") {
                EXPECT_EQ(e.args.size(), 1u);
                tables.push_back(Bytes(e.args.at(0)));
            }
        }
        return tables;
    }

    // Machine and clock both outlive a single Trace call: a second fade starts from the DAC and
    // the time the first one left.
    std::unique_ptr<pc::Machine> machine;
    ClockHost host;
};

TEST_F(FaderTest, UnpacedFadesWriteTheTwentyFiveStepTablesAndNothingElse) {
    struct Case {
        const char* name;
        void (*fade)(PaletteBuffer);
        bool toBlack;
    };
    for (const Case& c : {Case{"FadeOut", FadeOut, true}, Case{"FadeIn", FadeIn, false}}) {
        SCOPED_TRACE(c.name);
        PaletteBuffer palette = SixBitPattern();
        const Table before = AsTable(palette);
        const std::vector<Event> events = Trace([&] { c.fade(palette); });
        // Pauses are traced too, so the count and the names together show that nothing was waited
        // for between the writes.
        ASSERT_EQ(events.size(), 25u);
        for (const Event& e : events) EXPECT_EQ(e.name, "dac-write");
        EXPECT_EQ(WrittenTables(events), ExpectedTables(palette, c.toBlack));
        EXPECT_EQ(AsTable(palette), before) << "the caller's buffer changed";
        const Table last = c.toBlack ? Table{} : before;
        EXPECT_EQ(AsTable(machine->dac.entries), last);
    }
}

TEST_F(FaderTest, PacedFadesWriteTheSameTablesWithTwentyMsAfterEveryStep) {
    for (bool toBlack : {true, false}) {
        SCOPED_TRACE(toBlack ? "to black" : "from black");
        PaletteBuffer palette = SixBitPattern();
        const Table before = AsTable(palette);
        const std::vector<Event> unpaced = Trace([&] { toBlack ? FadeOut(palette) : FadeIn(palette); });
        // Read after the unpaced fade, whose writes may have moved the same clock.
        const uint64_t start = host.now;
        const std::vector<Event> paced = Trace([&] { FadePaced(palette, toBlack); });
        // 25 writes, each followed by its pause. Stopping here on another count also keeps paced[i
        // + 1] within the vector.
        ASSERT_EQ(paced.size(), 50u);
        for (size_t i = 0; i < paced.size(); i += 2) {
            EXPECT_EQ(paced[i].name, "dac-write") << i;
            EXPECT_EQ(paced[i + 1].name, "pause") << i + 1;
            EXPECT_EQ(paced[i + 1].args, std::vector<std::string>{"20"}) << i + 1;
        }
        EXPECT_EQ(WrittenTables(paced), WrittenTables(unpaced));
        // At least 500 ms, not exactly: a DAC write can itself wait for a refresh.
        EXPECT_GE(host.now - start, 25 * 20 * pc::kNsPerMs);
        EXPECT_EQ(AsTable(palette), before) << "the caller's buffer changed";
    }
}

TEST_F(FaderTest, AllZeroPaletteGivesAllZeroTables) {
    const PaletteBuffer black{};
    for (bool toBlack : {true, false}) {
        const std::vector<Event> events = Trace([&] { FadePaced(black, toBlack); });
        const std::vector<Table> tables = WrittenTables(events);
        EXPECT_EQ(tables, std::vector<Table>(25, Table{}));
    }
}

TEST_F(FaderTest, CaptureReadsTheDacAndFadingBackInRestoresIt) {
    const PaletteBuffer original = SixBitPattern();
    // Set directly in the machine, outside any session, so the trace holds the capture alone.
    memcpy(machine->dac.entries, original.bytes, sizeof original.bytes);
    PaletteBuffer captured;
    // 0xAA is 170, above the pattern's highest value of 63, so a byte the capture left untouched
    // cannot pass for a captured one.
    memset(captured.bytes, 0xAA, sizeof captured.bytes);
    const std::vector<Event> capture = Trace([&] { CapturePalette(captured); });
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture[0].name, "dac-read");
    EXPECT_EQ(AsTable(captured), AsTable(original));
    EXPECT_EQ(AsTable(machine->dac.entries), AsTable(original)) << "capture changed the DAC";

    Trace([&] { FadeOut(captured); });
    EXPECT_EQ(AsTable(machine->dac.entries), Table{});
    Trace([&] { FadeIn(captured); });
    EXPECT_EQ(AsTable(machine->dac.entries), AsTable(original));
    EXPECT_EQ(AsTable(captured), AsTable(original));
}

}  // namespace
