// The page keeps its markup; only the text inside four elements changes
// and one script is loaded first, so a changed page still takes them.
#include "hosts/make/made_page.h"

namespace made {

const char* const kPageFiles[3] = {"intro.wasm", "intro-wasm.js", "intro.svg"};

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

namespace {

// Every `from` in `text` as `to`.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

bool MadePageIndex(const std::string& page, const Production& production, std::string& out, std::string& error) {
    const size_t headEnd = page.find("</head>");
    // The page's own words about the production: its about header, or at
    // least its heading.
    size_t headingStart = page.find("<header id=\"about\"");
    size_t headingEnd = headingStart == std::string::npos ? headingStart : page.find("</header>", headingStart);
    if (headingEnd == std::string::npos) {
        headingStart = page.find("<h1");
        headingEnd = headingStart == std::string::npos ? headingStart : page.find("</h1>", headingStart);
    }
    if (headEnd == std::string::npos || headingEnd == std::string::npos) {
        error = headEnd == std::string::npos ? "index.html has no </head>" : "index.html has no <h1>";
        return false;
    }
    // The stored production's names, as the page's build wrote them
    // (escaped), in the head and the heading only.
    const Production& stored = StoredProduction();
    auto made = [&](std::string part) {
        for (const auto& [from, to] :
             {std::pair{Escaped(stored.title), Escaped(production.title)},
              std::pair{Escaped(stored.group), Escaped(production.group)}, std::pair{stored.year, production.year}}) {
            ReplaceAll(part, from, to);
        }
        return part;
    };
    out = made(page.substr(0, headEnd)) + page.substr(headEnd, headingStart - headEnd) +
          made(page.substr(headingStart, headingEnd - headingStart)) + page.substr(headingEnd);
    // The page's script is written into it by its build, named.
    const std::string script = "<script id=\"intro-script\">";
    const size_t at = out.find(script);
    if (at == std::string::npos) {
        error = "index.html does not hold the page's script";
        return false;
    }
    out.insert(at, "<script src=\"made-intro.js\"></script>\n");
    return true;
}

std::vector<uint8_t> DosZip(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files, int year) {
    auto crc32 = [](const std::vector<uint8_t>& bytes) {
        uint32_t crc = 0xFFFFFFFF;
        for (uint8_t b : bytes) {
            crc ^= b;
            for (int k = 0; k < 8; ++k) crc = crc >> 1 ^ (0xEDB88320 & (0 - (crc & 1)));
        }
        return ~crc;
    };
    std::vector<uint8_t> zip, directory;
    auto put = [](std::vector<uint8_t>& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) to.push_back(static_cast<uint8_t>(value >> 8 * i));
    };
    const uint16_t time = 12 << 11;  // noon
    const uint16_t date = static_cast<uint16_t>((year - 1980) << 9 | 1 << 5 | 1);
    for (const auto& [name, bytes] : files) {
        const uint32_t crc = crc32(bytes);
        const uint32_t offset = static_cast<uint32_t>(zip.size());
        // Local header, stored (no compression): the DOS files are small
        // beside the page, and every unzip takes it.
        put(zip, 0x04034B50, 4);
        put(zip, 10, 2);  // version needed: 1.0
        put(zip, 0, 2);   // flags
        put(zip, 0, 2);   // stored
        put(zip, time, 2);
        put(zip, date, 2);
        put(zip, crc, 4);
        put(zip, static_cast<uint32_t>(bytes.size()), 4);
        put(zip, static_cast<uint32_t>(bytes.size()), 4);
        put(zip, static_cast<uint32_t>(name.size()), 2);
        put(zip, 0, 2);
        zip.insert(zip.end(), name.begin(), name.end());
        zip.insert(zip.end(), bytes.begin(), bytes.end());
        // Its central directory record: made by MS-DOS, the archive bit set.
        put(directory, 0x02014B50, 4);
        put(directory, 10, 2);  // made by: MS-DOS, version 1.0
        put(directory, 10, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, time, 2);
        put(directory, date, 2);
        put(directory, crc, 4);
        put(directory, static_cast<uint32_t>(bytes.size()), 4);
        put(directory, static_cast<uint32_t>(bytes.size()), 4);
        put(directory, static_cast<uint32_t>(name.size()), 2);
        put(directory, 0, 2);  // extra
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0x20, 4);
        put(directory, offset, 4);
        directory.insert(directory.end(), name.begin(), name.end());
    }
    const uint32_t directoryAt = static_cast<uint32_t>(zip.size());
    zip.insert(zip.end(), directory.begin(), directory.end());
    put(zip, 0x06054B50, 4);
    put(zip, 0, 2);
    put(zip, 0, 2);
    put(zip, static_cast<uint32_t>(files.size()), 2);
    put(zip, static_cast<uint32_t>(files.size()), 2);
    put(zip, static_cast<uint32_t>(directory.size()), 4);
    put(zip, directoryAt, 4);
    put(zip, 0, 2);
    return zip;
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
           "window.madeIntro = {\n  exe: '" +
           Base64(exe.data(), exe.size()) + "',\n  readme: '" + Base64(bytes(readme), readme.size()) +
           "',\n  details: '" + Base64(bytes(details), details.size()) + "',\n  picture: '" + words + "'\n};\n";
}

std::string PictureWords(const Production& production) {
    return "the title picture of " + production.title + ", an intro by " + production.group + " (" + production.year +
           ").";
}

}  // namespace made
