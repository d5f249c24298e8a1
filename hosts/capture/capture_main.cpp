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

#include <memory>
#include <string>
#include <vector>

#include "credits/credits.h"
#include "hosts/capture/capture_host.h"
#include "hosts/capture/capture_options.h"
#include "hosts/capture/dumps.h"
#include "hosts/capture/production.h"
#include "hosts/capture/sauce.h"
#include "hosts/capture/type_program.h"
#include "hosts/common/option_scanner.h"
#include "hosts/common/stop_signals.h"
#include "hosts/make/made_intro.h"
#include "intro/intro.h"
#include "intro_version.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"
#include "results/messages.h"
#include "results/output_file.h"
#include "results/paths.h"
#include "results/standard_output.h"
#include "results/stop_flag.h"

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

// A failure after a stop signal is the signal's doing: not reported, and
// the exit code is 255.
int Fail(const std::string& message) {
    if (stop::Received() == 0) fprintf(stderr, "intro-capture: %s\n", results::Printable(message).c_str());
    return 2;
}

int FailFile(const char* option, const std::string& path, const std::string& reason) {
    if (stop::Received() == 0) results::ReportOutputFailure(option, path, reason.c_str());
    return 2;
}

// Read straight from the descriptor: a pipe that never delivers is waited
// on only until a stop signal.
bool ReadInitialDac(const std::string& path, uint8_t (&dac)[pc::kDacBytes], std::string& error) {
    int fd = -1;
    while (stop::Received() == 0) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 || errno != EINTR) break;
    }
    if (fd < 0) {
        error = path + ": " + strerror(errno);
        return false;
    }
    // One byte past the DAC tells a longer file.
    uint8_t bytes[sizeof dac + 1];
    size_t got = 0;
    while (got < sizeof bytes && stop::Received() == 0) {
        const ssize_t n = read(fd, bytes + got, sizeof bytes - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = path + ": " + strerror(errno);
            close(fd);
            return false;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (stop::Received() != 0) {
        error = path + ": " + strerror(EINTR);
        return false;
    }
    if (got != sizeof dac) {
        error = path + ": must hold exactly 768 bytes";
        return false;
    }
    memcpy(dac, bytes, sizeof dac);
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

// What the run writes, opened only once every check has passed, and
// abandoned together when it cannot finish.
struct Outputs {
    results::OutputFile ans;
    results::OutputFile trace;
    std::vector<std::string> madeFolders;  // by --dump-at, outermost first

    // Drops every unfinished result.
    void Abandon(capture::CaptureHost* host) {
        if (host != nullptr) host->Abandon();
        ans.Discard();
        trace.Discard();
    }
};

// One run from the command line to its exit code, in steps. Each step
// gives kGoOn to go on to the next, or the exit code; a stop signal is
// looked at between the steps alone: whatever a step was doing when it
// came (a read, a write, the run itself) gives up on the signal, silently.
struct Run {
    capture::Options options;
    uint8_t initialDac[pc::kDacBytes];
    Outputs outputs;
    std::unique_ptr<capture::CaptureHost> host;
    std::unique_ptr<pc::Tracer> tracer;
    pc::RunResult result{};
    bool outputsOk = true;  // the run's own outputs (dumps, GIF, video) all written
    int argc = 0;
    char** argv = nullptr;
    // --intro's folder, which the run shows and the SAUCE record names.
    std::unique_ptr<made::MadeIntro> made;
    made::Production production = made::StoredProduction();
};

constexpr int kGoOn = -1;

// Reads the command line and checks every input and output: nothing is
// written and nothing is opened for writing.
int Check(Run& run) {
    capture::Options& options = run.options;
    std::string error;
    if (!capture::ParseOptions(run.argc, run.argv, options, error)) {
        if (stop::Received() == 0) cli::SayRefused("intro-capture", error);
        return 2;
    }
    if (options.help || options.version) {
        if (options.help) {
            fputs(capture::kUsage, stdout);
        } else {
            printf("intro-capture %s\n", INTRO_VERSION);
        }
        return results::FlushStandardOutput() ? 0 : 1;
    }
    if (!options.initialDacPath.empty() && !ReadInitialDac(options.initialDacPath, run.initialDac, error)) {
        return Fail("--initial-dac: " + error);
    }
    if (!options.introPath.empty()) {
        run.made = std::make_unique<made::MadeIntro>();
        if (!made::ReadMadeIntro(options.introPath, *run.made, error)) return Fail("--intro: " + error);
        made::UseMadeIntro(*run.made);
        run.production = run.made->production;
        // The bind, the two opens, a write and a line end per line, the close.
        const uint32_t consoleOps = 3 + 2u * creditsScreen.lineCount + 1;
        if (options.failConsoleOp > consoleOps) {
            return Fail("--fail-console: this intro makes " + std::to_string(consoleOps) +
                        " console stream operations, so operation " + std::to_string(options.failConsoleOp) +
                        " never comes");
        }
    }
    // The video's tags name the production the run shows.
    const capture::ProductionDetails details =
        run.made != nullptr
            ? capture::ProductionDetails{run.production.title, run.production.group, run.production.year}
            : capture::StoredProductionDetails();
    capture::TagVideo(details, INTRO_VERSION, options.video);
    if (!options.typePath.empty() &&
        !capture::OpenTypeInput(options.typePath, options.typeRows, options.typeRowsGiven, error)) {
        return Fail("--type: " + options.typePath + ": " + error);
    }
    const struct {
        const char* option;
        const std::string& path;
    } files[] = {{"--ans", options.ansPath},
                 {"--trace", options.tracePath},
                 {"--gif", options.gifPath},
                 {"--video", options.videoPath},
                 {"--thumbnail", options.thumbnailPath}};
    for (const auto& file : files) {
        if (!file.path.empty() && !results::CheckOutput(file.path, error)) {
            return FailFile(file.option, file.path, error);
        }
    }
    // A video frame that the encoder cannot hold in memory is refused now,
    // not an hour into encoding.
    if (!options.videoPath.empty() && recording::VideoAvailable() &&
        !recording::VideoMemoryFits(options.video, error)) {
        return Fail("--video-size: " + error);
    }
    // An .mp4 is rewritten at its end (its index moves to the front), so it
    // needs a regular file, or a new one.
    struct stat videoTarget;
    if (options.video.kind == recording::VideoKind::Mp4 && !options.videoPath.empty() &&
        stat(options.videoPath.c_str(), &videoTarget) == 0 && !S_ISREG(videoTarget.st_mode)) {
        return FailFile("--video", options.videoPath,
                        "an .mp4 is rewritten at its end, so it needs a regular file; use mkv or webm here");
    }
    // Two results for one file, however it is spelt (through a link, with
    // "./", a dump folder's own files): the later would replace the earlier.
    // (One device or pipe may take several.)
    struct Result {
        std::string label;
        std::string path;
        std::string identity;
    };
    std::vector<Result> named;
    for (const auto& file : files) {
        if (!file.path.empty()) named.push_back({file.option, file.path, results::ResultIdentity(file.path)});
    }
    for (const capture::DumpRequest& dump : options.dumps) {
        for (const std::string& path : capture::DumpFilePaths(dump.directory)) {
            named.push_back({"--dump-at", path, results::ResultIdentity(path)});
        }
    }
    for (size_t j = 0; j < named.size(); ++j) {
        for (size_t i = 0; i < j; ++i) {
            if (!named[j].identity.empty() && named[j].identity == named[i].identity) {
                return FailFile(named[j].label.c_str(), named[j].path,
                                "the same file as " + named[i].label + " " + named[i].path);
            }
        }
    }
    for (const capture::DumpRequest& dump : options.dumps) {
        std::string path;
        if (!capture::CheckDumpFolder(dump.directory, path, error)) {
            return FailFile("--dump-at", path, error);
        }
    }
    return kGoOn;
}

// Makes the dump folders and starts every result.
int Open(Run& run) {
    const capture::Options& options = run.options;
    Outputs& outputs = run.outputs;
    // The program's standard output (the run-time error report) keeps out
    // of a result that goes to standard output.
    const bool resultOnStandardOutput = options.ansPath == "-" || options.tracePath == "-" || options.gifPath == "-" ||
                                        options.videoPath == "-" || options.thumbnailPath == "-";
    run.host = std::make_unique<capture::CaptureHost>(options, options.ansPath.empty() ? nullptr : &outputs.ans,
                                                      stop::Flag(), resultOnStandardOutput ? stderr : stdout);
    std::string error;
    for (const capture::DumpRequest& dump : options.dumps) {
        if (!capture::MakeDumpFolder(dump.directory, outputs.madeFolders, error)) {
            results::ReportOutputFailure("--dump-at", dump.directory, error.c_str());
            return 2;
        }
    }
    if (!options.ansPath.empty() && !outputs.ans.Open("--ans", options.ansPath)) return 2;
    if (!options.tracePath.empty() && !outputs.trace.Open("--trace", options.tracePath)) return 2;
    if (!run.host->StartRecording()) return 2;
    if (outputs.trace.IsOpen()) {
        FILE* stream = outputs.trace.Stream();
        if (stream == nullptr) {
            results::ReportOutputFailure("--trace", options.tracePath, strerror(errno));
            return 1;
        }
        run.tracer = std::make_unique<pc::Tracer>(stream);
    }
    return kGoOn;
}

// The intro (or the --type program) from the DOS prompt to its end.
int Play(Run& run) {
    pc::BootToDosPrompt(machine, run.made != nullptr ? &run.made->folder : nullptr);
    if (!run.options.initialDacPath.empty()) {
        memcpy(machine.dac.entries, run.initialDac, sizeof run.initialDac);
    }
    pc::FailStreamOperation(machine, run.options.failConsoleOp);
    if (!run.host->HoldStart(machine)) return kExitStopped;
    void (*program)() = run.options.typePath.empty() ? +[] { RunIntro(); } : capture::TypeProgram;
    run.result = pc::RunProgram(machine, *run.host, run.tracer.get(), program);
    if (run.options.session && run.result.end == pc::RunEnd::Program) {
        run.result.exitCode = pc::CommandPrompt(machine, *run.host, program, run.result.exitCode, run.tracer.get());
    }
    return kGoOn;
}

// What the run left to write: the screen it ended on held, the end dumps,
// the GIF's and the video's ends, the thumbnail, the trace's last lines,
// the SAUCE record.
int Record(Run& run) {
    Outputs& outputs = run.outputs;
    if (run.host->Stuck()) {
        // A run cut off at a wait is a failed run: its results are
        // abandoned, every path keeping what it held.
        fprintf(stderr, "intro-capture: %s waits for a key at %llu ms and no more keys are scheduled\n",
                machine.exited != 0 ? "the DOS prompt" : "the intro",
                static_cast<unsigned long long>(run.host->StuckAtNs() / pc::kNsPerMs));
        return 3;
    }
    if (run.result.end == pc::RunEnd::Program && !run.host->HoldEnd(machine)) return kExitStopped;
    run.outputsOk = run.host->Finish(machine);
    if (run.tracer != nullptr) {
        run.tracer->Flush();
        run.tracer.reset();
    }
    if (run.options.sauce && outputs.ans.IsOpen()) {
        // The record counts the console bytes written, whatever the file's
        // position says (a pipe has none).
        const auto record = capture::MakeSauceRecord(
            capture::CreditsSauce(run.production, static_cast<uint32_t>(outputs.ans.Written())));
        const uint8_t endOfFile = 0x1A;
        outputs.ans.Write(&endOfFile, 1);
        outputs.ans.Write(record.data(), record.size());
    }
    return kGoOn;
}

// The results take their paths; the exit code.
int Commit(Run& run) {
    Outputs& outputs = run.outputs;
    bool ok = run.outputsOk;
    if (outputs.trace.IsOpen()) ok &= outputs.trace.Commit();
    if (outputs.ans.IsOpen()) ok &= outputs.ans.Commit();
    if (capture::TypeInputError() != 0) {
        results::ReportOutputFailure("--type", run.options.typePath, strerror(capture::TypeInputError()));
        ok = false;
    }
    if (!ok) return 1;
    return run.result.exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    HandleStopSignals();
    Run run;
    run.argc = argc;
    run.argv = argv;
    int code = kGoOn;
    for (int (*step)(Run&) : {Check, Open, Play, Record, Commit}) {
        code = step(run);
        if (stop::Received() != 0) code = kExitStopped;
        if (code != kGoOn) break;
    }
    // Every way out: what did not finish is dropped, and the folders made
    // for dumps that were never written are removed.
    run.tracer.reset();  // before the trace's stream closes under it
    run.outputs.Abandon(run.host.get());
    capture::RemoveUnwrittenFolders(run.outputs.madeFolders);
    capture::CloseTypeInput();
    stop::Release();
    return code;
}
