// The per-user configuration folder.
#include "platform/base.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrik::base {
namespace {

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

// Creates one folder 0700 whatever the umask; an existing folder keeps its mode.
bool makePrivateFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0)
        return errno == EEXIST;
    chmod(path.c_str(), 0700);
    return true;
}

}  // namespace

std::string configDirectory()
{
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        base = xdg;
    else
        base = homeDirectory() + "/.config";
    std::string dir = base + "/zendrik";
    struct stat info {};
    if (stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return dir;
    int saved = 0;
    for (const std::string& step : { base, dir }) {
        if (!makePrivateFolder(step))
            saved = errno;
    }
    if (saved)
        setLastErrorFromErrno(saved);
    return dir;
}

}  // namespace zendrik::base
