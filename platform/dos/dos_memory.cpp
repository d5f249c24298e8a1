// The block moves the compiler calls for struct copies and clears. Built
// without the loop-to-call rewriting, or these loops would call themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

// Copies upwards, so a destination starting inside the source would overwrite bytes not yet read;
// memmove handles that overlap.
void* memcpy(void* destination, const void* source, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
    return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (d < s) {
        for (size_t i = 0; i < count; ++i) d[i] = s[i];
    } else {
        // Going down from the end, a move of 3 bytes up by 1 reads s[2] before d[1] overwrites it.
        // The index is i - 1 because an unsigned i cannot pass below 0.
        for (size_t i = count; i > 0; --i) d[i - 1] = s[i - 1];
    }
    return destination;
}

void* memset(void* destination, int value, size_t count) {
    uint8_t* d = static_cast<uint8_t*>(destination);
    for (size_t i = 0; i < count; ++i) d[i] = static_cast<uint8_t>(value);
    return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    for (size_t i = 0; i < count; ++i) {
        // The first difference decides, and bytes compare unsigned: 0x80 ranks above 0x7F.
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    }
    return 0;
}
}
