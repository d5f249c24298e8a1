// The file of a recording (the GIF, the video): the result file with the
// option and path its messages name, and the recording's first failure
// reported once, in one line, unless the file has reported its own (a
// refused write) or a stop signal is ending the program.
#pragma once

#include <signal.h>

#include <string>

#include "results/output_file.h"

namespace recording {

struct RecordingFile {
    results::OutputFile out;
    std::string path;
    std::string label;
    bool labelled = false;
    bool opened = false;
    bool ok = true;
    const volatile sig_atomic_t* stop = nullptr;

    bool Stopped() const { return stop != nullptr && *stop != 0; }

    // Starts the result for `path`; false, reported, when it cannot be.
    bool OpenFile(const std::string& name, const char* option) {
        path = name;
        labelled = option != nullptr;
        label = labelled ? option : "";
        opened = out.Open(option, path);
        ok = opened;
        return ok;
    }

    void Fail(const char* what) {
        if (!ok) return;
        ok = false;
        if (out.Ok() && !Stopped()) results::ReportOutputFailure(labelled ? label.c_str() : nullptr, path, what);
    }

    // The recording is complete: the file takes its name, unless anything
    // failed on the way, when the path keeps what it held.
    bool Commit() {
        if (ok && Stopped()) ok = false;
        if (!ok) {
            out.Discard();
            return false;
        }
        ok = out.Commit();
        return ok;
    }
};

}  // namespace recording
