// The stop flag the result files look at, set once by the program.
#include "results/stop_flag.h"

namespace results {
namespace {

const volatile sig_atomic_t* stopFlag = nullptr;

}  // namespace

void StopOutputsWhen(const volatile sig_atomic_t* flag) { stopFlag = flag; }

bool OutputsStopped() { return stopFlag != nullptr && *stopFlag != 0; }

}  // namespace results
