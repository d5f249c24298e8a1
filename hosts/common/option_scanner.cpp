// getopt_long with its own messages turned off: the refusals are worded
// here, so that every program says them alike, with control bytes escaped.
#include "hosts/common/option_scanner.h"

#include <getopt.h>
#include <stdio.h>
#include <string.h>

#include "results/messages.h"

namespace cli {
namespace {

std::string Quoted(const char* text) { return "'" + results::Printable(text) + "'"; }

}  // namespace

OptionScanner::OptionScanner(int argc, const char* const* argv, const char* shortOptions, const option* table)
    // getopt_long only reorders argv, and "+" keeps it from doing that: the
    // strings are never written.
    : argc_(argc),
      argv_(const_cast<char* const*>(argv)),
      shortOptions_(std::string("+:") + shortOptions),
      table_(table) {
    optind = 0;  // glibc: a full fresh scan, also for a second one in one process
    opterr = 0;
}

bool OptionScanner::Next(int& val, const char*& value) {
    if (!error_.empty()) return false;
    // The argument getopt_long reads from: the next one, or the one whose
    // letters (-hx) it is still going through. optind has moved past it
    // when a refusal comes back, unless more letters follow.
    const int at = optind < 1 ? 1 : optind;
    const int got = getopt_long(argc_, argv_, shortOptions_.c_str(), table_, nullptr);
    if (got == -1) {
        if (optind < argc_) error_ = "unexpected argument " + Quoted(argv_[optind]);
        return false;
    }
    if (got == '?' || got == ':') {
        Refuse(got, argv_[at]);
        return false;
    }
    val = got;
    value = optarg;
    return true;
}

void OptionScanner::Refuse(int got, const char* typed) {
    if (got == ':') {
        error_ = Name(optopt) + ": missing value";
        return;
    }
    const bool longOption = strncmp(typed, "--", 2) == 0;
    if (optopt != 0 && longOption) {
        error_ = Name(optopt) + ": takes no value";
        return;
    }
    if (!longOption) {
        // One letter, maybe of several after one dash (-hx): getopt has
        // kept which.
        const char shortName[] = {'-', static_cast<char>(optopt), '\0'};
        error_ = "unknown option " + Quoted(shortName);
        return;
    }
    // An abbreviation that fits several options, or a name that fits none
    // (no name at all, as in --=VALUE, fits none).
    const char* equals = strchr(typed, '=');
    const std::string name(typed + 2, equals == nullptr ? strlen(typed + 2) : static_cast<size_t>(equals - typed - 2));
    std::string fits;
    int count = 0;
    for (const option* o = table_; o->name != nullptr; ++o) {
        if (strncmp(o->name, name.c_str(), name.size()) != 0) continue;
        fits += (count++ == 0 ? "--" : ", --") + std::string(o->name);
    }
    const std::string shown = Quoted(("--" + name).c_str());
    error_ = count > 1 && !name.empty() ? "option " + shown + " is ambiguous: " + fits : "unknown option " + shown;
}

std::string OptionScanner::Name(int val) const {
    for (const option* o = table_; o->name != nullptr; ++o) {
        if (o->val == val && o->flag == nullptr) return std::string("--") + o->name;
    }
    return "-" + std::string(1, static_cast<char>(val));
}

void SayRefused(const char* program, const std::string& error) {
    fprintf(stderr, "%s: %s. Try '%s --help' for more information.\n", program, results::Printable(error).c_str(),
            program);
}

}  // namespace cli
