// --dump-at: the machine's state at a moment, as DIR/vram.bin (the frame or
// the text cells), dac.bin, screen.png and state.txt; the folders checked
// before the run, made for it, and removed again when no dump was written
// into them.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "platform/emulated/machine.h"

namespace capture {

// Writes the four files for the machine's state at `nowNs`, together: when
// one cannot be written, none replaces what the folder held. False with a
// message on stderr.
bool WriteDump(const pc::Machine& machine, uint64_t nowNs, const std::string& directory);

// Whether --dump-at could write into `directory`, touching nothing: it is a
// folder that may be written, or can be made in the nearest one that
// exists, and the dump's files could take their results. False with the
// system's reason and the path it concerns.
bool CheckDumpFolder(const std::string& directory, std::string& path, std::string& reason);

// The paths of the files a dump into `directory` writes.
std::vector<std::string> DumpFilePaths(const std::string& directory);

// mkdir -p; the folders it made are added to `made`, outermost first.
bool MakeDumpFolder(const std::string& directory, std::vector<std::string>& made, std::string& reason);

// Removes the folders of `made` (as MakeDumpFolder left it) that hold
// nothing, innermost first: those no dump was written into.
void RemoveUnwrittenFolders(const std::vector<std::string>& made);

}  // namespace capture
