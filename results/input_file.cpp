// Read in blocks rather than sized up front, so a pipe or a device reads
// as far as it goes and the limit still holds.
#include "results/input_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace results {

bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    bytes.clear();
    uint8_t buffer[65536];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        if (got > limit - bytes.size()) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed || tooLarge) {
        error = path + (tooLarge ? ": larger than " + std::to_string(limit) + " bytes" : ": read failed");
        return false;
    }
    return true;
}

}  // namespace results
