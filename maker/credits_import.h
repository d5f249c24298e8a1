// The credits screen a group brings: an ANSI file of 80 columns and up to
// 50 rows as ANSI editors save it (SAUCE record or not, code page 437), or
// a plain text file (UTF-8 or code page 437), cut into the console lines
// the credits writer pushes through "CON", each followed by CR LF.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace maker {

// The longest line the writer is given; with its CR LF it fits the
// console stream's buffer and reaches the device in one write.
constexpr size_t kMaxCreditsLineBytes = 60;

struct MadeCredits {
    // Code page 437 text and ESC sequences (cursor forward, cursor up,
    // select graphic rendition; ESC is the only control byte), each at most
    // 60 bytes. Written in order on the blank 80x50 screen from the top left
    // corner, each followed by CR LF, they draw the file's screen without
    // scrolling and end in the default colours. A row that needs no drawing
    // between drawn ones is an empty line. Ordinary art takes one to a few
    // lines a row; a screen whose every cell changes both colours takes
    // about 950.
    std::vector<std::vector<uint8_t>> lines;
    bool iceColours = false;  // the SAUCE record asks for bright backgrounds
                              // instead of blink (attribute bit 7)
    int rows = 0;             // rows down to the last one drawn, at most 50
};

// Reads the file at `path` and makes its lines, then proves them by writing
// them through the emulated console on a blank 80x50 screen and holding the
// result against the screen the file shows. What the DOS console cannot
// show is refused. False, with `error` one line: "PATH: REASON", or
// "PATH: row R, column C: REASON" for a fault at a place on the screen.
bool ImportCredits(const std::string& path, MadeCredits& out, std::string& error);

// The same for a file already in memory; `name` stands for the path in the
// error and decides, by an .ANS ending, that the file is ANSI even without
// an escape in it.
bool ImportCreditsBytes(const std::vector<uint8_t>& file, const std::string& name, MadeCredits& out,
                        std::string& error);

}  // namespace maker
