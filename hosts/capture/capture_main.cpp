// intro-capture: runs the intro on the emulated PC without a window and
// records what it did. Its exit code is the intro's own; 2 for bad options,
// 3 when a key wait could never end, 1 when an output could not be written.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <string>

#include "hosts/capture/capture_host.h"
#include "hosts/capture/capture_options.h"
#include "emulated/host.h"
#include "intro/intro.h"
#include "emulated/machine.h"
#include "platform/termination.h"
#include "platform/text_screen.h"
#include "platform/text_stream.h"
#include "hosts/capture/sauce.h"
#include "emulated/trace.h"
#include "intro_version.h"

namespace {

int Fail(const std::string& message) {
    fprintf(stderr, "intro-capture: %s\n", message.c_str());
    return 2;
}

// mkdir -p
bool MakeDirectories(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || (path[i] == '/' && i > 0)) {
            partial = path.substr(0, i);
            if (mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadInitialDac(const std::string& path, uint8_t (&dac)[pc::kDacBytes], std::string& error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "--initial-dac: cannot open " + path + ": " + strerror(errno);
        return false;
    }
    uint8_t extra;
    const size_t got = fread(dac, 1, sizeof dac, f);
    const bool longer = fread(&extra, 1, 1, f) == 1;
    fclose(f);
    if (got != sizeof dac || longer) {
        error = "--initial-dac: " + path + " must hold exactly 768 bytes";
        return false;
    }
    for (size_t i = 0; i < sizeof dac; ++i) {
        if (dac[i] > 63) {
            error = "--initial-dac: byte " + std::to_string(i) + " is " + std::to_string(dac[i]) +
                    ", above the DAC's 6-bit maximum of 63";
            return false;
        }
    }
    return true;
}

pc::Machine machine;  // 100 KB of emulated PC: static, like the PC itself

// --type: a file written through the console as DOS's TYPE does it, up to
// its first Ctrl-Z (where a SAUCE record would begin).
std::string typeBytes;
uint16_t typeMode = kTextMode80x25;

bool ReadTypeFile(const std::string& path, std::string& error) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = "--type: cannot open " + path + ": " + strerror(errno);
        return false;
    }
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, f)) > 0) typeBytes.append(chunk, got);
    const bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) {
        error = "--type: cannot read " + path;
        return false;
    }
    const size_t eof = typeBytes.find('\x1A');
    if (eof != std::string::npos) typeBytes.resize(eof);
    return true;
}

void TypeProgram() {
    static TextStream console;
    SwitchTextMode(typeMode);
    BindStream(console, "CON");
    OpenStreamForWriting(console);
    CheckStream({0x0001, 0x0001});
    for (size_t at = 0; at < typeBytes.size(); at += 0x8000) {
        const size_t length = std::min<size_t>(0x8000, typeBytes.size() - at);
        WriteString(console, reinterpret_cast<const uint8_t*>(typeBytes.data() + at),
                    static_cast<uint16_t>(length));
        CheckStream({0x0001, 0x0002});
    }
    CloseStream(console);
    CheckStream({0x0001, 0x0003});
    EndProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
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
    uint8_t initialDac[pc::kDacBytes];
    if (!options.initialDacPath.empty() && !ReadInitialDac(options.initialDacPath, initialDac, error)) {
        return Fail(error);
    }
    if (!options.typePath.empty()) {
        if (!ReadTypeFile(options.typePath, error)) return Fail(error);
        typeMode = options.typeRows == 50 ? kTextMode80x50 : kTextMode80x25;
    }
    for (const capture::DumpRequest& dump : options.dumps) {
        if (!MakeDirectories(dump.directory)) {
            return Fail("--dump-at: cannot create directory " + dump.directory + ": " + strerror(errno));
        }
    }
    FILE* ans = nullptr;
    if (!options.ansPath.empty() && (ans = fopen(options.ansPath.c_str(), "wb")) == nullptr) {
        return Fail("--ans: cannot write " + options.ansPath + ": " + strerror(errno));
    }
    FILE* traceFile = nullptr;
    if (!options.tracePath.empty() && (traceFile = fopen(options.tracePath.c_str(), "wb")) == nullptr) {
        return Fail("--trace: cannot write " + options.tracePath + ": " + strerror(errno));
    }

    pc::BootToDosPrompt(machine);
    if (!options.initialDacPath.empty()) {
        memcpy(machine.dac.entries, initialDac, sizeof initialDac);
    }
    pc::FailStreamOperation(machine, options.failConsoleOp);

    capture::CaptureHost host(options, ans);
    if (!host.RecordingReady()) {
        return 2;  // the recorder has said why, in one line
    }
    std::unique_ptr<pc::Tracer> tracer;
    if (traceFile != nullptr) {
        tracer = std::make_unique<pc::Tracer>(traceFile);
    }
    void (*program)() = options.typePath.empty() ? +[] { RunIntro(); } : TypeProgram;
    const pc::RunResult result = pc::RunProgram(machine, host, tracer.get(), program);
    bool outputsOk = host.Finish(machine);
    if (tracer != nullptr) {
        tracer->Flush();
        outputsOk &= tracer->Ok();
        tracer.reset();
        outputsOk &= fclose(traceFile) == 0;
    }
    if (ans != nullptr) {
        if (options.sauce) {
            const long size = ftell(ans);
            const auto record = capture::MakeSauceRecord(capture::CreditsSauce(static_cast<uint32_t>(size)));
            outputsOk &= fputc(0x1A, ans) != EOF;
            outputsOk &= fwrite(record.data(), 1, record.size(), ans) == record.size();
        }
        outputsOk &= fclose(ans) == 0;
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
