// The frame pacer on a fake clock: what a refresh shows (blink edges, a
// hidden cursor, a terminal's own cursor), when a stale frame is due and
// when the host must wake, for each pacing; and, through the real DAC block
// writes, that every step of an unpaced fade reaches the screen.
#include "display/frame_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"
#include "platform/video_bios.h"

namespace {

using display::Cursor;
using display::FramePacer;
using display::Look;
using display::LookAt;
using display::Pacing;

constexpr uint64_t kMs = pc::kNsPerMs;
constexpr uint64_t kForever = UINT64_MAX;

uint64_t R(uint64_t refresh) { return pc::RefreshStartNs(refresh); }

std::unique_ptr<pc::Machine> TextMachine() {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);  // 80x25, the underline cursor shown
    return m;
}

TEST(DisplayLook, BlinkPhasesChangeExactlyAtTheirRefreshes) {
    auto m = TextMachine();
    struct Case {
        uint64_t ns;
        int8_t cursor;
    };
    // 16 refreshes on, 16 off: the edges are the first ns of refreshes 16 and 32.
    const Case cases[] = {{0, 1}, {R(16) - 1, 1}, {R(16), 0}, {R(32) - 1, 0}, {R(32), 1}};
    for (const Case& c : cases) {
        const Look look = LookAt(*m, c.ns);
        EXPECT_EQ(look.cursorPhase, c.cursor) << c.ns;
        EXPECT_EQ(look.blinkPhase, -1) << c.ns;
        EXPECT_EQ(look.generation, m->generation);
    }
    EXPECT_EQ(display::NextLookChangeNs(LookAt(*m, 0), 0), R(16));
    EXPECT_EQ(display::NextLookChangeNs(LookAt(*m, R(16)), R(16)), R(32));

    // A blinking character: 32 on, 32 off, on the cursor's every other flip.
    m->text.cells[1] = 0x87;
    EXPECT_EQ(LookAt(*m, R(32) - 1).blinkPhase, 1);
    EXPECT_EQ(LookAt(*m, R(32)).blinkPhase, 0);
    EXPECT_EQ(LookAt(*m, R(64)).blinkPhase, 1);
    // With the terminal's own cursor only the characters count.
    const Look own = LookAt(*m, R(20), Cursor::Own);
    EXPECT_EQ(own.cursorPhase, -1);
    EXPECT_EQ(own.blinkPhase, 1);
    EXPECT_EQ(display::NextLookChangeNs(own, R(20)), R(32));
}

TEST(DisplayLook, NothingBlinksWithTheCursorHiddenOrInModeThirteen) {
    auto m = TextMachine();
    m->text.cursorStart = 0x20;  // bit 5: no cursor
    for (uint64_t k : {0, 15, 16, 31, 32, 1000}) {
        EXPECT_EQ(LookAt(*m, R(k)), LookAt(*m, 0)) << k;
    }
    EXPECT_EQ(LookAt(*m, 0).cursorPhase, -1);
    EXPECT_EQ(display::NextLookChangeNs(LookAt(*m, 0), 0), kForever);

    // In mode 13h neither the cursor nor attribute bit 7 shows.
    auto g = TextMachine();
    pc::SetMode(*g, pc::VideoMode::Graphics320);
    g->text.cells[1] = 0x87;
    EXPECT_EQ(LookAt(*g, R(16)), (Look{g->generation, -1, -1}));
}

// One question to the pacer: after a frame of `shown` drawn from
// `drawStart` to `drawEnd` (or nothing drawn, or the screen lost since),
// the machine showing `now` at `nowNs` and the program waiting until
// `deadline`.
struct PaceCase {
    const char* name;
    Pacing pacing;
    bool drawn;
    bool invalidated;
    Look shown;
    uint64_t drawStart, drawEnd;
    Look now;
    uint64_t nowNs, deadline;
    uint64_t due, wake;
};

// A failure names the case, not the struct's bytes.
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

constexpr Look kStill{1, -1, -1};
constexpr Look kChanged{2, -1, -1};
constexpr Look kCursorOn{1, 1, -1};
constexpr Look kCursorOff{1, 0, -1};
constexpr Look kCharactersOn{1, -1, 1};

class PacerTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(PacerTable, AnswersDrawNowAndSleepUntil) {
    const PaceCase& c = GetParam();
    FramePacer pacer(c.pacing);
    if (c.drawn) pacer.Drawn(c.shown, c.drawStart, c.drawEnd);
    if (c.invalidated) pacer.Invalidate();
    EXPECT_EQ(pacer.WholeDue(), !c.drawn || c.invalidated);
    EXPECT_EQ(pacer.Stale(c.now), c.due != kForever);
    EXPECT_EQ(pacer.DrawDueAt(c.now, c.nowNs, c.deadline), c.due);
    EXPECT_EQ(pacer.DrawNow(c.now, c.nowNs, c.deadline), c.nowNs >= c.due);
    EXPECT_EQ(pacer.WakeAt(c.now, c.nowNs, c.deadline), c.wake);
}

const PaceCase kPaceCases[] = {
    // Nothing on screen yet: due at once, whole.
    {"FirstFrame", Pacing::Refresh, false, false, {}, 0, 0, kStill, 0, R(1), 0, 0},
    // A key wait with nothing that blinks: sleep until an event.
    {"KeyWaitNothingBlinks", Pacing::Refresh, true, false, kStill, R(3), R(3), kStill, R(9), kForever, kForever,
     kForever},
    // A pause with nothing to draw: wake at its end only.
    {"PauseNothingToDraw", Pacing::Refresh, true, false, kStill, R(3), R(3), kStill, R(9), R(12), kForever, R(12)},
    // A shown cursor wakes a key wait at its next flip, not before.
    {"KeyWaitWakesAtCursorFlip", Pacing::Refresh, true, false, kCursorOn, R(3), R(3), kCursorOn, R(5), kForever,
     kForever, R(16)},
    // Only characters blinking: their flips, every 32 refreshes.
    {"KeyWaitWakesAtCharacterFlip", Pacing::Refresh, true, false, kCharactersOn, R(3), R(3), kCharactersOn, R(5),
     kForever, kForever, R(32)},
    // The first ns of refresh 16 shows the cursor off: due at once.
    {"BlinkEdge", Pacing::Refresh, true, false, kCursorOn, R(15), R(15) + kMs, kCursorOff, R(16), kForever, R(16),
     R(16)},
    // A change in the refresh of the last frame waits for the next refresh.
    {"ChangeWaitsForNextRefresh", Pacing::Refresh, true, false, kStill, R(3) + kMs, R(3) + 2 * kMs, kChanged,
     R(3) + 5 * kMs, R(10), R(4), R(4)},
    // ... but never past the program's deadline: it goes first.
    {"WakeNoLaterThanDeadline", Pacing::Refresh, true, false, kStill, R(3) + kMs, R(3) + 2 * kMs, kChanged,
     R(3) + 5 * kMs, R(3) + 7 * kMs, R(4), R(3) + 7 * kMs},
    // A late frame (the host was away for refreshes) is due at once.
    {"LateFrame", Pacing::Refresh, true, false, kStill, R(3), R(3) + kMs, kChanged, R(9) + 3 * kMs, R(12), R(4), R(4)},
    // A DAC block write lands as its refresh begins; the frame drawn in the
    // refresh before allows one now, before the next write can replace it.
    {"DacWriteSeenAtItsRefresh", Pacing::Refresh, true, false, kStill, R(3) + 200000, R(3) + 3 * kMs, kChanged, R(4),
     R(5), R(4), R(4)},
    // The window's surface lost: drawn whole at the next refresh though nothing changed.
    {"Invalidated", Pacing::Refresh, true, true, kStill, R(3), R(3), kStill, R(3) + kMs, R(9), R(4), R(4)},

    // A terminal: a refresh's length after the last frame began...
    {"SlowNextRefreshLength", Pacing::SlowOutput, true, false, kStill, 1 * kMs, 2 * kMs, kChanged, 5 * kMs, 40 * kMs,
     1 * kMs + 14285714, 1 * kMs + 14285714},
    // ... or as long again as the last took, whichever is later.
    {"SlowHalfTheTime", Pacing::SlowOutput, true, false, kStill, 0, 30 * kMs, kChanged, 31 * kMs, kForever, 60 * kMs,
     60 * kMs},
    // In a pause, a frame that would not be done by its end waits...
    {"SlowHeldInPause", Pacing::SlowOutput, true, false, kStill, 0, 30 * kMs, kChanged, 61 * kMs, 68 * kMs, 130 * kMs,
     68 * kMs},
    // ... until the screen is 100 ms behind.
    {"SlowStaleDrawsAnyway", Pacing::SlowOutput, true, false, kStill, 0, 30 * kMs, kChanged, 131 * kMs, 138 * kMs,
     130 * kMs, 130 * kMs},
    // A frame that fits in the pause is not held.
    {"SlowFitsInPause", Pacing::SlowOutput, true, false, kStill, 0, 2 * kMs, kChanged, 15 * kMs, 40 * kMs, 14285714,
     14285714},
    // A terminal's own cursor blinks by itself: a key wait sleeps for good.
    {"SlowKeyWaitOwnCursor", Pacing::SlowOutput, true, false, kStill, 0, 2 * kMs, kStill, 50 * kMs, kForever, kForever,
     kForever},

    // The page: any offered frame draws what is stale...
    {"OfferedStale", Pacing::Offered, true, false, kStill, R(3), R(3) + kMs, kChanged, R(3) + 2 * kMs, R(9), 0, 0},
    // ... and an up-to-date blinking screen wakes at the flip.
    {"OfferedBlinkWake", Pacing::Offered, true, false, kCursorOff, R(17), R(17), kCursorOff, R(20), kForever, kForever,
     R(32)},
};

INSTANTIATE_TEST_SUITE_P(Cases, PacerTable, ::testing::ValuesIn(kPaceCases), ::testing::PrintToStringParamName());

// A host on a fake clock that draws as the live displays do: at each wake
// the program goes first at its deadline, then a frame if the pacer says so
// (taking `drawNs`), then it sleeps until the pacer's wake.
class PacedHost final : public pc::Host {
public:
    PacedHost(Pacing pacing, uint64_t drawNs) : pacer(pacing), drawNs_(drawNs) {}
    uint64_t NowNs() override { return now; }
    bool RunUntil(pc::Machine& machine, uint64_t deadline) override {
        for (;;) {
            if (now >= deadline) return true;
            const Look look = LookAt(machine, now);
            if (pacer.DrawNow(look, now, deadline)) {
                const uint64_t start = now;
                now += drawNs_;
                pacer.Drawn(look, start, now);
                shown.push_back(look.generation);
            }
            const uint64_t wake = pacer.WakeAt(LookAt(machine, now), now, deadline);
            if (wake > now) now = wake;
        }
    }
    bool AwaitKey(pc::Machine&) override { return false; }

    FramePacer pacer;
    uint64_t now = 0;
    std::vector<uint32_t> shown;  // the generation of every frame drawn

private:
    uint64_t drawNs_;
};

struct FadeCase {
    const char* name;
    Pacing pacing;
    uint64_t drawNs;
};

// A failure names the case, not the struct's bytes.
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class PacedFade : public ::testing::TestWithParam<FadeCase> {};

// An unpaced fade's 25 block writes, back to back: each waits for the
// refresh after the one before, and each is on screen before the next.
TEST_P(PacedFade, EveryDacWriteIsSeen) {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    pc::SetMode(*m, pc::VideoMode::Graphics320);
    PacedHost host(GetParam().pacing, GetParam().drawNs);
    pc::ScopedSession session(*m, host);
    uint8_t palette[768] = {};
    std::vector<uint32_t> written;
    for (int step = 0; step < 25; ++step) {
        for (uint8_t& v : palette) v = static_cast<uint8_t>(step * 63 / 24);
        BiosWriteDacBlock(0, 256, palette);
        written.push_back(m->generation);
    }
    host.RunUntil(*m, host.now + 20 * kMs);  // the last step's frame
    for (uint32_t generation : written) {
        EXPECT_NE(std::find(host.shown.begin(), host.shown.end(), generation), host.shown.end())
            << "generation " << generation;
    }
    // One refresh a step: the last write lands 24 refreshes in.
    EXPECT_LE(host.now, R(26));
}

INSTANTIATE_TEST_SUITE_P(Displays, PacedFade,
                         ::testing::Values(FadeCase{"Window", Pacing::Refresh, 3 * kMs},
                                           FadeCase{"Terminal", Pacing::SlowOutput, 5 * kMs}),
                         ::testing::PrintToStringParamName());

}  // namespace
