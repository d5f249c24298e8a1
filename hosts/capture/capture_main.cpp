// intro-capture: runs the intro on the emulated PC without a window and
// records what it did. Its exit code is the intro's own; 2 for bad options,
// 3 when a key wait could never end, 1 when a file could not be read or
// written, 255 when SIGINT, SIGTERM or SIGHUP ended it.
//
// Every output is checked before any is opened, and none is opened before
// the run can start, so a refused command line changes no file. A result
// the run did not finish (a write failed, a signal came) leaves its path as
// it was.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "hosts/common/output_file.h"
#include "hosts/common/stop_signals.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"
#include "hosts/capture/capture_host.h"
#include "hosts/capture/capture_options.h"
#include "hosts/capture/sauce.h"
#include "intro/intro.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "platform/text_stream.h"
#include "intro_version.h"

namespace {

// SIGINT, SIGTERM and SIGHUP end the run at the next moment time would pass
// (or the next piece of --type input) with 255, as the window and the
// terminal player do.
void HandleStopSignals() {
    stop::Catch();
    // A reader that goes away is a write error with its reason, not a
    // silent death.
    signal(SIGPIPE, SIG_IGN);
    results::StopOutputsWhen(stop::Flag());
}

constexpr int kExitStopped = 255;

int Fail(const std::string& message) {
    fprintf(stderr, "intro-capture: %s\n", results::Printable(message).c_str());
    return 2;
}

int FailFile(const char* option, const std::string& path, const std::string& reason) {
    results::ReportOutputFailure(option, path, reason.c_str());
    return 2;
}

bool ReadInitialDac(const std::string& path, uint8_t (&dac)[pc::kDacBytes], std::string& error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path + ": " + strerror(errno);
        return false;
    }
    uint8_t extra;
    const size_t got = fread(dac, 1, sizeof dac, f);
    const bool longer = fread(&extra, 1, 1, f) == 1;
    fclose(f);
    if (got != sizeof dac || longer) {
        error = path + ": must hold exactly 768 bytes";
        return false;
    }
    for (size_t i = 0; i < sizeof dac; ++i) {
        if (dac[i] > 63) {
            error = path + ": byte " + std::to_string(i) + " is " + std::to_string(dac[i]) +
                    ", above the DAC's 6-bit maximum of 63";
            return false;
        }
    }
    return true;
}

pc::Machine machine;  // 100 KB of emulated PC: static, like the PC itself

// --type: a file written through the console as DOS's TYPE does it, piece
// by piece as it is read, up to its first Ctrl-Z (where a SAUCE record would
// begin), so an endless pipe needs no more memory than one piece.
struct TypeInput {
    int fd = -1;
    std::string path;
    uint16_t mode = kTextMode80x25;
    int readError = 0;
};
TypeInput typeInput;
uint8_t typePiece[0x8000];

bool OpenTypeInput(const std::string& path, std::string& error) {
    for (;;) {
        typeInput.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (typeInput.fd >= 0 || errno != EINTR || stop::Received() != 0) break;
    }
    if (typeInput.fd < 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    typeInput.path = path;
    return true;
}

// The rows a SAUCE record at the end of a regular file asks for; 0 when
// there is none or the input cannot be read from its end (a pipe).
uint16_t SauceRowsOfTypeInput() {
    struct stat st;
    if (fstat(typeInput.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t{capture::kSauceRecordBytes}) {
        return 0;
    }
    uint8_t record[capture::kSauceRecordBytes];
    if (pread(typeInput.fd, record, sizeof record, st.st_size - off_t{sizeof record}) != off_t{sizeof record}) {
        return 0;
    }
    uint16_t rows = 0;
    return capture::SauceRows(record, rows) ? rows : 0;
}

// Fills the piece as far as the input goes; false at its end (end of file,
// a Ctrl-Z, a read error or a signal) after the bytes before it.
bool ReadTypePiece(size_t& length) {
    length = 0;
    while (length < sizeof typePiece) {
        const ssize_t n = read(typeInput.fd, typePiece + length, sizeof typePiece - length);
        if (n < 0 && errno == EINTR && stop::Received() == 0) continue;
        if (n < 0) {
            if (errno != EINTR) typeInput.readError = errno;
            return false;
        }
        if (n == 0) return false;
        const void* eof = memchr(typePiece + length, 0x1A, static_cast<size_t>(n));
        if (eof != nullptr) {
            length = static_cast<size_t>(static_cast<const uint8_t*>(eof) - typePiece);
            return false;
        }
        length += static_cast<size_t>(n);
        if (stop::Received() != 0) return false;
    }
    return true;
}

void TypeProgram() {
    static TextStream console;
    SwitchTextMode(typeInput.mode);
    BindStream(console, "CON");
    OpenStreamForWriting(console);
    CheckStream({0x0001, 0x0001});
    bool more = true;
    while (more) {
        size_t length;
        more = ReadTypePiece(length);
        if (stop::Received() != 0) EndProgram(kExitStopped);
        if (length == 0) continue;
        WriteString(console, typePiece, static_cast<uint16_t>(length));
        CheckStream({0x0001, 0x0002});
    }
    CloseStream(console);
    CheckStream({0x0001, 0x0003});
    EndProgram(0);
}

// What the run writes, opened only once every check has passed, and
// abandoned together when it cannot finish.
struct Outputs {
    results::OutputFile ans;
    results::OutputFile trace;
    std::vector<std::string> madeFolders;  // by --dump-at, outermost first

    // Drops every unfinished result, and the folders made for dumps that
    // were never written.
    void Abandon(capture::CaptureHost* host) {
        if (host != nullptr) host->Abandon();
        ans.Discard();
        trace.Discard();
        for (auto folder = madeFolders.rbegin(); folder != madeFolders.rend(); ++folder) {
            rmdir(folder->c_str());  // only when empty
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    HandleStopSignals();
    capture::Options options;
    std::string error;
    if (!capture::ParseOptions(argc, argv, options, error)) {
        return Fail(error);
    }
    if (options.help) {
        fputs(capture::kUsage, stdout);
        return 0;
    }
    if (options.version) {
        printf("intro-capture %s\n", INTRO_VERSION);
        return 0;
    }

    // Checks: nothing is written and nothing is opened for writing.
    uint8_t initialDac[pc::kDacBytes];
    if (!options.initialDacPath.empty() && !ReadInitialDac(options.initialDacPath, initialDac, error)) {
        return Fail("--initial-dac: " + error);
    }
    if (!options.typePath.empty()) {
        if (!OpenTypeInput(options.typePath, error)) {
            return stop::Received() != 0 ? kExitStopped : Fail("--type: " + error);
        }
        uint16_t rows = options.typeRows;
        if (!options.typeRowsGiven) {
            rows = SauceRowsOfTypeInput() > 25 ? 50 : 25;
        }
        typeInput.mode = rows == 50 ? kTextMode80x50 : kTextMode80x25;
    }
    const struct {
        const char* option;
        const std::string& path;
    } files[] = {{"--ans", options.ansPath}, {"--trace", options.tracePath}, {"--gif", options.gifPath}};
    for (const auto& file : files) {
        if (!file.path.empty() && !results::CheckOutput(file.path, error)) {
            return FailFile(file.option, file.path, error);
        }
    }
    // Two results for one file: the later would replace the earlier. (One
    // device or pipe may take several.)
    for (size_t i = 0; i < std::size(files); ++i) {
        for (size_t j = i + 1; j < std::size(files); ++j) {
            struct stat st;
            const std::string& path = files[j].path;
            if (!path.empty() && path == files[i].path && (lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))) {
                return FailFile(files[j].option, path, std::string("also the ") + files[i].option + " file");
            }
        }
    }
    for (size_t i = 0; i < options.dumps.size(); ++i) {
        for (size_t j = i + 1; j < options.dumps.size(); ++j) {
            if (options.dumps[i].directory == options.dumps[j].directory) {
                return FailFile("--dump-at", options.dumps[j].directory, "given for two dumps");
            }
        }
    }
    for (const capture::DumpRequest& dump : options.dumps) {
        std::string path;
        if (!capture::CheckDumpFolder(dump.directory, path, error)) {
            return FailFile("--dump-at", path, error);
        }
    }
    if (stop::Received() != 0) return kExitStopped;

    // The program's standard output (the run-time error report) keeps out
    // of a result that goes to standard output.
    const bool resultOnStandardOutput =
        options.ansPath == "-" || options.tracePath == "-" || options.gifPath == "-";
    Outputs outputs;
    capture::CaptureHost host(options, options.ansPath.empty() ? nullptr : &outputs.ans, stop::Flag(),
                              resultOnStandardOutput ? stderr : stdout);
    bool opened = true;
    for (const capture::DumpRequest& dump : options.dumps) {
        if (opened && !capture::MakeDumpFolder(dump.directory, outputs.madeFolders, error)) {
            results::ReportOutputFailure("--dump-at", dump.directory, error.c_str());
            opened = false;
        }
    }
    opened = opened && (options.ansPath.empty() || outputs.ans.Open("--ans", options.ansPath));
    opened = opened && (options.tracePath.empty() || outputs.trace.Open("--trace", options.tracePath));
    opened = opened && host.StartRecording();
    if (!opened || stop::Received() != 0) {
        outputs.Abandon(&host);
        return stop::Received() != 0 ? kExitStopped : 2;
    }

    pc::BootToDosPrompt(machine);
    if (!options.initialDacPath.empty()) {
        memcpy(machine.dac.entries, initialDac, sizeof initialDac);
    }
    pc::FailStreamOperation(machine, options.failConsoleOp);
    std::unique_ptr<pc::Tracer> tracer;
    if (outputs.trace.IsOpen()) {
        FILE* stream = outputs.trace.Stream();
        if (stream == nullptr) {
            results::ReportOutputFailure("--trace", options.tracePath, strerror(errno));
            outputs.Abandon(&host);
            return 1;
        }
        tracer = std::make_unique<pc::Tracer>(stream);
    }
    void (*program)() = options.typePath.empty() ? +[] { RunIntro(); } : TypeProgram;
    const pc::RunResult result = pc::RunProgram(machine, host, tracer.get(), program);
    if (stop::Received() != 0) {
        tracer.reset();
        outputs.Abandon(&host);
        return kExitStopped;
    }

    bool outputsOk = host.Finish(machine);
    if (tracer != nullptr) {
        tracer->Flush();
        tracer.reset();
    }
    if (options.sauce && outputs.ans.IsOpen()) {
        // The record counts the console bytes written, whatever the file's
        // position says (a pipe has none).
        const auto record =
            capture::MakeSauceRecord(capture::CreditsSauce(static_cast<uint32_t>(outputs.ans.Written())));
        const uint8_t endOfFile = 0x1A;
        outputs.ans.Write(&endOfFile, 1);
        outputs.ans.Write(record.data(), record.size());
    }
    if (stop::Received() != 0) {
        outputs.Abandon(&host);
        return kExitStopped;
    }
    if (outputs.trace.IsOpen()) outputsOk &= outputs.trace.Commit();
    if (outputs.ans.IsOpen()) outputsOk &= outputs.ans.Commit();
    if (typeInput.readError != 0) {
        results::ReportOutputFailure("--type", typeInput.path, strerror(typeInput.readError));
        outputsOk = false;
    }
    if (host.Stuck()) {
        fprintf(stderr, "intro-capture: the intro waits for a key at %llu ms and no more keys are scheduled\n",
                static_cast<unsigned long long>(host.StuckAtNs() / pc::kNsPerMs));
        return 3;
    }
    if (!outputsOk) {
        return 1;
    }
    return result.exitCode;
}
