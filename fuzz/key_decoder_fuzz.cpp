// libFuzzer target for the terminal's key decoder: the input is what a
// terminal sent, byte by byte, with a pause (the escape time-out) after each
// 00h byte. It aborts if one byte or one time-out gives more than two words,
// a word is empty, or a sequence is still pending after its time-out.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include "hosts/terminal/key_decoder.h"

namespace {

void Check(uint8_t count, const uint16_t (&words)[term::KeyDecoder::kMaxWords]) {
    if (count > term::KeyDecoder::kMaxWords) abort();
    for (uint8_t i = 0; i < count; ++i) {
        if (words[i] == 0) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    term::KeyDecoder decoder;
    uint16_t words[term::KeyDecoder::kMaxWords];
    for (size_t i = 0; i < size; ++i) {
        Check(decoder.Feed(data[i], words), words);
        if (data[i] == 0) {
            Check(decoder.Expire(words), words);
            if (decoder.Pending()) abort();
        }
    }
    Check(decoder.Expire(words), words);
    if (decoder.Pending()) abort();
    return 0;
}
