// The video's kinds, sizes and frame timeline, and how intro-capture's
// command line picks them: the frame count against a count of the frames'
// moments one by one, the kind from the name or --video-format, the size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/capture/capture_options.h"
#include "platform/emulated/machine.h"
#include "recording/video_recorder.h"

namespace {

TEST(VideoTimeline, AFrameCountIsTheFramesWhoseMomentIsBeforeTheEnd) {
    for (uint32_t rate : {60u, 70u}) {
        uint64_t counted = 0;  // frames with a moment before `end`, counted one by one
        // The end only grows, so the count carries over from one step to the next. The odd step of
        // 997 ns lands at varying distances from the frames' moments: end 0 has no frames, and end
        // 997 has one, the frame at 0.
        for (uint64_t end = 0; end <= 200000000; end += 997) {
            while (counted * 1000000000ull / rate < end) ++counted;
            ASSERT_EQ(recording::VideoFrameCount(end, rate), counted) << rate << " fps, " << end << " ns";
        }
    }
    // At 70 frames a second the frames are the display's refreshes.
    for (uint64_t k = 0; k < 1000; ++k) {
        ASSERT_EQ(recording::VideoFrameNs(k, 70), pc::RefreshStartNs(k));
    }
    // Both ends fall exactly on a frame's moment, which is not before the end and so is left out:
    // 9.1 s * 70 = 637 gives frames 0 to 636, and 9.1 s * 60 = 546 gives 0 to 545.
    EXPECT_EQ(recording::VideoFrameCount(9100000000ull, 70), 637u);
    EXPECT_EQ(recording::VideoFrameCount(9100000000ull, 60), 546u);
}

TEST(VideoOptions, TheNameOrTheFormatPicksTheKindAndTheSizeIsFourToThree) {
    if (!recording::VideoAvailable()) GTEST_SKIP() << "this build has no video recording";
    using recording::VideoKind;
    struct Case {
        std::vector<const char*> args;
        VideoKind kind;
        uint16_t width, height;
        uint32_t holdMs;
    };
    // The rows cover an upper-case extension behind a directory with a dot, a format that
    // overrides the name's extension, names without an extension that need the format, and both
    // ways of joining an option to its value. With --keys given, the default hold is 0 instead of
    // the recording's.
    const Case cases[] = {
        {{"--video", "a.mkv"}, VideoKind::Matroska, 1440, 1080, capture::kRecordingHoldMs},
        {{"--video", "dir.x/a.MP4"}, VideoKind::Mp4, 1440, 1080, capture::kRecordingHoldMs},
        {{"--video", "a.webm", "--video-size", "320x240"}, VideoKind::WebM, 320, 240, capture::kRecordingHoldMs},
        {{"--video", "a.mkv", "--video-format", "webm"}, VideoKind::WebM, 1440, 1080, capture::kRecordingHoldMs},
        {{"--video", "-", "--video-format", "mkv"}, VideoKind::Matroska, 1440, 1080, capture::kRecordingHoldMs},
        {{"--video", "/dev/stdout", "--video-format=mp4", "--video-size=2880x2160"},
         VideoKind::Mp4,
         2880,
         2160,
         capture::kRecordingHoldMs},
        {{"--keys", "10:a", "--video", "a.mkv"}, VideoKind::Matroska, 1440, 1080, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1]);
        // The row is const, so the program's name goes into a copy.
        std::vector<const char*> argv = c.args;
        argv.insert(argv.begin(), "intro-capture");
        capture::Options options;
        std::string error;
        ASSERT_TRUE(capture::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
        EXPECT_EQ(options.video.kind, c.kind);
        EXPECT_EQ(options.video.width, c.width);
        EXPECT_EQ(options.video.height, c.height);
        EXPECT_EQ(options.defaultKeyHoldMs, c.holdMs);
    }
}

TEST(VideoOptions, SizesAreEvenFourToThreeWithinBounds) {
    struct Case {
        uint32_t width, height;
        bool allowed;
    };
    // The refused rows break different rules. 320x200 and 1920x1080 are not 4:3; 66x49 just misses
    // it, as 66 * 3 = 198 but 49 * 4 = 196. 60x45 is 4:3 with an odd height, 8000x6000 is even and
    // 4:3 but too large, and 0x0 passes both the ratio and evenness, so only a lower bound refuses
    // it.
    const Case cases[] = {
        {64, 48, true},      {1440, 1080, true},  {7680, 5760, true}, {320, 240, true},
        {60, 45, false},     {7684, 5763, false}, {320, 200, false},  {1920, 1080, false},
        {8000, 6000, false}, {66, 49, false},     {0, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recording::VideoSizeAllowed(c.width, c.height), c.allowed) << c.width << "x" << c.height;
    }
}

}  // namespace
