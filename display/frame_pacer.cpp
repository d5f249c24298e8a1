// The displays' one rule for when to draw and when to wake.
#include "display/frame_pacer.h"

#include "display/render.h"

namespace display {

namespace {

constexpr uint64_t kRefreshNs = pc::kRefreshNumerator / pc::kRefreshRate;

int8_t PhaseAt(uint64_t ns, uint32_t phaseFrames) { return BlinkOn(ns, phaseFrames) ? 1 : 0; }

}  // namespace

Look LookAt(const pc::Machine& machine, uint64_t ns, Cursor cursor) {
    Look look;
    look.generation = machine.generation;
    // Both phases stay at -1 here, so in this mode only a new generation can make the frame stale.
    if (machine.mode == pc::VideoMode::Graphics320) return look;
    uint8_t first, last;
    // Only the result matters; the scan lines go unused. With Cursor::Own the phase stays -1, so a
    // cursor flip never calls for a redraw.
    if (cursor == Cursor::Drawn && pc::CursorScanLines(machine.text, first, last)) {
        look.cursorPhase = PhaseAt(ns, kCursorBlinkFrames);
    }
    if (AnyCellBlinks(machine)) {
        look.blinkPhase = PhaseAt(ns, kAttributeBlinkFrames);
    }
    return look;
}

uint64_t NextLookChangeNs(const Look& look, uint64_t ns) {
    // The characters' phases flip on every other of the cursor's.
    if (look.cursorPhase >= 0) return NextBlinkFlipNs(ns, kCursorBlinkFrames);
    if (look.blinkPhase >= 0) return NextBlinkFlipNs(ns, kAttributeBlinkFrames);
    return UINT64_MAX;
}

void FramePacer::Drawn(const Look& look, uint64_t startNs, uint64_t endNs) {
    shown_ = look;
    whole_ = false;
    shownAtNs_ = endNs;
    // The subtraction is unsigned, so an end not after the start counts as 0 instead of wrapping.
    lastTookNs_ = endNs > startNs ? endNs - startNs : 0;
    switch (pacing_) {
        case Pacing::Refresh: nextNs_ = pc::RefreshAfterNs(startNs); break;
        case Pacing::SlowOutput: {
            // A frame drawn from 0 to 30 ms is followed at 60 ms at the earliest; one that took 2
            // ms waits out the refresh length instead.
            const uint64_t paced = endNs + lastTookNs_;
            nextNs_ = startNs + kRefreshNs > paced ? startNs + kRefreshNs : paced;
            break;
        }
        case Pacing::Offered: nextNs_ = 0; break;
    }
}

uint64_t FramePacer::DrawDueAt(const Look& now, uint64_t nowNs, uint64_t deadlineNs) const {
    if (!Stale(now)) return UINT64_MAX;
    uint64_t at = nextNs_;
    if (pacing_ == Pacing::SlowOutput && deadlineNs != UINT64_MAX) {
        const uint64_t start = at > nowNs ? at : nowNs;
        // With 30 ms frames, 20 ms before the deadline, the draw is put off until the screen is
        // kMaxStaleNs old. That may lie past the deadline, where WakeAt returns the deadline
        // instead.
        if (start + lastTookNs_ > deadlineNs) {
            const uint64_t stale = shownAtNs_ + kMaxStaleNs;
            if (stale > at) at = stale;
        }
    }
    return at;
}

uint64_t FramePacer::WakeAt(const Look& now, uint64_t nowNs, uint64_t deadlineNs) const {
    const uint64_t wake = Stale(now) ? DrawDueAt(now, nowNs, deadlineNs) : NextLookChangeNs(now, nowNs);
    return wake < deadlineNs ? wake : deadlineNs;
}

}  // namespace display
