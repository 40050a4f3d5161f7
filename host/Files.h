// The file system as the layers above see it: the executable's folder, a
// search that looks there and then in the current folder, folder listings of
// regular files, and the one place where a path's "\" becomes "/".
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace host {

struct FileEntry {
    std::string name;
    bool hidden { false }; // the name begins with "."
};

class Files {
public:
    // Turns every "\" into "/".
    static std::string normalizePath(std::string path);

    // The folder holding the running executable, ending in "/".
    static std::string executableDir();
    // For tests: answer this folder instead of the executable's.
    static void overrideExecutableDir(std::optional<std::string> folder);

    // The path of `name` in the executable's folder, else the current folder;
    // nothing when it is a regular file in neither.
    static std::optional<std::string> search(const std::string& name);

    // The path of `name` inside `folder`: "\" turned into "/", "." and empty
    // parts dropped and ".." taken back lexically. Nothing when the name is
    // empty, absolute, or climbs out of the folder: names that come from data
    // and settings open only files of the game folder.
    static std::optional<std::string> resolveInside(const std::string& folder, const std::string& name);

    static bool isRegularFile(const std::string& path);
    // The size of a regular file, or -1.
    static long long fileSize(const std::string& path);

    // The regular files of `folder` whose names match `pattern` ("*" and "?"
    // wildcards, compared without regard to case), in directory order.
    static std::vector<FileEntry> listFiles(const std::string& folder, const std::string& pattern);

    // Wildcard match without regard to case, as the Windows file search does.
    static bool matchesPattern(const std::string& name, const std::string& pattern);
};

} // namespace host
