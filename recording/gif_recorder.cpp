// The GIF recorder's timeline: the display's refreshes sampled, and the
// changes among them merged where they fall closer together than the GIF
// can show, each picture then written with the hundredths it stands.
#include "recording/gif_recorder.h"

#include <string.h>

#include <algorithm>

#include "display/render.h"
#include "recording/gif_encoder.h"
#include "recording/recording_file.h"
#include "recording/refresh_sampler.h"

namespace recording {

namespace {

constexpr uint64_t kNsPerHundredth = 10000000;

uint64_t RoundToHundredths(uint64_t ns) { return (ns + kNsPerHundredth / 2) / kNsPerHundredth; }

}  // namespace

struct GifRecorder::State : RecordingFile {
    GifEncoder gif;

    std::unique_ptr<display::Image> image = std::make_unique<display::Image>();
    RefreshSampler sampler;

    // The timeline in hundredths: frames written so far end at writtenCs;
    // the ready frame (picture fixed, end still movable) follows them up to
    // readyEndCs; the pending one starts where the ready one ends.
    GifFrame ready, pending, scratch;
    bool haveReady = false;
    bool havePending = false;
    uint64_t writtenCs = 0;
    uint64_t readyEndCs = 0;

    void Build(const pc::Machine& machine, uint64_t ns, GifFrame& frame) {
        if (!BuildGifFrame(machine, ns, *image, frame)) Fail("a text screen with more than 256 colours");
    }
    void Change(const GifFrame& frame, uint64_t atNs);
    void Promote(GifFrame& frame, uint64_t endCs);
    void Write(const GifFrame& frame, uint64_t delay) {
        if (ok && !gif.Write(frame, delay)) Fail(gif.Error());
    }
};

void GifRecorder::Refresh(const pc::Machine& machine, uint64_t refreshNs) {
    State& s = *state_;
    if (!s.ok || !s.sampler.Changed(machine, refreshNs)) return;
    s.Build(machine, refreshNs, s.scratch);
    if (s.ok) s.Change(s.scratch, refreshNs);
}

void GifRecorder::PassTime(const pc::Machine& machine, uint64_t toNs) {
    State& s = *state_;
    s.sampler.PassTime(toNs, [&](uint64_t refreshNs) {
        Refresh(machine, refreshNs);
        return s.ok;
    });
}

// A refresh at `atNs` shows `frame`. The first picture stands from the run's
// start; a pending picture that would stand for less than the minimum delay
// is replaced by the newer one, which takes over its start.
void GifRecorder::State::Change(const GifFrame& frame, uint64_t atNs) {
    if (havePending && SameLook(frame, pending)) return;
    if (havePending) {
        const uint64_t atCs = RoundToHundredths(atNs);
        const uint64_t startCs = haveReady ? readyEndCs : writtenCs;
        if (atCs >= startCs + kGifMinimumDelay) {
            Promote(pending, atCs);
        }
    }
    pending.pixels = frame.pixels;
    memcpy(pending.colours, frame.colours, sizeof pending.colours);
    pending.colourCount = frame.colourCount;
    havePending = true;
}

// `frame` stands until `endCs`: the ready frame before it is written now,
// unless the two look the same (a change merged away came back).
void GifRecorder::State::Promote(GifFrame& frame, uint64_t endCs) {
    if (haveReady && SameLook(frame, ready)) {
        readyEndCs = endCs;
        return;
    }
    if (haveReady) {
        Write(ready, readyEndCs - writtenCs);
        writtenCs = readyEndCs;
    }
    std::swap(ready, frame);
    readyEndCs = endCs;
    haveReady = true;
}

GifRecorder::GifRecorder() : state_(std::make_unique<State>()) {}

// The file's own destructor removes what was never finished.
GifRecorder::~GifRecorder() = default;

bool GifRecorder::Open(const std::string& path, const char* label) {
    State& s = *state_;
    if (!s.OpenFile(path, label)) return false;
    if (!s.gif.Open(s.out)) {
        s.Fail(s.gif.Error());
        s.out.Discard();
    }
    return s.ok;
}

bool GifRecorder::Finish(const pc::Machine& machine, uint64_t endNs) {
    State& s = *state_;
    if (!s.opened) {
        s.out.ReportFailure("the GIF was never opened");
        return false;
    }
    if (s.ok) {
        const uint64_t endCs = RoundToHundredths(endNs);
        if (!s.havePending) {
            s.Build(machine, endNs, s.pending);
            s.havePending = true;
        }
        const uint64_t startCs = s.haveReady ? s.readyEndCs : s.writtenCs;
        if (!s.haveReady || endCs >= startCs + kGifMinimumDelay) {
            s.Promote(s.pending, std::max(endCs, startCs));
        } else if (endCs >= s.writtenCs + 2 * kGifMinimumDelay) {
            // The last picture came too late to stand for the minimum: it
            // starts that much earlier, cutting the one before it short.
            s.readyEndCs = endCs - kGifMinimumDelay;
            s.Promote(s.pending, endCs);
        } else {
            // Neither can stand the minimum: the later replaces the earlier,
            // as a merged change does.
            std::swap(s.ready, s.pending);
            s.readyEndCs = endCs;
        }
        s.Write(s.ready, s.readyEndCs - s.writtenCs);
    }
    if (!s.gif.Close()) s.Fail(s.gif.Error());
    return s.Commit();
}

}  // namespace recording
