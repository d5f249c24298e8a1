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

#include <signal.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

#include <string>
#include <string_view>
#include <vector>

namespace results {

// `text` with every control byte (00h-1Fh, 7Fh, and the C1 controls) and
// every byte that is not part of a valid UTF-8 character written as \xHH,
// so a message never carries a raw escape, a line break or half a
// character to a terminal; valid UTF-8 stays as it is.
std::string Printable(std::string_view text);

// One line on standard error: "PROGRAM: LABEL: PATH: REASON", the label left
// out when null, the path and the reason made printable.
void ReportOutputFailure(const char* label, const std::string& path, const char* reason);

// Whether `folder` is a folder new files may be made in. False with the
// system's reason.
bool FolderTakesFiles(const std::string& folder, std::string& reason);

// Whether `path` could take a result, touching nothing: its folder exists
// and may be written (for a regular file or a new one), or the device, pipe
// or link target it names may be written. False with the system's reason.
bool CheckOutput(const std::string& path, std::string& reason);

// What a result at `path` would be written to, so that two outputs are told
// apart by it rather than by their spelling: the regular file it names
// (links followed), or for a path where nothing is yet the folder it would
// be made in (or the nearest existing one, with the folders still to be
// made) and its name. "-" is what descriptor 1 is: the regular file it was
// opened on, or, for a pipe, a socket or a terminal, one identity that its
// other names (/dev/stdout) share. Empty for a device or a pipe other than
// standard output, which several results may share.
std::string ResultIdentity(const std::string& path);

// PATH without the slashes that end it ("/" stays "/"): the name of the
// folder or file itself, as stat and rename want it.
std::string WithoutTrailingSlashes(std::string path);

// The folder that holds PATH, or where a new file at PATH would be made:
// all before its last slash ("/" for a name just under the root, "." for
// a name with no slash).
std::string FolderOf(const std::string& path);

// After --help or --version: pushes standard output out. False, said on one
// line as "PROGRAM: write error: REASON", when it could not take the text
// (a full device, a closed descriptor), as GNU programs report it.
bool StandardOutputWritten();

// Blocking opens and writes (a pipe nobody reads) give up, silently, once
// `*flag` is non-zero after a signal interrupted them.
void StopOutputsWhen(const volatile sig_atomic_t* flag);

// Whether that flag is set: a failure now is the signal's, not to be said.
bool OutputsStopped();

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
