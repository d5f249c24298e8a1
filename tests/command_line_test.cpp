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

// Each word is laid out as the BIOS keyboard service returns it, with the scan code in the high
// byte and the character in the low byte: Enter is scan code 1Ch with character 0Dh. F1 and F3
// have no character, so their low byte is 0 and only the scan code tells them apart.
constexpr uint16_t kEnter = 0x1C0D, kBackspace = 0x0E08, kEsc = 0x011B, kF3 = 0x3D00, kCtrlC = 0x2E03;
// The low byte E0h marks the grey arrow of the enhanced keyboard, as against the 00h that the
// arrow on the numeric pad gives.
constexpr uint16_t kLeftGrey = 0x4BE0, kF1 = 0x3B00;
// AwaitKey turns this word into a call of PressCtrlBreak; it does not go to PushKey as a key.
constexpr uint16_t kCtrlBreak = 0xFFFF;  // this host's stand-in for the key combination
// It belongs between two keys of a script, where AwaitKey takes it as the joint of one burst and
// passes nothing on for it.
constexpr uint16_t kAhead = 0xFFFE;      // the next key comes at the same moment, typed ahead
constexpr uint16_t kSpace = pc::kKeySpace;

// A host on a simulated clock that hands out `keys` one at a time whenever
// the machine waits for one (at the prompt or in a key wait) and lets the
// session go when there are none left. It keeps the screen at each of the
// program's key waits.
class ScriptedHost final : public pc::Host {
public:
    // The vectors own copies of the machine's memory, so a screen stays as it was while the
    // program draws on.
    struct Screen {
        pc::VideoMode mode;
        std::vector<uint8_t> video, dac, cells;
        bool operator==(const Screen&) const = default;
    };
    std::vector<uint16_t> keys;
    std::vector<Screen> waitScreens;
    // ExpectScreen reads this to tell a session that EXIT ended from one that ended because the
    // script had no more keys.
    bool ranOut = false;  // a key was waited for when none were left

    uint64_t NowNs() override { return now_; }
    // The clock jumps straight to the deadline, so a timed wait costs no real time. A deadline
    // already past leaves it where it is, because simulated time must not run backwards. The
    // result is true on every call: this host ends a session from AwaitKey alone.
    bool RunUntil(pc::Machine&, uint64_t deadline) override {
        now_ = deadline > now_ ? deadline : now_;
        return true;
    }
    // One call delivers one key, or a whole burst joined by kAhead. For 'a', kAhead, 'b', kAhead,
    // 'c', kAhead, kCtrlBreak the loop pushes a, b and c and then presses Ctrl-Break, all before
    // the machine gets to run again, which is what lets a test see typed-ahead keys dropped.
    bool AwaitKey(pc::Machine& m) override {
        // Checked before the clock moves and before keys is indexed, so an empty script is a valid
        // one: it ends the session at the first wait.
        if (next_ == keys.size()) {
            ranOut = true;
            return false;
        }
        // The step is taken once a call, so a burst shares one moment. The expected times of DATE,
        // TIME and PROMPT rest on it: the clock reads 00.21 after the 5 keys of time and Enter,
        // and 00.71 after the 15 of prompt $d $t$g and Enter, 10 keys or 500 ms later. Changing
        // the pace changes those transcripts.
        now_ += 50 * pc::kNsPerMs;  // a person's pace
        for (;;) {
            const uint16_t word = keys[next_++];
            // The marker itself is stepped over and the key behind it is taken in the same pass
            // through the script.
            if (word == kAhead && next_ < keys.size()) continue;
            if (word == kCtrlBreak) {
                pc::PressCtrlBreak(m);
            } else {
                pc::PushKey(m, word);
            }
            // The end of the script is tested first, so keys[next_] is read only while it exists.
            // A kAhead in that place keeps the loop going without giving control back to the
            // machine.
            if (next_ == keys.size() || keys[next_] != kAhead) return true;
        }
    }
    // The copies are taken as the wait begins, before AwaitKey can hand over a key, so they show
    // the finished picture the program is waiting on.
    void KeyWaitBegins(pc::Machine& m, uint32_t) override {
        waitScreens.push_back(Screen{m.mode,
                                     {m.video, m.video + sizeof m.video},
                                     {m.dac.entries, m.dac.entries + sizeof m.dac.entries},
                                     {m.text.cells, m.text.cells + sizeof m.text.cells}});
    }

private:
    uint64_t now_ = 0;
    // Index of the next word to hand out. It only grows, so one host can serve a run and the
    // prompt after it from a single script.
    size_t next_ = 0;
};

// The words carry the character with a scan code of 0, so 'd' becomes 0064h.
std::vector<uint16_t> Typed(const std::string& text) {
    std::vector<uint16_t> words;
    // The step through uint8_t keeps a character above 7Fh from being sign-extended: where char is
    // signed, 80h would otherwise become FF80h and put a false scan code in the high byte.
    for (char c : text) words.push_back(static_cast<uint16_t>(static_cast<uint8_t>(c)));
    return words;
}

// Line("") is a lone Enter, which the scripts use to accept an empty line or a line that an
// editing key has just filled in.
std::vector<uint16_t> Line(const std::string& text) {
    std::vector<uint16_t> words = Typed(text);
    words.push_back(kEnter);
    return words;
}

// The parts keep their order. A single key is written as a braced list, such as {kEsc}, beside the
// results of Typed and Line.
std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

using testing_support::Row;

// The rows of the 80-column screen a transcript of lines leaves, its last
// line on the cursor's row: the screen shows its last `rows` lines.
std::vector<std::string> ScreenOf(const std::string& transcript, size_t rows = 25) {
    // A transcript has one piece more than it has newlines, and the last piece is the cursor's
    // row. One that ends with a prompt puts the cursor after the prompt; one that ends with a
    // newline, as after EXIT, yields an empty last piece and a cursor in column 0.
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = transcript.find('\n', start);
        // On the last piece end is npos, so the length is larger than what is left and substr cuts
        // it to the rest of the text.
        lines.push_back(transcript.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // Lines are dropped from the front, as scrolling does: a transcript of 30 lines on 25 rows
    // keeps its last 25. Long typed lines are not wrapped here, so a transcript has to contain the
    // newline where the screen wraps.
    if (lines.size() > rows) lines.erase(lines.begin(), lines.end() - static_cast<ptrdiff_t>(rows));
    return lines;
}

// Its nine characters leave 71 of the 80 columns for typing on the first row, the number the
// long-line cases split at. In mode 13h it covers 72 pixels.
const std::string kPrompt = "C:\\INTRO>";
const std::string kListing =
    "\n"
    " Volume in drive C has no label\n"
    " Volume Serial Number is 1B4E-0F27\n"
    " Directory of C:\\INTRO\n"
    "\n";

// DIR's entries, as the start-up screen shows them.
std::string Entries() {
    // The entries are read off the start-up screen and not written out again, so the DIR cases
    // check that the command repeats what that screen already shows.
    auto m = std::make_unique<pc::Machine>();
    pc::BootToCommandLine(*m);
    std::string entries;
    for (uint16_t r = 0; r < 25; ++r) {
        const std::string row = Row(*m, r);
        // Entry rows are known by their date, and both rows of totals by the word bytes. The
        // volume and directory lines have neither and are left to kListing and Header.
        if (row.find("12-22-93") != std::string::npos || row.find(" bytes") != std::string::npos) {
            entries += row + "\n";
        }
    }
    return entries;
}

// The text as it looks in a transcript: each CR is dropped and the LF that follows it stays as the
// line end. The file ends with a line end, so the cases add one more newline for the blank line
// before the prompt.
std::string Readme() {
    std::string text(reinterpret_cast<const char*>(pc::kReadmeTxt), pc::kReadmeTxtBytes);
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') lines.push_back(text[i]);
    }
    return lines;
}

// The program is passed without arguments, so it has to find its machine here. ExpectScreen sets
// the pointer before it starts the prompt, and it is good while that machine exists. Tests that
// pass SaysRan without setting it must not type a command that starts the program.
pc::Machine* ranOn;  // the machine the stand-in program writes to
void SaysRan() {
    static const uint8_t kRan[] = {'R', 'A', 'N', '\r', '\n'};
    // The line ends with CR LF, so the cursor is in column 0 when the prompt takes over; the
    // transcripts then show one blank line between RAN and the next prompt.
    pc::ConsoleWrite(*ranOn, kRan, sizeof kRan);
}

// The prompt after a run that ended with 7, given `keys`: the screen must
// be `transcript`'s, the cursor after its last line, and the session must
// end at EXIT (`exited`) or when the keys run out, with `exitCode`. A
// screen of fewer `rows` than 25 stands in for a listing longer than the
// screen.
void ExpectScreen(const char* name, const std::vector<uint16_t>& keys, const std::string& transcript, bool exited,
                  uint8_t exitCode, uint8_t screenRows = 25) {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    // Set before the prompt starts, so the whole session scrolls and pauses by this height;
    // ScreenOf gets the same number below.
    m->text.rows = screenRows;
    ranOn = m.get();
    ScriptedHost host;
    host.keys = keys;
    // The 7 is the code of the run before the prompt. It differs from the 0 that a run of SaysRan
    // leaves, so the result shows whether a program ran: ver leaves 7, intro leaves 0.
    EXPECT_EQ(pc::CommandPrompt(*m, host, SaysRan, 7), exitCode) << name;
    const std::vector<std::string> expected = ScreenOf(transcript, screenRows);
    std::vector<std::string> rows;
    for (uint16_t r = 0; r < screenRows; ++r) rows.push_back(Row(*m, r));
    // ScreenOf returns at least one line, even for an empty transcript, so this does not go below
    // zero.
    const size_t cursorRow = expected.size() - 1;
    EXPECT_EQ(m->text.cursorRow, cursorRow) << name;
    EXPECT_EQ(m->text.cursorColumn, expected.back().size() % 80) << name;
    // All rows are compared, also those below the transcript, which must be empty: that catches
    // text left over from a line that was taken back or cleared. Expected rows carry no trailing
    // blanks, which is why a line of three blanks is expected as the bare prompt.
    for (size_t r = 0; r < screenRows; ++r) {
        EXPECT_EQ(rows[r], r < expected.size() ? expected[r] : "") << name << ", row " << r;
    }
    // EXIT has to end the session without a further wait for a key, while any other script ends
    // when the host finds no key to give.
    EXPECT_EQ(host.ranOut, !exited) << name;
}

// Each case starts on a fresh machine, so the last command kept for F3, the screen and the exit
// code come from that case's own keys.
TEST(CommandLine, EachLineLeavesDosOutputOnTheScreen) {
    // 127 characters fill a line to its limit. Behind the prompt they show as 71 on the first row
    // and 56 on the next, and a 128th leaves the same screen. The backspace case types 72, one
    // past the wrap, and takes back two, so 70 are left on the first row.
    const std::string x127(127, 'x');
    // It starts at the prompt and not with the empty line above it, so the mixed-case entry can
    // cut off the prompt and the three letters of dir, put its own spelling there and reuse the
    // rest.
    const std::string dir = kPrompt + "dir\n" + kListing + Entries() + "\n" + kPrompt;
    struct Case {
        const char* name;
        std::vector<uint16_t> keys;
        // The CLS cases are the exception: their transcript has no leading newline, since the
        // prompt comes back on the top row itself.
        std::string transcript;  // from the top row, the prompt on the second
        // True only for scripts that type EXIT; otherwise the host must run out of keys.
        bool exited = false;
        uint8_t exitCode = 7;  // the code of the run before the prompt, until one runs
    };
    // The editing cases are checked by what the finished line does as well as by its look. F3
    // after "ty" adds the rest of "type x" from the fifth-last command text, and the result is
    // then run; two presses of F1 copy "ve", which is no command. Ctrl-C leaves the kept command
    // alone: after "x^C", F3 still brings back ver.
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
        {"c:\\intro\\intro", Line(" c:\\intro\\intro "), "\n" + kPrompt + " c:\\intro\\intro\nRAN\n\n" + kPrompt, false,
         0},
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
    for (const Case& c : cases) ExpectScreen(c.name, c.keys, c.transcript, c.exited, c.exitCode);
}

// DIR's volume lines and header for `path`.
std::string Header(const std::string& path) {
    // The text opens with a newline for the blank row under the command and closes with the blank
    // row above the entries, five rows in all. With the path C:\INTRO it equals kListing.
    return "\n Volume in drive C has no label\n Volume Serial Number is 1B4E-0F27\n Directory of " + path + "\n\n";
}

// The same figure closes every listing with totals, whatever was listed.
const std::string kTotals = "                      31,006,720 bytes free\n";
// The order is that of the listing, and DIR /W and DIR /B are expected to follow it too. The sizes
// and dates must agree with the other constants and, for the two text files, with what TYPE
// prints.
const std::string kRootEntries =
    "COMMAND  COM        54,619 09-30-93   6:20a\n"
    "HIMEM    SYS        29,136 09-30-93   6:20a\n"
    "ANSI     SYS         9,065 09-30-93   6:20a\n"
    "CONFIG   SYS            63 12-22-93  10:28p\n"
    "AUTOEXEC BAT            43 12-22-93  10:28p\n"
    "INTRO        <DIR>         12-22-93  10:32p\n";
// The directory counts as one of the six but adds no bytes: 54,619 + 29,136 + 9,065 + 63 + 43 =
// 92,926. In the same way C:\INTRO gives 4 file(s) with its . and .. entries, and 78,752 + 1,164 =
// 79,916 bytes.
const std::string kRootTotal = "        6 file(s)         92,926 bytes\n";
// Put together at start-up from the strings above. Objects in one source file are initialised from
// top to bottom, so this line has to stay below the ones it uses.
const std::string kRootListing = Header("C:\\") + kRootEntries + kRootTotal + kTotals;
const std::string kRoot = "C:\\>";
// The order matters as well as the text. A variable that is set again moves to the end of the
// list, so one case expects PROMPT after PATH.
const std::string kSet = "COMSPEC=C:\\COMMAND.COM\nPROMPT=$p$g\nPATH=C:\\;C:\\INTRO\n";

// Every case gets a fresh machine from ExpectScreen, so a changed directory, path, prompt, date or
// environment does not reach the next one.
TEST(CommandLine, BuiltInCommandsAnswerAsDosDoes) {
    const std::string P = kPrompt;
    // No newline at the end: the answer is echoed right behind the question mark. The newline in
    // front gives the blank row between the command and the message.
    const std::string notReadyA = "\nNot ready reading drive A\nAbort, Retry, Fail?";
    const std::string invalidDrive = "Invalid drive specification\n";
    const std::string exe = "INTRO    EXE        78,752 12-22-93  10:32p\n";
    const std::string readme = "README   TXT         1,164 12-22-93  10:32p\n";
    // "set a=" is six characters, so with 121 more the typed line is at the limit of 127, and 65
    // of them fit on the prompt's row. Stored, such a variable takes 123 characters with its name
    // and equals sign. One fits beside the three standard variables; a second does not until "set
    // a=" has removed the first.
    const std::string x121(121, 'x');
    struct Case {
        const char* name;
        // Commands and the DATE and TIME questions are answered with Line, since they take Enter.
        // The drive question and PAUSE take a single key, so their answers are Typed: in "xa" the
        // x is ignored without an echo and the a ends the question.
        std::vector<uint16_t> keys;
        std::string transcript;  // from the top row, the prompt on the second
        // 0 in the cases where the program runs, and 7 where it does not, so a "RAN" on the screen
        // is backed by the code the prompt returns.
        uint8_t exitCode = 7;
    };
    // A failed drive question does not end the session. After F the prompt itself says that the
    // current drive is no longer valid, DIR there asks the question again, and c: brings the old
    // directory back. The times after a TIME command are those of the 5 keys typed since, about a
    // quarter of a second: .22 after 9:05, .78 after 3:45:10.50.
    const Case cases[] = {
        // CD and CHDIR: the directory, its parent, the root, a name.
        {"cd alone", Line("cd"), "\n" + P + "cd\nC:\\INTRO\n\n" + P},
        {"cd ..", Line("cd .."), "\n" + P + "cd ..\n\n" + kRoot},
        {"cd.. and cd\\ need no blank", Join({Line("cd.."), Line("cd\\intro"), Line("cd\\")}),
         "\n" + P + "cd..\n\n" + kRoot + "cd\\intro\n\n" + P + "cd\\\n\n" + kRoot},
        {"chdir, then a name in the root", Join({Line("CHDIR \\"), Line("Cd Intro"), Line("chdir")}),
         "\n" + P + "CHDIR \\\n\n" + kRoot + "Cd Intro\n\n" + P + "chdir\nC:\\INTRO\n\n" + P},
        {"cd .. in the root", Join({Line("cd \\"), Line("cd .."), Line("cd")}),
         "\n" + P + "cd \\\n\n" + kRoot + "cd ..\nInvalid directory\n\n" + kRoot + "cd\nC:\\\n\n" + kRoot},
        {"cd to a file or nothing", Join({Line("cd readme.txt"), Line("cd nothere"), Line("cd \\intro\\..\\..")}),
         "\n" + P + "cd readme.txt\nInvalid directory\n\n" + P + "cd nothere\nInvalid directory\n\n" + P +
             "cd \\intro\\..\\..\nInvalid directory\n\n" + P},
        {"cd with drives", Join({Line("cd c:"), Line("cd c:\\"), Line("cd d:\\")}),
         "\n" + P + "cd c:\nC:\\INTRO\n\n" + P + "cd c:\\\n\n" + kRoot + "cd d:\\\n" + invalidDrive + "\n" + kRoot},
        {"cd . and a path through ..", Join({Line("cd ."), Line("cd ..\\intro\\.")}),
         "\n" + P + "cd .\n\n" + P + "cd ..\\intro\\.\n\n" + P},

        // Drives: C stays, A and B are empty floppy drives, no others.
        {"c:", Line("c:"), "\n" + P + "c:\n\n" + P},
        {"a: aborted; other keys are not answers", Join({Line("a:"), Typed("xa")}),
         "\n" + P + "a:\n" + notReadyA + "a\n\n" + P},
        {"a: retried, then failed", Join({Line("A:"), Typed("rF"), Line(""), Line("dir"), Typed("a"), Line("c:")}),
         "\n" + P + "A:\n" + notReadyA + "r\n" + notReadyA +
             "F\n\nCurrent drive is no longer valid>\nCurrent drive is no longer valid>dir\n" + notReadyA +
             "a\n\nCurrent drive is no longer valid>c:\n\n" + P},
        {"b: and ctrl-c at the question", Join({Line("b:"), {kCtrlC}}),
         "\n" + P + "b:\n\nNot ready reading drive B\nAbort, Retry, Fail?^C\n\n" + P},
        {"no drive D", Join({Line("d:"), Line("dir z:")}),
         "\n" + P + "d:\n" + invalidDrive + "\n" + P + "dir z:\n" + invalidDrive + "\n" + P},
        {"dir a:, failed", Join({Line("dir a:"), Typed("f")}), "\n" + P + "dir a:\n" + notReadyA + "f\n\n" + P},

        // DIR's switches, wildcards and paths.
        {"dir /w", Line("dir /w"),
         "\n" + P + "dir /w\n" + Header("C:\\INTRO") +
             "[.]             [..]            INTRO.EXE       README.TXT\n"
             "        4 file(s)         79,916 bytes\n" +
             kTotals + "\n" + P},
        {"dir/w in the root, five to a row", Join({Line("cd \\"), Line("DIR/W")}),
         "\n" + P + "cd \\\n\n" + kRoot + "DIR/W\n" + Header("C:\\") +
             "COMMAND.COM     HIMEM.SYS       ANSI.SYS        CONFIG.SYS      AUTOEXEC.BAT\n"
             "[INTRO]\n" +
             kRootTotal + kTotals + "\n" + kRoot},
        {"dir /b has no . or ..", Line("dir /b"), "\n" + P + "dir /b\nINTRO.EXE\nREADME.TXT\n\n" + P},
        {"dir /b /l", Line("dir \\ /b/l"),
         "\n" + P + "dir \\ /b/l\ncommand.com\nhimem.sys\nansi.sys\nconfig.sys\nautoexec.bat\nintro\n\n" + P},
        {"dir /p of a listing that fits takes no key", Join({Line("dir /p"), Line("ver")}),
         "\n" + P + "dir /p\n" + Header("C:\\INTRO") + Entries() + "\n" + P + "ver\n\nMS-DOS Version 6.20\n\n" + P},
        {"dir *.exe", Line("dir *.exe"),
         "\n" + P + "dir *.exe\n" + Header("C:\\INTRO") + exe + "        1 file(s)         78,752 bytes\n" + kTotals +
             "\n" + P},
        {"a name alone is NAME.*", Line("dir intro"),
         "\n" + P + "dir intro\n" + Header("C:\\INTRO") + exe + "        1 file(s)         78,752 bytes\n" + kTotals +
             "\n" + P},
        {"an extension alone is *.EXT", Line("dir .TXT"),
         "\n" + P + "dir .TXT\n" + Header("C:\\INTRO") + readme + "        1 file(s)          1,164 bytes\n" + kTotals +
             "\n" + P},
        {"? matches one character or none", Line("dir ?????.*"),
         "\n" + P + "dir ?????.*\n" + Header("C:\\INTRO") + ".            <DIR>         12-22-93  10:32p\n" +
             "..           <DIR>         12-22-93  10:32p\n" + exe + "        3 file(s)         78,752 bytes\n" +
             kTotals + "\n" + P},
        {"dir re*.t?t", Line("dir re*.t?t"),
         "\n" + P + "dir re*.t?t\n" + Header("C:\\INTRO") + readme + "        1 file(s)          1,164 bytes\n" +
             kTotals + "\n" + P},
        {"dir of the root from here", Line("dir \\"), "\n" + P + "dir \\\n" + kRootListing + "\n" + P},
        {"dir .. lists the root", Line("dir .."), "\n" + P + "dir ..\n" + kRootListing + "\n" + P},
        {"dir of a directory by its name, from the root", Join({Line("cd \\"), Line("dir intro")}),
         "\n" + P + "cd \\\n\n" + kRoot + "dir intro\n" + Header("C:\\INTRO") + Entries() + "\n" + kRoot},
        {"dir of a path to a file", Join({Line("cd \\"), Line("dir c:intro\\readme.txt")}),
         "\n" + P + "cd \\\n\n" + kRoot + "dir c:intro\\readme.txt\n" + Header("C:\\INTRO") + readme +
             "        1 file(s)          1,164 bytes\n" + kTotals + "\n" + kRoot},
        {"dir in a directory that is not there", Line("dir nothere\\*.*"),
         "\n" + P + "dir nothere\\*.*\n" + Header("C:\\INTRO\\NOTHERE") + "File not found\n\n" + P},
        {"dir /b of nothing", Line("dir /b *.bat"), "\n" + P + "dir /b *.bat\nFile not found\n\n" + P},
        {"a switch dir lacks", Line("dir /s"), "\n" + P + "dir /s\nInvalid switch - /s\n\n" + P},
        {"two paths", Line("dir a b"), "\n" + P + "dir a b\nToo many parameters - b\n\n" + P},

        // VOL.
        {"vol", Line("vol"),
         "\n" + P + "vol\n\n Volume in drive C has no label\n Volume Serial Number is 1B4E-0F27\n\n" + P},
        {"vol c: and vol d:", Join({Line("vol c:"), Line("vol d:")}),
         "\n" + P + "vol c:\n\n Volume in drive C has no label\n Volume Serial Number is 1B4E-0F27\n\n" + P +
             "vol d:\n" + invalidDrive + "\n" + P},

        // ECHO.
        {"echo alone", Line("echo"), "\n" + P + "echo\nECHO is on\n\n" + P},
        {"echo text keeps its blanks", Line("echo Hello,  world"),
         "\n" + P + "echo Hello,  world\nHello,  world\n\n" + P},
        {"echo. is an empty line", Join({Line("echo."), Line("ECHO.done")}),
         "\n" + P + "echo.\n\n\n" + P + "ECHO.done\ndone\n\n" + P},
        {"echo off: no prompt until echo on",
         Join({Line("echo off"), Line("ver"), Line(""), Line("echo"), Line(" Echo ON ")}),
         "\n" + P + "echo off\nver\n\nMS-DOS Version 6.20\n\necho\nECHO is off\n Echo ON\n\n" + P},

        // SET and PATH.
        {"set lists the environment", Line("set"), "\n" + P + "set\n" + kSet + "\n" + P},
        {"set a variable, then remove it",
         Join({Line("set Greeting=hi there"), Line("set"), Line("set greeting="), Line("set")}),
         "\n" + P + "set Greeting=hi there\n\n" + P + "set\n" + kSet + "GREETING=hi there\n\n" + P +
             "set greeting=\n\n" + P + "set\n" + kSet + "\n" + P},
        {"set again puts it last", Join({Line("set prompt=$p$g"), Line("set")}),
         "\n" + P + "set prompt=$p$g\n\n" + P + "set\nCOMSPEC=C:\\COMMAND.COM\nPATH=C:\\;C:\\INTRO\nPROMPT=$p$g\n\n" +
             P},
        {"set without =", Join({Line("set foo"), Line("set =x")}),
         "\n" + P + "set foo\nSyntax error\n\n" + P + "set =x\nSyntax error\n\n" + P},
        {"out of environment space",
         Join({Line("set a=" + x121), Line("set b=" + x121), Line("set a="), Line("set b=" + x121), Line("set")}),
         "\n" + P + "set a=" + x121.substr(0, 65) + "\n" + x121.substr(65) + "\n\n" + P +
             "set b=" + x121.substr(0, 65) + "\n" + x121.substr(65) + "\nOut of environment space\n\n" + P +
             "set a=\n\n" + P + "set b=" + x121.substr(0, 65) + "\n" + x121.substr(65) + "\n\n" + P + "set\n" + kSet +
             "B=" + x121.substr(0, 78) + "\n" + x121.substr(78) + "\n\n" + P},
        {"path", Line("path"), "\n" + P + "path\nPATH=C:\\;C:\\INTRO\n\n" + P},
        {"path sets it in upper case; ; clears it",
         Join({Line("path c:\\intro;c:\\"), Line("path"), Line("path ;"), Line("path")}),
         "\n" + P + "path c:\\intro;c:\\\n\n" + P + "path\nPATH=C:\\INTRO;C:\\\n\n" + P + "path ;\n\n" + P +
             "path\nNo Path\n\n" + P},
        {"set path keeps the case", Join({Line("set path=c:\\intro"), Line("path")}),
         "\n" + P + "set path=c:\\intro\n\n" + P + "path\nPATH=c:\\intro\n\n" + P},

        // Programs: where they are looked for.
        {"intro on the path, from the root", Join({Line("cd \\"), Line("intro")}),
         "\n" + P + "cd \\\n\n" + kRoot + "intro\nRAN\n\n" + kRoot, 0},
        {"no path, no intro in the root", Join({Line("path ;"), Line("cd \\"), Line("intro"), Line("intro\\intro")}),
         "\n" + P + "path ;\n\n" + P + "cd \\\n\n" + kRoot + "intro\nBad command or file name\n\n" + kRoot +
             "intro\\intro\nRAN\n\n" + kRoot,
         0},
        {"intro by its path, from the root",
         Join({Line("cd \\"), Line("intro\\intro"), Line("\\INTRO\\INTRO.EXE"), Line("c:intro\\intro")}),
         "\n" + P + "cd \\\n\n" + kRoot + "intro\\intro\nRAN\n\n" + kRoot + "\\INTRO\\INTRO.EXE\nRAN\n\n" + kRoot +
             "c:intro\\intro\nRAN\n\n" + kRoot,
         0},
        {"a path of other directories", Join({Line("path c:\\;d:\\dos;a:\\"), Line("cd \\"), Line("intro")}),
         "\n" + P + "path c:\\;d:\\dos;a:\\\n\n" + P + "cd \\\n\n" + kRoot + "intro\nBad command or file name\n\n" +
             kRoot},
        {"with a path, no search", Join({Line("path c:\\intro"), Line("cd \\"), Line(".\\intro")}),
         "\n" + P + "path c:\\intro\n\n" + P + "cd \\\n\n" + kRoot + ".\\intro\nBad command or file name\n\n" + kRoot},
        {"..\\intro\\intro.exe", Line("..\\intro\\intro.exe"), "\n" + P + "..\\intro\\intro.exe\nRAN\n\n" + P, 0},
        {"other files are not programs here",
         Join({Line("readme.txt"), Line("intro.com"), Line("cd \\"), Line("command")}),
         "\n" + P + "readme.txt\nBad command or file name\n\n" + P + "intro.com\nBad command or file name\n\n" + P +
             "cd \\\n\n" + kRoot + "command\nBad command or file name\n\n" + kRoot},
        {"external commands", Join({Line("mem"), Line("mode con lines=50")}),
         "\n" + P + "mem\nBad command or file name\n\n" + P + "mode con lines=50\nBad command or file name\n\n" + P},
        {"type in the root", Join({Line("cd \\"), Line("type readme.txt")}),
         "\n" + P + "cd \\\n\n" + kRoot + "type readme.txt\nFile not found\n\n" + kRoot},
        {"type config.sys", Line("type ..\\config.sys"),
         "\n" + P + "type ..\\config.sys\nDEVICE=C:\\HIMEM.SYS\nDEVICE=C:\\ANSI.SYS\nFILES=20\nBUFFERS=20\n\n" + P},
        {"type a:", Join({Line("type a:x"), Typed("a")}), "\n" + P + "type a:x\n" + notReadyA + "a\n\n" + P},
        {"type of a wildcard", Line("type *.txt"), "\n" + P + "type *.txt\nFile not found\n\n" + P},

        // PROMPT and its codes.
        {"prompt $n$g", Line("prompt $n$g"), "\n" + P + "prompt $n$g\n\nC>"},
        {"prompt alone is DOS's own", Join({Line("prompt"), Line("set")}),
         "\n" + P + "prompt\n\nC>set\nCOMSPEC=C:\\COMMAND.COM\nPATH=C:\\;C:\\INTRO\n\nC>"},
        {"prompt's characters", Line("prompt $q$$$l$b$g$v"),
         "\n" + P + "prompt $q$$$l$b$g$v\n\n=$<|>MS-DOS Version 6.20"},
        {"$_ is a new line, $h takes back", Line("prompt $p$_ab$hc>"),
         "\n" + P + "prompt $p$_ab$hc>\n\nC:\\INTRO\nac>"},
        {"unknown codes are nothing", Line("prompt [$x]$"), "\n" + P + "prompt [$x]$\n\n[]"},
        {"$t and $d", Line("prompt $d $t$g"), "\n" + P + "prompt $d $t$g\n\nWed 12-22-1993 22:34:00.71>"},
        {"$e through the ANSI driver", Line("prompt $e[1m$p$g"), "\n" + P + "prompt $e[1m$p$g\n\n" + P},

        // REM and PAUSE.
        {"rem", Line("rem dir /w"), "\n" + P + "rem dir /w\n\n" + P},
        {"pause", Join({Line("pause"), Typed("q")}), "\n" + P + "pause\nPress any key to continue . . .\n\n" + P},
        {"pause, ctrl-c", Join({Line("pause"), {kCtrlC}}),
         "\n" + P + "pause\nPress any key to continue . . .^C\n\n" + P},

        // DATE and TIME on the emulated clock: Enter keeps it.
        {"date", Join({Line("date"), Line("")}),
         "\n" + P + "date\nCurrent date is Wed 12-22-1993\nEnter new date (mm-dd-yy):\n\n" + P},
        {"date set on the line", Join({Line("date 01-04-27"), Line("date"), Line("")}),
         "\n" + P + "date 01-04-27\n\n" + P + "date\nCurrent date is Mon 01-04-2027\nEnter new date (mm-dd-yy):\n\n" +
             P},
        {"date asked again until valid",
         Join({Line("date 2-30-27"), Line("13/1/93"), Line("2.29.2028"), Line("date"), Line("")}),
         "\n" + P + "date 2-30-27\nInvalid date\nEnter new date (mm-dd-yy): 13/1/93\nInvalid date\n" +
             "Enter new date (mm-dd-yy): 2.29.2028\n\n" + P +
             "date\nCurrent date is Tue 02-29-2028\nEnter new date (mm-dd-yy):\n\n" + P},
        {"years 80 to 99 and 00 to 79",
         Join({Line("date 1-1-80"), Line("date"), Line(""), Line("date 12-31-79"), Line("date"), Line("")}),
         "\n" + P + "date 1-1-80\n\n" + P + "date\nCurrent date is Tue 01-01-1980\nEnter new date (mm-dd-yy):\n\n" + P +
             "date 12-31-79\n\n" + P + "date\nCurrent date is Sun 12-31-2079\nEnter new date (mm-dd-yy):\n\n" + P},
        {"ctrl-c at the question keeps the date", Join({Line("date"), Typed("1-1"), {kCtrlC}, Line("date"), Line("")}),
         "\n" + P + "date\nCurrent date is Wed 12-22-1993\nEnter new date (mm-dd-yy): 1-1^C\n\n" + P +
             "date\nCurrent date is Wed 12-22-1993\nEnter new date (mm-dd-yy):\n\n" + P},
        {"time", Join({Line("time"), Line("")}),
         "\n" + P + "time\nCurrent time is 10:34:00.21p\nEnter new time:\n\n" + P},
        {"time set, 12-hour and 24-hour",
         Join({Line("time 9:05"), Line("time"), Line(""), Line("time 12:00a"), Line("time"), Line("")}),
         "\n" + P + "time 9:05\n\n" + P + "time\nCurrent time is  9:05:00.22a\nEnter new time:\n\n" + P +
             "time 12:00a\n\n" + P + "time\nCurrent time is 12:00:00.27a\nEnter new time:\n\n" + P},
        {"time asked again until valid",
         Join({Line("time"), Line("25:00"), Line("3:45:10.50p"), Line("time"), Line("")}),
         "\n" + P +
             "time\nCurrent time is 10:34:00.21p\nEnter new time: 25:00\nInvalid time\nEnter new time: "
             "3:45:10.50p\n\n" +
             P + "time\nCurrent time is  3:45:10.78p\nEnter new time:\n\n" + P},
    };
    // No case here types EXIT, so each script must end by running out of keys.
    for (const Case& c : cases) ExpectScreen(c.name, c.keys, c.transcript, false, c.exitCode);
}

TEST(CommandLine, DirPausesWhenTheScreenIsFull) {
    // On a 12-row screen the root's listing of 13 lines fills it after its
    // sixth entry: the message takes the last row until a key, then the
    // listing goes on. Ctrl-C there ends it.
    const std::string pause = "Press any key to continue . . .\n\n(continuing C:\\)\n";
    // Five header rows and six entries make 11, which leaves the twelfth row for the message. With
    // the two rows of totals the listing has 13 and cannot fit.
    const std::string upToPause = Header("C:\\") + kRootEntries;
    // The blank that answers the pause is not echoed. The listing resumes under a line naming the
    // directory, and ScreenOf keeps the last 12 rows of it all.
    ExpectScreen(
        "a key goes on", Join({Line("cd \\"), Line("dir /p"), Typed(" ")}),
        "\n" + kPrompt + "cd \\\n\n" + kRoot + "dir /p\n" + upToPause + pause + kRootTotal + kTotals + "\n" + kRoot,
        false, 7, 12);
    // The ^C is printed on the message's own row, the totals are left out, and the prompt that
    // follows is the root's, where the CD has gone.
    ExpectScreen(
        "ctrl-c ends it", Join({Line("cd \\"), Line("dir /p"), {kCtrlC}}),
        "\n" + kPrompt + "cd \\\n\n" + kRoot + "dir /p\n" + upToPause + "Press any key to continue . . .^C\n\n" + kRoot,
        false, 7, 12);
    // Without /P the same listing does not stop.
    ExpectScreen("no /p", Join({Line("cd \\"), Line("dir")}),
                 "\n" + kPrompt + "cd \\\n\n" + kRoot + "dir\n" + kRootListing + "\n" + kRoot, false, 7, 12);
}

TEST(CommandLine, ClsClearsTheFrameInModeThirteen) {
    // After Ctrl-Break at the picture the prompt is the teletype's in mode
    // 13h: CLS leaves no pixel of the picture, the frame filled with the
    // attribute's colour (7, which the picture's palette may make black),
    // and the prompt drawn on the top row in colour 7 over colour 0.
    struct Case {
        const char* name;
        // May be empty, in which case the console keeps the attribute it has after power-on and
        // the mode change.
        const char* colours;  // sent to the console first
        // The whole attribute byte becomes the pixel value. For 1;37;44 the foreground is 7 with
        // the bright bit, 0Fh, and the background blue, 1, in the high half: 1Fh.
        uint8_t fill;
    };
    const Case cases[] = {
        {"light grey on black", "", 0x07},
        {"bright white on blue", "\x1B[1;37;44m", 0x1F},
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        pc::SetMode(*m, pc::VideoMode::Graphics320);
        // The values run from 80h to E0h, clear of both fills, both text colours and 0, so a pixel
        // that CLS missed cannot pass for a cleared one. A period of 97 does not divide the row
        // length of 320, so the pattern shifts from row to row.
        for (uint32_t i = 0; i < pc::kFramePixels; ++i) m->video[i] = static_cast<uint8_t>(0x80 + i % 97);
        // The length is taken with strlen, so the empty string writes nothing. The colours go out
        // after the mode is set and before the prompt starts, so CLS finds them in force.
        pc::ConsoleWrite(*m, reinterpret_cast<const uint8_t*>(c.colours), static_cast<uint16_t>(strlen(c.colours)));
        ScriptedHost host;
        // After CLS the script is empty, so the session stops at the new prompt with nothing typed
        // after it.
        host.keys = Line("cls");
        pc::CommandPrompt(*m, host, SaysRan, 255);
        EXPECT_EQ(Row(*m, 0), kPrompt) << c.name;
        // The prompt's characters take the low half of the attribute: 0Fh where the fill is 1Fh.
        const uint8_t text = c.fill & 0x0F;
        for (uint32_t y = 0; y < 200; ++y) {
            for (uint32_t x = 0; x < 320; ++x) {
                const uint8_t pixel = m->video[y * 320 + x];
                // The prompt covers nine characters of 8 by 8 pixels, the rectangle of 72 by 8 in
                // the top left corner.
                const bool inPrompt = y < 8 && x < 8 * kPrompt.size();
                if (inPrompt) {
                    // Within the prompt a pixel is either part of a letter or background 0. On
                    // blue, a pixel of 1Fh here fails, which shows that the letters are drawn with
                    // their own background and not over the fill. ASSERT stops at the first wrong
                    // pixel, where EXPECT could report 64,000.
                    ASSERT_TRUE(pixel == text || pixel == 0) << c.name << " at " << x << "," << y;
                } else {
                    ASSERT_EQ(pixel, c.fill) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST(CommandLine, TheStartUpFilesAgreeWithTheShell) {
    // AUTOEXEC.BAT as TYPE shows it sets the PROMPT and PATH that SET
    // lists, and DIR gives it and CONFIG.SYS the sizes TYPE shows.
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    ScriptedHost host;
    // CLS comes first so that the prompt with the TYPE command is on row 0 and the file's text
    // starts on row 1.
    host.keys = Join({Line("cls"), Line("type ..\\autoexec.bat")});
    pc::CommandPrompt(*m, host, SaysRan, 0);
    std::string autoexec;
    // The last two rows are left out: the new prompt on the cursor's row and the blank row above
    // it. With three lines of text the cursor is on row 5, and the loop takes rows 1, 2 and 3.
    for (uint16_t r = 1; r + 1 < m->text.cursorRow; ++r) autoexec += Row(*m, r) + "\n";
    EXPECT_EQ(autoexec, "@ECHO OFF\nPROMPT $p$g\nPATH C:\\;C:\\INTRO\n");
    // SET joins name and value with an equals sign where the batch file's PATH line has a blank,
    // so the two are compared through kSet and not as one string.
    EXPECT_NE(kSet.find("PROMPT=$p$g\n"), std::string::npos);
    EXPECT_NE(kSet.find("PATH=C:\\;C:\\INTRO\n"), std::string::npos);
    // CR LF line ends: a byte more a line than the screen shows.
    auto sized = [](const char* name, size_t bytes) {
        // Builds the start of a DIR row: the name padded to 12 characters, then the size
        // right-aligned in 14. The trailing blank makes the match end with the number. It puts in
        // no thousands separators, so it suits sizes below 1,000.
        const std::string digits = std::to_string(bytes);
        return std::string(name) + std::string(14 - digits.size(), ' ') + digits + " ";
    };
    // Three lines, so three CRs: 40 characters with their newlines make the 43 bytes of the
    // listing.
    EXPECT_NE(kRootListing.find(sized("AUTOEXEC BAT", autoexec.size() + 3)), std::string::npos);
    const std::string config = "DEVICE=C:\\HIMEM.SYS\nDEVICE=C:\\ANSI.SYS\nFILES=20\nBUFFERS=20\n";
    // Four lines: 59 characters with their newlines, plus 4 CRs, are the 63 bytes of the listing.
    EXPECT_NE(kRootListing.find(sized("CONFIG   SYS", config.size() + 4)), std::string::npos);
}

// The editor is driven directly, without a prompt, so the echo starts in the first cell of the
// screen and the cells can be checked by fixed index.
TEST(CommandLine, TheEchoTakesTheConsolesColours) {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    static const uint8_t kBlueOnWhite[] = "\x1B[1;34;47m";
    // The array includes the string's closing zero, which must not reach the console; hence the
    // length less one.
    pc::ConsoleWrite(*m, kBlueOnWhite, sizeof kBlueOnWhite - 1);
    // The braces zero the structure, which gives an empty line to begin with.
    pc::CommandLine line{};
    for (uint16_t word : Typed("ab")) pc::EditLine(*m, line, word);
    // Text memory holds pairs of character and attribute, so the even bytes are characters and the
    // odd ones colours.
    EXPECT_EQ(m->text.cells[0], 'a');
    // Blue is 1 and the bright bit makes it 9, on a white background of 7: 79h.
    EXPECT_EQ(m->text.cells[1], 0x79);
    EXPECT_EQ(m->text.cells[3], 0x79);
    pc::EditLine(*m, line, kBackspace);
    // Taking a character back writes a blank over it but keeps the console's colours, so no cell
    // of another colour is left where the letter was.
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
    // Counts the pixels that are not 0 in one character cell: 0 means the cell is empty, and more
    // than 0 that a letter is drawn there. The cell's corner is at row * 8 lines of 320 bytes plus
    // column * 8.
    auto lit = [&](uint8_t column, uint8_t row) {
        int pixels = 0;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) pixels += m->video[(row * 8 + y) * 320 + column * 8 + x] != 0;
        }
        return pixels;
    };
    // Forty letters fill the top row, and the forty-first has to wrap to column 0 of the second.
    for (int i = 0; i < 41; ++i) pc::EditLine(*m, line, 'W');
    EXPECT_GT(lit(39, 0), 0);
    EXPECT_GT(lit(0, 1), 0);
    // The first backspace clears the letter on the second row, the next goes back over the wrap
    // and clears column 39 of the top row.
    pc::EditLine(*m, line, kBackspace);
    pc::EditLine(*m, line, kBackspace);
    EXPECT_EQ(lit(0, 1), 0);
    EXPECT_EQ(lit(39, 0), 0);
    // The neighbour must still be there, so that erasing a cell is known to stop at its edge.
    EXPECT_GT(lit(38, 0), 0);
    EXPECT_EQ(m->text.cursorRow, 0);
    EXPECT_EQ(m->text.cursorColumn, 39);
    // 41 letters less two taken back; the count in the line and the cursor's column have to stay
    // in step.
    EXPECT_EQ(line.length, 39);
}

TEST(CommandLine, ReadmeIsTheSizeTheListingGives) {
    const std::string entries = Entries();
    const size_t at = entries.find("README   TXT");
    ASSERT_NE(at, std::string::npos);
    // The name takes 12 characters and the size the next 14, the layout that the start-up files'
    // test builds its rows by.
    std::string size = entries.substr(at + 12, 14);
    // Blanks and the thousands separator go, so "1,164" becomes "1164" and can be compared with
    // the plain number.
    size.erase(std::remove_if(size.begin(), size.end(), [](char c) { return c == ' ' || c == ','; }), size.end());
    EXPECT_EQ(std::to_string(pc::kReadmeTxtBytes), size);
    // A DOS text file: CR LF line ends, lines that fit the screen, no tab.
    const std::string text(reinterpret_cast<const char*>(pc::kReadmeTxt), pc::kReadmeTxtBytes);
    size_t lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        ASSERT_NE(text[i], '\t');
        if (text[i] == '\n') {
            // Guards text[i - 1] below: a file that began with a newline would have no byte before
            // it.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(text[i - 1], '\r') << "byte " << i;
            // The length is counted without the CR. 79 is the longest allowed, because a line of
            // 80 would fill its row and move the cursor on before the line end came.
            EXPECT_LT(i - 1 - lineStart, 80u) << "line at byte " << lineStart;
            lineStart = i + 1;
        }
    }
    // lineStart moves to one past each newline, so it equals the size only if the last byte is a
    // newline.
    EXPECT_EQ(lineStart, text.size());  // ends with a line end
    for (const char* said : {"VeLKoRiN Productions", "BraxoN", "Tavik", "DuskWhirl", "1993", "VGA", "ANSI.SYS"}) {
        EXPECT_NE(text.find(said), std::string::npos) << said;
    }
}

// The trace's lines with each line's time counted from the first line of
// its run; runs end at an "exit" line.
std::vector<std::vector<std::string>> Runs(FILE* trace) {
    // The tracer has left the file position at the end of what it wrote, so reading has to go back
    // to the start.
    rewind(trace);
    // There is one open run from the beginning, so runs.back() is valid for the first line.
    std::vector<std::vector<std::string>> runs(1);
    char buffer[4096];
    std::string line;
    double start = -1;
    while (fgets(buffer, sizeof buffer, trace) != nullptr) {
        // A line longer than the buffer comes in several pieces. They are joined until one ends
        // with the newline, so the line is parsed once and whole.
        line += buffer;
        if (line.back() != '\n') continue;
        // A line is its time, a blank and the event; the part from the blank on is kept unchanged.
        const size_t blank = line.find(' ');
        const double at = strtod(line.c_str(), nullptr);
        // A negative start means that the run has no line yet. The times themselves are taken to
        // be zero or more.
        if (start < 0) start = at;
        char relative[32];
        // Three decimals give each time one fixed spelling, so that runs starting at different
        // moments can be compared as text. A line at 12.5 in a run that began at 10.0 becomes
        // 2.500.
        snprintf(relative, sizeof relative, "%.3f", at - start);
        runs.back().push_back(relative + line.substr(blank));
        // The blanks on both sides keep an event whose name merely begins with exit from ending
        // the run.
        if (line.compare(blank, 6, " exit ") == 0) {
            runs.emplace_back();
            start = -1;
        }
        line.clear();
    }
    // Each exit line opens a new run, so the last one holds whatever came after the final exit,
    // often nothing. It is not a finished run and is dropped.
    runs.pop_back();  // after the last exit
    return runs;
}

TEST(CommandLine, IntroRunsAgainFromTheSameState) {
    // The reference: the run intro-capture makes, from the start-up screen.
    auto reference = std::make_unique<pc::Machine>();
    // The tested machine below starts from the same call, so a difference between the two can come
    // only from the runs.
    pc::BootToDosPrompt(*reference);
    ScriptedHost referenceHost;
    // One key for each of the program's two key waits.
    referenceHost.keys = {kSpace, kSpace};
    // The plus turns the lambda into a plain function pointer, which works because it captures
    // nothing.
    ASSERT_EQ(pc::RunProgram(
                  *reference, referenceHost, nullptr, +[] { RunIntro(); })
                  .exitCode,
              0);
    // Checked here because the comparison below indexes these two screens.
    ASSERT_EQ(referenceHost.waitScreens.size(), 2u);

    auto m = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*m);
    ScriptedHost host;
    // One script feeds everything: two keys for the first run, then a command line before each of
    // the next two runs and two keys within each. A run that took one key more or fewer would
    // shift the rest, and the command lines would no longer arrive at the prompt.
    host.keys = Join({{kSpace, kSpace},
                      Line("intro"),
                      {kSpace, kSpace},
                      Line("c:\\intro\\intro.exe"),
                      {kSpace, kSpace},
                      Line("exit")});
    FILE* trace = tmpfile();
    ASSERT_NE(trace, nullptr);
    {
        // The block ends the tracer's life before Runs reads the file and fclose closes it.
        pc::Tracer tracer(trace);
        ASSERT_EQ(pc::RunProgram(
                      *m, host, &tracer, +[] { RunIntro(); })
                      .exitCode,
                  0);
        // The same tracer goes on into the prompt, so the two runs started there are written after
        // the first in one trace.
        EXPECT_EQ(pc::CommandPrompt(
                      *m, host, +[] { RunIntro(); }, 0, &tracer),
                  0);
    }
    const auto runs = Runs(trace);
    fclose(trace);
    ASSERT_EQ(runs.size(), 3u);
    // Three empty traces would also be equal, so the first run must have a substantial number of
    // lines.
    EXPECT_GT(runs[0].size(), 1000u);
    for (size_t run = 1; run < runs.size(); ++run) {
        // The lengths are compared first, so the loop can index both runs with i, and the first
        // differing line ends the test with its number.
        ASSERT_EQ(runs[run].size(), runs[0].size()) << "run " << run;
        for (size_t i = 0; i < runs[0].size(); ++i) {
            ASSERT_EQ(runs[run][i], runs[0][i]) << "run " << run << ", line " << i;
        }
    }
    // Three runs with two waits each; the loop below relies on the count.
    ASSERT_EQ(host.waitScreens.size(), 6u);
    for (size_t wait = 0; wait < 6; ++wait) {
        // Even waits are a run's first and odd ones its second, so waits 0, 2 and 4 are held
        // against reference screen 0, and 1, 3 and 5 against screen 1.
        const ScriptedHost::Screen& want = referenceHost.waitScreens[wait % 2];
        const ScriptedHost::Screen& got = host.waitScreens[wait];
        EXPECT_EQ(got.mode, want.mode) << "wait " << wait;
        EXPECT_TRUE(got.video == want.video) << "wait " << wait;
        EXPECT_TRUE(got.dac == want.dac) << "wait " << wait;
        // In a graphics mode the picture is in the frame and the palette, and the text cells are
        // not part of what is seen, so they are compared in text mode alone.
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
        // The program takes two keys when it runs to its end, and one Ctrl-Break at a wait when it
        // is broken off.
        std::vector<uint16_t> keys;  // the first run's, then the prompt's
        uint8_t exitCode;
    };
    // The code is that of the latest run, and commands such as VER and DIR leave it alone. With
    // kSpace, kCtrlBreak the first wait is answered and the second broken, giving 255, which stays
    // when the keys end at the prompt. In the last case the second run gets one key and finds none
    // at its second wait, so its 255 replaces the first run's 0.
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
        // This call covers both the first run and the prompt after it, so the script starts with
        // the program's keys and not with a command line.
        EXPECT_EQ(pc::RunFromPrompt(
                      *m, host, +[] { RunIntro(); }, false),
                  c.exitCode)
            << c.name;
    }
}

}  // namespace
