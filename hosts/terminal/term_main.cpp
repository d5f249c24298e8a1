// intro-term: the presentation on the emulated PC in a colour terminal. It
// types the command at a DOS prompt, plays the run with the keys typed in
// the terminal, returns to the prompt, where INTRO plays again, until EXIT,
// and exits with the last run's code: 0 after a normal run, 255 after
// Ctrl-C (the PC's Ctrl-Break) at a key wait or a signal that ends a run;
// 1 when standard input
// and output are not a terminal of at least 80x50 characters, 2 for a bad
// option.
#include <getopt.h>
#include <stdio.h>

#include <memory>
#include <string>

#include "hosts/common/player_options.h"
#include "hosts/common/wall_clock.h"
#include "hosts/make/made_intro.h"
#include "hosts/terminal/term_host.h"
#include "intro/intro.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/dos_shell.h"
#include "platform/emulated/machine.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself

const player::Usage kUsage = {
    "Usage: intro-term [OPTION]...\n"
    "Play the VGA title-and-credits presentation in this terminal, on an\n"
    "emulated PC: from the DOS prompt it is started at, through the title\n"
    "picture and the credits screen, back to the prompt. The terminal must be\n"
    "at least 80x50 characters: xterm -geometry 80x50 -e intro-term starts one;\n"
    "inside tmux the terminal needs 51 rows, one being tmux's status line.\n"
    "\n"
    "The title picture is shown as an image where the terminal takes the kitty\n"
    "graphics protocol, sixel or iTerm2 inline images, else as block symbols;\n"
    "colours are 24-bit when COLORTERM is truecolor or 24bit, 16 on the Linux\n"
    "console, else the 256-colour palette's, dithered. What the terminal takes\n"
    "is found from TERM and the environment, or by asking it.\n"
    "\n"
    "      --graphics=KIND  draw the picture as KIND: kitty, sixel, iterm or\n"
    "                       symbols\n"
    "      --colors=DEPTH   colours of the cells: full (24-bit), 256 or 16\n"
    "      --pixels         show the text screens as images too, in the VGA's\n"
    "                       font, where the picture is an image\n"
    "      --intro DIR      play the intro that intro-make wrote into DIR\n"
    "      --exit           end as soon as the presentation ends, instead of\n"
    "                       staying at the DOS prompt\n"
    "      --help           display this help and exit\n"
    "      --version        output version information and exit\n"
    "\n",
    // The prompt's paragraph comes here; the terminal's keys go on it.
    "Ctrl-C is the PC's Ctrl-Break (^C at the prompt). The terminal is given\n"
    "back as it was.\n"
    "\n"
    "Exit status: the last run's own (0 after a normal run, 255 after Ctrl-C\n"
    "at a key wait or SIGINT, SIGTERM or SIGHUP); 1 when standard input\n"
    "and output are not a large enough terminal, 2 for a bad option.\n",
};

enum { kGraphics = player::kOwnOptionBase, kColors, kPixels };
const option kOwnOptions[] = {
    {"graphics", required_argument, nullptr, kGraphics},
    {"colors", required_argument, nullptr, kColors},
    {"pixels", no_argument, nullptr, kPixels},
    {nullptr, 0, nullptr, 0},
};

void TakeOption(int val, const char* argument, void* context, std::string& error) {
    term::TermHost::Settings& settings = *static_cast<term::TermHost::Settings*>(context);
    switch (val) {
        case kGraphics:
            settings.graphicsGiven = term::GraphicsFromName(argument, settings.graphics);
            if (!settings.graphicsGiven) {
                error = std::string("--graphics: takes kitty, sixel, iterm or symbols, not '") + argument + "'";
            }
            break;
        case kColors:
            settings.depthGiven = term::DepthFromName(argument, settings.depth);
            if (!settings.depthGiven) error = std::string("--colors: takes full, 256 or 16, not '") + argument + "'";
            break;
        default: settings.pixels = true; break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    player::Options options;
    term::TermHost::Settings settings;
    int exitCode = 0;
    if (player::ReadCommandLine(argc, argv, "intro-term", kUsage, options, exitCode,
                                player::OwnOptions{kOwnOptions, TakeOption, &settings}) == player::Request::Exit) {
        return exitCode;
    }
    std::unique_ptr<made::MadeIntro> made;
    if (options.introDir != nullptr && !(made = made::OpenForPlayer("intro-term", options.introDir))) {
        return 1;
    }
    pc::BootToCommandLine(machine, made != nullptr ? &made->folder : nullptr);
    // The PC's battery-backed clock: this computer's local time.
    if (player::LocalTime t; player::ReadLocalTime(t)) {
        const pc::DosDateTime moment{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
        pc::SetDosClock(machine, moment, 0);
    }
    term::TermHost host;
    if (!host.Open(machine, settings)) {
        return 1;
    }
    const uint8_t code = pc::RunFromPrompt(machine, host, RunIntro, options.exitAtEnd);
    host.Close();
    return code;
}
