// Buffered, allocation-free formatting of the operation trace.
#include "platform/emulated/trace.h"

namespace pc {
namespace {
constexpr char kHexDigits[] = "0123456789ABCDEF";
}

Tracer::Tracer(FILE* out) : out_(out) {}

// Flushes but does not close the FILE, so the file must still be open when the tracer is
// destroyed.
Tracer::~Tracer() { Flush(); }

void Tracer::Drain() {
    if (used_ != 0 && fwrite(buffer_, 1, used_, out_) != used_) {
        ok_ = false;
    }
    // Emptied even after a short write: Put relies on Drain to make room, so the unwritten bytes
    // are dropped and ok_ stays false.
    used_ = 0;
}

void Tracer::Flush() {
    Drain();
    if (fflush(out_) != 0) {
        ok_ = false;
    }
}

// Sub-microsecond time is cut off, not rounded: 1234567890 ns gives 1234567 us, printed as
// 1234.567.
void Tracer::Begin(uint64_t ns, const char* event) {
    const uint64_t micros = ns / 1000;
    char digits[24];
    int n = 0;
    uint64_t whole = micros / 1000;
    do {
        digits[n++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (n > 0) Put(digits[--n]);
    Put('.');
    const uint32_t fraction = static_cast<uint32_t>(micros % 1000);
    Put(static_cast<char>('0' + fraction / 100));
    Put(static_cast<char>('0' + fraction / 10 % 10));
    Put(static_cast<char>('0' + fraction % 10));
    Put(' ');
    for (const char* p = event; *p != 0; ++p) Put(*p);
}

void Tracer::Hex(uint32_t value, uint8_t digits) {
    Put(' ');
    // Takes 1 to 8 digits, highest first: 3 gives shifts 8, 4, 0. Higher nibbles of the value are
    // dropped, and 9 would shift by 32, which is undefined.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        Put(kHexDigits[(value >> shift) & 0xF]);
    }
}

void Tracer::Decimal(uint32_t value) {
    Put(' ');
    char digits[12];
    int n = 0;
    // Runs at least once, so 0 prints as "0".
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0) Put(digits[--n]);
}

void Tracer::Word(const char* text) {
    Put(' ');
    for (const char* p = text; *p != 0; ++p) Put(*p);
}

void Tracer::Bytes(const uint8_t* bytes, uint32_t length) {
    Put(' ');
    for (uint32_t i = 0; i < length; ++i) {
        Put(kHexDigits[bytes[i] >> 4]);
        Put(kHexDigits[bytes[i] & 0xF]);
    }
}

// The line may stay in the buffer until it fills or Flush runs.
void Tracer::End() { Put('\n'); }

}  // namespace pc
