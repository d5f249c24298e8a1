// The command line of every program, read the GNU way through getopt_long:
// unambiguous abbreviations (--vers is --version), --option=VALUE beside
// --option VALUE, "--" to end the options, and no arguments after them. A
// refused command line is said in one form, whichever program refuses it:
//   PROGRAM: unknown option '--bogus'
//   PROGRAM: option '--vi' is ambiguous: --video, --video-size
//   PROGRAM: --gif: missing value
//   PROGRAM: --exit: takes no value
//   PROGRAM: unexpected argument 'file'
// each followed on the same line by a pointer to --help.
#pragma once

#include <string>

struct option;

namespace cli {

// Reads argv's options one at a time, in order. `table` is getopt_long's own
// (ended by a zeroed entry); each entry's `val` tells the options apart and
// must not be a character of `shortOptions` unless it is that option's
// short form (as 'h' for --help and -h).
class OptionScanner {
public:
    OptionScanner(int argc, const char* const* argv, const char* shortOptions, const option* table);

    // The next option: true with its `val` and its value (null for an
    // option without one). False at the end of the options, or at the
    // first that is refused, with the reason in Error().
    bool Next(int& val, const char*& value);

    // Why the command line was refused, in one line without the program's
    // name (as above); empty when it was not.
    const std::string& Error() const { return error_; }

    // "--NAME" of the entry whose `val` is `val`, as messages name it.
    std::string Name(int val) const;

private:
    void Refuse(int got, const char* typed);

    int argc_;
    char* const* argv_;
    std::string shortOptions_;
    const option* table_;
    std::string error_;
};

// Says a refused command line on standard error, in one line:
// "PROGRAM: ERROR. Try 'PROGRAM --help' for more information."
void SayRefused(const char* program, const std::string& error);

}  // namespace cli
