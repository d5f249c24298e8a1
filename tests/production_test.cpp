// The production's details as the videos' tags take them: the lines of
// assets/production.txt, and the tags made from them.
#include <gtest/gtest.h>

#include <string>

#include "hosts/capture/production.h"

namespace {

TEST(ProductionDetails, TakesTitleGroupAndYearFromKeyValueLines) {
    struct Case {
        const char* text;
        const char* title;
        const char* group;
        const char* year;
    };
    const Case cases[] = {
        {"title=A\ngroup=B\nyear=1994\n", "A", "B", "1994"},
        {"# title=not this\n\ntitle=A\r\ngroup=B C\r\nyear=1994", "A", "B C",
         "1994"},                                                          // comments, CRLF, no last newline
        {"date=1993-12-22\ndescription=x=y\ntitle=T=1\n", "T=1", "", ""},  // other keys passed over; '=' in a value
        {"title\ngroup B\n=year\n", "", "", ""},                           // no key=value at all
        {"title=A\ntitle=B\n", "B", "", ""},                               // the last one stands
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const capture::ProductionDetails details = capture::ParseProductionDetails(c.text);
        EXPECT_EQ(details.title, c.title);
        EXPECT_EQ(details.group, c.group);
        EXPECT_EQ(details.year, c.year);
    }
}

TEST(ProductionDetails, TheStoredIntrosAreAllThere) {
    const capture::ProductionDetails stored = capture::StoredProductionDetails();
    EXPECT_FALSE(stored.title.empty());
    EXPECT_FALSE(stored.group.empty());
    EXPECT_EQ(stored.year.size(), 4u);
}

TEST(ProductionDetails, TagsNameTheProductionAndWhatTheVideoIs) {
    recording::VideoSettings video;
    capture::TagVideo({"Harbour Lights", "Quiet Bay", "2026"}, "9.8.7", video);
    EXPECT_EQ(video.title, "Harbour Lights");
    EXPECT_EQ(video.artist, "Quiet Bay");
    EXPECT_EQ(video.date, "2026");
    EXPECT_EQ(video.comment,
              "Harbour Lights by Quiet Bay (2026): the DOS intro as the emulated VGA showed it, recorded by "
              "intro-capture 9.8.7");
    // Details left out leave their tags out and the comment without them.
    capture::TagVideo({"Harbour Lights", "", ""}, "1", video);
    EXPECT_EQ(video.artist, "");
    EXPECT_EQ(video.comment,
              "Harbour Lights: the DOS intro as the emulated VGA showed it, recorded by intro-capture 1");
    capture::TagVideo({"", "", ""}, "1", video);
    EXPECT_EQ(video.title, "");
    EXPECT_EQ(video.comment, "The DOS intro as the emulated VGA showed it, recorded by intro-capture 1");
}

}  // namespace
