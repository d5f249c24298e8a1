// The players' command line through the one option scanner every program
// shares, so the GNU forms (unambiguous abbreviations, "--" to end the
// options, --option=VALUE) and the messages are intro-capture's too.
#include "hosts/common/player_options.h"

#include <getopt.h>
#include <stdio.h>

#include <string>

#include "hosts/common/option_scanner.h"
#include "intro_version.h"
#include "results/standard_output.h"

namespace player {

// Turns argv into a Request, the Options and an exit code. The shorter ReadCommandLine calls the
// longer one with an empty list of own options. The longer one joins the common entries with the
// program's own, then takes options from the scanner until they run out, one of them prints and
// exits, or an error text appears.
const char kPromptHelp[] =
    "Press any key at the title picture and again at the credits screen.\n"
    "Back at the DOS prompt after it, type INTRO and Enter to play again, or\n"
    "COMMAND.COM's own commands (DIR, CD, TYPE README.TXT, DATE, ...); EXIT\n"
    "leaves. Backspace, Esc and F3 edit the line as in DOS; no other key ends\n"
    "anything there.\n";

Request ReadCommandLine(int argc, char** argv, const char* program, const Usage& usage, Options& options,
                        int& exitCode) {
    // The list ends at its first, zeroed entry, so no own option is copied from it.
    static const option kNone[] = {{nullptr, 0, nullptr, 0}};
    return ReadCommandLine(argc, argv, program, usage, options, exitCode, OwnOptions{kNone, nullptr, nullptr});
}

Request ReadCommandLine(int argc, char** argv, const char* program, const Usage& usage, Options& options, int& exitCode,
                        const OwnOptions& own) {
    enum { kHelp = 1, kVersion, kExit, kIntro };
    constexpr int kCommon = 4;
    // Room for four common entries, eight own ones and a terminator, 13 in all. Entries not filled
    // in are zeroed, so the table is ended however many are copied.
    option kLong[kCommon + 1 + kMaxOwnOptions] = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"exit", no_argument, nullptr, kExit},
        {"intro", required_argument, nullptr, kIntro},
    };
    for (int i = 0; i < kMaxOwnOptions && own.options[i].name != nullptr; ++i) kLong[kCommon + i] = own.options[i];
    cli::OptionScanner scanner(argc, argv, "", kLong);
    std::string error;
    int got = 0;
    const char* value = nullptr;
    while (error.empty() && scanner.Next(got, value)) {
        switch (got) {
            case kHelp:
                fputs(usage.before, stdout);
                fputs(kPromptHelp, stdout);
                fputs(usage.after, stdout);
                exitCode = results::FlushStandardOutput() ? 0 : 1;
                return Request::Exit;
            case kVersion:
                printf("%s %s\n", program, INTRO_VERSION);
                exitCode = results::FlushStandardOutput() ? 0 : 1;
                return Request::Exit;
            case kExit: options.exitAtEnd = true; break;
            case kIntro: options.introDir = value; break;
            // Own values start at 256, clear of the 1 to 4 used here, so they reach this case.
            default: own.take(got, value, own.context, error); break;
        }
    }
    // A refusal from take has ended the loop and is kept; only without one is the scanner asked
    // for its error.
    if (error.empty()) error = scanner.Error();
    if (error.empty()) return Request::Play;
    cli::SayRefused(program, error);
    exitCode = 2;
    return Request::Exit;
}

}  // namespace player
