// The players' command line through getopt_long, which gives the GNU forms
// for free: unambiguous abbreviations, "--" to end the options, and its own
// messages for unknown options.
#include "hosts/common/player_options.h"

#include <getopt.h>
#include <stdio.h>

#include "hosts/common/output_file.h"
#include "intro_version.h"

namespace player {

Request ReadCommandLine(int argc, char** argv, const char* program, const char* usage, Options& options,
                        int& exitCode) {
    static const option kNone[] = {{nullptr, 0, nullptr, 0}};
    return ReadCommandLine(argc, argv, program, usage, options, exitCode, OwnOptions{kNone, nullptr, nullptr});
}

Request ReadCommandLine(int argc, char** argv, const char* program, const char* usage, Options& options,
                        int& exitCode, const OwnOptions& own) {
    enum { kHelp = 1, kVersion, kExit, kIntro };
    constexpr int kCommon = 4;
    option kLong[kCommon + 1 + kMaxOwnOptions] = {
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {"exit", no_argument, nullptr, kExit},
        {"intro", required_argument, nullptr, kIntro},
    };
    for (int i = 0; i < kMaxOwnOptions && own.options[i].name != nullptr; ++i) kLong[kCommon + i] = own.options[i];
    optind = 0;  // glibc: a full fresh scan, also for a second call in one process
    opterr = 1;
    auto bad = [&] {
        fprintf(stderr, "Try '%s --help' for more information.\n", program);
        exitCode = 2;
        return Request::Exit;
    };
    for (;;) {
        // A leading ':' would change the messages; '+' stops at the first
        // argument that is no option, which is then reported below.
        const int got = getopt_long(argc, argv, "+", kLong, nullptr);
        if (got == -1) break;
        switch (got) {
            case kHelp:
                fputs(usage, stdout);
                exitCode = results::StandardOutputWritten() ? 0 : 1;
                return Request::Exit;
            case kVersion:
                printf("%s %s\n", program, INTRO_VERSION);
                exitCode = results::StandardOutputWritten() ? 0 : 1;
                return Request::Exit;
            case kExit:
                options.exitAtEnd = true;
                break;
            case kIntro:
                options.introDir = optarg;
                break;
            default:
                if (got >= kOwnOptionBase && own.take != nullptr) {
                    if (!own.take(got, optarg, own.context)) return bad();
                    break;
                }
                return bad();  // getopt_long has named the option
        }
    }
    if (optind < argc) {
        fprintf(stderr, "%s: unexpected argument '%s'\n", program, argv[optind]);
        return bad();
    }
    return Request::Play;
}

}  // namespace player
