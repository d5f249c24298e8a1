// The command line of the two players, intro and intro-term, in the GNU
// style: --help and --version print and exit 0 before anything is opened
// (1 when they cannot be written);
// --exit ends the session when the presentation ends instead of returning
// to the DOS prompt (as DOS emulators' option of that name does).
#pragma once

namespace player {

struct Options {
    bool exitAtEnd = false;
};

// What the command line asks for.
enum class Request { Play, Exit };

// Reads argv. Request::Exit comes with the process's exit code in
// `exitCode`: 0 once --help (`usage`, on standard output) or --version has
// been printed, 1 when standard output could not take it, 2 after a bad option or argument (said on standard error
// with a pointer to --help).
Request ReadCommandLine(int argc, char** argv, const char* program, const char* usage, Options& options,
                        int& exitCode);

}  // namespace player
