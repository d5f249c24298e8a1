// The intro in a web page: the presentation on the emulated PC, shown on
// the page's canvas. It starts at a DOS prompt where the command is typed,
// plays the run with the keys typed (or the taps) on the page, and comes
// back to the prompt, where the page's keys (or its "Play again" button,
// which types INTRO) go on. EXIT there, or the page's Restart at any time,
// starts the PC over. A made intro's page (the web/ folder intro-make
// writes) hands its INTRO.EXE, README.TXT and DETAILS.TXT over before the
// run starts, and plays that intro.
#include <string.h>

#include <string>
#include <vector>

#include "hosts/common/wall_clock.h"
#include "hosts/make/made_intro.h"
#include "hosts/web/key_words.h"
#include "hosts/web/web_host.h"
#include "intro/intro.h"
#include "intro/made_assets.h"
#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/dos_shell.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace {

pc::Machine machine;  // the emulated PC, static like the PC itself
web::WebHost host;

// A made intro's three files, one after another, as the page copies them
// in; then its assets and C:\INTRO.
constexpr uint32_t kMadeFilesBytes = 320 * 1024;
uint8_t madeFiles[kMadeFilesBytes];
MadeAssets madeAssets;
made::Picture madePicture;
pc::DiskEntry madeEntries[6];
pc::DiskDirectory madeFolder;
bool madeIntro = false;

}  // namespace

int main() {
    for (;;) {
        pc::BootToCommandLine(machine, madeIntro ? &madeFolder : nullptr);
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

// For a made intro's page: where to copy its files (INTRO.EXE, README.TXT
// and DETAILS.TXT, `bytes` in all), or null when they do not fit.
extern "C" uint8_t* web_made_files(uint32_t bytes) { return bytes <= kMadeFilesBytes ? madeFiles : nullptr; }

// Takes the files copied there as the intro to play: 1, or 0 (and the
// stored intro plays) when INTRO.EXE holds no made intro's assets.
extern "C" int32_t web_use_made_intro(uint32_t exeBytes, uint32_t readmeBytes, uint32_t detailsBytes) {
    if (uint64_t{exeBytes} + readmeBytes + detailsBytes > kMadeFilesBytes) return 0;
    const std::vector<uint8_t> exe(madeFiles, madeFiles + exeBytes);
    std::string error;
    if (!made::ReadAssets(exe, madeAssets, madePicture, error)) return 0;
    UseMadeAssets(madeAssets, madePicture.data());
    const uint8_t* readme = madeFiles + exeBytes;
    const uint8_t* details = readme + readmeBytes;
    // The folder as intro-make wrote it, stamped as the stored one is
    // (the page cannot know when its files were made).
    const pc::DiskEntry entries[] = {
        {".", "", 0, "12-22-93", "10:32p", pc::kIntroDirectory, nullptr},
        {"..", "", 0, "12-22-93", "10:32p", pc::kRootDirectory, nullptr},
        {"INTRO", "EXE", exeBytes, "12-22-93", "10:32p", pc::kNotADirectory, nullptr},
        {"README", "TXT", readmeBytes, "12-22-93", "10:32p", pc::kNotADirectory, readme},
        {"DETAILS", "TXT", detailsBytes, "12-22-93", "10:32p", pc::kNotADirectory, details},
        {"WEB", "", 0, "12-22-93", "10:32p", pc::kIntroDirectory, nullptr},
    };
    static_assert(sizeof entries == sizeof madeEntries);
    memcpy(madeEntries, entries, sizeof entries);
    madeFolder = pc::DiskDirectory{"C:\\INTRO", madeEntries, 6};
    madeIntro = true;
    return 1;
}
// For the page's poster, drawn before the program starts: the title
// picture at full brightness, 320x200 RGBA.
extern "C" const uint8_t* web_poster() { return web::PosterRgba(); }

// For the page's look control: 1 for the monitor's look at a canvas
// `width` pixels wide (4:3), 0 for sharp pixels. The page then asks for a
// redraw through its input queue.
extern "C" void web_set_look(int32_t crt, int32_t width) {
    host.SetLook(crt != 0 ? display::Appearance::Crt : display::Appearance::Sharp, width);
}
