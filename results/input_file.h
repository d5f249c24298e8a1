// Reading a whole file the programs are given (a made intro's files, a
// picture to convert), with the reason in the same "PATH: REASON" form
// whatever went wrong.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace results {

// Reads the whole file at `path` into `bytes`, refusing one of more than
// `limit` bytes; errors are "PATH: REASON".
bool ReadFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace results
