// FFmpeg's libraries loaded on demand: this build's own are found with
// every function the recorder calls, and a library that is not there is
// named in the one line that says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recording/ffmpeg_library.h"

namespace {

TEST(FfmpegLibrary, ThisBuildsLibrariesLoadWithEveryFunction) {
    std::string why;
    const recording::FfmpegLibrary* av = recording::LoadFfmpeg(why);
    ASSERT_NE(av, nullptr) << why;
    EXPECT_NE(av->avcodec_open2, nullptr);
    EXPECT_NE(av->avio_flush, nullptr);
    EXPECT_EQ(recording::LoadFfmpeg(why), av);  // loaded once
}

TEST(FfmpegLibrary, AMissingLibraryOrFunctionIsNamed) {
    struct Case {
        std::vector<const char*> names;
        const char* named;
    };
    const Case cases[] = {
        {{"libintro-no-such-library.so.1"}, "libintro-no-such-library.so.1"},
        // A library that loads but is not FFmpeg's: the first function missing.
        {{"libm.so.6"}, "av_dict_free"},
    };
    for (const Case& c : cases) {
        recording::FfmpegLibrary table;
        std::string why;
        EXPECT_FALSE(recording::LoadFfmpegFrom(c.names.data(), c.names.size(), table, why));
        EXPECT_NE(why.find(c.named), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
    }
}

}  // namespace
