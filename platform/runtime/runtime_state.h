// The DOS runtime's own state and its pure rules, shared by every backend:
// the failure a stream operation starts from, and how a keyboard word from
// INT 16h becomes the characters WaitForKey gives out.
#pragma once

#include <stdint.h>

#include "platform/text_stream.h"

namespace runtime {

// What the runtime keeps between calls. The backend owns the storage (see
// runtime::State() in dos_services.h), so each run of the program starts
// from zero.
struct RuntimeState {
    uint16_t ioResult;    // DOS error number of the first failed stream op; 0 when none
    uint8_t pendingScan;  // scan code kept after an extended key's 0
};

enum class StreamOperation : uint8_t { Bind, OpenRead, OpenWrite, Write, LineEnd, Close };

// DOS wrote fewer bytes than asked: the disk is full.
constexpr uint16_t kErrorDiskFull = 101;
constexpr uint16_t kStandardOutputHandle = 1;

// The failure an operation on a stream in `mode` records before it touches
// DOS: writing needs a stream open for writing, closing an open one.
constexpr uint16_t StreamStateError(StreamOperation op, StreamMode mode) {
    if ((op == StreamOperation::Write || op == StreamOperation::LineEnd) && mode != StreamMode::Writing) {
        return kStreamErrorNotOpenForOutput;
    }
    if (op == StreamOperation::Close && mode == StreamMode::Closed) {
        return kStreamErrorNotOpen;
    }
    return 0;
}

struct KeyRead {
    uint8_t character;    // what this wait returns
    uint8_t pendingScan;  // what the next wait returns without reading, 0 if nothing
};

// A keyboard word is scan code << 8 | character. Function and cursor keys
// carry character 0, and the grey keys of an enhanced keyboard E0h over a
// scan code (the enhanced read keeps it): both give 0 now and the scan code
// at the next wait. E0h with scan code 0 is the character typed on the
// numeric pad with Alt, and stays a character.
constexpr KeyRead DecodeKeyWord(uint16_t word) {
    const uint8_t character = static_cast<uint8_t>(word & 0xFF);
    const uint8_t scan = static_cast<uint8_t>(word >> 8);
    if (character == 0 || (character == 0xE0 && scan != 0)) {
        return KeyRead{0, scan};
    }
    return KeyRead{character, 0};
}

}  // namespace runtime
