// FFmpeg's libraries loaded on demand. They are opened by the names their
// major versions give them, so the structures the recorder reads (frames,
// packets, codec contexts) are laid out as the headers it was compiled
// with say; each function is looked up in every library loaded.
#include "recording/ffmpeg_library.h"

#include <dlfcn.h>

namespace recording {

const char* const kFfmpegLibraryNames[] = {INTRO_FFMPEG_SONAMES};
const size_t kFfmpegLibraryCount = sizeof kFfmpegLibraryNames / sizeof kFfmpegLibraryNames[0];

namespace {

constexpr size_t kMaxLibraries = 8;

}  // namespace

bool LoadFfmpegFrom(const char* const* names, size_t count, FfmpegLibrary& table, std::string& why) {
    void* handles[kMaxLibraries] = {};
    if (count > kMaxLibraries) count = kMaxLibraries;
    for (size_t i = 0; i < count; ++i) {
        handles[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
        if (handles[i] == nullptr) {
            const char* error = dlerror();
            why = std::string("FFmpeg's libraries cannot be loaded (") + (error != nullptr ? error : names[i]) + ")";
            return false;
        }
    }
    // A library stays loaded once opened: its functions are used until the
    // program ends, and unloading FFmpeg's while its threads wind down is
    // not safe.
    auto find = [&](const char* name) -> void* {
        for (size_t i = 0; i < count; ++i) {
            if (void* found = dlsym(handles[i], name)) return found;
        }
        return nullptr;
    };
#define INTRO_FFMPEG_FIND(name)                                                                          \
    table.name = reinterpret_cast<decltype(table.name)>(find(#name));                                    \
    if (table.name == nullptr) {                                                                         \
        why = std::string("FFmpeg's libraries lack ") + #name + " (a version other than this build's?)"; \
        return false;                                                                                    \
    }
    INTRO_FFMPEG_FUNCTIONS(INTRO_FFMPEG_FIND)
#undef INTRO_FFMPEG_FIND
    return true;
}

const FfmpegLibrary* LoadFfmpeg(std::string& why) {
    static FfmpegLibrary table;
    static std::string failure;
    static const bool loaded = LoadFfmpegFrom(kFfmpegLibraryNames, kFfmpegLibraryCount, table, failure);
    why = failure;
    return loaded ? &table : nullptr;
}

}  // namespace recording
