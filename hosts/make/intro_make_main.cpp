// intro-make: a group's own picture and credits screen made into an intro
// of this kind. It fits and reduces the picture, cuts the credits into the
// console lines the credits writer pushes, fills the prebuilt template
// MADE.EXE with them (no DOS toolchain is needed), and writes the folder a
// group releases: INTRO.EXE, README.TXT and DETAILS.TXT, which the players
// read back with --intro DIR, the web page in DIR/web/, and on request the videos and screenshots,
// recorded by intro-capture --intro DIR. Exit 0 when it is written, 1 when
// an input is refused or a file cannot be written (one line on standard
// error), 2 for a bad option.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <getopt.h>
#include <limits.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/make/made_assets_from.h"
#include "hosts/make/made_intro.h"
#include "hosts/make/made_page.h"
#include "hosts/make/readme_text.h"
#include "intro_version.h"
#include "maker/credits_import.h"
#include "maker/picture_import.h"
#include "recording/png_file.h"

// Prepares the whole intro in memory before it touches the output folder. main reads the options,
// settles title, group and year, imports the picture and the credits, turns both into one set of
// assets and fills the template with them. Then it makes the folder and writes the three intro
// files, followed by the web page, the videos and the screenshots. The last two come from a child
// process that plays the finished folder, so they have to follow the files. A failing step leaves
// its reason in a shared error string, and main puts the option's name before it.
extern char** environ;

namespace {

// An option added here also needs a value in the enum, an entry in kLong and a case in
// ParseCommandLine's switch.
const char kUsage[] =
    "Usage: intro-make --picture FILE --credits FILE [OPTION]... --output DIR\n"
    "Make an intro of your own: FILE's picture fades in, a curtain closes over it\n"
    "at a key, and the credits screen fades in on 50 lines of text. DIR receives\n"
    "INTRO.EXE for DOS, README.TXT, DETAILS.TXT and the web page in DIR/web/;\n"
    "intro, intro-term and intro-capture play it with --intro DIR.\n"
    "\n"
    "      --picture FILE  the title picture: a PNG or JPEG of any size, fitted to\n"
    "                      the 4:3 screen and reduced to 234 colours; an 8-bit\n"
    "                      indexed 320x200 PNG that already follows the intro's\n"
    "                      rules (entries 0-21 black and unused) is taken as it is\n"
    "      --credits FILE  the credits screen: an .ANS file of 80 columns and up\n"
    "                      to 50 rows (with or without a SAUCE record), or a plain\n"
    "                      text file (UTF-8 or code page 437)\n"
    "      --fit           the whole picture, black bars where its shape differs\n"
    "                      (the default)\n"
    "      --fill          fill the screen, cutting off what overhangs\n"
    "      --stretch       fill the screen, pulling the picture to its shape\n"
    "      --title T       the production's title (default: the picture's name)\n"
    "      --group G       the group's name (default: Anonymous)\n"
    "      --year Y        the year, four digits (default: this year)\n"
    "      --details FILE  title, group and year from FILE's \"Title:\", \"Group:\"\n"
    "                      and \"Year:\" lines (the options above take precedence)\n"
    "      --output DIR    the folder to write (made if missing; the files it\n"
    "                      writes there are replaced)\n"
    "      --video KIND    also record the run as DIR/INTRO.KIND: mp4, mkv or webm\n"
    "                      (repeatable), with intro-capture\n"
    "      --screenshots   also write DIR/PICTURE.PNG and DIR/CREDITS.PNG, the\n"
    "                      screens at the two key waits\n"
    "      --template FILE the DOS template to fill (default: the installed\n"
    "                      MADE.EXE)\n"
    "      --describe TEXT what the web page's screen reader text says of the\n"
    "                      picture (default: whose title picture it is)\n"
    "      --page DIR      the web page to copy, as scripts/build-web.sh makes it\n"
    "                      (default: the installed one, share/intro/web; without\n"
    "                      one no DIR/web/ is written)\n"
    "      --help          display this help and exit\n"
    "      --version       output version information and exit\n"
    "\n"
    "Exit status: 0 when DIR is written, 1 when an input is refused or a file\n"
    "cannot be written, 2 for a bad option.\n";

// What the command line said. An empty picture, credits or output is refused as missing; an empty
// templatePath, page, describe or details means that a later step uses its default.
struct Options {
    std::string picture;
    std::string credits;
    std::string output;
    std::string templatePath;
    std::string page;
    std::string describe;
    std::string details;
    std::string title, group, year;
    // Kept apart from the texts so that --title with an empty argument still overrides the details
    // file; an empty text alone could not be told from no option.
    bool titleGiven = false, groupGiven = false, yearGiven = false;
    maker::Fit fit = maker::Fit::Letterbox;
    // Counts --fit, --fill and --stretch together. More than one is refused, even the same one
    // twice, because fit itself only remembers the last.
    int fits = 0;
    std::vector<std::string> videos;  // kinds: mp4, mkv, webm
    bool screenshots = false;
};

int Refuse(const std::string& message) {
    fprintf(stderr, "intro-make: %s\n", message.c_str());
    return 1;
}

// The message is empty when getopt_long has already printed its own line; then just the pointer to
// --help follows.
int BadOption(const std::string& message) {
    if (!message.empty()) fprintf(stderr, "intro-make: %s\n", message.c_str());
    fprintf(stderr, "Try 'intro-make --help' for more information.\n");
    return 2;
}

// The template beside the installed programs: PREFIX/bin/intro-make and
// PREFIX/share/intro/MADE.EXE (in the build tree, apps/ and share/intro/).
// The folder this program is in.
std::string ProgramFolder() {
    char self[PATH_MAX];
    // readlink does not end the text with a zero, so one byte of the buffer is held back for it.
    // If the link cannot be read, the current folder is used.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return ".";
    self[length] = '\0';
    const std::string path(self);
    return path.substr(0, path.rfind('/'));
}

// PREFIX/share/intro/NAME, beside PREFIX/bin/ (the build tree's apps/).
std::string Installed(const std::string& name) {
    // Takes off one more folder: with the program in /usr/bin, the name MADE.EXE gives
    // /usr/share/intro/MADE.EXE. Whether that exists is not looked at here.
    const std::string bin = ProgramFolder();
    return bin.substr(0, bin.rfind('/')) + "/share/intro/" + name;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// intro-capture beside this program, run with `arguments` (no shell
// between): false, with the reason, unless it ends with 0. Its own
// messages go to standard error as they come.
bool RunCapture(const std::vector<std::string>& arguments, std::string& error) {
    const std::string program = ProgramFolder() + "/intro-capture";
    std::vector<char*> argv;
    // All strings must be in place before the loop below takes their addresses: adding one later
    // could move them and leave argv pointing at freed memory.
    std::vector<std::string> storage = {program};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its report of what it wrote would mix with ours on standard output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns the error number itself rather than setting errno, so strerror is given
    // that result.
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error = program + ": " + strerror(spawned);
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs. Without another try the child
    // would be left unreaped and its status unknown.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code has a meaning only when the child exited by itself, so WIFEXITED is asked
    // first, here and in the message.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = program + ": ended with " +
                (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status)) : std::string("a signal"));
        return false;
    }
    return true;
}

// The screens at the two waits, from dumps in a scratch folder inside DIR.
bool WriteScreenshots(const std::string& dir, std::string& error) {
    // mkdtemp replaces the six X's in this very string, so the paths below use the name it chose.
    // A place inside DIR keeps the dumps on the file system that rename moves them within.
    std::string scratch = dir + "/.screens-XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr) {
        error = scratch + ": " + strerror(errno);
        return false;
    }
    const bool captured = RunCapture(
        {"--intro", dir, "--dump-at", "wait1:" + scratch + "/1", "--dump-at", "wait2:" + scratch + "/2"}, error);
    bool ok = captured;
    // The loop runs even after a failed capture, because it also clears away whatever dumps were
    // left. ok then holds back the renames, which keeps the first error from being overwritten.
    for (const auto& [wait, name] : {std::pair{"1", "PICTURE.PNG"}, std::pair{"2", "CREDITS.PNG"}}) {
        const std::string from = scratch + "/" + wait + "/screen.png";
        if (ok && rename(from.c_str(), (dir + "/" + name).c_str()) != 0) {
            error = dir + "/" + name + ": " + strerror(errno);
            ok = false;
        }
        // A screen.png already renamed is no longer here, and its unlink fails without harm. The
        // names must cover all that a dump leaves, since rmdir removes only an empty folder.
        for (const char* file : {"screen.png", "vram.bin", "dac.bin", "state.txt"}) {
            unlink((scratch + "/" + wait + "/" + file).c_str());
        }
        rmdir((scratch + "/" + wait).c_str());
    }
    rmdir(scratch.c_str());
    return ok;
}

// Without a slash rfind gives npos, and npos plus one wraps to 0, so a bare name is kept whole;
// without a dot the length npos keeps everything too. Only the last extension goes:
// art/title.v2.png gives title.v2.
std::string BaseName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// The year is taken in UTC, so around New Year it can differ from the local one. tm_year counts
// from 1900: 125 gives 2025.
std::string ThisYear() {
    const time_t now = time(nullptr);
    tm parts{};
    gmtime_r(&now, &parts);
    return std::to_string(1900 + parts.tm_year);
}

// DIR, made if missing; an existing one must be a folder.
bool MakeFolder(const std::string& dir, std::string& error) {
    struct stat info {};
    // stat follows links, so a link to a folder is accepted. When stat fails for whatever reason,
    // mkdir is tried, and its error is the one reported. Just one level is made, so a missing
    // parent is an error.
    if (stat(dir.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = dir + ": not a folder";
        return false;
    }
    if (mkdir(dir.c_str(), 0777) != 0) {
        error = dir + ": " + strerror(errno);
        return false;
    }
    return true;
}

// Written beside its place, then renamed over it: a failed write leaves
// what was there.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    // The same folder as the target, so the rename stays within one file system. A partial file
    // left by an interrupted run is emptied by fopen and used again.
    const std::string partial = path + ".partial";
    FILE* f = fopen(partial.c_str(), "wb");
    if (f == nullptr) {
        error = partial + ": " + strerror(errno);
        return false;
    }
    const bool wrote = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may go out only here, so a full disk can first show in fclose. It is called
    // after a short write too, to release the stream.
    const bool closed = fclose(f) == 0;
    if (!wrote || !closed || rename(partial.c_str(), path.c_str()) != 0) {
        // EIO stands in when errno is 0, which would otherwise read as success.
        error = path + ": " + strerror(errno ? errno : EIO);
        unlink(partial.c_str());
        return false;
    }
    return true;
}

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// DIR/web/: the page's files, its index.html for the production, and
// made-intro.js with the intro's three files.
// The link preview's picture: the title picture at 1200x900, each of its
// pixels the colour the DAC gives it.
bool CardPng(const MadeAssets& assets, const made::Picture& picture, std::vector<uint8_t>& png, std::string& error) {
    auto image = std::make_unique<display::Image>();
    image->width = 320;
    image->height = 200;
    // An index for which the assets hold no colour stays zeroed, which is black.
    display::Rgb colours[256] = {};
    for (const ColorSetting& c : assets.colours) {
        colours[c.index] =
            display::Rgb{display::Scale6To8(c.red), display::Scale6To8(c.green), display::Scale6To8(c.blue)};
    }
    for (uint32_t i = 0; i < made::kPictureBytes; ++i) {
        // Each picture byte is an index into the table. Its colour goes to three bytes in a row:
        // pixel 2 fills 6, 7 and 8.
        const display::Rgb rgb = colours[picture[i]];
        image->rgb[3 * i] = rgb.r;
        image->rgb[3 * i + 1] = rgb.g;
        image->rgb[3 * i + 2] = rgb.b;
    }
    char* bytes = nullptr;
    size_t size = 0;
    FILE* memory = open_memstream(&bytes, &size);
    if (memory == nullptr) {
        error = std::string(made::kCardFile) + ": " + strerror(errno);
        return false;
    }
    std::string reason;
    // 320x200 grows by 3.75 across and 4.5 down, so each pixel becomes 1.2 times as tall as it is
    // wide and the result has the screen's 4:3 shape.
    const bool encoded = recording::EncodePng(memory, *image, 1200, 900, reason);
    // The memory stream settles bytes and size when it is flushed or closed, so they are read only
    // after this. The buffer must then be freed here, on failure as well.
    fclose(memory);
    if (encoded) png.assign(bytes, bytes + size);
    free(bytes);
    if (!encoded) error = std::string(made::kCardFile) + ": " + reason;
    return encoded;
}

// Reads the index and the page's other files before making DIR/web, so a page folder that lacks
// one is refused with no web folder made. The generated files join the same list, and the loop at
// the end writes them all. Each file is replaced whole, but the set is not: a failure halfway
// leaves the earlier ones new.
bool WritePage(const std::string& page, const std::string& dir, const made::Production& production,
               const MadeAssets& assets, const made::Picture& picture, const std::vector<uint8_t>& exe,
               const std::string& readme, const std::string& details, const std::string& describe, std::string& error) {
    std::vector<uint8_t> index;
    if (!made::ReadFile(page + "/index.html", 1024 * 1024, index, error)) return false;
    std::string madeIndex;
    if (!made::MadePageIndex(std::string(index.begin(), index.end()), production, madeIndex, error)) {
        error = page + "/" + error;
        return false;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* name : made::kPageFiles) {
        std::vector<uint8_t> bytes;
        if (!made::ReadFile(page + "/" + name, 64 * 1024 * 1024, bytes, error)) return false;
        files.emplace_back(name, std::move(bytes));
    }
    const std::string web = dir + "/web";
    if (!MakeFolder(web, error)) return false;
    files.emplace_back("index.html", Bytes(madeIndex));
    std::vector<uint8_t> card;
    if (!CardPng(assets, picture, card, error)) return false;
    files.emplace_back(made::kCardFile, std::move(card));
    // std::stoi throws on text that does not begin with a number, so the year has to be checked
    // before it comes here.
    files.emplace_back(made::kDosZipFile,
                       made::DosZip({{"INTRO.EXE", exe}, {"README.TXT", Bytes(readme)}}, std::stoi(production.year)));
    const std::string words = describe.empty() ? made::PictureWords(production) : describe;
    files.emplace_back("made-intro.js", Bytes(made::MadeIntroScript(exe, readme, details, words)));
    for (const auto& [name, bytes] : files) {
        if (!WriteWhole(web + "/" + name, bytes, error)) return false;
    }
    return true;
}

// Returns true when the run should go on. False comes with exitCode set: 0 or 1 after --help or
// --version, 2 after a bad option. Paths are only stored, not opened.
bool ParseCommandLine(int argc, char** argv, Options& options, int& exitCode) {
    enum {
        // Starting at 256 keeps these values clear of the characters getopt_long returns itself,
        // such as '?' (63) for a bad option.
        kPicture = 256,
        kCredits,
        kFit,
        kFill,
        kStretch,
        kTitle,
        kGroup,
        kYear,
        kDetails,
        kOutput,
        kTemplate,
        kVideo,
        kScreenshots,
        kPage,
        kDescribe,
        kHelp,
        kVersion
    };
    static const option kLong[] = {
        {"picture", required_argument, nullptr, kPicture},
        {"credits", required_argument, nullptr, kCredits},
        {"fit", no_argument, nullptr, kFit},
        {"fill", no_argument, nullptr, kFill},
        {"stretch", no_argument, nullptr, kStretch},
        {"title", required_argument, nullptr, kTitle},
        {"group", required_argument, nullptr, kGroup},
        {"year", required_argument, nullptr, kYear},
        {"details", required_argument, nullptr, kDetails},
        {"output", required_argument, nullptr, kOutput},
        {"template", required_argument, nullptr, kTemplate},
        {"video", required_argument, nullptr, kVideo},
        {"screenshots", no_argument, nullptr, kScreenshots},
        {"page", required_argument, nullptr, kPage},
        {"describe", required_argument, nullptr, kDescribe},
        {"help", no_argument, nullptr, kHelp},
        {"version", no_argument, nullptr, kVersion},
        {nullptr, 0, nullptr, 0},
    };
    // With optind at 0 glibc's getopt starts afresh; opterr lets it print its own message for a
    // bad option.
    optind = 0;
    opterr = 1;
    for (;;) {
        // The "+" stops the scan at the first argument that is not an option. In "--picture a.png
        // extra --output out" it ends at extra, which the check on optind below refuses.
        const int got = getopt_long(argc, argv, "+", kLong, nullptr);
        if (got == -1) break;
        switch (got) {
            case kPicture: options.picture = optarg; break;
            case kCredits: options.credits = optarg; break;
            case kFit:
                options.fit = maker::Fit::Letterbox;
                ++options.fits;
                break;
            case kFill:
                options.fit = maker::Fit::Crop;
                ++options.fits;
                break;
            case kStretch:
                options.fit = maker::Fit::Stretch;
                ++options.fits;
                break;
            case kTitle:
                options.title = optarg;
                options.titleGiven = true;
                break;
            case kGroup:
                options.group = optarg;
                options.groupGiven = true;
                break;
            case kYear:
                options.year = optarg;
                options.yearGiven = true;
                break;
            case kDetails: options.details = optarg; break;
            case kOutput: options.output = optarg; break;
            case kTemplate: options.templatePath = optarg; break;
            // The kind is checked after the loop, so a --help later on the line is still answered
            // after a bad one.
            case kVideo: options.videos.push_back(optarg); break;
            case kScreenshots: options.screenshots = true; break;
            case kPage: options.page = optarg; break;
            case kDescribe: options.describe = optarg; break;
            case kHelp:
                fputs(kUsage, stdout);
                exitCode = fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
                return false;
            case kVersion:
                printf("intro-make %s\n", INTRO_VERSION);
                exitCode = fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1;
                return false;
            default: exitCode = BadOption(""); return false;
        }
    }
    std::string problem;
    // This chain and the loop after it keep the first problem found, so one is reported however
    // many there are.
    if (optind < argc) {
        problem = std::string("unexpected argument '") + argv[optind] + "'";
    } else if (options.picture.empty()) {
        problem = "--picture FILE is needed";
    } else if (options.credits.empty()) {
        problem = "--credits FILE is needed";
    } else if (options.output.empty()) {
        problem = "--output DIR is needed";
    } else if (options.fits > 1) {
        problem = "--fit, --fill and --stretch: give one";
    }
    for (const std::string& kind : options.videos) {
        if (problem.empty() && kind != "mp4" && kind != "mkv" && kind != "webm") {
            problem = "--video: mp4, mkv or webm, got '" + kind + "'";
        }
    }
    if (!problem.empty()) {
        exitCode = BadOption(problem);
        return false;
    }
    return true;
}

// The production from --details, then the options, then the defaults.
bool TakeProduction(const Options& options, made::Production& production, std::string& error) {
    // Each later source overwrites the one before: with 2019 in the details file and --year 2021,
    // the year is 2021.
    std::string title = BaseName(options.picture), group = "Anonymous", year = ThisYear();
    if (!options.details.empty()) {
        std::vector<uint8_t> bytes;
        if (!made::ReadFile(options.details, 4096, bytes, error)) {
            error = "--details: " + error;
            return false;
        }
        made::Production read;
        if (!made::ParseDetails(std::string(bytes.begin(), bytes.end()), read, error)) {
            error = "--details: " + options.details + ": " + error;
            return false;
        }
        // All three come from the file at once; the defaults above do not fill in for a single
        // one.
        title = read.title;
        group = read.group;
        year = read.year;
    }
    if (options.titleGiven) title = options.title;
    if (options.groupGiven) group = options.group;
    if (options.yearGiven) year = options.year;
    production = made::MadeProduction(title, group, year);
    if (!made::CheckProduction(production, error)) {
        // "year: REASON" as "--year: REASON", or the details file's line.
        const std::string field = error.substr(0, error.find(':'));
        const bool given = (field == "title" && options.titleGiven) || (field == "group" && options.groupGiven) ||
                           (field == "year" && options.yearGiven);
        // A bad year from --year gives "--year: REASON", one from the file "--details: FILE: year:
        // REASON". Without a details file a bad default is also reported under the option that can
        // replace it.
        error = given || options.details.empty() ? "--" + error : "--details: " + options.details + ": " + error;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    int exitCode = 0;
    if (!ParseCommandLine(argc, argv, options, exitCode)) return exitCode;

    std::string error;
    made::Production production;
    if (!TakeProduction(options, production, error)) return Refuse(error);

    auto picture = std::make_unique<maker::MadePicture>();
    if (!maker::ImportPicture(options.picture, options.fit, *picture, error)) return Refuse("--picture: " + error);
    if (!maker::CheckPictureRules(*picture, error)) return Refuse("--picture: " + options.picture + ": " + error);
    maker::MadeCredits credits;
    if (!maker::ImportCredits(options.credits, credits, error)) return Refuse("--credits: " + error);

    auto assets = std::make_unique<MadeAssets>();
    auto pixels = std::make_unique<made::Picture>();
    // The picture has passed its own check by now, so a failure here is reported against the
    // credits.
    if (!made::AssetsFrom(*picture, credits, *assets, *pixels, error)) {
        return Refuse("--credits: " + options.credits + ": " + error);
    }

    // The template is read and filled before the output folder is made, so one that is refused
    // leaves DIR as it was.
    const std::string templatePath = options.templatePath.empty() ? Installed("MADE.EXE") : options.templatePath;
    std::vector<uint8_t> made;
    if (!made::ReadFile(templatePath, 256 * 1024, made, error)) return Refuse("--template: " + error);
    std::vector<uint8_t> exe;
    if (!made::FillTemplate(made, *assets, *pixels, exe, error)) {
        return Refuse("--template: " + templatePath + ": " + error);
    }

    const std::string page = options.page.empty() ? Installed("web") : options.page;
    // A folder named with --page is used in any case, so a wrong one ends in an error. The
    // installed one is used only if it is there; without it the run goes on and says that no page
    // was written.
    const bool withPage = !options.page.empty() || IsFolder(page);
    if (!MakeFolder(options.output, error)) return Refuse("--output: " + error);
    const std::string& dir = options.output;
    const std::string readme = made::ReadmeText(production);
    const std::string details = made::DetailsText(production);
    if (!WriteWhole(dir + "/INTRO.EXE", exe, error) || !WriteWhole(dir + "/README.TXT", Bytes(readme), error) ||
        !WriteWhole(dir + "/" + made::kDetailsFile, Bytes(details), error)) {
        return Refuse("--output: " + error);
    }
    if (withPage &&
        !WritePage(page, dir, production, *assets, *pixels, exe, readme, details, options.describe, error)) {
        return Refuse("--page: " + error);
    }
    printf("intro-make: %s/INTRO.EXE (%zu bytes, %d colours, %zu credits lines%s)\n", dir.c_str(), exe.size(),
           picture->coloursUsed, credits.lines.size(), credits.iceColours ? ", bright backgrounds" : "");
    if (withPage) {
        printf("intro-make: %s/web/index.html\n", dir.c_str());
    } else {
        printf("intro-make: no web page beside the programs (%s): none written\n", page.c_str());
    }
    // Sends these lines out before a recording starts, so in a log they come ahead of the child's
    // messages on standard error.
    fflush(stdout);
    for (const std::string& kind : options.videos) {
        std::string upper = kind;
        // Letters only: the 4 of mp4 stays a 4.
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        const std::string path = dir + "/INTRO." + upper;
        // The child plays the folder just written, so the intro files must be in place. The format
        // is passed as typed, mp4, while the file is named INTRO.MP4. A failed recording ends the
        // run, and what was written before it stays.
        if (!RunCapture({"--intro", dir, "--video", path, "--video-format", kind}, error)) {
            return Refuse("--video: " + error);
        }
        printf("intro-make: %s\n", path.c_str());
    }
    if (options.screenshots) {
        // This is a further run of intro-capture, after the videos, so a failure here leaves those
        // and the intro in place.
        if (!WriteScreenshots(dir, error)) return Refuse("--screenshots: " + error);
        printf("intro-make: %s/PICTURE.PNG, %s/CREDITS.PNG\n", dir.c_str(), dir.c_str());
    }
    return 0;
}
