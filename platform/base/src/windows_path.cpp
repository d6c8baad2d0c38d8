// Windows-style paths resolved on a POSIX file system.
#include "platform/base.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrik::base {
namespace {

bool isSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Win32 drops trailing dots and blanks of a name ("Setup.exe. " is "Setup.exe").
std::string_view withoutTrailingDotsAndBlanks(std::string_view component)
{
    if (component == "." || component == "..")
        return component;
    while (!component.empty() && (component.back() == '.' || component.back() == ' '))
        component.remove_suffix(1);
    return component;
}

bool exists(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The on-disk name in `folder` that equals `name` without regard to ASCII case; the smallest
// such name when several do, so the choice does not depend on directory order.
std::optional<std::string> findFolded(const std::string& folder, const std::string& name)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::nullopt;
    std::optional<std::string> best;
    while (dirent* entry = readdir(dir)) {
        std::string_view candidate = entry->d_name;
        if (equalsIgnoringAsciiCase(candidate, name) && (!best || candidate < *best))
            best = std::string(candidate);
    }
    closedir(dir);
    return best;
}

}  // namespace

WindowsPath splitWindowsPath(std::string_view path)
{
    WindowsPath result;
    result.absolute = !path.empty() && isSeparator(path.front());
    result.trailingSeparator = !path.empty() && isSeparator(path.back());
    std::size_t i = 0;
    while (i < path.size()) {
        while (i < path.size() && isSeparator(path[i]))
            ++i;
        std::size_t start = i;
        while (i < path.size() && !isSeparator(path[i]))
            ++i;
        if (start == i)
            break;
        std::string_view component = path.substr(start, i - start);
        bool wildcard = component.find_first_of("*?") != std::string_view::npos;
        if (!wildcard)
            component = withoutTrailingDotsAndBlanks(component);
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            if (!result.components.empty() && result.components.back() != "..")
                result.components.pop_back();
            else if (!result.absolute)
                result.components.emplace_back("..");
            continue;
        }
        result.components.emplace_back(component);
    }
    return result;
}

ResolvedPath resolvePath(std::string_view windowsPath)
{
    WindowsPath split = splitWindowsPath(windowsPath);
    ResolvedPath result;
    result.trailingSeparator = split.trailingSeparator;
    std::string current = split.absolute ? "/" : "";
    bool found = true;
    for (std::size_t n = 0; n < split.components.size(); ++n) {
        const std::string& component = split.components[n];
        if (n + 1 == split.components.size())
            result.parentExists = found;
        std::string name = component;
        if (found && !exists(current + component) && component != "..") {
            if (auto folded = findFolded(current, component))
                name = *folded;
            else
                found = false;
        }
        current += name;
        if (n + 1 < split.components.size())
            current += "/";
    }
    if (split.components.empty())
        result.parentExists = true;
    result.path = current.empty() ? std::string(1, '.') : std::move(current);
    result.exists = found && exists(result.path);
    return result;
}

}  // namespace zendrik::base

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) {
        zendrik::base::setLastErrorFromErrno(errno);
        return 0;
    }
    std::string path = cwd;
    free(cwd);
    if (!buffer || size < path.size() + 1)
        return static_cast<DWORD>(path.size() + 1);
    path.copy(buffer, path.size());
    buffer[path.size()] = '\0';
    return static_cast<DWORD>(path.size());
}
