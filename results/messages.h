// How a result's failure is said: one line on standard error in one form
// for every program and every file, "PROGRAM: LABEL: PATH: REASON", with
// nothing in it that a terminal would act on.
#pragma once

#include <string>
#include <string_view>

namespace results {

// `text` with every control byte (00h-1Fh, 7Fh, and the C1 controls) and
// every byte that is not part of a valid UTF-8 character written as \xHH,
// so a message never carries a raw escape, a line break or half a
// character to a terminal; valid UTF-8 stays as it is.
std::string Printable(std::string_view text);

// One line on standard error: "PROGRAM: LABEL: PATH: REASON", the label left
// out when null, "-" shown as "standard output", the path and the reason
// made printable.
void ReportOutputFailure(const char* label, const std::string& path, const char* reason);

}  // namespace results
