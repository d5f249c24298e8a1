// Whole headless runs of the intro, and the real-clock pause's precision
// and CPU cost.
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "hosts/capture/capture_host.h"
#include "intro/intro.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/emulated/trace.h"
#include "platform/timer.h"

namespace {

double CpuSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double WallSeconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void WholeRun(benchmark::State& state, bool traced) {
    auto machine = std::make_unique<pc::Machine>();
    const capture::Options options;
    for (auto _ : state) {
        pc::BootToDosPrompt(*machine);
        capture::CaptureHost host(options, nullptr);
        FILE* sink = fopen("/dev/null", "wb");
        std::unique_ptr<pc::Tracer> tracer;
        if (traced) tracer = std::make_unique<pc::Tracer>(sink);
        const pc::RunResult result = pc::RunProgram(*machine, host, tracer.get(), RunIntro);
        tracer.reset();
        fclose(sink);
        if (result.exitCode != 0) state.SkipWithError("run failed");
    }
}

// The headless run on the simulated clock: target under 0.1 s without a
// trace, under 0.5 s with the full trace.
void BM_WholeRunSimulated(benchmark::State& state) { WholeRun(state, false); }
void BM_WholeRunSimulatedTraced(benchmark::State& state) { WholeRun(state, true); }
BENCHMARK(BM_WholeRunSimulated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeRunSimulatedTraced)->Unit(benchmark::kMillisecond);

// Program run by the pause benchmark: the wipe's 7 ms pause, many times.
constexpr int kPauses = 200;
std::vector<double>* pauseErrors;
void PauseProgram() {
    const double start = WallSeconds();
    for (int i = 0; i < kPauses; ++i) {
        PauseMilliseconds(7);
        // Pauses keep a schedule: each is due 7 ms after the one before.
        pauseErrors->push_back(WallSeconds() - start - 0.007 * (i + 1));
    }
}

// PauseMilliseconds on the real clock: the 99th percentile of how late a
// pause ends against its schedule (target under 0.5 ms) and the CPU it
// costs (target a few percent).
void BM_RealClockPause(benchmark::State& state) {
    auto machine = std::make_unique<pc::Machine>();
    capture::Options options;
    options.realtime = true;
    std::vector<double> errors;
    pauseErrors = &errors;
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        pc::BootToDosPrompt(*machine);
        capture::CaptureHost host(options, nullptr);
        const double cpu0 = CpuSeconds(), wall0 = WallSeconds();
        pc::RunProgram(*machine, host, nullptr, PauseProgram);
        cpu += CpuSeconds() - cpu0;
        wall += WallSeconds() - wall0;
    }
    std::sort(errors.begin(), errors.end());
    state.counters["p99_error_ms"] = errors[errors.size() * 99 / 100] * 1e3;
    state.counters["max_error_ms"] = errors.back() * 1e3;
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_RealClockPause)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
