// Result files: a temporary file renamed into place for regular files and
// new paths, straight writes for devices, pipes, standard output and links.
#include "results/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "results/messages.h"
#include "results/stop_flag.h"

namespace results {
namespace {

constexpr size_t kBufferBytes = 1 << 16;

constexpr int kPartSuffixBytes = 5;  // ".part"
constexpr size_t kUniqueBytes = 7;   // ".XXXXXX"

// The mkostemps pattern beside `path`: its name, shortened when needed so
// that the temporary name stays within the folder's longest name.
std::string TemporaryPattern(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t room = NAME_MAX - kUniqueBytes - kPartSuffixBytes;
    std::string pattern = path.substr(0, nameStart + std::min(path.size() - nameStart, room));
    // A cut through a UTF-8 character would leave half of it in the name.
    while (pattern.size() > nameStart && pattern.size() < path.size() &&
           (static_cast<unsigned char>(path[pattern.size()]) & 0xC0) == 0x80) {
        pattern.pop_back();
    }
    return pattern + ".XXXXXX.part";
}

// The permissions a new file gets: those of the file it replaces, so a
// private file stays private, or what the umask leaves of rw-rw-rw-.
mode_t NewFileMode(const struct stat* replaced) {
    if (replaced != nullptr) return replaced->st_mode & 0777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

ssize_t WriteAll(int fd, const uint8_t* bytes, size_t length, int& error) {
    size_t done = 0;
    while (done < length) {
        // A signal that came before the write would not interrupt it.
        if (OutputsStopped()) {
            error = EINTR;
            return -1;
        }
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR && !OutputsStopped()) continue;
            error = errno;
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t StreamWrite(void* cookie, const char* bytes, size_t length) {
    static_cast<OutputFile*>(cookie)->Write(bytes, length);
    return static_cast<ssize_t>(length);  // a failure is the OutputFile's to report
}

}  // namespace

OutputFile::~OutputFile() { Discard(); }

bool OutputFile::Open(const char* label, const std::string& path) {
    Discard();
    labelled_ = label != nullptr;
    label_ = labelled_ ? label : "";
    path_ = path;
    failed_ = false;
    error_ = 0;
    written_ = 0;
    truncateFirst_ = false;
    standardOutput_ = false;
    temporary_.clear();
    buffer_.clear();
    buffer_.reserve(kBufferBytes);

    if (path == "-") {
        standardOutput_ = true;
        fd_ = STDOUT_FILENO;
        return true;
    }
    struct stat st;
    bool exists = lstat(path.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        Fail(errno);
        return false;
    }
    std::string replaced = path;  // the regular file the result takes the place of
    if (exists && S_ISLNK(st.st_mode)) {
        // A link to a regular file: that file is the result's, the link
        // stays as it is.
        struct stat target;
        char* resolved =
            stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) ? realpath(path.c_str(), nullptr) : nullptr;
        if (resolved != nullptr) {
            replaced = resolved;
            free(resolved);
            st = target;
        }
    }
    if (!exists || S_ISREG(st.st_mode)) {
        // Beside the file, so the rename stays on its file system; a name
        // of its own, so no other run's file and no planted link is used.
        std::string name = TemporaryPattern(replaced);
        const int fd = mkostemps(name.data(), kPartSuffixBytes, O_CLOEXEC);
        if (fd < 0) {
            Fail(errno);
            return false;
        }
        fd_ = fd;
        temporary_ = name;
        replaced_ = replaced;
        if (fchmod(fd_, NewFileMode(exists ? &st : nullptr)) != 0) {
            Fail(errno);
            Discard();
            return false;
        }
        return true;
    }
    for (;;) {
        // A pipe's open waits for its reader; a stop signal ends the wait
        // (or, come before it, stops it from beginning).
        if (OutputsStopped()) {
            errno = EINTR;
            break;
        }
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ >= 0 || errno != EINTR || OutputsStopped()) break;
    }
    if (fd_ < 0) {
        if (!OutputsStopped()) Fail(errno);
        failed_ = true;
        return false;
    }
    if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) truncateFirst_ = true;
    return true;
}

void OutputFile::Fail(int error) {
    if (failed_) return;
    failed_ = true;
    error_ = error;
    if (error == EINTR && OutputsStopped()) return;  // the program is ending on a signal
    if (quiet_) return;
    ReportFailure(strerror(error));
}

void OutputFile::ReportFailure(const char* reason) const { ReportOutputFailure(Label(), path_, reason); }

bool OutputFile::Flush() {
    if (fd_ < 0 || failed_ || buffer_.empty()) {
        buffer_.clear();
        return !failed_;
    }
    if (truncateFirst_) {
        truncateFirst_ = false;
        if (ftruncate(fd_, 0) != 0) {
            Fail(errno);
            buffer_.clear();
            return false;
        }
    }
    int error = 0;
    if (WriteAll(fd_, buffer_.data(), buffer_.size(), error) < 0) Fail(error);
    buffer_.clear();
    return !failed_;
}

void OutputFile::Write(const void* bytes, size_t length) {
    if (fd_ < 0 || failed_) return;
    written_ += length;
    const auto* p = static_cast<const uint8_t*>(bytes);
    while (length > 0 && !failed_) {
        const size_t room = kBufferBytes - buffer_.size();
        const size_t part = length < room ? length : room;
        buffer_.insert(buffer_.end(), p, p + part);
        p += part;
        length -= part;
        if (buffer_.size() == kBufferBytes) Flush();
    }
}

FILE* OutputFile::Stream() {
    if (stream_ == nullptr && fd_ >= 0) {
        cookie_io_functions_t functions{};
        functions.write = StreamWrite;
        stream_ = fopencookie(this, "w", functions);
        // Unbuffered: the bytes go to this object's own buffer at once.
        if (stream_ != nullptr) setvbuf(stream_, nullptr, _IONBF, 0);
    }
    return stream_;
}

void OutputFile::Close() {
    if (stream_ != nullptr) {
        fclose(stream_);
        stream_ = nullptr;
    }
    if (fd_ >= 0 && !standardOutput_ && close(fd_) != 0 && errno != EINTR) Fail(errno);
    fd_ = -1;
}

bool OutputFile::Commit() {
    if (fd_ < 0) return false;
    if (stream_ != nullptr) fflush(stream_);
    Flush();
    if (truncateFirst_ && !failed_ && ftruncate(fd_, 0) != 0) Fail(errno);  // an empty result
    truncateFirst_ = false;
    Close();
    if (!temporary_.empty()) {
        if (!failed_ && rename(temporary_.c_str(), replaced_.c_str()) != 0) Fail(errno);
        if (failed_) unlink(temporary_.c_str());
        temporary_.clear();
    }
    return !failed_;
}

void OutputFile::Discard() {
    buffer_.clear();
    truncateFirst_ = false;
    const bool wasFailed = failed_;
    failed_ = true;  // nothing is reported while closing what is abandoned
    Close();
    failed_ = wasFailed;
    if (!temporary_.empty()) {
        unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace results
