// How intro-term finds what a terminal shows: a table of environments, as
// the terminals and multiplexers people use set them, with what the
// terminal answers when it is asked, each giving the mode drawn in; and the
// reading of the answers themselves, whole, mixed with keys or cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/terminal/detect.h"

namespace {

using term::Answers;
using term::ColourDepth;
using term::Graphics;

constexpr Answers kSilent{};                   // no answer before the timeout
constexpr Answers kPlain{true, false, false};  // device attributes without sixel
constexpr Answers kSixel{true, false, true};
constexpr Answers kKitty{true, true, false};

// One row of the table: the environment handed to DetectMode, whether the terminal must then be
// queried, and the mode expected at the end. Where asks is false the answers field is not read, so
// those rows hold kSilent there.
struct Case {
    const char* name;
    std::vector<const char*> environment;
    bool asks;
    Answers answers;  // what the terminal says when asked
    Graphics graphics;
    ColourDepth depth;
};

TEST(TermDetect, EnvironmentsAndAnswersGiveTheMode) {
    // Some rows exist for precedence. The tmux row that also carries KITTY_WINDOW_ID must still
    // give Symbols, so the multiplexer outranks the terminal around it. KITTY_WINDOW_ID alone
    // gives Direct colour without COLORTERM, while foot needs COLORTERM=truecolor to go from
    // Palette256 to Direct.
    const Case cases[] = {
        {"kitty", {"TERM=xterm-kitty", "COLORTERM=truecolor"}, false, kSilent, Graphics::Kitty, ColourDepth::Direct},
        {"kitty under another TERM",
         {"TERM=xterm-256color", "KITTY_WINDOW_ID=3"},
         false,
         kSilent,
         Graphics::Kitty,
         ColourDepth::Direct},
        {"iTerm2",
         {"TERM=xterm-256color", "TERM_PROGRAM=iTerm.app", "COLORTERM=truecolor"},
         false,
         kSilent,
         Graphics::Iterm,
         ColourDepth::Direct},
        {"foot", {"TERM=foot"}, false, kSilent, Graphics::Sixel, ColourDepth::Palette256},
        {"foot, 24-bit", {"TERM=foot", "COLORTERM=truecolor"}, false, kSilent, Graphics::Sixel, ColourDepth::Direct},
        {"WezTerm",
         {"TERM=xterm-256color", "TERM_PROGRAM=WezTerm", "COLORTERM=truecolor"},
         false,
         kSilent,
         Graphics::Sixel,
         ColourDepth::Direct},
        {"mlterm", {"TERM=mlterm"}, false, kSilent, Graphics::Sixel, ColourDepth::Palette256},
        {"xterm -ti vt340", {"TERM=xterm-256color"}, true, kSixel, Graphics::Sixel, ColourDepth::Palette256},
        {"plain xterm", {"TERM=xterm-256color"}, true, kPlain, Graphics::Symbols, ColourDepth::Palette256},
        {"Konsole",
         {"TERM=xterm-256color", "KONSOLE_VERSION=230800", "COLORTERM=truecolor"},
         false,
         kSilent,
         Graphics::Sixel,
         ColourDepth::Direct},
        {"Ghostty, answering the kitty query",
         {"TERM=xterm-ghostty", "COLORTERM=truecolor"},
         true,
         kKitty,
         Graphics::Kitty,
         ColourDepth::Direct},
        {"VTE, 24-bit",
         {"TERM=xterm-256color", "VTE_VERSION=7200", "COLORTERM=truecolor"},
         true,
         kPlain,
         Graphics::Symbols,
         ColourDepth::Direct},
        {"a terminal that answers nothing", {"TERM=xterm"}, true, kSilent, Graphics::Symbols, ColourDepth::Palette256},
        {"Windows Terminal with sixel",
         {"TERM=xterm-256color", "WT_SESSION=1", "COLORTERM=truecolor"},
         true,
         kSixel,
         Graphics::Sixel,
         ColourDepth::Direct},
        {"tmux",
         {"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
         false,
         kSilent,
         Graphics::Symbols,
         ColourDepth::Palette256},
        {"tmux in kitty",
         {"TERM=screen-256color", "TMUX=/tmp/t,1,0", "KITTY_WINDOW_ID=1", "COLORTERM=truecolor"},
         false,
         kSilent,
         Graphics::Symbols,
         ColourDepth::Direct},
        {"screen", {"TERM=screen", "STY=123.pts-0"}, false, kSilent, Graphics::Symbols, ColourDepth::Palette256},
        {"the Linux console", {"TERM=linux"}, false, kSilent, Graphics::Symbols, ColourDepth::Colours16},
        {"no TERM", {}, true, kSilent, Graphics::Symbols, ColourDepth::Palette256},
        {"dumb: not asked", {"TERM=dumb"}, false, kSilent, Graphics::Symbols, ColourDepth::Palette256},
    };
    for (const Case& c : cases) {
        // The list is copied because the case is const and DetectMode gets no count: the null
        // pointer appended next ends the array, as in a process's environ. The row without
        // variables becomes an array holding just that null.
        std::vector<const char*> envp = c.environment;
        envp.push_back(nullptr);
        // Starts as the opposite of the expected value, so a DetectMode that left ask unwritten
        // would fail the check below instead of passing by luck.
        bool ask = !c.asks;
        term::OutputMode mode = term::DetectMode(envp.data(), ask);
        EXPECT_EQ(ask, c.asks) << c.name;
        // Answers refine the mode only when a query was called for; otherwise what the environment
        // gave is already final. A plain xterm starts from its TERM and becomes Sixel or stays
        // Symbols depending on the answer applied here.
        if (ask) mode = term::ApplyAnswers(mode, c.answers);
        EXPECT_EQ(mode.graphics, c.graphics) << c.name;
        EXPECT_EQ(mode.depth, c.depth) << c.name;
    }
}

TEST(TermDetect, AnswersAreReadAmongOtherBytes) {
    struct Row {
        const char* name;
        std::string bytes;
        Answers want;
    };
    // The wanted values are complete, kitty, sixel. Sixel is a parameter 4 after the first one,
    // which is the terminal's class. 4294967300 is 2^32 + 4 and 18446744073709551620 is 2^64 + 4,
    // so a parser that wraps at 32 or 64 bits would read 4 from them. An oversized number must not
    // stop the reading either: the 4 behind it still counts. Without the final c the attributes
    // are not complete.
    const Row rows[] = {
        {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", {true, true, false}},
        {"kitty refusing the format", "\x1b_Gi=31;EINVAL:bad format\x1b\\\x1b[?62;c", {true, false, false}},
        {"xterm -ti vt340", "\x1b[?63;1;2;4;6;9;15;22c", {true, false, true}},
        {"xterm", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", {true, false, false}},
        {"a VT100, class 1 alone", "\x1b[?1;2c", {true, false, false}},
        {"class 4 is not sixel", "\x1b[?4;6c", {true, false, false}},
        {"a number that overflows is not 4", "\x1b[?1;4294967300c", {true, false, false}},
        {"nor one of 64 bits", "\x1b[?1;18446744073709551620c", {true, false, false}},
        {"4 after one", "\x1b[?1;99999999999999999999;4c", {true, false, true}},
        {"keys typed before and after", "ab\x1b[A\x1b[?62;4c q", {true, false, true}},
        {"cut short", "\x1b[?62;4", {false, false, false}},
        {"nothing", "", {false, false, false}},
        {"another image's answer", "\x1b_Gi=7;OK\x1b\\", {false, false, false}},
    };
    for (const Row& r : rows) {
        // The length travels with the pointer, so the reader has to stop at size() by itself; the
        // row named nothing passes a length of 0.
        const Answers a = term::ReadAnswers(r.bytes.data(), r.bytes.size());
        EXPECT_EQ(a.complete, r.want.complete) << r.name;
        EXPECT_EQ(a.kitty, r.want.kitty) << r.name;
        EXPECT_EQ(a.sixel, r.want.sixel) << r.name;
    }
}

TEST(TermDetect, OptionNames) {
    // Both are left unset on purpose of no value: the && in each check reads them only after the
    // call has returned true.
    Graphics g;
    ColourDepth d;
    EXPECT_TRUE(term::GraphicsFromName("kitty", g) && g == Graphics::Kitty);
    EXPECT_TRUE(term::GraphicsFromName("sixel", g) && g == Graphics::Sixel);
    EXPECT_TRUE(term::GraphicsFromName("iterm", g) && g == Graphics::Iterm);
    EXPECT_TRUE(term::GraphicsFromName("symbols", g) && g == Graphics::Symbols);
    // Names match exactly, so a capital letter or an empty name is refused.
    EXPECT_FALSE(term::GraphicsFromName("Kitty", g));
    EXPECT_FALSE(term::GraphicsFromName("", g));
    EXPECT_TRUE(term::DepthFromName("full", d) && d == ColourDepth::Direct);
    EXPECT_TRUE(term::DepthFromName("256", d) && d == ColourDepth::Palette256);
    EXPECT_TRUE(term::DepthFromName("16", d) && d == ColourDepth::Colours16);
    // The 24-bit depth is asked for as full, and the number 24 is not a name for it.
    EXPECT_FALSE(term::DepthFromName("24", d));
}

}  // namespace
