// The players' command line: --help and --version answer and end before
// anything is opened, --exit (or an unambiguous abbreviation) and --intro
// DIR are taken,
// and anything else is refused with code 2 and a pointer to --help on
// standard error, with nothing on standard output.
#include <getopt.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/player_options.h"

namespace {

TEST(PlayerOptions, EachCommandLineGivesItsRequest) {
    struct Case {
        // The arguments after the program name, which the loop puts in front itself.
        std::vector<const char*> args;
        player::Request request;
        int exitCode;    // with Request::Exit
        // Compared for Play rows alone, so its value in an Exit row such as --exit --help has no
        // effect.
        bool exitAtEnd;  // with Request::Play
        // What standard output and standard error hold at least; "" for
        // nothing at all: a refused option prints nothing on standard
        // output, an accepted one nothing on standard error.
        const char* stdoutHas;
        const char* stderrHas;
        // The default lets rows without --intro leave this field out.
        const char* introDir = "";  // --intro's folder, with Request::Play
    };
    // --ex is accepted here because --exit is the one option it can stand for; the next test adds
    // --extra, and the same abbreviation becomes ambiguous. A bare -- ends the options, so a file
    // after it is still an unexpected argument.
    const Case cases[] = {
        {{}, player::Request::Play, 0, false, "", ""},
        {{"--exit"}, player::Request::Play, 0, true, "", ""},
        {{"--ex"}, player::Request::Play, 0, true, "", ""},
        {{"--exit", "--"}, player::Request::Play, 0, true, "", ""},
        {{"--help"}, player::Request::Exit, 0, false, "Usage: player", ""},
        {{"--exit", "--help"}, player::Request::Exit, 0, true, "Usage: player", ""},
        {{"--version"}, player::Request::Exit, 0, false, "player ", ""},
        {{"--bogus"}, player::Request::Exit, 2, false, "", "Try 'player --help'"},
        {{"--exit=1"}, player::Request::Exit, 2, false, "", "--help"},
        {{"-x"}, player::Request::Exit, 2, false, "", "--help"},
        {{"file"}, player::Request::Exit, 2, false, "", "unexpected argument 'file'"},
        {{"--", "file"}, player::Request::Exit, 2, false, "", "unexpected argument 'file'"},
        {{"--intro", "release"}, player::Request::Play, 0, false, "", "", "release"},
        {{"--intro=a b", "--exit"}, player::Request::Play, 0, true, "", "", "a b"},
        {{"--intro"}, player::Request::Exit, 2, false, "", "--intro: missing value"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> storage = {"player"};
        for (const char* a : c.args) storage.push_back(a);
        // The pointers are taken after storage has its final size. Taken earlier, they could
        // dangle once a push_back moved the strings.
        for (std::string& s : storage) argv.push_back(s.data());
        // Ends the list with a null pointer, as in the argv that main receives; the count passed
        // below does not include it.
        argv.push_back(nullptr);
        SCOPED_TRACE(storage.size() > 1 ? storage[1] : "(none)");
        player::Options options;
        // No row expects -1, so an Exit request that leaves the code unset is noticed.
        int exitCode = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const player::Request got =
            player::ReadCommandLine(static_cast<int>(storage.size()), argv.data(), "player",
                                    player::Usage{"Usage: player [OPTION]...\n", ""}, options, exitCode);
        // Both captures end before the first check, so that gtest's own failure output reaches the
        // terminal and not the captured text.
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.request);
        if (got == player::Request::Exit) {
            EXPECT_EQ(exitCode, c.exitCode);
        } else {
            EXPECT_EQ(options.exitAtEnd, c.exitAtEnd);
            // A null folder means that --intro was not given; it is mapped to the empty string so
            // that it can be compared with the rows.
            EXPECT_STREQ(options.introDir != nullptr ? options.introDir : "", c.introDir);
        }
        for (const auto& [text, has] : {std::pair{out, c.stdoutHas}, std::pair{err, c.stderrHas}}) {
            // The empty string needs its own branch: find would locate it in any text, and
            // unwanted output would pass.
            if (*has == '\0') {
                EXPECT_EQ(text, "");
            } else {
                EXPECT_NE(text.find(has), std::string::npos) << text;
            }
        }
    }
}

// A player's own options go through the same scanner, and every refusal,
// the scanner's or an own option's, is one line in the form intro-capture
// says it in, with the pointer to --help on it.
TEST(PlayerOptions, OwnOptionsAndRefusalsInTheSharedForm) {
    // Own option values start at kOwnOptionBase, where the shared scanner expects them, and kExtra
    // is the next one up.
    enum { kDepth = player::kOwnOptionBase, kExtra };
    // The row of zeros ends the list, as getopt_long requires.
    static const option kOwn[] = {
        {"depth", required_argument, nullptr, kDepth},
        {"extra", no_argument, nullptr, kExtra},
        {nullptr, 0, nullptr, 0},
    };
    struct Taken {
        std::string depth;
        bool extra = false;
    };
    // The lambda captures nothing and receives its Taken through the context pointer. It reports a
    // refusal by filling in error, without the program name or the pointer to --help, which appear
    // in the final line all the same.
    const auto take = [](int val, const char* argument, void* context, std::string& error) {
        Taken& taken = *static_cast<Taken*>(context);
        // This branch comes first because --extra has no value; the branches below build a string
        // from argument and need a real one.
        if (val == kExtra) {
            taken.extra = true;
        } else if (std::string(argument) == "1" || std::string(argument) == "2") {
            taken.depth = argument;
        } else {
            error = std::string("--depth: takes 1 or 2, not '") + argument + "'";
        }
    };
    const std::string more = ". Try 'player --help' for more information.\n";
    struct Case {
        std::vector<const char*> args;
        std::string said;  // on standard error; "" for an accepted line
        const char* depth;
        bool extra;
    };
    // The options are taken in order as they are scanned: in the last row --extra has already been
    // applied when file is refused, so extra stays true. The row with the escape byte expects it
    // spelled out as \x1B, so that the raw control character is not sent to the terminal.
    const Case cases[] = {
        {{"--dep=2", "--extr"}, "", "2", true},
        {{"--depth", "1", "--"}, "", "1", false},
        {{"--depth=3"}, "player: --depth: takes 1 or 2, not '3'" + more, "", false},
        {{"--depth"}, "player: --depth: missing value" + more, "", false},
        {{"--extra=1"}, "player: --extra: takes no value" + more, "", false},
        {{"--ex"}, "player: option '--ex' is ambiguous: --exit, --extra" + more, "", false},
        {{"--bogus"}, "player: unknown option '--bogus'" + more, "", false},
        {{"-x"}, "player: unknown option '-x'" + more, "", false},
        {{"--depth=\x1b[2J"}, "player: --depth: takes 1 or 2, not '\\x1B[2J'" + more, "", false},
        {{"--extra", "file"}, "player: unexpected argument 'file'" + more, "", true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> storage = {"player"};
        for (const char* a : c.args) storage.push_back(a);
        std::vector<char*> argv;
        for (std::string& a : storage) argv.push_back(a.data());
        argv.push_back(nullptr);
        SCOPED_TRACE(storage[1]);
        player::Options options;
        Taken taken;
        int exitCode = -1;
        testing::internal::CaptureStderr();
        const player::Request got =
            player::ReadCommandLine(static_cast<int>(storage.size()), argv.data(), "player", player::Usage{"", ""},
                                    options, exitCode, player::OwnOptions{kOwn, take, &taken});
        // The whole text is compared, not a part of it, so a second line or a missing prefix
        // fails.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.said);
        EXPECT_EQ(got, c.said.empty() ? player::Request::Play : player::Request::Exit);
        if (!c.said.empty()) {
            EXPECT_EQ(exitCode, 2);
        }
        // Checked on refused lines as well: --depth=3 must leave the depth empty and not store the
        // bad value.
        EXPECT_EQ(taken.depth, c.depth);
        EXPECT_EQ(taken.extra, c.extra);
    }
}

TEST(PlayerOptions, HelpIsTheUsageAroundThePromptsParagraph) {
    // String literals are const while argv is not, hence the casts.
    char* argv[] = {const_cast<char*>("player"), const_cast<char*>("--help"), nullptr};
    player::Options options;
    int exitCode = -1;
    testing::internal::CaptureStdout();
    // Usage holds two pieces of text, and the prompts paragraph is expected between them: the
    // first piece opens the help and the second closes it.
    player::ReadCommandLine(2, argv, "player", player::Usage{"Usage: player\n\n", "Esc does nothing.\n"}, options,
                            exitCode);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Usage: player\n\n") + player::kPromptHelp + "Esc does nothing.\n");
    EXPECT_EQ(exitCode, 0);
}

}  // namespace
