// intro-capture's command line: key lists, dump requests and the errors
// that must stop it before anything runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/capture/capture_options.h"

namespace {

// Builds the argument array that main would get: the program name goes in at index 0, so the tests
// list only what follows it. The vector is taken by value, so the insertion leaves the caller's
// case table alone. No null pointer follows the last argument, so the count passed along is the
// only bound on the array.
bool Parse(std::vector<const char*> args, capture::Options& options, std::string& error) {
    args.insert(args.begin(), "intro-capture");
    return capture::ParseOptions(static_cast<int>(args.size()), args.data(), options, error);
}

}  // namespace

TEST(KeyList, ParsesTimesKeysAndOrdersThemByTime) {
    struct Case {
        const char* list;
        std::vector<std::pair<uint64_t, uint16_t>> keys;
    };
    // A key word holds the scan code in its high byte and the character in its low byte, as the PC
    // BIOS reports keys: "a" is 0x1E61, and "A" keeps scan code 0x1E but carries 0x41. Function
    // keys have a zero low byte, and the grey arrows have 0xE0 there. "9:b,3:A" must come back
    // with time 3 first. In "1:,,2::" the comma right after the colon is the key and the next one
    // separates the entries.
    const Case cases[] = {
        {"0:a", {{0, 0x1E61}}},
        {"100:space,200:enter,300:esc", {{100, 0x3920}, {200, 0x1C0D}, {300, 0x011B}}},
        {"5:f1,6:f10,7:f11,8:f12", {{5, 0x3B00}, {6, 0x4400}, {7, 0x8500}, {8, 0x8600}}},
        {"1:up,2:down,3:left,4:right", {{1, 0x48E0}, {2, 0x50E0}, {3, 0x4BE0}, {4, 0x4DE0}}},  // grey keys
        {"9:b,3:A", {{3, 0x1E41}, {9, 0x3062}}},
        {"1:,,2::", {{1, 0x332C}, {2, 0x273A}}},  // a comma and a colon as keys
        {"7:,", {{7, 0x332C}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::vector<capture::KeyEvent> keys;
        std::string error;
        ASSERT_TRUE(capture::ParseKeyList(c.list, keys, error)) << error;
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(keys.size(), c.keys.size());
        for (size_t i = 0; i < keys.size(); ++i) {
            EXPECT_EQ(keys[i].atMs, c.keys[i].first);
            EXPECT_EQ(keys[i].keyWord, c.keys[i].second);
            EXPECT_FALSE(keys[i].ctrlBreak);
        }
    }
    std::vector<capture::KeyEvent> keys;
    std::string error;
    // Ctrl-Break is told apart by its own flag, which the ordinary keys above must leave clear.
    ASSERT_TRUE(capture::ParseKeyList("50:ctrl-break", keys, error));
    EXPECT_TRUE(keys[0].ctrlBreak);
}

TEST(KeyList, RejectsMalformedLists) {
    // Each entry breaks one part of the time:key form. "10:a," leaves an empty entry after the
    // separator, and in "10:a,," what follows the separator is a lone comma with no time. The
    // twenty nines exceed what 64 bits can hold, so an overflowing time has to be refused, not
    // wrapped into a small one.
    for (const char* list : {"", "a", "10", "10:", "x:a", "10:f13", "10:ab", "10:a,", "10:a,,", "-1:a", "10:a;20:b",
                             "99999999999999999999:a", "10:\t"}) {
        SCOPED_TRACE(list);
        std::vector<capture::KeyEvent> keys;
        std::string error;
        EXPECT_FALSE(capture::ParseKeyList(list, keys, error));
        EXPECT_FALSE(error.empty());
        // The message must stay on one line even when the input holds control characters, as the
        // tab case does.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

TEST(KeyList, NamesAKeylessCharacterWhole) {
    // The message has to quote a whole UTF-8 character, two bytes in the first case and three in
    // the second, not just the byte where reading stopped. A lone 0xC3 starts a sequence that
    // never completes, so it is shown escaped as \xC3. The literals are split before "b" because b
    // is a hex digit and would otherwise be read as part of the \xac escape.
    const struct {
        const char* list;
        const char* error;
    } cases[] = {
        {"10:line=\xc3\xa9", "--keys: \"\xc3\xa9\" in \"line=\xc3\xa9\" is no key"},
        {"10:line=a\xe2\x82\xac"
         "b",
         "--keys: \"\xe2\x82\xac\" in \"line=a\xe2\x82\xac"
         "b\" is no key"},
        {"10:line=\xc3", "--keys: \"\\xC3\" in \"line=\\xC3\" is no key"},
    };
    for (const auto& c : cases) {
        std::vector<capture::KeyEvent> keys;
        std::string error;
        EXPECT_FALSE(capture::ParseKeyList(c.list, keys, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(CaptureOptions, ParsesEveryOption) {
    capture::Options options;
    std::string error;
    // The dump requests cover a named wait, a time in milliseconds and the end of the run. Only
    // the first colon splits a request, so "end:x:y" gives the directory "x:y".
    ASSERT_TRUE(
        Parse({"--realtime", "--keys", "10:a", "--dump-at", "wait1:/tmp/a", "--dump-at", "1500:/tmp/b", "--dump-at",
               "end:x:y", "--ans", "a.ans", "--trace", "t.txt", "--initial-dac", "d.bin", "--fail-console", "186"},
              options, error))
        << error;
    EXPECT_TRUE(options.realtime);
    EXPECT_TRUE(options.keysGiven);
    // Stops the test here if the count is wrong, since the lines below index three elements.
    ASSERT_EQ(options.dumps.size(), 3u);
    EXPECT_EQ(options.dumps[0].when, capture::DumpWhen::Wait1);
    EXPECT_EQ(options.dumps[1].when, capture::DumpWhen::AtTime);
    EXPECT_EQ(options.dumps[1].atMs, 1500u);
    EXPECT_EQ(options.dumps[2].when, capture::DumpWhen::End);
    EXPECT_EQ(options.dumps[2].directory, "x:y");
    EXPECT_EQ(options.ansPath, "a.ans");
    EXPECT_EQ(options.tracePath, "t.txt");
    EXPECT_EQ(options.initialDacPath, "d.bin");
    EXPECT_EQ(options.failConsoleOp, 186u);
}

TEST(CaptureOptions, ValuesMayBeAttachedWithAnEqualsSign) {
    capture::Options options;
    std::string error;
    // An attached value starts after the first equals sign and may hold more of them:
    // "--dump-at=wait2:d=1" yields the value "wait2:d=1" and so the directory "d=1". Likewise the
    // last key in "10:a,20:=" is the equals sign itself.
    ASSERT_TRUE(Parse({"--keys=10:a,20:=", "--dump-at=wait2:d=1", "--gif=run.gif", "--fail-console=50", "--version"},
                      options, error))
        << error;
    ASSERT_EQ(options.keys.size(), 2u);
    // The mask keeps the character byte and drops the scan code, which this test leaves open.
    EXPECT_EQ(options.keys[1].keyWord & 0xFF, '=');
    ASSERT_EQ(options.dumps.size(), 1u);
    EXPECT_EQ(options.dumps[0].directory, "d=1");
    EXPECT_EQ(options.gifPath, "run.gif");
    EXPECT_EQ(options.failConsoleOp, 50u);
    EXPECT_TRUE(options.version);
}

// A recording where intro-capture types the keys is framed for a viewer:
// a lead-in on the DOS screen, each key wait held, a tail on the last
// screen. The options change each; --keys lays out the time itself, and
// a run that records nothing keeps the run's own timeline.
TEST(CaptureOptions, ARecordingWithoutKeysIsFramedForAViewer) {
    using capture::kRecordingHoldMs, capture::kRecordingLeadInMs, capture::kRecordingTailMs;
    struct Case {
        std::vector<const char*> args;
        uint32_t startMs, holdMs, endMs;
    };
    // The defaults depend on the whole command line, so they can be settled only after the last
    // argument: --keys turns them off even when it follows --gif. An explicit zero differs from an
    // option left out, as "--hold 0" stays 0 while the lead-in and tail keep their defaults.
    // Explicit values also count with no recording at all, and 3600000 is accepted while 3600001
    // is refused further down.
    const Case cases[] = {
        {{}, 0, 0, 0},
        {{"--trace", "t.txt", "--dump-at", "end:d"}, 0, 0, 0},
        {{"--gif", "a.gif"}, kRecordingLeadInMs, kRecordingHoldMs, kRecordingTailMs},
        {{"--gif", "a.gif", "--hold", "0"}, kRecordingLeadInMs, 0, kRecordingTailMs},
        {{"--gif", "a.gif", "--hold-start=500", "--hold-end", "0"}, 500, kRecordingHoldMs, 0},
        {{"--hold-start", "0", "--hold", "3000", "--hold-end", "3600000", "--gif", "a.gif"}, 0, 3000, 3600000},
        {{"--keys", "10:a", "--gif", "a.gif"}, 0, 0, 0},
        {{"--gif", "a.gif", "--keys", "10:a", "--hold-end", "700"}, 0, 0, 700},
        {{"--keys", "2500:a", "--hold-start", "2000"}, 2000, 0, 0},
        {{"--hold", "100", "--trace", "t.txt"}, 0, 100, 0},
    };
    for (const Case& c : cases) {
        // The first case has no arguments, so there is no element 0 to name it by.
        SCOPED_TRACE(c.args.empty() ? "no options" : c.args[0]);
        capture::Options options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.holdStartMs, c.startMs);
        EXPECT_EQ(options.defaultKeyHoldMs, c.holdMs);
        EXPECT_EQ(options.holdEndMs, c.endMs);
    }
}

// The thumbnail is the size the video is, or would be: --video-size sets
// it without a video too.
TEST(CaptureOptions, AThumbnailTakesTheVideosSize) {
    struct Case {
        std::vector<const char*> args;
        uint16_t width, height;
    };
    // Without --video-size the frame is 1440 by 1080. The last case gives the size before the
    // thumbnail and shortens the option to --thumb, so neither order nor abbreviation may matter.
    const Case cases[] = {
        {{"--thumbnail", "t.png"}, 1440, 1080},
        {{"--thumbnail", "t.png", "--video-size", "320x240"}, 320, 240},
        {{"--video-size=64x48", "--thumb=t.png"}, 64, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        capture::Options options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.thumbnailPath, "t.png");
        EXPECT_EQ(options.video.width, c.width);
        EXPECT_EQ(options.video.height, c.height);
    }
}

// --look goes with what is scaled to a frame: the video and its thumbnail.
TEST(CaptureOptions, LookGoesWithTheVideoOrItsThumbnail) {
    struct Case {
        std::vector<const char*> args;
        const char* error;  // null: taken
        display::Appearance look;
    };
    // Sharp is the look when none is given. The look is checked only where the error is null; in
    // the two refused cases that column is a filler.
    const Case cases[] = {
        {{"--video", "v.mkv"}, nullptr, display::Appearance::Sharp},
        {{"--video", "v.mkv", "--look", "crt"}, nullptr, display::Appearance::Crt},
        {{"--look=sharp", "--video", "v.webm"}, nullptr, display::Appearance::Sharp},
        {{"--thumbnail", "t.png", "--look", "crt"}, nullptr, display::Appearance::Crt},
        {{"--look", "crt"}, "--look: needs --video FILE or --thumbnail FILE", display::Appearance::Crt},
        {{"--video", "v.mkv", "--look", "smooth"},
         "--look: must be sharp or crt, got \"smooth\"",
         display::Appearance::Sharp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        capture::Options options;
        std::string error;
        // Checks both directions at once: a case with a null error must parse, and one with a
        // message must fail.
        ASSERT_EQ(Parse(c.args, options, error), c.error == nullptr) << error;
        if (c.error != nullptr) {
            EXPECT_EQ(error, c.error);
        } else {
            // The look is stored with the video settings even when only a thumbnail was asked for.
            EXPECT_EQ(options.video.appearance, c.look);
        }
    }
}

TEST(CaptureOptions, RejectsBadOptionsWithOneLine) {
    // Any refusal satisfies this test, so a new case should have just one thing wrong with it.
    // Some limits depend on the mode: --fail-console 187 is refused here, yet 400 is accepted
    // together with --type. With --type, even "--hold-start 0" is refused, although 0 equals the
    // value when it is absent, so what counts is that the option was given. Two outputs may not
    // both be "-", while a single one may.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"--keys"},
        {"--keys", "10:a", "--keys", "20:b"},
        {"--dump-at", "soon:/tmp/x"},
        {"--dump-at", "wait3:/tmp/x"},
        {"--dump-at", "wait1:"},
        {"--dump-at", "/tmp/x"},
        {"--fail-console", "0"},
        {"--fail-console", "x"},
        {"--ans"},
        {"--realtime=yes"},
        {"--keys="},
        {"positional"},
        // Empty file names would read as the option left out.
        {"--type", ""},
        {"--ans", ""},
        {"--trace", ""},
        {"--gif", ""},
        {"--initial-dac", ""},
        {"--ans", "a", "--ans", "b"},
        // Requests that could never take effect.
        {"--rows", "50"},
        {"--type", "f", "--dump-at", "wait1:d"},
        {"--type", "f", "--dump-at", "100:d"},
        {"--type", "f", "--keys", "10:a"},
        {"--type", "f", "--gif", "g.gif"},
        {"--type", "f", "--initial-dac", "d.bin"},
        {"--fail-console", "187"},
        {"--trace", "-", "--ans", "-"},
        // The holds and the thumbnail.
        {"--hold", "x"},
        {"--hold", "-1"},
        {"--hold", ""},
        {"--hold-start", "3600001"},
        {"--hold-end", "1.5"},
        {"--hold", "1", "--hold", "2"},
        {"--keys", "10:a", "--hold", "100"},
        {"--type", "f", "--hold-end", "10"},
        {"--type", "f", "--hold-start", "0"},
        {"--type", "f", "--thumbnail", "t.png"},
        {"--thumbnail", ""},
        {"--thumbnail", "-", "--ans", "-"},
        {"--thumbnail", "t.png", "--video-format", "mkv"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        capture::Options options;
        std::string error;
        EXPECT_FALSE(Parse(args, options, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// The command line is read the GNU way, as the players read theirs:
// unambiguous abbreviations, "--" ending the options, values attached with
// "=" to an abbreviation too, and -h for --help.
TEST(CaptureOptions, TakesAbbreviationsAndTheEndOfOptions) {
    struct Case {
        std::vector<const char*> args;
        bool (*holds)(const capture::Options&);
    };
    // An option that needs a value takes the next argument whatever it looks like, so "--ans
    // --trace" sets the path to "--trace". "--he" is long enough to tell --help from --hold.
    const Case cases[] = {
        {{"--vers"}, [](const capture::Options& o) { return o.version; }},
        {{"--real", "--he"}, [](const capture::Options& o) { return o.realtime && o.help; }},
        {{"-h"}, [](const capture::Options& o) { return o.help; }},
        {{"--ses", "--k=10:a"}, [](const capture::Options& o) { return o.session && o.keys.size() == 1; }},
        {{"--dump", "end:d", "--g=run.gif"},
         [](const capture::Options& o) { return o.dumps.size() == 1 && o.gifPath == "run.gif"; }},
        {{"--ans", "--trace"}, [](const capture::Options& o) { return o.ansPath == "--trace"; }},
        {{"--"}, [](const capture::Options& o) { return !o.help && o.ansPath.empty(); }},
        {{"--sauce", "--ans", "a.ans", "--"}, [](const capture::Options& o) { return o.sauce; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        capture::Options options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_TRUE(c.holds(options));
    }
}

// What the shared option scanner says, word for word. Where a message is
// not the one intro-capture gave before, `change` says why.
TEST(CaptureOptions, RefusesAMistypedCommandLineInTheSharedWords) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
        const char* change;  // null: as before
    };
    // The texts are compared exactly, so rewording a message means editing this table. An
    // abbreviation is reported under its full name, but an ambiguous one as typed, followed by its
    // candidates. A full name wins over longer ones that begin with it: --video works in the tests
    // above although --video-size also starts that way, while "--vi" fits three options and is
    // refused.
    const Case cases[] = {
        {{"--gif"}, "--gif: missing value", nullptr},
        {{"--realtime=yes"}, "--realtime: takes no value", nullptr},
        {{"--ans", "a", "--ans", "b"}, "--ans: given twice", nullptr},
        {{"--keys=10:a", "--k=20:b"}, "--keys: given twice", nullptr},
        {{"--gi"}, "--gif: missing value", "abbreviations are new; the option is named in full"},
        {{"--real=1"}, "--realtime: takes no value", "abbreviations are new; the option is named in full"},
        {{"--bogus"},
         "unknown option '--bogus'",
         "was `unknown option \"--bogus\" (see --help)`: the players' words; the pointer to --help is said "
         "after every refusal"},
        {{"--bogus=1"}, "unknown option '--bogus'", "as --bogus: the value is no part of the name"},
        {{"--=1"}, "unknown option '--'", "as --bogus: no name is the start of every name, yet none"},
        {{"-x"}, "unknown option '-x'", "as --bogus"},
        {{"--realtime", "-xh"}, "unknown option '-x'", "as --bogus: the letter is named, not the argument before"},
        {{"--\x1b[31m"}, "unknown option '--\\x1B[31m'", "as --bogus, control bytes still escaped"},
        {{"positional"}, "unexpected argument 'positional'", "was `unknown option`: it is no option at all"},
        {{"--", "--gif"}, "unexpected argument '--gif'", "\"--\" was an unknown option; now it ends the options"},
        {{"--vi"},
         "option '--vi' is ambiguous: --video, --video-size, --video-format",
         "new: an abbreviation that fits several options"},
        {{"--r"}, "option '--r' is ambiguous: --realtime, --rows", "new: as --vi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        capture::Options options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error));
        // The reason for a changed wording is printed only when the comparison fails.
        EXPECT_EQ(error, c.error) << (c.change != nullptr ? c.change : "unchanged");
    }
}

TEST(CaptureOptions, TypeTakesItsRowsAndEndDumps) {
    struct Case {
        std::vector<const char*> args;
        uint8_t rows;
        bool rowsGiven;
    };
    // The first and last cases both end with 25 rows, so only typeRowsGiven tells the default from
    // an explicit request.
    const Case cases[] = {
        {{"--type", "f"}, 25, false},
        {{"--type", "f", "--rows", "50", "--dump-at", "end:d"}, 50, true},
        {{"--type", "f", "--rows", "25", "--ans", "-", "--sauce", "--fail-console", "400"}, 25, true},
    };
    for (const Case& c : cases) {
        // Every case starts with --type, so the argument count (2, 6 or 9) is what identifies a
        // failing one.
        SCOPED_TRACE(c.args.size());
        capture::Options options;
        std::string error;
        ASSERT_TRUE(Parse(c.args, options, error)) << error;
        EXPECT_EQ(options.typeRows, c.rows);
        EXPECT_EQ(options.typeRowsGiven, c.rowsGiven);
    }
}
