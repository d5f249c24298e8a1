// A result's failure in one line: the program's name, the label, the path
// and the reason, control bytes escaped.
#include "results/messages.h"

#include <errno.h>
#include <stdio.h>

namespace results {

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static const char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

void ReportOutputFailure(const char* label, const std::string& path, const char* reason) {
    const std::string shown = Printable(path == "-" ? "standard output" : path);
    if (label != nullptr) {
        fprintf(stderr, "%s: %s: %s: %s\n", program_invocation_short_name, label, shown.c_str(),
                Printable(reason).c_str());
    } else {
        fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, shown.c_str(), Printable(reason).c_str());
    }
}

}  // namespace results
