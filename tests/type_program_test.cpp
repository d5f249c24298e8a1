// intro-capture's --type program run as the intro is, through RunProgram:
// the file's bytes reach the console and the screen up to the first Ctrl-Z,
// on 25 rows unless a SAUCE record or --rows asks for 50, and a missing
// file is refused with the system's reason.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "hosts/capture/sauce.h"
#include "hosts/capture/type_program.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace {

// Time stands still and no key comes: --type waits for none.
class ConsoleHost final : public pc::Host {
public:
    uint64_t NowNs() override { return 0; }
    bool RunUntil(pc::Machine&, uint64_t) override { return true; }
    bool AwaitKey(pc::Machine&) override { return false; }
    void ConsoleBytes(const uint8_t* bytes, uint16_t length) override { console.append(bytes, bytes + length); }
    std::string console;
};

// mkstemp writes the chosen name over the Xs, so the name must be a writable array. The file stays
// until the caller unlinks it.
std::string TempFile(const std::string& bytes) {
    char name[] = "/tmp/type_program_XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return name;
}

struct Typed {
    pc::RunResult result;
    std::string console;
    std::unique_ptr<pc::Machine> machine;
};

// TypeProgram is handed no path: it reads the input that OpenTypeInput set up, so the open must
// come before the run, and the close after it, before the next call opens another file.
Typed Type(const std::string& bytes, uint8_t rows, bool rowsGiven) {
    const std::string path = TempFile(bytes);
    std::string reason;
    Typed typed;
    typed.machine = std::make_unique<pc::Machine>();
    EXPECT_TRUE(capture::OpenTypeInput(path, rows, rowsGiven, reason)) << reason;
    // The name goes as soon as the input is open, so no file stays in /tmp; nothing after this may
    // open the path again.
    unlink(path.c_str());
    pc::BootToDosPrompt(*typed.machine);
    ConsoleHost host;
    typed.result = pc::RunProgram(*typed.machine, host, nullptr, capture::TypeProgram);
    typed.console = host.console;
    capture::CloseTypeInput();
    return typed;
}

std::string SauceAt50Rows() {
    const auto record = capture::MakeSauceRecord(capture::CreditsSauce(5));
    return std::string(record.begin(), record.end());
}

TEST(TypeProgram, WritesTheFileUpToItsFirstCtrlZOntoTheScreenAndEndsWithZero) {
    // The escape ends after 1a only because N is no hex digit; a hidden text starting with A to F
    // would be read as part of it.
    const Typed typed = Type("HELLO\x1aNOT SHOWN", 25, false);
    EXPECT_EQ(typed.result.end, pc::RunEnd::Program);
    EXPECT_EQ(typed.result.exitCode, 0);
    EXPECT_EQ(typed.console, "HELLO");
    const pc::TextScreen& text = typed.machine->text;
    // A cell is two bytes, the character and its attribute, here 07h (\a), so five letters take
    // bytes 0 to 9. Byte 10 is the sixth character, still a space: neither the Ctrl-Z nor the text
    // behind it was drawn.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.cells), 10), std::string("H\aE\aL\aL\aO\a"));
    EXPECT_EQ(text.cells[10], ' ');
    EXPECT_EQ(capture::TypeInputError(), 0);
}

TEST(TypeProgram, TakesItsRowsFromTheSauceRecordUnlessTheyAreGiven) {
    // The last two cases differ only in rowsGiven: the same bytes give the record's 50 rows when
    // it is false and the caller's 25 when it is true.
    const struct {
        std::string bytes;
        uint8_t rows;
        bool rowsGiven;
        unsigned expectRows;
    } kCases[] = {
        {"plain", 25, false, 25},
        {"plain", 50, true, 50},
        {"TEXT\x1a" + SauceAt50Rows(), 25, false, 50},
        {"TEXT\x1a" + SauceAt50Rows(), 25, true, 25},
    };
    for (const auto& c : kCases) {
        const Typed typed = Type(c.bytes, c.rows, c.rowsGiven);
        // A uint8_t would be printed as a character, hence the int.
        EXPECT_EQ(typed.machine->text.rows, c.expectRows) << c.bytes.size() << " bytes, rows " << int{c.rows};
    }
}

TEST(TypeProgram, RefusesAFileThatCannotBeOpened) {
    std::string reason;
    EXPECT_FALSE(capture::OpenTypeInput("/nonexistent/input.ans", 25, false, reason));
    EXPECT_EQ(reason, "No such file or directory");
}

}  // namespace
