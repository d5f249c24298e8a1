// The stored credits screen: 91 console lines of code page 437 text with
// ANSI escape sequences, written in order, each followed by CR LF.
#pragma once

#include <stdint.h>

struct CreditsPiece {
    const uint8_t* bytes;
    uint8_t length;  // at most 60 in the stored content
};

constexpr uint8_t kCreditsLineCount = 91;

// In writing order; line 24 is the same piece as line 23.
extern const CreditsPiece* const creditsPieces[kCreditsLineCount];
