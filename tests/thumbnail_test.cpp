// intro-capture --thumbnail: the title picture as the first key wait shows
// it, scaled sharp to the video's size, and no file at all from a run that
// never showed it.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/render.h"
#include "display/sharp_scale.h"
#include "hosts/capture/capture_host.h"
#include "hosts/capture/capture_options.h"
#include "intro/intro.h"
#include "platform/emulated/host.h"
#include "platform/emulated/machine.h"

namespace {

// The process id keeps test processes that run at the same time off each other's files, and each
// test's own name does the same within one process.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "thumbnail_" + std::to_string(getpid()) + "_" + name;
}

// The arguments are laid out as a real argv, with the program's name at index 0, so callers list
// only the options. A parse failure is recorded with its error text but does not stop the test,
// and the options come back as they then stand.
capture::Options Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "intro-capture");
    capture::Options options;
    std::string error;
    EXPECT_TRUE(capture::ParseOptions(static_cast<int>(args.size()), args.data(), options, error)) << error;
    return options;
}

// The host, with the screen kept as the first key wait shows it.
class FirstWaitHost final : public pc::Host {
public:
    explicit FirstWaitHost(const capture::Options& options) : inner_(options, nullptr) {}
    uint64_t NowNs() override { return inner_.NowNs(); }
    bool RunUntil(pc::Machine& m, uint64_t deadline) override { return inner_.RunUntil(m, deadline); }
    bool AwaitKey(pc::Machine& m) override { return inner_.AwaitKey(m); }
    // Draws the reference picture before the inner host hears of the wait, so it comes from the
    // same machine state and clock reading that host is about to get. Waits after the first leave
    // the picture alone.
    void KeyWaitBegins(pc::Machine& m, uint32_t n) override {
        if (n == 1) display::RenderScreen(m, inner_.NowNs(), *firstWait);
        inner_.KeyWaitBegins(m, n);
    }
    bool Finish(const pc::Machine& m) { return inner_.Finish(m); }

    std::unique_ptr<display::Image> firstWait = std::make_unique<display::Image>();

private:
    capture::CaptureHost inner_;
};

TEST(Thumbnail, IsTheFirstKeyWaitsScreenScaledSharpToTheVideosSize) {
    const std::string path = TempPath("run.png");
    const capture::Options options = Parse({"--thumbnail", path.c_str(), "--video-size", "96x72"});
    auto machine = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*machine);
    FirstWaitHost host(options);
    ASSERT_EQ(pc::RunProgram(*machine, host, nullptr, [] { RunIntro(); }).exitCode, 0);
    ASSERT_TRUE(host.Finish(*machine));
    // Stops here if the first wait came on some other screen, since the pixel comparison below
    // would then prove nothing about the title picture.
    ASSERT_EQ(host.firstWait->width, display::kGraphicsWidth) << "the first wait shows the picture";

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
    ASSERT_EQ(png.width, 96u);
    ASSERT_EQ(png.height, 72u);
    // The format has to be chosen between the two libpng calls: PNG_IMAGE_SIZE works from it,
    // giving 96 * 72 * 3 = 20736 bytes, and the finishing call converts the file's pixels to it.
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> read(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr)) << png.message;

    std::vector<uint32_t> scaled(96 * 72);
    display::SharpScaler().Scale(*host.firstWait, scaled.data(), 96, 96, 72);
    size_t differ = 0;
    for (size_t i = 0; i < scaled.size(); ++i) {
        // A scaled pixel holds red, green and blue from bit 16 down, so 0x123456 must match the
        // bytes 0x12, 0x34, 0x56. The || chain adds at most 1, so this counts pixels rather than
        // channels.
        differ += read[3 * i] != (scaled[i] >> 16 & 0xFF) || read[3 * i + 1] != (scaled[i] >> 8 & 0xFF) ||
                  read[3 * i + 2] != (scaled[i] & 0xFF);
    }
    EXPECT_EQ(differ, 0u);
    unlink(path.c_str());
}

TEST(Thumbnail, ARunThatNeverWaitedForAKeyWritesNone) {
    const std::string path = TempPath("never.png");
    const capture::Options options = Parse({"--thumbnail", path.c_str()});
    auto machine = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*machine);
    // No program is run on this host, so KeyWaitBegins is not called before Finish.
    capture::CaptureHost host(options, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host.Finish(*machine));
    // The program's name is this test program's.
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        said.find(": --thumbnail: " + path + ": the run ended before its first key wait showed the title picture\n"),
        std::string::npos)
        << said;
    // Exactly one newline means the message is the whole of what was printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1);
    struct stat st;
    EXPECT_NE(stat(path.c_str(), &st), 0);
}

}  // namespace
