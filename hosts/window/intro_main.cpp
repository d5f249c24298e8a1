// intro: the presentation on the emulated PC in a desktop window. It starts
// at a DOS prompt, plays the run with the keys typed into the window and
// exits with the program's code: 0 after a normal run, 255 when the window
// is closed or a signal ends it; 1 when no window can be opened.
#include <stdio.h>

#include "hosts/window/window_host.h"
#include "emulated/host.h"
#include "intro/intro.h"
#include "emulated/machine.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself

}  // namespace

int main() {
    pc::BootToDosPrompt(machine);
    display::WindowHost host;
    if (!host.Open(machine)) {
        return 1;
    }
    const pc::RunResult result = pc::RunProgram(machine, host, nullptr, RunIntro);
    return result.exitCode;
}
