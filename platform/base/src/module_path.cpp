// The file name of the module that holds an address.
#include "platform/base.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace zendrik::base {
namespace {

std::string programPath()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

bool isMainProgram(const link_map* map)
{
    // The program's own entry comes first in the loader's list and has an empty name.
    return !map || !map->l_name || map->l_name[0] == '\0';
}

}  // namespace

std::string moduleFilePath(const void* address)
{
    Dl_info info {};
    link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return {};
    }
    if (isMainProgram(map))
        return programPath();
    char resolved[PATH_MAX];
    if (realpath(map->l_name, resolved))
        return resolved;
    return map->l_name;
}

std::string moduleAppName(const void* address)
{
    std::string path = moduleFilePath(address);
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

}  // namespace zendrik::base
