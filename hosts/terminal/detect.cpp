// The terminal's kind of output from the terminal database (libchafa's),
// the environment and the terminal's answers.
#include "hosts/terminal/detect.h"

#include <chafa.h>
#include <string.h>

namespace term {

namespace {

// The value of `name` in `envp`, or null.
const char* Lookup(const char* const* envp, const char* name) {
    // The entry must match the whole name up to its '=', so looking up TERM skips TERM_PROGRAM=x.
    // The result points into the entry itself, nothing is copied, and a variable set to nothing
    // gives an empty string, not null.
    const size_t length = strlen(name);
    for (const char* const* entry = envp; *entry != nullptr; ++entry) {
        if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
    }
    return nullptr;
}

// Takes the null that Lookup gives for an unset variable and answers false.
bool StartsWith(const char* text, const char* prefix) {
    return text != nullptr && strncmp(text, prefix, strlen(prefix)) == 0;
}

// The database's answers for this environment.
struct Known {
    bool kitty, sixel, iterm, palette256;
};

// The cast only fits the library's parameter type. The default database is shared and stays the
// library's, while the detected info is ours to release, after its answers are held as plain
// bools.
Known FromDatabase(const char* const* envp) {
    ChafaTermDb* db = chafa_term_db_get_default();
    ChafaTermInfo* info = chafa_term_db_detect(db, const_cast<gchar**>(envp));
    const Known known{
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1) != FALSE,
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS) != FALSE,
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE) != FALSE,
        chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FGBG_256) != FALSE,
    };
    chafa_term_info_unref(info);
    return known;
}

}  // namespace

// i=31 names the query's image; a=q asks only whether it would be taken;
// the payload is one RGB pixel.
const char kQueries[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

OutputMode DetectMode(const char* const* envp, bool& ask) {
    // Cleared first, so that only the last branch below, where nothing told of graphics, can leave
    // it set.
    ask = false;
    const Known known = FromDatabase(envp);
    const char* termName = Lookup(envp, "TERM");
    const char* colorterm = Lookup(envp, "COLORTERM");
    // A multiplexer shows what it understands itself, which is cells.
    const bool multiplexed = Lookup(envp, "TMUX") != nullptr || Lookup(envp, "STY") != nullptr ||
                             StartsWith(termName, "screen") || StartsWith(termName, "tmux");
    const bool console = termName != nullptr && strcmp(termName, "linux") == 0;

    OutputMode mode;
    // A shell inside a multiplexer can inherit KITTY_WINDOW_ID from the terminal around it, so the
    // variable counts only outside one.
    const bool kitty = !multiplexed && (known.kitty || Lookup(envp, "KITTY_WINDOW_ID") != nullptr);
    // Tested before COLORTERM, so COLORTERM=truecolor does not raise the depth on the Linux
    // console or where the database knows no 256-colour sequence.
    if (console || !known.palette256) {
        mode.depth = ColourDepth::Colours16;
    } else if (DepthFromColorterm(colorterm) == ColourDepth::Direct || kitty || (!multiplexed && known.iterm)) {
        mode.depth = ColourDepth::Direct;
    } else {
        mode.depth = ColourDepth::Palette256;
    }
    if (multiplexed || console) {
        mode.graphics = Graphics::Symbols;
    } else if (kitty) {
        mode.graphics = Graphics::Kitty;
    } else if (known.iterm) {
        mode.graphics = Graphics::Iterm;
    } else if (known.sixel) {
        mode.graphics = Graphics::Sixel;
    } else {
        mode.graphics = Graphics::Symbols;
        // An unset TERM is still worth asking; "dumb" is not, as it promises no handling of escape
        // sequences.
        ask = termName == nullptr || strcmp(termName, "dumb") != 0;
    }
    return mode;
}

// Kitty wins when both were answered. With neither, as after a timeout, the environment's graphics
// stay, and the depth is never touched.
OutputMode ApplyAnswers(OutputMode fromEnvironment, const Answers& answers) {
    OutputMode mode = fromEnvironment;
    if (answers.kitty) {
        mode.graphics = Graphics::Kitty;
    } else if (answers.sixel) {
        mode.graphics = Graphics::Sixel;
    }
    return mode;
}

Answers ReadAnswers(const char* bytes, size_t length) {
    Answers answers;
    // Each answer is told by its first three bytes, hence the bound; bytes that start neither
    // answer are stepped over.
    for (size_t i = 0; i + 2 < length; ++i) {
        if (bytes[i] != '\x1b') continue;
        if (bytes[i + 1] == '_' && bytes[i + 2] == 'G') {
            // ESC _ G i=31;OK ESC backslash, or an error message instead of OK.
            size_t end = i + 3;
            while (end < length && bytes[end] != '\x1b') ++end;
            const char* body = bytes + i + 3;
            const size_t n = end - (i + 3);
            const char* semicolon = static_cast<const char*>(memchr(body, ';', n));
            // The length tests come before the compares because the buffer need not end in a null.
            // An error text after the semicolon leaves `kitty` false.
            if (semicolon != nullptr && n >= 4 && strncmp(body, "i=31", 4) == 0 &&
                static_cast<size_t>(body + n - semicolon) >= 3 && strncmp(semicolon, ";OK", 3) == 0) {
                answers.kitty = true;
            }
            // The loop's own step then lands on the ESC that ended the body, so an answer that
            // follows directly is not missed.
            i = end - 1;
        } else if (bytes[i + 1] == '[' && bytes[i + 2] == '?') {
            // ESC [ ? Ps ; ... c: the device's attributes.
            size_t end = i + 3;
            while (end < length && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) ++end;
            // An answer cut short leaves `complete` false, so a caller can scan again once more
            // bytes have come.
            if (end == length || bytes[end] != 'c') continue;
            answers.complete = true;
            // A number past any feature's is refused, not wrapped into one.
            constexpr uint32_t kMostFeature = 65535;
            uint32_t value = 0;
            bool first = true;
            // Runs through the closing 'c' so that the last number is tested too. In ESC [ ? 62 ;
            // 4 c the 62 is passed over as the first, and the 4, ended by the 'c', sets `sixel`.
            for (size_t k = i + 3; k <= end; ++k) {
                if (bytes[k] >= '0' && bytes[k] <= '9') {
                    if (value <= kMostFeature) value = value * 10 + static_cast<uint32_t>(bytes[k] - '0');
                    continue;
                }
                // The first parameter is the device class; the rest its features.
                if (!first && value == 4) answers.sixel = true;
                first = false;
                value = 0;
            }
            i = end;
        }
    }
    return answers;
}

// The match is exact, case included, and `out` keeps its value when the name is unknown, so a
// default set beforehand survives.
bool GraphicsFromName(const char* name, Graphics& out) {
    static constexpr struct {
        const char* name;
        Graphics graphics;
    } kNames[] = {{"kitty", Graphics::Kitty},
                  {"sixel", Graphics::Sixel},
                  {"iterm", Graphics::Iterm},
                  {"symbols", Graphics::Symbols}};
    for (const auto& n : kNames) {
        if (strcmp(name, n.name) == 0) {
            out = n.graphics;
            return true;
        }
    }
    return false;
}

// Works as GraphicsFromName does; "full" is the name for 24-bit colour.
bool DepthFromName(const char* name, ColourDepth& out) {
    static constexpr struct {
        const char* name;
        ColourDepth depth;
    } kNames[] = {{"full", ColourDepth::Direct}, {"256", ColourDepth::Palette256}, {"16", ColourDepth::Colours16}};
    for (const auto& n : kNames) {
        if (strcmp(name, n.name) == 0) {
            out = n.depth;
            return true;
        }
    }
    return false;
}

}  // namespace term
