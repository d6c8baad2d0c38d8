/*
 * Resolves the mapped path to its node, then resolves the entries of the by-id folder in sorted
 * order until one lands on the same node. Where a step finds nothing, the mapped path comes back
 * unchanged, so a folder that cannot be opened simply means no better name.
 */
#include "stable_device.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <vector>

namespace zendrik::portmon {

namespace {

std::string resolved(const std::string& path)
{
    char buffer[PATH_MAX];
    return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());  // the same choice on every run
    return names;
}

}  // namespace

std::string stableDeviceName(const std::string& mapped, const std::string& byIdFolder)
{
    if (mapped.rfind(byIdFolder + "/", 0) == 0)
        return mapped;
    const std::string node = resolved(mapped);
    // Without this return, the empty text would equal the result for a dangling by-id link and
    // pick that link.
    if (node.empty())
        return mapped;
    for (const std::string& name : namesIn(byIdFolder)) {
        const std::string link = byIdFolder + "/" + name;
        if (resolved(link) == node)
            return link;
    }
    return mapped;
}

}  // namespace zendrik::portmon
