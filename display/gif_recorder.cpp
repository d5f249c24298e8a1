// The GIF recorder: samples the machine at refreshes, merges changes that
// fall closer together than the GIF can show, and writes each frame as the
// rectangle of pixels whose colour changed, over the frames before it.
//
// Scaling to 640x480 is nearest-neighbour on whole source pixels, as even as
// a 4:3 frame allows: mode 13h doubles every pixel across and gives its 200
// lines 2 or 3 output lines each (12 for every 5); text keeps 8 of each 9-dot
// cell (the 9th dot is the background, or a copy of the 8th for the
// line-drawing characters, so lines still join) and shows every 5th of its
// 400 scan lines twice.
#include "display/gif_recorder.h"

#include <gif_lib.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "hosts/common/output_file.h"
#include "display/render.h"

namespace display {

namespace {

constexpr uint32_t kPixels = uint32_t{kGifWidth} * kGifHeight;
constexpr uint64_t kNsPerHundredth = 10000000;

// 0xRRGGBB
using Colour = uint32_t;

Colour Pack(uint8_t r, uint8_t g, uint8_t b) { return Colour{r} << 16 | Colour{g} << 8 | b; }

// One picture as the GIF stores it: an index per pixel into its own colour
// table, whose size is a power of two as the format needs.
struct Frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kPixels);
    Colour colours[256];
    uint16_t colourCount;

    Colour At(uint32_t i) const { return colours[pixels[i]]; }
};

bool SameLook(const Frame& a, const Frame& b) {
    for (uint32_t i = 0; i < kPixels; ++i) {
        if (a.At(i) != b.At(i)) return false;
    }
    return true;
}

uint64_t RoundToHundredths(uint64_t ns) { return (ns + kNsPerHundredth / 2) / kNsPerHundredth; }

// What a refresh's picture depends on; two refreshes with equal keys show
// the same. The text modes' cursor and blinking attributes follow the
// frame counter, so their phases count only while they are on screen.
struct SampleKey {
    uint32_t generation;
    pc::VideoMode mode;
    int8_t cursorPhase;  // -1: no cursor shown
    int8_t blinkPhase;   // -1: no blinking cell

    bool operator==(const SampleKey&) const = default;
};

SampleKey KeyOf(const pc::Machine& machine, uint64_t refreshNs) {
    SampleKey key{machine.generation, machine.mode, -1, -1};
    if (machine.mode == pc::VideoMode::Graphics320) return key;
    uint8_t first, last;
    if (pc::CursorScanLines(machine.text, first, last)) {
        key.cursorPhase = BlinkOn(refreshNs, kCursorBlinkFrames) ? 1 : 0;
    }
    if (AnyCellBlinks(machine.text)) {
        key.blinkPhase = BlinkOn(refreshNs, kAttributeBlinkFrames) ? 1 : 0;
    }
    return key;
}

}  // namespace

struct GifRecorder::State {
    GifFileType* gif = nullptr;
    results::OutputFile out;
    std::string path;
    std::string label;
    bool labelled = false;
    bool ok = true;

    std::unique_ptr<Image> image = std::make_unique<Image>();
    bool sampled = false;
    SampleKey lastKey{};
    uint64_t passedNs = 0;

    // The timeline in hundredths: frames written so far end at writtenCs;
    // the ready frame (picture fixed, end still movable) follows them up to
    // readyEndCs; the pending one starts where the ready one ends.
    Frame ready, pending, scratch;
    bool haveReady = false;
    bool havePending = false;
    uint64_t writtenCs = 0;
    uint64_t readyEndCs = 0;

    // The GIF's canvas after the frames written so far.
    std::vector<Colour> shown = std::vector<Colour>(kPixels);
    bool anyWritten = false;
    std::vector<GifPixelType> line = std::vector<GifPixelType>(kGifWidth);

    // A write the file refused has been reported by the file itself.
    void Fail(const char* what) {
        if (!ok) return;
        ok = false;
        if (out.Ok()) results::ReportOutputFailure(labelled ? label.c_str() : nullptr, path, what);
    }
    void FailGif() { Fail(GifErrorString(gif != nullptr ? gif->Error : E_GIF_ERR_WRITE_FAILED)); }

    void Build(const pc::Machine& machine, uint64_t ns, Frame& out);
    void Change(const Frame& frame, uint64_t atNs);
    void Promote(Frame& frame, uint64_t endCs);
    void Write(const Frame& frame, uint64_t delay);
    void WriteImage(const Frame& frame, uint16_t delay);
    void WriteHold(uint16_t delay);
    bool PutControl(uint16_t delay, int transparent);
};

void GifRecorder::State::Build(const pc::Machine& machine, uint64_t ns, Frame& out) {
    if (machine.mode == pc::VideoMode::Graphics320) {
        // Pixel values are DAC entries: the colour table is the DAC itself.
        Rgb dac[256];
        DacColours(machine, dac);
        for (uint16_t i = 0; i < 256; ++i) out.colours[i] = Pack(dac[i].r, dac[i].g, dac[i].b);
        out.colourCount = 256;
        uint8_t* to = out.pixels.data();
        for (uint32_t y = 0; y < kGifHeight; ++y) {
            const uint8_t* row = machine.video + (y * kGraphicsHeight / kGifHeight) * kGraphicsWidth;
            for (uint32_t x = 0; x < kGifWidth; ++x) *to++ = row[x * kGraphicsWidth / kGifWidth];
        }
        return;
    }
    // Text: the scan-out's colours, gathered into a table of their own (the
    // 16 attribute colours and the black overscan at most).
    RenderScreen(machine, ns, *image);
    const Image& in = *image;
    uint16_t count = 0;
    uint16_t lastHit = 0;
    uint8_t* to = out.pixels.data();
    for (uint32_t y = 0; y < kGifHeight; ++y) {
        const uint8_t* row = in.rgb + 3 * size_t{y * in.height / kGifHeight} * in.width;
        for (uint32_t x = 0; x < kGifWidth; ++x) {
            const uint8_t* p = row + 3 * (x * in.width / kGifWidth);
            const Colour c = Pack(p[0], p[1], p[2]);
            if (count == 0 || out.colours[lastHit] != c) {
                uint16_t i = 0;
                while (i < count && out.colours[i] != c) ++i;
                if (i == count) {
                    if (count == 256) {
                        Fail("a text screen with more than 256 colours");
                        return;
                    }
                    out.colours[count++] = c;
                }
                lastHit = i;
            }
            *to++ = static_cast<uint8_t>(lastHit);
        }
    }
    uint16_t size = 2;
    while (size < count) size *= 2;
    for (uint16_t i = count; i < size; ++i) out.colours[i] = 0;
    out.colourCount = size;
}

void GifRecorder::Refresh(const pc::Machine& machine, uint64_t refreshNs) {
    State& s = *state_;
    if (!s.ok) return;
    const SampleKey key = KeyOf(machine, refreshNs);
    if (s.sampled && key == s.lastKey) return;
    s.sampled = true;
    s.lastKey = key;
    s.Build(machine, refreshNs, s.scratch);
    if (s.ok) s.Change(s.scratch, refreshNs);
}

void GifRecorder::PassTime(const pc::Machine& machine, uint64_t toNs) {
    State& s = *state_;
    for (uint64_t refresh = pc::RefreshAfterNs(s.passedNs); refresh <= toNs && s.ok;
         refresh = pc::RefreshAfterNs(refresh)) {
        Refresh(machine, refresh);
    }
    s.passedNs = std::max(s.passedNs, toNs);
}

// A refresh at `atNs` shows `frame`. The first picture stands from the run's
// start; a pending picture that would stand for less than the minimum delay
// is replaced by the newer one, which takes over its start.
void GifRecorder::State::Change(const Frame& frame, uint64_t atNs) {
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
void GifRecorder::State::Promote(Frame& frame, uint64_t endCs) {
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

bool GifRecorder::State::PutControl(uint16_t delay, int transparent) {
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;  // each frame draws over the last
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = transparent;
    GifByteType bytes[4];
    const size_t length = EGifGCBToExtension(&control, bytes);
    return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), bytes) == GIF_OK;
}

void GifRecorder::State::Write(const Frame& frame, uint64_t delay) {
    const uint64_t first = std::min<uint64_t>(delay, kGifMaximumDelay);
    WriteImage(frame, static_cast<uint16_t>(first));
    for (uint64_t rest = delay - first; rest > 0 && ok;) {
        const uint64_t part = std::min<uint64_t>(rest, kGifMaximumDelay);
        WriteHold(static_cast<uint16_t>(part));
        rest -= part;
    }
}

// The rectangle around every pixel whose colour changed; inside it, pixels
// that kept their colour are transparent when an index is free for that, so
// that what was there shows through and the LZW codes get long runs.
void GifRecorder::State::WriteImage(const Frame& frame, uint16_t delay) {
    if (!ok) return;
    uint32_t left = kGifWidth, right = 0, top = kGifHeight, bottom = 0;
    if (!anyWritten) {
        left = 0, right = kGifWidth - 1, top = 0, bottom = kGifHeight - 1;
    } else {
        for (uint32_t y = 0; y < kGifHeight; ++y) {
            for (uint32_t x = 0; x < kGifWidth; ++x) {
                const uint32_t i = y * kGifWidth + x;
                if (frame.At(i) != shown[i]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        if (left > right) {  // nothing changed: only the time goes on
            WriteHold(delay);
            return;
        }
    }
    bool used[256] = {};
    bool anyKept = false;
    for (uint32_t y = top; y <= bottom; ++y) {
        for (uint32_t x = left; x <= right; ++x) {
            const uint32_t i = y * kGifWidth + x;
            if (anyWritten && frame.At(i) == shown[i]) {
                anyKept = true;
            } else {
                used[frame.pixels[i]] = true;
            }
        }
    }
    int transparent = NO_TRANSPARENT_COLOR;
    for (uint16_t i = 0; anyKept && i < frame.colourCount; ++i) {
        if (!used[i]) {
            transparent = i;
            break;
        }
    }

    GifColorType colours[256];
    for (uint16_t i = 0; i < frame.colourCount; ++i) {
        colours[i].Red = static_cast<GifByteType>(frame.colours[i] >> 16);
        colours[i].Green = static_cast<GifByteType>(frame.colours[i] >> 8);
        colours[i].Blue = static_cast<GifByteType>(frame.colours[i]);
    }
    ColorMapObject* map = GifMakeMapObject(frame.colourCount, colours);
    if (map == nullptr) {
        Fail("out of memory");
        return;
    }
    const int width = static_cast<int>(right - left + 1);
    const int height = static_cast<int>(bottom - top + 1);
    bool written = PutControl(delay, transparent) &&
                   EGifPutImageDesc(gif, static_cast<int>(left), static_cast<int>(top), width, height, false,
                                    map) == GIF_OK;
    GifFreeMapObject(map);
    for (uint32_t y = top; y <= bottom && written; ++y) {
        for (uint32_t x = left; x <= right; ++x) {
            const uint32_t i = y * kGifWidth + x;
            const bool kept = anyWritten && frame.At(i) == shown[i];
            line[x - left] = kept && transparent != NO_TRANSPARENT_COLOR ? static_cast<GifPixelType>(transparent)
                                                                         : frame.pixels[i];
            shown[i] = frame.At(i);
        }
        written = EGifPutLine(gif, line.data(), width) == GIF_OK;
    }
    if (!written) {
        FailGif();
        return;
    }
    anyWritten = true;
}

// A frame that changes nothing and only lets `delay` pass: one transparent
// pixel.
void GifRecorder::State::WriteHold(uint16_t delay) {
    if (!ok) return;
    GifColorType colours[2] = {};
    ColorMapObject* map = GifMakeMapObject(2, colours);
    if (map == nullptr) {
        Fail("out of memory");
        return;
    }
    GifPixelType pixel = 0;
    const bool written =
        PutControl(delay, 0) && EGifPutImageDesc(gif, 0, 0, 1, 1, false, map) == GIF_OK &&
        EGifPutLine(gif, &pixel, 1) == GIF_OK;
    GifFreeMapObject(map);
    if (!written) FailGif();
}

GifRecorder::GifRecorder() : state_(std::make_unique<State>()) {}

GifRecorder::~GifRecorder() {
    State& s = *state_;
    if (s.gif != nullptr) {
        int error;
        EGifCloseFile(s.gif, &error);
    }
    // The file's own destructor removes what was never finished.
}

namespace {

int WriteToOutput(GifFileType* gif, const GifByteType* bytes, int length) {
    auto& out = *static_cast<results::OutputFile*>(gif->UserData);
    out.Write(bytes, static_cast<size_t>(length));
    return out.Ok() ? length : 0;
}

}  // namespace

bool GifRecorder::Open(const std::string& path, const char* label) {
    State& s = *state_;
    s.path = path;
    s.labelled = label != nullptr;
    s.label = s.labelled ? label : "";
    if (!s.out.Open(label, path)) {
        s.ok = false;
        return false;
    }
    int error = 0;
    s.gif = EGifOpen(&s.out, WriteToOutput, &error);
    if (s.gif == nullptr) {
        s.out.Discard();
        s.Fail(GifErrorString(error));
        return false;
    }
    EGifSetGifVersion(s.gif, true);  // 89a: delays, transparency, looping
    // Loop forever (the application extension every browser reads: a
    // sub-block of 1, then the loop count 0 in 16 bits).
    static const GifByteType kLoopForever[3] = {1, 0, 0};
    const bool written =
        EGifPutScreenDesc(s.gif, kGifWidth, kGifHeight, 8, 0, nullptr) == GIF_OK &&
        EGifPutExtensionLeader(s.gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
        EGifPutExtensionBlock(s.gif, 11, "NETSCAPE2.0") == GIF_OK &&
        EGifPutExtensionBlock(s.gif, 3, kLoopForever) == GIF_OK && EGifPutExtensionTrailer(s.gif) == GIF_OK;
    if (!written) s.FailGif();
    return s.ok;
}

bool GifRecorder::Finish(const pc::Machine& machine, uint64_t endNs) {
    State& s = *state_;
    if (s.gif == nullptr) {
        fprintf(stderr, "%s: the GIF was never opened\n", s.path.c_str());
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
    int error = 0;
    const bool closed = EGifCloseFile(s.gif, &error) == GIF_OK;  // frees the handle either way
    s.gif = nullptr;
    if (!closed) s.Fail(GifErrorString(error));
    if (!s.ok) {
        s.out.Discard();
        return false;
    }
    s.ok = s.out.Commit();
    return s.ok;
}

}  // namespace display
