// Paths looked at before a result is written: whether they take one, and
// which file each names, links followed.
#include "results/paths.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace results {
namespace {

bool Refuse(int error, std::string& reason) {
    reason = strerror(error);
    return false;
}

bool FolderTakesNewFile(const std::string& path, std::string& reason) {
    return FolderTakesFiles(FolderOf(path), reason);
}

}  // namespace

bool FolderTakesFiles(const std::string& folder, std::string& reason) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return Refuse(errno, reason);
    if (!S_ISDIR(st.st_mode)) return Refuse(ENOTDIR, reason);
    if (access(folder.c_str(), W_OK | X_OK) != 0) return Refuse(errno, reason);
    return true;
}

bool CheckOutput(const std::string& path, std::string& reason) {
    struct stat st;
    if (path == "-") {
        return fstat(STDOUT_FILENO, &st) == 0 || Refuse(errno, reason);
    }
    if (path.empty()) return Refuse(ENOENT, reason);
    if (lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT) return Refuse(errno, reason);
        return FolderTakesNewFile(path, reason);
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link && stat(path.c_str(), &st) != 0) return Refuse(errno, reason);  // a link to nothing
    if (S_ISDIR(st.st_mode)) return Refuse(EISDIR, reason);
    if (access(path.c_str(), W_OK) != 0) return Refuse(errno, reason);
    if (!S_ISREG(st.st_mode)) return true;
    if (!link) return FolderTakesNewFile(path, reason);
    // The temporary file goes beside the link's file.
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return Refuse(errno, reason);
    const std::string target = resolved;
    free(resolved);
    return FolderTakesNewFile(target, reason);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

namespace {

std::string Identity(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// The folder `path` names: the one it is, or, where it is yet to be made,
// the nearest one that is with the names still to be made below it.
std::string FolderIdentity(const std::string& path) {
    const std::string folder = WithoutTrailingSlashes(path);
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return Identity(st);
    const size_t slash = folder.rfind('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string parent = FolderOf(folder);
    if (name == "." || name.empty()) return FolderIdentity(parent);
    return FolderIdentity(parent) + "/" + name;
}

// Standard output's identity when it is a pipe, a socket or a terminal:
// shared by "-" and any name of it (/dev/stdout, /proc/self/fd/1), whose
// bytes would interleave there. Empty for anything else.
std::string StandardOutputStream(const struct stat& st) {
    struct stat out;
    if (fstat(STDOUT_FILENO, &out) != 0 || out.st_dev != st.st_dev || out.st_ino != st.st_ino) return "";
    if (!S_ISFIFO(out.st_mode) && !S_ISSOCK(out.st_mode) && isatty(STDOUT_FILENO) == 0) return "";
    return "standard output " + Identity(out);
}

}  // namespace

std::string ResultIdentity(const std::string& path) {
    if (path.empty()) return "";
    struct stat st;
    if (path == "-") {
        // What descriptor 1 is: a regular file it names is that file, as
        // any other name of it would be.
        if (fstat(STDOUT_FILENO, &st) != 0) return "";
        return S_ISREG(st.st_mode) ? Identity(st) : StandardOutputStream(st);
    }
    if (stat(path.c_str(), &st) == 0) return S_ISREG(st.st_mode) ? Identity(st) : StandardOutputStream(st);
    const std::string file = WithoutTrailingSlashes(path);
    const size_t slash = file.rfind('/');
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return FolderIdentity(FolderOf(file)) + "/" + name;
}

}  // namespace results
