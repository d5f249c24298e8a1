// The players' command line: --help and --version answer and end before
// anything is opened, --exit (or an unambiguous abbreviation) and --intro
// DIR are taken,
// and anything else is refused with code 2 and a pointer to --help on
// standard error, with nothing on standard output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/player_options.h"

namespace {

TEST(PlayerOptions, EachCommandLineGivesItsRequest) {
    struct Case {
        std::vector<const char*> args;
        player::Request request;
        int exitCode;        // with Request::Exit
        bool exitAtEnd;      // with Request::Play
        // What standard output and standard error hold at least; "" for
        // nothing at all: a refused option prints nothing on standard
        // output, an accepted one nothing on standard error.
        const char* stdoutHas;
        const char* stderrHas;
        const char* introDir = "";  // --intro's folder, with Request::Play
    };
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
        {{"--intro"}, player::Request::Exit, 2, false, "", "requires an argument"},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        std::vector<std::string> storage = {"player"};
        for (const char* a : c.args) storage.push_back(a);
        for (std::string& s : storage) argv.push_back(s.data());
        argv.push_back(nullptr);
        SCOPED_TRACE(storage.size() > 1 ? storage[1] : "(none)");
        player::Options options;
        int exitCode = -1;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const player::Request got = player::ReadCommandLine(static_cast<int>(storage.size()), argv.data(), "player",
                                                            "Usage: player [OPTION]...\n", options, exitCode);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(got, c.request);
        if (got == player::Request::Exit) {
            EXPECT_EQ(exitCode, c.exitCode);
        } else {
            EXPECT_EQ(options.exitAtEnd, c.exitAtEnd);
            EXPECT_STREQ(options.introDir != nullptr ? options.introDir : "", c.introDir);
        }
        for (const auto& [text, has] : {std::pair{out, c.stdoutHas}, std::pair{err, c.stderrHas}}) {
            if (*has == '\0') {
                EXPECT_EQ(text, "");
            } else {
                EXPECT_NE(text.find(has), std::string::npos) << text;
            }
        }
    }
}

}  // namespace
