// The page keeps its markup; only the text inside four elements changes
// and one script is loaded first, so a changed page still takes them.
#include "hosts/make/made_page.h"

namespace made {

const char* const kPageFiles[3] = {"intro.js", "intro.wasm", "intro-wasm.js"};

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// The text between `open`'s end (the first '>' from it, or the closing
// quote of an attribute when `open` ends in one) and `close`, replaced.
bool ReplaceBetween(std::string& page, const std::string& open, const std::string& close, const std::string& text,
                    const char* what, std::string& error) {
    const size_t at = page.find(open);
    if (at == std::string::npos) {
        error = std::string("index.html has no ") + what;
        return false;
    }
    size_t from = at + open.size();
    if (open.back() != '"') {
        from = page.find('>', at);
        if (from == std::string::npos) {
            error = std::string("index.html has no ") + what;
            return false;
        }
        ++from;
    }
    const size_t to = page.find(close, from);
    if (to == std::string::npos) {
        error = std::string("index.html has no end to its ") + what;
        return false;
    }
    page.replace(from, to - from, text);
    return true;
}

std::string Base64(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        const uint32_t n = static_cast<uint32_t>(bytes[i]) << 16 | (i + 1 < length ? bytes[i + 1] << 8 : 0) |
                           (i + 2 < length ? bytes[i + 2] : 0);
        out += kDigits[n >> 18 & 63];
        out += kDigits[n >> 12 & 63];
        out += i + 1 < length ? kDigits[n >> 6 & 63] : '=';
        out += i + 2 < length ? kDigits[n & 63] : '=';
    }
    return out;
}

}  // namespace

bool MadePageIndex(const std::string& page, const Production& production, std::string& out, std::string& error) {
    out = page;
    const std::string title = Escaped(production.title);
    const std::string by = Escaped(production.group) + " (" + production.year + ")";
    if (!ReplaceBetween(out, "<title", "</title>", title, "<title>", error) ||
        !ReplaceBetween(out, "<meta name=\"description\" content=\"", "\"",
                        title + ", an intro by " + by + ", played on an emulated VGA PC in the browser.",
                        "description", error) ||
        !ReplaceBetween(out, "<h1", "</h1>", title + ": an intro by " + by + " on an emulated VGA PC", "<h1>",
                        error)) {
        return false;
    }
    const std::string script = "<script defer src=\"intro.js\"></script>";
    const size_t at = out.find(script);
    if (at == std::string::npos) {
        error = "index.html does not load intro.js";
        return false;
    }
    out.insert(at, "<script src=\"made-intro.js\"></script>\n");
    return true;
}

std::string MadeIntroScript(const std::vector<uint8_t>& exe, const std::string& readme, const std::string& details,
                            const std::string& picture) {
    auto bytes = [](const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); };
    // The words as a JavaScript string: quotes, backslashes and controls
    // escaped, "</" broken so that no markup ends early.
    std::string words;
    for (char c : picture) {
        if (c == '\'' || c == '\\') {
            words += '\\';
            words += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            words += ' ';
        } else if (c == '/' && !words.empty() && words.back() == '<') {
            words += "\\/";
        } else {
            words += c;
        }
    }
    return "// The intro this page plays, made by intro-make: its INTRO.EXE, README.TXT\n"
           "// and DETAILS.TXT, and what the screen reader text says of its picture.\n"
           "window.madeIntro = {\n  exe: '" + Base64(exe.data(), exe.size()) + "',\n  readme: '" +
           Base64(bytes(readme), readme.size()) + "',\n  details: '" + Base64(bytes(details), details.size()) +
           "',\n  picture: '" + words + "'\n};\n";
}

std::string PictureWords(const Production& production) {
    return "the title picture of " + production.title + ", an intro by " + production.group + " (" +
           production.year + ").";
}

}  // namespace made
