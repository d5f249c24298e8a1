// Buffered text streams on DOS files and devices, and their checks.
//
// A failed operation records its DOS error number in the runtime (closing a
// stream that is not open records 103, writing to one that is not open for
// writing 105). While a failure is recorded, later stream operations do
// nothing. CheckStream turns a recorded failure into the run-time error
// report on standard output, "Runtime error NNN at SSSS:OOOO." CR LF, and
// ends the program with the number as exit code.
//
// On a character device ("CON") WriteLineEnd pushes the buffer to the device,
// so each line has been drawn when it returns.
#pragma once

#include <stdint.h>

#include "platform/types.h"

// The stream layer's own failure codes, beside the DOS error numbers.
constexpr uint16_t kStreamErrorNotOpen = 103;
constexpr uint16_t kStreamErrorNotOpenForOutput = 105;

constexpr uint16_t kStreamBufferSize = 128;
constexpr uint16_t kStreamNameSize = 80;

enum class StreamMode : uint8_t { Closed, Reading, Writing };

struct TextStream {
    uint16_t handle;
    StreamMode mode;
    uint8_t isDevice;
    uint16_t pending;  // bytes in buffer not yet pushed out
    char name[kStreamNameSize];
    uint8_t buffer[kStreamBufferSize];
};

void BindStream(TextStream& stream, const char* name);
void OpenStreamForReading(TextStream& stream);
void OpenStreamForWriting(TextStream& stream);
void WriteString(TextStream& stream, const uint8_t* text, uint16_t length);
void WriteLineEnd(TextStream& stream);
void CloseStream(TextStream& stream);
void CheckStream(CodeLocation where);
