#include "platform/comm.h"

#include <array>

namespace zendrik::comm {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

}  // namespace

int comPortNumber(std::string_view name)
{
    constexpr std::string_view kDevicePrefix = "\\\\.\\";
    if (name.substr(0, kDevicePrefix.size()) == kDevicePrefix)
        name.remove_prefix(kDevicePrefix.size());
    if (name.size() != 4 || !equalsIgnoringCase(name.substr(0, 3), "COM"))
        return 0;
    const char digit = name[3];
    return digit >= '1' && digit <= '4' ? digit - '0' : 0;
}

std::string portDevicePath(int number)
{
    const std::string key = "COM" + std::to_string(number);
    const std::string fallback = "/dev/ttyS" + std::to_string(number - 1);
    std::array<char, 4096> path {};
    GetPrivateProfileStringA("Ports", key.c_str(), fallback.c_str(), path.data(),
                             static_cast<DWORD>(path.size()), "ports.ini");
    return path[0] ? std::string(path.data()) : fallback;
}

}  // namespace zendrik::comm
