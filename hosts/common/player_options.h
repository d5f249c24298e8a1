// The command line of the two players, intro and intro-term, in the GNU
// style: --help and --version print and exit 0 before anything is opened
// (1 when they cannot be written); --exit ends the session when the
// presentation ends instead of returning to the DOS prompt (as DOS
// emulators' option of that name does); --intro DIR plays the intro that
// intro-make wrote into DIR.
#pragma once

#include <string>

struct option;

namespace player {

struct Options {
    bool exitAtEnd = false;
    const char* introDir = nullptr;  // --intro DIR: a made intro's folder
};

// What the command line asks for.
enum class Request { Play, Exit };

// The paragraph of --help on what the keys do at the title picture, the
// credits screen and the DOS prompt: the same in every player.
extern const char kPromptHelp[];

// A player's --help: `before` (the usage line, what the program does and
// its options, then a blank line), the prompt's paragraph, and `after`
// (the player's own keys, which go on that paragraph, and its exit status).
struct Usage {
    const char* before;
    const char* after;
};

// Reads argv. Request::Exit comes with the process's exit code in
// `exitCode`: 0 once --help (`usage`, on standard output) or --version has
// been printed, 1 when standard output could not take it, 2 after a bad
// option or argument (said on standard error in one line, with a pointer
// to --help).
Request ReadCommandLine(int argc, char** argv, const char* program, const Usage& usage, Options& options,
                        int& exitCode);

// A program's own options beside the common ones: getopt_long entries
// (ended by a zeroed one, at most kMaxOwnOptions) whose `val` is at least
// kOwnOptionBase, each handed to `take` with its argument (null for none).
// `take` refuses a bad argument by filling `error` with one line,
// "--OPTION: what is wrong", which is said with the program's name.
constexpr int kOwnOptionBase = 256;
constexpr int kMaxOwnOptions = 8;
struct OwnOptions {
    const option* options;
    void (*take)(int val, const char* argument, void* context, std::string& error);
    void* context;
};
Request ReadCommandLine(int argc, char** argv, const char* program, const Usage& usage, Options& options, int& exitCode,
                        const OwnOptions& own);

}  // namespace player
