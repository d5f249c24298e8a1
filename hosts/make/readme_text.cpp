// The head names the production, spaced out and centred as the stored
// intro's is; the rest says what the intro does and needs, which is the
// same for every made intro.
#include "hosts/make/readme_text.h"

namespace made {

namespace {

constexpr size_t kWidth = 80;

// Upper case with a blank between letters and three between words, when
// that fits; the title as it is otherwise.
std::string Spaced(const std::string& title) {
    std::string out;
    for (size_t i = 0; i < title.size(); ++i) {
        const char c = title[i];
        if (c == ' ') {
            out += "   ";
            continue;
        }
        if (!out.empty() && out.back() != ' ') out += ' ';
        out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    }
    return out.size() <= 76 ? out : title;
}

std::string Centred(const std::string& text) {
    const size_t pad = text.size() < kWidth ? (kWidth - text.size()) / 2 : 0;
    return std::string(pad, ' ') + text + "\r\n";
}

}  // namespace

std::string ReadmeText(const Production& production) {
    std::string out = "\r\n";
    out += Centred(Spaced(production.title));
    out += "\r\n";
    out += Centred("a " + production.group + " intro");
    out +=
        "\r\n"
        "  What you get\r\n"
        "  ------------\r\n"
        "  The DOS screen fades to black and the title picture fades in. Press a\r\n"
        "  key and a curtain closes over it from both sides. Then the credits\r\n"
        "  screen fades in on 50 lines of text. Press a key again and you are back\r\n"
        "  in DOS.\r\n"
        "\r\n"
        "  What it needs\r\n"
        "  -------------\r\n"
        "  A VGA card and colour monitor. ANSI.SYS (or any ANSI driver) must be\r\n"
        "  loaded from CONFIG.SYS, for example DEVICE=C:\\DOS\\ANSI.SYS, or the\r\n"
        "  credits come out as a mess of escape codes. No sound card, no mouse,\r\n"
        "  no EMS. Nothing is read from or written to your disk.\r\n"
        "\r\n"
        "  Keys\r\n"
        "  ----\r\n"
        "  Any key ........ at the title picture: on to the credits\r\n"
        "  Any key ........ at the credits: back to DOS\r\n"
        "  Ctrl-Break ..... at either screen: straight back to DOS\r\n"
        "\r\n"
        "  Start it by typing INTRO at the DOS prompt.\r\n"
        "\r\n"
        "  Spread it as it is, with this file.\r\n"
        "\r\n";
    const std::string signature = production.group + ", " + production.year;
    out += std::string(signature.size() < 76 ? 76 - signature.size() : 0, ' ') + signature + "\r\n";
    return out;
}

}  // namespace made
