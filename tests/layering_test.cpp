// The folders depend one way, from the emulated machine up to the
// programs: what every live display needs knows nothing of files or
// recorders, result files know nothing of the project, and neither the
// recorders nor the result files know a host. Each folder's own includes
// are read from the tree and held to the folders below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every quoted include in the C++ files under `folder`, as "FILE: INCLUDE".
std::vector<std::string> IncludesUnder(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
        std::ifstream file(entry.path());
        for (std::string line; std::getline(file, line);) {
            const std::string directive = "#include \"";
            if (line.rfind(directive, 0) != 0) continue;
            const size_t end = line.find('"', directive.size());
            found.push_back(entry.path().filename().string() + ": " +
                            line.substr(directive.size(), end - directive.size()));
        }
    }
    return found;
}

TEST(Layers, EachFolderIncludesOnlyWhatIsBelowIt) {
    struct Case {
        const char* folder;
        std::vector<std::string> may;  // the folders its includes may name
    };
    const Case cases[] = {
        {"display", {"display/", "platform/"}},
        {"results", {"results/"}},
        {"recording", {"recording/", "results/", "display/", "platform/"}},
        {"hosts/common", {"hosts/common/", "results/", "intro_version.h"}},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> includes = IncludesUnder(fs::path(INTRO_SOURCE_DIR) / c.folder);
        EXPECT_FALSE(includes.empty()) << c.folder << " holds no includes: the wrong folder?";
        for (const std::string& include : includes) {
            const std::string named = include.substr(include.find(": ") + 2);
            bool allowed = false;
            for (const std::string& prefix : c.may) allowed |= named.rfind(prefix, 0) == 0;
            EXPECT_TRUE(allowed) << c.folder << "/" << include;
        }
    }
}

}  // namespace
