// Test support: the operation trace of the whole run of the intro, built
// from first principles for the picture, colours and credits lines it is
// given, for a run whose key waits are satisfied by the space typed when
// they begin.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#include "credits/credits_pieces.h"
#include "fade_reference.h"
#include "intro/picture_assets.h"
#include "platform/emulated/machine.h"
#include "recorded_run.h"

namespace testing_support {

// What a run shows: the stored intro's, or a made one's.
struct RunAssets {
    const uint8_t* image;
    const ColorSetting* colours;
    const CreditsPiece* const* lines;
    uint16_t lineCount;
    bool iceColours;
};

inline RunAssets StoredRunAssets() {
    return RunAssets{PictureImage, PictureColorTable, creditsPieces, kCreditsLineCount, false};
}

inline std::string Hex(uint32_t value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) out[static_cast<size_t>(i)] = kDigits[value & 0xF];
    return out;
}

inline std::string HexBytes(const uint8_t* bytes, size_t length) {
    std::string out;
    for (size_t i = 0; i < length; ++i) out += Hex(bytes[i], 2);
    return out;
}

inline std::string Line(const TraceLine& line) {
    std::string out = line.event;
    for (const std::string& arg : line.args) out += " " + arg;
    return out;
}

// A run that ended as a program does, with exit code 0, and traced
// exactly `expected`; a mismatch names the first line that differs.
inline void ExpectCleanRunTracing(const RecordedRun& run, const std::vector<std::string>& expected) {
    ASSERT_EQ(run.result.end, pc::RunEnd::Program);
    EXPECT_EQ(run.result.exitCode, 0);
    const size_t common = std::min(expected.size(), run.trace.size());
    for (size_t i = 0; i < common; ++i) {
        ASSERT_EQ(Line(run.trace[i]), expected[i]) << "first difference at trace line " << i + 1;
    }
    EXPECT_EQ(run.trace.size(), expected.size());
}

class ExpectedTrace {
public:
    void Add(const std::string& line) { lines.push_back(line); }
    void Fade(const uint8_t* palette, bool toBlack, bool paced) {
        for (int step = 0; step < 25; ++step) {
            uint8_t table[768];
            for (int i = 0; i < 768; ++i) table[i] = ReferenceFade(palette[i], step, toBlack);
            Add("dac-write " + HexBytes(table, 768));
            if (paced) Add("pause 20");
        }
    }
    std::vector<std::string> lines;
};

inline std::vector<std::string> ExpectedRun(const uint8_t* dosPalette, const RunAssets& assets) {
    ExpectedTrace t;
    t.Add("dac-read");
    t.Fade(dosPalette, true, false);
    t.Add("mode 13");
    t.Add("port 3C8 00");
    for (int i = 0; i < 768; ++i) t.Add("port 3C9 00");
    uint8_t picturePalette[768] = {};
    for (uint16_t k = 0; k < kColorSettingCount; ++k) {
        const ColorSetting& c = assets.colours[k];
        t.Add("port 3C8 " + Hex(c.index, 2));
        t.Add("port 3C9 " + Hex(c.red, 2));
        t.Add("port 3C9 " + Hex(c.green, 2));
        t.Add("port 3C9 " + Hex(c.blue, 2));
        picturePalette[3 * c.index] = c.red;
        picturePalette[3 * c.index + 1] = c.green;
        picturePalette[3 * c.index + 2] = c.blue;
    }
    t.Add("dac-read");
    t.Fade(picturePalette, true, false);
    for (uint32_t i = 0; i < 64000; ++i) t.Add("store " + Hex(i, 4) + " " + Hex(assets.image[i], 2));
    t.Fade(picturePalette, false, true);
    t.Add("wait-key");
    t.Add("key 20");
    for (int column = 0; column <= 170; ++column) {
        t.Add("pause 7");
        for (int row = 0; row < 200; ++row) {
            t.Add("store " + Hex(column + 320 * row, 4) + " 00");
            t.Add("store " + Hex((319 - column) + 320 * (199 - row), 4) + " 00");
        }
    }
    t.Add("mode 03");
    t.Add("textmode 259");
    t.Add("cursor-shape 2000");
    t.Add("dac-read");
    // The text palette is the 80x50 mode's default: take it from a machine.
    pc::Machine text;
    pc::PowerOn(text);
    t.Fade(text.dac.entries, true, false);
    if (assets.iceColours) t.Add("blink 00");
    t.Add("stream bind 0");
    t.Add("stream open-read 0");
    t.Add("check 0");
    t.Add("stream open-write 0");
    t.Add("check 0");
    t.Add("cursor-place 1 1");
    for (uint16_t line = 0; line < assets.lineCount; ++line) {
        const CreditsPiece* piece = assets.lines[line];
        t.Add("stream write 0");
        t.Add("stream line-end 0");
        t.Add("con " + HexBytes(piece->bytes, piece->length) + "0D0A");
        t.Add("check 0");
    }
    t.Add("cursor-place 1 1");
    t.Add("stream close 0");
    t.Add("check 0");
    t.Fade(text.dac.entries, false, false);
    t.Add("wait-key");
    t.Add("key 20");
    t.Add("textmode 3");
    t.Add("cursor-shape 0707");
    t.Add("exit 0");
    return t.lines;
}

// Everything the 23 steps do, in order, with the stored assets.
inline std::vector<std::string> ExpectedRun(const uint8_t* dosPalette) {
    return ExpectedRun(dosPalette, StoredRunAssets());
}

}  // namespace testing_support
