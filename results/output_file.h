// Result files of the host programs (recordings, traces, dumps, screen
// shots): how a result reaches the path the user named without destroying
// what is there when the result cannot be finished.
//
// A regular file, a path where nothing is yet, or a symbolic link to a
// regular file is written under a temporary name beside the file and renamed
// over it only when the result is complete, so a failed or interrupted write
// leaves the old file as it was (and a link stays a link). The temporary name
// is shortened where the file's own is too long to take its suffix. Anything
// else (a device, a pipe, "-" for standard output, or a link to one of
// those) is written straight to, so /dev/null stays a device and
// `--gif - | viewer` works.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace results {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Starts the result for `path`; `label` (an option name, or null) goes
    // into messages. Nothing at `path` changes yet. False, reported, when it
    // cannot be started.
    bool Open(const char* label, const std::string& path);

    // Buffered; the first failure is reported and later writes are dropped.
    void Write(const void* bytes, size_t length);

    // Pushes the buffered bytes out; false when any write so far failed.
    // For a result of several files that are committed only together.
    bool Flush();

    // Completes the result: the temporary file takes the path's name, or the
    // straight output is flushed and closed. False, reported, on failure,
    // with the temporary file removed.
    bool Commit();

    // Abandons the result: the temporary file is removed, the path keeps
    // what it held.
    void Discard();

    bool IsOpen() const { return fd_ >= 0; }
    // What Open was given, as messages name it: the path, and the label
    // (null without one).
    const std::string& Path() const { return path_; }
    const char* Label() const { return labelled_ ? label_.c_str() : nullptr; }
    // Says a failure of this result that is not the file's own (an encoder
    // that gave up, a picture that cannot be written) in the one form,
    // naming the label and the path.
    void ReportFailure(const char* reason) const;
    // Where the bytes go, for a writer that goes back over what it wrote
    // (a video's index): Flush, then seek it, then Write on. -1 when closed.
    int Descriptor() const { return fd_; }
    bool Ok() const { return !failed_; }
    // The system's error of the first failure, 0 without one.
    int Error() const { return error_; }
    // A result that is one of several reported together: its failures are
    // recorded (Ok, Error) but not said; the caller says them.
    void SayNothing() { quiet_ = true; }
    // Bytes handed to Write so far.
    uint64_t Written() const { return written_; }

    // A stdio stream whose bytes go to Write, for code that writes through
    // one. Closed by Commit and Discard.
    FILE* Stream();

private:
    void Fail(int error);
    void Close();

    std::string label_;
    bool labelled_ = false;
    std::string path_;
    std::string temporary_;  // empty: written straight to the path
    std::string replaced_;   // the regular file the temporary one is renamed over
    int fd_ = -1;
    bool standardOutput_ = false;
    bool truncateFirst_ = false;  // a regular file that took a device's place meanwhile: emptied at the first byte
    bool failed_ = false;
    bool quiet_ = false;
    int error_ = 0;
    uint64_t written_ = 0;
    std::vector<uint8_t> buffer_;
    FILE* stream_ = nullptr;
};

}  // namespace results
