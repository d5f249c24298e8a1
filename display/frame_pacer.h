// When a display draws. Every display of the emulated VGA asks the same two
// questions of the frame it last put on screen: does it still show what the
// machine shows now, and when must the host wake to draw the next one? The
// answer is a pure function of what is shown (the machine's generation and
// the phases of whatever blinks on screen), of when the last frame was drawn
// and of when the program's wait ends, so the window, the terminal player
// and the page all take it from here instead of deciding it apart.
//
// The recorders sample the display with the same Look: LookAt(machine,
// pc::RefreshStartNs(k)) is what refresh k scans out, and two refreshes
// with equal looks show the same picture, so a recorder builds a picture
// only for a refresh whose look differs from the one before.
#pragma once

#include <stdint.h>

#include "platform/emulated/machine.h"

namespace display {

// Whether a display draws the PC's cursor itself (the window, the page, the
// recorders), so that its blink changes the picture, or shows it with a
// cursor of its own that blinks by itself (a terminal's).
enum class Cursor : uint8_t { Drawn, Own };

// What decides a refresh's picture, as far as telling two apart goes: the
// machine's generation (bumped by every write that changes what is
// visible) and the phase of each blink that is on screen, 1 in its on half,
// 0 in its off half, -1 when nothing on screen blinks that way.
struct Look {
    uint32_t generation = 0;
    int8_t cursorPhase = -1;  // the cursor (16 refreshes on, 16 off) drawn by the display
    int8_t blinkPhase = -1;   // characters with attribute bit 7 (32 on, 32 off)

    bool operator==(const Look&) const = default;
};

// The look of the machine at `ns` (mode 13h has no cursor and nothing blinks).
Look LookAt(const pc::Machine& machine, uint64_t ns, Cursor cursor = Cursor::Drawn);

// The first moment after `ns` at which `look` changes by its blinking alone;
// UINT64_MAX when nothing in it blinks.
uint64_t NextLookChangeNs(const Look& look, uint64_t ns);

// How a display spaces its frames.
enum class Pacing : uint8_t {
    // At most one frame a refresh, from the start of the refresh after the
    // one the last frame began in: a display whose frames take a fraction
    // of a refresh (the window). A frame drawn as a DAC block write's
    // refresh begins shows that write before the next can replace it.
    Refresh,
    // At most one frame a refresh's length after the last began, and never
    // sooner than the last took again, so that drawing takes at most half
    // the time; while the program pauses, a frame that would not be done by
    // the pause's end waits, unless the screen would fall kMaxStaleNs
    // behind: a display whose writes can outlast a refresh (a terminal).
    SlowOutput,
    // Whenever the display offers a frame (the page's animation frames,
    // which come at most once a screen refresh on their own).
    Offered,
};

// How far behind a SlowOutput display may fall while the program pauses.
constexpr uint64_t kMaxStaleNs = 100000000;

class FramePacer {
public:
    explicit FramePacer(Pacing pacing) : pacing_(pacing) {}

    // A frame showing `look` was drawn from `startNs` to `endNs`.
    void Drawn(const Look& look, uint64_t startNs, uint64_t endNs);

    // What is on screen is lost or unknown (nothing drawn yet, a resize, a
    // terminal handed back and taken again): the next frame draws all of
    // it, and is due whatever the machine shows.
    void Invalidate() { whole_ = true; }
    bool WholeDue() const { return whole_; }

    // The frame on screen no longer shows `now`.
    bool Stale(const Look& now) const { return whole_ || now != shown_; }

    // When the next frame is due, with the program waiting until
    // `deadlineNs` (UINT64_MAX: a key wait); UINT64_MAX when the frame on
    // screen is up to date. A due time already past means at once.
    uint64_t DrawDueAt(const Look& now, uint64_t nowNs, uint64_t deadlineNs) const;
    bool DrawNow(const Look& now, uint64_t nowNs, uint64_t deadlineNs) const {
        return nowNs >= DrawDueAt(now, nowNs, deadlineNs);
    }

    // When the host must wake next to draw: when a stale frame is due, or,
    // with the screen up to date, when its blinking changes it; at the
    // latest `deadlineNs` (UINT64_MAX: sleep until an event).
    uint64_t WakeAt(const Look& now, uint64_t nowNs, uint64_t deadlineNs) const;

private:
    Pacing pacing_;
    bool whole_ = true;
    Look shown_{};
    uint64_t nextNs_ = 0;      // the earliest the next frame may start
    uint64_t shownAtNs_ = 0;   // when the last frame was done
    uint64_t lastTookNs_ = 0;  // how long it took
};

}  // namespace display
