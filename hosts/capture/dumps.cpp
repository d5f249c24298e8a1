// --dump-at: the machine's state written into a folder as four files,
// the folders checked before the run and made for it.
#include "hosts/capture/dumps.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "display/render.h"
#include "recording/png_file.h"
#include "results/output_file.h"
#include "results/paths.h"
#include "results/stop_flag.h"

namespace capture {
namespace {

using results::FolderOf;
using results::WithoutTrailingSlashes;

// Turns one moment of the emulated machine into a folder of raw video memory, palette, rendered
// picture and readable state. CheckDumpFolder only asks whether that could work, MakeDumpFolder
// then creates the missing folders and notes which ones, WriteDump fills them, and
// RemoveUnwrittenFolders undoes whatever stayed empty. The list of made folders is the only state
// passed between these steps, and the caller holds it.
constexpr const char* kDumpLabel = "--dump-at";
// The order is fixed: WriteDump uses these positions as indexes into its own array, so index 2 has
// to stay the picture.
constexpr const char* kDumpFiles[] = {"vram.bin", "dac.bin", "screen.png", "state.txt"};

}  // namespace

bool CheckDumpFolder(const std::string& directory, std::string& path, std::string& reason) {
    std::string folder = WithoutTrailingSlashes(directory);
    path = directory;
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) {
        if (!results::FolderTakesFiles(folder, reason)) return false;
        for (const char* name : kDumpFiles) {
            // `path` follows the file being checked, so on a refusal it names that file and not
            // the folder.
            path = folder + "/" + name;
            if (!results::CheckOutput(path, reason)) return false;
        }
        path = directory;
        return true;
    }
    if (errno != ENOENT) {
        reason = strerror(errno);
        return false;
    }
    // To be made: the nearest folder that exists must take new folders.
    do {
        // Steps up before the first stat because the folder itself is already known to be missing.
        // With only a existing, a/b/c goes to a/b, then stops at a.
        folder = FolderOf(folder);
    } while (stat(folder.c_str(), &st) != 0 && errno == ENOENT && folder != "." && folder != "/");
    return results::FolderTakesFiles(folder, reason);
}

std::vector<std::string> DumpFilePaths(const std::string& directory) {
    const std::string folder = WithoutTrailingSlashes(directory);
    std::vector<std::string> paths;
    for (const char* name : kDumpFiles) paths.push_back(folder + "/" + name);
    return paths;
}

// On failure `made` still lists the folders created so far, so the caller can remove them.
bool MakeDumpFolder(const std::string& directory, std::vector<std::string>& made, std::string& reason) {
    const std::string path = WithoutTrailingSlashes(directory);
    for (size_t i = 1; i <= path.size(); ++i) {
        // Cuts at each slash and at the end: /a/b gives /a, then /a/b. Starting at 1 keeps a
        // leading slash from yielding an empty name.
        if (i != path.size() && path[i] != '/') continue;
        const std::string partial = path.substr(0, i);
        if (mkdir(partial.c_str(), 0777) == 0) {
            made.push_back(partial);
        } else if (errno != EEXIST) {
            // EEXIST passes even for a plain file in the way; the next mkdir or the closing folder
            // check refuses that.
            reason = strerror(errno);
            return false;
        }
    }
    return results::FolderTakesFiles(path, reason);
}

bool WriteDump(const pc::Machine& machine, uint64_t nowNs, const std::string& directory) {
    const std::string folder = WithoutTrailingSlashes(directory);
    results::OutputFile files[4];
    std::string pngFailure;  // the picture's encoder's own, not a file's
    // One dump, one message: the first of its files that failed, and why,
    // or else why the picture could not be encoded.
    auto reportFirstFailure = [&](int upTo) {
        for (int i = 0; i < upTo; ++i) {
            if (files[i].Error() != 0) {
                if (!results::OutputsStopped()) files[i].ReportFailure(strerror(files[i].Error()));
                return false;
            }
        }
        if (!pngFailure.empty() && !results::OutputsStopped()) files[2].ReportFailure(pngFailure.c_str());
        return false;
    };
    for (int i = 0; i < 4; ++i) {
        files[i].SayNothing();
        // The count includes the file that just failed, and the ones opened before it are
        // discarded on return.
        if (!files[i].Open(kDumpLabel, folder + "/" + kDumpFiles[i])) return reportFirstFailure(i + 1);
    }
    const bool graphics = machine.mode == pc::VideoMode::Graphics320;
    const pc::TextScreen& text = machine.text;
    if (graphics) {
        files[0].Write(machine.video, pc::kFramePixels);
    } else {
        // Two bytes per cell, so 80x25 text gives 4000 bytes.
        files[0].Write(text.cells, 2u * text.columns * text.rows);
    }
    files[1].Write(machine.dac.entries, pc::kDacBytes);

    static display::Image image;  // 860 KB: not on the stack
    display::RenderScreen(machine, nowNs, image);
    FILE* png = files[2].Stream();
    bool ok = png != nullptr && recording::EncodePng(png, image, image.width, image.height, pngFailure);
    if (png == nullptr) pngFailure = "cannot make a stream of the file";

    char state[256];
    // Whole microseconds, printed as milliseconds with three decimals: 1234567890 ns becomes
    // 1234.567. The cursor position is written counting from 1.
    const uint64_t micros = nowNs / 1000;
    const int length = snprintf(
        state, sizeof state, "mode %02X\ncolumns %u\nrows %u\ncursor %u %u\ncursor-shape %02X%02X\ntime %llu.%03llu\n",
        static_cast<unsigned>(machine.mode), graphics ? 320u : text.columns, graphics ? 200u : text.rows,
        text.cursorColumn + 1u, text.cursorRow + 1u, text.cursorStart, text.cursorEnd,
        static_cast<unsigned long long>(micros / 1000), static_cast<unsigned long long>(micros % 1000));
    files[3].Write(state, static_cast<size_t>(length));
    // Flushing all four before the first Commit brings out write errors while no file has been
    // renamed into place.
    for (results::OutputFile& file : files) ok &= file.Flush();
    if (!ok) return reportFirstFailure(4);  // the destructors leave the folder as it was
    for (results::OutputFile& file : files) ok &= file.Commit();
    return ok || reportFirstFailure(4);
}

void RemoveUnwrittenFolders(const std::vector<std::string>& made) {
    // Backwards, because a parent can only go once its subfolder is gone.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
        rmdir(folder->c_str());  // only when empty: a written dump stays
    }
}

}  // namespace capture
