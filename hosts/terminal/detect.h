// What a terminal can show, and so how the player draws on it: the title
// picture as an image (the kitty graphics protocol, sixel, iTerm2 inline
// images) or as symbols, and the colours of its cells (24-bit, the
// 256-colour palette, the 16 ANSI colours). Taken from the terminal
// database and the environment and, where they do not tell, from the
// terminal's own answers to two queries; the command line overrides both.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "hosts/terminal/frame.h"

namespace term {

enum class Graphics : uint8_t { Kitty, Sixel, Iterm, Symbols };

struct OutputMode {
    Graphics graphics = Graphics::Symbols;
    ColourDepth depth = ColourDepth::Palette256;
};

// What the terminal said to kQueries.
struct Answers {
    bool complete = false;  // it answered the device attributes query, sent last
    bool kitty = false;     // its graphics protocol answered OK
    bool sixel = false;     // its primary device attributes list 4 (sixel)
};

// The kitty graphics query (a 1x1 image it only checks) and the primary
// device attributes query. Every terminal of the VT100 line answers the
// second, so its answer ends the wait.
extern const char kQueries[];

// What the environment `envp` (NAME=value strings, null-terminated) tells
// through the terminal database and the variables terminals set. `ask` is
// set when whether it takes graphics is not known without asking.
OutputMode DetectMode(const char* const* envp, bool& ask);

// The mode once the terminal answered (or not: `answers.complete` false
// after the timeout): the environment's colours, graphics from the answers.
OutputMode ApplyAnswers(OutputMode fromEnvironment, const Answers& answers);

// Scans what the terminal sent back for the answers to kQueries.
Answers ReadAnswers(const char* bytes, size_t length);

// The names --graphics and --colors take; false for any other.
bool GraphicsFromName(const char* name, Graphics& out);
bool DepthFromName(const char* name, ColourDepth& out);

}  // namespace term
