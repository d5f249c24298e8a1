// The intro in a web page: the presentation on the emulated PC, shown on
// the page's canvas. It starts at a DOS prompt where the command is typed,
// plays the run with the keys typed (or the taps) on the page, and comes
// back to the prompt, where the page's keys (or its "Play again" button,
// which types INTRO) go on. EXIT there, or the page's Restart at any time,
// starts the PC over.
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/dos_shell.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "hosts/common/wall_clock.h"
#include "hosts/web/key_words.h"
#include "hosts/web/web_host.h"
#include "intro/intro.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself
web::WebHost host;

}  // namespace

int main() {
    for (;;) {
        pc::BootToCommandLine(machine);
        // The PC's battery-backed clock: this computer's local time.
        if (player::LocalTime t; player::ReadLocalTime(t)) {
            const pc::DosDateTime moment{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
            pc::SetDosClock(machine, moment, 0);
        }
        host.Begin(machine);
        pc::RunFromPrompt(machine, host, RunIntro, false);
    }
}

// For the page's key handler, which must know at once whether a key is the
// PC's (and so not the browser's): the key's PC keyboard word, Ctrl-Break,
// or 0. Exported by the link (EXPORTED_FUNCTIONS).
extern "C" int32_t web_key_word(const char* code, const char* key, uint32_t modifiers) {
    return web::PcKeyFor(code, key, modifiers);
}

// For the page's text alternative, which reads what the text screen says:
// its cells (character and attribute pairs, 80 a row) and the number of
// rows on screen, 0 while the screen is not in text mode.
extern "C" const uint8_t* web_text_cells() { return machine.text.cells; }

extern "C" int32_t web_text_rows() { return machine.mode == pc::VideoMode::Text80 ? machine.text.rows : 0; }

// For the page's poster, drawn before the program starts: the title
// picture at full brightness, 320x200 RGBA.
extern "C" const uint8_t* web_poster() { return web::PosterRgba(); }
