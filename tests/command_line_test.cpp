// The DOS prompt after the intro: what each command line typed there puts
// on the screen (the line editor's keys included), the intro run again from
// it exactly as the first time, and EXIT's exit code.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "intro/intro.h"
#include "platform/emulated/command_line.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"
#include "text_rows.h"

namespace {

constexpr uint16_t kEnter = 0x1C0D, kBackspace = 0x0E08, kEsc = 0x011B, kF3 = 0x3D00, kCtrlC = 0x2E03;
constexpr uint16_t kLeftGrey = 0x4BE0, kF1 = 0x3B00;
constexpr uint16_t kCtrlBreak = 0xFFFF;  // this host's stand-in for the key combination
constexpr uint16_t kAhead = 0xFFFE;      // the next key comes at the same moment, typed ahead
constexpr uint16_t kSpace = pc::kKeySpace;

// A host on a simulated clock that hands out `keys` one at a time whenever
// the machine waits for one (at the prompt or in a key wait) and lets the
// session go when there are none left. It keeps the screen at each of the
// program's key waits.
class ScriptedHost final : public pc::Host {
public:
    struct Screen {
        pc::VideoMode mode;
        std::vector<uint8_t> video, dac, cells;
        bool operator==(const Screen&) const = default;
    };
    std::vector<uint16_t> keys;
    std::vector<Screen> waitScreens;
    bool ranOut = false;  // a key was waited for when none were left

    uint64_t NowNs() override { return now_; }
    bool RunUntil(pc::Machine&, uint64_t deadline) override {
        now_ = deadline > now_ ? deadline : now_;
        return true;
    }
    bool AwaitKey(pc::Machine& m) override {
        if (next_ == keys.size()) {
            ranOut = true;
            return false;
        }
        now_ += 50 * pc::kNsPerMs;  // a person's pace
        for (;;) {
            const uint16_t word = keys[next_++];
            if (word == kAhead && next_ < keys.size()) continue;
            if (word == kCtrlBreak) {
                pc::PressCtrlBreak(m);
            } else {
                pc::PushKey(m, word);
            }
            if (next_ == keys.size() || keys[next_] != kAhead) return true;
        }
    }
    void KeyWaitBegins(pc::Machine& m, uint32_t) override {
        waitScreens.push_back(Screen{m.mode, {m.video, m.video + sizeof m.video},
                                     {m.dac.entries, m.dac.entries + sizeof m.dac.entries},
                                     {m.text.cells, m.text.cells + sizeof m.text.cells}});
    }

private:
    uint64_t now_ = 0;
    size_t next_ = 0;
};

std::vector<uint16_t> Typed(const std::string& text) {
    std::vector<uint16_t> words;
    for (char c : text) words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c)));
    return words;
}

std::vector<uint16_t> Line(const std::string& text) {
    std::vector<uint16_t> words = Typed(text);
    words.push_back(kEnter);
    return words;
}

std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

using testing_support::Row;

// The rows of the 80x25 screen a transcript of lines leaves, its last line
// on the cursor's row: the screen shows its last 25 lines.
std::vector<std::string> ScreenOf(const std::string& transcript) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = transcript.find('\n', start);
        lines.push_back(transcript.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (lines.size() > 25) lines.erase(lines.begin(), lines.end() - 25);
    return lines;
}

const std::string kPrompt = "C:\\INTRO>";
const std::string kListing =
    "\n"
    " Volume in drive C has no label\n"
    " Volume Serial Number is 1B4E-0F27\n"
    " Directory of C:\\INTRO\n"
    "\n";

// DIR's entries, as the start-up screen shows them.
std::string Entries() {
    auto m = std::make_unique<pc::Machine>();
    pc::BootToCommandLine(*m);
    std::string entries;
    for (uint16_t r = 0; r < 25; ++r) {
        const std::string row = Row(*m, r);
        if (row.find("12-22-93") != std::string::npos || row.find(" bytes") != std::string::npos) {
            entries += row + "\n";
        }
    }
    return entries;
}

std::string Readme() {
    std::string text(reinterpret_cast<const char*>(pc::kReadmeTxt), pc::kReadmeTxtBytes);
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') lines.push_back(text[i]);
    }
    return lines;
}

pc::Machine* ranOn;  // the machine the stand-in program writes to
void SaysRan() {
    static const uint8_t kRan[] = {'R', 'A', 'N', '\r', '\n'};
    pc::ConsoleWrite(*ranOn, kRan, sizeof kRan);
}

TEST(CommandLine, EachLineLeavesDosOutputOnTheScreen) {
    const std::string x127(127, 'x');
    const std::string dir = kPrompt + "dir\n" + kListing + Entries() + "\n" + kPrompt;
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        std::string transcript;  // from the top row, the prompt on the second
        bool exited = false;
        uint8_t exitCode = 7;  // the code of the run before the prompt, until one runs
    };
    const Case cases[] = {
        {"empty line", Line(""), "\n" + kPrompt + "\n" + kPrompt},
        {"blanks only", Line("   "), "\n" + kPrompt + "\n" + kPrompt},
        {"dir", Line("dir"), "\n" + dir},
        {"mixed case, blanks around", Line("  DiR  "), "\n" + kPrompt + "  DiR" + dir.substr(kPrompt.size() + 3)},
        {"dir of this directory", Line("dir c:\\intro"),
         "\n" + kPrompt + "dir c:\\intro\n" + kListing + Entries() + "\n" + kPrompt},
        {"dir of a missing file", Line("dir *.bat"),
         "\n" + kPrompt + "dir *.bat\n" + kListing + "File not found\n\n" + kPrompt},
        {"ver", Line("ver"), "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"VER", Line("VER"), "\n" + kPrompt + "VER\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"type readme.txt", Line("type readme.txt"), "\n" + kPrompt + "type readme.txt\n" + Readme() + "\n" + kPrompt},
        {"Type C:\\INTRO\\ReadMe.Txt", Line("Type C:\\INTRO\\ReadMe.Txt"),
         "\n" + kPrompt + "Type C:\\INTRO\\ReadMe.Txt\n" + Readme() + "\n" + kPrompt},
        {"type of a missing file", Line("type nothere.txt"),
         "\n" + kPrompt + "type nothere.txt\nFile not found\n\n" + kPrompt},
        {"type alone", Line("type"), "\n" + kPrompt + "type\nRequired parameter missing\n\n" + kPrompt},
        {"bad command", Line("format c:"), "\n" + kPrompt + "format c:\nBad command or file name\n\n" + kPrompt},
        {"cls after output", Join({Line("ver"), Line("cls")}), kPrompt},
        {"CLS with blanks", Join({Line("ver"), Line("  CLS ")}), kPrompt},
        {"intro", Line("intro"), "\n" + kPrompt + "intro\nRAN\n\n" + kPrompt, false, 0},
        {"INTRO.EXE", Line("INTRO.EXE"), "\n" + kPrompt + "INTRO.EXE\nRAN\n\n" + kPrompt, false, 0},
        {"c:\\intro\\intro", Line(" c:\\intro\\intro "), "\n" + kPrompt + " c:\\intro\\intro\nRAN\n\n" + kPrompt, false, 0},
        {"intro2 is not intro", Line("intro2"), "\n" + kPrompt + "intro2\nBad command or file name\n\n" + kPrompt},
        {"exit", Line("exit"), "\n" + kPrompt + "exit\n", true},
        {"EXIT after a command", Join({Line("ver"), Line(" Exit ")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt + " Exit\n", true},
        {"backspace past the start", Join({Typed("ab"), {kBackspace, kBackspace, kBackspace}, Line("ver")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"left arrow takes back too", Join({Typed("verx"), {kLeftGrey}, Line("")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"esc clears the line", Join({Typed("dir"), {kEsc}, Line("ver")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"F3 with no earlier command", Join({{kF3}, Line("")}), "\n" + kPrompt + "\n" + kPrompt},
        {"F3 brings back the last command", Join({Line("ver"), {kF3}, Line("")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"F3 after a partial retype", Join({Line("type x"), Typed("ty"), {kF3}, Line("")}),
         "\n" + kPrompt + "type x\nFile not found\n\n" + kPrompt + "type x\nFile not found\n\n" + kPrompt},
        {"F1 copies one character", Join({Line("ver"), {kF1, kF1}, Line("")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt + "ve\nBad command or file name\n\n" + kPrompt},
        {"127 characters", Line(x127),
         "\n" + kPrompt + x127.substr(0, 71) + "\n" + x127.substr(71) + "\nBad command or file name\n\n" + kPrompt},
        {"the 128th character is dropped", Line(x127 + "y"),
         "\n" + kPrompt + x127.substr(0, 71) + "\n" + x127.substr(71) + "\nBad command or file name\n\n" + kPrompt},
        {"backspace back across the wrap", Join({Typed(x127.substr(0, 72)), {kBackspace, kBackspace}, Line("")}),
         "\n" + kPrompt + x127.substr(0, 70) + "\nBad command or file name\n\n" + kPrompt},
        {"ctrl-c", Join({Typed("di"), {kCtrlC}}), "\n" + kPrompt + "di^C\n\n" + kPrompt},
        {"ctrl-break, then a command", Join({Typed("dir"), {kCtrlBreak}, Line("ver")}),
         "\n" + kPrompt + "dir^C\n\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"ctrl-break drops the keys typed ahead of it",
         Join({{'a', kAhead, 'b', kAhead, 'c', kAhead, kCtrlBreak}, Line("ver")}),
         "\n" + kPrompt + "^C\n\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
        {"ctrl-c keeps the last command for F3", Join({Line("ver"), Typed("x"), {kCtrlC, kF3}, Line("")}),
         "\n" + kPrompt + "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt + "x^C\n\n" + kPrompt +
             "ver\n\nMS-DOS Version 6.20\n\n" + kPrompt},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        ranOn = m.get();
        ScriptedHost host;
        host.keys = c.keys;
        EXPECT_EQ(pc::CommandPrompt(*m, host, SaysRan, 7), c.exitCode) << c.name;
        const std::vector<std::string> expected = ScreenOf(c.transcript);
        std::vector<std::string> rows;
        for (uint16_t r = 0; r < 25; ++r) rows.push_back(Row(*m, r));
        const size_t cursorRow = expected.size() - 1;
        EXPECT_EQ(m->text.cursorRow, cursorRow) << c.name;
        EXPECT_EQ(m->text.cursorColumn, expected.back().size() % 80) << c.name;
        for (size_t r = 0; r < 25; ++r) {
            EXPECT_EQ(rows[r], r < expected.size() ? expected[r] : "") << c.name << ", row " << r;
        }
        EXPECT_EQ(host.ranOut, !c.exited) << c.name;
    }
}

TEST(CommandLine, TheEchoTakesTheConsolesColours) {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    static const uint8_t kBlueOnWhite[] = "\x1B[1;34;47m";
    pc::ConsoleWrite(*m, kBlueOnWhite, sizeof kBlueOnWhite - 1);
    pc::CommandLine line{};
    for (uint16_t word : Typed("ab")) pc::EditLine(*m, line, word);
    EXPECT_EQ(m->text.cells[0], 'a');
    EXPECT_EQ(m->text.cells[1], 0x79);
    EXPECT_EQ(m->text.cells[3], 0x79);
    pc::EditLine(*m, line, kBackspace);
    EXPECT_EQ(m->text.cells[2], ' ');
    EXPECT_EQ(m->text.cells[3], 0x79);
    EXPECT_EQ(line.length, 1);
}

TEST(CommandLine, InModeThirteenTheEchoIsPaintedAndTakenBack) {
    // The prompt after Ctrl-Break at the title picture is the BIOS
    // teletype's, 40 columns of 8x8 characters in the frame.
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    pc::SetMode(*m, pc::VideoMode::Graphics320);
    pc::CommandLine line{};
    auto lit = [&](uint8_t column, uint8_t row) {
        int pixels = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) pixels += m->video[(row * 8 + y) * 320 + column * 8 + x] != 0;
        }
        return pixels;
    };
    for (int i = 0; i < 41; ++i) pc::EditLine(*m, line, 'W');
    EXPECT_GT(lit(39, 0), 0);
    EXPECT_GT(lit(0, 1), 0);
    pc::EditLine(*m, line, kBackspace);
    pc::EditLine(*m, line, kBackspace);
    EXPECT_EQ(lit(0, 1), 0);
    EXPECT_EQ(lit(39, 0), 0);
    EXPECT_GT(lit(38, 0), 0);
    EXPECT_EQ(m->text.cursorRow, 0);
    EXPECT_EQ(m->text.cursorColumn, 39);
    EXPECT_EQ(line.length, 39);
}

TEST(CommandLine, ReadmeIsTheSizeTheListingGives) {
    const std::string entries = Entries();
    const size_t at = entries.find("README   TXT");
    ASSERT_NE(at, std::string::npos);
    std::string size = entries.substr(at + 12, 14);
    size.erase(std::remove_if(size.begin(), size.end(), [](char c) { return c == ' ' || c == ','; }), size.end());
    EXPECT_EQ(std::to_string(pc::kReadmeTxtBytes), size);
    // A DOS text file: CR LF line ends, lines that fit the screen, no tab.
    const std::string text(reinterpret_cast<const char*>(pc::kReadmeTxt), pc::kReadmeTxtBytes);
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ASSERT_NE(text[i], '\t');
        if (text[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << "byte " << i;
            EXPECT_LT(i - 1 - lineStart, 80u) << "line at byte " << lineStart;
            lineStart = i + 1;
        }
    }
    EXPECT_EQ(lineStart, text.size());  // ends with a line end
    for (const char* said : {"VeLKoRiN Productions", "BraxoN", "Tavik", "DuskWhirl", "1993", "VGA", "ANSI.SYS"}) {
        EXPECT_NE(text.find(said), std::string::npos) << said;
    }
}

// The trace's lines with each line's time counted from the first line of
// its run; runs end at an "exit" line.
std::vector<std::vector<std::string>> Runs(FILE* trace) {
    rewind(trace);
    std::vector<std::vector<std::string>> runs(1);
    char buffer[4096];
    std::string line;
    double start = -1;
    while (fgets(buffer, sizeof buffer, trace) != nullptr) {
        line += buffer;
        if (line.back() != '\n') continue;
        const size_t blank = line.find(' ');
        const double at = strtod(line.c_str(), nullptr);
        if (start < 0) start = at;
        char relative[32];
        snprintf(relative, sizeof relative, "%.3f", at - start);
        runs.back().push_back(relative + line.substr(blank));
        if (line.compare(blank, 6, " exit ") == 0) {
            runs.emplace_back();
            start = -1;
        }
        line.clear();
    }
    runs.pop_back();  // after the last exit
    return runs;
}

TEST(CommandLine, IntroRunsAgainFromTheSameState) {
    // The reference: the run intro-capture makes, from the start-up screen.
    auto reference = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*reference);
    ScriptedHost referenceHost;
    referenceHost.keys = {kSpace, kSpace};
    ASSERT_EQ(pc::RunProgram(*reference, referenceHost, nullptr, +[] { RunIntro(); }).exitCode, 0);
    ASSERT_EQ(referenceHost.waitScreens.size(), 2u);

    auto m = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*m);
    ScriptedHost host;
    host.keys = Join({{kSpace, kSpace}, Line("intro"), {kSpace, kSpace}, Line("c:\\intro\\intro.exe"),
                      {kSpace, kSpace}, Line("exit")});
    FILE* trace = tmpfile();
    ASSERT_NE(trace, nullptr);
    {
        pc::Tracer tracer(trace);
        ASSERT_EQ(pc::RunProgram(*m, host, &tracer, +[] { RunIntro(); }).exitCode, 0);
        EXPECT_EQ(pc::CommandPrompt(*m, host, +[] { RunIntro(); }, 0, &tracer), 0);
    }
    const auto runs = Runs(trace);
    fclose(trace);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_GT(runs[0].size(), 1000u);
    for (size_t run = 1; run < runs.size(); ++run) {
        ASSERT_EQ(runs[run].size(), runs[0].size()) << "run " << run;
        for (size_t i = 0; i < runs[0].size(); ++i) {
            ASSERT_EQ(runs[run][i], runs[0][i]) << "run " << run << ", line " << i;
        }
    }
    ASSERT_EQ(host.waitScreens.size(), 6u);
    for (size_t wait = 0; wait < 6; ++wait) {
        const ScriptedHost::Screen& want = referenceHost.waitScreens[wait % 2];
        const ScriptedHost::Screen& got = host.waitScreens[wait];
        EXPECT_EQ(got.mode, want.mode) << "wait " << wait;
        EXPECT_TRUE(got.video == want.video) << "wait " << wait;
        EXPECT_TRUE(got.dac == want.dac) << "wait " << wait;
        if (want.mode == pc::VideoMode::Text80) {
            EXPECT_TRUE(got.cells == want.cells) << "wait " << wait;
        }
    }
    // Back at the prompt after each run.
    EXPECT_EQ(Row(*m, static_cast<uint16_t>(m->text.cursorRow - 1)), kPrompt + "exit");
}

TEST(CommandLine, ExitGivesTheLastRunsCode) {
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;  // the first run's, then the prompt's
        uint8_t exitCode;
    };
    const Case cases[] = {
        {"a run that ended with 0", Join({{kSpace, kSpace}, Line("exit")}), 0},
        {"a run broken at its key wait", Join({{kSpace, kSpace}, Line("intro"), {kCtrlBreak}, Line("exit")}), 255},
        {"then a normal run", Join({{kCtrlBreak}, Line("intro"), {kSpace, kSpace}, Line("exit")}), 0},
        {"commands in between", Join({{kCtrlBreak}, Line("ver"), Line("dir"), Line("exit")}), 255},
        {"the host lets go at the prompt", Join({{kSpace, kCtrlBreak}, Typed("ex")}), 255},
        {"the host lets go in a run", Join({{kSpace, kSpace}, Line("intro"), {kSpace}}), 255},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<pc::Machine>();
        pc::BootToCommandLine(*m);
        ScriptedHost host;
        host.keys = c.keys;
        EXPECT_EQ(pc::RunFromPrompt(*m, host, +[] { RunIntro(); }, false), c.exitCode) << c.name;
    }
}

}  // namespace
