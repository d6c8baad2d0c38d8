#include "platform/base.h"

#include <cstdlib>

namespace zendrik::base {

std::string resolvedPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string result = real;
    std::free(real);
    return result;
}

}  // namespace zendrik::base
