// intro-term: the presentation on the emulated PC in a 24-bit colour
// terminal. It starts at a DOS prompt, plays the run with the keys typed in
// the terminal and exits with the program's code: 0 after a normal run,
// 255 after Ctrl-C (the PC's Ctrl-Break) at a key wait or a signal that
// ends it; 1 when standard input and output are not a terminal of at least
// 80x50 characters.
#include "emulated/host.h"
#include "intro/intro.h"
#include "emulated/machine.h"
#include "hosts/terminal/term_host.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself

}  // namespace

int main() {
    pc::BootToDosPrompt(machine);
    term::TermHost host;
    if (!host.Open(machine)) {
        return 1;
    }
    const pc::RunResult result = pc::RunProgram(machine, host, nullptr, RunIntro);
    host.Close();
    return result.exitCode;
}
