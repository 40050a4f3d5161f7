/*
 * Answers path and file questions over POSIX calls, folding "\" into "/" before a caller's path
 * reaches the system. Lookups build on each other: a search takes the executable's folder, which a
 * process-wide override may replace, and a listing filters directory entries by wildcard and then
 * by file type. The override is the only state shared between calls, and a mutex guards it.
 * Failures come back as an empty optional, an empty list, false or -1 rather than as exceptions.
 */
#include "host/Files.h"

#include "host/CodePage.h"

#include <dirent.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

std::mutex& overrideLock()
{
    static std::mutex lock;
    return lock;
}

// Read or assign this only with overrideLock() held; the reference itself carries no protection.
std::optional<std::string>& overriddenDir()
{
    static std::optional<std::string> folder;
    return folder;
}

std::string withSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

} // namespace

std::string Files::normalizePath(std::string path)
{
    for (char& c : path) {
        if (c == '\\')
            c = '/';
    }
    return path;
}

std::string Files::executableDir()
{
    {
        // The copy is made before the guard goes, so a concurrent override cannot change the
        // string while it is read.
        std::lock_guard guard(overrideLock());
        if (overriddenDir())
            return withSlash(*overriddenDir());
    }
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return "./";
    // readlink writes no terminating zero, so the length it returned must bound the string. A
    // target of "/opt/game/run" gives "/opt/game/".
    std::string path(buffer, static_cast<size_t>(length));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

void Files::overrideExecutableDir(std::optional<std::string> folder)
{
    std::lock_guard guard(overrideLock());
    overriddenDir() = std::move(folder);
}

std::optional<std::string> Files::search(const std::string& name)
{
    std::string normalized = normalizePath(name);
    // An absolute name is tested as it stands and never falls through to the two folders.
    if (!normalized.empty() && normalized.front() == '/')
        return isRegularFile(normalized) ? std::optional(normalized) : std::nullopt;
    std::string besideExecutable = executableDir() + normalized;
    if (isRegularFile(besideExecutable))
        return besideExecutable;
    if (isRegularFile(normalized))
        return normalized;
    return std::nullopt;
}

std::optional<std::string> Files::resolveInside(const std::string& folder, const std::string& name)
{
    std::string normalized = normalizePath(name);
    if (normalized.empty() || normalized.front() == '/')
        return std::nullopt;
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound is inclusive so that a final empty part is still visited; after the last part,
    // start is size + 1 and the loop ends.
    while (start <= normalized.size()) {
        size_t end = normalized.find('/', start);
        if (end == std::string::npos)
            end = normalized.size();
        std::string part = normalized.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // With nothing left to take back, ".." would leave the folder: "a/../b" yields "b", but
        // "a/../../b" is refused at the second "..".
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty())
        return std::nullopt;
    std::string path = normalizePath(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            path += '/';
        path += parts[i];
    }
    return path;
}

bool Files::isRegularFile(const std::string& path)
{
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts as one.
    return stat(normalizePath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

long long Files::fileSize(const std::string& path)
{
    struct stat info;
    if (stat(normalizePath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    return static_cast<long long>(info.st_size);
}

std::vector<FileEntry> Files::listFiles(const std::string& folder, const std::string& pattern)
{
    std::vector<FileEntry> entries;
    std::string base = withSlash(normalizePath(folder));
    DIR* directory = opendir(base.c_str());
    if (!directory)
        return entries;
    while (dirent* entry = readdir(directory)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (!matchesPattern(name, pattern))
            continue;
        // Tested after the pattern, so only matching names cost a stat call.
        if (!isRegularFile(base + name))
            continue;
        entries.push_back({ name, name.front() == '.' });
    }
    closedir(directory);
    return entries;
}

bool Files::matchesPattern(const std::string& name, const std::string& pattern)
{
    // Iterative wildcard match with back-tracking to the last "*".
    size_t n = 0, p = 0, starPattern = std::string::npos, starName = 0;
    while (n < name.size()) {
        // A "*" is always the wildcard, also where the name holds a "*" of its own.
        if (p < pattern.size() && pattern[p] == '*') {
            starPattern = p++;
            starName = n;
        } else if (p < pattern.size() && (pattern[p] == '?'
                || CodePage::toLower(static_cast<unsigned char>(pattern[p])) == CodePage::toLower(static_cast<unsigned char>(name[n])))) {
            ++n;
            ++p;
        } else if (starPattern != std::string::npos) {
            // Lets the last "*" swallow one more character and retries from there. For "abab"
            // against "*ab", the pattern runs out at n = 2, so matching resumes at n = 1, then at
            // n = 2, where it succeeds.
            p = starPattern + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a" fits "a**"; any other leftover means the name was too
    // short.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace host
