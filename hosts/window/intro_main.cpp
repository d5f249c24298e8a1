// intro: the presentation on the emulated PC in a desktop window. It types
// the command at a DOS prompt, plays the run with the keys typed into the
// window, returns to the prompt, where INTRO plays again, until EXIT, and
// exits with the last run's code: 0 after a normal run, 255 when the window
// is closed or a signal ends a run; 1 when no window can be opened, 2 for a
// bad option.
#include <getopt.h>
#include <signal.h>

#include <memory>
#include <string>

#include "display/crt_scale.h"
#include "hosts/common/player_options.h"
#include "hosts/common/stop_signals.h"
#include "hosts/common/wall_clock.h"
#include "hosts/make/made_intro.h"
#include "hosts/window/window_host.h"
#include "intro/intro.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/dos_shell.h"
#include "platform/emulated/machine.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself

// SDL turns SIGINT and SIGTERM into a quit event, which ends the run with
// 255 (and leaves either alone when it was ignored at start); a hang-up of
// the terminal the window was started from is passed on as SIGTERM so that
// it ends the same way instead of killing the process.
void HangUpAsTerminate(int) { raise(SIGTERM); }

const player::Usage kUsage = {
    "Usage: intro [OPTION]...\n"
    "Play the VGA title-and-credits presentation in a desktop window, on an\n"
    "emulated PC: from the DOS prompt it is started at, through the title\n"
    "picture and the credits screen, back to the prompt.\n"
    "\n"
    "      --intro DIR\n"
    "                 play the intro that intro-make wrote into DIR\n"
    "      --exit     end as soon as the presentation ends, instead of staying\n"
    "                 at the DOS prompt\n"
    "      --look LOOK\n"
    "                 sharp (square pixels blown up, the default) or crt (a VGA\n"
    "                 monitor's scan lines, grille and glow)\n"
    "      --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n",
    // The prompt's paragraph comes here; the window's keys go on it.
    "Alt+Enter or F11 toggles fullscreen; Ctrl+F11 switches between the sharp\n"
    "and crt looks. Ctrl+F5 saves the screen as a 4:3 PNG in the current\n"
    "directory and prints its path; Ctrl+Alt+F5 starts recording what the window\n"
    "shows as a lossless .mkv video there, and again ends it. Alt+Pause pauses\n"
    "the PC (its clock stops, keys wait) and again lets it go on. Ctrl+Pause or\n"
    "Ctrl+ScrollLock is the PC's Ctrl-Break.\n"
    "\n"
    "Exit status: the last run's own (0 after a normal run, 255 after\n"
    "Ctrl-Break at a key wait or when the window is closed during a run);\n"
    "1 when no window can be opened, 2 for a bad option.\n",
};

enum { kLook = player::kOwnOptionBase };
const option kOwnOptions[] = {
    {"look", required_argument, nullptr, kLook},
    {nullptr, 0, nullptr, 0},
};

void TakeOption(int, const char* argument, void* context, std::string& error) {
    if (!display::AppearanceNamed(argument, *static_cast<display::Appearance*>(context))) {
        error = std::string("--look: takes sharp or crt, not '") + argument + "'";
    }
}

}  // namespace

int main(int argc, char** argv) {
    player::Options options;
    int exitCode = 0;
    display::Appearance appearance = display::Appearance::Sharp;
    if (player::ReadCommandLine(argc, argv, "intro", kUsage, options, exitCode,
                                player::OwnOptions{kOwnOptions, TakeOption, &appearance}) == player::Request::Exit) {
        return exitCode;
    }
    std::unique_ptr<made::MadeIntro> made;
    if (options.introDir != nullptr && !(made = made::OpenForPlayer("intro", options.introDir))) {
        return 1;
    }
    pc::BootToCommandLine(machine, made != nullptr ? &made->folder : nullptr);
    // The PC's battery-backed clock: this computer's local time.
    if (player::LocalTime t; player::ReadLocalTime(t)) {
        const pc::DosDateTime moment{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths};
        pc::SetDosClock(machine, moment, 0);
    }
    window::WindowHost host;
    if (!host.Open(machine, appearance)) {
        return 1;
    }
    stop::Catch(HangUpAsTerminate, stop::kHangUp);
    const int code = pc::RunFromPrompt(machine, host, RunIntro, options.exitAtEnd);
    stop::Release();
    return code;
}
