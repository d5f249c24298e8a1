// The operation trace: one line per platform operation as it begins,
// "TIME EVENT ARGS", TIME in ms since power-on with three decimals, numbers
// in upper-case hex unless an event says decimal.
#pragma once

#include <stdint.h>
#include <stdio.h>

namespace pc {

class Tracer {
public:
    explicit Tracer(FILE* out);
    ~Tracer();
    Tracer(const Tracer&) = delete;
    Tracer& operator=(const Tracer&) = delete;

    // A line is Begin, then any arguments, then End.
    void Begin(uint64_t ns, const char* event);
    void Hex(uint32_t value, uint8_t digits);           // " 3C8"
    void Decimal(uint32_t value);                       // " 25"
    void Word(const char* text);                        // " open-read"
    void Bytes(const uint8_t* bytes, uint32_t length);  // " 0A1B..." as one word
    void End();

    // False once a write to the file has failed.
    bool Ok() const { return ok_; }
    void Flush();

private:
    void Put(char c) {
        if (used_ == sizeof buffer_) Drain();
        buffer_[used_++] = c;
    }
    void Drain();

    FILE* out_;
    bool ok_ = true;
    uint32_t used_ = 0;
    char buffer_[1 << 16];
};

}  // namespace pc
