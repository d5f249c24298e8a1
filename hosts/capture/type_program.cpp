// The --type program and its input: one descriptor and one piece buffer,
// static as a DOS program's data is.
#include "hosts/capture/type_program.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hosts/capture/sauce.h"
#include "hosts/common/stop_signals.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "platform/text_stream.h"

namespace capture {
namespace {

constexpr uint8_t kExitStopped = 255;

struct TypeInput {
    int fd = -1;
    uint16_t mode = kTextMode80x25;
    int readError = 0;
};
TypeInput input;
uint8_t piece[0x8000];

bool Stopped() { return stop::Received() != 0; }

// The rows a SAUCE record at the end of a regular file asks for; 0 when
// there is none or the input cannot be read from its end (a pipe).
uint16_t SauceRowsOfInput() {
    struct stat st;
    if (fstat(input.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t{kSauceRecordBytes}) {
        return 0;
    }
    uint8_t record[kSauceRecordBytes];
    if (pread(input.fd, record, sizeof record, st.st_size - off_t{sizeof record}) != off_t{sizeof record}) {
        return 0;
    }
    uint16_t rows = 0;
    return SauceRows(record, rows) ? rows : 0;
}

// Fills the piece as far as the input goes; false at its end (end of file,
// a Ctrl-Z, a read error or a signal) after the bytes before it.
bool ReadPiece(size_t& length) {
    length = 0;
    while (length < sizeof piece) {
        if (Stopped()) return false;  // a signal before the read would not end it
        const ssize_t n = read(input.fd, piece + length, sizeof piece - length);
        if (n < 0 && errno == EINTR && !Stopped()) continue;
        if (n < 0) {
            if (errno != EINTR) input.readError = errno;
            return false;
        }
        if (n == 0) return false;
        const void* eof = memchr(piece + length, 0x1A, static_cast<size_t>(n));
        if (eof != nullptr) {
            length = static_cast<size_t>(static_cast<const uint8_t*>(eof) - piece);
            return false;
        }
        length += static_cast<size_t>(n);
        if (Stopped()) return false;
    }
    return true;
}

}  // namespace

bool OpenTypeInput(const std::string& path, uint8_t rows, bool rowsGiven, std::string& reason) {
    CloseTypeInput();
    while (!Stopped()) {
        input.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (input.fd >= 0 || errno != EINTR) break;
    }
    if (input.fd < 0) {
        reason = strerror(Stopped() ? EINTR : errno);
        return false;
    }
    if (!rowsGiven) rows = SauceRowsOfInput() > 25 ? 50 : 25;
    input.mode = rows == 50 ? kTextMode80x50 : kTextMode80x25;
    return true;
}

void TypeProgram() {
    static TextStream console;
    SwitchTextMode(input.mode);
    BindStream(console, "CON");
    OpenStreamForWriting(console);
    CheckStream({0x0001, 0x0001});
    bool more = true;
    while (more) {
        size_t length;
        more = ReadPiece(length);
        if (Stopped()) EndProgram(kExitStopped);
        if (length == 0) continue;
        WriteString(console, piece, static_cast<uint16_t>(length));
        CheckStream({0x0001, 0x0002});
    }
    CloseStream(console);
    CheckStream({0x0001, 0x0003});
    EndProgram(0);
}

int TypeInputError() { return input.readError; }

void CloseTypeInput() {
    if (input.fd >= 0) close(input.fd);
    input = TypeInput{};
}

}  // namespace capture
