// The size is taken from the open file itself, so what is measured is what
// is read.
#include "maker/bounded_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace maker {

bool ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error) {
    // The pointer closes the file on every return below; when fopen gives null, the deleter is not
    // run.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (fstat(fileno(file.get()), &info) != 0) {
        error = std::strerror(errno);
        return false;
    }
    // Opening a directory for reading can succeed on POSIX systems, and a pipe's st_size says
    // nothing of what it will deliver, so only a regular file's size is relied on.
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "is a directory" : "not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        error =
            "the file is " + std::to_string(info.st_size) + " bytes; at most " + std::to_string(maxBytes) + " are read";
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    // An empty vector's data() may be null, so an empty file skips fread and succeeds with no
    // bytes.
    const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file.get());
    // A file that shrank after fstat gives a short count and is refused.
    if (got != bytes.size() || std::ferror(file.get()) != 0) {
        error = "the file could not be read";
        return false;
    }
    return true;
}

}  // namespace maker
