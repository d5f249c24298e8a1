// Parsing of intro-capture's options and key lists.
#include "hosts/capture/capture_options.h"

#include <getopt.h>
#include <stdlib.h>

#include <algorithm>

#include "credits/credits_pieces.h"
#include "hosts/common/option_scanner.h"
#include "platform/emulated/keyboard.h"
#include "results/messages.h"

namespace capture {

// Turns the command line into an Options record, or into a refusal with one line in `error`.
// ParseOptions builds a getopt table from kOptions, hands each option found to its row's handler,
// fills in the hold times of a recording, then has CheckCombination judge the options together.
// Handlers check their own value only, so the order of options on the command line does not matter
// to the combination rules. The "given" flags they set let later steps tell a typed value from a
// default. Key names pass through ParseKeyList and KeyWordFor, which yield timed keyboard buffer
// words.
const char kUsage[] =
    "Usage: intro-capture [OPTION]...\n"
    "Run the intro on the emulated PC without a window, on a simulated clock,\n"
    "and record what it did.\n"
    "\n"
    "  --realtime               run on the real clock instead\n"
    "  --keys MS:KEY,...        type KEY at MS ms from power-on (KEY: one character,\n"
    "                           space, enter, esc, backspace, f1-f12, up, down,\n"
    "                           left, right, ctrl-break, or line=TEXT: TEXT and\n"
    "                           Enter, a key every 50 ms); without it a space is\n"
    "                           typed at every key wait (with --gif or --video 4 s\n"
    "                           after the wait begins, so the recording holds each\n"
    "                           screen)\n"
    "  --session                after the run stay at the DOS prompt, which takes\n"
    "                           the keys that follow (INTRO runs the intro again,\n"
    "                           DIR, TYPE, CLS and VER answer) until EXIT\n"
    "  --dump-at WHEN:DIR       write DIR/vram.bin, dac.bin, screen.png, state.txt\n"
    "                           at WHEN: MS, wait1, wait2 (the first run's) or end\n"
    "                           (repeatable)\n"
    "  --ans FILE               every byte that reached the console device\n"
    "  --trace FILE             one line per platform operation\n"
    "  --initial-dac FILE       the 768-byte DAC of the DOS screen at start\n"
    "  --fail-console N         the Nth console stream operation fails (DOS error 5)\n"
    "  --sauce                  end the --ans file with a SAUCE record (80x50, 8x8 font)\n"
    "  --intro DIR              play the intro intro-make wrote into DIR (its\n"
    "                           picture, credits and folder) instead of this one\n"
    "  --type FILE              instead of the intro, write FILE through the console\n"
    "                           onto a blank text screen (stops at a Ctrl-Z)\n"
    "  --rows N                 the --type screen's rows: 25 or 50 (default: as the\n"
    "                           file's SAUCE record says, else 25)\n"
    "  --gif FILE               the run as an animated GIF (640x480, at its real pace)\n"
    "  --video FILE             the run as a video, every frame a refresh, of the\n"
    "                           kind the name says: .mkv (lossless FFV1, 70 fps),\n"
    "                           .mp4 (H.264, 60 fps, to upload), .webm (VP9, 60 fps)\n"
    "  --video-size WxH         the video's (and the thumbnail's) 4:3 frame size\n"
    "                           (default 1440x1080)\n"
    "  --video-format KIND      mkv, mp4 or webm, whatever the name (for a pipe)\n"
    "  --look LOOK              the video's (and the thumbnail's) look: sharp (square pixels blown up,\n"
    "                           the default) or crt (a VGA monitor's scan lines,\n"
    "                           grille and glow)\n"
    "  --thumbnail FILE         the title picture as a PNG at the video's size\n"
    "  --hold-start MS          the DOS screen stands MS ms at the prompt before the\n"
    "                           intro starts (default: 2000 with --gif or --video\n"
    "                           and no --keys, else 0)\n"
    "  --hold MS                without --keys, each key wait shows its screen MS ms\n"
    "                           before the space (default: 4000 with --gif or\n"
    "                           --video, else 0)\n"
    "  --hold-end MS            the screen the run ends on stays MS ms (default:\n"
    "                           2000 with --gif or --video and no --keys, else 0)\n"
    "  --help                   display this help and exit\n"
    "  --version                output version information and exit\n"
    "Options that take a value also accept it as --option=VALUE; an option may\n"
    "be shortened while it stays unambiguous (--vers), and -- ends the options.\n"
    "A FILE of - is standard output; a device or a pipe is written straight to;\n"
    "a file (or the file a link names) is replaced only once its result is\n"
    "complete.\n"
    "\n"
    "Exit status: the intro's own, of its last run (0 after a normal run, the DOS\n"
    "error number after a failed console operation, 255 after Ctrl-Break); 2 for\n"
    "bad options, 3 when a key wait (or the --session prompt) can never end, 1\n"
    "when a file could not be written (or the --type input read), 255 after\n"
    "SIGINT, SIGTERM or SIGHUP.\n";

namespace {

// A value as a message shows it: in double quotes, control bytes escaped,
// so a message stays on one line.
std::string Quoted(const std::string& value) { return "\"" + results::Printable(value) + "\""; }

// Takes plain decimal digits only: no sign, space or empty text. `value` may have been overwritten
// even when the result is false, so callers must not use it then.
bool ParseUnsigned(const std::string& text, uint64_t limit, uint64_t& value) {
    // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the loop cannot
    // wrap and the limit test at the end sees the true number. Leading zeros count toward the
    // nineteen.
    if (text.empty() || text.size() > 19) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value <= limit;
}

// The intro's console stream operations: the bind, the opens for reading and
// for writing, a write and a line end per credits line, and the close.
constexpr uint32_t kIntroConsoleOps = 3 + 2 * kCreditsLineCount + 1;

}  // namespace

// Looks a name up among the named keys first, then as a single character. Names match exactly, in
// lower case. For ctrl-break the result is true with `keyWord` 0, because it is reported through
// the flag and not as a buffer word; for every other key, 0 means failure.
bool KeyWordFor(const std::string& name, uint16_t& keyWord, bool& ctrlBreak) {
    ctrlBreak = false;
    keyWord = 0;
    if (name == "ctrl-break") {
        ctrlBreak = true;
        return true;
    }
    // The named keys by scan code; the arrows are the grey cursor keys.
    struct Named {
        const char* name;
        uint8_t scan;
        bool grey;
    };
    static const Named kNamed[] = {
        {"space", pc::scan::kSpace, false},
        {"enter", pc::scan::kEnter, false},
        {"esc", pc::scan::kEscape, false},
        {"backspace", pc::scan::kBackspace, false},
        {"f1", 0x3B, false},
        {"f2", 0x3C, false},
        {"f3", 0x3D, false},
        {"f4", 0x3E, false},
        {"f5", 0x3F, false},
        {"f6", 0x40, false},
        {"f7", 0x41, false},
        {"f8", 0x42, false},
        {"f9", 0x43, false},
        {"f10", 0x44, false},
        {"f11", pc::scan::kF11, false},
        {"f12", pc::scan::kF12, false},
        {"up", pc::scan::kUp, true},
        {"down", pc::scan::kDown, true},
        {"left", pc::scan::kLeft, true},
        {"right", pc::scan::kRight, true},
    };
    // Only KeyOfCharacter changes the shift state, so the named keys are translated with the
    // default one.
    pc::ShiftState state;
    pc::Key key{0, false};
    for (const Named& n : kNamed) {
        if (name == n.name) key = pc::Key{n.scan, n.grey};
    }
    // Scan code 0 marks "not found in the table". Every table name has at least two characters, so
    // a single character cannot collide with one. The cast keeps bytes from 0x80 up from turning
    // negative where char is signed.
    if (key.scan == 0 && name.size() == 1 &&
        !pc::KeyOfCharacter(static_cast<uint8_t>(name[0]), key.scan, state.shift)) {
        return false;
    }
    // An unknown name of several characters also gets here, with scan code 0, so its refusal rests
    // on BufferedWord giving 0 for that.
    keyWord = pc::BufferedWord(key, state);
    return keyWord != 0;
}

namespace {

// line=TEXT: a command line typed at a person's pace, then Enter.
bool AddLine(uint64_t ms, const std::string& key, std::vector<KeyEvent>& keys, std::string& error) {
    // Skips the five characters of "line=", which the caller has already matched.
    const std::string text = key.substr(5);
    for (size_t i = 0; i <= text.size(); ++i) {
        KeyEvent event{ms + i * kLineKeyMs, 0, false};
        const std::string name = i == text.size() ? "enter" : text.substr(i, 1);
        if (!KeyWordFor(name, event.keyWord, event.ctrlBreak)) {
            // A character beyond ASCII is named whole, not by its first byte.
            size_t end = i + 1;
            // A byte from 0xC0 up is taken as the start of a UTF-8 sequence, and the bytes of the
            // form 10xxxxxx after it are added to the message. For C3 A9, `end` moves from i + 1
            // to i + 2 and both bytes are quoted. On the Enter pass text[i] is the string's
            // terminating zero, so nothing is scanned.
            if (static_cast<unsigned char>(text[i]) >= 0xC0) {
                while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
            }
            error = "--keys: " + Quoted(i == text.size() ? name : text.substr(i, end - i)) + " in " + Quoted(key) +
                    " is no key";
            return false;
        }
        keys.push_back(event);
    }
    return true;
}

}  // namespace

// Appends to `keys` and does not clear it; the closing sort covers whatever was there before as
// well. After a failure the events parsed up to that point remain in the vector.
bool ParseKeyList(const std::string& list, std::vector<KeyEvent>& keys, std::string& error) {
    size_t pos = 0;
    if (list.empty()) {
        error = "--keys: empty key list";
        return false;
    }
    // `pos` is the start of an entry. A finished list sets it to size + 1, which ends the loop,
    // while size itself means that a comma was the last thing read. The two must stay distinct for
    // the trailing comma to be noticed.
    while (pos <= list.size()) {
        const size_t colon = list.find(':', pos);
        if (colon == std::string::npos) {
            error = "--keys: expected MS:KEY at " + Quoted(list.substr(pos));
            return false;
        }
        uint64_t ms;
        // The time is everything up to the next colon, so an entry lacking its own colon runs into
        // the following one: in "a,100:b" the time read is "a,100", which is refused.
        if (!ParseUnsigned(list.substr(pos, colon - pos), 1000000000ull, ms)) {
            error = "--keys: bad time " + Quoted(list.substr(pos, colon - pos)) + " (milliseconds, 0-1000000000)";
            return false;
        }
        // A key is a name up to the next comma, or exactly one character
        // (which may itself be a comma or a colon).
        const size_t comma = list.find(',', colon + 1);
        std::string key = list.substr(colon + 1, comma == std::string::npos ? std::string::npos : comma - colon - 1);
        size_t next = comma == std::string::npos ? list.size() + 1 : comma + 1;
        // An empty key with text still after the colon means that the comma found is the key
        // itself. In "0:,,5:a" the colon is at 1 and the comma at 2, so the key is "," and `next`
        // is 3; the comma there is the separator, and the next entry starts at 4.
        if (key.empty() && colon + 1 < list.size()) {
            key = list.substr(colon + 1, 1);  // the character is a comma
            next = colon + 2;
            if (next < list.size()) {
                if (list[next] != ',') {
                    error = "--keys: expected a comma after " + Quoted(list.substr(pos, next - pos));
                    return false;
                }
                ++next;
            } else {
                // The comma key ended the list. Leaving `next` at the size would have it reported
                // as a trailing comma.
                next = list.size() + 1;
            }
        }
        // Matches at position 0 only. The text after "line=" may hold colons but no comma, since
        // the key was already cut at the first one.
        if (key.rfind("line=", 0) == 0) {
            if (!AddLine(ms, key, keys, error)) return false;
        } else {
            KeyEvent event{ms, 0, false};
            if (!KeyWordFor(key, event.keyWord, event.ctrlBreak)) {
                error = "--keys: unknown key " + Quoted(key);
                return false;
            }
            keys.push_back(event);
        }
        pos = next;
        if (pos == list.size()) {
            error = "--keys: trailing comma";
            return false;
        }
    }
    // Entries may come in any time order and a typed line may overlap other keys. Stability keeps
    // list order for equal times: "0:line=AB,50:x" gives A at 0, B then x at 50, and Enter at 100.
    std::stable_sort(keys.begin(), keys.end(), [](const KeyEvent& a, const KeyEvent& b) { return a.atMs < b.atMs; });
    return true;
}

namespace {

// What an option does with its value (null for one that takes none): false,
// with one line in `error`, for a value it cannot take. `name` is the
// option's "--NAME", as messages give it.
using Take = bool (*)(const std::string& name, const char* value, Options& options, std::string& error);

// The member pointer is a template argument, so each flag gets a plain function that fits Take and
// can stand in the table. Giving a flag twice has no further effect.
template <bool Options::*kFlag>
bool Set(const std::string&, const char*, Options& options, std::string&) {
    options.*kFlag = true;
    return true;
}

// A file name: given once, and not empty (an empty one would read as the
// option left out).
template <std::string Options::*kPath>
bool TakePath(const std::string& name, const char* value, Options& options, std::string& error) {
    // The path doubles as its own "given" mark, which works because an empty value is refused
    // below.
    std::string& path = options.*kPath;
    if (!path.empty()) {
        error = name + ": given twice";
        return false;
    }
    path = value;
    if (path.empty()) {
        error = name + ": the file name is empty";
        return false;
    }
    return true;
}

// A separate flag records the option, since the recording defaults and several combination checks
// depend on whether --keys was given, not on what it listed.
bool TakeKeys(const std::string&, const char* value, Options& options, std::string& error) {
    if (options.keysGiven) {
        error = "--keys: given twice";
        return false;
    }
    options.keysGiven = true;
    return ParseKeyList(value, options.keys, error);
}

// Adds one request per use. Only the first colon divides the value, so DIR may contain more:
// "1500:out:a" means 1500 ms and the directory "out:a".
bool TakeDump(const std::string&, const char* value, Options& options, std::string& error) {
    const std::string v = value;
    const size_t colon = v.find(':');
    if (colon == std::string::npos || colon + 1 == v.size()) {
        error = "--dump-at: expected WHEN:DIR, got " + Quoted(v);
        return false;
    }
    // Starts as a timed request at 0 ms. A named moment replaces `when` and leaves the time at 0;
    // otherwise ParseUnsigned fills in the time.
    DumpRequest dump{DumpWhen::AtTime, 0, v.substr(colon + 1)};
    const std::string when = v.substr(0, colon);
    if (when == "wait1") {
        dump.when = DumpWhen::Wait1;
    } else if (when == "wait2") {
        dump.when = DumpWhen::Wait2;
    } else if (when == "end") {
        dump.when = DumpWhen::End;
    } else if (!ParseUnsigned(when, 1000000000ull, dump.atMs)) {
        error = "--dump-at: WHEN must be milliseconds, wait1, wait2 or end, got " + Quoted(when);
        return false;
    }
    options.dumps.push_back(dump);
    return true;
}

// The kind found here serves only to check the name. The text is stored and CheckVideo resolves it
// later, when it can override the kind the file name suggests wherever the two options stood. The
// last use wins.
bool TakeVideoFormat(const std::string&, const char* value, Options& options, std::string& error) {
    recording::VideoKind kind;
    if (!recording::VideoKindNamed(value, kind)) {
        error = std::string("--video-format: must be ") + recording::kVideoKindNames + ", got " + Quoted(value);
        return false;
    }
    options.videoFormat = value;
    return true;
}

bool TakeLook(const std::string&, const char* value, Options& options, std::string& error) {
    if (!display::AppearanceNamed(value, options.video.appearance)) {
        error = "--look: must be sharp or crt, got " + Quoted(value);
        return false;
    }
    options.lookGiven = true;
    return true;
}

bool TakeVideoSize(const std::string&, const char* value, Options& options, std::string& error) {
    const std::string v = value;
    const size_t x = v.find('x');
    uint64_t width = 0, height = 0;
    // The test for a missing x has to come first, because npos + 1 wraps to 0 and the second
    // substr would then return the whole text. The bound of 65535 makes the casts to uint16_t
    // below lossless. For 1440x1080 the two numbers are 1440 and 1440 * 3 / 4 = 1080.
    if (x == std::string::npos || !ParseUnsigned(v.substr(0, x), 65535, width) ||
        !ParseUnsigned(v.substr(x + 1), 65535, height) ||
        !recording::VideoSizeAllowed(static_cast<uint32_t>(width), static_cast<uint32_t>(height))) {
        error = "--video-size: must be an even 4:3 WxH from " + std::to_string(recording::kVideoMinWidth) + "x" +
                std::to_string(recording::kVideoMinWidth * 3 / 4) + " to " + std::to_string(recording::kVideoMaxWidth) +
                "x" + std::to_string(recording::kVideoMaxWidth * 3 / 4) + ", got " + Quoted(v);
        return false;
    }
    options.videoSizeGiven = true;
    options.video.width = static_cast<uint16_t>(width);
    options.video.height = static_cast<uint16_t>(height);
    return true;
}

// --hold-start, --hold and --hold-end: milliseconds of simulated time.
template <uint32_t Options::*kMs, bool Options::*kGiven>
bool TakeHold(const std::string& name, const char* value, Options& options, std::string& error) {
    // One body serves all three holds through the pair of member pointers. The flag is needed
    // because 0 is a valid time and could not stand for "not given". The cast below relies on
    // kMaxHoldMs fitting in 32 bits.
    uint64_t ms;
    if (options.*kGiven) {
        error = name + ": given twice";
        return false;
    }
    if (!ParseUnsigned(value, kMaxHoldMs, ms)) {
        error = name + ": must be milliseconds from 0 to " + std::to_string(kMaxHoldMs) + ", got " + Quoted(value);
        return false;
    }
    options.*kGiven = true;
    options.*kMs = static_cast<uint32_t>(ms);
    return true;
}

// Compares the text itself, so "025" is refused though its number would fit.
bool TakeRows(const std::string&, const char* value, Options& options, std::string& error) {
    const std::string v = value;
    if (v != "25" && v != "50") {
        error = "--rows: must be 25 or 50, got " + Quoted(v);
        return false;
    }
    options.typeRowsGiven = true;
    options.typeRows = static_cast<uint8_t>(v == "50" ? 50 : 25);
    return true;
}

// Operations are counted from 1, so 0 names none and is refused. Whether the intro ever gets as
// far as N is left to CheckTypeRun.
bool TakeFailConsole(const std::string&, const char* value, Options& options, std::string& error) {
    uint64_t n;
    if (!ParseUnsigned(value, 1000000, n) || n == 0) {
        error = "--fail-console: N must be a number from 1, got " + Quoted(value);
        return false;
    }
    options.failConsoleOp = static_cast<uint32_t>(n);
    return true;
}

// A row ties a name to its handler. A handler that reads its value does so without a null test, so
// its row must have `takesValue` true.
struct CaptureOption {
    const char* name;  // without the "--"
    bool takesValue;
    Take take;
};

// Every option; --help alone has a short form, -h. The order is the one an
// ambiguous abbreviation's message lists them in.
const CaptureOption kOptions[] = {
    {"help", false, Set<&Options::help>},
    {"version", false, Set<&Options::version>},
    {"realtime", false, Set<&Options::realtime>},
    {"session", false, Set<&Options::session>},
    {"keys", true, TakeKeys},
    {"dump-at", true, TakeDump},
    {"ans", true, TakePath<&Options::ansPath>},
    {"trace", true, TakePath<&Options::tracePath>},
    {"initial-dac", true, TakePath<&Options::initialDacPath>},
    {"fail-console", true, TakeFailConsole},
    {"sauce", false, Set<&Options::sauce>},
    {"intro", true, TakePath<&Options::introPath>},
    {"type", true, TakePath<&Options::typePath>},
    {"rows", true, TakeRows},
    {"gif", true, TakePath<&Options::gifPath>},
    {"video", true, TakePath<&Options::videoPath>},
    {"video-size", true, TakeVideoSize},
    {"video-format", true, TakeVideoFormat},
    {"thumbnail", true, TakePath<&Options::thumbnailPath>},
    {"hold-start", true, TakeHold<&Options::holdStartMs, &Options::holdStartGiven>},
    {"hold", true, TakeHold<&Options::defaultKeyHoldMs, &Options::holdGiven>},
    {"hold-end", true, TakeHold<&Options::holdEndMs, &Options::holdEndGiven>},
    {"look", true, TakeLook},
};
constexpr size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];
constexpr int kFirstVal = 256;  // past every character, so no short form is taken by mistake

}  // namespace

// Stops at the first option that fails, leaving `options` partly filled, so the record is usable
// only after a true result.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // The extra element stays all zero, which is how getopt_long recognises the end of its table.
    option table[kOptionCount + 1] = {};
    for (size_t i = 0; i < kOptionCount; ++i) {
        // The returned code carries the row's index: "keys" is row 4 and gets 260. Row 0 gets 'h'
        // so that -h and --help arrive alike, which requires help to stay the first row.
        table[i] = option{kOptions[i].name, kOptions[i].takesValue ? required_argument : no_argument, nullptr,
                          i == 0 ? 'h' : kFirstVal + static_cast<int>(i)};
    }
    cli::OptionScanner scanner(argc, argv, "h", table);
    int val = 0;
    const char* value = nullptr;
    while (scanner.Next(val, value)) {
        // Undoes the numbering above: 260 - 256 leads back to row 4.
        const CaptureOption& taken = kOptions[val == 'h' ? 0 : static_cast<size_t>(val - kFirstVal)];
        if (!taken.take(std::string("--") + taken.name, value, options, error)) return false;
    }
    // The loop also ends when the scan fails, so its end alone does not mean that all arguments
    // were read.
    if (!scanner.Error().empty()) {
        error = scanner.Error();
        return false;
    }
    // A recording for a viewer, where intro-capture types the keys: time to
    // read the DOS screen before it fades, each screen held for a while at
    // its key wait before the space comes, and a moment on the last one.
    // --keys lays out the run's time itself.
    if (!options.keysGiven && (!options.gifPath.empty() || !options.videoPath.empty())) {
        // These defaults wait until the scan is over, as --keys or --hold may follow --gif. With
        // "--gif a.gif --hold 0" the typed 0 stays and only the other two times are filled in. The
        // "given" flags are left alone, so the checks do not mistake a default for a request.
        if (!options.holdStartGiven) options.holdStartMs = kRecordingLeadInMs;
        if (!options.holdGiven) options.defaultKeyHoldMs = kRecordingHoldMs;
        if (!options.holdEndGiven) options.holdEndMs = kRecordingTailMs;
    }
    return CheckCombination(options, error);
}

namespace {

// Each check of the options taken together: false, with one line in
// `error`, for a request that could never take effect.

bool CheckSauce(Options& options, std::string& error) {
    if (!options.sauce || !options.ansPath.empty()) return true;
    error = "--sauce: needs --ans FILE";
    return false;
}

// With --type the session is refused whether or not there are keys, so that message comes first.
bool CheckSession(Options& options, std::string& error) {
    const bool type = !options.typePath.empty();
    if (!options.session || (!type && options.keysGiven)) return true;
    error = type ? "--session: --type runs no DOS session" : "--session: needs --keys to type at the DOS prompt";
    return false;
}

bool CheckRows(Options& options, std::string& error) {
    if (!options.typeRowsGiven || !options.typePath.empty()) return true;
    error = "--rows: sets the --type screen; it needs --type FILE";
    return false;
}

// --type never waits for a key, shows nothing over time and starts by
// setting a text mode, which loads the BIOS palette. The intro, for its
// part, makes a known number of console stream operations.
bool CheckTypeRun(Options& options, std::string& error) {
    // Without --type the one thing to check is --fail-console. If there were 10 credits lines, the
    // intro's count would be 3 + 2 * 10 + 1 = 24: operation 24 passes and 25 is refused.
    if (options.typePath.empty()) {
        // A made intro's count is known once its folder is read.
        if (!options.introPath.empty() || options.failConsoleOp <= kIntroConsoleOps) return true;
        error = "--fail-console: the intro makes " + std::to_string(kIntroConsoleOps) +
                " console stream operations, so operation " + std::to_string(options.failConsoleOp) + " never comes";
        return false;
    }
    // Picks the first hold option given, in this order, so the message names one that was really
    // typed.
    const char* const hold = options.holdStartGiven ? "--hold-start"
                             : options.holdGiven    ? "--hold"
                             : options.holdEndGiven ? "--hold-end"
                                                    : nullptr;
    if (options.keysGiven) {
        error = "--keys: --type waits for no key";
    } else if (hold != nullptr) {
        error = std::string(hold) + ": --type shows one screen, not a run";
    } else if (!options.thumbnailPath.empty()) {
        error = "--thumbnail: --type shows no title picture";
    } else if (!options.gifPath.empty()) {
        error = "--gif: --type shows one screen, not a run; use --dump-at end:DIR";
    } else if (!options.videoPath.empty()) {
        error = "--video: --type shows one screen, not a run; use --dump-at end:DIR";
    } else if (!options.initialDacPath.empty()) {
        error = "--initial-dac: --type starts with a text mode set, which loads the BIOS colours";
    } else {
        for (const DumpRequest& dump : options.dumps) {
            if (dump.when != DumpWhen::End) {
                error = "--dump-at: --type has no key waits and no pauses; only end:DIR is reached";
                break;
            }
        }
    }
    // The chain above reports only through `error`, so with --type it has to be empty on entry.
    // The handlers and the earlier checks keep to this by writing it only when they fail.
    return error.empty();
}

// The video's kind, from --video-format or the name, and whether this
// build and that output can make it.
bool CheckVideo(Options& options, std::string& error) {
    // Alone among the checks this one also changes the options: it settles video.kind, which
    // nothing before it has set from the command line.
    if (options.videoPath.empty()) {
        // The thumbnail takes the size and the look the video would have.
        const bool sized = !options.videoSizeGiven || !options.thumbnailPath.empty();
        // `sized` and `looked` are true when that option is absent or has a thumbnail to apply to;
        // neither means that the option was given.
        const bool looked = !options.lookGiven || !options.thumbnailPath.empty();
        if (sized && looked && options.videoFormat.empty()) return true;
        if (!looked) {
            error = "--look: needs --video FILE or --thumbnail FILE";
        } else {
            // The look has been ruled out here, so if the size is in order the format must be at
            // fault. A lone --video-size 1440x1080 makes `sized` false and gets the message that
            // also mentions --thumbnail.
            error = std::string(sized ? "--video-format" : "--video-size") +
                    (sized ? ": needs --video FILE" : ": needs --video FILE or --thumbnail FILE");
        }
        return false;
    }
    const std::string& path = options.videoPath;
    if (!options.videoFormat.empty()) {
        // An explicit format beats the file name: a.mkv with --video-format webm becomes WebM. The
        // result can be ignored for text that TakeVideoFormat accepted, since the same lookup
        // succeeded there.
        recording::VideoKindNamed(options.videoFormat, options.video.kind);
    } else if (path == "-") {
        error = "--video: standard output needs --video-format mkv or webm";
        return false;
    } else if (!recording::VideoKindOfPath(path, options.video.kind)) {
        error = "--video: " + results::Printable(path) +
                ": no kind of video by that name; name it .mkv, .mp4 or .webm, or give --video-format";
        return false;
    }
    // Needs the kind settled first. Standard output gets this far only with --video-format, so
    // this catches an explicit mp4.
    if (options.video.kind == recording::VideoKind::Mp4 && path == "-") {
        error =
            "--video: an .mp4 is rewritten at its end to play while it downloads, so it cannot go to "
            "standard output; use mkv or webm";
        return false;
    }
    if (!recording::VideoAvailable()) {
        error = "--video: this build has no video recording (it was built without FFmpeg's libraries)";
        return false;
    }
    return true;
}

// Concerns --hold alone; --hold-start and --hold-end may be combined with --keys.
bool CheckHold(Options& options, std::string& error) {
    if (!options.holdGiven || !options.keysGiven) return true;
    error = "--hold: --keys times every key itself; --hold is for the waits intro-capture types at";
    return false;
}

bool CheckStandardOutput(Options& options, std::string& error) {
    int toStandardOutput = 0;
    // Only outputs written as a single stream are counted, and only the exact name "-" counts. A
    // new option of that sort has to be added both to this list and to the message below.
    for (const std::string* path :
         {&options.ansPath, &options.tracePath, &options.gifPath, &options.videoPath, &options.thumbnailPath}) {
        toStandardOutput += *path == "-";
    }
    if (toStandardOutput <= 1) return true;
    error = "-: only one of --ans, --trace, --gif, --video and --thumbnail can go to standard output";
    return false;
}

// In the order their messages take precedence.
bool (*const kChecks[])(Options&, std::string&) = {
    CheckSauce, CheckSession, CheckRows, CheckTypeRun, CheckHold, CheckVideo, CheckStandardOutput,
};

}  // namespace

// Stops at the first failing check, so the order of kChecks decides which message appears. With
// both --type and --video, CheckTypeRun answers before CheckVideo looks at the file name or at
// whether the build can record.
bool CheckCombination(Options& options, std::string& error) {
    for (const auto check : kChecks) {
        if (!check(options, error)) return false;
    }
    return true;
}

}  // namespace capture
