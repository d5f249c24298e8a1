// Test support: runs a program on a fresh emulated PC under the headless
// host, with the operation trace captured in memory and split into lines.
#pragma once

#include <stdio.h>
#include <stdlib.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/capture/capture_host.h"
#include "hosts/capture/capture_options.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"

namespace testing_support {

// Runs a program on a booted machine and gathers what a test wants to inspect afterwards. Record
// boots the machine, lets the caller prepare it, and runs the program under a RecordingHost, which
// forwards to the headless host while copying output into the RecordedRun. The tracer writes to a
// memory stream, which ParseTrace turns into TraceLines once the stream is closed.
struct TraceLine {
    double ms;
    std::string event;
    std::vector<std::string> args;
};

struct RecordedRun {
    // Kept after the run, so a test can examine the state the program left behind.
    std::unique_ptr<pc::Machine> machine = std::make_unique<pc::Machine>();
    pc::RunResult result{};
    std::vector<TraceLine> trace;
    std::string console;  // bytes that reached the console device
    std::string standardOutput;
    bool stuck = false;

    // Gives the matching lines in trace order as pointers into trace, so the run must outlive them
    // and its trace must stay unchanged.
    std::vector<const TraceLine*> Events(const std::string& event) const {
        std::vector<const TraceLine*> out;
        for (const TraceLine& line : trace) {
            if (line.event == event) out.push_back(&line);
        }
        return out;
    }
};

// The headless host, also keeping what reached the console device and what
// the program wrote to standard output.
class RecordingHost final : public pc::Host {
public:
    // Both strings are held by reference and must outlive the host; Record passes fields of its
    // own result.
    RecordingHost(const capture::Options& options, std::string& console, std::string& standardOutput)
        : inner_(options, nullptr), console_(console), standardOutput_(standardOutput) {}
    uint64_t NowNs() override { return inner_.NowNs(); }
    bool RunUntil(pc::Machine& m, uint64_t deadline) override { return inner_.RunUntil(m, deadline); }
    bool AwaitKey(pc::Machine& m) override { return inner_.AwaitKey(m); }
    void KeyWaitBegins(pc::Machine& m, uint32_t n) override { inner_.KeyWaitBegins(m, n); }
    void ConsoleBytes(const uint8_t* b, uint16_t n) override {
        inner_.ConsoleBytes(b, n);
        console_.append(reinterpret_cast<const char*>(b), n);
    }
    // Collected here only; the inner host does not receive these bytes.
    void StandardOutput(const uint8_t* b, uint16_t n) override {
        standardOutput_.append(reinterpret_cast<const char*>(b), n);
    }
    bool Stuck() const { return inner_.Stuck(); }

private:
    capture::CaptureHost inner_;
    std::string& console_;
    std::string& standardOutput_;
};

// Splits each line at white space into time, event and arguments: "1.5 x 7 8" becomes 1.5, "x" and
// {"7", "8"}. An argument containing a blank would become two.
inline std::vector<TraceLine> ParseTrace(const std::string& text) {
    std::vector<TraceLine> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        TraceLine parsed;
        words >> parsed.ms >> parsed.event;
        std::string arg;
        while (words >> arg) parsed.args.push_back(arg);
        lines.push_back(std::move(parsed));
    }
    return lines;
}

// Boots to the DOS prompt, applies `prepare`, runs `program` and collects
// everything. `options` chooses keys, dumps and fault injection.
template <typename Prepare>
RecordedRun Record(void (*program)(), const capture::Options& options, Prepare prepare) {
    RecordedRun run;
    pc::BootToDosPrompt(*run.machine);
    pc::FailStreamOperation(*run.machine, options.failConsoleOp);
    // Comes after the boot, so the caller's changes act on a machine already at the prompt and are
    // in place when the program starts.
    prepare(*run.machine);
    char* traceText = nullptr;
    size_t traceSize = 0;
    FILE* traceFile = open_memstream(&traceText, &traceSize);
    {
        // The block ends the host and tracer before the stream is closed, so stuck has to be read
        // inside it.
        RecordingHost host(options, run.console, run.standardOutput);
        pc::Tracer tracer(traceFile);
        run.result = pc::RunProgram(*run.machine, host, &tracer, program);
        tracer.Flush();
        run.stuck = host.Stuck();
    }
    // open_memstream guarantees the pointer and size only after a flush or close, so the text is
    // read after this. The buffer then belongs to the caller, hence the free below.
    fclose(traceFile);
    run.trace = ParseTrace(std::string(traceText, traceSize));
    free(traceText);
    return run;
}

inline RecordedRun Record(void (*program)(), const capture::Options& options = {}) {
    return Record(program, options, [](pc::Machine&) {});
}

inline capture::Options WithKeys(const std::string& list) {
    capture::Options options;
    std::string error;
    options.keysGiven = true;
    // A bad key list is a mistake in the test itself, so it ends the process instead of running
    // with the wrong keys.
    if (!capture::ParseKeyList(list, options.keys, error)) abort();
    return options;
}

}  // namespace testing_support
