// Standard output flushed and checked after --help and --version.
#include "results/standard_output.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace results {

bool FlushStandardOutput() {
    if (fflush(stdout) == 0 && ferror(stdout) == 0) return true;
    const int error = errno;
    fprintf(stderr, "%s: write error: %s\n", program_invocation_short_name, strerror(error));
    return false;
}

}  // namespace results
