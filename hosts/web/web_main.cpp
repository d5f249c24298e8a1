// The intro in a web page: the presentation on the emulated PC, shown on
// the page's canvas. It starts at a DOS prompt, plays the run with the keys
// typed (or the taps) on the page, shows the prompt and the exit code, and
// plays again when asked.
#include "emulated/host.h"
#include "emulated/machine.h"
#include "hosts/web/key_words.h"
#include "hosts/web/web_host.h"
#include "intro/intro.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself
web::WebHost host;

}  // namespace

int main() {
    for (;;) {
        pc::BootToDosPrompt(machine);
        host.Begin(machine);
        const pc::RunResult result = pc::RunProgram(machine, host, nullptr, RunIntro);
        host.AwaitPlayAgain(machine, result.exitCode);
    }
}

// For the page's key handler, which must know at once whether a key is the
// PC's (and so not the browser's): the key's PC keyboard word, Ctrl-Break,
// or 0. Exported by the link (EXPORTED_FUNCTIONS).
extern "C" int32_t web_key_word(const char* code, const char* key, uint32_t modifiers) {
    return web::PcKeyFor(code, key, modifiers);
}
