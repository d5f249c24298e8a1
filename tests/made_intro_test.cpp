// A made intro: the worked example in examples/own-intro/ through the
// importers into the asset section, and run. What the stored intro's tests
// check as a rule rather than as content holds for it too (the 23 steps
// with its own picture, colours and lines, entries 0-21 black, the credits
// written line by line without scrolling); a screen for bright backgrounds
// turns blinking off first. Then INTRO.EXE's asset section written and read
// back, what reading refuses, the details file, and C:\INTRO of a made
// folder on the emulated disk.
#include <gtest/gtest.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "credits/credits.h"
#include "display/render.h"
#include "expected_run.h"
#include "hosts/make/made_assets_from.h"
#include "hosts/make/made_intro.h"
#include "intro/intro.h"
#include "intro/made_assets.h"
#include "platform/emulated/dos_prompt.h"
#include "recorded_run.h"
#include "text_rows.h"

using testing_support::ExpectCleanRunTracing;
using testing_support::ExpectedRun;
using testing_support::Record;
using testing_support::RecordedRun;
using testing_support::Row;
using testing_support::RunAssets;

namespace {

// The trailing slash is needed, because the example's file names are appended to this string as
// they are.
const std::string kExample = std::string(INTRO_SOURCE_DIR) + "/examples/own-intro/";

// The asset record and the picture are held side by side because the calls below take them as two
// arguments: a run, a fill or a read needs both, and both must come from the same import.
struct Example {
    MadeAssets assets;
    made::Picture picture;
};

// The import checks use EXPECT, as gtest's ASSERT macros return without a value and cannot stand
// in a function that returns one. A failed import is therefore reported but does not stop the
// caller, which still gets an example, filled only as far as the import got.
std::unique_ptr<Example> ImportExample() {
    auto example = std::make_unique<Example>();
    auto picture = std::make_unique<maker::MadePicture>();
    maker::MadeCredits credits;
    std::string error;
    EXPECT_TRUE(maker::ImportPicture(kExample + "harbour.png", maker::Fit::Letterbox, *picture, error)) << error;
    EXPECT_TRUE(maker::ImportCredits(kExample + "credits.ans", credits, error)) << error;
    EXPECT_TRUE(made::AssetsFrom(*picture, credits, example->assets, example->picture, error)) << error;
    return example;
}

// The run pointed at the example for one test, and back at the stored
// intro after it.
class MadeRun : public testing::Test {
protected:
    // The example is kept in the fixture, not in a local, because the run is given a pointer into
    // its picture. gtest calls TearDown before it destroys the fixture, so the stored assets are
    // back in place before the example is freed.
    void SetUp() override {
        example = ImportExample();
        UseMadeAssets(example->assets, example->picture.data());
    }
    void TearDown() override { UseStoredAssets(); }

    // The lines as the writer takes them.
    std::vector<const CreditsPiece*> Lines() const {
        // Only the pointers are copied, and they come from whatever creditsScreen holds at the
        // moment, so this has to be called while the example is in use, between SetUp and
        // TearDown.
        return std::vector<const CreditsPiece*>(creditsScreen.lines, creditsScreen.lines + creditsScreen.lineCount);
    }

    std::unique_ptr<Example> example;
};

TEST_F(MadeRun, TraceIsTheTwentyThreeStepsWithItsOwnAssetsAndBlinkingOffFirst) {
    // The RunAssets below has a fixed true as its last value, so the comparison only makes sense
    // if the example really asks for bright backgrounds.
    ASSERT_EQ(example->assets.iceColours, 1) << "the example's SAUCE record asks for bright backgrounds";
    // This second machine runs no intro. It is booted only to supply the DAC entries the DOS
    // prompt leaves behind, from which the expected trace is worked out.
    pc::Machine dos;
    pc::BootToDosPrompt(dos);
    const std::vector<const CreditsPiece*> lines = Lines();
    const RunAssets assets{example->picture.data(), example->assets.colours, lines.data(),
                           static_cast<uint16_t>(lines.size()), true};
    const std::vector<std::string> expected = ExpectedRun(dos.dac.entries, assets);
    const RecordedRun run = Record(RunIntro);
    ExpectCleanRunTracing(run, expected);
}

TEST_F(MadeRun, EntriesZeroToTwentyOneStayBlackAndThePictureAvoidsThem) {
    // Entry 0 is black and 22-255 are the picture's 234 colours, so a pixel of 1-21 breaks the
    // rule. The cast to int makes a failure print a number, not a character.
    for (uint8_t p : example->picture) ASSERT_TRUE(p == 0 || p >= 22) << int(p);
    const RecordedRun run = Record(RunIntro);
    // The picture's fade-in: every step, entries 0-21 are black.
    const auto writes = run.Events("dac-write");
    // The fade-in is the 25 writes at indexes 50 to 74, so at least 75 are needed before the loop
    // may index them.
    ASSERT_GE(writes.size(), 75u);
    for (size_t step = 50; step < 75; ++step) {
        // A write's first argument is hex text: two digits a component and three components an
        // entry make 6 characters an entry. Entries 0-21 are thus the first 132 characters, and
        // black is a zero in each.
        EXPECT_EQ(writes[step]->args[0].substr(0, 22 * 6), std::string(22 * 6, '0')) << "fade-in step " << step - 49;
    }
}

TEST_F(MadeRun, CreditsAreWrittenLineByLineWithoutScrolling) {
    uint16_t scrollsBefore = 0;
    // The scroll count is compared with its value when the callback ran, not with zero, so scrolls
    // from before that moment are not blamed on the credits.
    const RecordedRun run = Record(RunIntro, {}, [&](pc::Machine& m) { scrollsBefore = m.console.scrolls; });
    EXPECT_EQ(run.machine->console.scrolls, scrollsBefore) << "the credits scrolled the screen";
    // Each line reaches the console by itself, followed by its CR LF.
    const auto con = run.Events("con");
    const std::vector<const CreditsPiece*> lines = Lines();
    // Equal counts show that no line was split or joined, and keep con[i] within range below.
    ASSERT_EQ(con.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(con[i]->args[0], testing_support::HexBytes(lines[i]->bytes, lines[i]->length) + "0D0A") << i;
    }
}

TEST_F(MadeRun, BlinkingGoesOffOnceAndTheLastModeSetTurnsItBackOn) {
    const RecordedRun run = Record(RunIntro);
    const auto blink = run.Events("blink");
    // With only one blink event in the whole run, the return to blinking checked below cannot come
    // from a second call. It comes from a mode set, which clears brightBackgrounds without an
    // event of this kind.
    ASSERT_EQ(blink.size(), 1u);
    EXPECT_EQ(blink[0]->args[0], "00");
    EXPECT_EQ(run.machine->brightBackgrounds, 0) << "the DOS prompt blinks again";
}

// This test does not use the fixture, so it runs the stored intro. After a MadeRun test in the
// same process it depends on TearDown having put the stored assets back.
TEST(StoredRun, NeverTouchesBlinking) { EXPECT_TRUE(Record(RunIntro).Events("blink").empty()); }

TEST(BrightBackgrounds, BitSevenBrightensTheBackgroundOnlyWithBlinkingOff) {
    auto m = std::make_unique<pc::Machine>();
    pc::PowerOn(*m);
    display::Rgb dac[256];
    // Each entry's red is its own number, so the red of a returned colour tells which DAC entry
    // was looked up.
    for (int i = 0; i < 256; ++i) dac[i] = display::Rgb{static_cast<uint8_t>(i), 0, 0};
    // 0x9E is 1001 1110 in binary. With blinking on, bit 7 is the blink flag, the background is
    // bits 4-6, which is 1, and the text is 14. With blinking off, bit 7 joins the background,
    // which becomes 9.
    const uint8_t attribute = 0x9E;  // blink bit, blue background, yellow text
    const display::CellColours blinking = display::AttributeColours(*m, dac, attribute, false);
    EXPECT_EQ(blinking.background.r, m->attributePalette[1]);
    EXPECT_EQ(blinking.foreground.r, blinking.background.r) << "blinking text is hidden in its off phase";
    // Cells are stored as character then attribute, so index 1 is the attribute of the top left
    // cell.
    m->text.cells[1] = attribute;
    EXPECT_TRUE(display::AnyCellBlinks(*m));
    pc::SetAttributeBlink(*m, false);
    // Once blinking is off the phase must make no difference, so both phases have to give the same
    // colours.
    for (bool phase : {false, true}) {
        const display::CellColours bright = display::AttributeColours(*m, dac, attribute, phase);
        EXPECT_EQ(bright.background.r, m->attributePalette[9]) << "light blue";
        EXPECT_EQ(bright.foreground.r, m->attributePalette[14]) << "never hidden";
    }
    // The cell still has bit 7 set; only its meaning has changed.
    EXPECT_FALSE(display::AnyCellBlinks(*m));
    pc::SetMode(*m, pc::VideoMode::Text80);
    EXPECT_EQ(m->brightBackgrounds, 0) << "a mode set turns blinking back on";
}

// ------------------------------------------------------------ INTRO.EXE

std::vector<uint8_t> Template() {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(made::ReadFile(INTRO_MADE_TEMPLATE, 256 * 1024, bytes, error)) << error;
    return bytes;
}

TEST(MadeExe, TheFilledTemplateGivesBackItsAssetsAndStaysUnder80KbBesideThem) {
    const auto example = ImportExample();
    const std::vector<uint8_t> made = Template();
    std::vector<uint8_t> exe;
    std::string error;
    ASSERT_TRUE(made::FillTemplate(made, example->assets, example->picture, exe, error)) << error;
    EXPECT_EQ(exe.size(), made.size());
    // Only the asset record is taken off. The picture's 64,000 bytes count towards the 81,920,
    // which leaves under 17,920 for everything else in the program.
    EXPECT_LT(exe.size() - sizeof(MadeAssets), 80u * 1024);
    auto assets = std::make_unique<MadeAssets>();
    auto picture = std::make_unique<made::Picture>();
    ASSERT_TRUE(made::ReadAssets(exe, *assets, *picture, error)) << error;
    // The whole record is compared byte for byte, so line slots that are not in use and any
    // padding must come back unchanged too.
    EXPECT_EQ(memcmp(assets.get(), &example->assets, sizeof(MadeAssets)), 0);
    EXPECT_TRUE(*picture == example->picture);
    // Nothing else of the template changed.
    size_t changed = 0;
    // Bytes that happen to equal the template's are not counted, so the total is an upper bound
    // check and not an exact size.
    for (size_t i = 0; i < exe.size(); ++i) changed += exe[i] != made[i];
    EXPECT_LE(changed, sizeof(MadeAssets) + made::kPictureBytes);
}

TEST(MadeExe, ReadingRefusesWhatIsNoMadeIntroInOneLine) {
    const auto example = ImportExample();
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(made::FillTemplate(Template(), example->assets, example->picture, good, error)) << error;
    // The cases spoil bytes at offsets from the marker: the line count is at 16, low byte first,
    // the flags at 18, and from 20 come colour records of 4 bytes, an entry number and three
    // components. The first credits line's length follows the last record. The picture is the last
    // 64,000 bytes of the file.
    const size_t section = static_cast<size_t>(
        std::search(good.begin(), good.end(), kMadeAssetsMarker, kMadeAssetsMarker + kMadeAssetsMarkerBytes) -
        good.begin());
    // Most values are just past a limit: length 61 against 60, entry 21 against 22, component 64
    // against 63. Messages count records from 1, so index 233 is reported as record 234. Pixel
    // offset 321 is one row of 320 plus 1, hence (1, 1).
    struct Case {
        const char* name;
        void (*spoil)(std::vector<uint8_t>& exe, size_t section);
        const char* says;
    } cases[] = {
        {"not MZ", [](std::vector<uint8_t>& e, size_t) { e[0] = 'X'; }, "is no DOS program"},
        {"cut short", [](std::vector<uint8_t>& e, size_t) { e.resize(e.size() - 1); }, "its header gives"},
        {"no marker", [](std::vector<uint8_t>& e, size_t s) { e[s] ^= 0xFF; }, "holds no made intro"},
        {"two markers",
         [](std::vector<uint8_t>& e, size_t s) { memcpy(&e[s + 40], kMadeAssetsMarker, kMadeAssetsMarkerBytes); },
         "more than one"},
        {"too many lines",
         [](std::vector<uint8_t>& e, size_t s) {
             e[s + 16] = 0xFF;
             e[s + 17] = 0xFF;
         },
         "credits of 65535 lines"},
        {"a long line", [](std::vector<uint8_t>& e, size_t s) { e[s + 20 + 4 * kColorSettingCount] = 61; },
         "credits line 1 is 61"},
        {"flags", [](std::vector<uint8_t>& e, size_t s) { e[s + 18] = 2; }, "flags"},
        {"colour entry", [](std::vector<uint8_t>& e, size_t s) { e[s + 20] = 21; }, "colour record 1"},
        {"colour bits", [](std::vector<uint8_t>& e, size_t s) { e[s + 21 + 4 * 233] = 64; }, "colour record 234"},
        {"pixel in 1-21", [](std::vector<uint8_t>& e, size_t) { e[e.size() - 64000 + 321] = 7; },
         "pixel (1, 1) uses entry 7"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so a refusal has one cause and the section offset stays
        // right.
        std::vector<uint8_t> exe = good;
        c.spoil(exe, section);
        auto assets = std::make_unique<MadeAssets>();
        auto picture = std::make_unique<made::Picture>();
        // Cleared so that the message of the case before cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(made::ReadAssets(exe, *assets, *picture, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    }
}

// ------------------------------------------------------------ details

TEST(MadeDetails, ReadBackWhatIsWrittenAndRefuseTheRest) {
    const made::Production written = made::MadeProduction("Harbour Lights", "Quiet Bay", "2026");
    made::Production read;
    std::string error;
    ASSERT_TRUE(made::ParseDetails(made::DetailsText(written), read, error)) << error;
    EXPECT_EQ(read.title, "Harbour Lights");
    EXPECT_EQ(read.group, "Quiet Bay");
    EXPECT_EQ(read.year, "2026");
    // Only a year was given; the date is made from it as the first of January.
    EXPECT_EQ(read.date, "20260101");
    // Refusal has two stages. Parsing judges the form of the lines: a missing or unknown key, or
    // no colon. CheckProduction judges the values, so "Year: 99" parses and is refused afterwards.
    // The first case shows that a key's letter case and the blanks around it do not matter.
    struct Case {
        const char* text;
        bool parses;
        bool valid;
        const char* says;
    } cases[] = {
        {"title: a\nGROUP: b\n  Year : 1999  \n", true, true, ""},
        {"Title: a\nGroup: b\n", false, false, "no Year line"},
        {"Title: a\nGroup: b\nYear: 1999\nColour: red\n", false, false, "line 4: unknown key"},
        {"Title a\n", false, false, "line 1: no"},
        {"Title: a\nGroup: b\nYear: 99\n", true, false, "year: must be four digits"},
        {"Title: \nGroup: b\nYear: 1999\n", true, false, "title: must be"},
        {"Title: a\nGroup: a group name over twenty\nYear: 1999\n", true, false, "group: must be"},
    };
    for (const Case& c : cases) {
        made::Production p;
        error.clear();
        EXPECT_EQ(made::ParseDetails(c.text, p, error), c.parses) << c.text;
        if (c.parses) {
            EXPECT_EQ(made::CheckProduction(p, error), c.valid) << c.text;
        }
        // A text that does not parse is marked not valid as well, so this one test covers the
        // messages of both stages.
        if (!c.valid) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
        }
    }
}

// ------------------------------------------------------------ C:\INTRO

// A prompt's host that types nothing: a command runs at once.
class NoKeys final : public pc::Host {
public:
    // The clock stands still, RunUntil returns at once whatever time it is given, and AwaitKey
    // reports no key.
    uint64_t NowNs() override { return 0; }
    bool RunUntil(pc::Machine&, uint64_t) override { return true; }
    bool AwaitKey(pc::Machine&) override { return false; }
};

TEST(MadeFolder, DirListsItsFilesAndTypeShowsItsTextFiles) {
    // The size listed below leaves out the string's closing zero: 14 letters and blanks plus CR LF
    // make the 16 that DIR must show.
    static const uint8_t kReadme[] = "HARBOUR LIGHTS\r\n";
    const pc::DiskEntry entries[] = {
        {".", "", 0, "01-02-26", " 9:15a", pc::kIntroDirectory, nullptr},
        {"..", "", 0, "01-02-26", " 9:15a", pc::kRootDirectory, nullptr},
        {"INTRO", "EXE", 114080, "01-02-26", " 9:15a", pc::kNotADirectory, nullptr},
        {"README", "TXT", sizeof kReadme - 1, "01-02-26", " 9:15a", pc::kNotADirectory, kReadme},
        {"WEB", "", 0, "01-02-26", " 9:15a", pc::kIntroDirectory, nullptr},
    };
    // The 5 must match the number of entries above.
    const pc::DiskDirectory folder{"C:\\INTRO", entries, 5};
    auto m = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*m, &folder);
    std::vector<std::string> rows;
    // No command has been run yet: the listing is already on the screen when the boot returns.
    for (uint16_t r = 0; r < 25; ++r) rows.push_back(Row(*m, r));
    auto has = [&](const std::string& start) {
        // Rows are matched by their start, so what follows the date is not checked.
        return std::any_of(rows.begin(), rows.end(), [&](const std::string& row) { return row.rfind(start, 0) == 0; });
    };
    EXPECT_TRUE(has("INTRO    EXE       114,080 01-02-26")) << testing::PrintToString(rows);
    EXPECT_TRUE(has("README   TXT            16 01-02-26")) << testing::PrintToString(rows);
    EXPECT_TRUE(has("WEB          <DIR>")) << testing::PrintToString(rows);
    struct Case {
        const char* line;
        const char* shows;
    } cases[] = {
        {"type readme.txt", "HARBOUR LIGHTS"},
        {"TYPE C:\\INTRO\\README.TXT", "HARBOUR LIGHTS"},
        {"type other.txt", "File not found"},
    };
    for (const Case& c : cases) {
        // Booting again clears away what the case before printed, which could otherwise pass for
        // this one's output.
        pc::BootToDosPrompt(*m, &folder);
        // The search starts at the prompt's row, so the listing above it is left out.
        const uint16_t before = m->text.cursorRow;
        NoKeys host;
        pc::RunCommandLine(*m, host, reinterpret_cast<const uint8_t*>(c.line), static_cast<uint8_t>(strlen(c.line)));
        bool found = false;
        // The whole row must be equal, so a row that merely contains the text does not count.
        for (uint16_t r = before; r < 25; ++r) found |= Row(*m, r) == c.shows;
        EXPECT_TRUE(found) << c.line;
    }
}

}  // namespace
