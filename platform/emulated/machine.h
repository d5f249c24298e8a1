// The emulated PC: one struct of fixed arrays holding everything the intro
// can change (video memory, DAC, text cells, cursor, keyboard buffer, the
// console device, the DOS runtime's stream state) plus the clock it runs on.
// Displays and recorders only read it.
#pragma once

#include <stdint.h>

#include "platform/emulated/ansi_console.h"
#include "platform/emulated/dos_disk.h"
#include "platform/emulated/shell_state.h"
#include "platform/emulated/text_cells.h"
#include "platform/runtime/runtime_state.h"

namespace pc {

constexpr uint32_t kVideoWindowBytes = 65536;  // A000:0000-FFFF
constexpr uint16_t kFramePixels = 64000;       // 320x200 in mode 13h
constexpr uint16_t kDacBytes = 768;
constexpr uint8_t kKeyBufferSlots = 16;  // BIOS ring: 15 keys fit
constexpr uint64_t kNsPerMs = 1000000;

// The display refreshes at 70 Hz in both modes the intro uses.
constexpr uint64_t kRefreshNumerator = 1000000000;  // ns
constexpr uint64_t kRefreshRate = 70;

enum class VideoMode : uint8_t { Text80 = 0x03, Graphics320 = 0x13 };

struct Dac {
    uint8_t entries[kDacBytes];  // 6-bit red, green, blue per entry
    uint8_t writeIndex;          // latched by port 3C8h, advances after blue
    uint8_t component;           // 0 red, 1 green, 2 blue: next 3C9h byte
};

// The BIOS type-ahead buffer: keyboard words (scan code << 8 | character).
struct KeyBuffer {
    uint16_t words[kKeyBufferSlots];
    uint8_t head;  // next word to read
    uint8_t tail;  // next free slot; head == tail is empty
};

// What a DOS handle of this diskless PC reaches. Standard output (handle 1)
// is the console too, and the host sees what is written to it.
enum class DosDevice : uint8_t { None, Console, Null, StandardOutput };
constexpr uint8_t kDosHandles = 20;  // a process's handle table

// DOS and the runtime's state: the handles, the Ctrl-Break flag and what the
// portable runtime keeps for the streams and key waits.
struct DosRuntime {
    runtime::RuntimeState runtime;
    DosDevice handles[kDosHandles];  // 0-4 are open at start
    uint32_t streamOps;              // stream operations so far (for fault injection)
    uint32_t failStreamOp;           // 1-based op that fails with error 5; 0 = none
    uint8_t breakPending;            // set by Ctrl-Break, acted on by WaitForKey
    uint32_t keyWaits;               // key waits begun so far
};

struct Machine {
    VideoMode mode;
    uint8_t video[kVideoWindowBytes];  // mode-13h frame window
    Dac dac;
    uint8_t attributePalette[16];  // attribute controller: colour -> DAC entry
    // The attribute controller's blink bit cleared (INT 10h AX=1003h BL=0):
    // 1, attribute bit 7 is the background's bright bit (16 backgrounds);
    // 0, as at power-on and after every mode set, it blinks the character.
    uint8_t brightBackgrounds;
    TextScreen text;
    AnsiConsole console;
    KeyBuffer keys;
    DosRuntime dos;
    ShellState shell;
    DosClock clock;

    // The refresh from which the last DAC block write is on screen. Another
    // block write before then would replace colours never shown, so it
    // waits until then (a display wait).
    uint64_t dacHoldUntilNs;

    // Bumped whenever anything visible changes, so displays and recorders
    // can skip redraws. Only the visible writes below bump it: nothing
    // else writes the video memory, the DAC's entries, the attribute
    // palette, the text cells, the cursor or the mode.
    uint32_t generation;

    // Set once the program has ended.
    uint8_t exited;
    uint8_t exitCode;

    // C:\INTRO as this PC's disk holds it: the stored intro's when null
    // (set by the boot, see dos_prompt.h), else a made intro's folder.
    const DiskDirectory* introFolder;
};

// The scan lines the CRTC draws the cursor on, from the shape the BIOS
// keeps (cursorStart/cursorEnd, as set by INT 10h AH=01h). With a 16-line
// font the BIOS emulates the CGA's 8-line shapes: one in the lower half of
// the 8-line cell keeps its distance from the bottom (0607h, the
// underline, becomes lines 14-15; 0707h line 15), one that starts in the
// upper half is stretched over the cell. False when no cursor is shown
// (bit 5 of the start, or a start below the end).
bool CursorScanLines(const TextScreen& text, uint8_t& first, uint8_t& last);

// Power-on: 80x25 text, default palette, blank screen, empty keyboard;
// DOS started as the session's start-up screen shows it (StartShell), and
// its clock at the moment a PC on no real clock starts at (SetDosClock).
void PowerOn(Machine& machine);

// The state DOS gives a program it starts: the inherited handles, the
// runtime's streams and key state cleared, no key waits yet. A failure set
// up for the stream operations (FailStreamOperation) stays.
void StartProcess(Machine& machine);

// The BIOS's default DAC for a mode (real VGA values, 768 bytes).
void LoadDefaultPalette(Machine& machine);

// A BIOS mode set (INT 10h AH=00h): clears the screen, loads the default
// palette and, in text mode, the 8x16 font's 25 rows and the default cursor.
void SetMode(Machine& machine, VideoMode mode);

// A mode set by number, as INT 10h AH=00h takes it: false, and nothing
// changes, for a mode this BIOS does not have (only 03h and 13h exist).
bool SetModeIfKnown(Machine& machine, uint8_t mode);

// The display's timeline: refresh k starts at floor(k * 1e9 / 70) ns.
uint64_t RefreshStartNs(uint64_t refresh);
// The refresh under way at `ns`.
uint64_t RefreshAt(uint64_t ns);
// The start of the first refresh strictly after `ns`: colours changed at
// `ns` are scanned out from then on.
uint64_t RefreshAfterNs(uint64_t ns);

// The visible writes, each bumping the generation (as SetMode and
// ConsoleWrite do). The video BIOS and the ports reach the screen only
// through them.
// INT 10h AH=01h: the cursor's start and end scan lines as the BIOS keeps them.
void SetCursorShape(Machine& machine, uint8_t startLine, uint8_t endLine);
// INT 10h AX=1003h: attribute bit 7 blinks (true) or brightens the
// background (false); every mode set turns blinking back on.
void SetAttributeBlink(Machine& machine, bool enabled);
// The text cursor to 0-based `column`, `row`; false, and nothing changes,
// outside the screen.
bool MoveCursor(Machine& machine, uint8_t column, uint8_t row);
// The 8x8 ROM font (INT 10h AX=1112h) in text mode: 400 scan lines hold 50
// rows. False, and nothing changes, in mode 13h.
bool LoadFont8x8(Machine& machine);
// One byte through port 3C9h: the next component of the entry the write
// index points at, 6 bits kept; after blue the index moves on (255 wraps to 0).
void WriteDacData(Machine& machine, uint8_t value);
// How many of `count` entries from `first` exist: those past 255 are dropped.
constexpr uint16_t DacEntriesFrom(uint16_t first, uint16_t count) {
    return first < 256 ? (count < 256 - first ? count : static_cast<uint16_t>(256 - first)) : 0;
}
// `count` entries from `first` (6 bits of each component kept), those past
// 255 dropped.
void WriteDacEntries(Machine& machine, uint16_t first, uint16_t count, const uint8_t* rgb);
// One byte of the mode-13h frame window.
void StoreFrameByte(Machine& machine, uint16_t offset, uint8_t value);

// Keyboard: false when the buffer is full (the BIOS beeps and drops it).
// The words come from the keyboard table (emulated/keyboard.h).
bool PushKey(Machine& machine, uint16_t keyWord);
// Ctrl-Break: empties the type-ahead buffer, as the BIOS does, and sets the
// break flag that the next or current key wait acts on.
void PressCtrlBreak(Machine& machine);
bool PopKey(Machine& machine, uint16_t& keyWord);
bool KeyAvailable(const Machine& machine);
void FlushKeys(Machine& machine);

// True when a key wait would end without waiting: a key in the buffer, a
// scan code kept from an extended key, or Ctrl-Break pressed.
bool KeyOrBreakPending(const Machine& machine);

// Makes the `op`th stream operation (1-based, counted from power-on) fail
// with DOS error 5 (access denied); 0 fails none.
void FailStreamOperation(Machine& machine, uint32_t op);

// Bytes through the console device "CON": the ANSI driver in text mode, the
// BIOS teletype in mode 13h.
void ConsoleWrite(Machine& machine, const uint8_t* bytes, uint16_t length);

// Power-on followed by a DOS session: some commands and their output on the
// 80x25 screen, the cursor after the prompt from which the intro was started.
// `folder` is C:\INTRO's contents (null: the stored intro's).
void BootToDosPrompt(Machine& machine, const DiskDirectory* folder = nullptr);

// Directory `index` of kDirectories as `machine`'s disk holds it: C:\INTRO
// is its made intro's folder where it has one.
const DiskDirectory& DirectoryOn(const Machine& machine, uint8_t index);

// The space bar's keyboard word (kKeyTable's normal word for scan code 39h),
// typed by the headless host at a key wait.
constexpr uint16_t kKeySpace = 0x3920;

}  // namespace pc
