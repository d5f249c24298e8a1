// The file of a recording (the GIF, the video): the result file, which keeps
// the option and path its messages name, and the recording's first failure
// reported once, in one line, unless the file has reported its own (a
// refused write) or a stop signal is ending the program.
#pragma once

#include <string>

#include "results/output_file.h"
#include "results/stop_flag.h"

namespace recording {

struct RecordingFile {
    results::OutputFile out;
    bool opened = false;
    bool ok = true;

    // Starts the result for `path`; false, reported, when it cannot be.
    bool OpenFile(const std::string& path, const char* option) {
        opened = out.Open(option, path);
        ok = opened;
        return ok;
    }

    void Fail(const char* what) {
        if (!ok) return;
        ok = false;
        if (out.Ok() && !results::OutputsStopped()) out.ReportFailure(what);
    }

    // The recording is complete: the file takes its name, unless anything
    // failed on the way, when the path keeps what it held.
    bool Commit() {
        if (ok && results::OutputsStopped()) ok = false;
        if (!ok) {
            out.Discard();
            return false;
        }
        ok = out.Commit();
        return ok;
    }
};

}  // namespace recording
