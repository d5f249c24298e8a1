// Result files: a temporary file renamed into place for regular files and
// new paths, straight writes for devices, pipes, standard output and links.
#include "hosts/common/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace results {
namespace {

constexpr size_t kBufferBytes = 1 << 16;

const volatile sig_atomic_t* stopFlag = nullptr;

bool Stopped() { return stopFlag != nullptr && *stopFlag != 0; }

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

bool Refuse(int error, std::string& reason) {
    reason = strerror(error);
    return false;
}

bool FolderTakesNewFile(const std::string& path, std::string& reason) {
    return FolderTakesFiles(FolderOf(path), reason);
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
        if (Stopped()) {
            error = EINTR;
            return -1;
        }
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR && !Stopped()) continue;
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

namespace {

// The length of the UTF-8 character that starts `text` (its shortest form,
// not a surrogate, at most U+10FFFF), 0 when none does.
size_t Utf8Length(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    uint32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) != 0x80) return 0;
        value = value << 6 | (byte & 0x3F);
    }
    constexpr uint32_t kShortest[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kShortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    // The C1 controls are a terminal's escapes too.
    if (value < 0xA0) return 0;
    return length;
}

}  // namespace

std::string Printable(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F) {
            out += text[i++];
            continue;
        }
        const size_t length = byte >= 0x80 ? Utf8Length(text.substr(i)) : 0;
        if (length != 0) {
            out.append(text.substr(i, length));
            i += length;
            continue;
        }
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
        ++i;
    }
    return out;
}

void ReportOutputFailure(const char* label, const std::string& path, const char* reason) {
    const std::string shown = Printable(path == "-" ? "standard output" : path);
    if (label != nullptr) {
        fprintf(stderr, "%s: %s: %s: %s\n", program_invocation_short_name, label, shown.c_str(),
                Printable(reason).c_str());
    } else {
        fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, shown.c_str(), Printable(reason).c_str());
    }
}

bool FolderTakesFiles(const std::string& folder, std::string& reason) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return Refuse(errno, reason);
    if (!S_ISDIR(st.st_mode)) return Refuse(ENOTDIR, reason);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return Refuse(errno, reason);
    return true;
}

bool CheckOutput(const std::string& path, std::string& reason) {
    struct stat st;
    if (path == "-") {
        return fstat(STDOUT_FILENO, &st) == 0 || Refuse(errno, reason);
    }
    if (path.empty()) return Refuse(ENOENT, reason);
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return Refuse(errno, reason);
        return FolderTakesNewFile(path, reason);
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0) return Refuse(errno, reason);  // a link to nothing
    if (S_ISDIR(st.st_mode)) return Refuse(EISDIR, reason);
    if (access(path.c_str(), W_OK) != 0) return Refuse(errno, reason);
    if (!S_ISREG(st.st_mode)) return true;
    if (!link) return FolderTakesNewFile(path, reason);
    // The temporary file goes beside the link's file.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Refuse(errno, reason);
    const std::string target = resolved;
    free(resolved);
    return FolderTakesNewFile(target, reason);
}

void StopOutputsWhen(const volatile sig_atomic_t* flag) { stopFlag = flag; }

bool OutputsStopped() { return Stopped(); }

bool StandardOutputWritten() {
    if (fflush(stdout) == 0 && ferror(stdout) == 0) return true;
    const int error = errno;
    fprintf(stderr, "%s: write error: %s\n", program_invocation_short_name, strerror(error));
    return false;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

std::string Identity(const struct stat& st) {
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// The folder `path` names: the one it is, or, where it is yet to be made,
// the nearest one that is with the names still to be made below it.
std::string FolderIdentity(const std::string& path) {
    const std::string folder = WithoutTrailingSlashes(path);
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return Identity(st);
    const size_t slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string parent = FolderOf(folder);
    if (name == "." || name.empty()) return FolderIdentity(parent);
    return FolderIdentity(parent) + "/" + name;
}

// Standard output's identity when it is a pipe, a socket or a terminal:
// shared by "-" and any name of it (/dev/stdout, /proc/self/fd/1), whose
// bytes would interleave there. Empty for anything else.
std::string StandardOutputStream(const struct stat& st) {
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) != 0 || out.st_dev != st.st_dev || out.st_ino != st.st_ino) return "";
    if (!S_ISFIFO(out.st_mode) && !S_ISSOCK(out.st_mode) && isatty(STDOUT_FILENO) == 0) return "";
    return "standard output " + Identity(out);
}

}  // namespace

std::string ResultIdentity(const std::string& path) {
    if (path.empty()) return "";
    struct stat st;
    if (path == "-") {
        // What descriptor 1 is: a regular file it names is that file, as
        // any other name of it would be.
        if (fstat(STDOUT_FILENO, &st) != 0) return "";
        return S_ISREG(st.st_mode) ? Identity(st) : StandardOutputStream(st);
    }
    if (stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? Identity(st) : StandardOutputStream(st);
    const std::string file = WithoutTrailingSlashes(path);
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return FolderIdentity(FolderOf(file)) + "/" + name;
}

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
        char* resolved = stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) ? realpath(path.c_str(), nullptr)
                                                                                      : nullptr;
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
        if (Stopped()) {
            errno = EINTR;
            break;
        }
        fd_ = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd_ >= 0 || errno != EINTR || Stopped()) break;
    }
    if (fd_ < 0) {
        if (!Stopped()) Fail(errno);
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
    if (error == EINTR && Stopped()) return;  // the program is ending on a signal
    if (quiet_) return;
    ReportOutputFailure(labelled_ ? label_.c_str() : nullptr, path_, strerror(error));
}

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
