// The GIF recorder and intro-capture --gif, checked by decoding the files
// with giflib and compositing the frames as a viewer does: the size and the
// looping, the colour tables against the DAC, the 640x480 stretch of both
// screen kinds, the changed rectangles, the frame delays against the
// display's 70 Hz timeline, and the file's life from a temporary name to its own.
#include "recording/gif_recorder.h"

#include <gif_lib.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "display/render.h"
#include "hosts/capture/capture_host.h"
#include "hosts/capture/capture_options.h"
#include "intro/intro.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace {

constexpr int kW = recording::kGifWidth;
constexpr int kH = recording::kGifHeight;
constexpr uint64_t kMs = pc::kNsPerMs;

using Colour = uint32_t;  // 0xRRGGBB

// Each component is widened to 32 bits before its shift: 0x12, 0x34 and 0x56 give 0x123456.
Colour Pack(uint8_t r, uint8_t g, uint8_t b) { return Colour{r} << 16 | Colour{g} << 8 | b; }

// The VGA's 6-to-8-bit scaling, written out: round(v * 255 / 63).
uint8_t Eight(uint8_t six) { return static_cast<uint8_t>((six * 255 + 31) / 63); }

// The process id keeps test processes running at the same time from writing each other's files.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "gif_recorder_" + std::to_string(getpid()) + "_" + name;
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The temporary files a recording to `path` keeps beside it until finished.
size_t PartFiles(const std::string& path) {
    // Zeroed so that globfree has a valid structure to work on even when glob finds nothing. No
    // match is a nonzero result and counts as 0 files.
    glob_t found{};
    const size_t count = glob((path + ".*.part").c_str(), 0, nullptr, &found) == 0 ? found.gl_pathc : 0;
    globfree(&found);
    return count;
}

// A missing file gives -1, which would pass a check for an upper limit, so check first that the
// file is there.
long FileSize(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Position and size are in GIF pixels and the delay is in hundredths of a second. `transparent` is
// a colour index, or NO_TRANSPARENT_COLOR when every pixel is drawn.
struct FrameInfo {
    int left, top, width, height;
    int delay;
    int transparent;
    int disposal;
    std::vector<Colour> palette;
};

// When `ok` is false, `error` says why, and `frames` holds at most those decoded before the
// trouble.
struct Decoded {
    bool ok = false;
    std::string error;
    int width = 0, height = 0;
    bool loopsForever = false;
    std::vector<FrameInfo> frames;

    int TotalDelay() const {
        int sum = 0;
        for (const FrameInfo& f : frames) sum += f.delay;
        return sum;
    }
    // The frame shown at `cs` hundredths into the animation.
    size_t FrameAt(int cs) const {
        // A frame covers its start but not its end: with delays 51 and 49, 50 falls in frame 0 and
        // 51 in frame 1. A time past the end gives the last frame. There must be at least one
        // frame.
        int start = 0;
        for (size_t i = 0; i < frames.size(); ++i) {
            if (cs < start + frames[i].delay) return i;
            start += frames[i].delay;
        }
        return frames.size() - 1;
    }
};

// Decodes the file and composites its frames over one another (every frame
// leaves its pixels in place for the next; transparent pixels keep what was
// there), calling `visit` with each frame and the canvas after it.
using Visit = std::function<void(size_t, const FrameInfo&, const std::vector<Colour>&)>;
// The canvas passed to `visit` is reused for the next frame, so a caller that wants to keep it
// must copy it. Without a visitor the call just collects the frames' sizes, delays and palettes.
Decoded Decode(const std::string& path, const Visit& visit = nullptr) {
    Decoded out;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr) {
        out.error = GifErrorString(error);
        return out;
    }
    // Reads the whole file into memory, so all frames and their extension blocks can be indexed
    // below.
    if (DGifSlurp(gif) != GIF_OK) {
        out.error = GifErrorString(gif->Error);
        DGifCloseFile(gif, &error);
        return out;
    }
    out.width = gif->SWidth;
    out.height = gif->SHeight;
    std::vector<Colour> canvas(size_t(gif->SWidth) * gif->SHeight, 0);
    out.ok = true;
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        // The looping mark spans two blocks, the application's 11-byte name and then 3 bytes of
        // data, so the loop looks at neighbouring pairs and stops one short of the end.
        for (int e = 0; e + 1 < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            const ExtensionBlock& next = image.ExtensionBlocks[e + 1];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
                memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1) {
                // The two bytes are the low and high half of the repeat count, where 0 means
                // without end.
                out.loopsForever = next.Bytes[1] == 0 && next.Bytes[2] == 0;
            }
        }
        // A frame need not have a control block. The call then leaves these defaults: no delay and
        // no transparent index.
        GraphicsControlBlock control{};
        control.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(gif, i, &control);
        const GifImageDesc& d = image.ImageDesc;
        FrameInfo frame{
            d.Left, d.Top, d.Width, d.Height, control.DelayTime, control.TransparentColor, control.DisposalMode, {}};
        // A frame's own table takes precedence over the one shared by the file.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif->SColorMap;
        if (map == nullptr) {
            out.ok = false;
            out.error = "frame " + std::to_string(i) + " has no colour table";
            break;
        }
        for (int c = 0; c < map->ColorCount; ++c) {
            frame.palette.push_back(Pack(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue));
        }
        for (int y = 0; y < d.Height; ++y) {
            for (int x = 0; x < d.Width; ++x) {
                const int index = image.RasterBits[y * d.Width + x];
                // NO_TRANSPARENT_COLOR is negative, so no index matches it and such a frame is
                // drawn whole.
                if (index == frame.transparent) continue;
                // Frame coordinates are shifted by the frame's corner into the canvas. `at` throws
                // on an index beyond the colour table instead of reading past it.
                canvas[size_t(d.Top + y) * gif->SWidth + d.Left + x] = frame.palette.at(index);
            }
        }
        // Called before the frame is stored, so the current count is this frame's index, and
        // before the move empties its palette.
        if (visit) visit(out.frames.size(), frame, canvas);
        out.frames.push_back(std::move(frame));
    }
    DGifCloseFile(gif, &error);
    return out;
}

// What the monitor shows at 640x480, from the scan-out at the adapter's own
// resolution: mode 13h's pixels doubled across, text's 9-dot cells shown
// with their first 8 dots; scan lines stretched from 200 or 400 to 480.
std::vector<Colour> Expected(const pc::Machine& machine, uint64_t ns) {
    auto image = std::make_unique<display::Image>();
    display::RenderScreen(machine, ns, *image);
    std::vector<Colour> out(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y) {
        const int sy = y * image->height / kH;
        for (int x = 0; x < kW; ++x) {
            // In text, GIF column 8 is the first dot of cell 1, at scan-out dot 9. Column 639 is
            // dot 79 * 9 + 7 = 718, so each cell's ninth dot is left out.
            const int sx = image->width == 320 ? x / 2 : (x / 8) * 9 + x % 8;
            const uint8_t* p = image->rgb + 3 * (size_t(sy) * image->width + sx);
            out[size_t(y) * kW + x] = Pack(p[0], p[1], p[2]);
        }
    }
    return out;
}

// How many pixels differ, for a readable failure.
size_t Differences(const std::vector<Colour>& a, const std::vector<Colour>& b) {
    // The loop runs over the first screen's length, so the second must be as large. An empty first
    // screen counts as no difference, which is why the tests make sure a frame was decoded before
    // they compare.
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

std::unique_ptr<pc::Machine> GraphicsMachine() {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    pc::SetMode(*m, pc::VideoMode::Graphics320);
    return m;
}

// ---------------------------------------------------------------------------
// The whole run through intro-capture's host.

// The capture host, also keeping the machine as it was at each key wait.
class SnapshotHost final : public pc::Host {
public:
    // Recording has to start before the program runs, so the constructor does it. A failure to
    // start is reported but does not stop the test here.
    explicit SnapshotHost(const capture::Options& options) : inner_(options, nullptr) {
        EXPECT_TRUE(inner_.StartRecording());
    }
    uint64_t NowNs() override { return inner_.NowNs(); }
    bool RunUntil(pc::Machine& m, uint64_t deadline) override { return inner_.RunUntil(m, deadline); }
    bool AwaitKey(pc::Machine& m) override { return inner_.AwaitKey(m); }
    // Key waits are numbered from 1: the first goes to slot 0, the second to slot 1, and later
    // ones are not kept. The machine is copied because the program goes on changing the live one.
    void KeyWaitBegins(pc::Machine& m, uint32_t n) override {
        inner_.KeyWaitBegins(m, n);
        if (n == 1 || n == 2) {
            waits[n - 1] = std::make_unique<pc::Machine>(m);
            waitNs[n - 1] = inner_.NowNs();
        }
    }
    bool Finish(const pc::Machine& m) { return inner_.Finish(m); }

    std::unique_ptr<pc::Machine> waits[2];
    uint64_t waitNs[2] = {};

private:
    capture::CaptureHost inner_;
};

// Takes over the snapshots from the host, which is gone once RecordWholeRun returns. A wait the
// program did not reach stays null.
struct WholeRun {
    std::string path;
    uint64_t endNs = 0;
    bool finished = false;
    std::unique_ptr<pc::Machine> waits[2];
    uint64_t waitNs[2] = {};
};

WholeRun RecordWholeRun(const std::string& name, std::vector<const char*> extra) {
    WholeRun run;
    run.path = TempPath(name);
    // The vector holds a pointer into run.path, so the path must not change until the options are
    // parsed.
    std::vector<const char*> argv = {"intro-capture", "--gif", run.path.c_str()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    capture::Options options;
    std::string error;
    EXPECT_TRUE(capture::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    EXPECT_EQ(options.gifPath, run.path);
    auto machine = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*machine);
    SnapshotHost host(options);
    const pc::RunResult result = pc::RunProgram(*machine, host, nullptr, [] { RunIntro(); });
    EXPECT_EQ(result.exitCode, 0);
    // The time at which the program ended, read before Finish closes the recording; the GIF's
    // total delay is compared with it.
    run.endNs = host.NowNs();
    run.finished = host.Finish(*machine);
    for (int i = 0; i < 2; ++i) {
        run.waits[i] = std::move(host.waits[i]);
        run.waitNs[i] = host.waitNs[i];
    }
    return run;
}

TEST(GifWholeRun, IsA640x480LoopingAnimationOfTheRunsLengthAndAFewMegabytes) {
    const WholeRun run = RecordWholeRun("whole.gif", {});
    ASSERT_TRUE(run.finished);
    const Decoded gif = Decode(run.path);
    ASSERT_TRUE(gif.ok) << gif.error;
    EXPECT_EQ(gif.width, 640);
    EXPECT_EQ(gif.height, 480);
    EXPECT_TRUE(gif.loopsForever);
    ASSERT_GT(gif.frames.size(), 1u);
    // A fade's 25 steps each show: far more frames than the run's stages.
    EXPECT_GT(gif.frames.size(), 40u);
    // 4 << 20 is 4194304 bytes. The decoding above has already shown that the file exists.
    EXPECT_LT(FileSize(run.path), 4L << 20);

    // A hundredth of a second is 1e7 ns. The total may be off by one hundredth because the GIF
    // cannot express anything finer.
    const double durationCs = static_cast<double>(run.endNs) / 1e7;
    EXPECT_NEAR(gif.TotalDelay(), durationCs, 1.0);
    for (size_t i = 0; i < gif.frames.size(); ++i) {
        EXPECT_GE(gif.frames[i].delay, 2) << "frame " << i;
        EXPECT_EQ(gif.frames[i].disposal, DISPOSE_DO_NOT) << "frame " << i;
    }
    // Nothing lies beneath the first frame, so it has to cover the whole screen. Later frames may
    // be just the rectangle that changed.
    const FrameInfo& first = gif.frames.front();
    EXPECT_EQ(first.left, 0);
    EXPECT_EQ(first.top, 0);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 480);
    remove(run.path.c_str());
}

TEST(GifWholeRun, ShowsThePictureAndTheCreditsAsTheMachineHeldThem) {
    // Keys late enough that both screens stand still for a while.
    const WholeRun run = RecordWholeRun("screens.gif", {"--keys", "2000:space,5000:space"});
    ASSERT_TRUE(run.finished);
    // Both waits must have been reached, as the snapshots are dereferenced from here on. The modes
    // confirm which screen each one holds.
    ASSERT_TRUE(run.waits[0] && run.waits[1]);
    ASSERT_EQ(run.waits[0]->mode, pc::VideoMode::Graphics320);
    ASSERT_EQ(run.waits[1]->mode, pc::VideoMode::Text80);
    const Decoded index = Decode(run.path);
    // The first decoding supplies the delays that turn a time into a frame number. The second,
    // below, compares the canvas at those frames.
    ASSERT_TRUE(index.ok) << index.error;
    EXPECT_NEAR(index.TotalDelay(), static_cast<double>(run.endNs) / 1e7, 1.0);

    // Half-way between each wait's start and its key.
    const int pictureCs = static_cast<int>((run.waitNs[0] / kMs + 2000) / 20);
    const int creditsCs = static_cast<int>((run.waitNs[1] / kMs + 5000) / 20);
    const size_t pictureFrame = index.FrameAt(pictureCs);
    const size_t creditsFrame = index.FrameAt(creditsCs);
    const std::vector<Colour> picture = Expected(*run.waits[0], run.waitNs[0]);
    const std::vector<Colour> credits = Expected(*run.waits[1], run.waitNs[1]);
    bool sawPicture = false, sawCredits = false;
    Decode(run.path, [&](size_t i, const FrameInfo& frame, const std::vector<Colour>& canvas) {
        if (i == pictureFrame) {
            sawPicture = true;
            EXPECT_EQ(Differences(canvas, picture), 0u);
            // Its colour table is the DAC as the picture stood.
            ASSERT_EQ(frame.palette.size(), 256u);
            const uint8_t* dac = run.waits[0]->dac.entries;
            for (int c = 0; c < 256; ++c) {
                EXPECT_EQ(frame.palette[c], Pack(Eight(dac[3 * c]), Eight(dac[3 * c + 1]), Eight(dac[3 * c + 2])))
                    << "entry " << c;
            }
        }
        if (i == creditsFrame) {
            sawCredits = true;
            EXPECT_EQ(Differences(canvas, credits), 0u);
            EXPECT_LE(frame.palette.size(), 32u);
        }
    });
    // Without this the test would pass with nothing compared if the visitor never met either
    // frame.
    EXPECT_TRUE(sawPicture && sawCredits);
    remove(run.path.c_str());
}

// ---------------------------------------------------------------------------
// Hand-made screens.

// Records `machine` standing still for `ms`.
Decoded RecordStill(const pc::Machine& machine, uint64_t ms, const std::string& name, const Visit& visit = nullptr) {
    // PassTime and Finish get the same end time, so the animation lasts `ms` and whatever frames
    // there are come from blinking or from the delay limit. The file is removed once decoded; the
    // visitor sees the canvases before that.
    const std::string path = TempPath(name);
    recording::GifRecorder recorder;
    EXPECT_TRUE(recorder.Open(path));
    recorder.PassTime(machine, ms * kMs);
    EXPECT_TRUE(recorder.Finish(machine, ms * kMs));
    Decoded out = Decode(path, visit);
    remove(path.c_str());
    return out;
}

TEST(GifRecorder, Mode13hFrameTakesTheDacAsItsColourTableAndVideoBytesAsPixels) {
    auto m = GraphicsMachine();
    // No two entries share a colour, so a wrong index shows as a wrong colour: the first component
    // repeats every 64 entries, but the third differs between those repeats. All values stay
    // within 6 bits; entry 200 is 8, 59, 13.
    for (int i = 0; i < 256; ++i) {
        m->dac.entries[3 * i] = static_cast<uint8_t>(i % 64);
        m->dac.entries[3 * i + 1] = static_cast<uint8_t>((i * 7 + 3) % 64);
        m->dac.entries[3 * i + 2] = static_cast<uint8_t>(63 - i / 4);
    }
    for (int y = 0; y < 200; ++y) {
        // The byte wraps at 256, so the picture uses every index and each row is shifted by 3 from
        // the one above.
        for (int x = 0; x < 320; ++x) m->video[y * 320 + x] = static_cast<uint8_t>(x + 3 * y);
    }
    m->video[0] = 200;               // the top-left pixel
    m->video[199 * 320 + 319] = 17;  // the bottom-right one
    m->video[100 * 320 + 160] = 99;  // the middle one

    std::vector<Colour> canvas;
    std::vector<uint8_t> indices;
    const Decoded gif =
        RecordStill(*m, 300, "dac.gif", [&](size_t, const FrameInfo&, const std::vector<Colour>& c) { canvas = c; });
    ASSERT_TRUE(gif.ok) << gif.error;
    ASSERT_EQ(gif.frames.size(), 1u);
    EXPECT_EQ(gif.frames[0].delay, 30);
    ASSERT_EQ(gif.frames[0].palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = m->dac.entries + 3 * i;
        EXPECT_EQ(gif.frames[0].palette[i], Pack(Eight(e[0]), Eight(e[1]), Eight(e[2]))) << "entry " << i;
    }
    struct Place {
        int x, y;       // in the GIF
        uint8_t index;  // the video byte shown there
    };
    const Place places[] = {
        {0, 0, 200},    {1, 1, 200},                                     // a pixel is 2 wide and at least 2 high
        {639, 479, 17}, {638, 478, 17}, {320, 240, 99}, {321, 241, 99},  // 100 * 480 / 200 = 240
        {2, 0, 1},      {4, 0, 2},                                       // the next columns
    };
    for (const Place& p : places) {
        const uint8_t* e = m->dac.entries + 3 * p.index;
        EXPECT_EQ(canvas[size_t(p.y) * kW + p.x], Pack(Eight(e[0]), Eight(e[1]), Eight(e[2])))
            << "at " << p.x << "," << p.y;
    }
    EXPECT_EQ(Differences(canvas, Expected(*m, 0)), 0u);
}

TEST(GifRecorder, Mode13hLinesAreStretchedEvenlyTwoOrThreeGifLinesEach) {
    auto m = GraphicsMachine();
    // Every line its own colour.
    for (int i = 0; i < 256; ++i) {
        m->dac.entries[3 * i] = static_cast<uint8_t>(i % 64);
        m->dac.entries[3 * i + 1] = static_cast<uint8_t>(i / 64);
        m->dac.entries[3 * i + 2] = 0;
    }
    std::vector<Colour> canvas;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) m->video[y * 320 + x] = static_cast<uint8_t>(y);
    }
    RecordStill(*m, 100, "rows.gif", [&](size_t, const FrameInfo&, const std::vector<Colour>& c) { canvas = c; });
    std::vector<int> linesOf(200, 0);
    int previous = 0;
    for (int y = 0; y < kH; ++y) {
        // Finds the line by the colour of the leftmost pixel. If no colour matches, the source
        // stays -1 and the check below stops the test before it is used as an index.
        int source = -1;
        for (int s = 0; s < 200; ++s) {
            const uint8_t* e = m->dac.entries + 3 * s;
            if (canvas[size_t(y) * kW] == Pack(Eight(e[0]), Eight(e[1]), Eight(e[2]))) source = s;
        }
        ASSERT_GE(source, previous) << "GIF line " << y << " goes back up";
        previous = source;
        ++linesOf[source];
    }
    for (int s = 0; s < 200; ++s) {
        EXPECT_TRUE(linesOf[s] == 2 || linesOf[s] == 3) << "line " << s << " shown " << linesOf[s] << " times";
    }
}

TEST(GifRecorder, TextFrameIsTheScanOutWithEightDotsACellInALocalColourTable) {
    for (const bool fiftyRows : {false, true}) {
        SCOPED_TRACE(fiftyRows ? "80x50" : "80x25");
        auto m = std::make_unique<pc::Machine>();
        pc::PowerOn(*m);
        if (fiftyRows) {
            // 50 rows of 8 lines make the same 400 scan lines as 25 rows of 16, so both layouts go
            // through the same stretch to 480.
            m->text.rows = 50;
            m->text.fontHeight = 8;
        }
        m->text.cursorStart = 0x20;  // hidden: this is about the cells
        // The space after \xBB matters: a hex escape takes in every hex digit that follows, so a B
        // directly behind it would become part of the number.
        const char* line = "\xC9\xCD\xCD\xBB Box lines join; 16 colours";
        for (int i = 0; line[i] != 0; ++i) {
            for (int row = 0; row < 3; ++row) {
                m->text.cells[2 * (row * 80 + i)] = static_cast<uint8_t>(line[i]);
                // The second byte of a cell is its attribute. Staying below 128 keeps bit 7 clear,
                // so nothing blinks and the recording remains a single frame. The shift by 5 per
                // row varies the colours under the same text.
                m->text.cells[2 * (row * 80 + i) + 1] = static_cast<uint8_t>((i + row * 5) % 128);
            }
        }
        std::vector<Colour> canvas;
        const Decoded gif = RecordStill(*m, 200, "text.gif",
                                        [&](size_t, const FrameInfo&, const std::vector<Colour>& c) { canvas = c; });
        ASSERT_TRUE(gif.ok) << gif.error;
        ASSERT_EQ(gif.frames.size(), 1u);
        EXPECT_EQ(Differences(canvas, Expected(*m, 0)), 0u);
        // 16 attribute colours at most (black among them): a 16-entry table.
        EXPECT_EQ(gif.frames[0].palette.size(), 16u);
    }
}

TEST(GifRecorder, BlinkingCursorRedrawsOnlyItsCell) {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    m->text.cursorColumn = 10;
    m->text.cursorRow = 5;
    ASSERT_EQ(m->text.fontHeight, 16);
    const Decoded gif = RecordStill(*m, 1000, "cursor.gif");
    ASSERT_TRUE(gif.ok) << gif.error;
    // On for 16 refreshes, off for 16: 1 s holds 70 refreshes, 5 phases.
    ASSERT_EQ(gif.frames.size(), 5u);
    EXPECT_EQ(gif.TotalDelay(), 100);
    // The cursor goes off with refresh 16, which starts 228.57 ms in.
    EXPECT_EQ(gif.frames[0].delay, 23);
    // Frame 0 is left out because it draws the whole screen.
    for (size_t i = 1; i < gif.frames.size(); ++i) {
        const FrameInfo& f = gif.frames[i];
        EXPECT_GE(f.left, 10 * 8);
        EXPECT_LE(f.left + f.width, 11 * 8);
        // Cell row 5 is scan lines 80-95, GIF lines 96-115.
        EXPECT_GE(f.top, 96);
        EXPECT_LE(f.top + f.height, 116);
        if (i + 1 < gif.frames.size()) {  // the last phase is cut short by the end
            // 16 refreshes are 22.86 hundredths, so whole delays come out as 22 or 23: the flips
            // at refreshes 16, 32, 48 and 64 round to 23, 46, 69 and 91.
            EXPECT_NEAR(f.delay, 16 * 100.0 / 70, 1.0) << "frame " << i;
        }
    }
}

// ---------------------------------------------------------------------------
// Timing: a screen whose single colour changes at given moments.

struct Change {
    uint64_t atNs;
    uint8_t grey;  // 6-bit
};

// `shownColour` has one entry for each frame of `gif`, in the same order.
struct Timed {
    Decoded gif;
    std::vector<Colour> shownColour;  // the canvas's colour after each frame
};

// The changes must be in order of time, since the recorder is led from one to the next. The video
// bytes are left as the mode set them, and a canvas of more than one colour fails the test.
Timed RecordChanges(uint8_t firstGrey, const std::vector<Change>& changes, uint64_t endNs, const std::string& name) {
    auto m = GraphicsMachine();
    // Writes DAC entry 0 directly, so the generation, by which the display code tells a changed
    // screen, has to be raised by hand.
    auto setGrey = [&](uint8_t g) {
        m->dac.entries[0] = m->dac.entries[1] = m->dac.entries[2] = g;
        ++m->generation;
    };
    setGrey(firstGrey);
    const std::string path = TempPath(name);
    recording::GifRecorder recorder;
    EXPECT_TRUE(recorder.Open(path));
    for (const Change& c : changes) {
        // Time passes before the change is made, so the recorder sees the old grey up to that
        // moment. The other way round, the new grey would appear too early.
        recorder.PassTime(*m, c.atNs);
        setGrey(c.grey);
    }
    recorder.PassTime(*m, endNs);
    EXPECT_TRUE(recorder.Finish(*m, endNs));
    Timed out;
    out.gif = Decode(path, [&](size_t, const FrameInfo&, const std::vector<Colour>& canvas) {
        out.shownColour.push_back(canvas[0]);
        for (Colour c : canvas) {
            if (c != canvas[0]) {
                ADD_FAILURE() << "a one-colour screen shows two colours";
                // One report per frame is enough; without the break a bad frame could produce up
                // to 307200 of them.
                break;
            }
        }
    });
    remove(path.c_str());
    return out;
}

Colour Grey(uint8_t six) { return Pack(Eight(six), Eight(six), Eight(six)); }

TEST(GifRecorder, DelaysFollowTheRefreshesWithShortPicturesMerged) {
    // Refresh k starts at k / 70 s: 35 at 500 ms, 36 at 514.29 ms, 70 at 1 s.
    struct Case {
        const char* what;
        std::vector<Change> changes;
        uint64_t endMs;
        std::vector<int> delays;
        // One entry for each delay, as 6-bit values.
        std::vector<uint8_t> greys;  // shown by each frame
    };
    // A change at 500 ms falls on the start of refresh 35 and so waits for 36, at 514.29 ms:
    // delays 51 and 49. One at 490 ms shows from 500 ms; if the next shows from 514.29 ms, it had
    // 1 hundredth, below the minimum of 2, and its successor takes over from 50. A change at 990
    // ms shows from refresh 70, which is the end itself, so its frame is moved back to 98. A delay
    // is a 16-bit field, so 70000 hundredths split into 65535 and 4465.
    const Case cases[] = {
        {"one picture", {}, 1000, {100}, {10}},
        {"a change shows from the next refresh", {{500 * kMs, 20}}, 1000, {51, 49}, {10, 20}},
        {"two changes before one refresh: only the second is seen",
         {{500 * kMs, 20}, {505 * kMs, 30}},
         1000,
         {51, 49},
         {10, 30}},
        {"a picture up for one refresh (1 hundredth) merges into the next",
         {{490 * kMs, 20}, {505 * kMs, 30}},
         1000,
         {50, 50},
         {10, 30}},
        {"a picture up for two refreshes stands on its own",
         {{490 * kMs, 20}, {515 * kMs, 30}},
         1000,
         {50, 3, 47},
         {10, 20, 30}},
        // Refreshes 36 and 37 round to 51 and 53 hundredths: the minimum.
        {"a picture up for exactly two hundredths stands on its own",
         {{505 * kMs, 20}, {520 * kMs, 30}},
         1000,
         {51, 2, 47},
         {10, 20, 30}},
        {"a change undone before the next refresh shows nothing",
         {{500 * kMs, 20}, {510 * kMs, 10}, {700 * kMs, 20}},
         1000,
         {71, 29},
         {10, 20}},
        {"a merged change that comes back extends the frame before",
         {{490 * kMs, 20}, {505 * kMs, 10}, {700 * kMs, 20}},
         1000,
         {71, 29},
         {10, 20}},
        {"the first picture shown too briefly gives way to the second", {{5 * kMs, 20}}, 1000, {100}, {20}},
        {"a last picture too late for the minimum starts that much earlier",
         {{990 * kMs, 20}},
         1000,
         {98, 2},
         {10, 20}},
        {"a picture standing longer than a GIF delay holds", {}, 700000, {65535, 4465}, {10, 10}},
        {"a run too short for any refresh is one frame of its end", {}, 0, {0}, {10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Timed t = RecordChanges(10, c.changes, c.endMs * kMs, "timing.gif");
        ASSERT_TRUE(t.gif.ok) << t.gif.error;
        // Whole lists are compared, so a missing or extra frame fails as well as a wrong delay.
        std::vector<int> delays;
        for (const FrameInfo& f : t.gif.frames) delays.push_back(f.delay);
        EXPECT_EQ(delays, c.delays);
        std::vector<Colour> expected;
        for (uint8_t g : c.greys) expected.push_back(Grey(g));
        EXPECT_EQ(t.shownColour, expected);
    }
}

// Random schedules against the display's own timeline: colour changes
// (from a few greys, so pictures come back) at gaps of 1 to 60 ms.
TEST(GifRecorder, DelaysAddUpAndEveryFrameShowsWhatTheDisplayShowedThen) {
    // A fixed seed gives the same 20 schedules on every run, so a failure can be repeated by its
    // number. The multiplication wraps at 32 bits, and the result is taken from the upper 16.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int schedule = 0; schedule < 20; ++schedule) {
        SCOPED_TRACE("schedule " + std::to_string(schedule));
        std::vector<Change> changes;
        // The first change comes no earlier than 30 ms, so the opening grey is up long enough to
        // keep its own frame.
        uint64_t at = (30 + next(30)) * kMs;
        const int count = 1 + static_cast<int>(next(40));
        for (int i = 0; i < count; ++i) {
            // The greys are 0, 20, 40 and 60, none of them the opening 5. The added part stays
            // below 1 ms and `at` then grows by at least 1 ms, so the changes remain in order.
            changes.push_back({at + next(1000) * 1000, static_cast<uint8_t>(next(4) * 20)});
            at += (1 + next(60)) * kMs;
        }
        const uint64_t endNs = at + next(100) * kMs;
        const Timed t = RecordChanges(5, changes, endNs, "random.gif");
        ASSERT_TRUE(t.gif.ok) << t.gif.error;

        // The display's timeline: each grey from the refresh after its change.
        struct Span {
            uint64_t fromNs, toNs;
            Colour colour;
        };
        // Each span runs to the end of the recording until a later change cuts it short.
        std::vector<Span> shown = {{0, endNs, Grey(5)}};
        for (const Change& c : changes) {
            const uint64_t from = pc::RefreshAfterNs(c.atNs);
            // Changes are in order, so once one would show only after the end, the rest would too.
            if (from > endNs) break;
            while (!shown.empty() && shown.back().fromNs >= from) shown.pop_back();
            // Spans that began at this same refresh were dropped just above, as the display did
            // not get to show them: changes at 500 and 505 ms both land on 514.29 ms, and only the
            // second counts. The opening span starts at 0 and is not dropped.
            if (!shown.empty()) shown.back().toNs = from;
            shown.push_back({from, endNs, Grey(c.grey)});
        }

        // The end rounded to the nearest hundredth: 1234 ms gives 123, 1236 ms gives 124.
        EXPECT_EQ(t.gif.TotalDelay(), static_cast<int>((endNs + 5 * kMs) / (10 * kMs)));
        int startCs = 0;
        for (size_t i = 0; i < t.gif.frames.size(); ++i) {
            const int delay = t.gif.frames[i].delay;
            EXPECT_GE(delay, 2) << "frame " << i;
            // Shown within 2 hundredths of when the display showed it.
            const uint64_t lo = startCs >= 2 ? (startCs - 2) * 10 * kMs : 0;
            const uint64_t hi = (startCs + delay + 2) * 10 * kMs;
            // Any overlap of the widened frame time with a span of the same colour will do,
            // because greys come back and several spans can match.
            const bool seen = std::any_of(shown.begin(), shown.end(), [&](const Span& s) {
                return s.colour == t.shownColour[i] && s.fromNs < hi && s.toNs > lo;
            });
            EXPECT_TRUE(seen) << "frame " << i << " at " << startCs << " cs";
            startCs += delay;
        }
        // Whatever stood for 4 hundredths or more is in a frame around then.
        for (const Span& s : shown) {
            // Shorter spans may have been merged into a neighbour, so their absence is no failure.
            if (s.toNs - s.fromNs < 40 * kMs) continue;
            bool found = false;
            int at = 0;
            for (size_t i = 0; i < t.gif.frames.size(); ++i) {
                // Here the frame's time is not widened: a frame of that colour must really overlap
                // the span.
                const uint64_t from = at * 10 * kMs, to = (at + t.gif.frames[i].delay) * 10 * kMs;
                found |= t.shownColour[i] == s.colour && from < s.toNs && to > s.fromNs;
                at += t.gif.frames[i].delay;
            }
            EXPECT_TRUE(found) << "the grey from " << s.fromNs / kMs << " ms to " << s.toNs / kMs << " ms";
        }
    }
}

// ---------------------------------------------------------------------------
// The file.

TEST(GifRecorder, WritesATemporaryFileAndNamesItOnlyWhenFinished) {
    const std::string path = TempPath("named.gif");
    auto m = GraphicsMachine();
    {
        // The scope ends the recorder before the checks below, so they also show that destroying a
        // finished recorder leaves the named file in place.
        recording::GifRecorder recorder;
        ASSERT_TRUE(recorder.Open(path));
        recorder.PassTime(*m, 100 * kMs);
        EXPECT_EQ(PartFiles(path), 1u);
        EXPECT_FALSE(Exists(path));
        ASSERT_TRUE(recorder.Finish(*m, 100 * kMs));
    }
    EXPECT_TRUE(Exists(path));
    EXPECT_EQ(PartFiles(path), 0u);
    remove(path.c_str());

    // A recording never finished leaves nothing behind.
    {
        // Destroyed without Finish, the recorder has to remove its own temporary file.
        recording::GifRecorder recorder;
        ASSERT_TRUE(recorder.Open(path));
        recorder.PassTime(*m, 100 * kMs);
    }
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(PartFiles(path), 0u);
}

TEST(GifRecorder, RefusesAFileItCannotCreate) {
    // The slash makes the first part of the name a folder that does not exist, so no temporary
    // file can be created beside the target either.
    const std::string path = TempPath("no-such-folder/x.gif");
    recording::GifRecorder recorder;
    // Capturing must begin before Open, which prints the reason as it fails.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(recorder.Open(path));
    const std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
    EXPECT_EQ(PartFiles(path), 0u);
}

TEST(GifOption, NeedsAFileName) {
    capture::Options options;
    std::string error;
    const char* argv[] = {"intro-capture", "--gif"};
    // The count of 2 ends the arguments right after --gif, leaving no value to take.
    EXPECT_FALSE(capture::ParseOptions(2, argv, options, error));
    EXPECT_EQ(error, "--gif: missing value");
}

}  // namespace
