// Reading a file the maker is given, refusing one larger than its kind of
// input can sensibly be before reading it in.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace maker {

// False, with the reason (no path), when the file cannot be opened or read,
// is not a regular file, or holds more than `maxBytes`.
bool ReadBoundedFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace maker
