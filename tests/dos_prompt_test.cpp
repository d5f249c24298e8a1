// The DOS session around the intro: the command typed at the prompt leaves
// exactly the screen the headless runs start from, at a person's pace, with
// the keys typed meanwhile dropped; the prompt comes back after the program
// and takes commands until EXIT; and the session's exit code is the
// program's. (The prompt's commands: command_line_test.cpp.)
#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/emulated/dos_prompt.h"
#include "platform/emulated/machine.h"
#include "platform/keyboard.h"
#include "platform/termination.h"
#include "text_rows.h"

namespace {

// A host on a simulated clock that notes when the screen changed, types
// `keys` (keyboard words) at the given moments and, in a key wait, the next
// of `waitKeys` or gives up when there are none.
class SessionHost final : public pc::Host {
public:
    struct TimedKey {
        uint64_t atNs;
        uint16_t word;
    };
    std::vector<TimedKey> keys;
    std::vector<uint16_t> waitKeys;
    uint64_t abandonAtNs = UINT64_MAX;
    std::vector<uint64_t> changedAtMs;
    uint32_t awaited = 0;

    uint64_t NowNs() override { return now_; }
    bool RunUntil(pc::Machine& m, uint64_t deadline) override {
        if (deadline >= abandonAtNs) return false;
        for (const TimedKey& k : keys) {
            if (k.atNs > now_ && k.atNs <= deadline) pc::PushKey(m, k.word);
        }
        now_ = deadline;
        Note(m);
        return true;
    }
    bool AwaitKey(pc::Machine& m) override {
        Note(m);
        ++awaited;
        if (waitKeys.empty()) return false;
        pc::PushKey(m, waitKeys.front());
        waitKeys.erase(waitKeys.begin());
        return true;
    }

private:
    void Note(const pc::Machine& m) {
        if (m.generation != seen_) changedAtMs.push_back(now_ / pc::kNsPerMs);
        seen_ = m.generation;
    }
    uint64_t now_ = 0;
    uint32_t seen_ = 0;
};

using testing_support::Row;

TEST(DosPrompt, TypingTheCommandEndsOnTheHeadlessStartScreen) {
    auto typed = std::make_unique<pc::Machine>();
    auto at_once = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*at_once);
    pc::BootToCommandLine(*typed);
    EXPECT_EQ(Row(*typed, typed->text.cursorRow), "C:\\INTRO>");
    SessionHost host;
    host.keys = {{300 * pc::kNsPerMs, pc::kKeySpace}, {1000 * pc::kNsPerMs, 0x1C0D}};  // Space, Enter
    ASSERT_TRUE(pc::TypeCommand(*typed, host));
    EXPECT_EQ(memcmp(typed->text.cells, at_once->text.cells, sizeof typed->text.cells), 0);
    EXPECT_EQ(typed->text.cursorColumn, at_once->text.cursorColumn);
    EXPECT_EQ(typed->text.cursorRow, at_once->text.cursorRow);
    EXPECT_EQ(memcmp(typed->dac.entries, at_once->dac.entries, sizeof typed->dac.entries), 0);
    // The keys typed while COMMAND.COM read the line are not the intro's.
    EXPECT_FALSE(pc::KeyAvailable(*typed));
    // A key at a time, Enter last, about a second in all.
    EXPECT_EQ(host.changedAtMs.size(), size_t{pc::kPromptKeystrokes});
    for (uint8_t i = 0; i < pc::kPromptKeystrokes; ++i) {
        EXPECT_EQ(host.changedAtMs[i], pc::kPromptKeystrokeMs[i]) << int{i};
        if (i > 0) {
            EXPECT_GT(pc::kPromptKeystrokeMs[i], pc::kPromptKeystrokeMs[i - 1]);
        }
    }
    EXPECT_GE(pc::kPromptKeystrokeMs[pc::kPromptKeystrokes - 1], 800);
    EXPECT_LE(pc::kPromptKeystrokeMs[pc::kPromptKeystrokes - 1], 1500);
}

TEST(DosPrompt, TheDirectoryListingAddsUp) {
    auto m = std::make_unique<pc::Machine>();
    pc::BootToDosPrompt(*m);
    std::vector<std::string> rows;
    for (uint16_t r = 0; r < m->text.rows; ++r) rows.push_back(Row(*m, r));
    auto number = [](const std::string& text) {
        uint64_t n = 0;
        for (char c : text) {
            if (c >= '0' && c <= '9') n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        return n;
    };
    uint64_t files = 0, entries = 0, total = 0;
    bool sawSerial = false;
    for (const std::string& row : rows) {
        sawSerial |= row.rfind(" Volume Serial Number is ", 0) == 0;
        if (row.size() == 43 && row.compare(27, 8, "12-22-93") == 0) {
            ++entries;
            if (row.compare(13, 5, "<DIR>") != 0) {
                ++files;
                total += number(row.substr(12, 14));
                // Thousands separators, right-aligned in the size column.
                const std::string size = row.substr(12, 14);
                const std::string digits = size.substr(size.find_first_not_of(' '));
                for (size_t i = digits.size(); i > 3; i -= 4) EXPECT_EQ(digits[i - 4], ',') << row;
            }
        }
        if (row.find(" file(s) ") != std::string::npos) {
            EXPECT_EQ(number(row.substr(0, 9)), entries) << row;
            EXPECT_EQ(number(row.substr(17)), total) << row;
            EXPECT_EQ(row.substr(32), " bytes");
        }
    }
    EXPECT_TRUE(sawSerial);
    EXPECT_EQ(files, 2u);
    EXPECT_EQ(entries, 4u);
}

void EndsWithThree() {
    (void)WaitForKey();
    EndProgram(3);
}

TEST(DosPrompt, TheSessionReturnsToThePromptAndExitsWithTheProgramsCode) {
    struct Case {
        bool exitAtEnd;
        std::vector<uint16_t> waitKeys;
        uint32_t awaited;       // key waits the host saw
        const char* cursorRow;  // the text of the cursor's row at the end
        const char* rowAbove;
    };
    constexpr uint16_t kE = 0x1265, kX = 0x2D78, kI = 0x1769, kT = 0x1474, kEnter = 0x1C0D;
    const Case cases[] = {
        // The program's wait, then EXIT typed at the prompt.
        {false, {pc::kKeySpace, kE, kX, kI, kT, kEnter}, 6, "", "C:\\INTRO>exit"},
        // A key at the prompt ends nothing; the window closed there: still 3.
        {false, {pc::kKeySpace, pc::kKeySpace}, 3, "C:\\INTRO>", ""},
        {true, {pc::kKeySpace}, 1, "", "C:\\INTRO>intro"},  // --exit: no prompt, no wait
    };
    for (const Case& c : cases) {
        auto m = std::make_unique<pc::Machine>();
        pc::BootToCommandLine(*m);
        SessionHost host;
        host.waitKeys = c.waitKeys;
        EXPECT_EQ(pc::RunFromPrompt(*m, host, EndsWithThree, c.exitAtEnd), 3);
        EXPECT_EQ(host.awaited, c.awaited);
        EXPECT_EQ(Row(*m, m->text.cursorRow), c.cursorRow);
        ASSERT_GT(m->text.cursorRow, 0);
        EXPECT_EQ(Row(*m, static_cast<uint16_t>(m->text.cursorRow - 1)), c.rowAbove);
    }
}

TEST(DosPrompt, AHostThatLetsGoWhileTypingEndsTheSessionUnplayed) {
    auto m = std::make_unique<pc::Machine>();
    pc::BootToCommandLine(*m);
    SessionHost host;
    host.abandonAtNs = 600 * pc::kNsPerMs;
    bool ran = false;
    static bool* ranFlag;
    ranFlag = &ran;
    EXPECT_EQ(pc::RunFromPrompt(
                  *m, host, +[] { *ranFlag = true; }, false),
              255);
    EXPECT_FALSE(ran);
}

}  // namespace
