// What a path names before anything is written to it: whether it could take
// a result, which file two spellings of it come to, and the folder and name
// parts of it as stat and rename want them.
#pragma once

#include <string>

namespace results {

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

}  // namespace results
