// A result's failure in one line: the program's name, the label, the path
// and the reason, control bytes escaped.
#include "results/messages.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>

namespace results {

namespace {

// The length of the UTF-8 character that starts `text` (its shortest form,
// not a surrogate, at most U+10FFFF), 0 when none does.
size_t Utf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte & 0x3F);
    }
    constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    // The C1 controls are a terminal's escapes too.
    if (value < 0xA0) return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i++];
            continue;
        }
        const size_t length = byte >= 0x80 ? Utf8Length(text.substr(i)) : 0;
        if (length != 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
        ++i;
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
