// The web page's parts that need no browser. The browser's keys as PC
// keyboard words: the positions in the US layout with Shift and Caps Lock,
// the grey and function keys, the keypad with Num Lock, Ctrl-Break, the
// on-screen keyboards' characters, the keys left to the browser, and every
// mapped position a distinct key of the table. The page's clock, driven as the host drives it by frames
// of a given rate: an unpaced fade shows every step on a 60 Hz display and
// keeps the VGA's 70 Hz on a faster one, the wipe and the paced fade keep
// their pace, and a stalled page does not race to catch up.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <utility>
#include <vector>

#include "hosts/web/key_words.h"
#include "hosts/web/page_clock.h"
#include "platform/emulated/machine.h"

namespace {

using web::kAlt;
using web::kCapsLock;
using web::kCtrl;
using web::kCtrlBreak;
using web::kMeta;
using web::kNotForThePc;
using web::kNumLock;
using web::kShift;

struct KeyCase {
    const char* code;
    const char* key;
    uint32_t modifiers;
    int32_t expected;
};

// "KeyA_A_Shift", "None_x7E": the code, the key (letters and digits as they
// are, other bytes in hex, none as "None") and the modifiers held, which
// name each case uniquely and say it in a failure.
void PrintTo(const KeyCase& c, std::ostream* os) {
    const auto part = [os](const char* text) {
        if (*text == '\0') *os << "None";
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != '\0'; ++p) {
            if (isalnum(*p)) {
                *os << *p;
            } else {
                static const char kHex[] = "0123456789ABCDEF";
                *os << 'x' << kHex[*p >> 4] << kHex[*p & 15];
            }
        }
    };
    part(c.code);
    *os << '_';
    part(c.key);
    const std::pair<uint32_t, const char*> kModifiers[] = {{kShift, "Shift"},       {kCtrl, "Ctrl"},
                                                           {kAlt, "Alt"},           {kMeta, "Meta"},
                                                           {kCapsLock, "CapsLock"}, {kNumLock, "NumLock"}};
    for (const auto& [bit, name] : kModifiers) {
        if ((c.modifiers & bit) != 0) *os << '_' << name;
    }
}

class PcKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(PcKeys, Word) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(web::PcKeyFor(c.code, c.key, c.modifiers), c.expected)
        << c.code << " '" << c.key << "' modifiers " << c.modifiers;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PcKeys,
    testing::Values(
        // letters: Shift and Caps Lock undo each other
        KeyCase{"KeyA", "a", 0, 0x1E61}, KeyCase{"KeyA", "A", kShift, 0x1E41}, KeyCase{"KeyZ", "z", kCapsLock, 0x2C5A},
        KeyCase{"KeyZ", "z", kCapsLock | kShift, 0x2C7A}, KeyCase{"KeyQ", "q", 0, 0x1071},
        KeyCase{"KeyM", "m", 0, 0x326D},
        // the main block: the position read in the US layout, not what the layout typed
        KeyCase{"KeyY", "z", 0, 0x1579}, KeyCase{"Digit1", "1", 0, 0x0231}, KeyCase{"Digit2", "@", kShift, 0x0340},
        KeyCase{"Digit0", ")", kShift, 0x0B29}, KeyCase{"Space", " ", 0, 0x3920}, KeyCase{"Space", " ", kShift, 0x3920},
        KeyCase{"Enter", "Enter", 0, 0x1C0D}, KeyCase{"Escape", "Escape", 0, 0x011B},
        KeyCase{"Backspace", "Backspace", 0, 0x0E08}, KeyCase{"Tab", "Tab", 0, 0x0F09},
        KeyCase{"Tab", "Tab", kShift, 0x0F00}, KeyCase{"Backslash", "|", kShift, 0x2B7C},
        KeyCase{"Quote", "'", 0, 0x2827}, KeyCase{"Slash", "?", kShift, 0x353F}, KeyCase{"NumpadAdd", "+", 0, 0x4E2B},
        // the grey keys, as the enhanced keyboard gives them (E0h, or 0 for
        // F1-F10), which the intro's key read turns into 0 and the scan code
        KeyCase{"ArrowUp", "ArrowUp", 0, 0x48E0}, KeyCase{"ArrowLeft", "ArrowLeft", kShift, 0x4BE0},
        KeyCase{"Home", "Home", kNumLock, 0x47E0}, KeyCase{"Delete", "Delete", 0, 0x53E0},
        KeyCase{"NumpadEnter", "Enter", 0, 0xE00D}, KeyCase{"NumpadDivide", "/", 0, 0xE02F},
        KeyCase{"F1", "F1", 0, 0x3B00}, KeyCase{"F5", "F5", 0, 0x3F00}, KeyCase{"F10", "F10", 0, 0x4400},
        KeyCase{"F1", "F1", kShift, 0x5400}, KeyCase{"F10", "F10", kShift, 0x5D00},
        // the keypad: digits with Num Lock, Shift inverts it
        KeyCase{"Numpad8", "8", kNumLock, 0x4838}, KeyCase{"Numpad8", "ArrowUp", 0, 0x4800},
        KeyCase{"Numpad8", "ArrowUp", kNumLock | kShift, 0x4800}, KeyCase{"Numpad5", "5", kShift, 0x4C35},
        KeyCase{"NumpadDecimal", ".", kNumLock, 0x532E},
        // Ctrl-Break, however the keyboard sends it
        KeyCase{"Pause", "Cancel", kCtrl, kCtrlBreak}, KeyCase{"ScrollLock", "ScrollLock", kCtrl, kCtrlBreak},
        KeyCase{"Pause", "Cancel", kCtrl | kShift, kCtrlBreak},
        // the browser's: shortcuts, F11 (the page's fullscreen), F12, modifiers, locks, unknown keys
        KeyCase{"KeyR", "r", kCtrl, kNotForThePc}, KeyCase{"KeyW", "w", kCtrl | kShift, kNotForThePc},
        KeyCase{"ArrowLeft", "ArrowLeft", kAlt, kNotForThePc}, KeyCase{"KeyC", "c", kMeta, kNotForThePc},
        KeyCase{"Pause", "Pause", 0, kNotForThePc}, KeyCase{"Pause", "Cancel", kCtrl | kAlt, kNotForThePc},
        KeyCase{"Pause", "Cancel", kCtrl | kMeta, kNotForThePc}, KeyCase{"ScrollLock", "ScrollLock", 0, kNotForThePc},
        KeyCase{"F11", "F11", 0, kNotForThePc}, KeyCase{"F12", "F12", 0, kNotForThePc},
        KeyCase{"F13", "F13", 0, kNotForThePc}, KeyCase{"ShiftLeft", "Shift", kShift, kNotForThePc},
        KeyCase{"CapsLock", "CapsLock", 0, kNotForThePc}, KeyCase{"MetaLeft", "Meta", kMeta, kNotForThePc},
        KeyCase{"AudioVolumeUp", "AudioVolumeUp", 0, kNotForThePc}, KeyCase{"KeyAB", "a", 0, kNotForThePc},
        // an on-screen keyboard names no position: the US key that types the character
        KeyCase{"", "k", 0, 0x256B}, KeyCase{"", "K", 0, 0x254B}, KeyCase{"Unidentified", "?", 0, 0x353F},
        KeyCase{"", " ", 0, 0x3920}, KeyCase{"", "~", 0, 0x297E}, KeyCase{"", "Unidentified", 0, kNotForThePc},
        KeyCase{"", "\xC3\xA9", 0, kNotForThePc}, KeyCase{"", "", 0, kNotForThePc},
        KeyCase{"", "k", kCtrl, kNotForThePc}),
    testing::PrintToStringParamName());

// Every position the page maps is a distinct PC key of the table: no two
// give the same key, and each pressed alone buffers a word or is Ctrl-Break's.
TEST(PcKeys, EveryMappedPositionIsADistinctKeyOfTheTable) {
    const char* const codes[] = {"Escape",
                                 "Digit1",
                                 "Digit2",
                                 "Digit3",
                                 "Digit4",
                                 "Digit5",
                                 "Digit6",
                                 "Digit7",
                                 "Digit8",
                                 "Digit9",
                                 "Digit0",
                                 "Minus",
                                 "Equal",
                                 "Backspace",
                                 "Tab",
                                 "KeyQ",
                                 "KeyW",
                                 "KeyE",
                                 "KeyR",
                                 "KeyT",
                                 "KeyY",
                                 "KeyU",
                                 "KeyI",
                                 "KeyO",
                                 "KeyP",
                                 "BracketLeft",
                                 "BracketRight",
                                 "Enter",
                                 "KeyA",
                                 "KeyS",
                                 "KeyD",
                                 "KeyF",
                                 "KeyG",
                                 "KeyH",
                                 "KeyJ",
                                 "KeyK",
                                 "KeyL",
                                 "Semicolon",
                                 "Quote",
                                 "Backquote",
                                 "Backslash",
                                 "KeyZ",
                                 "KeyX",
                                 "KeyC",
                                 "KeyV",
                                 "KeyB",
                                 "KeyN",
                                 "KeyM",
                                 "Comma",
                                 "Period",
                                 "Slash",
                                 "NumpadMultiply",
                                 "Space",
                                 "F1",
                                 "F2",
                                 "F3",
                                 "F4",
                                 "F5",
                                 "F6",
                                 "F7",
                                 "F8",
                                 "F9",
                                 "F10",
                                 "ScrollLock",
                                 "Numpad7",
                                 "Numpad8",
                                 "Numpad9",
                                 "NumpadSubtract",
                                 "Numpad4",
                                 "Numpad5",
                                 "Numpad6",
                                 "NumpadAdd",
                                 "Numpad1",
                                 "Numpad2",
                                 "Numpad3",
                                 "Numpad0",
                                 "NumpadDecimal",
                                 "IntlBackslash",
                                 "NumpadEnter",
                                 "NumpadDivide",
                                 "Home",
                                 "ArrowUp",
                                 "PageUp",
                                 "ArrowLeft",
                                 "ArrowRight",
                                 "End",
                                 "ArrowDown",
                                 "PageDown",
                                 "Insert",
                                 "Delete",
                                 "Pause"};
    std::set<std::pair<uint8_t, bool>> keys;
    for (const char* code : codes) {
        const pc::Key key = web::PcKeyOf(code);
        EXPECT_NE(key.scan, 0) << code;
        EXPECT_TRUE(keys.insert({key.scan, key.grey}).second) << code << " maps to a key already mapped";
        const bool breakKey = key.scan == pc::scan::kScrollLock;
        EXPECT_NE(web::PcKeyFor(code, "", breakKey ? uint32_t{kCtrl} : 0u), kNotForThePc) << code;
    }
}

TEST(PcKeys, NullNamesAreNoKey) {
    EXPECT_EQ(web::PcKeyFor(nullptr, nullptr, 0), kNotForThePc);
    EXPECT_EQ(web::PcKeyFor(nullptr, "a", 0), 0x1E61);
    EXPECT_EQ(web::PcKeyOf(nullptr).scan, 0);
}

// The host's loop, with a one-byte stand-in for the DAC: the program runs
// until a wait is not yet over, the frame then shows what was drawn, and the
// next frame comes `frameNs` later (or after a gap of the test's choosing).
class FrameModel {
public:
    explicit FrameModel(uint64_t frameNs, uint64_t startNs = 5000000) : frameNs_(frameNs), realNs_(startNs) {
        clock_.Start(realNs_);
    }

    void Wait(uint64_t deadlineNs) {
        bool held = false;
        while (!clock_.WaitOver(deadlineNs, realNs_, dac_ == shownDac_, held)) {
            shownDac_ = dac_;  // drawn now, painted by the next frame
            painted_.insert(dac_);
            realNs_ += gapNs_ != 0 ? gapNs_ : frameNs_;
            gapNs_ = 0;
        }
    }
    void Pause(uint64_t ms) { Wait(clock_.NowNs() + ms * pc::kNsPerMs); }
    // A DAC block write as the BIOS makes it: after the refresh that showed
    // the previous one.
    void WriteDac(uint8_t value) {
        if (clock_.NowNs() < holdUntilNs_) Wait(holdUntilNs_);
        dac_ = value;
        holdUntilNs_ = pc::RefreshAfterNs(clock_.NowNs());
    }
    void NextFrameAfter(uint64_t gapNs) { gapNs_ = gapNs; }

    uint64_t ClockNs() const { return clock_.NowNs(); }
    uint64_t RealNs() const { return realNs_; }
    const std::set<uint8_t>& Painted() const { return painted_; }

private:
    web::PageClock clock_;
    uint64_t frameNs_;
    uint64_t realNs_;
    uint64_t gapNs_ = 0;
    uint64_t holdUntilNs_ = 0;
    uint8_t dac_ = 0;
    uint8_t shownDac_ = 0;
    std::set<uint8_t> painted_;
};

constexpr uint64_t kMs = pc::kNsPerMs;

struct FadeCase {
    const char* display;
    uint64_t frameNs;
    uint64_t minMs, maxMs;  // how long the fade takes on the real clock
};

// A failure names the display.
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.display; }

class UnpacedFade : public testing::TestWithParam<FadeCase> {};

TEST_P(UnpacedFade, EveryStepIsPaintedAtTheVgasPaceOrTheDisplays) {
    const FadeCase& c = GetParam();
    FrameModel model(c.frameNs);
    const uint64_t startReal = model.RealNs();
    for (uint8_t step = 1; step <= 25; ++step) model.WriteDac(step);
    model.Pause(1);  // the last step, too, is shown before the run goes on
    for (uint8_t step = 1; step <= 25; ++step) {
        EXPECT_EQ(model.Painted().count(step), 1u) << "step " << int{step} << " never painted on " << c.display;
    }
    EXPECT_GE(model.RealNs() - startReal, c.minMs * kMs) << c.display;
    EXPECT_LE(model.RealNs() - startReal, c.maxMs * kMs) << c.display;
}

INSTANTIATE_TEST_SUITE_P(Displays, UnpacedFade,
                         testing::Values(
                             // 24 refreshes of 14.3 ms, then the pause: the VGA's own pace
                             FadeCase{"144 Hz", 1000000000 / 144, 343, 360},
                             FadeCase{"70 Hz", 1000000000 / 70, 343, 375},
                             // one frame a step
                             FadeCase{"60 Hz", 1000000000 / 60, 24 * 16, 26 * 17},
                             FadeCase{"30 Hz", 1000000000 / 30, 24 * 33, 26 * 34}),
                         [](const testing::TestParamInfo<FadeCase>& info) {
                             return std::to_string(1000000000 / info.param.frameNs) + "Hz";
                         });

TEST(PageClock, TheWipeKeepsItsPaceAtAnyFrameRateEvenAfterAHeldFade) {
    for (uint64_t hz : {30, 60, 144}) {
        const uint64_t frameNs = 1000000000 / hz;
        FrameModel model(frameNs);
        for (uint8_t step = 1; step <= 25; ++step) model.WriteDac(step);
        const uint64_t startClock = model.ClockNs();
        const uint64_t startReal = model.RealNs();
        for (int step = 0; step < 171; ++step) model.Pause(7);
        EXPECT_EQ(model.ClockNs() - startClock, 171 * 7 * kMs) << hz << " Hz";
        // Done in the first frame at or after its end, not sooner: the time
        // the fade was held is not made up by rushing the wipe.
        EXPECT_GT(model.RealNs() - startReal + frameNs, 171 * 7 * kMs) << hz << " Hz";
        EXPECT_LT(model.RealNs() - startReal, 171 * 7 * kMs + frameNs) << hz << " Hz";
    }
}

TEST(PageClock, ThePacedFadeKeepsItsPaceAndShowsEveryStepAt60Hz) {
    FrameModel model(1000000000 / 60);
    for (uint8_t step = 1; step <= 25; ++step) {
        model.WriteDac(step);
        model.Pause(20);
    }
    EXPECT_EQ(model.Painted().size(), 25u);
    EXPECT_EQ(model.ClockNs(), 25 * 20 * kMs);
}

TEST(PageClock, AStalledPageGoesOnWhereItStoppedInsteadOfRacing) {
    FrameModel model(1000000000 / 60);
    for (uint8_t step = 1; step <= 5; ++step) {
        model.WriteDac(step);
        model.Pause(20);
    }
    model.NextFrameAfter(5000 * kMs);  // a hidden tab
    for (uint8_t step = 6; step <= 25; ++step) {
        const uint64_t before = model.RealNs();
        model.WriteDac(step);
        model.Pause(20);
        if (step > 6) {
            EXPECT_GE(model.RealNs() - before, 16 * kMs) << "step " << int{step} << " was rushed";
        }
    }
    EXPECT_EQ(model.Painted().size(), 25u);
}

TEST(PageClock, AKeyWaitEndsAtTheRealTimeOfTheKey) {
    web::PageClock clock;
    clock.Start(1000 * kMs);
    bool held = false;
    ASSERT_TRUE(clock.WaitOver(10 * kMs, 1012 * kMs, true, held));
    EXPECT_EQ(clock.NowNs(), 10 * kMs);  // a little late: the schedule keeps
    clock.KeyArrived(4000 * kMs);
    EXPECT_EQ(clock.NowNs(), 3000 * kMs);
    EXPECT_EQ(clock.DisplayNs(4500 * kMs), 3500 * kMs);
    EXPECT_EQ(clock.DisplayNs(10 * kMs), 0u);  // before the start
}

}  // namespace
