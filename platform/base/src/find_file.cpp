// The directory search: FindFirstFileA, FindNextFileA, FindClose and file attributes.
#include "platform/base.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace zendrik::base {
namespace {

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// "*" any run, "?" one character, ASCII case folded. "*.*" matches every name, as it does on
// the platform whose searches the system was written for.
bool matches(std::string_view pattern, std::string_view name)
{
    if (pattern == "*.*")
        pattern = "*";
    std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || foldAscii(pattern[p]) == foldAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

FILETIME fileTimeOf(const timespec& t)
{
    constexpr std::uint64_t kSecondsFrom1601To1970 = 11644473600ull;
    std::uint64_t ticks = (static_cast<std::uint64_t>(t.tv_sec) + kSecondsFrom1601To1970) * 10000000ull
        + static_cast<std::uint64_t>(t.tv_nsec) / 100u;
    return { static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32) };
}

DWORD attributesOf(const struct stat& info, std::string_view name)
{
    DWORD attributes = 0;
    if (S_ISDIR(info.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (!(info.st_mode & S_IWUSR))
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name.size() > 1 && name.front() == '.' && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

class Search : public KernelObject {
public:
    std::vector<WIN32_FIND_DATAA> entries;
    std::size_t next = 0;
};

bool hasWildcards(std::string_view s)
{
    return s.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

bool findDataOf(const std::string& posixPath, std::string_view name, WIN32_FIND_DATAA& data)
{
    if (name.size() >= MAX_PATH)
        return false;
    struct stat info {};
    if (stat(posixPath.c_str(), &info) != 0 && lstat(posixPath.c_str(), &info) != 0)
        return false;  // a dangling link is still listed, as the link itself
    std::memset(&data, 0, sizeof data);
    data.dwFileAttributes = attributesOf(info, name);
    data.ftCreationTime = fileTimeOf(info.st_mtim);
    data.ftLastAccessTime = fileTimeOf(info.st_atim);
    data.ftLastWriteTime = fileTimeOf(info.st_mtim);
    if (!S_ISDIR(info.st_mode)) {
        auto size = static_cast<std::uint64_t>(info.st_size);
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
    }
    name.copy(data.cFileName, name.size());
    return true;
}

}  // namespace zendrik::base

using namespace zendrik::base;

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    WindowsPath split = splitWindowsPath(pattern);
    if (split.trailingSeparator || split.components.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string last = split.components.back();
    std::string folderText = split.absolute ? "/" : "";
    for (std::size_t i = 0; i + 1 < split.components.size(); ++i)
        folderText += split.components[i] + "/";
    ResolvedPath folder = resolvePath(folderText.empty() ? "." : folderText);
    struct stat info {};
    if (!folder.exists || stat(folder.path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::string prefix = folder.path == "/" ? "/" : folder.path + "/";

    auto search = std::make_unique<Search>();
    if (!hasWildcards(last)) {
        ResolvedPath entry = resolvePath(prefix + last);
        std::string name = entry.path.substr(entry.path.find_last_of('/') + 1);
        WIN32_FIND_DATAA found;
        if (entry.exists && findDataOf(entry.path, name, found))
            search->entries.push_back(found);
    } else {
        DIR* dir = opendir(folder.path.c_str());
        if (!dir) {
            setLastErrorFromErrno(errno);
            return INVALID_HANDLE_VALUE;
        }
        std::vector<WIN32_FIND_DATAA> dots;
        while (dirent* entry = readdir(dir)) {
            std::string_view name = entry->d_name;
            WIN32_FIND_DATAA found;
            if (!matches(last, name) || !findDataOf(prefix + entry->d_name, name, found))
                continue;
            (name == "." || name == ".." ? dots : search->entries).push_back(found);
        }
        closedir(dir);
        std::sort(dots.begin(), dots.end(),
                  [](const WIN32_FIND_DATAA& a, const WIN32_FIND_DATAA& b) { return std::strcmp(a.cFileName, b.cFileName) < 0; });
        search->entries.insert(search->entries.begin(), dots.begin(), dots.end());
    }
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    *data = search->entries[search->next++];
    return registerHandle(std::move(search));
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data)
{
    Search* search = handleAs<Search>(handle);
    if (!search)
        return FALSE;
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    *data = search->entries[search->next++];
    return TRUE;
}

BOOL FindClose(HANDLE handle)
{
    if (!handleAs<Search>(handle))
        return FALSE;
    return CloseHandle(handle);
}

DWORD GetFileAttributesA(LPCSTR path)
{
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    ResolvedPath resolved = resolvePath(path);
    if (!resolved.exists) {
        SetLastError(resolved.parentExists ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    WIN32_FIND_DATAA data;
    std::string name = resolved.path.substr(resolved.path.find_last_of('/') + 1);
    if (!findDataOf(resolved.path, name, data)) {
        setLastErrorFromErrno(errno);
        return INVALID_FILE_ATTRIBUTES;
    }
    if (resolved.trailingSeparator && !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    return data.dwFileAttributes;
}
