// Result files: what a path holds after a result is committed or abandoned,
// for a new path, a regular file (replaced whole, keeping its permissions)
// and a symbolic link (written through, the link kept), and that nothing
// temporary is left beside it.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "results/messages.h"
#include "results/output_file.h"
#include "results/paths.h"

namespace {

// Gives every test an empty folder of its own, so that Entries() counts just what the test and the
// code under test put there. SetUp makes the folder, and TearDown deletes its files first, because
// rmdir removes only an empty directory. A test may call the pair itself to start again, as the
// loop over commit cases does.
class OutputFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's in place, so this has to be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/output_file_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    void TearDown() override {
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = readdir(dir)) {
            // Skipping names that begin with a dot leaves out "." and "..". unlink on a symbolic
            // link removes the link, not its target.
            if (entry->d_name[0] != '.') unlink((folder_ + "/" + entry->d_name).c_str());
        }
        closedir(dir);
        rmdir(folder_.c_str());
    }
    std::string Path(const char* name) const { return folder_ + "/" + name; }
    // Opening with "wb" empties an existing file first, so the text becomes the whole contents.
    static void Put(const std::string& path, const std::string& text) {
        FILE* f = fopen(path.c_str(), "wb");
        fputs(text.c_str(), f);
        fclose(f);
    }
    // A missing file reads as "(none)" and an empty one as "", so a test can tell the two apart.
    static std::string Get(const std::string& path) {
        FILE* f = fopen(path.c_str(), "rb");
        if (f == nullptr) return "(none)";
        std::string text;
        // c is an int because EOF must stay distinct from a byte 0xFF.
        for (int c; (c = fgetc(f)) != EOF;) text += static_cast<char>(c);
        fclose(f);
        return text;
    }
    int Entries() const {
        int count = 0;
        DIR* dir = opendir(folder_.c_str());
        while (dirent* entry = readdir(dir)) count += entry->d_name[0] != '.';
        closedir(dir);
        return count;
    }
    std::string folder_;
};

TEST_F(OutputFileTest, CommitReplacesAndDiscardKeeps) {
    enum class Start { Nothing, File, LinkToFile };
    struct Case {
        const char* what;
        Start start;
        bool flush;  // bytes pushed out before the end
        bool commit;
        // What reading the result's path gives at the end; for a link that means reading through
        // to the target.
        const char* expected;
    };
    const Case cases[] = {
        {"new, committed", Start::Nothing, false, true, "new"},
        {"new, abandoned", Start::Nothing, false, false, "(none)"},
        {"a file, committed", Start::File, false, true, "new"},
        {"a file, abandoned", Start::File, false, false, "old contents"},
        {"a file, abandoned after bytes went out", Start::File, true, false, "old contents"},
        {"a link, committed", Start::LinkToFile, false, true, "new"},
        {"a link, committed after bytes went out", Start::LinkToFile, true, true, "new"},
        {"a link, abandoned before a byte went out", Start::LinkToFile, false, false, "old contents"},
        {"a link, abandoned after bytes went out", Start::LinkToFile, true, false, "old contents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once and will run TearDown after the body, so
        // tearing down before setting up keeps the calls paired and starts each case in an empty
        // folder.
        TearDown();
        SetUp();
        const std::string path = Path("result");
        // A new path leaves one entry if committed and none if abandoned. An existing file counts
        // as one either way, and a link as two: itself and its target.
        int expectedEntries = c.commit ? 1 : 0;
        if (c.start == Start::File) {
            Put(path, "old contents");
            expectedEntries = 1;
        }
        if (c.start == Start::LinkToFile) {
            Put(Path("target"), "old contents");
            ASSERT_EQ(symlink(Path("target").c_str(), path.c_str()), 0);
            expectedEntries = 2;
        }
        {
            // The inner scope makes the destructor run before the checks below, which is how an
            // uncommitted result gets abandoned.
            results::OutputFile file;
            ASSERT_TRUE(file.Open("--test", path));
            file.Write("new", 3);
            EXPECT_EQ(file.Written(), 3u);
            if (c.flush) {
                EXPECT_TRUE(file.Flush());
                // Flushed bytes must not show under the final name yet: before Commit, a reader of
                // the file or of the link's target still gets "old contents".
                EXPECT_EQ(Get(c.start == Start::LinkToFile ? Path("target") : path),
                          c.start == Start::Nothing ? "(none)" : "old contents");
            }
            if (c.commit) {
                EXPECT_TRUE(file.Commit());
            }
        }  // an uncommitted file is abandoned here
        EXPECT_EQ(Get(path), c.expected);
        EXPECT_EQ(Entries(), expectedEntries) << "a temporary file was left";
        struct stat st;
        if (c.start == Start::LinkToFile) {
            // lstat describes the link itself. stat would follow it and could not show whether the
            // link had been replaced by a regular file.
            EXPECT_TRUE(lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode));
            EXPECT_EQ(Get(Path("target")), c.expected) << "the link's file";
        }
    }
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
    const std::string path = Path("private");
    Put(path, "old");
    // 0600 is narrower than the 0644 a new file gets under the common umask 022, so a replacement
    // made with default permissions would fail the check.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    results::OutputFile file;
    ASSERT_TRUE(file.Open(nullptr, path));
    file.Write("new", 3);
    ASSERT_TRUE(file.Commit());
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The temporary name must fit where the file's own name does: the longest
// legal names, in plain bytes and cut through a UTF-8 character.
TEST_F(OutputFileTest, TheLongestNamesTakeTheirResults) {
    // The third name is 242 + 6 * 2 = 254 bytes. Its two-byte characters start at offsets 242, 244
    // and so on, so cutting it to 243 bytes would leave a lead byte without its second half.
    const std::string kNames[] = {
        std::string(255, 'n'),
        std::string(244, 'n'),
        std::string(242, 'n') + "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
    };
    for (const std::string& name : kNames) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::to_string(name.size()) + (existing ? " bytes, existing" : " bytes, new"));
            const std::string path = folder_ + "/" + name;
            if (existing) Put(path, "old");
            results::OutputFile file;
            ASSERT_TRUE(file.Open(nullptr, path));
            file.Write("new", 3);
            ASSERT_TRUE(file.Commit());
            EXPECT_EQ(Get(path), "new");
            EXPECT_EQ(Entries(), 1);
            // Without this the next name would find two entries in the folder instead of one.
            unlink(path.c_str());
        }
    }
}

// Two outputs are one when they name one file, however spelt; devices,
// pipes and standard output may be shared.
TEST_F(OutputFileTest, OutputsAreToldApartByWhatTheyName) {
    Put(Path("old"), "old");
    ASSERT_EQ(symlink(Path("old").c_str(), Path("link").c_str()), 0);
    // A hard link has a path of its own that resolves to nothing else, so comparing resolved paths
    // would miss it; only the file behind both names is the same.
    ASSERT_EQ(link(Path("old").c_str(), Path("hard").c_str()), 0);
    // The folder "made" is never created, so those rows need an identity for a path whose parent
    // folders don't exist yet.
    const struct {
        std::string a, b;
        bool same;
    } kCases[] = {
        {Path("old"), folder_ + "/./old", true},
        {Path("old"), folder_ + "//old", true},
        {Path("old"), Path("link"), true},
        {Path("old"), Path("hard"), true},
        {Path("new"), folder_ + "/./new", true},
        {Path("made/new"), folder_ + "/made/./new", true},
        {Path("made/deeper/new"), folder_ + "/./made//deeper/new", true},
        {Path("new"), Path("other"), false},
        {Path("made/new"), Path("new"), false},
        {Path("old"), Path("new"), false},
        {"/dev/null", "/dev/null", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.a + " and " + c.b);
        const std::string a = results::ResultIdentity(c.a);
        const std::string b = results::ResultIdentity(c.b);
        // An empty identity means the output may be shared. Two empty strings compare equal, so
        // without the first test "/dev/null" would count as the same output twice.
        EXPECT_EQ(!a.empty() && a == b, c.same);
    }
}

// "-" is whatever descriptor 1 was opened on, and so are its other names:
// `--ans /dev/stdout --trace - > out.txt` names out.txt twice.
TEST_F(OutputFileTest, StandardOutputIsWhatDescriptorOneIs) {
    Put(Path("out"), "");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const struct {
        const char* what;
        // The loop closes each descriptor after its case, including the pipe's write end, which
        // leaves just the read end to close at the bottom.
        int fd;
        bool fileIsOutput;  // out's own name is standard output
        bool named;         // "-" has an identity
    } kCases[] = {
        {"a regular file", open(Path("out").c_str(), O_WRONLY), true, true},
        {"a pipe", pipeEnds[1], false, true},
        {"/dev/null", open("/dev/null", O_WRONLY), false, false},
    };
    // Text still buffered for the real standard output must leave now, or a later flush could send
    // it into the file or pipe put on descriptor 1.
    fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    for (const auto& c : kCases) {
        // Checked before the redirection, since a failed ASSERT returns at once and would leave
        // descriptor 1 pointing elsewhere.
        ASSERT_GE(c.fd, 0) << c.what;
        dup2(c.fd, STDOUT_FILENO);
        // All four identities are taken while descriptor 1 is redirected, and compared only after
        // it is restored, so that failure messages reach the real output.
        const std::string dash = results::ResultIdentity("-");
        const std::string named = results::ResultIdentity("/dev/stdout");
        const std::string file = results::ResultIdentity(Path("out"));
        const std::string null = results::ResultIdentity("/dev/null");
        dup2(saved, STDOUT_FILENO);
        close(c.fd);
        EXPECT_EQ(!dash.empty(), c.named) << c.what;
        EXPECT_EQ(dash, named) << c.what;
        // With /dev/null, dash is empty while the regular file has an identity, so the two differ
        // as the table expects.
        EXPECT_EQ(dash == file, c.fileIsOutput) << c.what;
        EXPECT_TRUE(null.empty()) << c.what;  // a device several may share
    }
    close(saved);
    close(pipeEnds[0]);
}

TEST(OutputFile, MessagesShowControlBytesAndBrokenUtf8Escaped) {
    // A doubled backslash stands for one in the output, so a newline becomes the four characters
    // \x0A. Bytes that form no valid character are escaped one by one. C2 9B is valid UTF-8 for
    // U+009B, yet both its bytes are escaped because it is a control. Its literal is split before
    // "31m" because a hex escape takes in every hex digit that follows.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"a\x1b[31m\nb\x7f", "a\\x1B[31m\\x0Ab\\x7F"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},                                      // UTF-8 as it is
        {"\xe2\x82\xac \xf0\x9f\x98\x80", "\xe2\x82\xac \xf0\x9f\x98\x80"},  // three and four bytes
        {"\xc3", "\\xC3"},                                                   // a character cut short at the end
        {"\xc3x", "\\xC3x"},                                                 // ... and before a letter
        {"\xa9\xff\xfe", "\\xA9\\xFF\\xFE"},                                 // no lead byte, never UTF-8
        {"\xc0\xaf", "\\xC0\\xAF"},                                          // an overlong "/"
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},                                 // a surrogate
        {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                        // past U+10FFFF
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B"
         "31m"},                   // a C1 control (CSI)
        {"\xc2\xa0", "\xc2\xa0"},  // the first after them
    };
    for (const auto& c : cases) {
        EXPECT_EQ(results::Printable(c.text), c.shown) << c.shown;
    }
}

}  // namespace
