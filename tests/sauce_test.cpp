// The SAUCE record's layout: field offsets, padding and numbers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "hosts/capture/sauce.h"

// Checks the 128-byte record that MakeSauceRecord builds from CreditsSauce, and the row count that
// SauceRows reads back from such a record. The first test pins field offsets and padding for the
// credits, the second feeds in overlong text, and the last edits valid records to see which kinds
// still yield a row count.
TEST(Sauce, CreditsRecordFields) {
    const auto r = capture::MakeSauceRecord(capture::CreditsSauce(4116));
    const char* p = reinterpret_cast<const char*>(r.data());
    EXPECT_EQ(std::string(p, 7), "SAUCE00");
    EXPECT_EQ(std::string(p + 7, 35), "On the Tide" + std::string(24, ' '));
    EXPECT_EQ(std::string(p + 42, 20), "DuskWhirl" + std::string(11, ' '));
    EXPECT_EQ(std::string(p + 62, 20), "VeLKoRiN Productions");
    EXPECT_EQ(std::string(p + 82, 8), "19931222");
    // Low byte first: 4116 is 0x1014, stored as 14 10 00 00.
    EXPECT_EQ(r[90] | r[91] << 8 | r[92] << 16 | r[93] << 24, 4116);
    EXPECT_EQ(r[94], 1);  // character data
    EXPECT_EQ(r[95], 1);  // ANSi
    EXPECT_EQ(r[96] | r[97] << 8, 80);
    EXPECT_EQ(r[98] | r[99] << 8, 50);
    EXPECT_EQ(r[104], 0);
    EXPECT_EQ(r[105] & 1, 1);         // non-blink
    EXPECT_EQ((r[105] >> 1) & 3, 2);  // 9-dot letter spacing
    EXPECT_EQ(std::string(p + 106), "IBM VGA50");
    // The string above ends at its first zero, so this loop checks that the rest of the field,
    // bytes 115 to 127, is zero too.
    for (int i = 106 + 9; i < 128; ++i) EXPECT_EQ(r[i], 0);
}

TEST(Sauce, LongFieldsAreCutToTheirWidth) {
    capture::SauceInfo info = capture::CreditsSauce(0);
    const std::string longText(40, 'x');
    info.title = longText.c_str();
    info.author = longText.c_str();
    const auto r = capture::MakeSauceRecord(info);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 7, 35), std::string(35, 'x'));
    // This field begins right after the author's 20 bytes (42 to 61), so an author of 40 letters
    // must not spill into it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + 62, 20), "VeLKoRiN Productions");
}

// The row count --type reads back: only from a SAUCE 00 record of a text
// type that keeps its line count in TInfo2.
TEST(Sauce, RowsAreReadFromTextRecordsOnly) {
    struct Case {
        const char* what;
        void (*edit)(uint8_t* r);
        bool found;
        uint16_t rows;
    };
    const Case cases[] = {
        {"the credits' own record", [](uint8_t*) {}, true, 50},
        {"a 300-line ASCII file",
         [](uint8_t* r) {
             r[95] = 0;
             // 300 is 0x012C, so 0x2C goes in byte 98 and 0x01 in byte 99.
             r[98] = 300 & 0xFF;
             r[99] = 300 >> 8;
         },
         true, 300},
        {"no record", [](uint8_t* r) { r[0] = 'X'; }, false, 0},
        {"another version", [](uint8_t* r) { r[6] = '1'; }, false, 0},
        {"a bitmap", [](uint8_t* r) { r[94] = 2; }, false, 0},
        {"RIP: a pixel height", [](uint8_t* r) { r[95] = 3; }, false, 0},
        {"HTML", [](uint8_t* r) { r[95] = 6; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh record for each case, so a refusal comes from that case's edit alone.
        auto r = capture::MakeSauceRecord(capture::CreditsSauce(100));
        c.edit(r.data());
        uint16_t rows = 0;
        EXPECT_EQ(capture::SauceRows(r.data(), rows), c.found);
        if (c.found) {
            EXPECT_EQ(rows, c.rows);
        }
    }
}
